// The terminal host on a real pseudo-terminal: what every screen host does
// (screen_host_contract.h), the cursor question at start and its answers among the keys, the
// screen taken and given back, and a terminal that stops reading or is left by a fault with no
// stack to spare.
#include "services/console/screen_host_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "screen_host_contract.h"
#include "services/run_error.h"
#include "support/child_status_posix.h"
#include "support/pseudo_terminal_posix.h"
#include "support/terminal_session_probe.h"
#include "support/waiting_input_posix.h"

namespace korvalix {
namespace {

using testing::Key;

// What Debian's xterm answers the device attributes question with: 35 bytes.
const std::string XTERM_ATTRIBUTES = "\x1B[?64;1;2;6;9;15;16;17;18;21;22;28c";

// A pseudo-terminal of 80 by 25: the program's side (`terminal`) and the side that plays the
// terminal (`master`), with the modes that the terminal had at start.
struct PseudoTerminalPair : testing::PseudoTerminal {
  termios modesAtStart{};

  void open() {
    ASSERT_NO_FATAL_FAILURE(PseudoTerminal::open());
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ASSERT_EQ(::ioctl(terminal, TIOCSWINSZ, &size), 0);
    ASSERT_EQ(::tcgetattr(terminal, &modesAtStart), 0);
  }
  // What the program has sent to the terminal so far.
  std::string sent() const {
    std::string bytes;
    char buffer[512];
    pollfd ready{master, POLLIN, 0};
    while (::poll(&ready, 1, 100) > 0) {
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }
  bool modesAsAtStart() const {
    termios now{};
    return ::tcgetattr(terminal, &now) == 0 && now.c_iflag == modesAtStart.c_iflag &&
           now.c_oflag == modesAtStart.c_oflag && now.c_cflag == modesAtStart.c_cflag &&
           now.c_lflag == modesAtStart.c_lflag;
  }
};

// The contract's driver: keys as a terminal sends them, the cursor's place as it answers.
class TerminalDriver {
 public:
  ~TerminalDriver() {
    host_.reset();
    pair_.close();
  }
  void open() {
    pair_.open();
    host_.emplace(pair_.terminal, pair_.terminal);
  }
  ScreenHost& host() { return *host_; }
  void startWithCursorAt(int row, int column) {
    pair_.type("\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "R\x1B[?62;22c");
  }
  bool screenUntouched() { return output() == "\x1B[6n\x1B[c"; }  // the questions alone
  // What a terminal sends for each key, in the order of Key: UTF-8 for é, DEL for Backspace.
  void press(Key key) {
    static const char* const SENT[] = {"y",        "\x1B", "\x1B[A", "\x1BOP", "\x1Bn",
                                       "\xC3\xA9", "\x7F", "\r",     "\x03",   "z"};
    pair_.type(SENT[static_cast<int>(key)]);
  }
  void waitUntilTyped() {
    pollfd typed{pair_.terminal, POLLIN, 0};
    ASSERT_GT(::poll(&typed, 1, 5000), 0);
  }
  void keyboardGoes() {
    ::close(pair_.master);
    pair_.master = -1;
  }
  bool keyboardIsRaw() {
    termios now{};
    return ::tcgetattr(pair_.terminal, &now) == 0 &&
           (now.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 &&
           (now.c_iflag & (IXON | ICRNL)) == 0;
  }
  bool modesAsFound() { return pair_.modesAsAtStart(); }
  // Shown unless the last cursor change sent hid it.
  bool cursorVisible() {
    const std::string& all = output();
    const std::size_t hidden = all.rfind("\x1B[?25l");
    const std::size_t shown = all.rfind("\x1B[?25h");
    return hidden == std::string::npos || (shown != std::string::npos && shown > hidden);
  }
  void hostGoes() { host_.reset(); }

 private:
  const std::string& output() { return output_ += pair_.sent(); }

  PseudoTerminalPair pair_;
  std::optional<PosixScreenHost> host_;
  std::string output_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(PosixTerminal, ScreenHostContract, TerminalDriver);

class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override { pair.open(); }
  void TearDown() override { pair.close(); }

  void type(const std::string& bytes) { pair.type(bytes); }
  std::string sent() { return pair.sent(); }
  // Reads what the program sends until it holds `wanted` (or a generous time has passed).
  std::string sentUntil(const std::string& wanted) {
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buffer[512];
    while (bytes.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{master, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }
  std::string waitingInput() { return testing::waitingInput(terminal); }
  // Runs `body` in a child process whose controlling terminal is the pseudo-terminal, with no
  // core file; gives its wait status. A child still there after the time is killed, and the
  // status says so (killed by SIGKILL).
  int inChild(const std::function<void()>& body, const std::function<void(pid_t)>& meanwhile = {}) {
    const pid_t child = ::fork();
    if (child == 0) {
      rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::setsid();
      ::ioctl(terminal, TIOCSCTTY, 0);
      body();
      ::_exit(0);
    }
    if (meanwhile) meanwhile(child);
    return testing::statusOnceEnded(
        child, [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
  }

  PseudoTerminalPair pair;
  int& master = pair.master;
  int& terminal = pair.terminal;
  const termios& modesAtStart = pair.modesAtStart;
};

TEST_F(PseudoTerminal, TheCursorQuestionIsAnsweredAndKeysTypedMeanwhileAreKept) {
  PosixScreenHost host(terminal, terminal);
  host.takeKeyboard();
  type("y\x1B[5;10R\x1B[?62;22c\x1B[A");
  const ScreenState state = host.readScreenState();
  ASSERT_TRUE(state.cursorKnown);
  EXPECT_EQ(state.cursorRow, 5);
  EXPECT_EQ(state.cursorColumn, 10);
  EXPECT_EQ(sent(), "\x1B[6n\x1B[c");  // the questions, and nothing else on the screen
  EXPECT_EQ(host.readKey(), 'y');
  EXPECT_EQ(host.readKey(), '\0');
  host.restoreTerminal();
}

TEST_F(PseudoTerminal, ATerminalThatDoesNotAnswerLeavesThePositionUnknown) {
  PosixScreenHost host(terminal, terminal);
  host.takeKeyboard();
  const ScreenState state = host.readScreenState();
  EXPECT_TRUE(state.sizeKnown);
  EXPECT_FALSE(state.cursorKnown);
  host.restoreTerminal();
}

TEST_F(PseudoTerminal, TheScreenIsTakenAtItsFirstChangeAndGivenBackWithTheCursorShown) {
  PosixScreenHost host(terminal, terminal);
  host.readScreenState();
  sent();
  host.showGlyphs(3, 5, std::string("A\x1B\x07\x9B", 4));
  const std::string first = sent();
  // The text area scrolls apart from the last row, lines do not wrap, and the text's bytes are
  // glyphs: the only escapes are the host's own.
  EXPECT_NE(first.find("\x1B[1;24r"), std::string::npos);
  EXPECT_NE(first.find("\x1B[?7l"), std::string::npos);
  EXPECT_NE(first.find("\x1B[3;5H\x1B[0;37;40mA\u2190\u2022\u00A2"), std::string::npos);
  host.restoreTerminal();
  const std::string last = sent();
  EXPECT_NE(last.find("\x1B[r"), std::string::npos);
  EXPECT_NE(last.find("\x1B[?7h"), std::string::npos);
  EXPECT_NE(last.find("\x1B[?25h"), std::string::npos);
}

// Where standard input is not the keyboard, the terminal's input belongs to whatever reads it
// after the program (the shell): the question takes its answers out of it and nothing else.
TEST_F(PseudoTerminal, WithInputRedirectedTheQuestionTakesNothingButItsAnswers) {
  if (!testing::tellsTerminalSession()) GTEST_SKIP() << testing::NO_TERMINAL_SESSION;
  struct Case {
    const char* what;
    bool typedBefore;  // else typed while the question waits
    bool positionKnown;
  };
  for (const Case& given : {Case{"typed before the question", true, false},
                            Case{"typed during the question", false, true}}) {
    int results[2];
    ASSERT_EQ(::pipe(results), 0);
    if (given.typedBefore) type("hello");
    const int status = inChild(
        [&] {
          const int notTheKeyboard = ::open("/dev/null", O_RDONLY);
          PosixScreenHost host(notTheKeyboard, terminal);
          const ScreenState state = host.readScreenState();
          std::string result = "unknown";
          if (state.cursorKnown) {
            result = std::to_string(state.cursorRow);
            result += ',';
            result += std::to_string(state.cursorColumn);
          }
          result += '|';
          result += waitingInput();
          (void)::write(results[1], result.data(), result.size());
        },
        [&](pid_t) {
          if (given.typedBefore) return;
          sentUntil("\x1B[6n");
          type("hello\x1B[7;3R" + XTERM_ATTRIBUTES);
        });
    ::close(results[1]);
    char buffer[256];
    const ssize_t got = ::read(results[0], buffer, sizeof buffer);
    ::close(results[0]);
    EXPECT_TRUE(WIFEXITED(status)) << given.what;
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0),
              std::string(given.positionKnown ? "7,3" : "unknown") + "|hello")
        << given.what;
    waitingInput();
    sent();
  }
}

// A key whose bytes look like a position answer (Shift-F3) is a key; the answer is the one that
// the attributes answer follows, and a terminal that gives only that one is not waited for.
TEST_F(PseudoTerminal, TheAnswerIsTheOneBeforeTheAttributesAndKeysLookingLikeItAreKeys) {
  struct Case {
    const char* what;
    std::string typed;
    bool known;
    int row, column;
    std::string keys;  // what readKey gives before the final 'z'
  };
  for (const Case& given : {
           Case{"shift f3 before the answer", "\x1B[1;2R\x1B[5;10R\x1B[?62;22c", true, 5, 10,
                std::string(1, '\0')},
           Case{"keys around shift f3", "y\x1B[1;2Rn\x1B[12;1R\x1B[?1;2c", true, 12, 1,
                std::string("y\0n", 3)},
           Case{"shift f3 and no position answer", "\x1B[1;2Ry\x1B[?6c", false, 0, 0,
                std::string("\0y", 2)},
           Case{"no position answer", "\x1B[?1;2c", false, 0, 0, ""},
       }) {
    PosixScreenHost host(terminal, terminal);
    host.takeKeyboard();
    type(given.typed);
    const ScreenState state = host.readScreenState();
    EXPECT_EQ(sent(), "\x1B[6n\x1B[c") << given.what;
    ASSERT_EQ(state.cursorKnown, given.known) << given.what;
    if (given.known) {
      EXPECT_EQ(state.cursorRow, given.row) << given.what;
      EXPECT_EQ(state.cursorColumn, given.column) << given.what;
    }
    type("z");
    std::string keys;
    for (char key = host.readKey(); key != 'z'; key = host.readKey()) keys += key;
    EXPECT_EQ(keys, given.keys) << given.what;
    host.restoreTerminal();
  }
}

// A terminal that answers after the question stopped waiting (over a slow link): its answers
// come in with the keys, where they answer nothing, not even the key prompt, which takes any
// key; and where they have not been read by the end, they are taken out of what is left for
// the shell.
TEST_F(PseudoTerminal, LateAnswersAreTakenOutOfTheKeysAndOfWhatIsLeft) {
  {
    PosixScreenHost host(terminal, terminal);
    host.takeKeyboard();
    EXPECT_FALSE(host.readScreenState().cursorKnown);
    type("\x1B[5;1R" + XTERM_ATTRIBUTES + "z");
    EXPECT_EQ(host.readKey(), 'z');
    host.restoreTerminal();
  }
  waitingInput();
  sent();
  {
    PosixScreenHost host(terminal, terminal);
    host.takeKeyboard();
    EXPECT_FALSE(host.readScreenState().cursorKnown);
    EXPECT_EQ(sent(), "\x1B[6n\x1B[c");
    type("y");
    EXPECT_EQ(host.readKey(), 'y');
    const std::string late = "\x1B[5;1R" + XTERM_ATTRIBUTES;
    type(late + "echo hello\r");
    int waiting = 0;
    for (int polls = 0; polls < 2000 && waiting < static_cast<int>(late.size()) + 11; ++polls) {
      ::ioctl(terminal, FIONREAD, &waiting);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    host.restoreTerminal();
    EXPECT_EQ(waitingInput(), "echo hello\r");
  }
}

// Answers still owed when the end comes (the player answered before them) are waited for and
// taken out; the keys typed meanwhile go back for the shell, in order, after them.
TEST_F(PseudoTerminal, TheEndWaitsForOwedAnswersAndKeepsTheKeysTypedMeanwhile) {
  PosixScreenHost host(terminal, terminal);
  host.takeKeyboard();
  EXPECT_FALSE(host.readScreenState().cursorKnown);
  type("y");
  EXPECT_EQ(host.readKey(), 'y');
  // Over a slow link: the answers a little after the end begins, a key typed between them.
  std::thread link([&] {
    const auto began = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(began + std::chrono::milliseconds(100));
    type("l\x1B[5;1R");
    std::this_thread::sleep_until(began + std::chrono::milliseconds(200));
    type("s -l");
    std::this_thread::sleep_until(began + std::chrono::milliseconds(300));
    type(XTERM_ATTRIBUTES.substr(0, 9));
    std::this_thread::sleep_until(began + std::chrono::milliseconds(400));
    type(XTERM_ATTRIBUTES.substr(9));
  });
  host.restoreTerminal();
  link.join();
  EXPECT_EQ(waitingInput(), "ls -l");
}

// The PC leaves the keys a program does not read in its keyboard buffer, for the next program.
// Keys read with the answers to the question are given back as they came, an unfinished
// sequence (Alt+[ sends ESC [) included.
TEST_F(PseudoTerminal, KeysTypedBeyondTheAnswerStayForWhateverReadsNext) {
  for (const bool asked : {false, true}) {
    PosixScreenHost host(terminal, terminal);
    host.takeKeyboard();
    type((asked ? "\x1B[5;1R" + XTERM_ATTRIBUTES : "") + "yecho hello\r\x1B[");
    if (asked) {
      EXPECT_TRUE(host.readScreenState().cursorKnown);
    }
    EXPECT_EQ(host.readKey(), 'y') << asked;
    host.restoreTerminal();
    EXPECT_EQ(waitingInput(), "echo hello\r\x1B[") << asked;
    sent();
  }
}

// Megabytes pasted while the question waits are keys like any others: each costs the same
// however many wait behind it.
TEST_F(PseudoTerminal, ABurstOfKeysDuringTheQuestionDoesNotStall) {
  constexpr std::size_t BURST = std::size_t{2} << 20;
  PosixScreenHost host(terminal, terminal);
  host.takeKeyboard();
  std::thread typist([&] {
    sentUntil("\x1B[6n");
    std::string keys(BURST, 'x');
    keys += "\x1B[4;2R\x1B[?1;2cn";
    // Never blocked for good: a host that stops reading fails the test instead of hanging it.
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (std::string_view rest = keys; !rest.empty();) {
      const ssize_t wrote = ::write(master, rest.data(), rest.size());
      if (wrote > 0) {
        rest.remove_prefix(static_cast<std::size_t>(wrote));
        continue;
      }
      if (std::chrono::steady_clock::now() > giveUp) break;
      pollfd room{master, POLLOUT, 0};
      ::poll(&room, 1, 100);
    }
  });
  const ScreenState state = host.readScreenState();
  // Only a guard against a stall: a sound host takes a small part of this.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::size_t burst = 0;
  char key = host.readKey();
  for (; key == 'x' && std::chrono::steady_clock::now() < guard; key = host.readKey()) ++burst;
  typist.join();
  EXPECT_TRUE(state.cursorKnown);
  EXPECT_EQ(state.cursorRow, 4);
  EXPECT_EQ(burst, BURST);
  EXPECT_EQ(key, 'n');
  host.restoreTerminal();
}

// A fault that leaves no stack to spare (the stack has run out) still puts the terminal back
// before the program ends.
[[gnu::noinline]] int deeper(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return depth >= 0 ? deeper(depth + 1) + frame[0] : 0;
}

TEST_F(PseudoTerminal, AFaultWithTheStackUsedUpStillGivesTheTerminalBack) {
  const int status = inChild([&] {
    // A handler of the sanitizers' own would take the fault first.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(SIGSEGV, &byDefault, nullptr);
    PosixScreenHost host(terminal, terminal);
    host.takeKeyboard();
    host.showGlyphs(1, 1, "taken");
    (void)deeper(0);
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
  termios after{};
  ASSERT_EQ(::tcgetattr(terminal, &after), 0);
  EXPECT_EQ(after.c_lflag, modesAtStart.c_lflag);
  EXPECT_NE(sent().find("\x1B[?25h"), std::string::npos);
}

// A terminal that has stopped reading holds a write for as long as it likes; a signal that ends
// the program still ends it, and what can be put back without the terminal reading is.
TEST_F(PseudoTerminal, ASignalEndsTheProgramWhileAWriteWaitsForTheTerminal) {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    const int status = inChild(
        [&] {
          PosixScreenHost host(terminal, terminal);
          host.takeKeyboard();
          const std::string line(80, 'a');
          for (;;) host.showGlyphs(1, 1, line);
        },
        [&](pid_t child) {
          // Blocked: asleep, and the only wait is the write.
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
          for (;;) {
            std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
            std::string pid, name, state;
            stat >> pid >> name >> state;
            if (state == "S" || std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          ::kill(child, signal);
        });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
    termios after{};
    ASSERT_EQ(::tcgetattr(terminal, &after), 0);
    EXPECT_EQ(after.c_lflag, modesAtStart.c_lflag) << signal;
    ::tcflush(terminal, TCIOFLUSH);
    sent();
  }
}

}  // namespace
}  // namespace korvalix
