// KORVALIX.COM in DOSBox on redirected streams (KORVALIX.COM NAME < KEYS > OUT): every outcome
// of the dialogue, short files, and the report with its location, byte for byte.
#include <gtest/gtest.h>

#include "dos_machine.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

const std::string YES = BANNER + "Y\r\n";
const std::string PATCHED_LINE = " has been patched to prevent the sound crashing bug.\r\n";
const std::string ALREADY_LINES =
    " has already been patched for the sound crash bug.\r\nUndo the patch? (Y/N)\r\n";
const std::string WRONG_LINE = " is the wrong version: NOT modifying file.\r\n";
const std::string REMOVED_LINES = "Removing patch...\r\nSuccess!\r\nDone.\r\n";

// The report's line for an ordinary error at a call site of the session, in the segment that
// the program was loaded at.
std::string reportAt(const std::string& text, std::uint16_t segment, std::uint16_t offset) {
  return "\r\n" + text + " in line No line number in module TOLMAREK at address " +
         codeAddress(segment, offset) + "\r\n";
}

TEST(DosStreams, NoOrEscapeAtTheFirstPromptOpensNothing) {
  DosMachine machine;
  const std::string original = gameFile(400000, UNPATCHED);
  machine.put("RR.EXE", original);
  const std::vector<StreamResult> results =
      runInTurn(machine, {{"", "n"}, {"", "N"}, {"", "\x1B"}, {"", "q\r\nn"}});
  for (const StreamResult& result : results) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, BANNER + "N\r\n");
  }
  EXPECT_TRUE(machine.holds("RR.EXE", original));
}

TEST(DosStreams, AMissingTargetIsReportedAndNotCreated) {
  DosMachine machine;
  machine.put("GAME\\README.TXT", "the game's folder");
  const StreamResult result = runOnStreams(machine, {"", "y", "GAME"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, YES + DEFAULTING + "RR.EXE not found.\r\nPatch not applied.\r\n");
  EXPECT_EQ(machine.list("GAME"), std::vector<std::string>{"README.TXT"});
}

TEST(DosStreams, TheFixIsWrittenDetectedAndTakenOutInTheGamesFolder) {
  DosMachine machine;
  const std::string original = gameFile(500000, UNPATCHED);
  machine.put("GAME\\RR.EXE", original);
  EXPECT_EQ(runOnStreams(machine, {"", "y", "GAME"}).output,
            YES + DEFAULTING + "RR.EXE" + PATCHED_LINE);
  EXPECT_TRUE(machine.holds("GAME\\RR.EXE", withSite(original, PATCHED)));

  const std::vector<StreamResult> results =
      runInTurn(machine, {{"", "yn", "GAME"}, {"rr.exe", "y\x1B", "GAME"}, {"", "yy", "GAME"}});
  EXPECT_EQ(results[0].output, YES + DEFAULTING + "RR.EXE" + ALREADY_LINES);
  EXPECT_EQ(results[1].output, YES + "RR.EXE" + ALREADY_LINES);
  EXPECT_EQ(results[2].output, YES + DEFAULTING + "RR.EXE" + ALREADY_LINES + REMOVED_LINES);
  for (const StreamResult& result : results) EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(machine.holds("GAME\\RR.EXE", original));
  EXPECT_EQ(machine.list("GAME"), std::vector<std::string>{"RR.EXE"});
}

TEST(DosStreams, AnotherVersionIsLeftUntouched) {
  DosMachine machine;
  const std::string original = gameFile(400000, "\x90\x90\x90\x90\x90");
  machine.put("RR.EXE", original);
  const StreamResult result = runOnStreams(machine, {"", "y"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, YES + DEFAULTING + "RR.EXE" + WRONG_LINE);
  EXPECT_TRUE(machine.holds("RR.EXE", original));
}

// The stream's lines are as wide as the screen: on a screen of 40 columns the prompt already
// runs past the line, so its echo starts a line of its own.
TEST(DosStreams, TheLineWidthIsTheScreens) {
  DosMachine machine;
  StreamRun run{"", "n"};
  run.before = {"C:\\SETUP.COM M01"};
  const StreamResult result = runInTurn(machine, {run}).front();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, BANNER + "\r\nN\r\n");
}

// What the file does not hold of the site reads as 00h bytes; a write at the site lengthens
// the file to the site's end.
TEST(DosStreams, AShortFileIsJudgedByWhatItHoldsOfTheSite) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string keys;
    std::string lines;
    std::string after;  // the file afterwards
  };
  const std::string before = gameFile(SITE_OFFSET, "");
  const std::vector<Case> cases = {
      {"EMPTY.EXE", "", "y", WRONG_LINE, ""},
      {"BEFORE.EXE", before, "y", WRONG_LINE, before},
      {"UNPATCH.EXE", before + "\x2D\xE8\x03", "y", PATCHED_LINE, withSite(before, PATCHED)},
      {"PATCHED.EXE", before + "\xB8", "yy", ALREADY_LINES + REMOVED_LINES,
       withSite(before, UNPATCHED)},
      {"OTHER.EXE", before + "\x2D\xE8\x04", "y", WRONG_LINE, before + "\x2D\xE8\x04"},
  };
  DosMachine machine;
  std::vector<StreamRun> runs;
  for (const Case& given : cases) {
    machine.put(given.name, given.bytes);
    runs.push_back({given.name, given.keys});
  }
  const std::vector<StreamResult> results = runInTurn(machine, runs);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(results[i].status, 0) << cases[i].name;
    EXPECT_EQ(results[i].output, YES + cases[i].name + cases[i].lines) << cases[i].name;
    EXPECT_TRUE(machine.holds(cases[i].name, cases[i].after)) << cases[i].name;
  }
}

