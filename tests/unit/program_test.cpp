// The whole program in memory: the frame, the session and the services on fake hosts.
#include <gtest/gtest.h>

#include "fakes/fake_channel_host.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "services/frame/frame.h"
#include "support/patch_program.h"

namespace korvalix {
namespace {

using testing::FakeChannelHost;
using testing::FakeScreen;
using testing::FakeStreams;
using Call = FakeChannelHost::Call;

// Output up to the first answer, for runs that say yes: a typed 'y' is echoed as a capital Y.
const std::string BANNER =
    "\r\nKORVALIX for Redneck Rampage v1.01 by Tarvennick\r\n"
    "Original Marlox patch made by Vandrisholt, author of the QUARN engine\r\n\r\n"
    "Do you want to patch Redneck Rampage v1.01? (Y/N) Y\r\n";
// The answer to the undo prompt is not echoed, so the same text serves for the keys "yy" and "yn".
const std::string PATCHED_LINES =
    "RR.EXE has already been patched for the sound crash bug.\r\nUndo the patch? (Y/N)\r\n";

// The offset is four hex digits and tells at which step of the session the error is reported, so
// tests use it to tell one failing call from another.
std::string reportOf(const char* text, const char* offset) {
  return std::string("\r\n") + text +
         " in line No line number in module TOLMAREK at address 1000:" + offset + "\r\n";
}

// A game file that ends with its site: 370160 filler bytes, then five site bytes, the first of
// them at position 370161 when counting from 1.
Text site(const char* bytes) {
  Text file(370160, 'x');
  // The length is given because the patterns contain zero bytes. Read as a C string,
  // "\xB8\0\0\0\0" would end after one byte and "\x2D\xE8\x03\0\0" after three.
  file.append(bytes, 5);
  return file;
}

// The fakes live as long as the test, so a second run() in one test meets the output, files and
// flags that the first left behind. Tests that loop over cases build fresh fakes instead.
class Program : public ::testing::Test {
 protected:
  int run() { return testing::runPatchProgram(Platform{streams, screen, host, streams}); }

