// The program in real terminals under Xvfb, Debian's xterm and rxvt-unicode (another family,
// with answers and keys of its own), started from a shell inside each as a player starts it,
// the answer typed on the X keyboard: the dialogue stands where it should, and what the shell
// reads next is what the player types next, with none of the terminal's answers to the
// program's questions in front of it. Where a terminal, Xvfb or xdotool is missing this is
// skipped, unless KORVALIX_REQUIRE_XTERM is set (as CI sets it): then it fails.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "e2e/cleanup_watch.h"
#include "e2e/program_run.h"
#include "e2e/terminal_session.h"
#include "support/game_files.h"
#include "support/terminal_session_probe.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int DEADLINE_SECONDS = 60;
constexpr int DISPLAY_DESCRIPTOR = 3;

// Should the test end without ending them (killed by CTest's time-out), the terminal is killed,
// and so is the X server, whose lock and socket then go too; each only if it is still the one
// the test started. $told: the display, the X server's process id, the terminal's.
const std::string X_END =
    "script=$1\n"
    "set -- $told\n"
    "if [ -n \"$3\" ] &&\n"
    "    tr '\\0' '\\n' < \"/proc/$3/cmdline\" 2>/dev/null | grep -qxF -- \"$script\"; then\n"
    "  kill -KILL \"$3\" 2>/dev/null\n"
    "fi\n"
    "if [ -n \"$2\" ] && [ \"$(tr -d ' \\n' < \"/tmp/.X$1-lock\" 2>/dev/null)\" = \"$2\" ]; then\n"
    "  kill -KILL \"$2\" 2>/dev/null\n"
    "  rm -f \"/tmp/.X$1-lock\" \"/tmp/.X11-unix/X$1\"\n"
    "fi";

bool installed(const std::string& program) {
  int status = -1;
  runCommand({"sh", "-c", "command -v \"$0\"", program}, &status);
  return status == 0;
}

// Starts a program that ends when this process does (with SIGTERM, which lets the X server
// take its lock and socket away), its output into a file; `keep` stays open in it as
// DISPLAY_DESCRIPTOR.
pid_t spawn(std::vector<std::string> words, const std::vector<std::string>& environment,
            const fs::path& log, int keep = -1) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    if (keep >= 0) ::dup2(keep, DISPLAY_DESCRIPTOR);
    for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

