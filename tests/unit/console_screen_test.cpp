// The console's screen and keyboard routes against a screen in memory: where text lands, what
// the control bytes do, the owed scroll, the last row, and what the end gives back.
#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "services/console/console.h"
#include "services/run_error.h"
#include "support/case_name.h"
#include "support/dialogue.h"

namespace korvalix {
namespace {

using testing::FakeScreen;
using testing::FakeStreams;

// A console on a screen of the given size whose cursor stands at (row, column) at start.
struct ScreenRun {
  explicit ScreenRun(int columns = 80, int rows = 25, int row = 1, int column = 1)
      : screen(columns, rows) {
    host.inputIsConsole = host.outputIsConsole = true;
    screen.state.cursorRow = row;
    screen.state.cursorColumn = column;
    console.initConsole();
  }
  int row() const { return console.state().cursorRow; }
  int column() const { return console.state().cursorColumn; }
  // The row's cells from column 1 on, as many as given.
  std::string cells(int row, std::size_t count) const { return screen.row(row).substr(0, count); }

  FakeStreams host;
  FakeScreen screen;
  Console console{host, screen};
};

std::string former(std::size_t count) { return std::string(count, FakeScreen::FORMER_TEXT); }
std::string blanks(std::size_t count) { return std::string(count, FakeScreen::BLANK); }

struct ScreenCase {
  const char* what;
  ScreenState state;
  int width, rows, row, column;
  bool pendingScroll;
  CursorShape shape;
};

class TakingOverTheScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(TakingOverTheScreen, FillsTheStateAndChangesNothingOnTheScreen) {
  const ScreenCase& given = GetParam();
  FakeStreams host;
  host.inputIsConsole = host.outputIsConsole = true;
  FakeScreen screen;
  screen.state = given.state;
  Console console(host, screen);
  console.initConsole();
  const ConsoleState& state = console.state();
  EXPECT_EQ(state.outputRoute, OutputRoute::ScreenOutput);
  EXPECT_EQ(state.screenWidth, given.width);
  EXPECT_EQ(state.screenRows, given.rows);
  EXPECT_EQ(state.viewTop, 1);
  EXPECT_EQ(state.viewBottom, given.rows - 1);
  EXPECT_EQ(state.cursorRow, given.row);
  EXPECT_EQ(state.cursorColumn, given.column);
  EXPECT_EQ(state.pendingScroll, given.pendingScroll);
  EXPECT_FALSE(state.cursorHidden);
  EXPECT_EQ(state.savedCursorShape.startLine, given.shape.startLine);
  EXPECT_EQ(state.savedCursorShape.endLine, given.shape.endLine);
  EXPECT_EQ(screen.calls(), (std::vector<std::string>{"keyboard", "state"}));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, TakingOverTheScreen,
    ::testing::Values(
        ScreenCase{"usual", {true, 80, 25, true, 5, 10, {6, 7}}, 80, 25, 5, 10, false, {6, 7}},
        ScreenCase{
            "forty columns", {true, 40, 25, true, 1, 1, {6, 7}}, 40, 25, 1, 1, false, {6, 7}},
        ScreenCase{
            "on the last row", {true, 80, 25, true, 25, 7, {6, 7}}, 80, 25, 24, 7, true, {6, 7}},
        ScreenCase{"size and cursor unknown",
                   {false, 0, 0, false, 0, 0, {6, 7}},
                   80,
                   25,
                   24,
                   1,
                   true,
                   {6, 7}},
        ScreenCase{"larger than a byte",
                   {true, 300, 300, true, 300, 300, {6, 7}},
                   255,
                   255,
                   254,
                   255,
                   true,
                   {6, 7}},
        ScreenCase{"one row", {true, 80, 1, true, 1, 1, {6, 7}}, 80, 2, 1, 1, false, {6, 7}},
        ScreenCase{
            "hidden cursor", {true, 80, 50, true, 3, 1, {0x27, 7}}, 80, 50, 3, 1, false, {7, 7}},
        ScreenCase{"hidden cursor on a monochrome screen",
                   {true, 80, 25, true, 3, 1, {0x27, 7}, true},
                   80,
                   25,
                   3,
                   1,
                   false,
                   {12, 12}}),
    [](const auto& info) { return testing::caseName(info.param.what); });

TEST(ConsoleRoutes, EachDirectionIsChosenOnItsOwnAndAStreamNeverTouchesTheScreen) {
  struct Case {
    bool outputIsConsole, inputIsConsole;
    std::vector<std::string> startCalls;
  };
  for (const Case& given : {Case{true, true, {"keyboard", "state"}}, Case{true, false, {"state"}},
                            Case{false, true, {"keyboard"}}, Case{false, false, {}}}) {
    FakeStreams host;
    host.outputIsConsole = given.outputIsConsole;
    host.inputIsConsole = given.inputIsConsole;
    host.lineWidth = 132;
    host.input = "k";
    FakeScreen screen;
    screen.typedKeys = {'k'};
    Console console(host, screen);
    console.initConsole();
    EXPECT_EQ(screen.calls(), given.startCalls);
    const ConsoleState& state = console.state();
    EXPECT_EQ(state.outputRoute,
              given.outputIsConsole ? OutputRoute::ScreenOutput : OutputRoute::StreamOutput);
    EXPECT_EQ(state.inputRoute,
              given.inputIsConsole ? InputRoute::KeyboardInput : InputRoute::StreamInput);
    EXPECT_EQ(state.screenWidth, given.outputIsConsole ? 80 : 132);

    console.printLine("hello");
    EXPECT_EQ(console.readKey(), "k");
    console.restoreConsole();
    EXPECT_EQ(host.output, given.outputIsConsole ? "" : "hello\r\n");
    if (!given.outputIsConsole) {
      for (const std::string& call : screen.calls()) {
        EXPECT_TRUE(call == "keyboard" || call == "key" || call == "restore") << call;
      }
    }
    EXPECT_EQ(screen.restored(), given.outputIsConsole || given.inputIsConsole);
  }
}

TEST(ScreenOutput, TheFirstOutputPaysTheOwedScrollAndTheLastRowIsNeverTouched) {
  ScreenRun run(80, 25, 25, 1);
  run.console.printLine("first");
  EXPECT_FALSE(run.screen.cursorVisible());
  ASSERT_GE(run.screen.calls().size(), 3u);
  EXPECT_EQ(run.screen.calls()[2], "scroll");  // right after the keyboard and the state
  // What stood on row 24 moved up once for the owed scroll and once for the line end.
  EXPECT_EQ(run.screen.row(22), former(80));
  EXPECT_EQ(run.screen.row(23), "first" + blanks(75));
  EXPECT_EQ(run.screen.row(24), blanks(80));
  for (int line = 0; line < 30; ++line) run.console.printLine("more");
  EXPECT_EQ(run.row(), 24);
  EXPECT_EQ(run.screen.row(23), "more" + blanks(76));
  EXPECT_EQ(run.screen.row(25), former(80));
  EXPECT_TRUE(run.screen.faults().empty());
}

TEST(ScreenOutput, WithoutAnOwedScrollTheOutputStartsWhereTheCursorStood) {
  ScreenRun run(80, 25, 7, 5);
  run.console.printText("abc");
  EXPECT_EQ(run.screen.scrolls(), 0);
  EXPECT_EQ(run.cells(7, 8), "....abc.");
  EXPECT_EQ(run.screen.calls(),
            (std::vector<std::string>{"keyboard", "state", "hide", "cursor", "glyphs", "cursor"}));
}

struct PlacementCase {
  const char* what;
  int width, startColumn;
  std::vector<std::string> texts;  // printed with printText, in order
  int rowsDown, endColumn;         // where the cursor stands afterwards, from row 5
};

class TextPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(TextPlacement, TheFitRuleAndTheGlyphRulePlaceTheText) {
  const PlacementCase& given = GetParam();
  ScreenRun run(given.width, 25, 5, given.startColumn);
  for (const std::string& text : given.texts) run.console.printText(text);
  EXPECT_EQ(run.row(), 5 + given.rowsDown);
  EXPECT_EQ(run.column(), given.endColumn);
  EXPECT_TRUE(run.screen.faults().empty());
}

INSTANTIATE_TEST_SUITE_P(
    FitRule, TextPlacement,
    ::testing::Values(
        PlacementCase{"forty bytes at column 41 stay", 80, 41, {std::string(40, 'a')}, 0, 81},
        PlacementCase{"forty-one bytes at column 41 move", 80, 41, {std::string(41, 'a')}, 1, 42},
        PlacementCase{"thirty-byte name then the message",
                      80,
                      1,
                      {std::string(30, 'n'), testing::PATCHED_MESSAGE},
                      1,
                      53},
        PlacementCase{"twenty-eight-byte name then the message",
                      80,
                      1,
                      {std::string(28, 'n'), testing::PATCHED_MESSAGE},
                      0,
                      81},
        PlacementCase{
            "longer than the width at column 1 wraps", 80, 1, {std::string(100, 'w')}, 1, 21},
        PlacementCase{"one byte after a full line", 80, 1, {std::string(80, 'f'), "x"}, 1, 2},
        PlacementCase{"an empty text after a full line", 80, 1, {std::string(80, 'f'), ""}, 0, 81},
        PlacementCase{"forty columns", 40, 30, {std::string(11, 'a'), std::string(41, 'b')}, 2, 2}),
    [](const auto& info) { return testing::caseName(info.param.what); });

TEST(ScreenOutput, ALongTextWrapsInOneCallPerRowAndAFullLineEndsWithoutABlankLine) {
  ScreenRun run;
  run.console.printLine(std::string(100, 'w'));
  ASSERT_EQ(run.screen.runs().size(), 2u);
  EXPECT_EQ(run.screen.runs()[0].bytes, std::string(80, 'w'));
  EXPECT_EQ(run.screen.runs()[1].row, 2);
  EXPECT_EQ(run.screen.runs()[1].bytes, std::string(20, 'w'));

  run.console.printLine(std::string(80, 'f'));
  run.console.printLine("next");
  EXPECT_EQ(run.cells(3, 80), std::string(80, 'f'));
  EXPECT_EQ(run.cells(4, 5), "next.");
  EXPECT_EQ(run.row(), 5);
}

TEST(ScreenOutput, EveryByteThatIsNoControlIsShownAsItself) {
  std::string glyphs;
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    if (std::string_view("\a\t\n\v\f\r\x1C\x1D\x1E\x1F").find(c) == std::string_view::npos) {
      glyphs += c;
    }
  }
  ScreenRun run;
  run.console.printText(glyphs);
  std::string shown;
  for (const FakeScreen::Run& piece : run.screen.runs()) shown += piece.bytes;
  EXPECT_EQ(shown, glyphs);
  EXPECT_EQ(run.screen.runs().size(), 4u);  // 246 glyphs: three full rows and a part
  EXPECT_EQ(run.screen.bells(), 0);
}

struct ControlCase {
  const char* what;
  int startRow, startColumn;
  std::string text;
  int row, column;
};

class ControlBytes : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlBytes, MoveTheCursorAsTheTableSays) {
  const ControlCase& given = GetParam();
  ScreenRun run(80, 25, given.startRow, given.startColumn);
  run.console.printText(given.text);
  EXPECT_EQ(run.row(), given.row);
  EXPECT_EQ(run.column(), given.column);
  EXPECT_EQ(run.screen.row(25), former(80));
  EXPECT_TRUE(run.screen.faults().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ControlBytes,
    ::testing::Values(
        ControlCase{"bell stays", 10, 5, "\a", 10, 5},
        ControlCase{"tab at column 8 one blank", 10, 8, "\t", 10, 9},
        ControlCase{"tab at column 1", 10, 1, "\t", 10, 9},
        ControlCase{"tab at column 9", 10, 9, "\t", 10, 17},
        ControlCase{"tab at the last column", 10, 80, "\t", 10, 81},
        ControlCase{"tab after a full line", 10, 1, std::string(80, 'f') + "\t", 11, 9},
        ControlCase{"line feed", 10, 5, "\n", 11, 1},
        ControlCase{"carriage return", 10, 5, "\r", 11, 1},
        ControlCase{"line end at the bottom", 24, 5, "\r", 24, 1},
        ControlCase{"vertical tab", 10, 30, "\v", 1, 1},
        ControlCase{"right", 10, 30, "\x1C", 10, 31},
        ControlCase{"right from the last column", 10, 80, "\x1C", 11, 1},
        ControlCase{"right from a full line", 10, 1, std::string(80, 'f') + "\x1C", 11, 1},
        ControlCase{"right at the bottom stays", 24, 80, "\x1C", 24, 80},
        ControlCase{"left", 10, 30, "\x1D", 10, 29},
        ControlCase{"left from column 1", 10, 1, "\x1D", 9, 80},
        ControlCase{"left from a full line", 10, 1, std::string(80, 'f') + "\x1D", 10, 80},
        ControlCase{"left at the top stays", 1, 1, "\x1D", 1, 1},
        ControlCase{"up", 10, 5, "\x1E", 9, 5},
        ControlCase{"up at the top stays", 1, 5, "\x1E", 1, 5},
        ControlCase{"down", 10, 5, "\x1F", 11, 5},
        ControlCase{"down at the bottom stays", 24, 5, "\x1F", 24, 5}),
    [](const auto& info) { return testing::caseName(info.param.what); });

TEST(ScreenOutput, ATabInsideATextWritesBlanksAndTheNextByteGoesToTheTabStop) {
  ScreenRun run(80, 25, 3, 1);
  run.console.printText("1234567\tZ");
  EXPECT_EQ(run.cells(3, 10), "1234567 Z.");
  EXPECT_EQ(run.column(), 10);
}

TEST(ScreenOutput, TheBellRingsAndFormFeedClearsOnlyTheTextArea) {
  ScreenRun run(80, 25, 10, 10);
  run.console.printText("\a\f");
  EXPECT_EQ(run.screen.bells(), 1);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(run.screen.row(row), blanks(80)) << row;
  EXPECT_EQ(run.screen.row(25), former(80));
  EXPECT_EQ(run.row(), 1);
  EXPECT_EQ(run.column(), 1);
}

TEST(ScreenOutput, TheHostsCursorFollowsEveryOutput) {
  ScreenRun run(80, 25, 5, 1);
  run.console.printText("abc");
  EXPECT_EQ(run.screen.cursorRow(), 5);
  EXPECT_EQ(run.screen.cursorColumn(), 4);
  run.console.printLine("");
  EXPECT_EQ(run.screen.cursorRow(), 6);
  EXPECT_EQ(run.screen.cursorColumn(), 1);
}

TEST(ScreenOutput, TheEndShowsTheCursorWhereTheOutputStoppedInItsFormerShape) {
  ScreenRun run(80, 25, 5, 1);
  run.console.printLine("done");
  run.console.restoreConsole();
  EXPECT_TRUE(run.screen.cursorVisible());
  EXPECT_EQ(run.screen.cursorRow(), 6);
  EXPECT_EQ(run.screen.cursorColumn(), 1);
  EXPECT_EQ(run.screen.cursorShape().startLine, 6);
  EXPECT_EQ(run.screen.cursorShape().endLine, 7);
  const std::vector<std::string>& calls = run.screen.calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
            (std::vector<std::string>{"cursor", "show", "restore"}));
}

