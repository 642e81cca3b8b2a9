// The name rules as DOS meets them, in DOSBox: 8.3 names, drive letters, a drive that is not
// there, "..", the device words and DOS's own devices. Each name either finds the file of
// another version that stands where it leads (and the run says so, with the name as given), or
// is not found.
#include <gtest/gtest.h>

#include "dos_machine.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

struct NameCase {
  const char* typed;  // the command tail's words
  const char* shown;  // the name as the messages show it
  bool found;
};

TEST(DosNames, LeadWhereDosRulesSay) {
  const std::vector<NameCase> cases = {
      {"rr.exe", "RR.EXE", true},
      {"RR.EXEC", "RR.EXEC", true},        // the extension keeps three characters
      {"ABCDEFGHIJ", "ABCDEFGHIJ", true},  // ABCDEFGH.IJ
      {"ABCDEFGHIJ.EXE", "ABCDEFGHIJ.EXE", false},
      {"c:rr.exe", "C:RR.EXE", true},
      {"c:\\game\\sub\\rr.exe", "C:\\GAME\\SUB\\RR.EXE", true},
      {"/GAME/SUB/RR.EXE", "/GAME/SUB/RR.EXE", true},
      {"..\\RR.EXE", "..\\RR.EXE", false},  // C:\GAME holds none
      {"..\\..\\ROOT.EXE", "..\\..\\ROOT.EXE", true},
      {".\\RR.EXE", ".\\RR.EXE", true},
      {"..\\..\\..\\RR.EXE", "..\\..\\..\\RR.EXE", false},  // above the root
      {"...\\RR.EXE", "...\\RR.EXE", false},
      {"Q:RR.EXE", "Q:RR.EXE", false},  // no drive Q:
      {"NOWHERE\\RR.EXE", "NOWHERE\\RR.EXE", false},
      {"RR*.EXE", "RR*.EXE", false},
      {"R?.EXE", "R?.EXE", false},
      {"RR.E+E", "RR.E+E", false},
      {"SCRN:", "SCRN:", false},
      {"lpt1:", "LPT1:", false},
      {"PIPE:", "PIPE:", false},
      // DOS's own null device: opened as a character device, never positioned, it gives no
      // bytes, so its site reads as 00h bytes.
      {"NUL", "NUL", true},
  };
  DosMachine machine;
  const std::string other = gameFile(400000, "\x90\x90\x90\x90\x90");
  machine.put("GAME\\SUB\\RR.EXE", other);
  machine.put("GAME\\SUB\\ABCDEFGH.IJ", other);
  machine.put("ROOT.EXE", other);
  std::vector<StreamRun> runs;
  for (const NameCase& given : cases) runs.push_back({given.typed, "y", "GAME\\SUB"});
  const std::vector<StreamResult> results = runInTurn(machine, runs);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(results[i].status, 0) << cases[i].typed;
    EXPECT_EQ(results[i].output, ANSWERED_YES + (cases[i].found ? wrongVersionLine(cases[i].shown)
                                                                : notFoundLines(cases[i].shown)))
        << cases[i].typed;
  }
  EXPECT_TRUE(machine.holds("GAME\\SUB\\RR.EXE", other));
  EXPECT_EQ(machine.list("GAME"), std::vector<std::string>{"SUB"});
}

