#include "services/console/screen_host_posix.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "services/console/console.h"
#include "services/console/terminal_guard_posix.h"
#include "services/console/terminal_output_posix.h"
#include "services/console/terminal_wait_posix.h"
#include "services/run_error.h"

namespace korvalix {

namespace {

using namespace terminal;
using Clock = std::chrono::steady_clock;

// A terminal quiet for this long after the question, or after the last byte it sent, gives no
// answer for now; however much it sends, the question waits no longer than the limit.
constexpr auto ANSWER_QUIET = std::chrono::milliseconds(ANSWER_QUIET_MS);
constexpr auto ANSWER_LIMIT = std::chrono::milliseconds(10000);
// The most read at once while the question waits: what waits then was typed before the answers
// or is the answers.
constexpr std::size_t ANSWER_READ = 4096;
// The most keys returned to a terminal's input: as much as its queue holds.
constexpr std::size_t RETURNED_KEYS_LIMIT = 4096;
// How long the end waits for answers that the terminal still owes, so that they do not reach
// the shell. A terminal that has sent nothing of them is waited for no longer than until this
// long after the question: one that never answers delays only an end that comes soon after
// the start, and by at most the difference.
constexpr auto OWED_ANSWERS_WAIT = std::chrono::milliseconds(2000);
constexpr auto SILENT_TERMINAL_LIMIT = std::chrono::milliseconds(3000);

enum class ReadResult { Got, Quiet, Closed, Continued };

bool sameTerminal(int first, int second) {
  struct stat a {};
  struct stat b {};
  return ::fstat(first, &a) == 0 && ::fstat(second, &b) == 0 && S_ISCHR(a.st_mode) &&
         S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
}

// Every key as it is typed, nothing done with it on the way: no echo, no line editing, no
// signals from Ctrl-C and the like, no flow control, Enter as CR.
termios rawModes(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// No echo and no line editing, nothing else changed: a terminal that is not the keyboard, for
// the moment of the question.
termios quietModes(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

int millisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0));
}

std::size_t bytesWaiting(int descriptor) {
  int count = 0;
  return ::ioctl(descriptor, FIONREAD, &count) == 0 && count > 0 ? static_cast<std::size_t>(count)
                                                                 : 0;
}

// Waits for bytes (for ever with a negative time-out) and reads at most `limit` of them. With
// `untilContinue`, the run going on after a stop ends the wait too.
ReadResult readSome(int descriptor, int timeoutMs, bool untilContinue, char* into,
                    std::size_t limit, std::size_t& count) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    const Readable ready = waitToRead(descriptor, untilContinue ? guard::continuedDescriptor() : -1,
                                      timeoutMs < 0 ? -1 : millisecondsLeft(deadline));
    if (ready.result == WaitResult::Interrupted) continue;
    if (ready.result == WaitResult::Failed) return ReadResult::Closed;
    if (ready.result == WaitResult::TimedOut) return ReadResult::Quiet;
    if (ready.second) return ReadResult::Continued;
    const ssize_t got = ::read(descriptor, into, limit);
    if (got > 0) {
      count = static_cast<std::size_t>(got);
      return ReadResult::Got;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return ReadResult::Closed;
  }
}

// Keys read from a terminal that were not the run's go back into its input, as if typed again,
// where the system lets a process do that (on its own terminal). Done while the terminal does
// not echo, so that they do not show twice.
void returnKeys(int descriptor, std::string_view keys) {
  for (char byte : keys.substr(0, std::min(keys.size(), RETURNED_KEYS_LIMIT))) {
    if (::ioctl(descriptor, TIOCSTI, &byte) != 0) return;
  }
}

// What the terminal has sent and nobody has read yet, without waiting for more.
void takeWaiting(int descriptor, KeyStream& keys) {
  char bytes[ANSWER_READ];
  for (std::size_t left = RETURNED_KEYS_LIMIT; left > 0;) {
    const std::size_t waiting = std::min({bytesWaiting(descriptor), sizeof bytes, left});
    if (waiting == 0) return;
    std::size_t count = 0;
    if (readSome(descriptor, 0, false, bytes, waiting, count) != ReadResult::Got) return;
    keys.append(std::string_view(bytes, count));
    left -= count;
  }
}

