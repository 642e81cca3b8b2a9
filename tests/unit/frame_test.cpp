// The program's frame on its own, running sessions made for the test.
#include "services/frame/frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes/fake_channel_host.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "services/frame/messages.h"

namespace korvalix {
namespace {

using testing::FakeChannelHost;
using testing::FakeScreen;
using testing::FakeStreams;

// A session that does what the test says with the services it is handed.
class ScriptedSession final : public ProgramSession {
 public:
  explicit ScriptedSession(std::function<void(SessionServices&)> script)
      : script_(std::move(script)) {}
  void runSession(SessionServices& services) override {
    ++runs;
    trappingWhileRunning = services.trapping.enabled;
    trapping = &services.trapping;
    script_(services);
  }

  int runs = 0;
  bool trappingWhileRunning = false;
  const Trapping* trapping = nullptr;

 private:
  std::function<void(SessionServices&)> script_;
};

// A frame host whose session code stands at a segment of its own.
class SegmentStreams : public FakeStreams {
 public:
  std::uint16_t sessionSegment() override { return 0x2F3A; }
};

class Frame : public ::testing::Test {
 protected:
  int run(ProgramSession& session) {
    return startProgram(Platform{streams, screen, channels, streams}, session);
  }

  SegmentStreams streams;
  FakeScreen screen;
  FakeChannelHost channels;
};

TEST_F(Frame, RunsTheSessionItIsHandedWithTrappingOnAndEndsNormally) {
  streams.tail = " rr.exe";
  Text tail;
  ScriptedSession session([&](SessionServices& services) {
    tail = services.commandTail;
    services.console.printText("hello");
  });
  EXPECT_EQ(run(session), EXIT_NORMAL);
  EXPECT_EQ(session.runs, 1);
  EXPECT_TRUE(session.trappingWhileRunning);
  EXPECT_FALSE(session.trapping->enabled);  // off for good once the end has begun
  EXPECT_EQ(tail, " rr.exe");
  EXPECT_EQ(streams.output, "hello");
}

TEST_F(Frame, AnUntrappedErrorIsReportedAtTheSessionsOffsetInTheHostsSegment) {
  ScriptedSession session([](SessionServices& services) {
    services.location.offset = 0x01D2;
    raiseRunError(DISK_FULL);
  });
  EXPECT_EQ(run(session), EXIT_AFTER_REPORT);
  EXPECT_EQ(streams.output,
            "\r\nDisk full in line No line number in module TOLMAREK at address 2F3A:01D2\r\n");
}

TEST_F(Frame, AFatalErrorIsReportedWithoutALocationOrAPrompt) {
  streams.inputIsConsole = streams.outputIsConsole = true;
  ScriptedSession session([](SessionServices&) { raiseRunError(FAR_HEAP_CORRUPT); });
  EXPECT_EQ(run(session), EXIT_AFTER_REPORT);
  EXPECT_EQ(screen.row(2).substr(0, 16), "Far heap corrupt");
  EXPECT_EQ(screen.discards(), 0);
}

}  // namespace
}  // namespace korvalix