// The path counts as it stands, the current directory with it (C:\ and 62 characters of it,
// and the backslash after it, are 66): DOS gets a path of 129 characters whole, and a longer one
// never (64, which the existence test takes as not found). WATCH.COM notes what DOS is handed.
TEST(DosNames, APathLongerThan129CharactersNeverReachesDos) {
  std::string here;
  for (char letter = 'A'; letter <= 'G'; ++letter) {
    if (!here.empty()) here += '\\';
    here += std::string(8, letter);
  }
  std::string below;
  for (char letter = 'H'; letter <= 'M'; ++letter) below += std::string(8, letter) + "\\";
  const std::vector<std::string> names = {below + "RRRRR.EXE",   // 129 in all
                                          below + "RRRRRR.EXE",  // 130
                                          below + "RRRRRRR.EXE", below + "NNNNNNNN\\RR.EXE"};
  DosMachine machine;
  machine.put(here + "\\" + below + "RRRRR.EXE", gameFile(400000, UNPATCHED));
  std::vector<StreamRun> runs;
  for (const std::string& name : names) runs.push_back({name, "y", here});
  runs.front().before = {"C:\\WATCH.COM"};
  const std::vector<StreamResult> results = runInTurn(machine, runs);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(results[i].status, 0) << names[i];
    // DOSBox itself takes no path this long, so even the first is not found.
    EXPECT_EQ(results[i].output, ANSWERED_YES + notFoundLines(names[i])) << names[i];
  }
  const std::string whole = "C:\\" + here + "\\" + names.front();
  ASSERT_EQ(whole.size(), 129u);
  EXPECT_EQ(screenAfterRuns(machine).namesOpened(), std::vector<std::string>{whole});
}

// A slash goes to DOS as typed, as a backslash does; the one after the current directory is a
// backslash.
TEST(DosNames, ASlashReachesDosAsTyped) {
  DosMachine machine;
  const std::string other = gameFile(400000, "\x90\x90\x90\x90\x90");
  machine.put("GAME\\SUB\\RR.EXE", other);
  StreamRun absolute{"/GAME/SUB\\RR.EXE", "y", "GAME"};
  absolute.before = {"C:\\WATCH.COM"};
  const std::vector<StreamResult> results =
      runInTurn(machine, {absolute, StreamRun{"sub/rr.exe", "y", "GAME"}});
  EXPECT_EQ(results[0].output, ANSWERED_YES + wrongVersionLine("/GAME/SUB\\RR.EXE"));
  EXPECT_EQ(results[1].output, ANSWERED_YES + wrongVersionLine("SUB/RR.EXE"));
  // Each run's existence test and update open.
  EXPECT_EQ(screenAfterRuns(machine).namesOpened(),
            (std::vector<std::string>{"C:/GAME/SUB\\RR.EXE", "C:/GAME/SUB\\RR.EXE",
                                      "C:\\GAME\\SUB/RR.EXE", "C:\\GAME\\SUB/RR.EXE"}));
  EXPECT_TRUE(machine.holds("GAME\\SUB\\RR.EXE", other));
}

// A name that DOS opens as a device is switched to raw transfer, at the existence test and at
// the update open: function 44h, AL = 01h, gets the device information as DOS gave it (DOSBox's
// null device: 8084h, a character device, the null device) with its high byte cleared and the
// raw-transfer bit (20h) set.
TEST(DosNames, ADeviceIsSwitchedToRawTransfer) {
  DosMachine machine;
  StreamRun run{"NUL", "y"};
  run.before = {"C:\\WATCH.COM"};
  const StreamResult result = runOnStreams(machine, run);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, ANSWERED_YES + wrongVersionLine("NUL"));
  EXPECT_EQ(screenAfterRuns(machine).deviceSettings(),
            (std::vector<std::uint16_t>{0x00A4, 0x00A4}));
}

TEST(DosNames, ALowerCaseNameWithItsDriveAndFoldersIsPatchedAndShownInCapitals) {
  DosMachine machine;
  const std::string original = gameFile(400000, UNPATCHED);
  machine.put("GAMES\\REDNECK\\RR.EXE", original);
  const StreamResult result = runOnStreams(machine, {"c:\\games\\redneck\\rr.exe", "y"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, ANSWERED_YES + patchedLine("C:\\GAMES\\REDNECK\\RR.EXE"));
  EXPECT_TRUE(machine.holds("GAMES\\REDNECK\\RR.EXE", withSite(original, PATCHED)));
}

// The keyboard's device word passes the existence test, but cannot be opened for update: that
// error is not the existence test's, and is reported at the update's call.
TEST(DosNames, TheKeyboardsDeviceWordEndsWithTheReportAtTheUpdateOpen) {
  DosMachine machine;
  const StreamResult result = runOnStreams(machine, {"kybd:", "y"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output, ANSWERED_YES + reportAt("Bad file mode", loadSegment(machine), 0x016D));
}

}  // namespace
}  // namespace korvalix::testing
