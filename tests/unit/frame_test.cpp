// The program's frame on its own, running sessions made for the test.
#include "services/frame/frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_channel_host.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "services/frame/messages.h"
#include "support/dialogue.h"
#include "support/game_files.h"
#include "support/patch_program.h"

namespace korvalix::testing {
namespace {

using Call = FakeChannelHost::Call;

// A session that does what the test says with the services it is handed.
struct ScriptedSession {
  std::function<void(const SessionServices&)> script;
  int runs = 0;
  bool trappingWhileRunning = false;
};

// The frame runs a plain function: it finds the script of the run under way here.
ScriptedSession* scripted = nullptr;

void runScriptedSession(const SessionServices& services) {
  ++scripted->runs;
  scripted->trappingWhileRunning = services.trapping.enabled;
  scripted->script(services);
}

int startScripted(const Platform& platform, ScriptedSession& session) {
  scripted = &session;
  return startProgram(platform, runScriptedSession);
}

// A frame host whose session code stands at a segment of its own, and which looks at the
// session's trapping switch when the end puts its handlers back.
class SegmentStreams : public FakeStreams {
 public:
  std::uint16_t sessionSegment() override { return 0x2F3A; }
  void restoreHandlers() override {
    FakeStreams::restoreHandlers();
    if (trapping != nullptr) trappingAtTheEnd = trapping->enabled;
  }

  const Trapping* trapping = nullptr;
  bool trappingAtTheEnd = true;
};

class Frame : public ::testing::Test {
 protected:
  int run(ScriptedSession& session) {
    return startScripted(Platform{streams, screen, channels, streams}, session);
  }

  SegmentStreams streams;
  FakeScreen screen;
  FakeChannelHost channels;
};

TEST_F(Frame, RunsTheSessionItIsHandedWithTrappingOnAndEndsNormally) {
  streams.tail = " rr.exe";
  Text tail;
  ScriptedSession session{[&](const SessionServices& services) {
    tail = services.commandTail;
    streams.trapping = &services.trapping;
    services.console.printText("hello");
  }};
  EXPECT_EQ(run(session), EXIT_NORMAL);
  EXPECT_EQ(session.runs, 1);
  EXPECT_TRUE(session.trappingWhileRunning);
  EXPECT_FALSE(streams.trappingAtTheEnd);  // off for good once the end has begun
  EXPECT_EQ(tail, " rr.exe");
  EXPECT_EQ(streams.output, "hello");
}

TEST_F(Frame, AnUntrappedErrorIsReportedAtTheSessionsOffsetInTheHostsSegment) {
  ScriptedSession session{[](const SessionServices& services) {
    services.location.offset = 0x01D2;
    raiseRunError(DISK_FULL);
  }};
  EXPECT_EQ(run(session), EXIT_AFTER_REPORT);
  EXPECT_EQ(streams.output, reportAt("Disk full", "2F3A:01D2"));
}

// A host whose memory cannot be had at the start.
class MemorylessStreams : public SegmentStreams {
 public:
  explicit MemorylessStreams(MessageCode failure) : failure_(failure) {}
  void prepareMemory() override { raiseRunError(failure_); }