// The keys left at the end go back, once the answers still owed have come (or the wait for
// them is over: then what the terminal has sent by now is all there is to take them out of),
// so that no key goes back in between an answer's bytes. Keys typed meanwhile go back after
// the others, in order.
void returnUnreadKeys(int descriptor, KeyStream& keys, Clock::time_point asked) {
  std::string kept;
  const auto waitEnds = Clock::now() + OWED_ANSWERS_WAIT;
  char bytes[ANSWER_READ];
  while (keys.answersPending()) {
    kept += keys.takeWholeKeys();
    if (!keys.answersPending()) break;
    const int left = millisecondsLeft(
        keys.answersStarted() ? waitEnds : std::min(waitEnds, asked + SILENT_TERMINAL_LIMIT));
    const std::size_t wanted = std::clamp<std::size_t>(bytesWaiting(descriptor), 1, sizeof bytes);
    std::size_t count = 0;
    if (left <= 0 || readSome(descriptor, left, false, bytes, wanted, count) != ReadResult::Got) {
      takeWaiting(descriptor, keys);
      break;
    }
    keys.append(std::string_view(bytes, count));
  }
  kept += keys.takeRest();
  returnKeys(descriptor, kept);
}

}  // namespace

PosixScreenHost::~PosixScreenHost() {
  if (keyboardTaken_ || lateAnswers_ >= 0 || guard::screenTaken()) restoreTerminal();
}

void PosixScreenHost::takeKeyboard() {
  termios saved{};
  if (::tcgetattr(keyboard_, &saved) != 0) return;
  guard::catchSignals();
  guard::setKeyboardModes(keyboard_, saved, rawModes(saved));
  keyboardTaken_ = true;
}

ScreenState PosixScreenHost::readScreenState() {
  const ScreenState state = learnScreen();
  stateRead_ = true;
  return state;
}

// The terminal's size and where its cursor stands, as the console's screen.
ScreenState PosixScreenHost::learnScreen() {
  ScreenState state;
  winsize size{};
  terminalRows_ = 0;
  if (::ioctl(screen_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    state.sizeKnown = true;
    state.columns = size.ws_col;
    terminalRows_ = size.ws_row;
  }
  foundCursor_ = askCursorPosition();
  // On a terminal taller than the console's screen, the screen is the terminal's bottom rows,
  // or, where the cursor stands above them, the rows from the cursor's on: either way the
  // output starts right below the command and writes over nothing.
  rowOffset_ = 0;
  if (terminalRows_ > SCREEN_LIMIT) {
    const int row = foundCursor_ ? foundCursor_->row : terminalRows_;
    rowOffset_ = std::clamp(row - 1, 0, terminalRows_ - SCREEN_LIMIT);
  }
  screenColumns_ = state.sizeKnown ? std::min(state.columns, SCREEN_LIMIT) : DEFAULT_SCREEN_WIDTH;
  screenRows_ = state.sizeKnown ? std::min(terminalRows_, SCREEN_LIMIT) : DEFAULT_SCREEN_ROWS;
  state.rows = state.sizeKnown ? screenRows_ : 0;
  regionTop_ = 1;
  regionBottom_ = std::max(screenRows_, 2) - 1;
  if (foundCursor_) {
    state.cursorKnown = true;
    state.cursorRow = foundCursor_->row - rowOffset_;
    state.cursorColumn = foundCursor_->column;
  }
  return state;
}

// A change of the window's size is followed here alone, where the console learns of the new
// screen at once: an output already under way goes on as it stands, and where the terminal's
// cursor stands after it tells where it ended.
std::optional<ScreenState> PosixScreenHost::screenStateAfterStop() {
  const bool continued = guard::takeContinued();
  if (guard::takeResized() || continued) takeScreenAgain();
  return std::exchange(screenStateAfterStop_, std::nullopt);
}

// The terminal says where its cursor is when asked. The answers come on the keyboard's side of
// the same terminal: standard input when that is the keyboard (keys typed meanwhile stay for
// readKey), else the process's terminal. A terminal that answered too late for the question
// before is not asked again: its answers would be told from the earlier ones by their order
// alone.
std::optional<CursorPosition> PosixScreenHost::askCursorPosition() {
  if (!keyboardTaken_) return askOnTheProcessTerminal();
  if (!sameTerminal(keyboard_, screen_) || keys_.answersPending() || !canWaitOn(keyboard_)) {
    return std::nullopt;
  }
  const ReplyScanner answers = askOn(keyboard_);
  keys_.append(answers.keys());
  if (!answers.answered()) keys_.expectLateAnswers();
  return answers.position();
}

// The process's terminal, quieted for the moment of the question: what is typed on it is the
// shell's, and goes back to it. While its answers are pending, it stays quiet, so that they
// neither show nor go to the shell: the end takes them out of what it sent meanwhile.
std::optional<CursorPosition> PosixScreenHost::askOnTheProcessTerminal() {
  // The process's terminal answers for the screen only when the screen is that terminal.
  if (lateAnswers_ >= 0 || ::tcgetsid(screen_) != ::getsid(0)) return std::nullopt;
  const int opened = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) return std::nullopt;
  // A question whose answers cannot be waited for is not asked: they would go to the shell.
  if (!canWaitOn(opened)) {
    ::close(opened);
    return std::nullopt;
  }
  std::optional<CursorPosition> position;
  termios saved{};
  if (::tcgetattr(opened, &saved) == 0) {
    guard::catchSignals();
    guard::setKeyboardModes(opened, saved, quietModes(saved));
    // Keys typed already would stand before the answers: the terminal is not asked then.
    if (bytesWaiting(opened) == 0) {
      const ReplyScanner answers = askOn(opened);
      position = answers.position();
      if (!answers.answered()) {
        keys_.append(answers.keys());
        keys_.expectLateAnswers();
        lateAnswers_ = opened;
        return position;
      }
      returnKeys(opened, answers.keys());
    }
    guard::restoreKeyboardModes();
    if (!guard::screenTaken()) guard::restoreSignals();
  }
  ::close(opened);
  return position;
}