TEST(ScreenOutput, AnEndWithNothingShownLeavesTheCursorAlone) {
  ScreenRun run;
  run.console.printText("");
  run.console.restoreConsole();
  EXPECT_EQ(run.screen.calls(), (std::vector<std::string>{"keyboard", "state", "restore"}));
}

TEST(ScreenOutput, TheReportsBytesMoveTheCursorAndWrapAsTheScreensOwn) {
  struct Case {
    int width, startRow;
    std::string report;
    int row, column;
  };
  const std::string eighty(80, 'r');
  for (const Case& given :
       {Case{80, 10, "\r\n", 11, 1}, Case{80, 24, "\r\n", 24, 1},
        Case{80, 10, "\r\n" + eighty + "\r\n", 12, 1},
        Case{40, 10, "\r\n" + eighty + "\r\n", 13, 1},
        Case{40, 23, "\r\n" + eighty + "\r\n", 24, 1}, Case{80, 10, "\r\nabc", 11, 4}}) {
    ScreenRun run(given.width, 25, given.startRow, 7);
    run.console.writeDirect(given.report);
    EXPECT_EQ(run.row(), given.row) << given.width << " " << given.report.size();
    EXPECT_EQ(run.column(), given.column);
    EXPECT_EQ(run.screen.cursorRow(), given.row);
    EXPECT_FALSE(run.screen.cursorVisible());
    EXPECT_EQ(run.screen.row(25), former(static_cast<std::size_t>(given.width)));
    EXPECT_TRUE(run.screen.faults().empty());
  }
}

TEST(KeyboardInput, EachKeyIsOneByteWhateverItIs) {
  ScreenRun run;
  const std::string keys("y\0\x1B\x03\x08", 5);
  run.screen.typedKeys.assign(keys.begin(), keys.end());
  for (char expected : keys) EXPECT_EQ(run.console.readKey(), Text(1, expected));
}

}  // namespace
}  // namespace korvalix
