// A program whose window closes when it ends waits for a key at every end, once, so that what it
// showed last can be read; its exit status stays as it is.
#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_channel_host.h"
#include "fakes/fake_streams.h"
#include "services/frame/frame.h"

namespace korvalix {
namespace {

using testing::FakeChannelHost;
using testing::FakeStreams;

const std::string PROMPT = "\r\nHit any key to return to system\r\n";
const std::string DIALOGUE_START =
    "\r\nKORVALIX for Redneck Rampage v1.01 by Tarvennick\r\n"
    "Original Marlox patch made by Vandrisholt, author of the QUARN engine\r\n\r\n"
    "Do you want to patch Redneck Rampage v1.01? (Y/N) ";
const std::string REPORT =
    "\r\nInput past end of file in line No line number in module TOLMAREK at address "
    "1000:0072\r\n";

class ClosingWindow : public FakeStreams {
 public:
  bool closes = true;
  bool consoleClosesAtEnd() override { return closes; }
};

struct EndCase {
  const char* what;
  bool closes;
  bool onConsole;  // both standard handles on the console
  const char* keys;
  int status;
  std::string output;
  int promptKeys;
};

TEST(WindowClosesAtEnd, EveryEndWaitsForOneKey) {
  const EndCase cases[] = {
      {"normal end", true, false, "n", 0, DIALOGUE_START + "N\r\n" + PROMPT, 1},
      {"report", true, false, "x", 255, DIALOGUE_START + REPORT + PROMPT, 1},
      {"report with its own prompt", true, true, "x", 255, DIALOGUE_START + REPORT + PROMPT, 1},
      {"window that stays", false, false, "n", 0, DIALOGUE_START + "N\r\n", 0},
  };
  for (const EndCase& given : cases) {
    ClosingWindow streams;
    streams.closes = given.closes;
    streams.inputIsConsole = streams.outputIsConsole = given.onConsole;
    streams.input = given.keys;
    FakeChannelHost channel;
    EXPECT_EQ(startProgram(Platform{streams, channel, streams}), given.status) << given.what;
    EXPECT_EQ(streams.output, given.output) << given.what;
    EXPECT_EQ(streams.keysReadWithoutEcho, given.promptKeys) << given.what;
  }
}

}  // namespace
}  // namespace korvalix
