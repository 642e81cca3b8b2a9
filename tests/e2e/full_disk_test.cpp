// A write that finds no room: the limit on the size of files gives the same refusal as a full
// disk, where a full disk would not (the site's block is the file's last one already). The run
// ends with the report of a full disk. What the system wrote to lengthen a short target stays
// written; a write cut short inside the file puts the bytes it replaced back.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>

#include "e2e/fault_setup_posix.h"
#include "e2e/game_folder.h"
#include "e2e/program_run.h"
#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

struct NoRoom {
  const char* what;
  std::size_t size;
  std::string site;  // what the short file holds from the site on
  std::string keys;
  long long limit;      // the largest file the run may write
  std::string output;   // after the default name line
  std::string written;  // what the site holds afterwards, as far as the file reaches
};

void PrintTo(const NoRoom& given, std::ostream* out) { *out << given.what; }

const NoRoom CASES[] = {
    {"room for three of the five bytes", SITE_OFFSET + 3, UNPATCHED.substr(0, 3), "y",
     static_cast<long long>(SITE_OFFSET + 3), report("Disk full", "01D2"), PATCHED.substr(0, 3)},
    {"no room at all", SITE_OFFSET + 3, UNPATCHED.substr(0, 3), "y",
     static_cast<long long>(SITE_OFFSET), report("Disk full", "01D2"), UNPATCHED.substr(0, 3)},
    {"the undo with room for one byte", SITE_OFFSET + 1, PATCHED.substr(0, 1), "yy",
     static_cast<long long>(SITE_OFFSET + 1),
     ALREADY_PATCHED + REMOVING_LINE + report("Disk full", "029E"), UNPATCHED.substr(0, 1)},
    // The limit falls inside the site of a full-length game: the bytes that the system took are
    // put back, so the site is never left torn and the next run still knows the file.
    {"a limit inside the site of a whole game", 400000, UNPATCHED, "y",
     static_cast<long long>(SITE_OFFSET + 2), report("Disk full", "01D2"), UNPATCHED},
    {"a limit inside the site at the undo", 400000, PATCHED, "yy",
     static_cast<long long>(SITE_OFFSET + 4),
     ALREADY_PATCHED + REMOVING_LINE + report("Disk full", "029E"), PATCHED},
    {"a write that stays within the file", SITE_OFFSET + 5, UNPATCHED, "y",
     static_cast<long long>(SITE_OFFSET + 5), patchedLine(), PATCHED},
};

class NoRoomToLengthen : public ::testing::TestWithParam<NoRoom> {};

TEST_P(NoRoomToLengthen, IsADiskFullAndKeepsWhatWasWritten) {
  const NoRoom& given = GetParam();
  const GameFolder game(given.size, given.site);

  ProgramRun run{{}, given.keys, game.folder.path()};
  run.fileSizeLimit = given.limit;
  const ProgramResult result = runProgram(run);
  EXPECT_EQ(result.signal, 0) << "ended by a signal";
  const bool refused = given.output.find("Disk full") != std::string::npos;
  EXPECT_EQ(result.exitStatus, refused ? 255 : 0) << result.errorOutput;
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + given.output);

  std::string expected = game.original;
  expected.replace(SITE_OFFSET, given.written.size(), given.written);
  EXPECT_EQ(readFile(game.target), expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, NoRoomToLengthen, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return caseName(info.param.what); });

// A file system that is out of room refuses even a write inside the file where the site's block
// has to be made anew (a copy-on-write or compressing file system does so for any block; here,
// a hole on a full tmpfs). That too is a full disk, not a failure to reach the file.
TEST(NoRoomInsideTheFile, IsADiskFull) {
  TemporaryFolder control;
  TemporaryFolder folder;
  const fs::path staged = control.path() / "RR.EXE";
  const fs::path pidFile = control.path() / "pid";
  writeFile(staged, gameFile(400000, PATCHED));
  const auto launcher = onOwnTmpfs(folder.path(), 1 << 20, staged, pidFile);
  if (!launcher) GTEST_SKIP() << "the sandbox refuses a mount namespace with a tmpfs";

  ProgramRun run{{}, "", folder.path()};
  run.launcher = *launcher;
  LiveProgram program(run);
  program.type("y");
  ASSERT_TRUE(program.waitForOutput(UNDO_PROMPT + CRLF));
  // While the question waits: the site's page becomes a hole, and the rest of the room is taken.
  std::string pid = readFile(pidFile);
  pid.erase(pid.find_last_not_of('\n') + 1);
  const fs::path inside = fs::path("/proc") / pid / "root" / folder.path().relative_path();
  const int target = ::open((inside / "RR.EXE").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(target, 0) << inside;
  const off_t page = static_cast<off_t>(SITE_OFFSET) / 4096 * 4096;
  ASSERT_EQ(::fallocate(target, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, page, 4096), 0);
  ::close(target);
  const int filler = ::open((inside / "FILL").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'f');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  EXPECT_EQ(errno, ENOSPC);
  ::close(filler);

  program.type("y");
  const ProgramResult result = program.finish();
  EXPECT_EQ(result.exitStatus, 255) << result.errorOutput;
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + ALREADY_PATCHED + REMOVING_LINE +
                               report("Disk full", "029E"));
}

}  // namespace
}  // namespace korvalix::testing
