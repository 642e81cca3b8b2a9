// A write that finds no room: the limit on the size of files gives the same refusal as a full
// disk, where a full disk would not (the site's block is the file's last one already). The run
// ends with the report of a full disk. What the system wrote to lengthen a short target stays
// written; a write cut short inside the file puts the bytes it replaced back.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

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
     ALREADY_PATCHED + "Removing patch...\r\n" + report("Disk full", "029E"),
     UNPATCHED.substr(0, 1)},
    // The limit falls inside the site of a full-length game: the bytes that the system took are
    // put back, so the site is never left torn and the next run still knows the file.
    {"a limit inside the site of a whole game", 400000, UNPATCHED, "y",
     static_cast<long long>(SITE_OFFSET + 2), report("Disk full", "01D2"), UNPATCHED},
    {"a limit inside the site at the undo", 400000, PATCHED, "yy",
     static_cast<long long>(SITE_OFFSET + 4),
     ALREADY_PATCHED + "Removing patch...\r\n" + report("Disk full", "029E"), PATCHED},
    {"a write that stays within the file", SITE_OFFSET + 5, UNPATCHED, "y",
     static_cast<long long>(SITE_OFFSET + 5),
     "RR.EXE has been patched to prevent the sound crashing bug.\r\n", PATCHED},
};

class NoRoomToLengthen : public ::testing::TestWithParam<NoRoom> {};

TEST_P(NoRoomToLengthen, IsADiskFullAndKeepsWhatWasWritten) {
  const NoRoom& given = GetParam();
  TemporaryFolder folder;
  const fs::path target = folder.path() / "RR.EXE";
  const std::string original = gameFile(given.size, given.site);
  writeFile(target, original);

  ProgramRun run{{}, given.keys, folder.path()};
  run.fileSizeLimit = given.limit;
  const ProgramResult result = runProgram(run);
  EXPECT_EQ(result.signal, 0) << "ended by a signal";
  const bool refused = given.output.find("Disk full") != std::string::npos;
  EXPECT_EQ(result.exitStatus, refused ? 255 : 0) << result.errorOutput;
  EXPECT_EQ(result.output, BANNER + "Y\r\n" + DEFAULTING + given.output);

  std::string expected = original;
  expected.replace(SITE_OFFSET, given.written.size(), given.written);
  EXPECT_EQ(readFile(target), expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, NoRoomToLengthen, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace korvalix::testing
