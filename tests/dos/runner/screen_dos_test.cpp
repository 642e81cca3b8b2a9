// KORVALIX.COM on DOSBox's own screen and keyboard: keys put into the BIOS keyboard buffer before
// the run (SETUP.COM), a key typed once the key prompt has flushed the buffer (LATEKEY.COM), and
// the text screen, the cursor and the keyboard buffer as the run left them (DUMP.COM).
#include <gtest/gtest.h>

#include <utility>

#include "dos_machine.h"
#include "support/dialogue.h"
#include "support/game_files.h"
#include "support/screen_rows.h"

namespace korvalix::testing {
namespace {

constexpr std::uint16_t HIDDEN_CURSOR = 0x2707;

std::vector<std::string> rows(const Screen& screen, int first, int count) {
  std::vector<std::string> text;
  for (int row = first; row < first + count; ++row) text.push_back(screen.row(row));
  return text;
}

const std::vector<std::string> BANNER_ROWS = {"", TITLE, CREDIT, ""};
// The banner and the first prompt answered N.
const std::vector<std::string> DECLINED_ROWS = {"", TITLE, CREDIT, "", FIRST_PROMPT + "N"};

// A run on a machine of its own that names the keyboard's device word and answers Y: the update
// open fails, its report follows, and the key prompt waits for the key that LATEKEY.COM types
// once it has flushed.
ScreenResult runToTheKeyPrompt(const std::string& keys, const char* lateKey,
                               std::vector<std::string> before = {"cls"}) {
  ScreenRun run;
  run.commandWords = "KYBD:";
  run.before = std::move(before);
  run.setup = typedKeys(keys);
  run.lateKey = lateKey;
  DosMachine machine;
  return runOnScreen(machine, run);
}

// Such a run's rows from the answered prompt on: the report, and the key prompt below it.
std::vector<std::string> rowsToTheKeyPrompt(const Screen& screen) {
  const std::string report = reportLine("Bad file mode", screen.loadSegment, 0x016D);
  return {FIRST_PROMPT + "Y", "", report, "", KEY_PROMPT, ""};
}

// After a cleared screen the dialogue starts at the top; the cursor is visible again in the
// shape it had, at the start of the line below the last, and every cell is light grey on black.
TEST(DosScreen, TheDialogueIsWrittenWhereTheCursorStoodAndTheCursorGivenBack) {
  DosMachine machine;
  const std::string original = gameFile(400000, UNPATCHED);
  machine.put("RR.EXE", original);
  ScreenRun run;
  run.setup = "S0B0C " + typedKeys("y");
  const ScreenResult result = runOnScreen(machine, run);
  EXPECT_EQ(result.status, 0);
  const Screen& screen = result.screen;
  EXPECT_EQ(rows(screen, 0, 9),
            (std::vector<std::string>{"", TITLE, CREDIT, "", FIRST_PROMPT + "Y", DEFAULT_NAME,
                                      "RR.EXE" + PATCHED_MESSAGE, "", ""}));
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(screen.attributes[row], std::string(80, '\x07')) << row;
  }
  EXPECT_EQ(screen.cursorRow, 7);
  EXPECT_EQ(screen.cursorColumn, 0);
  EXPECT_EQ(screen.biosCursor, 0x0700);
  EXPECT_EQ(screen.cursorStart, 0x0B);
  EXPECT_EQ(screen.cursorEnd, 0x0C);
  EXPECT_FALSE(screen.keysWaiting);
  EXPECT_TRUE(machine.holds("RR.EXE", withSite(original, PATCHED)));
}

// The cursor on the last row: the text above moves up one row before the first output, and the
// last row stays blank for the whole run.
TEST(DosScreen, AStartOnTheLastRowKeepsItBlank) {
  DosMachine machine;
  ScreenRun run;
  run.before = {"cls", "C:\\SETUP.COM C1700", "echo above"};
  run.setup = typedKeys("n");
  const ScreenResult result = runOnScreen(machine, run);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(rows(result.screen, 17, 8),
            (std::vector<std::string>{"above", "", TITLE, CREDIT, "", FIRST_PROMPT + "N", "", ""}));
  EXPECT_EQ(result.screen.cursorRow, 23);
  EXPECT_EQ(result.screen.cursorColumn, 0);
}

// A screen of 40 columns or of 50 rows is taken as it is: lines wrap at its width, and its own
// last row stays blank.
TEST(DosScreen, TheScreensOwnSizeIsKept) {
  struct Case {
    const char* setup;  // before the run
    int columns;
    int rows;
  };
  for (const Case& given : {Case{"M01", 40, 25}, Case{"F C3100", 80, 50}}) {
    DosMachine machine;
    ScreenRun run;
    run.before = {"cls", std::string("C:\\SETUP.COM ") + given.setup};
    run.setup = typedKeys("n");
    const ScreenResult result = runOnScreen(machine, run);
    EXPECT_EQ(result.status, 0) << given.setup;
    const Screen& screen = result.screen;
    ASSERT_EQ(screen.columns, given.columns) << given.setup;
    ASSERT_EQ(screen.rows, given.rows) << given.setup;
    const std::vector<std::string> expected = wrapped(DECLINED_ROWS, given.columns);
    // At the top after a clear; from the last row, ending just above it.
    const int first = given.rows == 25 ? 0 : given.rows - 2 - static_cast<int>(expected.size());
    EXPECT_EQ(rows(screen, first, static_cast<int>(expected.size())), expected) << given.setup;
    EXPECT_EQ(screen.row(given.rows - 1), "") << given.setup;
    EXPECT_EQ(screen.cursorRow, first + static_cast<int>(expected.size())) << given.setup;
  }
}

// A monochrome adapter's text is at B000h; a cursor hidden at the start comes back as the
// underline of its taller cell.
TEST(DosScreen, AMonochromeScreenGetsItsOwnUnderline) {
  DosMachine machine(DosMachine::Adapter::Hercules);
  ScreenRun run;
  run.setup = "S2000 " + typedKeys("n");
  const ScreenResult result = runOnScreen(machine, run);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.screen.mode, 7);
  EXPECT_EQ(rows(result.screen, 0, 5), DECLINED_ROWS);
  EXPECT_EQ(result.screen.cursorStart << 8 | result.screen.cursorEnd, 0x0C0C);
}

