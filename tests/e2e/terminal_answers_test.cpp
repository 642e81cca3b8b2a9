// The program on a pseudo-terminal of the test's own that plays a real terminal: it answers the
// program's cursor question as that terminal does (at once, in pieces, or late), and mouse
// reports come in as a click sends them. Whatever the terminal answers, the dialogue starts
// below the command, and nothing of the answers is ever left in the terminal's input for the
// shell, with the keyboard or a pipe as standard input.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/terminal_session.h"
#include "support/case_name.h"
#include "support/child_status_posix.h"
#include "support/dialogue.h"
#include "support/game_files.h"
#include "support/terminal_session_probe.h"
#include "support/waiting_input_posix.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int COLUMNS = 80;
constexpr int ROWS = 24;
constexpr auto DEADLINE = std::chrono::seconds(60);
const std::string QUESTION = "\x1B[6n\x1B[c";
// The command stood on row 4: the cursor is at the start of row 5.
const std::string POSITION = "\x1B[5;1R";
// The banner's first line, on the row below the position.
const std::string TITLE_BELOW_THE_COMMAND = "\x1B[6;1H\x1B[0;37;40m" + TITLE;

// The primary device attributes that each terminal answers ESC [ c with (ESC [ 6 n is answered
// ESC [ row ; column R by all of them), from each one's own source.
struct Terminal {
  const char* name;
  std::string attributes;
};

const Terminal TERMINALS[] = {
    // xterm 379 (charproc.c, CASE_DA1), by its decTerminalID, as Debian's xterm answers.
    {"xterm", "\x1B[?64;1;2;6;9;15;16;17;18;21;22;28c"},
    {"xterm as a VT100", "\x1B[?1;2c"},
    {"xterm as a VT220", "\x1B[?62;1;2;6;9;15;16;22;28c"},
    {"xterm as a VT340", "\x1B[?63;1;2;4;6;9;15;16;22;28c"},
    {"xterm as a VT520", "\x1B[?65;1;2;6;9;15;16;17;18;21;22;28c"},
    // VTE (src/vteseq.cc, Terminal::DA1): GNOME Terminal and the others built on it.
    {"VTE 0.70", "\x1B[?65;1;9c"},
    {"VTE 0.76", "\x1B[?61;1;21;22c"},
    {"VTE with sixels", "\x1B[?61;1;4;21;22;28c"},
    // Konsole (src/Vt102Emulation.cpp, reportTerminalType).
    {"Konsole", "\x1B[?62;1;4c"},
    // kitty (kitty/window.py, da1): with its default clipboard_control, and without writes.
    {"kitty", "\x1B[?62;52;c"},
    {"kitty without clipboard writes", "\x1B[?62;c"},
    // foot (csi.c), with its defaults: sixels and OSC 52 on.
    {"foot", "\x1B[?62;4;22;28;52c"},
    // Alacritty (alacritty_terminal/src/term/mod.rs, identify_terminal).
    {"Alacritty", "\x1B[?6c"},
    // WezTerm (term/src/terminalstate/mod.rs, RequestPrimaryDeviceAttributes).
    {"WezTerm", "\x1B[?65;4;6;18;22c"},
    // The Linux console (drivers/tty/vt/vt.c, respond_ID).
    {"Linux console", "\x1B[?6c"},
    // GNU screen (src/ansi.c) and tmux (input.c, INPUT_CSI_DA).
    {"GNU screen", "\x1B[?1;2c"},
    {"tmux", "\x1B[?1;2c"},
    {"tmux with sixels", "\x1B[?1;2;4c"},
};

const std::string XTERM_ATTRIBUTES = TERMINALS[0].attributes;

enum class Route { Keyboard, Pipe };

// The rest of a run's set-up, beyond its route.
struct RunSetup {
  bool nonBlockingKeys = false;  // the pipe made O_NONBLOCK, as some parents leave it
  // Standard output to this file, and no controlling terminal: standard error is the only
  // stream on the terminal.
  fs::path output{};
};

