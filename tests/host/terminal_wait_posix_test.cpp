// The terminal's waits, made with select: on a pseudo-terminal (a device, which some systems'
// poll does not take) they end when a byte comes, when there is room, or with the time-out, and
// a descriptor that a set cannot hold is refused. The terminal host's waits go through them: with
// a poll that refuses every device, as such a system's does, the quiet still ends Esc, and a
// terminal that does not answer the cursor question is not waited for without end.
#include "services/console/terminal_wait_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "services/console/screen_host_posix.h"
#include "services/run_error.h"
#include "support/child_status_posix.h"
#include "support/pseudo_terminal_posix.h"

#if defined(__linux__)
namespace {
// While set, poll answers POLLNVAL for every device it is given, as a poll that does not take
// devices does; else it is the system's own.
std::atomic<bool> pollRefusesDevices{false};
}  // namespace

extern "C" int poll(pollfd* descriptors, nfds_t count, int timeoutMs) {
  if (pollRefusesDevices) {
    int refused = 0;
    for (nfds_t i = 0; i < count; ++i) {
      struct stat status {};
      const bool device = ::fstat(descriptors[i].fd, &status) == 0 && S_ISCHR(status.st_mode);
      descriptors[i].revents = device ? POLLNVAL : 0;
      if (device) ++refused;
    }
    if (refused > 0) return refused;
  }
  timespec limit{};
  limit.tv_sec = timeoutMs / 1000;
  limit.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000;
  return ::ppoll(descriptors, count, timeoutMs < 0 ? nullptr : &limit, nullptr);
}
#endif

namespace korvalix::terminal {
namespace {

class TerminalWaits : public ::testing::Test, protected testing::PseudoTerminal {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(open());
    // Each byte readable as it comes.
    termios modes{};
    ASSERT_EQ(::tcgetattr(terminal, &modes), 0);
    ::cfmakeraw(&modes);
    ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &modes), 0);
  }
  void TearDown() override { close(); }
};

TEST_F(TerminalWaits, EndWithAByteWithRoomOrWithTheTimeOut) {
  EXPECT_EQ(waitToRead(terminal, -1, 0).result, WaitResult::TimedOut);
  EXPECT_EQ(waitToRead(terminal, -1, 20).result, WaitResult::TimedOut);
  type("x");
  const Readable typed = waitToRead(terminal, -1, 20000);
  EXPECT_EQ(typed.result, WaitResult::Ready);
  EXPECT_TRUE(typed.first);
  EXPECT_FALSE(typed.second);
  EXPECT_EQ(waitToWrite(terminal, 20000), WaitResult::Ready);

  // The second descriptor, alone ready.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  char byte = 0;
  ASSERT_EQ(::read(terminal, &byte, 1), 1);
  ASSERT_EQ(::write(pipeEnds[1], "c", 1), 1);
  const Readable continued = waitToRead(terminal, pipeEnds[0], -1);
  EXPECT_EQ(continued.result, WaitResult::Ready);
  EXPECT_FALSE(continued.first);
  EXPECT_TRUE(continued.second);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);

  EXPECT_EQ(waitToRead(-1, -1, 0).result, WaitResult::Failed);
}

TEST_F(TerminalWaits, ADescriptorBeyondTheSetIsRefused) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit saved = limit;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= FD_SETSIZE) {
    GTEST_SKIP() << "no descriptor beyond FD_SETSIZE can be opened here";
  }
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? FD_SETSIZE + 1 : limit.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  const int beyond = ::fcntl(terminal, F_DUPFD, FD_SETSIZE);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_GE(beyond, FD_SETSIZE);
  type("x");
  EXPECT_EQ(waitToRead(beyond, -1, 0).result, WaitResult::Failed);
  EXPECT_EQ(waitToWrite(beyond, 0), WaitResult::Failed);
  // Left out as the second, the first is still waited on.
  EXPECT_EQ(waitToRead(terminal, beyond, 20000).result, WaitResult::Ready);
  // A keyboard there is not asked where the cursor is (its answers could not be waited for),
  // and gives no key rather than a wait without end.
  {
    PosixScreenHost host(beyond, beyond);
    host.takeKeyboard();
    EXPECT_FALSE(host.readScreenState().cursorKnown);
    EXPECT_EQ(waitToRead(master, -1, 100).result, WaitResult::TimedOut) << "a question was sent";
    EXPECT_THROW(host.readKey(), RunError);
    host.restoreTerminal();
  }
  ::close(beyond);
}

#if defined(__linux__)
// In a process of its own, so that a host that waits with poll fails the test when the time is
// up instead of hanging it: with the keyboard raw, a read with nothing typed never returns.
TEST_F(TerminalWaits, TheHostsWaitsNeedNoPollThatTakesDevices) {
  const pid_t child = ::fork();
  if (child == 0) {
    pollRefusesDevices = true;
    int failures = 0;
    {
      PosixScreenHost host(terminal, terminal);
      host.takeKeyboard();
      // Nothing answers: the question gives up after its quiet.
      if (host.readScreenState().cursorKnown) ++failures;
      struct Case {
        const char* typed;
        char key;
      };
      for (const Case& given : {Case{"\x1B", '\x1B'}, Case{"\x1B[A", '\0'}}) {
        if (::write(master, given.typed, std::strlen(given.typed)) <= 0) ++failures;
        if (host.readKey() != given.key) ++failures;
      }
      host.restoreTerminal();
    }
    pollRefusesDevices = false;
    ::_exit(failures);
  }
  ASSERT_GT(child, 0);
  // The master's side is read meanwhile, so that no write of the host's waits for room.
  const int status = testing::statusOnceEnded(child, [this] {
    char sent[256];
    if (waitToRead(master, -1, 10).result == WaitResult::Ready) {
      (void)::read(master, sent, sizeof sent);
    }
  });
  ASSERT_TRUE(WIFEXITED(status)) << "the host still waited after a minute";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "keys or answers wrong";
}
#endif

}  // namespace
}  // namespace korvalix::terminal
