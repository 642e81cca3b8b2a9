// The POSIX channel host's own answers, on the real file system.
#include "services/channel/channel_host_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/channel_host_contract.h"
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

// A missing entry in a directory that exists is DOS's 02h; a missing directory, or a file taken for
// one, is 03h, whether it is listed or opened through.
TEST_F(PosixHostFiles, TellsAMissingFileFromAMissingDirectory) {
  HostHandle handle = -1;
  std::vector<Text> names;
  EXPECT_TRUE(host.openHostPath((folder / "GONE.EXE").string(), HostAccess::Read, handle)
                  .failedWith(DOS_FILE_NOT_FOUND));
  EXPECT_EQ(host.extendedError(), DOS_FILE_NOT_FOUND);
  EXPECT_TRUE(host.listDirectory((folder / "GONE").string(), names).failedWith(DOS_PATH_NOT_FOUND));
  EXPECT_EQ(host.extendedError(), DOS_PATH_NOT_FOUND);
  EXPECT_TRUE(
      host.listDirectory((folder / "RR.EXE").string(), names).failedWith(DOS_PATH_NOT_FOUND));
  EXPECT_TRUE(host.openHostPath((folder / "RR.EXE" / "X").string(), HostAccess::Read, handle)
                  .failedWith(DOS_PATH_NOT_FOUND));
  EXPECT_TRUE(names.empty());
}

// The lowest free descriptor: the one the next open gets.
int lowestFreeDescriptor() {
  const int probe = ::open("/", O_RDONLY | O_CLOEXEC);
  ::close(probe);
  return probe;
}

// A directory or a FIFO opens, is found not to be a file, and is closed again: refused, with no
// descriptor left behind, for each access the channel asks for.
TEST_F(PosixHostFiles, RefusesADirectoryOrAFifoAndKeepsNoDescriptor) {
  fs::create_directory(folder / "DIR");
  ASSERT_EQ(::mkfifo((folder / "PIPE").c_str(), 0666), 0);
  const int free = lowestFreeDescriptor();
  for (const char* name : {"DIR", "PIPE"}) {
    for (HostAccess access : {HostAccess::Read, HostAccess::Write, HostAccess::ReadWrite}) {
      HostHandle handle = -1;
      EXPECT_TRUE(
          host.openHostPath((folder / name).string(), access, handle).failedWith(DOS_ACCESS_DENIED))
          << name;
      EXPECT_EQ(handle, -1) << name;
      EXPECT_EQ(lowestFreeDescriptor(), free) << name << " left a descriptor open";
    }
  }
}

// The file of a program that runs cannot be written: the system's "text file busy" is access
// denied by a sharing violation, as DOS says of a file that another program holds.
TEST_F(PosixHostFiles, ARunningProgramsOwnFileIsASharingViolation) {
  const int raw = ::open("/proc/self/exe", O_RDWR | O_CLOEXEC);
  if (raw >= 0) ::close(raw);
  if (raw >= 0 || errno != ETXTBSY) GTEST_SKIP() << "this system lets a running program be written";
  for (HostAccess access : {HostAccess::Write, HostAccess::ReadWrite}) {
    HostHandle handle = -1;
    EXPECT_TRUE(host.openHostPath("/proc/self/exe", access, handle).failedWith(DOS_ACCESS_DENIED));
    EXPECT_EQ(host.extendedError(), EXTENDED_SHARING_VIOLATION);
    EXPECT_EQ(handle, -1);
  }
  HostHandle reading = -1;
  ASSERT_TRUE(host.openHostPath("/proc/self/exe", HostAccess::Read, reading).ok());
  EXPECT_TRUE(host.close(reading).ok());
}

}  // namespace

namespace testing {
INSTANTIATE_TYPED_TEST_SUITE_P(Posix, ChannelHostContract, FolderFiles<PosixChannelHost>);
}  // namespace testing

}  // namespace korvalix
