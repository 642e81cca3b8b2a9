// A target dated after 19 January 2038, past what a 32-bit time holds: it is found, patched and
// undone as any other, and nothing else in it changes.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/game_folder.h"
#include "e2e/program_run.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

// 1 January 2040, 00:00 UTC.
constexpr long long IN_2040 = 2208988800LL;

void dateIn2040(const fs::path& path) {
  timespec times[2]{};
  for (timespec& time : times) time.tv_sec = static_cast<decltype(time.tv_sec)>(IN_2040);
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  struct stat node {};
  ASSERT_EQ(::stat(path.c_str(), &node), 0) << path;
  ASSERT_EQ(static_cast<long long>(node.st_mtime), IN_2040) << path;
}

TEST(DatedTarget, After2038IsPatchedAndUndoneLikeAnyOther) {
  const GameFolder game(400000, UNPATCHED);
  dateIn2040(game.target);

  const ProgramResult patched = runProgram({{}, "y", game.folder.path()});
  EXPECT_EQ(patched.exitStatus, 0);
  EXPECT_EQ(patched.output, ANSWERED_YES + DEFAULTING + patchedLine());
  EXPECT_TRUE(readFile(game.target) == withSite(game.original, PATCHED));

  dateIn2040(game.target);  // the patch has dated it now
  const ProgramResult undone = runProgram({{}, "yy", game.folder.path()});
  EXPECT_EQ(undone.exitStatus, 0);
  EXPECT_NE(undone.output.find(REMOVED_LINES), std::string::npos) << undone.output;
  EXPECT_TRUE(readFile(game.target) == game.original);
}

}  // namespace
}  // namespace korvalix::testing
