// KORVALIX.COM in DOSBox on redirected streams (KORVALIX.COM NAME < KEYS > OUT): every outcome
// of the dialogue, short files, and the report with its location, byte for byte.
#include <gtest/gtest.h>

#include "dos_machine.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

TEST(DosStreams, NoOrEscapeAtTheFirstPromptOpensNothing) {
  DosMachine machine;
  const std::string original = gameFile(400000, UNPATCHED);
  machine.put("RR.EXE", original);
  const std::vector<StreamResult> results =
      runInTurn(machine, {{"", "n"}, {"", "N"}, {"", "\x1B"}, {"", "q\r\nn"}});
  for (const StreamResult& result : results) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, ANSWERED_NO);
  }
  EXPECT_TRUE(machine.holds("RR.EXE", original));
}

TEST(DosStreams, AMissingTargetIsReportedAndNotCreated) {
  DosMachine machine;
  machine.put("GAME\\README.TXT", "the game's folder");
  const StreamResult result = runOnStreams(machine, {"", "y", "GAME"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + notFoundLines());
  EXPECT_EQ(machine.list("GAME"), std::vector<std::string>{"README.TXT"});
}

TEST(DosStreams, TheFixIsWrittenDetectedAndTakenOutInTheGamesFolder) {
  DosMachine machine;
  const std::string original = gameFile(500000, UNPATCHED);
  machine.put("GAME\\RR.EXE", original);
  EXPECT_EQ(runOnStreams(machine, {"", "y", "GAME"}).output,
            ANSWERED_YES + DEFAULTING + patchedLine());
  EXPECT_TRUE(machine.holds("GAME\\RR.EXE", withSite(original, PATCHED)));

  const std::vector<StreamResult> results =
      runInTurn(machine, {{"", "yn", "GAME"}, {"rr.exe", "y\x1B", "GAME"}, {"", "yy", "GAME"}});
  EXPECT_EQ(results[0].output, ANSWERED_YES + DEFAULTING + ALREADY_PATCHED);
  EXPECT_EQ(results[1].output, ANSWERED_YES + ALREADY_PATCHED);
  EXPECT_EQ(results[2].output, ANSWERED_YES + DEFAULTING + ALREADY_PATCHED + REMOVED_LINES);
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
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + wrongVersionLine());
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
    std::string lines;  // after the first answer's echo
    std::string after;  // the file afterwards
  };
  const std::string before = gameFile(SITE_OFFSET, "");
  const std::vector<Case> cases = {
      {"EMPTY.EXE", "", "y", wrongVersionLine("EMPTY.EXE"), ""},
      {"BEFORE.EXE", before, "y", wrongVersionLine("BEFORE.EXE"), before},
      {"UNPATCH.EXE", before + "\x2D\xE8\x03", "y", patchedLine("UNPATCH.EXE"),
       withSite(before, PATCHED)},
      {"PATCHED.EXE", before + "\xB8", "yy", alreadyPatchedLines("PATCHED.EXE") + REMOVED_LINES,
       withSite(before, UNPATCHED)},
      {"OTHER.EXE", before + "\x2D\xE8\x04", "y", wrongVersionLine("OTHER.EXE"),
       before + "\x2D\xE8\x04"},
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
    EXPECT_EQ(results[i].output, ANSWERED_YES + cases[i].lines) << cases[i].name;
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
            ANSWERED_YES + DEFAULTING + ALREADY_PATCHED + reportAt(endOfInput, segment, 0x023F));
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
