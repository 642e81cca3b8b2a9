// The POSIX channel host's own answers, on the real file system.
#include "services/channel/channel_host_posix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/temporary_folder.h"

namespace korvalix {
namespace {

namespace fs = std::filesystem;

class PosixHostFiles : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(folder / "RR.EXE") << "game"; }

  testing::TemporaryFolder temporary;
  const fs::path& folder = temporary.path();
  PosixChannelHost host;
};

// With every standard handle closed, the handles that open and create give are still above
// them: console text and keys never meet the target.
TEST_F(PosixHostFiles, NeverHandsOutAStandardDescriptor) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
    ::close(STDERR_FILENO);
    HostHandle opened = -1;
    HostHandle made = -1;
    const bool ok =
        host.openHostPath((folder / "RR.EXE").string(), HostAccess::ReadWrite, opened).ok() &&
        host.createHostPath((folder / "NEW").string(), made).ok();
    ::_exit(ok && opened > STDERR_FILENO && made > STDERR_FILENO ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace korvalix
