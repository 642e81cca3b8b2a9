// Screens at the edges of what a terminal may be: the widest one the console takes (255
// columns, whose full line stands at column 256) and ones narrower than a tab stop.
#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "services/console/console.h"

namespace korvalix {
namespace {

using testing::FakeScreen;
using testing::FakeStreams;

struct OnScreen {
  OnScreen(int columns, int rows, int column) : screen(columns, rows) {
    host.inputIsConsole = host.outputIsConsole = true;
    screen.state.cursorColumn = column;
    console.initConsole();
  }

  FakeStreams host;
  FakeScreen screen;
  Console console{host, screen};
};

TEST(WidestScreen, AFullLineEndsBeforeTheNextGlyph) {
  OnScreen run(255, 10, 1);
  run.console.printText(std::string(255, 'a') + "b");
  EXPECT_TRUE(run.screen.faults().empty()) << run.screen.faults().front();
  EXPECT_EQ(run.screen.row(1), std::string(255, 'a'));
  EXPECT_EQ(run.screen.row(2).substr(0, 2), "b.");
  EXPECT_EQ(run.console.state().cursorRow, 2);
  EXPECT_EQ(run.console.state().cursorColumn, 2);

  // The fit rule sees the full line too: a text after it starts on the next row.
  run.console.printLine("");
  run.console.printText(std::string(255, 'c'));
  EXPECT_EQ(run.console.state().cursorColumn, 256);
  run.console.printText("d");
  EXPECT_EQ(run.screen.row(4).substr(0, 2), "d.");
  EXPECT_TRUE(run.screen.faults().empty());
}

// Where no tab stop lies past column 1, a tab's blanks end with the line, and the next glyph
// goes to the next row.
TEST(NarrowScreens, ATabEndsWithTheLineWhereNoStopFollows) {
  const struct {
    int columns;
    int column;  // where the tab starts
    std::string firstRow;
  } cases[] = {
      {1, 1, " "},
      {5, 3, "..   "},
      {7, 1, "       "},
      {7, 7, "...... "},
  };
  for (const auto& given : cases) {
    OnScreen run(given.columns, 5, given.column);
    run.console.printText("\t");
    run.console.printText("x");
    EXPECT_TRUE(run.screen.faults().empty()) << given.columns;
    EXPECT_EQ(run.screen.row(1), given.firstRow) << given.columns;
    EXPECT_EQ(run.screen.row(2).substr(0, 1), "x") << given.columns;
  }
  // Eight columns and more keep their stops: from column 7 of 8 the tab ends at the line's end.
  OnScreen eight(8, 5, 7);
  eight.console.printText("\t");
  eight.console.printText("x");
  EXPECT_EQ(eight.screen.row(1), "......  ");
  EXPECT_EQ(eight.screen.row(2).substr(0, 1), "x");
}

}  // namespace
}  // namespace korvalix
