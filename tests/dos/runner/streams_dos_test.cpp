// KORVALIX.COM in DOSBox on redirected streams (KORVALIX.COM NAME < KEYS > OUT): every outcome
// of the dialogue, short files, and the report with its location, byte for byte.
#include <gtest/gtest.h>

#include "dos_machine.h"
#include "e2e/game_files.h"

namespace korvalix::testing {
namespace {

const std::string YES = BANNER + "Y\r\n";

TEST(DosStreams, NoOrEscapeAtTheFirstPromptOpensNothing) {
  for (const std::string keys : {"n", "N", "\x1B", "q\r\nn"}) {
    DosMachine machine;
    const StreamResult result = runOnStreams(machine, {.keys = keys});
    EXPECT_EQ(result.status, 0) << keys;
    EXPECT_EQ(result.output, BANNER + "N\r\n") << keys;
  }
}

TEST(DosStreams, AMissingTargetIsReportedAndNotCreated) {
  DosMachine machine;
  const StreamResult result = runOnStreams(machine, {.keys = "y"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, YES + DEFAULTING + "RR.EXE not found.\r\nPatch not applied.\r\n");
  EXPECT_FALSE(machine.exists("RR.EXE"));
}

}  // namespace
}  // namespace korvalix::testing