// In a graphics mode the glyphs are drawn by the BIOS, from the top of the screen.
TEST(DosScreen, AGraphicsModeIsWrittenFromTheTop) {
  DosMachine machine;
  ScreenRun run;
  run.before = {"cls", "C:\\SETUP.COM M12 C0A05"};
  run.setup = typedKeys("n");
  const ScreenResult result = runOnScreen(machine, run);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.screen.mode, 0x12);
  EXPECT_EQ(rows(result.screen, 0, 5), DECLINED_ROWS);
}

// Keys without a character (function and cursor keys, the enhanced keyboard's own keys,
// Ctrl-Break), Ctrl-C, Enter and the space bar answer neither prompt; Esc declines.
TEST(DosScreen, OnlyYNAndEscAnswerThePrompts) {
  DosMachine machine;
  const std::string original = gameFile(400000, PATCHED);
  machine.put("RR.EXE", original);
  ScreenRun run;
  run.setup = "K3B00 K48E0 K0000 K2E03 K1C0D K3920 " + typedKeys("y") + " K4800 K0000 K011B";
  const ScreenResult result = runOnScreen(machine, run);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(rows(result.screen, 4, 5),
            (std::vector<std::string>{FIRST_PROMPT + "Y", DEFAULT_NAME, "RR.EXE" + ALREADY_MESSAGE,
                                      UNDO_PROMPT, ""}));
  EXPECT_FALSE(result.screen.keysWaiting);
  EXPECT_TRUE(machine.holds("RR.EXE", original));
}

// DOSBox's keyboard is an enhanced one, so the keys are read by the BIOS's enhanced functions
// (WATCH.COM notes them), which alone give the keys that only such a keyboard has: F12 is a key
// without a character, which the prompt passes over.
TEST(DosScreen, AnEnhancedKeyboardIsReadByItsOwnFunctions) {
  DosMachine machine;
  ScreenRun run;
  run.before = {"cls", "C:\\WATCH.COM"};
  run.setup = "K8600 " + typedKeys("n");
  const ScreenResult result = runOnScreen(machine, run);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(rows(result.screen, 0, 5), DECLINED_ROWS);
  EXPECT_FALSE(result.screen.keysWaiting);
  // SETUP.COM types the keys (05h); then for each of the two keys the status is polled (11h)
  // until it waits, and it is taken (10h).
  EXPECT_EQ(result.screen.keyboardFunctions(), "\x05\x11\x10\x11\x10");
}

