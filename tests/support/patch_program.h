#pragma once

#include <gtest/gtest.h>

#include "fakes/fake_channel_host.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "patcher/session.h"
#include "services/frame/frame.h"

namespace korvalix::testing {

// The whole program on the given hosts: the frame running the patch session.
inline int runPatchProgram(const Platform& platform) {
  return startProgram(platform, runPatchSession);
}

// The whole program on fake hosts: streams in memory, a blank screen and keyboard, and a file
// system in memory whose current folder is C:\GAME.
class PatchProgramOnFakes : public ::testing::Test {
 protected:
  int run() { return runPatchProgram(Platform{streams, screen, host, streams}); }

  FakeStreams streams;
  FakeScreen screen{80, 25, FakeScreen::BLANK};
  FakeChannelHost host;
};

}  // namespace korvalix::testing
