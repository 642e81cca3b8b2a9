// The program's memory at its start, in DOSBox: EATMEM.COM leaves it a block smaller than its
// 64 KB segment. With room for its data, its least heap and its stack it runs as usual; with
// less it writes only "Out of memory" and ends with status 0, before anything else.
#include <gtest/gtest.h>

#include "dos_machine.h"
#include "program_memory.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

TEST(DosMemory, TooLittleIsOutOfMemoryAndJustEnoughRuns) {
  const std::string original = gameFile(400000, UNPATCHED);
  DosMachine machine;
  machine.put("LITTLE\\RR.EXE", original);
  machine.put("ENOUGH\\RR.EXE", original);
  // A block that holds the least heap and stack, and one a paragraph short of them, each in a
  // DOSBox of its own (an EATMEM.COM stays).
  const ProgramMemory needs = programMemory();
  StreamRun enough{"", "y", "ENOUGH"};
  enough.before = leaveFree(needs.toRun + NEXT_ENVIRONMENT);
  StreamRun little{"", "y", "LITTLE"};
  little.before = leaveFree(needs.toRun - 1);
  const std::vector<StreamResult> results = {runOnStreams(machine, enough),
                                             runOnStreams(machine, little)};
  EXPECT_TRUE(allLeftFree(machine));
  EXPECT_EQ(results[0].status, 0);
  EXPECT_EQ(results[0].output, ANSWERED_YES + DEFAULTING + patchedLine());
  EXPECT_TRUE(machine.holds("ENOUGH\\RR.EXE", withSite(original, PATCHED)));
  EXPECT_EQ(results[1].status, 0);
  EXPECT_EQ(results[1].output, "Out of memory");
  EXPECT_TRUE(machine.holds("LITTLE\\RR.EXE", original));
}

}  // namespace
}  // namespace korvalix::testing
