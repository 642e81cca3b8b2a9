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
  std::string output;    // after the answer, with the session's call's offset for a report
  std::uint16_t offset;
  int status;
};

TEST(DosRefusals, AreTakenAsTheChannelsRulesSay) {
  const std::vector<RefusalCase> cases = {
      // Every update open is denied (access denied, 05h in AL), and DOS names a sharing
      // violation (20h in AL) as the reason.
      {"a sharing violation at the update open", "3D0000020520", "", "Permission denied", 0x016D,
       255},
      // Read and write denied, write only allowed: the channel has write access alone, so the
      // site cannot be read through it.
      {"read and write denied", "3D02FF010500", "", "Path/File access error", 0x0193, 255},
      // The device's switch to raw transfer (function 44h, AL = 01h) fails: the existence test
      // does not find it.
      {"no raw transfer for the null device", "4401FF011F00", "NUL", notFoundLines("NUL"), 0, 0},
  };
  for (const RefusalCase& given : cases) {
    DosMachine machine;
    const std::string original = gameFile(400000, UNPATCHED);
    machine.put("RR.EXE", original);
    StreamRun run{given.name, "y"};
    run.before = {std::string("C:\\REFUSE.COM ") + given.settings};
    const StreamResult result = runInTurn(machine, {run}).front();
    const std::string lines =
        given.offset == 0 ? given.output
                          : DEFAULTING + reportAt(given.output, loadSegment(machine), given.offset);
    EXPECT_EQ(result.status, given.status) << given.what;
    EXPECT_EQ(result.output, ANSWERED_YES + lines) << given.what;
    EXPECT_TRUE(machine.holds("RR.EXE", original)) << given.what;
  }
}

}  // namespace
}  // namespace korvalix::testing
