// Another program holds a lease on the file (Linux's F_SETLEASE): an open for writing would wait
// for it to let go, for the better part of a minute. The update open never waits; it is refused
// at once.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/game_folder.h"
#include "e2e/program_run.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

TEST(LeasedTarget, IsRefusedAtOnceAndLeftAlone) {
  const GameFolder game(400000, UNPATCHED);
  const int holder = ::open(game.target.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  // Breaking the lease signals its holder, which is this test program.
  const auto previous = ::signal(SIGIO, SIG_IGN);
  if (::fcntl(holder, F_SETLEASE, F_RDLCK) != 0) {
    ::signal(SIGIO, previous);
    ::close(holder);
    GTEST_SKIP() << "the temporary folder's file system gives no leases";
  }

  const ProgramResult result = runProgram({{}, "y", game.folder.path()});
  ::fcntl(holder, F_SETLEASE, F_UNLCK);
  ::close(holder);
  ::signal(SIGIO, previous);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 255);
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + report("Path/File access error", "016D"));
  EXPECT_EQ(readFile(game.target), game.original);
}

}  // namespace
}  // namespace korvalix::testing