// A pseudo-terminal that the program runs on, as a terminal window's shell runs it: its
// controlling terminal and standard output, and standard input too or else a pipe.
class PlayedTerminal {
 public:
  PlayedTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    terminal_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize size{};
    size.ws_col = COLUMNS;
    size.ws_row = ROWS;
    if (terminal_ >= 0) ::ioctl(terminal_, TIOCSWINSZ, &size);
  }
  ~PlayedTerminal() {
    if (program_ > 0) {
      ::kill(program_, SIGKILL);
      ::waitpid(program_, nullptr, 0);
    }
    for (int descriptor : {keys_, terminal_, master_}) {
      if (descriptor >= 0) ::close(descriptor);
    }
  }
  PlayedTerminal(const PlayedTerminal&) = delete;
  PlayedTerminal& operator=(const PlayedTerminal&) = delete;

  bool opened() const { return master_ >= 0 && terminal_ >= 0; }

  void start(const fs::path& folder, Route route, const RunSetup& setup = {}) {
    int keys[2] = {-1, -1};
    if (route == Route::Pipe && ::pipe2(keys, O_CLOEXEC) != 0) return;
    if (setup.nonBlockingKeys) ::fcntl(keys[0], F_SETFL, ::fcntl(keys[0], F_GETFL) | O_NONBLOCK);
    const int output =
        setup.output.empty()
            ? ::dup(terminal_)
            : ::open(setup.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The program's words (the emulator's first, for a program of another processor), made
    // before the fork so that the child only calls what is safe there.
    std::vector<std::string> words = emulatorWords();
    words.push_back(programPath().string());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    program_ = ::fork();
    if (program_ == 0) {
      // Ends with the test, however it ends; finds the signals as a shell leaves them.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::setsid();
      if (setup.output.empty()) ::ioctl(terminal_, TIOCSCTTY, 0);
      ::dup2(route == Route::Pipe ? keys[0] : terminal_, STDIN_FILENO);
      ::dup2(output, STDOUT_FILENO);
      ::dup2(terminal_, STDERR_FILENO);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(output);
    if (route == Route::Pipe) {
      ::close(keys[0]);
      keys_ = keys[1];
    }
  }
  pid_t pid() const { return program_; }
  void setColumns(int columns) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = ROWS;
    ::ioctl(terminal_, TIOCSWINSZ, &size);
  }

  // Reads what the program sends until it has sent `text` since the last call.
  bool sentUntil(const std::string& text) {
    if (!readUntil([&] { return unread_.find(text) != std::string::npos; }, 100)) return false;
    unread_.erase(0, unread_.find(text) + text.size());
    return true;
  }
  // Waits until the program has sent `text`, at any time.
  bool waitForSent(const std::string& text) {
    return readUntil([&] { return sent_.find(text) != std::string::npos; }, 100);
  }
  const std::string& sent() const { return sent_; }

  // Bytes from the terminal to the program, as the terminal sends them.
  void answer(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Waits until what the terminal sent is in its input queue, or until the program has read
  // all of it. A terminal left echoing and editing lines counts none of a line not yet ended:
  // there the bytes have come once their echo has.
  bool waitUntilQueued(std::size_t count, const std::string& echo) {
    return waitForQueue([&](int waiting) {
      return waiting >= static_cast<int>(count) || sent_.find(echo) != std::string::npos;
    });
  }
  bool waitUntilRead() {
    return waitForQueue([](int waiting) { return waiting == 0; });
  }
  void pipeKeys(const std::string& keys) {
    ASSERT_EQ(::write(keys_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    ::close(keys_);
    keys_ = -1;
  }

  // The program's exit status, once it has ended.
  int finish() {
    const int status = testing::statusOnceEnded(program_, [this] { readSome(20); });
    program_ = -1;
    while (readSome(0)) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // What waits in the terminal's input for whatever reads it next (the shell).
  std::string waitingInput() { return testing::waitingInput(terminal_); }

 private:
  bool readSome(int timeoutMs) {
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    sent_.append(buffer, static_cast<std::size_t>(got));
    unread_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
  // Reads what the program sends, waiting up to `pollMs` each time, until `condition` holds or
  // the deadline has passed.
  template <typename Condition>
  bool readUntil(Condition condition, int pollMs) {
    const auto deadline = Clock::now() + DEADLINE;
    while (!condition()) {
      if (Clock::now() > deadline) return false;
      readSome(pollMs);
    }
    return true;
  }
  template <typename Condition>
  bool waitForQueue(Condition condition) {
    return readUntil(
        [&] {
          int waiting = 0;
          return ::ioctl(terminal_, FIONREAD, &waiting) == 0 && condition(waiting);
        },
        10);
  }

  int master_ = -1;
  int terminal_ = -1;
  int keys_ = -1;
  pid_t program_ = -1;
  std::string sent_;
  std::string unread_;
};

class TerminalAnswers : public ::testing::Test {
 protected:
  // A folder and a terminal of its own for each run.
  void freshRun() {
    played.reset();
    folder = std::make_unique<TerminalFolder>();
    played = std::make_unique<PlayedTerminal>();
    ASSERT_TRUE(played->opened());
    writeFile(folder->path() / "RR.EXE", gameWithSite(UNPATCHED));
  }

  // Runs the program to its end, in a fresh folder and terminal: the question met by
  // `answering`, then N as the answer, typed or from the pipe. Nothing may be left in the
  // terminal's input, and the file is as it was.
  template <typename Answering>
  void runAnswering(Route route, Answering answering, const std::string& what) {
    freshRun();
    played->start(folder->path(), route);
    ASSERT_TRUE(played->sentUntil(QUESTION)) << what;
    EXPECT_EQ(played->sent(), QUESTION) << what << ": nothing comes before the question";
    answering();
    ASSERT_TRUE(played->waitForSent(FIRST_PROMPT)) << what;
    if (route == Route::Pipe) {
      played->pipeKeys("n");
    } else {
      played->answer("n");
    }
    EXPECT_EQ(played->finish(), 0) << what;
    EXPECT_EQ(played->waitingInput(), "") << what << ": left for the shell";
    EXPECT_EQ(readFile(folder->path() / "RR.EXE"), gameWithSite(UNPATCHED)) << what;
  }

  bool startedBelowTheCommand() const {
    return played->sent().find(TITLE_BELOW_THE_COMMAND) != std::string::npos;
  }

  std::unique_ptr<TerminalFolder> folder;
  std::unique_ptr<PlayedTerminal> played;
};

struct AnswerCase {
  const Terminal* terminal;
  Route route;
};

void PrintTo(const AnswerCase& given, std::ostream* out) {
  *out << given.terminal->name << (given.route == Route::Pipe ? ", piped" : ", typed");
}

class EachTerminal : public TerminalAnswers, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(EachTerminal, AnsweringAtOnceStartsTheDialogueBelowTheCommandAndLeavesNothing) {
  const AnswerCase& given = GetParam();
  if (given.route == Route::Pipe && !tellsTerminalSession()) GTEST_SKIP() << NO_TERMINAL_SESSION;
  runAnswering(
      given.route, [&] { played->answer(POSITION + given.terminal->attributes); },
      given.terminal->name);
  if (IsSkipped()) return;
  EXPECT_TRUE(startedBelowTheCommand()) << given.terminal->name << "\n" << played->sent();
}

std::vector<AnswerCase> everyTerminal() {
  std::vector<AnswerCase> cases;
  for (const Terminal& terminal : TERMINALS) {
    for (Route route : {Route::Keyboard, Route::Pipe}) cases.push_back({&terminal, route});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, EachTerminal, ::testing::ValuesIn(everyTerminal()),
                         [](const auto& info) {
                           const std::string words =
                               std::string(info.param.terminal->name) +
                               (info.param.route == Route::Pipe ? " piped" : " typed");
                           return testing::caseName(words.c_str());
                         });

const char* routeName(Route route) { return route == Route::Pipe ? "piped" : "typed"; }

// An answer that comes in pieces, each read before the next is sent, as over a slow line.
TEST_F(TerminalAnswers, AnAnswerInPiecesIsStillTheAnswer) {
  const std::string answers = POSITION + XTERM_ATTRIBUTES;
  for (Route route : {Route::Keyboard, Route::Pipe}) {
    if (route == Route::Pipe && !tellsTerminalSession()) GTEST_SKIP() << NO_TERMINAL_SESSION;
    runAnswering(
        route,
        [&] {
          const std::size_t cuts[] = {0, 3, 7, 12, 30, answers.size()};
          for (std::size_t piece = 0; piece + 1 < std::size(cuts); ++piece) {
            played->answer(answers.substr(cuts[piece], cuts[piece + 1] - cuts[piece]));
            ASSERT_TRUE(played->waitUntilRead());
          }
        },
        routeName(route));
    if (IsSkipped()) return;
    EXPECT_TRUE(startedBelowTheCommand()) << routeName(route) << "\n" << played->sent();
  }
}

// How a terminal that echoes shows the start of the late answer.
const std::string LATE_ECHO = "^[[5;1R";

// A terminal that answers after the program has stopped waiting (over ssh, a serial line): the
// answers come while the dialogue waits for its key, and are taken out of what was typed.
TEST_F(TerminalAnswers, ALateAnswerIsTakenOutWhenItComes) {
  for (Route route : {Route::Keyboard, Route::Pipe}) {
    if (route == Route::Pipe && !tellsTerminalSession()) GTEST_SKIP() << NO_TERMINAL_SESSION;
    runAnswering(
        route,
        [&] {
          // No answer yet: the dialogue starts without one.
          ASSERT_TRUE(played->waitForSent(FIRST_PROMPT));
          const std::string late = POSITION + XTERM_ATTRIBUTES;
          played->answer(late);
          // Read as keys come, on the keyboard; in the terminal's input until the end, with
          // the keys from a pipe.
          if (route == Route::Keyboard) {
            ASSERT_TRUE(played->waitUntilRead());
          } else {
            ASSERT_TRUE(played->waitUntilQueued(late.size(), LATE_ECHO));
          }
        },
        routeName(route));
    if (IsSkipped()) return;
    EXPECT_EQ(played->sent().find(LATE_ECHO), std::string::npos)
        << routeName(route) << ": the late answer is shown";
  }
}

// Over a link slower than the question's wait (the answers 1.2 to 1.5 s after the question), a
// player who answers at once ends the run before the answers come, and types on: the end waits
// for them and takes them out, and the shell gets the keys alone, in order.
TEST_F(TerminalAnswers, AnswersOwedAtTheEndNeverReachTheShell) {
  for (Route route : {Route::Keyboard, Route::Pipe}) {
    if (route == Route::Pipe && !tellsTerminalSession()) GTEST_SKIP() << NO_TERMINAL_SESSION;
    freshRun();
    played->start(folder->path(), route);
    ASSERT_TRUE(played->sentUntil(QUESTION)) << routeName(route);
    const auto asked = Clock::now();
    ASSERT_TRUE(played->waitForSent(FIRST_PROMPT)) << routeName(route);
    if (route == Route::Pipe) {
      played->pipeKeys("n");
    } else {
      played->answer("n");
    }
    std::this_thread::sleep_until(asked + std::chrono::milliseconds(1200));
    played->answer("l\x1B[5");  // the position answer, in two pieces
    std::this_thread::sleep_until(asked + std::chrono::milliseconds(1350));
    played->answer(";1Rs -l");
    std::this_thread::sleep_until(asked + std::chrono::milliseconds(1500));
    played->answer(XTERM_ATTRIBUTES);
    EXPECT_EQ(played->finish(), 0) << routeName(route);
    EXPECT_EQ(played->waitingInput(), "ls -l") << routeName(route);
    EXPECT_EQ(played->sent().find(LATE_ECHO), std::string::npos)
        << routeName(route) << ": the late answer is shown";
    EXPECT_EQ(readFile(folder->path() / "RR.EXE"), gameWithSite(UNPATCHED)) << routeName(route);
  }
}

// A pipe that its parent made non-blocking has no byte for now, which is not the end of the
// input: the key that comes late, once the program waits for it, is waited for.
TEST_F(TerminalAnswers, ALateKeyFromANonBlockingPipeIsWaitedFor) {
  if (!tellsTerminalSession()) GTEST_SKIP() << NO_TERMINAL_SESSION;
  freshRun();
  RunSetup setup;
  setup.nonBlockingKeys = true;
  played->start(folder->path(), Route::Pipe, setup);
  ASSERT_TRUE(played->sentUntil(QUESTION));
  played->answer(POSITION + XTERM_ATTRIBUTES);
  ASSERT_TRUE(played->waitForSent(FIRST_PROMPT));
  // Asleep, waiting for the key (or ended, taking the pipe's EAGAIN for the end).
  char state = 'R';
  ASSERT_TRUE(TerminalSession::waitFor([&] {
    state = processState(played->pid());
    return state == 'S' || state == 'Z' || state == '?';
  }));
  ASSERT_EQ(state, 'S') << "the program ended before its key came\n" << played->sent();
  played->pipeKeys("y");
  EXPECT_EQ(played->finish(), 0);
  EXPECT_EQ(readFile(folder->path() / "RR.EXE"), gameWithSite(PATCHED));
}

// With standard input and output redirected and no controlling terminal, standard error's
// terminal gives the streams' width: on 50 columns the answer and the patched line's message
// no longer fit on their lines.
TEST_F(TerminalAnswers, OnlyStandardErrorOnATerminalGivesTheStreamsWidth) {
  freshRun();
  played->setColumns(50);
  RunSetup setup;
  setup.output = folder->path() / "output";
  played->start(folder->path(), Route::Pipe, setup);
  played->pipeKeys("y");
  EXPECT_EQ(played->finish(), 0);
  EXPECT_EQ(readFile(setup.output),
            BANNER + CRLF + "Y" + CRLF + DEFAULTING + "RR.EXE" + CRLF + PATCHED_MESSAGE + CRLF);
  EXPECT_EQ(played->sent(), "");
}

// A click with mouse tracking left on sends ESC [ M and three raw bytes, 32 plus the button,
// the column and the row (in the UTF-8 form, from 80h on, each a character of two bytes): here
// the column or row byte is Y. Neither during the question nor at the prompt is any of it an
// answer; nor are focus reports and pasting's markers.
TEST_F(TerminalAnswers, MouseReportsAreNoKeys) {
  const std::string mouse =
      "\x1B[M Y%"            // press at column 57, row 5
      "\x1B[M#Y%"            // release
      "\x1B[M`!Y"            // wheel up at column 1, row 57
      "\x1B[M \xC2\xB6Y"     // a click at column 150, row 57, in the UTF-8 form
      "\x1B[<0;57;5M"        // the same click in the SGR form
      "\x1B[I\x1B[O"         // focus in and out
      "\x1B[200~\x1B[201~";  // an empty paste
  runAnswering(
      Route::Keyboard,
      [&] {
        played->answer(mouse);
        ASSERT_TRUE(played->waitUntilRead());
        played->answer(POSITION + XTERM_ATTRIBUTES);
        ASSERT_TRUE(played->waitForSent(FIRST_PROMPT));
        played->answer(mouse);
        ASSERT_TRUE(played->waitUntilRead());
      },
      "mouse");
}

}  // namespace
}  // namespace korvalix::testing
