// A terminal test that is killed as CTest's time-out kills it (SIGKILL, with no destructor run)
// leaves nothing behind: no tmux server, no program in a pane, no folder.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include "e2e/terminal_session.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

bool alive(pid_t pid) {
  const char state = processState(pid);
  return state != '?' && state != 'Z' && state != 'X';
}

// What a killed test would leave, taken away by hand: a failing run leaves nothing either.
void takeAway(pid_t server, pid_t pane, const fs::path& folder) {
  for (pid_t pid : {pane, server}) {
    if (pid > 0 && alive(pid)) ::kill(pid, SIGKILL);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

class TerminalTestCleanup : public TmuxTest {};

TEST_F(TerminalTestCleanup, AKilledTestLeavesNoTmuxServerNoProgramAndNoFolder) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  // The test to be killed: a copy of this process that starts a terminal as the terminal
  // tests do, says what it started, and waits to be killed.
  const pid_t test = ::fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    ::close(report[0]);
    TerminalFolder folder;
    TerminalSession session(folder.path(), 80, 25, "exec sleep 600\n");
    std::ostringstream started;
    started << session.serverPid() << ' ' << session.panePid() << ' ' << folder.path().string()
            << '\n';
    const std::string line = started.str();
    if (!session.started() || ::write(report[1], line.data(), line.size()) < 0) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(report[1]);
  std::string line;
  char buffer[512];
  for (ssize_t got; line.find('\n') == std::string::npos &&
                    (got = ::read(report[0], buffer, sizeof buffer)) > 0;) {
    line.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(report[0]);
  ::kill(test, SIGKILL);
  int status = 0;
  ::waitpid(test, &status, 0);

  std::istringstream words(line);
  pid_t server = -1;
  pid_t pane = -1;
  std::string folder;
  words >> server >> pane >> folder;
  ASSERT_GT(server, 0) << "the test did not start its terminal: " << line;
  ASSERT_GT(pane, 0);
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(TerminalSession::waitFor([&] { return !alive(server); }, 60))
      << "the tmux server outlives its test";
  EXPECT_TRUE(TerminalSession::waitFor([&] { return !alive(pane); }, 60))
      << "the pane's program outlives its test";
  EXPECT_TRUE(TerminalSession::waitFor([&] { return !fs::exists(folder); }, 60))
      << "the folder outlives its test";
  takeAway(server, pane, folder);
}

}  // namespace
}  // namespace korvalix::testing
