#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "e2e/program_run.h"
#include "e2e/terminal_session.h"

namespace korvalix::testing {

namespace {

// The locale in which tmux keeps and shows the glyphs that the program sends.
const std::vector<std::string> TMUX_ENVIRONMENT = {"LC_ALL=C.UTF-8", "TMUX="};
constexpr int COMMAND_TIMEOUT = 30;

// The server on the socket ends, and with it what its panes run (they are hung up). A client
// that gets no answer is given up on, and so is a socket that has gone with its folder: the
// server is then killed by its process id, if that is still the server of this socket.
const std::string SERVER_END =
    "TMUX= timeout -s KILL 30 tmux -S \"$1\" kill-server 2>/dev/null\n"
    "if [ -n \"$told\" ] &&\n"
    "    tr '\\0' '\\n' < \"/proc/$told/cmdline\" 2>/dev/null | grep -qxF -- \"$1\"; then\n"
    "  kill -KILL \"$told\" 2>/dev/null\n"
    "fi";
// Removed over and over for a while: a pane's program that the end of its server has hung up
// may still write a file as it ends.
const std::string FOLDER_REMOVAL =
    "i=0\n"
    "while [ -e \"$1\" ] && [ $i -lt 150 ]; do\n"
    "  chmod -R u+rwx \"$1\" 2>/dev/null; rm -rf \"$1\" 2>/dev/null\n"
    "  if [ -e \"$1\" ]; then sleep 0.2; fi\n"
    "  i=$((i + 1))\n"
    "done";

}  // namespace

std::string runCommand(const std::vector<std::string>& arguments, int* status,
                       const std::vector<std::string>& environment, bool captureOutput) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  // Only the duplicates in the child outlive the exec: a server it leaves behind holds nothing.
  for (int end : pipeEnds) ::fcntl(end, F_SETFD, FD_CLOEXEC);
  std::vector<std::string> words = arguments;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ::dup2(nothing, 0);
    ::dup2(captureOutput ? pipeEnds[1] : nothing, 1);
    ::dup2(nothing, 2);
    for (const std::string& setting : environment) {
      const std::size_t equals = setting.find('=');
      const std::string name = setting.substr(0, equals);
      const std::string value = setting.substr(equals + 1);
      if (value.empty()) {
        ::unsetenv(name.c_str());
      } else {
        ::setenv(name.c_str(), value.c_str(), 1);
      }
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  // A command that hangs is ended, so that a fault shows as a failure and not as a stuck run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(COMMAND_TIMEOUT);
  std::string output;
  char buffer[4096];
  for (;;) {
    pollfd ready{pipeEnds[0], POLLIN, 0};
    const int waited = ::poll(&ready, 1, 100);
    if (waited == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(child, SIGKILL);
        break;
      }
      continue;
    }
    if (waited < 0 && errno == EINTR) continue;
    const ssize_t got = waited > 0 ? ::read(pipeEnds[0], buffer, sizeof buffer) : -1;
    if (got > 0) {
      output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipeEnds[0]);
  int waited = 0;
  ::waitpid(child, &waited, 0);
  if (status != nullptr) *status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
  return output;
}

void TmuxTest::SetUp() {
  if (TerminalSession::available()) return;
  if (std::getenv("KORVALIX_REQUIRE_TMUX") != nullptr) FAIL() << "tmux is not installed";
  GTEST_SKIP() << "tmux is not installed";
}

std::string quoted(const std::string& word) {
  std::string result = "'";
  for (char c : word) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

char processState(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream stat;
  stat << file.rdbuf();
  const std::string text = stat.str();
  const std::size_t end = text.rfind(')');
  return end == std::string::npos || end + 2 >= text.size() ? '?' : text[end + 2];
}

bool signalPending(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const unsigned long long bit = 1ULL << (signal - 1);
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
      if ((std::stoull(line.substr(7), nullptr, 16) & bit) != 0) return true;
    }
  }
  return false;
}

bool TerminalSession::available() {
  int status = -1;
  runCommand({"tmux", "-V"}, &status);
  return status == 0;
}

TerminalFolder::TerminalFolder() : removal_(FOLDER_REMOVAL, {folder_.path().string()}) {}

TerminalSession::TerminalSession(const std::filesystem::path& folder, int columns, int rows,
                                 const std::string& script)
    : socket_(folder / "tmux.socket"), serverEnd_(SERVER_END, {socket_.string()}) {
  const auto scriptPath = folder / "pane.sh";
  writeFile(scriptPath, script);
  int status = -1;
  runCommand({"tmux", "-S", socket_.string(), "-f", "/dev/null", "new-session", "-d", "-x",
              std::to_string(columns), "-y", std::to_string(rows), "sh", scriptPath.string()},
             nullptr, TMUX_ENVIRONMENT, false);
  runCommand({"tmux", "-S", socket_.string(), "has-session"}, &status, TMUX_ENVIRONMENT);
  started_ = status == 0;
  if (started_) serverEnd_.tell(std::to_string(serverPid()));
}

// The server ends as the watch's cleanup: the same way as when the test is killed.
TerminalSession::~TerminalSession() = default;

std::string TerminalSession::tmux(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(), {"tmux", "-S", socket_.string(), "-f", "/dev/null"});
  return runCommand(arguments, nullptr, TMUX_ENVIRONMENT);
}

void TerminalSession::sendKey(const std::string& key) { tmux({"send-keys", key}); }

void TerminalSession::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  tmux(arguments);
}

bool TerminalSession::resize(int columns, int rows) {
  tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  const std::string size = std::to_string(rows) + " " + std::to_string(columns) + "\n";
  return waitFor([&] {
    return runCommand({"sh", "-c", "stty size < \"$0\"", paneTerminal()}) == size;
  });
}

std::string TerminalSession::screen() const { return tmux({"capture-pane", "-p"}); }

std::vector<std::string> TerminalSession::rows() const {
  std::vector<std::string> lines;
  std::istringstream in(screen());
  for (std::string line; std::getline(in, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

PaneCursor TerminalSession::cursor() const {
  std::istringstream in(tmux({"display-message", "-p",
                              "#{cursor_flag} #{cursor_x} #{cursor_y} #{scroll_region_upper} "
                              "#{scroll_region_lower}"}));
  PaneCursor cursor;
  int visible = 0;
  in >> visible >> cursor.column >> cursor.row >> cursor.regionTop >> cursor.regionBottom;
  cursor.visible = visible == 1;
  return cursor;
}

std::string TerminalSession::paneTerminal() const {
  std::string name = tmux({"display-message", "-p", "#{pane_tty}"});
  name.erase(name.find_last_not_of('\n') + 1);
  return name;
}

pid_t TerminalSession::serverPid() const {
  const std::string pid = tmux({"display-message", "-p", "#{pid}"});
  return pid.empty() ? -1 : static_cast<pid_t>(std::stoi(pid));
}

pid_t TerminalSession::panePid() const {
  const std::string pid = tmux({"display-message", "-p", "#{pane_pid}"});
  return pid.empty() ? -1 : static_cast<pid_t>(std::stoi(pid));
}

std::string TerminalSession::terminalModes() const {
  return runCommand({"sh", "-c", "stty -g < \"$0\"", paneTerminal()});
}

bool TerminalSession::waitFor(const std::function<bool()>& condition, int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TerminalSession::waitForText(const std::string& text, int timeoutSeconds) const {
  return waitFor([&] { return screen().find(text) != std::string::npos; }, timeoutSeconds);
}

}  // namespace korvalix::testing