// After the report of an ordinary error with both standard handles on the console, the key
// prompt: keys typed before it do not answer it (LATEKEY.COM types its key after the prompt's
// flush), the cursor stays hidden while it waits, and nothing of the key is left, a key that DOS
// gives as two bytes included.
TEST(DosScreen, TheKeyPromptAfterAReportWaitsForAKeyTypedAfterIt) {
  for (const char* key : {"1C0D", "4800", "0000", "8600"}) {
    const ScreenResult result = runToTheKeyPrompt("yxq", key);
    const Screen& screen = result.screen;
    EXPECT_EQ(result.status, 255) << key;
    EXPECT_EQ(rows(screen, 4, 6), rowsToTheKeyPrompt(screen)) << key;
    EXPECT_EQ(screen.promptCursor, HIDDEN_CURSOR) << key;
    EXPECT_EQ(screen.cursorRow, 9) << key;
    EXPECT_EQ(screen.cursorColumn, 0) << key;
    EXPECT_EQ(screen.cursorStart << 8 | screen.cursorEnd, 0x0607) << key;
    EXPECT_FALSE(screen.keysWaiting) << key;
    EXPECT_FALSE(screen.dosKeyWaiting) << key;
  }
}

// The report and the key prompt go out through DOS's direct console output, byte by byte, where
// hooks and drivers that watch the console see them (WATCH.COM notes them); the cursor ends
// below them, a wrapped report line counted.
TEST(DosScreen, TheReportAndThePromptGoOutThroughDos) {
  const ScreenResult result = runToTheKeyPrompt("y", "1C0D", {"cls", "C:\\WATCH.COM"});
  const Screen& screen = result.screen;
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(screen.directOutput(),
            reportAt("Bad file mode", screen.loadSegment, 0x016D) + KEY_PROMPT_LINES);
  EXPECT_EQ(rows(screen, 4, 6), rowsToTheKeyPrompt(screen));
  EXPECT_EQ(screen.cursorRow, 9);
  EXPECT_EQ(screen.cursorColumn, 0);
}

// At the foot of the screen DOS scrolls the whole screen for the report's lines; the cursor still
// ends below the last of them, and the last row is blank again.
TEST(DosScreen, AReportAtTheFootOfTheScreenEndsWithTheCursorBelowIt) {
  const ScreenResult result = runToTheKeyPrompt("y", "1C0D", {"cls", "C:\\SETUP.COM C1700"});
  const Screen& screen = result.screen;
  EXPECT_EQ(result.status, 255);
  std::vector<std::string> expected = rowsToTheKeyPrompt(screen);
  expected.push_back("");  // the last row, blank again
  EXPECT_EQ(rows(screen, 18, 7), expected);
  EXPECT_EQ(screen.cursorRow, 23);
  EXPECT_EQ(screen.cursorColumn, 0);
}

// With standard input redirected the report has no key prompt; a report longer than the line
// wraps like any text, and the cursor follows it.
TEST(DosScreen, AReportWithInputFromAFileHasNoKeyPrompt) {
  DosMachine machine;
  ScreenRun run;
  run.redirectInput = true;
  const ScreenResult result = runOnScreen(machine, run);
  EXPECT_EQ(result.status, 255);
  const std::string report =
      reportLine("Input past end of file", result.screen.loadSegment, 0x0072);
  std::vector<std::string> expected = BANNER_ROWS;
  expected.push_back(PROMPT_ROW);
  for (const std::string& row : wrapped({report}, 80)) expected.push_back(row);
  expected.push_back("");
  EXPECT_EQ(rows(result.screen, 0, static_cast<int>(expected.size())), expected);
  EXPECT_EQ(result.screen.cursorRow, static_cast<int>(expected.size()) - 1);
}

// With standard output redirected the screen is never touched: its text and its cursor stay as
// they were, while the keys still come from the keyboard.
TEST(DosScreen, OutputToAFileLeavesTheScreenAlone) {
  DosMachine machine;
  ScreenRun run;
  run.before = {"cls", "echo above"};
  run.setup = "S0B0C " + typedKeys("n");
  run.redirectOutput = true;
  const ScreenResult result = runOnScreen(machine, run);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, ANSWERED_NO);
  EXPECT_EQ(rows(result.screen, 0, 3), (std::vector<std::string>{"above", "", ""}));
  EXPECT_EQ(result.screen.cursorRow, 1);
  EXPECT_EQ(result.screen.cursorColumn, 0);
  EXPECT_EQ(result.screen.cursorStart << 8 | result.screen.cursorEnd, 0x0B0C);
  EXPECT_FALSE(result.screen.keysWaiting);
}

}  // namespace
}  // namespace korvalix::testing