// Ends a program started here, waiting for it; killed when it does not end by itself.
void end(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(DEADLINE_SECONDS);
  while (::waitpid(pid, nullptr, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid = -1;
}

// A terminal of the X window system, as the test starts it: its program, the class its window
// is found by, and its options before the command it runs.
struct XTerminal {
  const char* program;
  const char* windowClass;
  std::vector<std::string> options;
};

void PrintTo(const XTerminal& terminal, std::ostream* out) { *out << terminal.program; }

const XTerminal X_TERMINALS[] = {
    {"xterm", "xterm", {"-u8", "-geometry", "80x24+0+0"}},
    {"urxvt", "URxvt", {"-geometry", "80x24+0+0"}},
};

// An X server of its own on a display it picks, and one terminal on it running a script.
class XWindow {
 public:
  XWindow(const fs::path& folder, const fs::path& script, const XTerminal& terminal)
      : folder_(folder), terminal_(terminal), end_(X_END, {script.string()}) {
    int display[2];
    if (::pipe2(display, O_CLOEXEC) != 0) return;
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(DISPLAY_DESCRIPTOR), "-nolisten", "tcp",
                     "-screen", "0", "1024x768x24"},
                    {}, folder / "xvfb.log", display[1]);
    ::close(display[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(DEADLINE_SECONDS);
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd ready{display[0], POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char bytes[16];
      const ssize_t got = ::read(display[0], bytes, sizeof bytes);
      if (got <= 0) break;
      number.append(bytes, static_cast<std::size_t>(got));
    }
    ::close(display[0]);
    if (number.find('\n') == std::string::npos) return;
    number.erase(number.find('\n'));
    display_ = "DISPLAY=:" + number;
    end_.tell(number + " " + std::to_string(server_));
    std::vector<std::string> words = {terminal.program};
    words.insert(words.end(), terminal.options.begin(), terminal.options.end());
    words.insert(words.end(), {"-e", "bash", "--norc", "--noprofile", script.string()});
    terminalPid_ = spawn(words, {display_, "LC_ALL=C.UTF-8"}, terminalLog());
    end_.tell(number + " " + std::to_string(server_) + " " + std::to_string(terminalPid_));
    started_ = true;
  }
  ~XWindow() {
    end(terminalPid_);
    end(server_);
  }
  XWindow(const XWindow&) = delete;
  XWindow& operator=(const XWindow&) = delete;

  bool started() const { return started_; }

  // Typed on the X keyboard into the terminal's window, as a player types: the window has the
  // focus (there is no window manager to give it), and the keys go to the window with it.
  bool type(const std::string& text) { return xdotool({"type", "--delay", "20", text}); }
  bool press(const std::string& key) { return xdotool({"key", key}); }

  std::string logs() const { return readFile(folder_ / "xvfb.log") + readFile(terminalLog()); }

 private:
  bool xdotool(const std::vector<std::string>& command) {
    if (window_.empty()) {
      window_ = runCommand(
          {"xdotool", "search", "--sync", "--onlyvisible", "--class", terminal_.windowClass},
          nullptr, {display_});
      window_.erase(window_.find_first_of('\n') == std::string::npos ? window_.size()
                                                                     : window_.find('\n'));
      if (window_.empty()) return false;
      runCommand({"xdotool", "mousemove", "--window", window_, "10", "10"}, nullptr, {display_});
      runCommand({"xdotool", "windowfocus", window_}, nullptr, {display_});
    }
    std::vector<std::string> words = {"xdotool"};
    words.insert(words.end(), command.begin(), command.end());
    int status = -1;
    runCommand(words, &status, {display_});
    return status == 0;
  }

  fs::path terminalLog() const { return folder_ / (std::string(terminal_.program) + ".log"); }

  fs::path folder_;
  XTerminal terminal_;
  CleanupWatch end_;
  pid_t server_ = -1;
  pid_t terminalPid_ = -1;
  std::string display_;
  std::string window_;
  bool started_ = false;
};

class InXWindow : public ::testing::TestWithParam<XTerminal> {
 protected:
  void SetUp() override {
    for (const char* program : {GetParam().program, "Xvfb", "xdotool"}) {
      if (installed(program)) continue;
      if (std::getenv("KORVALIX_REQUIRE_XTERM") != nullptr) {
        FAIL() << program << " is not installed";
      }
      GTEST_SKIP() << program << " is not installed (on Debian: apt-get install xterm "
                   << "rxvt-unicode xvfb xdotool)";
    }
  }

  fs::path at(const std::string& name) const { return folder.path() / name; }
  bool waitFor(const std::function<bool()>& condition) {
    return TerminalSession::waitFor(condition, DEADLINE_SECONDS);
  }
  bool waitForFile(const std::string& name) {
    return waitFor([&] { return fs::exists(at(name)); });
  }

  TerminalFolder folder;
};

// The shell's script: the program run in the game's folder, typed-to or with its keys from a
// pipe; then, as the shell has it, where the cursor stands (asked as the program asks), and the
// next line that the shell reads. Each file is there only once it is whole.
std::string shellScript(const fs::path& folder, const std::string& command) {
  return "cd " + quoted(folder.string()) +
         "\n"
         "tty > tty.name\n"
         "stty -g > modes.before\n"
         "touch started\n" +
         command +
         "\n"
         "echo $? > status.new; mv status.new status\n"
         "saved=$(stty -g); stty raw -echo; printf '\\033[6n'\n"
         "IFS= read -r -d R position; stty \"$saved\"\n"
         "printf '%s' \"$position\" > position.new; mv position.new position\n"
         "IFS= read -r line; printf '%s' \"$line\" > next.new; mv next.new next\n";
}

TEST_P(InXWindow, TheAnswerTypedOrPipedLeavesTheShellOnlyWhatThePlayerTypesNext) {
  struct Case {
    const char* what;
    std::string command;
    bool typed;
  };
  std::string program;
  for (const std::string& word : emulatorWords()) program += quoted(word) + " ";
  program += quoted(programPath().string());
  for (const Case& given :
       {Case{"typed", program, true}, Case{"piped", "printf y | " + program, false}}) {
    // With the keys from a pipe the question goes to the process's terminal, which the program
    // finds only where the system tells a terminal's session.
    if (!given.typed && !tellsTerminalSession()) GTEST_SKIP() << NO_TERMINAL_SESSION;
    for (const char* name : {"status", "next", "position", "started", "modes.before"}) {
      fs::remove(at(name));
    }
    writeFile(at("RR.EXE"), gameWithSite(UNPATCHED));
    writeFile(at("shell.sh"), shellScript(folder.path(), given.command));
    XWindow window(folder.path(), at("shell.sh"), GetParam());
    ASSERT_TRUE(window.started()) << given.what << "\n" << window.logs();
    ASSERT_TRUE(waitForFile("started")) << given.what << "\n" << window.logs();
    if (given.typed) {
      // Once the program has the keyboard raw: the key may come before or after the terminal's
      // answers, as it does when a player types at once.
      std::string terminal = readFile(at("tty.name"));
      terminal.erase(terminal.find_last_not_of('\n') + 1);
      const std::string cooked = readFile(at("modes.before"));
      ASSERT_TRUE(waitFor([&] {
        return runCommand({"sh", "-c", "stty -g < \"$0\"", terminal}) != cooked ||
               fs::exists(at("status"));
      })) << given.what;
      ASSERT_TRUE(window.type("y")) << given.what << "\n" << window.logs();
    }
    ASSERT_TRUE(waitForFile("status")) << given.what << "\n" << window.logs();
    EXPECT_EQ(readFile(at("status")), "0\n") << given.what;
    // The next line once the shell has asked where the cursor is.
    ASSERT_TRUE(waitForFile("position")) << given.what << "\n" << window.logs();
    ASSERT_TRUE(window.type("echo hello") && window.press("Return")) << given.what;
    ASSERT_TRUE(waitForFile("next")) << given.what << "\n" << window.logs();
    EXPECT_EQ(readFile(at("next")), "echo hello") << given.what;
    // Below the first row, the title on row 2, the patched line on row 7: the cursor on
    // row 8, where the shell's prompt goes.
    EXPECT_EQ(readFile(at("position")), "\x1B[8;1") << given.what;
    EXPECT_EQ(readFile(at("RR.EXE")), gameWithSite(PATCHED)) << given.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, InXWindow, ::testing::ValuesIn(X_TERMINALS),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
}  // namespace korvalix::testing
