#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "services/console/console.h"
#include "services/run_error.h"
#include "support/dialogue.h"
#include "support/raised.h"

namespace korvalix {
namespace {

using testing::FakeStreams;
using testing::FIRST_PROMPT;
using testing::PATCHED_MESSAGE;

class StreamConsole : public ::testing::Test {
 protected:
  void SetUp() override { console.initConsole(); }
  // Moves the stream to the given column with plain bytes, then forgets what was written.
  void standAt(int column) {
    console.printText(std::string(static_cast<std::size_t>(column - 1), 'x'));
    streams.output.clear();
  }

  FakeStreams streams;
  testing::FakeScreen screen;  // never used on the streams
  Console console{streams, screen};
};

TEST_F(StreamConsole, ChoosesTheStreamRoutesWhenNeitherHandleIsTheConsole) {
  EXPECT_EQ(console.state().outputRoute, OutputRoute::StreamOutput);
  EXPECT_EQ(console.state().inputRoute, InputRoute::StreamInput);
  EXPECT_EQ(console.state().streamColumn, 1);
}

TEST_F(StreamConsole, TheEmptyLineIsJustTheLineEnd) {
  console.printLine("");
  EXPECT_EQ(streams.output, "\r\n");
}

struct FitCase {
  int column;  // where the text starts
  std::size_t length;
  bool lineEndFirst;
};

class FitRule : public StreamConsole, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitRule, ATextThatDoesNotFitStartsOnTheNextLine) {
  const FitCase& given = GetParam();
  standAt(given.column);
  const std::string text(given.length, 'a');
  console.printText(text);
  EXPECT_EQ(streams.output, (given.lineEndFirst ? "\r\n" : "") + text);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, FitRule,
    ::testing::Values(FitCase{41, 40, false}, FitCase{41, 41, true},
                      FitCase{31, 52, true},   // a 30-byte name, then the patched message
                      FitCase{29, 52, false},  // a 28-byte name: ends in column 80
                      FitCase{1, 200, false},  // longer than the line: no line end at column 1
                      FitCase{81, 1, true},    // after a text that ends in column 80
                      FitCase{81, 0, false}, FitCase{82, 0, true},  // beyond the width + 1
                      FitCase{1, 0, false}));

TEST_F(StreamConsole, AFullLineThenTheLineEndGivesNoBlankLine) {
  console.printLine(std::string(80, 'a'));
  EXPECT_EQ(streams.output, std::string(80, 'a') + "\r\n");
}

TEST_F(StreamConsole, ThePromptAndItsEchoMakeOneLine) {
  console.printText(FIRST_PROMPT);
  console.printLine("Y");
  EXPECT_EQ(streams.output, FIRST_PROMPT + "Y\r\n");
}

struct ControlCase {
  int column;
  char byte;
  const char* written;
  int columnAfter;
};

class StreamControls : public StreamConsole, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(StreamControls, GoOutUnchangedButForTheLineEndsAndMoveTheColumn) {
  const ControlCase& given = GetParam();
  standAt(given.column);
  console.printText(std::string(1, given.byte));
  EXPECT_EQ(streams.output, given.written);
  EXPECT_EQ(console.state().streamColumn, given.columnAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, StreamControls,
    ::testing::Values(ControlCase{5, '\r', "\r\n", 1}, ControlCase{5, '\n', "\r\n", 1},
                      ControlCase{1, '\t', "\t", 9}, ControlCase{7, '\t', "\t", 9},
                      ControlCase{8, '\t', "\t", 17}, ControlCase{15, '\t', "\t", 17},
                      ControlCase{5, '\v', "\v", 1}, ControlCase{5, '\f', "\f", 1},
                      ControlCase{5, '\a', "\a", 6}, ControlCase{5, '\x1C', "\x1C", 6},
                      ControlCase{5, '\x1B', "\x1B", 6}, ControlCase{5, '\xFF', "\xFF", 6},
                      ControlCase{80, 'a', "a", 81}));

TEST_F(StreamConsole, TheColumnStopsAtItsLimitOnVeryLongLines) {
  console.printText(std::string(300, 'a'));
  EXPECT_EQ(console.state().streamColumn, 255);
  streams.output.clear();
  console.printText(PATCHED_MESSAGE);
  EXPECT_EQ(streams.output.substr(0, 3), "\r\n ");
}

TEST_F(StreamConsole, EveryByteGoesOutWithAWriteOfItsOwn) {
  console.printLine("abc");
  EXPECT_EQ(streams.streamWrites, 5);
}

TEST_F(StreamConsole, UsesTheHostsLineWidth) {
  streams.lineWidth = 40;
  console.initConsole();
  standAt(21);
  console.printText(std::string(21, 'a'));
  EXPECT_EQ(streams.output.substr(0, 2), "\r\n");
}

TEST_F(StreamConsole, KeysAreTheInputsBytesUntilItRunsOut) {
  streams.input = "y\r\n";
  EXPECT_EQ(console.readKey(), "y");
  EXPECT_EQ(console.readKey(), "\r");
  EXPECT_EQ(console.readKey(), "\n");
  EXPECT_EQ(testing::raised([&] { console.readKey(); }), INPUT_PAST_END_OF_FILE);
  EXPECT_TRUE(streams.output.empty());  // keys are never shown
}

}  // namespace
}  // namespace korvalix
