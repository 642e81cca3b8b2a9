// What DOS refuses and DOSBox does not: a sharing violation, a file that may be written but not
// read and written, a device that cannot be switched to raw transfer. REFUSE.COM fails the chosen
// calls as DOS would, and the channel takes each refusal as the rules say.
#include <gtest/gtest.h>

#include "dos_machine.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

struct RefusalCase {
  const char* what;
  const char* settings;  // REFUSE.COM's: function, access and its mask, from which call, AX, 59h
  const char* name;      // the command tail
  const char* error;     // the report's, at the session's call at the offset; none: not found
  std::uint16_t offset;
};

TEST(DosRefusals, AreTakenAsTheChannelsRulesSay) {
  const std::vector<RefusalCase> cases = {
      // Every update open is denied (access denied, 05h in AL), and DOS names a sharing
      // violation (20h in AL) as the reason.
      {"a sharing violation at the update open", "3D0000020520", "", "Permission denied", 0x016D},
      // Read and write denied, write only allowed: the channel has write access alone, so the
      // site cannot be read through it.
      {"read and write denied", "3D02FF010500", "", "Path/File access error", 0x0193},
      // The device's switch to raw transfer (function 44h, AL = 01h) fails: the existence test
      // does not find it.
      {"no raw transfer for the null device", "4401FF011F00", "NUL", nullptr, 0},
  };
  for (const RefusalCase& given : cases) {
    DosMachine machine;
    const std::string original = gameFile(400000, UNPATCHED);
    machine.put("RR.EXE", original);
    StreamRun run{given.name, "y"};
    run.before = {std::string("C:\\REFUSE.COM ") + given.settings};
    const StreamResult result = runInTurn(machine, {run}).front();
    if (given.error != nullptr) {
      EXPECT_EQ(result.status, 255) << given.what;
      EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING +
                                   reportAt(given.error, loadSegment(machine), given.offset))
          << given.what;
    } else {
      EXPECT_EQ(result.status, 0) << given.what;
      EXPECT_EQ(result.output, ANSWERED_YES + notFoundLines(given.name)) << given.what;
    }
    EXPECT_TRUE(machine.holds("RR.EXE", original)) << given.what;
  }
}

}  // namespace
}  // namespace korvalix::testing