// Every report of a run names the segment that the program was loaded at, and the offset of
// the session's call that failed.
TEST(DosStreams, InputThatRunsOutEndsWithTheReportAtThePromptThatWaited) {
  DosMachine machine;
  const std::string original = gameFile(400000, PATCHED);
  machine.put("RR.EXE", original);
  const std::vector<StreamResult> results = runInTurn(machine, {{"", ""}, {"", "y"}, {"", "\r\n"}});
  const std::uint16_t segment = loadSegment(machine);
  const std::string endOfInput = "Input past end of file";
  EXPECT_EQ(results[0].output, BANNER + reportAt(endOfInput, segment, 0x0072));
  EXPECT_EQ(results[1].output,
            YES + DEFAULTING + "RR.EXE" + ALREADY_LINES + reportAt(endOfInput, segment, 0x023F));
  EXPECT_EQ(results[2].output, BANNER + reportAt(endOfInput, segment, 0x0072));
  for (const StreamResult& result : results) EXPECT_EQ(result.status, 255);
  EXPECT_TRUE(machine.holds("RR.EXE", original));
}

// Input from the null device ends at once, as an empty file's does: the first prompt reports it
// instead of waiting on bytes that no prompt takes.
TEST(DosStreams, InputFromTheNullDeviceEndsAtTheFirstPrompt) {
  DosMachine machine;
  const std::string original = gameFile(400000, UNPATCHED);
  machine.put("RR.EXE", original);
  machine.run(programLines("", "NUL", "OUT.TXT", "", "STATUS.TXT"));
  EXPECT_EQ(noted(machine, "STATUS.TXT"), 255);
  const std::string output = machine.get("OUT.TXT");
  const std::string report = reportAt("Input past end of file", 0, 0x0072);
  // The segment is wherever DOS loaded the program; the rest is fixed.
  const std::size_t segmentAt = report.find("0000:");
  ASSERT_EQ(output.size(), BANNER.size() + report.size());
  EXPECT_EQ(output.substr(0, BANNER.size() + segmentAt), BANNER + report.substr(0, segmentAt));
  EXPECT_EQ(output.substr(BANNER.size() + segmentAt + 4), report.substr(segmentAt + 4));
  EXPECT_TRUE(machine.holds("RR.EXE", original));
}

}  // namespace
}  // namespace korvalix::testing
