#include "services/console/screen_host_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "services/console/terminal_guard_posix.h"
#include "services/console/terminal_input_posix.h"
#include "services/console/terminal_output_posix.h"
#include "services/run_error.h"

namespace korvalix {

namespace {

using namespace terminal;

// How long the terminal may take to say where its cursor is.
constexpr int POSITION_REPLY_TIMEOUT_MS = 1000;
constexpr int DEFAULT_ROWS = 25;
constexpr int DEFAULT_COLUMNS = 80;
constexpr int ROW_LIMIT = 255;

enum class ReadResult { Got, Quiet, Closed };

bool sameTerminal(int first, int second) {
  struct stat a {};
  struct stat b {};
  return ::fstat(first, &a) == 0 && ::fstat(second, &b) == 0 && S_ISCHR(a.st_mode) &&
         S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
}

void setModes(int descriptor, const termios& modes) {
  while (::tcsetattr(descriptor, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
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

int millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<long long>(left.count(), 0));
}

// Waits for bytes (for ever with a negative time-out) and adds what is there to `into`.
ReadResult readFrom(int descriptor, int timeoutMs, std::string& into) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    pollfd ready{descriptor, POLLIN, 0};
    const int waited = ::poll(&ready, 1, timeoutMs < 0 ? -1 : millisecondsLeft(deadline));
    if (waited < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return ReadResult::Closed;
    }
    if (waited == 0) return ReadResult::Quiet;
    char bytes[64];
    const ssize_t got = ::read(descriptor, bytes, sizeof bytes);
    if (got > 0) {
      into.append(bytes, static_cast<std::size_t>(got));
      return ReadResult::Got;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return ReadResult::Closed;
  }
}

}  // namespace

PosixScreenHost::~PosixScreenHost() {
  if (keyboardTaken_ || screenTaken_) giveBackTerminal();
}

void PosixScreenHost::takeKeyboard() {
  termios saved{};
  if (::tcgetattr(keyboard_, &saved) != 0) return;
  const termios raw = rawModes(saved);
  TerminalGuard::arm();
  TerminalGuard::keyboardTaken(keyboard_, saved, raw);
  {
    SignalHold hold;
    setModes(keyboard_, raw);
  }
  savedModes_ = saved;
  keyboardTaken_ = true;
}

ScreenStock PosixScreenHost::takeStock() {
  ScreenStock stock;
  winsize size{};
  if (::ioctl(screen_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    stock.sizeKnown = true;
    stock.columns = size.ws_col;
    stock.rows = size.ws_row;
    screenColumns_ = size.ws_col;
    screenRows_ = size.ws_row;
  } else {
    screenColumns_ = DEFAULT_COLUMNS;
    screenRows_ = DEFAULT_ROWS;
  }
  askCursorPosition(stock);
  return stock;
}

// The terminal says where its cursor is when asked. The reply comes on the keyboard's side of
// the same terminal: standard input when that is the keyboard, else the process's terminal,
// quieted for the moment of the question. Keys typed meanwhile stay for readKey.
bool PosixScreenHost::askCursorPosition(ScreenStock& stock) {
  int replies = -1;
  int opened = -1;
  if (keyboardTaken_) {
    if (!sameTerminal(keyboard_, screen_)) return false;
    replies = keyboard_;
  } else {
    // The process's terminal answers for the screen only when the screen is that terminal.
    if (::tcgetsid(screen_) < 0) return false;
    opened = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) return false;
    termios saved{};
    if (::tcgetattr(opened, &saved) != 0) {
      ::close(opened);
      return false;
    }
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    TerminalGuard::arm();
    TerminalGuard::keyboardTaken(opened, saved, quiet);
    {
      SignalHold hold;
      setModes(opened, quiet);
    }
    replies = opened;
  }

  send(ASK_CURSOR_POSITION);
  std::string got;
  std::optional<PositionReport> report;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(POSITION_REPLY_TIMEOUT_MS);
  while (!(report = findPositionReport(got))) {
    const int left = millisecondsLeft(deadline);
    if (left <= 0 || readFrom(replies, left, got) != ReadResult::Got) break;
  }

  if (opened >= 0) {
    TerminalGuard::giveBackKeyboard();
    TerminalGuard::disarm();
    ::close(opened);
  } else {
    if (report) got.erase(report->begin, report->end - report->begin);
    pendingKeys_ += got;
  }
  if (!report) return false;
  stock.cursorKnown = true;
  stock.cursorRow = report->row;
  stock.cursorColumn = report->column;
  return true;
}

// At the first change of the screen: the text area becomes the terminal's scrolling region, so
// that nothing ever scrolls the last row, and the terminal stops wrapping lines by itself.
void PosixScreenHost::takeScreen() {
  if (screenTaken_) return;
  out_.clear();
  regionTop_ = 1;
  regionBottom_ = std::clamp(screenRows_, 2, ROW_LIMIT) - 1;
  if (regionBottom_ > regionTop_) appendScrollingRegion(out_, regionTop_, regionBottom_);
  out_ += WRAP_OFF;
  TerminalGuard::arm();
  TerminalGuard::screenTaken(screen_, out_);
  screenTaken_ = true;
  send(out_);
}

void PosixScreenHost::setScrollingRegion(int top, int bottom) {
  if (top == regionTop_ && bottom == regionBottom_) return;
  regionTop_ = top;
  regionBottom_ = bottom;
  std::string takeOver;
  appendScrollingRegion(takeOver, top, bottom);
  takeOver += WRAP_OFF;
  TerminalGuard::screenTaken(screen_, takeOver);
  out_ += takeOver;
}

void PosixScreenHost::showGlyphs(int row, int column, std::string_view bytes) {
  takeScreen();
  out_.clear();
  appendCursorTo(out_, row, column);
  out_ += GREY_ON_BLACK;
  appendGlyphs(out_, bytes);
  send(out_);
}

void PosixScreenHost::scrollTextArea(int top, int bottom) {
  takeScreen();
  out_.clear();
  if (top >= bottom) {
    // A text area of one row: scrolling it up is clearing it.
    appendCursorTo(out_, top, 1);
    out_ += GREY_ON_BLACK;
    out_ += ERASE_LINE;
  } else {
    setScrollingRegion(top, bottom);
    appendCursorTo(out_, bottom, 1);
    out_ += GREY_ON_BLACK;
    out_ += INDEX;
  }
  send(out_);
}

void PosixScreenHost::clearTextArea(int top, int bottom) {
  takeScreen();
  out_.clear();
  out_ += GREY_ON_BLACK;
  for (int row = top; row <= bottom; ++row) {
    appendCursorTo(out_, row, 1);
    out_ += ERASE_LINE;
  }
  send(out_);
}

void PosixScreenHost::placeCursor(int row, int column) {
  takeScreen();
  out_.clear();
  appendCursorTo(out_, row, std::min(column, screenColumns_));
  send(out_);
}

void PosixScreenHost::hideCursor() {
  takeScreen();
  TerminalGuard::cursorHidden(true);
  send(HIDE_CURSOR);
}

// A terminal's cursor shape can be neither read nor set the same way everywhere: the cursor
// the user had comes back by showing it.
void PosixScreenHost::setCursorShape(CursorShape) {
  send(SHOW_CURSOR);
  TerminalGuard::cursorHidden(false);
}

void PosixScreenHost::bell() { send(BELL); }

// Blocks until the terminal sends something; a key whose bytes stop short ends when the
// terminal has been quiet for the time-out. A terminal that has gone (hung up) gives no key
// ever again: that ends the input, as on a stream, instead of waiting for nothing.
char PosixScreenHost::readKey() {
  for (;;) {
    if (!pendingKeys_.empty()) {
      const DecodedKey key = decodeKey(pendingKeys_, false);
      if (key.complete) {
        pendingKeys_.erase(0, key.length);
        return key.key;
      }
    }
    if (keyboardGone_) raiseRunError(INPUT_PAST_END_OF_FILE, "the terminal has gone");
    const ReadResult read =
        readFrom(keyboard_, pendingKeys_.empty() ? -1 : KEY_SEQUENCE_TIMEOUT_MS, pendingKeys_);
    if (read == ReadResult::Got) continue;
    if (read == ReadResult::Closed) keyboardGone_ = true;
    if (!pendingKeys_.empty()) {
      const DecodedKey key = decodeKey(pendingKeys_, true);
      pendingKeys_.erase(0, key.length);
      return key.key;
    }
  }
}

void PosixScreenHost::discardKeys() {
  pendingKeys_.clear();
  if (keyboardTaken_) ::tcflush(keyboard_, TCIFLUSH);
}

void PosixScreenHost::giveBackTerminal() {
  TerminalGuard::giveBack();
  keyboardTaken_ = false;
  screenTaken_ = false;
}

void PosixScreenHost::send(std::string_view bytes) {
  SignalHold hold;
  writeAll(screen_, bytes);
}

}  // namespace korvalix