// Asks, and reads until the attributes answer ends (or the terminal is quiet: one that does not
// answer). What waits is read in one go, each byte looked at once.
ReplyScanner PosixScreenHost::askOn(int replies) {
  send(ASK_CURSOR_POSITION);
  questionAsked_ = Clock::now();
  ReplyScanner answers;
  const auto limit = Clock::now() + ANSWER_LIMIT;
  auto quietUntil = Clock::now() + ANSWER_QUIET;
  char bytes[ANSWER_READ];
  while (!answers.answered()) {
    const int left = millisecondsLeft(std::min(quietUntil, limit));
    if (left <= 0) break;
    const std::size_t wanted = std::clamp<std::size_t>(bytesWaiting(replies), 1, sizeof bytes);
    std::size_t count = 0;
    if (readSome(replies, left, false, bytes, wanted, count) != ReadResult::Got) break;
    for (std::size_t i = 0; i < count; ++i) answers.take(bytes[i]);
    quietUntil = Clock::now() + ANSWER_QUIET;
  }
  answers.finish();
  return answers;
}

// Before anything else is done on the terminal after a stop.
void PosixScreenHost::resumeAfterStop() {
  if (guard::takeContinued()) takeScreenAgain();
}

// After a stop the terminal was the shell's, which wrote on it and put the screen back as it
// likes it; after a change of the window's size the terminal has moved what it shows to fit
// (and may have reflowed it) and set its scrolling region back to the whole screen. Either way
// the screen is learned again as at start, its size and where the cursor stands, and taken over
// again there. (A stopped job is not told of a change of size: the size is read after every
// stop too.)
void PosixScreenHost::takeScreenAgain() {
  if (!stateRead_) return;
  screenStateAfterStop_ = learnScreen();
  if (!guard::screenTaken()) return;
  out_.clear();
  // A cursor on the terminal's last row, which the text area leaves out, stands after a line
  // that the terminal moved there: the whole terminal moves up one row first, as a line end
  // there would move it, so that the line stays whole and the output goes on after it.
  if (foundCursor_ && terminalRows_ > 1 && foundCursor_->row == terminalRows_) {
    appendScrollingRegion(out_, 1, terminalRows_);
    appendCursorTo(out_, terminalRows_, foundCursor_->column);
    out_ += INDEX;
    --foundCursor_->row;
    --screenStateAfterStop_->cursorRow;
  }
  appendTakeOver(out_);
  if (guard::cursorHidden()) out_ += HIDE_CURSOR;
  // Where the cursor stands; where that is not known, the console takes it to be the last row.
  if (foundCursor_) {
    appendCursorTo(out_, foundCursor_->row, foundCursor_->column);
    guard::noteCursorAt(foundCursor_->row, foundCursor_->column);
  } else {
    moveCursor(screenRows_, 1);
  }
  send(out_);
}

// At the first change of the screen: the text area becomes the terminal's scrolling region, so
// that nothing ever scrolls the row below it, and the terminal stops wrapping lines by itself.
// What the operation sends follows in the same write.
void PosixScreenHost::takeScreen() {
  if (guard::screenTaken()) return;
  guard::catchSignals();
  guard::noteScreenTaken(screen_);
  appendTakeOver(out_);
  if (foundCursor_) appendCursorTo(out_, foundCursor_->row, foundCursor_->column);
}

// Every operation that changes the screen begins so: the screen taken back after a stop, and
// taken over at the first change.
void PosixScreenHost::beginChange() {
  resumeAfterStop();
  out_.clear();
  takeScreen();
}

// The region reaches up to the terminal's first row, so that lines leaving the top of the
// console's screen go on up, as on any terminal. Setting it homes the cursor: the caller places
// the cursor after it.
void PosixScreenHost::appendTakeOver(std::string& out) const {
  if (regionBottom_ > regionTop_) {
    appendScrollingRegion(out, regionTop_ == 1 ? 1 : rowOffset_ + regionTop_,
                          rowOffset_ + regionBottom_);
  }
  out += WRAP_OFF;
}

