#pragma once

// What every ChannelHost promises the channel, as type-parameterized tests: each host's test file
// instantiates them (INSTANTIATE_TYPED_TEST_SUITE_P) with a Files type that gives the host and
// its files in a game folder, which is the host's current directory:
//   Host& host();
//   void put(const Text& name, const Text& bytes);  // a file in the folder
//   void makeFolder(const Text& name);
//   bool exists(const Text& name) const;
//   Text bytes(const Text& name) const;
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "services/channel/canonical_name.h"
#include "services/channel/channel_host.h"
#include "support/temporary_folder.h"

namespace korvalix::testing {

// Files of a host that stands on the real file system: a temporary folder, the process's
// working directory while the test runs.
template <typename Host>
class FolderFiles {
 public:
  FolderFiles() { std::filesystem::current_path(folder_.path()); }
  ~FolderFiles() { std::filesystem::current_path(before_); }
  FolderFiles(const FolderFiles&) = delete;
  FolderFiles& operator=(const FolderFiles&) = delete;

  Host& host() { return host_; }
  void put(const Text& name, const Text& bytes) {
    std::ofstream(folder_.path() / name, std::ios::binary) << bytes;
  }
  void makeFolder(const Text& name) { std::filesystem::create_directory(folder_.path() / name); }
  bool exists(const Text& name) const { return std::filesystem::exists(folder_.path() / name); }
  Text bytes(const Text& name) const {
    std::ifstream in(folder_.path() / name, std::ios::binary);
    return Text(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path before_ = std::filesystem::current_path();
  TemporaryFolder folder_;
  Host host_;
};

template <typename Files>
class ChannelHostContract : public ::testing::Test {
 protected:
  // The full path that the name rules form from a name in the game folder.
  CanonicalPath pathOf(const Text& name) { return canonicalizeName(name, host()).path; }
  ChannelHost& host() { return files.host(); }
  // Opens the file in the game folder; fails the test when it cannot.
  HostHandle opened(const Text& name, HostAccess access) {
    HostHandle handle = NO_HOST_HANDLE;
    const HostStatus status = host().open(pathOf(name), access, handle);
    EXPECT_TRUE(status.ok()) << name << ": "
                             << (status.hostDetail.text() ? status.hostDetail.text() : "");
    return handle;
  }

  Files files;
};

TYPED_TEST_SUITE_P(ChannelHostContract);

// open never creates a file: a missing one is DOS's 02h, a missing folder on the way 03h, and
// the extended error says the same; a folder is no file to open.
TYPED_TEST_P(ChannelHostContract, OpensWhatIsThereAndCreatesNothing) {
  this->files.put("RR.EXE", "game");
  this->files.makeFolder("DIR");
  for (HostAccess access : {HostAccess::Read, HostAccess::Write, HostAccess::ReadWrite}) {
    EXPECT_TRUE(this->host().close(this->opened("RR.EXE", access)).ok());
    HostHandle handle = NO_HOST_HANDLE;
    EXPECT_TRUE(
        this->host().open(this->pathOf("GONE.EXE"), access, handle).failedWith(DOS_FILE_NOT_FOUND));
    EXPECT_EQ(this->host().extendedError(), DOS_FILE_NOT_FOUND);
    EXPECT_TRUE(this->host()
                    .open(this->pathOf("NOWHERE\\RR.EXE"), access, handle)
                    .failedWith(DOS_PATH_NOT_FOUND));
    EXPECT_EQ(this->host().extendedError(), DOS_PATH_NOT_FOUND);
    EXPECT_TRUE(
        this->host().open(this->pathOf("DIR"), access, handle).failedWith(DOS_ACCESS_DENIED));
  }
  EXPECT_FALSE(this->files.exists("GONE.EXE"));
  EXPECT_EQ(this->files.bytes("RR.EXE"), "game");
}

// create makes a new empty file, and leaves one that is there as it is.
TYPED_TEST_P(ChannelHostContract, CreatesAnEmptyFileAndNeverTruncatesOne) {
  this->files.put("RR.EXE", "game");
  for (const char* name : {"NEW.EXE", "RR.EXE"}) {
    HostHandle handle = NO_HOST_HANDLE;
    ASSERT_TRUE(this->host().create(this->pathOf(name), handle).ok()) << name;
    if (handle != NO_HOST_HANDLE) {
      EXPECT_TRUE(this->host().close(handle).ok()) << name;
    }
  }
  ASSERT_TRUE(this->files.exists("NEW.EXE"));
  EXPECT_EQ(this->files.bytes("NEW.EXE"), "");
  EXPECT_EQ(this->files.bytes("RR.EXE"), "game");
}

// Transfers go where the file pointer stands and move it on. Past the end a read moves nothing
// and fails nothing, and a write lengthens the file; a disk file is no character device.
TYPED_TEST_P(ChannelHostContract, MovesTheBytesWhereThePointerStands) {
  this->files.put("RR.EXE", "0123456789");
  const HostHandle handle = this->opened("RR.EXE", HostAccess::ReadWrite);
  std::size_t moved = 0;
  ASSERT_TRUE(this->host().seek(handle, 3).ok());
  ASSERT_TRUE(this->host().write(handle, "ab", 2, moved).ok());
  EXPECT_EQ(moved, 2u);
  ASSERT_TRUE(this->host().write(handle, "c", 1, moved).ok());  // where the last one ended
  Text back(4, ' ');
  ASSERT_TRUE(this->host().seek(handle, 2).ok());
  ASSERT_TRUE(this->host().read(handle, back.data(), back.size(), moved).ok());
  EXPECT_EQ(moved, 4u);
  EXPECT_EQ(back, "2abc");
  ASSERT_TRUE(this->host().seek(handle, 8).ok());
  ASSERT_TRUE(this->host().read(handle, back.data(), back.size(), moved).ok());
  EXPECT_EQ(moved, 2u);
  ASSERT_TRUE(this->host().seek(handle, 100).ok());
  ASSERT_TRUE(this->host().read(handle, back.data(), back.size(), moved).ok());
  EXPECT_EQ(moved, 0u);
  ASSERT_TRUE(this->host().seek(handle, 12).ok());
  ASSERT_TRUE(this->host().write(handle, "xy", 2, moved).ok());
  DeviceInfo info{true, true};
  ASSERT_TRUE(this->host().deviceInfo(handle, info).ok());
  EXPECT_FALSE(info.isCharDevice);
  EXPECT_FALSE(info.isConsoleOutput);
  EXPECT_TRUE(this->host().close(handle).ok());
  EXPECT_EQ(this->files.bytes("RR.EXE"), Text("012abc6789\0\0xy", 14));
}

// A handle refuses the transfer that its access does not allow, as access denied, and the file
// stays as it was.
TYPED_TEST_P(ChannelHostContract, RefusesTheTransferThatTheAccessDoesNotAllow) {
  this->files.put("RR.EXE", "0123456789");
  std::size_t moved = 0;
  const HostHandle reading = this->opened("RR.EXE", HostAccess::Read);
  EXPECT_TRUE(this->host().write(reading, "ab", 2, moved).failedWith(DOS_ACCESS_DENIED));
  EXPECT_TRUE(this->host().close(reading).ok());
  const HostHandle writing = this->opened("RR.EXE", HostAccess::Write);
  char bytes[2] = {};
  EXPECT_TRUE(this->host().read(writing, bytes, sizeof bytes, moved).failedWith(DOS_ACCESS_DENIED));
  EXPECT_TRUE(this->host().close(writing).ok());
  EXPECT_EQ(this->files.bytes("RR.EXE"), "0123456789");
}

REGISTER_TYPED_TEST_SUITE_P(ChannelHostContract, OpensWhatIsThereAndCreatesNothing,
                            CreatesAnEmptyFileAndNeverTruncatesOne,
                            MovesTheBytesWhereThePointerStands,
                            RefusesTheTransferThatTheAccessDoesNotAllow);

}  // namespace korvalix::testing