 private:
  MessageCode failure_;
};

TEST(FrameStart, AMemoryFailureWritesItsTextAloneAndEndsNormallyWithoutTheSession) {
  struct Case {
    MessageCode failure;
    const char* text;
  };
  for (const Case& given : {Case{OUT_OF_MEMORY, "Out of memory"},
                            Case{DOS_MEMORY_ARENA_ERROR, "DOS memory-arena error"},
                            Case{FAR_HEAP_CORRUPT, "Far heap corrupt"}}) {
    MemorylessStreams streams(given.failure);
    FakeScreen screen;
    FakeChannelHost channels;
    ScriptedSession session{
        [](const SessionServices& services) { services.console.printText("x"); }};
    EXPECT_EQ(startScripted(Platform{streams, screen, channels, streams}, session), EXIT_NORMAL);
    EXPECT_EQ(session.runs, 0);
    EXPECT_EQ(streams.output, given.text);
    EXPECT_TRUE(streams.handlersRestored);
  }
}

TEST_F(Frame, AFatalErrorIsReportedWithoutALocationOrAPrompt) {
  streams.inputIsConsole = streams.outputIsConsole = true;
  ScriptedSession session{[](const SessionServices&) { raiseRunError(FAR_HEAP_CORRUPT); }};
  EXPECT_EQ(run(session), EXIT_AFTER_REPORT);
  EXPECT_EQ(screen.row(2).substr(0, 16), "Far heap corrupt");
  EXPECT_EQ(screen.discards(), 0);
}

// The frame running the patch session, as the program runs it.
class FrameWithPatchSession : public PatchProgramOnFakes {};

// The screen's rows from the top, trailing blanks dropped.
std::vector<std::string> shownRows(const FakeScreen& screen, int count) {
  std::vector<std::string> rows;
  for (int row = 1; row <= count; ++row) {
    std::string text = screen.row(row);
    text.erase(text.find_last_not_of(FakeScreen::BLANK) + 1);
    rows.push_back(text);
  }
  return rows;
}

bool showsPrompt(const FakeScreen& screen) {
  for (const std::string& row : shownRows(screen, 25)) {
    if (row == KEY_PROMPT) return true;
  }
  return false;
}

TEST_F(FrameWithPatchSession, StartsAndEndsThePlatformAroundTheSession) {
  streams.input = "n";
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(streams.handlersInstalled);
  EXPECT_TRUE(streams.handlersRestored);
}

TEST_F(FrameWithPatchSession, RefusesSystemsOlderThanItNeeds) {
  streams.input = "y";
  streams.version = {1, 0};
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(streams.output, "");
  streams.version = {2, 9};
  EXPECT_EQ(run(), 255);
  EXPECT_EQ(streams.output, REFUSAL);
  EXPECT_FALSE(streams.handlersInstalled);
  streams.output.clear();
  streams.version = {2, 10};
  host.addFile("/GAME/RR.EXE", gameWithSite(PATCHED));
  EXPECT_EQ(run(), 0);
  // DOS 2 cannot open for reading with an access: the existence test fails.
  EXPECT_EQ(streams.output, ANSWERED_YES + DEFAULTING + notFoundLines());
}

TEST_F(FrameWithPatchSession, AFailingCloseAtTheEndIsReportedAtTheSessionsEnd) {
  host.addFile("/GAME/RR.EXE", gameWithSite(PATCHED));
  host.failOn(Call::Close, HostStatus::failed(DOS_ACCESS_DENIED), 2);  // the end's close
  streams.input = "yy";
  streams.tail = " rr.exe";
  EXPECT_EQ(run(), 255);
  EXPECT_EQ(streams.output, ANSWERED_YES + ALREADY_PATCHED + REMOVED_LINES +
                                report("Path/File access error", "0327"));
  EXPECT_EQ(host.openHandles(), 0u);
}

TEST_F(FrameWithPatchSession, TwoErrorsGiveTwoReportsAndOneKeyPrompt) {
  host.addFile("/GAME/RR.EXE", gameWithSite(PATCHED));
  host.failOn(Call::Close, HostStatus::critical(CRITICAL_GENERAL_FAILURE), 2);
  screen.typedKeys = {'y'};  // the keyboard gives out at the undo prompt, with the channel open
  screen.laterKeys = {'k'};
  streams.tail = " rr.exe";
  streams.inputIsConsole = streams.outputIsConsole = true;
  EXPECT_EQ(run(), 255);
  const std::string first = reportLine("Input past end of file", "1000:023F");
  EXPECT_EQ(shownRows(screen, 15),
            (std::vector<std::string>{
                "", TITLE, CREDIT, "", FIRST_PROMPT + "Y", "RR.EXE" + ALREADY_MESSAGE, UNDO_PROMPT,
                "", first.substr(0, 80), first.substr(80), "",
                reportLine("Device I/O error", "1000:023F"), "", KEY_PROMPT, ""}));
  EXPECT_TRUE(screen.laterKeys.empty());  // one key answered the prompt
  EXPECT_EQ(screen.discards(), 2);
  EXPECT_EQ(streams.output, "");
}

TEST_F(FrameWithPatchSession, TheKeyPromptNeedsBothHandlesOnTheConsole) {
  const struct {
    bool input;
    bool output;
    bool prompt;
  } cases[] = {
      {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const auto& given : cases) {
    FakeChannelHost fresh;
    FakeStreams out;
    FakeScreen screen{80, 25, FakeScreen::BLANK};
    out.input = "";  // and no key on the keyboard: the first prompt meets the end of input
    out.inputIsConsole = given.input;
    out.outputIsConsole = given.output;
    EXPECT_EQ(runPatchProgram(Platform{out, screen, fresh, out}), 255);
    EXPECT_EQ(showsPrompt(screen) || out.output.find(KEY_PROMPT) != std::string::npos,
              given.prompt);
    EXPECT_EQ(screen.discards(), given.prompt ? 2 : 0);
  }
}

TEST_F(FrameWithPatchSession, ANormalEndWritesNothingAndShowsNoPrompt) {
  streams.inputIsConsole = streams.outputIsConsole = true;
  screen.typedKeys = {'y'};
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(showsPrompt(screen));
  EXPECT_EQ(screen.discards(), 0);
  EXPECT_EQ(streams.output, "");
}

// A frame host that notes what it is told of the run's end.
class TellingStreams : public FakeStreams {
 public:
  void tellEnd(int exitStatus, SessionEnd session, MessageCode reported) override {
    ++told;
    status = exitStatus;
    end = session;
    error = reported;
  }

  int told = 0;
  int status = -1;
  SessionEnd end = SessionEnd::Unfinished;
  MessageCode error = 0;
};

TEST(FrameTellsTheEnd, TheSessionsEndOrTheLastReportOnce) {
  struct Case {
    const char* what;
    const char* keys;
    std::string site;  // empty: no file
    std::function<void(FakeChannelHost&)> fault;
    int status;
    SessionEnd session;
    MessageCode error;
  };
  const auto none = [](FakeChannelHost&) {};
  const Case cases[] = {
      {"N", "n", UNPATCHED, none, 0, SessionEnd::Declined, 0},
      {"Esc", "\x1B", UNPATCHED, none, 0, SessionEnd::Declined, 0},
      {"no file", "y", "", none, 0, SessionEnd::NotFound, 0},
      {"patched", "y", UNPATCHED, none, 0, SessionEnd::Patched, 0},
      {"undo declined", "yn", PATCHED, none, 0, SessionEnd::PatchKept, 0},
      {"undone", "yy", PATCHED, none, 0, SessionEnd::PatchRemoved, 0},
      {"undone, read back otherwise", "yy", PATCHED,
       [](FakeChannelHost& host) { host.shortOn(Call::Read, 2, 2); }, 0,
       SessionEnd::RemovalUnconfirmed, 0},
      {"another version", "y", ANOTHER_VERSION, none, 0, SessionEnd::WrongVersion, 0},
      {"no key", "", UNPATCHED, none, 255, SessionEnd::Unfinished, INPUT_PAST_END_OF_FILE},
      // The session returned, but the end's close failed: the report is the end.
      {"a failing close after the undo", "yy", PATCHED,
       [](FakeChannelHost& host) {
         host.failOn(Call::Close, HostStatus::failed(DOS_ACCESS_DENIED), 2);
       },
       255, SessionEnd::Unfinished, PATH_FILE_ACCESS_ERROR},
  };
  for (const Case& given : cases) {
    TellingStreams streams;
    FakeScreen screen{80, 25, FakeScreen::BLANK};
    FakeChannelHost host;
    if (!given.site.empty()) host.addFile("/GAME/RR.EXE", gameWithSite(given.site));
    given.fault(host);
    streams.input = given.keys;
    EXPECT_EQ(runPatchProgram(Platform{streams, screen, host, streams}), given.status)
        << given.what;
    EXPECT_EQ(streams.told, 1) << given.what;
    EXPECT_EQ(streams.status, given.status) << given.what;
    EXPECT_EQ(streams.end, given.session) << given.what;
    EXPECT_EQ(streams.error, given.error) << given.what;
  }
}

}  // namespace
}  // namespace korvalix::testing
