// The program's memory at its start, in DOSBox: EATMEM.COM leaves it a block smaller than its
// 64 KB segment. With room for its data, its least heap and its stack it runs as usual; with
// less it writes only "Out of memory" and ends with status 0, before anything else.
#include <gtest/gtest.h>

#include "dos_machine.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

TEST(DosMemory, TooLittleIsOutOfMemoryAndJustEnoughRuns) {
  const std::string original = gameFile(400000, UNPATCHED);
  DosMachine machine;
  machine.put("LITTLE\\RR.EXE", original);
  machine.put("ENOUGH\\RR.EXE", original);
  // Each EATMEM.COM stays, so the second takes from what the first left.
  StreamRun enough{"", "y", "ENOUGH"};
  enough.before = {"C:\\EATMEM.COM 0E80"};  // 58 KB left: a smaller heap, still enough
  StreamRun little{"", "y", "LITTLE"};
  little.before = {"C:\\EATMEM.COM 0900"};  // 36 KB left: the file's bytes and little more
  const std::vector<StreamResult> results = runInTurn(machine, {enough, little});
  EXPECT_EQ(results[0].status, 0);
  EXPECT_EQ(results[0].output, ANSWERED_YES + DEFAULTING + patchedLine());
  EXPECT_TRUE(machine.holds("ENOUGH\\RR.EXE", withSite(original, PATCHED)));
  EXPECT_EQ(results[1].status, 0);
  EXPECT_EQ(results[1].output, "Out of memory");
  EXPECT_TRUE(machine.holds("LITTLE\\RR.EXE", original));
}

}  // namespace
}  // namespace korvalix::testing
