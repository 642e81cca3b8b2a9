// A program whose window closes when it ends waits for a key at every end, once, so that what it
// showed last can be read; its exit status stays as it is. After a report the wait is the key
// prompt's own, at any other end the one before the window closes.
#include <gtest/gtest.h>

#include <algorithm>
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

using testing::FakeChannelHost;
using testing::FakeScreen;
using testing::FakeStreams;
using testing::KEY_PROMPT;

class ClosingWindow : public FakeStreams {
 public:
  bool closes = true;
  bool consoleClosesAtEnd() override { return closes; }
};

struct EndCase {
  const char* what;
  bool closes;
  bool writable;  // a target that cannot be written ends the run with a report
  int status;
  std::string lastLine;  // the row above the prompt's empty line; empty: not looked at
  int prompts;
  int closingWaits;  // the prompt's wait is the one before the window closes
};

TEST(WindowClosesAtEnd, EveryEndWaitsForOneKey) {
  const EndCase cases[] = {
      {"normal end", true, true, 0, "RR.EXE" + testing::PATCHED_MESSAGE, 1, 1},
      {"report, whose own prompt keeps its rules", true, false, 255, "", 1, 0},
      {"window that stays", false, true, 0, "", 0, 0},
  };
  for (const EndCase& given : cases) {
    ClosingWindow streams;
    streams.closes = given.closes;
    streams.inputIsConsole = streams.outputIsConsole = true;
    FakeScreen screen(80, 25, FakeScreen::BLANK);
    FakeChannelHost channel;
    const Text game = testing::gameWithSite(testing::UNPATCHED);
    channel.addFile("/GAME/RR.EXE", game, true, given.writable);
    screen.typedKeys = {'y'};
    screen.laterKeys = {'\0', 'n'};
    EXPECT_EQ(testing::runPatchProgram(Platform{streams, screen, channel, streams}), given.status)
        << given.what;

    int prompts = 0;
    int promptRow = 0;
    for (int row = 1; row <= 25; ++row) {
      if (screen.row(row).rfind(KEY_PROMPT, 0) == 0) {
        ++prompts;
        promptRow = row;
      }
    }
    EXPECT_EQ(prompts, given.prompts) << given.what;
    EXPECT_EQ(std::count(screen.calls().begin(), screen.calls().end(), "closing wait"),
              given.closingWaits)
        << given.what;
    EXPECT_EQ(screen.laterKeys.size(), 2u - given.prompts) << given.what;
    if (!given.lastLine.empty()) {
      ASSERT_GT(promptRow, 2) << given.what;
      EXPECT_EQ(screen.row(promptRow - 1).find_first_not_of(FakeScreen::BLANK), std::string::npos);
      EXPECT_EQ(screen.row(promptRow - 2).rfind(given.lastLine, 0), 0u) << given.what;
    }
  }
}

}  // namespace
}  // namespace korvalix
