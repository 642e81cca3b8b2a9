// The critical-error handler end to end. DOSBox's own DOS never calls it, so CRITICAL.COM meets
// a chosen call as DOS would meet a failing disk or device: it calls interrupt 24h with the
// error, and the program's handler abandons the call, settles DOS and raises the error as the
// operation's own.
#include <gtest/gtest.h>

#include "dos_machine.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

struct CriticalCase {
  const char* what;
  const char* settings;  // CRITICAL.COM's: function, occurrence, code, AH, again at the reset
  std::string text;      // the RunError's
  std::uint16_t offset;  // of the session's call that met it
  bool written;          // the fix was written before
  bool reset;            // the handler's disk reset met the error once more, and ignored it
};

TEST(DosCriticalErrors, EndTheOperationThatMetThemWithTheirRunError) {
  const std::vector<CriticalCase> cases = {
      {"drive not ready at the site read", "3F01020000", "Disk not ready", 0x0193, false, false},
      {"device not ready at the site read", "3F01028000", "Device timeout", 0x0193, false, false},
      {"write protected at the fix's write", "4001000001", "Permission denied", 0x01D2, false,
       true},
      {"write fault at the fix's write", "40010A0000", "Device fault", 0x01D2, false, false},
      {"bad unit at the update open", "3D02010000", "Device unavailable", 0x016D, false, false},
      {"general failure at the close", "3E020C0000", "Device I/O error", 0x01F6, true, false},
      // The update open's own look at the drive: its disk free space, its current directory,
      // the current drive (the existence test made the first call of each).
      {"drive not ready at the update open's free space", "3602020000", "Disk not ready", 0x016D,
       false, false},
      {"drive not ready at the update open's directory", "4702020000", "Disk not ready", 0x016D,
       false, false},
      {"drive not ready at the update open's drive", "1902020000", "Disk not ready", 0x016D, false,
       false},
  };
  for (const CriticalCase& given : cases) {
    DosMachine machine;
    const std::string original = gameFile(400000, UNPATCHED);
    machine.put("RR.EXE", original);
    StreamRun run{"", "y"};
    run.before = {std::string("C:\\CRITICAL.COM ") + given.settings};
    const StreamResult result = runInTurn(machine, {run}).front();
    const Screen notes = screenAfterRuns(machine);
    EXPECT_EQ(result.status, 255) << given.what;
    EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + (given.written ? patchedLine() : "") +
                                 reportAt(given.text, notes.loadSegment, given.offset))
        << given.what;
    EXPECT_TRUE(machine.holds("RR.EXE", given.written ? withSite(original, PATCHED) : original))
        << given.what;
    EXPECT_EQ(notes.handlerAtReset, given.reset ? 0x0000 : 0xFFFF) << given.what;
    // The close that a critical error abandoned is made again once DOS is sound; no other call
    // of the kind follows the error.
    EXPECT_EQ(notes.callsAfterCritical, std::string(given.settings).rfind("3E", 0) == 0 ? 1 : 0)
        << given.what;
  }
}

// The existence test takes a critical error like any other, its open's or its look at the
// drive's: the target is not found.
TEST(DosCriticalErrors, AtTheExistenceTestTheTargetIsNotFound) {
  for (const char* settings : {"3D01020000", "3601020000", "4701020000"}) {
    DosMachine machine;
    const std::string original = gameFile(400000, UNPATCHED);
    machine.put("RR.EXE", original);
    StreamRun run{"", "y"};
    run.before = {std::string("C:\\CRITICAL.COM ") + settings};
    const StreamResult result = runInTurn(machine, {run}).front();
    EXPECT_EQ(result.status, 0) << settings;
    EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + notFoundLines()) << settings;
    EXPECT_TRUE(machine.holds("RR.EXE", original)) << settings;
  }
}

}  // namespace
}  // namespace korvalix::testing
