// The DOS version, as DOSBox's ver set makes function 30h report it: DOS 1 gets nothing, 2.00 to
// 2.09 the start-up refusal, 2.10 to 2.x a program whose existence test cannot open for reading
// (that needs DOS 3.0), and 3.0 or later the whole program.
#include <gtest/gtest.h>

#include "dos_machine.h"
#include "program_memory.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

struct VersionCase {
  const char* version;
  int status;
  std::string output;
  bool patched;
};

TEST(DosVersions, DecideHowFarTheProgramGoes) {
  const std::string original = gameFile(400000, UNPATCHED);
  const std::string notFound = ANSWERED_YES + DEFAULTING + notFoundLines();
  const std::string patched = ANSWERED_YES + DEFAULTING + patchedLine();
  const std::vector<VersionCase> cases = {
      {"1 0", 0, "", false},        {"2 0", 255, REFUSAL, false}, {"2 9", 255, REFUSAL, false},
      {"2 10", 0, notFound, false}, {"2 11", 0, notFound, false}, {"3 0", 0, patched, true},
      {"3 30", 0, patched, true},   {"7 10", 0, patched, true},
  };
  // Each version has a folder of its own, with the game's file in it.
  auto folder = [](std::size_t index) { return std::string("V").append(std::to_string(index)); };
  auto target = [&](std::size_t index) { return folder(index).append("\\RR.EXE"); };
  DosMachine machine;
  std::vector<StreamRun> runs;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    machine.put(target(i), original);
    runs.push_back({"", "y", folder(i), cases[i].version});
  }
  const std::vector<StreamResult> results = runInTurn(machine, runs);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(results[i].status, cases[i].status) << cases[i].version;
    EXPECT_EQ(results[i].output, cases[i].output) << cases[i].version;
    EXPECT_TRUE(machine.holds(target(i), cases[i].patched ? withSite(original, PATCHED) : original))
        << cases[i].version;
  }
}

// The version is asked with AL = 00h, as DOS 5 and later read it, whatever AL held when DOS
// started the program (in DOSBox not 00h). WATCH.COM notes each
// call: the program's, then DUMP.COM's.
TEST(DosVersions, AreAskedWithAlZero) {
  DosMachine machine;
  machine.put("RR.EXE", gameFile(400000, UNPATCHED));
  StreamRun run{"", "n"};
  run.before = {"C:\\WATCH.COM"};
  const StreamResult result = runOnStreams(machine, run);
  EXPECT_EQ(result.output, ANSWERED_NO);
  EXPECT_EQ(screenAfterRuns(machine).versionQueries(), std::string(3, '\0'));
}

// The whole version is asked before the memory is looked at. In blocks too small for a run, DOS 1
// still gets nothing and DOS 2.00 the refusal, and 5.0 "Out of memory": a block a paragraph short
// of the least heap and stack (which the start checks), then two too small for the start's own
// data and stack (which the entry checks): one a paragraph short of that, one that just holds the
// file. The blocks follow the program's size.
TEST(DosVersions, AreAskedBeforeTheMemory) {
  const std::string original = gameFile(400000, UNPATCHED);
  const std::vector<VersionCase> versions = {
      {"1 0", 0, "", false}, {"2 0", 255, REFUSAL, false}, {"5 0", 0, "Out of memory", false}};
  const ProgramMemory needs = programMemory();
  const std::vector<unsigned> blocks = {needs.toRun - 1, needs.toStart - 1,
                                        needs.toLoad + NEXT_ENVIRONMENT};
  DosMachine machine;
  machine.put("RR.EXE", original);
  std::vector<StreamRun> runs;
  // Each EATMEM.COM stays resident and takes from what the one before left, so every run after
  // it gets the same block.
  for (const unsigned paragraphs : blocks) {
    for (const VersionCase& given : versions) runs.push_back({"", "y", "", given.version});
    runs[runs.size() - versions.size()].before = leaveFree(paragraphs);
  }
  const std::vector<StreamResult> results = runInTurn(machine, runs);
  EXPECT_TRUE(allLeftFree(machine));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const VersionCase& given = versions[i % versions.size()];
    const std::string block = runs[i - i % versions.size()].before.front();
    EXPECT_EQ(results[i].status, given.status) << given.version << " after " << block;
    EXPECT_EQ(results[i].output, given.output) << given.version << " after " << block;
  }
  EXPECT_TRUE(machine.holds("RR.EXE", original));
}

}  // namespace
}  // namespace korvalix::testing
