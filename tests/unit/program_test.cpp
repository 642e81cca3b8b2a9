// The whole program in memory: the frame, the session and the services on fake hosts.
#include <gtest/gtest.h>

#include "fakes/fake_channel_host.h"
#include "fakes/fake_streams.h"
#include "services/frame/frame.h"

namespace korvalix {
namespace {

using testing::FakeChannelHost;
using testing::FakeStreams;
using Call = FakeChannelHost::Call;

const std::string BANNER =
    "\r\nKORVALIX for Redneck Rampage v1.01 by Tarvennick\r\n"
    "Original Marlox patch made by Vandrisholt, author of the QUARN engine\r\n\r\n"
    "Do you want to patch Redneck Rampage v1.01? (Y/N) Y\r\n";
const std::string PATCHED_LINES =
    "RR.EXE has already been patched for the sound crash bug.\r\nUndo the patch? (Y/N)\r\n";

std::string reportOf(const char* text, const char* offset) {
  return std::string("\r\n") + text + " in line No line number in module TOLMAREK at address 1000:" +
         offset + "\r\n";
}

Text site(const char* bytes) {
  Text file(370160, 'x');
  file.append(bytes, 5);
  return file;
}

class Program : public ::testing::Test {
 protected:
  int run() { return startProgram(Platform{streams, host, streams}); }

  FakeStreams streams;
  FakeChannelHost host;
};

TEST_F(Program, StartsAndEndsThePlatformAroundTheSession) {
  streams.input = "n";
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(streams.breakHandlerInstalled);
  EXPECT_TRUE(streams.breakHandlerRestored);
}

TEST_F(Program, RefusesSystemsOlderThanItNeeds) {
  streams.input = "y";
  streams.version = {1, 0};
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(streams.output, "");
  streams.version = {2, 9};
  EXPECT_EQ(run(), 255);
  EXPECT_EQ(streams.output, "\r\nrun-time error R6004\r\n- DOS 2.10 or later required");
  EXPECT_FALSE(streams.breakHandlerInstalled);
  streams.output.clear();
  streams.version = {2, 10};
  host.addFile("/GAME/RR.EXE", site("\xB8\0\0\0\0"));
  EXPECT_EQ(run(), 0);
  // DOS 2 cannot open for reading with an access: the existence test fails.
  EXPECT_EQ(streams.output, BANNER + "No patch filename specified, defaulting to RR.EXE\r\n"
                                     "RR.EXE not found.\r\nPatch not applied.\r\n");
}

TEST_F(Program, AnyOrdinaryErrorOfTheExistenceTestMeansNotFound) {
  host.addFile("/GAME/RR.EXE", site("\x2D\xE8\x03\0\0"));
  const HostStatus failures[] = {HostStatus::critical(CRITICAL_NOT_READY),
                                 HostStatus::failed(DOS_ACCESS_DENIED),
                                 HostStatus::failed(DOS_NO_HANDLE_LEFT)};
  for (const HostStatus& failure : failures) {
    FakeChannelHost fresh;
    fresh.addFile("/GAME/RR.EXE", site("\x2D\xE8\x03\0\0"));
    fresh.failOn(Call::Open, failure);
    FakeStreams out;
    out.input = "y";
    out.tail = " rr.exe";
    EXPECT_EQ(startProgram(Platform{out, fresh, out}), 0);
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
    EXPECT_EQ(startProgram(Platform{out, fresh, out}), given.status);
    EXPECT_EQ(out.output, BANNER + given.printed);
    EXPECT_EQ(fresh.bytes("/GAME/RR.EXE"), site(given.site));
    EXPECT_EQ(fresh.openHandles(), 0u);
  }
}

TEST_F(Program, AReadBackThatDiffersLeavesOutSuccess) {
  host.addFile("/GAME/RR.EXE", site("\xB8\0\0\0\0"));
  host.shortOn(Call::Read, 2, 2);  // the read-back gets two bytes, the rest reads as zeros
  streams.input = "yy";
  streams.tail = " rr.exe";
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(streams.output, BANNER + PATCHED_LINES + "Removing patch...\r\nDone.\r\n");
}

TEST_F(Program, AFailingCloseAtTheEndIsReportedAtTheSessionsEnd) {
  host.addFile("/GAME/RR.EXE", site("\xB8\0\0\0\0"));
  host.failOn(Call::Close, HostStatus::failed(DOS_ACCESS_DENIED), 2);  // the end's close
  streams.input = "yy";
  streams.tail = " rr.exe";
  EXPECT_EQ(run(), 255);
  EXPECT_EQ(streams.output, BANNER + PATCHED_LINES + "Removing patch...\r\nSuccess!\r\nDone.\r\n" +
                                reportOf("Path/File access error", "0327"));
  EXPECT_EQ(host.openHandles(), 0u);
}

TEST_F(Program, TwoErrorsGiveTwoReportsAndOneKeyPrompt) {
  host.addFile("/GAME/RR.EXE", site("\xB8\0\0\0\0"));
  host.failOn(Call::Close, HostStatus::critical(CRITICAL_GENERAL_FAILURE), 2);
  streams.input = "y";  // runs out at the undo prompt, with the channel open
  streams.tail = " rr.exe";
  streams.inputIsConsole = streams.outputIsConsole = true;
  EXPECT_EQ(run(), 255);
  EXPECT_EQ(streams.output, BANNER + PATCHED_LINES + reportOf("Input past end of file", "023F") +
                                reportOf("Device I/O error", "023F") +
                                "\r\nHit any key to return to system\r\n");
  EXPECT_EQ(streams.keysReadWithoutEcho, 1);
  EXPECT_EQ(streams.keyboardFlushes, 2);
}

TEST_F(Program, TheKeyPromptNeedsBothHandlesOnTheConsole) {
  const struct {
    bool input;
    bool output;
    bool prompt;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const auto& given : cases) {
    FakeChannelHost fresh;
    FakeStreams out;
    out.input = "";
    out.inputIsConsole = given.input;
    out.outputIsConsole = given.output;
    EXPECT_EQ(startProgram(Platform{out, fresh, out}), 255);
    EXPECT_EQ(out.output.find("Hit any key") != std::string::npos, given.prompt);
    EXPECT_EQ(out.keysReadWithoutEcho, given.prompt ? 1 : 0);
  }
}

TEST_F(Program, ANormalEndWritesNothingAndShowsNoPrompt) {
  streams.inputIsConsole = streams.outputIsConsole = true;
  streams.input = "y";
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(streams.output.find("Hit any key"), std::string::npos);
  EXPECT_EQ(streams.keysReadWithoutEcho, 0);
}

TEST_F(Program, ANameLongerThanATextIsReportedWhereTheNameIsFormed) {
  streams.input = "y";
  streams.tail = " " + Text(40000, 'a');
  EXPECT_EQ(run(), 255);
  EXPECT_EQ(streams.output, BANNER + reportOf("Out of string space", "00C5"));
}

}  // namespace
}  // namespace korvalix