  FakeStreams streams;
  FakeScreen screen{80, 25, FakeScreen::BLANK};
  FakeChannelHost host;
};

TEST_F(Program, StartsAndEndsThePlatformAroundTheSession) {
  streams.input = "n";
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(streams.breakHandlerInstalled);
  EXPECT_TRUE(streams.breakHandlerRestored);
}

TEST_F(Program, RefusesSystemsOlderThanItNeeds) {
  // This key serves the third run; the two refused runs end before they print a prompt.
  streams.input = "y";
  streams.version = {1, 0};
  // Version 1.0 ends silently with status 0, while 2.9 gets the message and status 255.
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(streams.output, "");
  streams.version = {2, 9};
  EXPECT_EQ(run(), 255);
  EXPECT_EQ(streams.output, "\r\nrun-time error R6004\r\n- DOS 2.10 or later required");
  // The flag is still clear after both refused runs, so the version is checked before the handlers
  // go in.
  EXPECT_FALSE(streams.breakHandlerInstalled);
  streams.output.clear();
  // The minor number is ten, not one: 2.10 is newer than 2.9 and is the lowest version accepted.
  streams.version = {2, 10};
  host.addFile("/GAME/RR.EXE", site("\xB8\0\0\0\0"));
  EXPECT_EQ(run(), 0);
  // DOS 2 cannot open for reading with an access: the existence test fails.
  EXPECT_EQ(streams.output, BANNER +
                                "No patch filename specified, defaulting to RR.EXE\r\n"
                                "RR.EXE not found.\r\nPatch not applied.\r\n");
}

TEST_F(Program, AnyOrdinaryErrorOfTheExistenceTestMeansNotFound) {
  host.addFile("/GAME/RR.EXE", site("\x2D\xE8\x03\0\0"));
  const HostStatus failures[] = {HostStatus::critical(CRITICAL_NOT_READY),
                                 HostStatus::failed(DOS_ACCESS_DENIED),
                                 HostStatus::failed(DOS_NO_HANDLE_LEFT)};
  // Critical and plain failures end alike: status 0, the not-found lines and an untouched file,
  // with no error report.
  for (const HostStatus& failure : failures) {
    FakeChannelHost fresh;
    fresh.addFile("/GAME/RR.EXE", site("\x2D\xE8\x03\0\0"));
    fresh.failOn(Call::Open, failure);
    FakeStreams out;
    out.input = "y";
    out.tail = " rr.exe";
    FakeScreen screen;
    EXPECT_EQ(testing::runPatchProgram(Platform{out, screen, fresh, out}), 0);
    EXPECT_EQ(out.output, BANNER + "RR.EXE not found.\r\nPatch not applied.\r\n");
    EXPECT_EQ(fresh.bytes("/GAME/RR.EXE"), site("\x2D\xE8\x03\0\0"));
  }
  // A failing close of the test counts as well, and leaves nothing open.
  host.failOn(Call::Close, HostStatus::failed(DOS_ACCESS_DENIED));
  streams.input = "y";
  EXPECT_EQ(run(), 0);
  EXPECT_NE(streams.output.find("RR.EXE not found."), std::string::npos);
  EXPECT_EQ(host.openHandles(), 0u);
}

TEST_F(Program, ATargetThatCannotBeWrittenIsReadThenReported) {
  // The site can still be read and classified, so an error comes only where the session goes on to
  // change the file. Fixing fails at 01D2 and undoing at 029E, the latter after its "Removing
  // patch..." line. A declined undo and a wrong version change nothing and end with status 0.
  const struct {
    const char* site;
    const char* keys;
    std::string printed;
    int status;
  } cases[] = {
      {"\x2D\xE8\x03\0\0", "y", reportOf("Path/File access error", "01D2"), 255},
      {"\xB8\0\0\0\0", "yy",
       PATCHED_LINES + "Removing patch...\r\n" + reportOf("Path/File access error", "029E"), 255},
      {"\xB8\0\0\0\0", "yn", PATCHED_LINES, 0},
      {"abcde", "y", "RR.EXE is the wrong version: NOT modifying file.\r\n", 0},
  };
  for (const auto& given : cases) {
    FakeChannelHost fresh;
    fresh.addFile("/GAME/RR.EXE", site(given.site), true, false);
    FakeStreams out;
    out.input = given.keys;
    out.tail = " RR.EXE";
    FakeScreen screen;
    EXPECT_EQ(testing::runPatchProgram(Platform{out, screen, fresh, out}), given.status);
    EXPECT_EQ(out.output, BANNER + given.printed);
    EXPECT_EQ(fresh.bytes("/GAME/RR.EXE"), site(given.site));
    // The handle must be gone after a reported error as well as after a normal end.
    EXPECT_EQ(fresh.openHandles(), 0u);
  }
}

// The undo reads the site again after writing it. With two bytes delivered the buffer holds 2D E8
// 00 00 00, which differs from 2D E8 03 00 00 in the third byte. The difference costs only the
// "Success!" line; "Done." and status 0 stay.
TEST_F(Program, AReadBackThatDiffersLeavesOutSuccess) {
  host.addFile("/GAME/RR.EXE", site("\xB8\0\0\0\0"));
  host.shortOn(Call::Read, 2, 2);  // the read-back gets two bytes, the rest reads as zeros
  streams.input = "yy";
  streams.tail = " rr.exe";
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(streams.output, BANNER + PATCHED_LINES + "Removing patch...\r\nDone.\r\n");
}

// The session closes the target itself after the fix, after a declined undo and after another
// version; a close that fails there is reported at that call, not at the end's.
TEST_F(Program, AFailingCloseOfTheSessionsOwnIsReportedAtItsCall) {
  // The offset tells the three closes apart. siteAfter shows that the fix was written before the
  // close failed: 2D E8 03 00 00 has become B8 00 00 00 00, while the other two sites are
  // unchanged.
  const struct {
    const char* site;
    const char* keys;
    std::string printed;
    const char* offset;
    const char* siteAfter;
  } cases[] = {
      {"\x2D\xE8\x03\0\0", "y", "RR.EXE has been patched to prevent the sound crashing bug.\r\n",
       "01F6", "\xB8\0\0\0\0"},
      {"\xB8\0\0\0\0", "yn", PATCHED_LINES, "026E", "\xB8\0\0\0\0"},
      {"abcde", "y", "RR.EXE is the wrong version: NOT modifying file.\r\n", "031C", "abcde"},
  };
  for (const auto& given : cases) {
    FakeChannelHost fresh;
    fresh.addFile("/GAME/RR.EXE", site(given.site));
    fresh.failOn(Call::Close, HostStatus::failed(DOS_ACCESS_DENIED), 2);  // after the test's
    FakeStreams out;
    out.input = given.keys;
    out.tail = " RR.EXE";
    FakeScreen screen;
    EXPECT_EQ(testing::runPatchProgram(Platform{out, screen, fresh, out}), 255) << given.offset;
    EXPECT_EQ(out.output,
              BANNER + given.printed + reportOf("Path/File access error", given.offset));
    EXPECT_EQ(fresh.bytes("/GAME/RR.EXE"), site(given.siteAfter)) << given.offset;
    EXPECT_EQ(fresh.openHandles(), 0u) << given.offset;
  }
}

TEST_F(Program, AFailingCloseAtTheEndIsReportedAtTheSessionsEnd) {
  // An undo that goes through leaves the target open for the end to close. By then its output is
  // complete, so the report follows "Done." and only the status turns to 255.
  host.addFile("/GAME/RR.EXE", site("\xB8\0\0\0\0"));
  host.failOn(Call::Close, HostStatus::failed(DOS_ACCESS_DENIED), 2);  // the end's close
  streams.input = "yy";
  streams.tail = " rr.exe";
  EXPECT_EQ(run(), 255);
  EXPECT_EQ(streams.output, BANNER + PATCHED_LINES + "Removing patch...\r\nSuccess!\r\nDone.\r\n" +
                                reportOf("Path/File access error", "0327"));
  EXPECT_EQ(host.openHandles(), 0u);
}

// The screen's rows from the top, trailing blanks dropped.
std::vector<std::string> shownRows(const FakeScreen& screen, int count) {
  std::vector<std::string> rows;
  for (int row = 1; row <= count; ++row) {
    std::string text = screen.row(row);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
    // an empty string.
    text.erase(text.find_last_not_of(FakeScreen::BLANK) + 1);
    rows.push_back(text);
  }
  return rows;
}

bool showsPrompt(const FakeScreen& screen) {
  for (const std::string& row : shownRows(screen, 25)) {
    // The row must hold the prompt and nothing else.
    if (row == "Hit any key to return to system") return true;
  }
  return false;
}

TEST_F(Program, TwoErrorsGiveTwoReportsAndOneKeyPrompt) {
  host.addFile("/GAME/RR.EXE", site("\xB8\0\0\0\0"));
  // The first close belongs to the existence test; the second comes when the end closes the
  // channel that the failed undo prompt left open. The session has not moved on in between, so
  // both reports name 023F.
  host.failOn(Call::Close, HostStatus::critical(CRITICAL_GENERAL_FAILURE), 2);
  screen.typedKeys = {'y'};  // the keyboard gives out at the undo prompt, with the channel open
  screen.laterKeys = {'k'};
  streams.tail = " rr.exe";
  streams.inputIsConsole = streams.outputIsConsole = true;
  EXPECT_EQ(run(), 255);
  // This line has 85 characters and the screen 80 columns, so ":023F" wraps to a row of its own.
  // The second report has 79 and fits.
  const std::string first =
      "Input past end of file in line No line number in module TOLMAREK at address 1000:023F";
  EXPECT_EQ(shownRows(screen, 15),
            (std::vector<std::string>{
                "", "KORVALIX for Redneck Rampage v1.01 by Tarvennick",
                "Original Marlox patch made by Vandrisholt, author of the QUARN engine", "",
                "Do you want to patch Redneck Rampage v1.01? (Y/N) Y",
                "RR.EXE has already been patched for the sound crash bug.", "Undo the patch? (Y/N)",
                "", first.substr(0, 80), first.substr(80), "",
                "Device I/O error in line No line number in module TOLMAREK at address 1000:023F",
                "", "Hit any key to return to system", ""}));
  EXPECT_TRUE(screen.laterKeys.empty());  // one key answered the prompt
  // Two discards go with one key prompt, and the second report adds none.
  EXPECT_EQ(screen.discards(), 2);
  EXPECT_EQ(streams.output, "");
}

TEST_F(Program, TheKeyPromptNeedsBothHandlesOnTheConsole) {
  const struct {
    bool input;
    bool output;
    bool prompt;
  } cases[] = {
      {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  // All four runs end with an error and status 255, so only the handles can decide whether the
  // prompt appears.
  for (const auto& given : cases) {
    FakeChannelHost fresh;
    FakeStreams out;
    FakeScreen screen{80, 25, FakeScreen::BLANK};
    out.input = "";  // and no key on the keyboard: the first prompt meets the end of input
    out.inputIsConsole = given.input;
    out.outputIsConsole = given.output;
    EXPECT_EQ(testing::runPatchProgram(Platform{out, screen, fresh, out}), 255);
    // Where the text lands depends on the handles, so both the screen and the stream are searched.
    EXPECT_EQ(showsPrompt(screen) || out.output.find("Hit any key") != std::string::npos,
              given.prompt);
    EXPECT_EQ(screen.discards(), given.prompt ? 2 : 0);
  }
}

TEST_F(Program, ANormalEndWritesNothingAndShowsNoPrompt) {
  // With both handles on the console, only the normal end can keep the prompt away. The run is
  // normal although no game file exists: not finding it is no error.
  streams.inputIsConsole = streams.outputIsConsole = true;
  screen.typedKeys = {'y'};
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(showsPrompt(screen));
  EXPECT_EQ(screen.discards(), 0);
  EXPECT_EQ(streams.output, "");
}

// The long tail itself is accepted. The limit is met only when the session forms the name from it,
// after the first prompt, so the banner comes before the report and no file is needed.
TEST_F(Program, ANameLongerThanATextIsReportedWhereTheNameIsFormed) {
  streams.input = "y";
  streams.tail = " " + Text(40000, 'a');
  EXPECT_EQ(run(), 255);
  EXPECT_EQ(streams.output, BANNER + reportOf("Out of string space", "00C5"));
}

}  // namespace
}  // namespace korvalix