void PosixScreenHost::setScrollingRegion(int top, int bottom) {
  if (top == regionTop_ && bottom == regionBottom_) return;
  regionTop_ = top;
  regionBottom_ = bottom;
  appendTakeOver(out_);
}

// The cursor to a cell of the console's screen, and the guard told where it stands.
void PosixScreenHost::moveCursor(int row, int column) {
  appendCursorTo(out_, rowOffset_ + row, column);
  guard::noteCursorAt(rowOffset_ + row, column);
}

void PosixScreenHost::showGlyphs(int row, int column, std::string_view bytes) {
  beginChange();
  moveCursor(row, column);
  out_ += GREY_ON_BLACK;
  appendGlyphs(out_, bytes);
  // Past the last glyph, or on the last column, where lines do not wrap.
  const auto end = static_cast<std::size_t>(column) + bytes.size();
  guard::noteCursorAt(rowOffset_ + row,
                      static_cast<int>(std::min<std::size_t>(end, screenColumns_)));
  send(out_);
}

void PosixScreenHost::scrollTextArea(int top, int bottom) {
  beginChange();
  if (top >= bottom) {
    // A text area of one row: scrolling it up is clearing it.
    moveCursor(top, 1);
    out_ += GREY_ON_BLACK;
    out_ += ERASE_LINE;
  } else {
    setScrollingRegion(top, bottom);
    moveCursor(bottom, 1);
    out_ += GREY_ON_BLACK;
    out_ += INDEX;
  }
  send(out_);
}

void PosixScreenHost::clearTextArea(int top, int bottom) {
  beginChange();
  out_ += GREY_ON_BLACK;
  for (int row = top; row <= bottom; ++row) {
    moveCursor(row, 1);
    out_ += ERASE_LINE;
  }
  send(out_);
}

void PosixScreenHost::placeCursor(int row, int column) {
  beginChange();
  moveCursor(row, std::min(column, screenColumns_));
  send(out_);
}

void PosixScreenHost::hideCursor() {
  beginChange();
  out_ += HIDE_CURSOR;
  guard::noteCursorHidden(true);
  send(out_);
}

// A terminal's cursor shape can be neither read nor set the same way everywhere: the cursor
// the user had comes back by showing it.
void PosixScreenHost::showCursor(CursorShape) {
  resumeAfterStop();
  send(SHOW_CURSOR);
  guard::noteCursorHidden(false);
}

void PosixScreenHost::bell() {
  resumeAfterStop();
  send(BELL);
}

// Blocks until the terminal sends something; a key whose bytes stop short ends when the
// terminal has been quiet for the time-out. One byte is read at a time, so that what the key
// does not need stays in the terminal for whatever reads it next. A terminal that has gone
// (hung up) gives no key ever again: that ends the input, as on a stream, instead of waiting
// for nothing.
char PosixScreenHost::readKey() {
  for (;;) {
    resumeAfterStop();
    if (const std::optional<char> key = keys_.takeKey(false)) return *key;
    if (keyboardGone_) raiseRunError(INPUT_PAST_END_OF_FILE, "the terminal has gone");
    char byte = 0;
    std::size_t count = 0;
    const ReadResult read =
        readSome(keyboard_, keys_.waiting() ? keys_.waitMs() : -1, true, &byte, 1, count);
    if (read == ReadResult::Got) {
      keys_.append(byte);
      continue;
    }
    if (read == ReadResult::Continued) continue;
    if (read == ReadResult::Closed) keyboardGone_ = true;
    if (const std::optional<char> key = keys_.takeKey(true)) return *key;
  }
}

void PosixScreenHost::discardKeys() {
  keys_.clear();
  if (keyboardTaken_) ::tcflush(keyboard_, TCIFLUSH);
}

// Bytes read and not taken as keys (those read to tell where a key ends, or typed during the
// question) go back for whatever reads the terminal next; answers never do. The end waits a
// bounded time for pending answers, and only for those.
void PosixScreenHost::restoreTerminal() {
  if (keyboardTaken_) returnUnreadKeys(keyboard_, keys_, questionAsked_);
  if (lateAnswers_ >= 0) returnUnreadKeys(lateAnswers_, keys_, questionAsked_);
  keys_.clear();
  guard::restoreTerminal();
  if (lateAnswers_ >= 0) ::close(lateAnswers_);
  lateAnswers_ = -1;
  keyboardTaken_ = false;
}

// A stop's own bytes never land inside these; a signal that ends the program ends it even
// while this waits for the terminal.
void PosixScreenHost::send(std::string_view bytes) {
  StopHold hold;
  writeAll(screen_, bytes);
}

}  // namespace korvalix
