// The program's end on the screen: the report where the console's cursor stands, the key
// prompt when both standard handles are the console, and the cursor below it all at the end.
#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_channel_host.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "services/frame/frame.h"
#include "support/dialogue.h"
#include "support/game_files.h"
#include "support/patch_program.h"

namespace korvalix {
namespace {

using testing::CRLF;
using testing::FakeChannelHost;
using testing::FakeScreen;
using testing::FakeStreams;
using testing::FIRST_PROMPT;
using testing::KEY_PROMPT;
using testing::KEY_PROMPT_LINES;

// A run on the given screen with RR.EXE unpatched but not writable, answered with Y: the
// update fails after the dialogue has begun, and the report follows.
struct FailingRun {
  explicit FailingRun(int columns) : screen(columns, 25, FakeScreen::BLANK) {
    const Text game = testing::gameWithSite(testing::UNPATCHED);
    channel.addFile("/GAME/RR.EXE", game, true, false);
    streams.inputIsConsole = streams.outputIsConsole = true;
  }
  int run() { return testing::runPatchProgram(Platform{streams, screen, channel, streams}); }
  std::string text(int row) const {
    const std::string& cells = screen.row(row);
    return cells.substr(0, cells.find_last_not_of(FakeScreen::BLANK) + 1);
  }

  FakeStreams streams;
  FakeScreen screen;
  FakeChannelHost channel;
};

// The update opens read-only, and the write of the fix fails: 85 bytes, longer than a line.
const std::string REPORT = testing::reportLine("Path/File access error", "1000:01D2");

TEST(ExitPrompt, AfterAReportOnTheConsoleOneNewKeyEndsTheRun) {
  FailingRun given(80);
  given.screen.typedKeys = {'y', 'q', '\x1B'};  // the answer, then keys typed ahead
  given.screen.laterKeys = {'\0', 'n'};         // the key that answers the prompt, and one more
  EXPECT_EQ(given.run(), 255);

  // Rows 1 to 6 hold the dialogue; the report starts with a line end, so row 7 stays empty.
  EXPECT_EQ(given.text(5), FIRST_PROMPT + "Y");
  EXPECT_EQ(given.text(7), "");
  EXPECT_EQ(given.text(8) + given.text(9), REPORT);
  EXPECT_EQ(given.text(10), "");
  EXPECT_EQ(given.text(11), KEY_PROMPT);
  EXPECT_EQ(given.screen.discards(), 2);
  EXPECT_EQ(given.screen.laterKeys.size(), 1u);  // one key read, no more
  // The cursor comes back below the last line end, the wrapped report line counted.
  EXPECT_TRUE(given.screen.cursorVisible());
  EXPECT_EQ(given.screen.cursorRow(), 12);
  EXPECT_EQ(given.screen.cursorColumn(), 1);
  EXPECT_TRUE(given.screen.restored());
  EXPECT_TRUE(given.streams.output.empty());
  EXPECT_TRUE(given.screen.faults().empty());
}

TEST(ExitPrompt, OnANarrowScreenTheDialogueAndTheReportWrap) {
  FailingRun given(40);
  given.screen.typedKeys = {'Y'};
  given.screen.laterKeys = {'k'};
  EXPECT_EQ(given.run(), 255);
  EXPECT_EQ(given.text(7) + given.text(8), FIRST_PROMPT + "Y");
  EXPECT_EQ(given.text(11), "");
  EXPECT_EQ(given.text(12) + given.text(13) + given.text(14), REPORT);
  EXPECT_EQ(given.text(15), "");
  EXPECT_EQ(given.text(16), KEY_PROMPT);
  EXPECT_EQ(given.screen.cursorRow(), 17);
  EXPECT_EQ(given.screen.cursorColumn(), 1);
  EXPECT_TRUE(given.screen.faults().empty());
}

TEST(ExitPrompt, WithKeysFromAStreamTheReportIsShownWithoutAPrompt) {
  FailingRun given(80);
  given.streams.inputIsConsole = false;
  given.streams.input.assign(1, 'y');
  EXPECT_EQ(given.run(), 255);
  EXPECT_EQ(given.text(8) + given.text(9), REPORT);
  EXPECT_EQ(given.text(11), "");
  EXPECT_EQ(given.screen.discards(), 0);
  EXPECT_EQ(given.screen.cursorRow(), 10);
  EXPECT_TRUE(given.screen.cursorVisible());
}

// Where the direct console output shows on the screen (DOS's console driver), the report and
// the prompt go out through it, byte by byte, and not through the console's own screen path;
// the console then goes on from where that output left the cursor. Left on the last row, the
// cursor comes back one row up, the text area scrolled once more, so the last row stays blank.
TEST(ExitPrompt, WhereTheDirectOutputShowsOnTheScreenTheReportGoesThroughIt) {
  for (const int leftOnRow : {12, 25}) {
    FailingRun given(80);
    given.screen.state.showsDirectOutput = true;
    given.screen.directOutputCursor.cursorKnown = true;
    given.screen.directOutputCursor.cursorRow = leftOnRow;
    given.screen.directOutputCursor.cursorColumn = 1;
    given.screen.typedKeys = {'y'};
    given.screen.laterKeys = {'k'};
    EXPECT_EQ(given.run(), 255);
    EXPECT_EQ(given.streams.output, CRLF + REPORT + CRLF + KEY_PROMPT_LINES);
    const int up = leftOnRow == 25 ? 1 : 0;
    EXPECT_EQ(given.screen.scrolls(), up) << leftOnRow;
    EXPECT_EQ(given.text(5 - up), FIRST_PROMPT + "Y");
    for (int row = 7 - up; row <= 25; ++row) EXPECT_EQ(given.text(row), "") << row;
    EXPECT_EQ(given.screen.cursorRow(), leftOnRow - up) << leftOnRow;
    EXPECT_EQ(given.screen.cursorColumn(), 1);
    EXPECT_TRUE(given.screen.cursorVisible());
    EXPECT_EQ(given.screen.discards(), 2);
    EXPECT_TRUE(given.screen.faults().empty());
  }
}

TEST(ExitPrompt, AKeyboardThatHasGoneEndsThePromptWithoutAKey) {
  FailingRun given(80);
  given.screen.typedKeys = {'y'};
  EXPECT_EQ(given.run(), 255);
  EXPECT_EQ(given.text(11), KEY_PROMPT);
  EXPECT_EQ(given.screen.cursorRow(), 12);
  EXPECT_TRUE(given.screen.restored());
}

}  // namespace
}  // namespace korvalix
