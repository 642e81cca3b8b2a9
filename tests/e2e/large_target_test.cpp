// Targets of 4 GiB and more, sparse: the fix goes in and comes out again, and no other byte of
// the file, no hole and no size changes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t GIB = std::uint64_t{1} << 30;

// A stretch of the file that holds data, with its bytes.
struct Extent {
  std::uint64_t offset;
  std::string bytes;
  bool operator==(const Extent&) const = default;
};

// The blocks are st_blocks, units of 512 bytes that are really allocated, so a hole filled in
// shows even where the size stays the same.
struct Layout {
  std::uint64_t size = 0;
  std::uint64_t blocks = 0;
  std::vector<Extent> extents;
};

// Steps from data to hole and reads just the data, so gigabytes of holes cost nothing. The end of
// the file counts as a hole, which closes the last extent; the next search for data then fails and
// ends the loop. A file that cannot be opened gives an empty layout.
Layout layoutOf(const fs::path& path) {
  Layout layout;
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return layout;
  struct stat node {};
  ::fstat(file, &node);
  layout.size = static_cast<std::uint64_t>(node.st_size);
  layout.blocks = static_cast<std::uint64_t>(node.st_blocks);
  off_t at = 0;
  for (;;) {
    const off_t data = ::lseek(file, at, SEEK_DATA);
    if (data < 0) break;
    const off_t hole = ::lseek(file, data, SEEK_HOLE);
    Extent extent{static_cast<std::uint64_t>(data),
                  std::string(static_cast<std::size_t>(hole - data), '\0')};
    ::pread(file, extent.bytes.data(), extent.bytes.size(), data);
    layout.extents.push_back(std::move(extent));
    at = hole;
  }
  ::close(file);
  return layout;
}

void putAt(int file, std::uint64_t offset, const std::string& bytes) {
  ASSERT_EQ(::pwrite(file, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
            static_cast<ssize_t>(bytes.size()));
}

// Marks of data at the start, around the site, at the 2 GiB and 4 GiB edges and at the end;
// holes between them.
void makeSparseTarget(const fs::path& path, std::uint64_t size, const std::string& site) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::ftruncate(file, static_cast<off_t>(size)), 0);
  const std::string around = gameFile(SITE_OFFSET + 4096, site).substr(SITE_OFFSET - 4096);
  putAt(file, 0, gameFile(4096, ""));
  putAt(file, SITE_OFFSET - 4096, around);
  putAt(file, 2 * GIB - 2048, gameFile(4096, ""));
  putAt(file, 4 * GIB - 2048,
        gameFile(4096, "").substr(0, std::min<std::uint64_t>(4096, size - (4 * GIB - 2048))));
  putAt(file, size - 100, gameFile(100, ""));
  // On the disk before it is measured: the program syncs its write, and the system would then
  // allocate what these writes still wait for (an extent tree's block) and count it.
  ASSERT_EQ(::fsync(file), 0);
  ::close(file);
}

// Works on its own copy and rewrites the site where one extent holds all five bytes; size, blocks
// and the other extents stay as they were.
Layout withSiteIn(Layout layout, const std::string& site) {
  for (Extent& extent : layout.extents) {
    if (extent.offset <= SITE_OFFSET && SITE_OFFSET + 5 <= extent.offset + extent.bytes.size()) {
      extent.bytes.replace(SITE_OFFSET - extent.offset, 5, site);
    }
  }
  return layout;
}

class LargeTarget : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(LargeTarget, IsPatchedAndUndoneWithNothingElseChanged) {
  TemporaryFolder folder;
  const fs::path target = folder.path() / "RR.EXE";
  makeSparseTarget(target, GetParam(), UNPATCHED);
  const Layout before = layoutOf(target);
  // The marks take some tens of kilobytes, so more than 64 MiB allocated means the holes were
  // filled; 4 GiB without holes would be 8388608 blocks.
  if (before.blocks * 512 > 64 * 1024 * 1024) {
    GTEST_SKIP() << "the temporary folder's file system keeps no holes";
  }

  const ProgramResult patched = runProgram({{}, "y", folder.path()});
  EXPECT_EQ(patched.exitStatus, 0) << patched.errorOutput;
  EXPECT_NE(patched.output.find(patchedLine()), std::string::npos) << patched.output;
  const Layout afterPatch = layoutOf(target);
  EXPECT_EQ(afterPatch.size, before.size);
  EXPECT_EQ(afterPatch.blocks, before.blocks);
  // Offsets are compared along with bytes, so a stray write into a hole shows as a new or longer
  // extent.
  EXPECT_TRUE(afterPatch.extents == withSiteIn(before, PATCHED).extents);

  const ProgramResult undone = runProgram({{}, "yy", folder.path()});
  EXPECT_EQ(undone.exitStatus, 0) << undone.errorOutput;
  EXPECT_NE(undone.output.find(REMOVED_LINES), std::string::npos) << undone.output;
  const Layout afterUndo = layoutOf(target);
  EXPECT_EQ(afterUndo.size, before.size);
  EXPECT_EQ(afterUndo.blocks, before.blocks);
  EXPECT_TRUE(afterUndo.extents == before.extents);
}

// Cut to 32 bits these sizes would read as 0, 1 and 2147495993, the last negative if signed, so a
// size held too narrowly looks like a short or invalid file.
INSTANTIATE_TEST_SUITE_P(Sizes, LargeTarget,
                         ::testing::Values(4 * GIB, 4 * GIB + 1, 6 * GIB + 12345),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param); });

}  // namespace
}  // namespace korvalix::testing
