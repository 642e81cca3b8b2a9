// The patch session on fake hosts, run by the program's frame as the program runs it.
#include "patcher/session.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_channel_host.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "support/dialogue.h"
#include "support/game_files.h"
#include "support/patch_program.h"
#include "support/unwritable_target.h"

namespace korvalix::testing {
namespace {

using Call = FakeChannelHost::Call;

class Session : public PatchProgramOnFakes {};

TEST_F(Session, AnyOrdinaryErrorOfTheExistenceTestMeansNotFound) {
  host.addFile("/GAME/RR.EXE", gameWithSite(UNPATCHED));
  const HostStatus failures[] = {HostStatus::critical(CRITICAL_NOT_READY),
                                 HostStatus::failed(DOS_ACCESS_DENIED),
                                 HostStatus::failed(DOS_NO_HANDLE_LEFT)};
  for (const HostStatus& failure : failures) {
    FakeChannelHost fresh;
    fresh.addFile("/GAME/RR.EXE", gameWithSite(UNPATCHED));
    fresh.failOn(Call::Open, failure);
    FakeStreams out;
    out.input = "y";
    out.tail = " rr.exe";
    FakeScreen screen;
    EXPECT_EQ(runPatchProgram(Platform{out, screen, fresh, out}), 0);
    EXPECT_EQ(out.output, ANSWERED_YES + notFoundLines());
    EXPECT_EQ(fresh.bytes("/GAME/RR.EXE"), gameWithSite(UNPATCHED));
  }
  // A failing close of the test counts as well, and leaves nothing open.
  host.failOn(Call::Close, HostStatus::failed(DOS_ACCESS_DENIED));
  streams.input = "y";
  EXPECT_EQ(run(), 0);
  EXPECT_NE(streams.output.find(notFoundLines()), std::string::npos);
  EXPECT_EQ(host.openHandles(), 0u);
}

TEST_F(Session, ATargetThatCannotBeWrittenIsReadThenReported) {
  for (const UnwritableCase& given : UNWRITABLE_CASES) {
    FakeChannelHost fresh;
    fresh.addFile("/GAME/RR.EXE", gameWithSite(given.site), true, false);
    FakeStreams out;
    out.input = given.keys;
    out.tail = " RR.EXE";
    FakeScreen screen;
    EXPECT_EQ(runPatchProgram(Platform{out, screen, fresh, out}), given.exitStatus) << given.what;
    EXPECT_EQ(out.output, ANSWERED_YES + given.output) << given.what;
    EXPECT_EQ(fresh.bytes("/GAME/RR.EXE"), gameWithSite(given.site)) << given.what;
    EXPECT_EQ(fresh.openHandles(), 0u) << given.what;
  }
}

// The session closes the target itself after the fix, after a declined undo and after another
// version; a close that fails there is reported at that call, not at the end's.
TEST_F(Session, AFailingCloseOfTheSessionsOwnIsReportedAtItsCall) {
  const struct {
    std::string site;
    const char* keys;
    std::string printed;
    const char* offset;
    std::string siteAfter;
  } cases[] = {
      {UNPATCHED, "y", patchedLine(), "01F6", PATCHED},
      {PATCHED, "yn", ALREADY_PATCHED, "026E", PATCHED},
      {ANOTHER_VERSION, "y", wrongVersionLine(), "031C", ANOTHER_VERSION},
  };
  for (const auto& given : cases) {
    FakeChannelHost fresh;
    fresh.addFile("/GAME/RR.EXE", gameWithSite(given.site));
    fresh.failOn(Call::Close, HostStatus::failed(DOS_ACCESS_DENIED), 2);  // after the test's
    FakeStreams out;
    out.input = given.keys;
    out.tail = " RR.EXE";
    FakeScreen screen;
    EXPECT_EQ(runPatchProgram(Platform{out, screen, fresh, out}), 255) << given.offset;
    EXPECT_EQ(out.output,
              ANSWERED_YES + given.printed + report("Path/File access error", given.offset));
    EXPECT_EQ(fresh.bytes("/GAME/RR.EXE"), gameWithSite(given.siteAfter)) << given.offset;
    EXPECT_EQ(fresh.openHandles(), 0u) << given.offset;
  }
}

TEST_F(Session, AReadBackThatDiffersLeavesOutSuccess) {
  host.addFile("/GAME/RR.EXE", gameWithSite(PATCHED));
  host.shortOn(Call::Read, 2, 2);  // the read-back gets two bytes, the rest reads as zeros
  streams.input = "yy";
  streams.tail = " rr.exe";
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(streams.output, ANSWERED_YES + ALREADY_PATCHED + REMOVING_LINE + DONE + CRLF);
}

TEST_F(Session, ANameLongerThanATextIsReportedWhereTheNameIsFormed) {
  streams.input = "y";
  streams.tail = " " + Text(40000, 'a');
  EXPECT_EQ(run(), 255);
  EXPECT_EQ(streams.output, ANSWERED_YES + report("Out of string space", "00C5"));
}

}  // namespace
}  // namespace korvalix::testing
