// Every critical error that the host can return, met by every kind of call the channel makes:
// the RunError of the operation, the failed call made only once, what is left of the channel,
// and the disk reset on write-protect.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fakes/fake_channel_host.h"
#include "services/channel/channel.h"
#include "services/run_error.h"
#include "support/case_name.h"

namespace korvalix {
namespace {

using testing::FakeChannelHost;
using Call = FakeChannelHost::Call;

const Text TARGET = "/GAME/RR.EXE";
const Text NEW_FILE = "/GAME/NEW.EXE";
const Text CONTENT = "0123456789";

struct CriticalRow {
  const char* what;
  std::uint8_t code;
  bool onCharDevice;
  std::uint8_t extended;  // what the extended error reports meanwhile
  MessageCode expected;
};
void PrintTo(const CriticalRow& given, std::ostream* out) { *out << given.what; }

const std::vector<CriticalRow> ROWS = {
    // DOS's extended error for a critical error is its code plus 13h.
    {"write protect", CRITICAL_WRITE_PROTECT, false, 0x13, PERMISSION_DENIED},
    {"bad unit", CRITICAL_BAD_UNIT, false, 0x14, DEVICE_UNAVAILABLE},
    {"out of paper", CRITICAL_OUT_OF_PAPER, true, 0x1C, OUT_OF_PAPER},
    {"write fault", CRITICAL_WRITE_FAULT, false, 0x1D, DEVICE_FAULT},
    {"not ready on a device", CRITICAL_NOT_READY, true, 0x15, DEVICE_TIMEOUT},
    {"not ready on a disk", CRITICAL_NOT_READY, false, 0x15, DISK_NOT_READY},
    {"media type on a disk", CRITICAL_MEDIA_TYPE, false, 0x1A, DISK_MEDIA_ERROR},
    {"media type on a device", CRITICAL_MEDIA_TYPE, true, 0x1A, DEVICE_IO_ERROR},
    {"general failure", CRITICAL_GENERAL_FAILURE, false, 0x1F, DEVICE_IO_ERROR},
    {"sector not found", 0x08, false, 0x1B, DEVICE_IO_ERROR},
    {"not ready during a sharing violation", CRITICAL_NOT_READY, false, EXTENDED_SHARING_VIOLATION,
     PERMISSION_DENIED},
    {"write fault during a lock violation", CRITICAL_WRITE_FAULT, true, EXTENDED_LOCK_VIOLATION,
     PERMISSION_DENIED},
};

// What is left after the failure.
enum class Leaves : std::uint8_t {
  NoChannel,    // a failed open: the number free, no handle held
  ChannelOpen,  // a failed transfer: the channel open, its offset no longer trusted
  ChannelGone,  // a failed close: the channel gone and its number free
};

struct CallKind {
  const char* what;
  Call call;
  std::function<void(ChannelService&, FakeChannelHost&)> prepare;  // must succeed
  std::function<void(ChannelService&)> act;                        // meets the error
  Leaves leaves;
  Text targetAfter = CONTENT;
};
void PrintTo(const CallKind& given, std::ostream* out) { *out << given.what; }

void openTarget(ChannelService& channels, FakeChannelHost&) { channels.openForUpdate(1, "RR.EXE"); }
void nothing(ChannelService&, FakeChannelHost&) {}

void readSite(ChannelService& channels) {
  Text text(5, ' ');
  channels.readAt(1, 3, text);
}

const std::vector<CallKind> KINDS = {
    {"reading open looks up the name", Call::ListDirectory, nothing,
     [](ChannelService& c) { c.openForReading(1, "RR.EXE"); }, Leaves::NoChannel},
    {"reading open", Call::Open, nothing, [](ChannelService& c) { c.openForReading(1, "RR.EXE"); },
     Leaves::NoChannel},
    {"update open", Call::Open, nothing, [](ChannelService& c) { c.openForUpdate(1, "RR.EXE"); },
     Leaves::NoChannel},
    {"update open asks for the current drive", Call::CurrentDrive, nothing,
     [](ChannelService& c) { c.openForUpdate(1, "RR.EXE"); }, Leaves::NoChannel},
    {"update open asks whether the drive is there", Call::CheckDrive, nothing,
     [](ChannelService& c) { c.openForUpdate(1, "RR.EXE"); }, Leaves::NoChannel},
    {"update open asks for the drive's current directory", Call::CurrentDirectory, nothing,
     [](ChannelService& c) { c.openForUpdate(1, "RR.EXE"); }, Leaves::NoChannel},
    {"update open asks what the handle is", Call::DeviceInfo, nothing,
     [](ChannelService& c) { c.openForUpdate(1, "RR.EXE"); }, Leaves::NoChannel},
    {"create", Call::Create, nothing, [](ChannelService& c) { c.openForUpdate(1, "NEW.EXE"); },
     Leaves::NoChannel},
    {"close of the created file", Call::Close, nothing,
     [](ChannelService& c) { c.openForUpdate(1, "NEW.EXE"); }, Leaves::NoChannel},
    {"position for a read", Call::Seek, openTarget, readSite, Leaves::ChannelOpen},
    {"position for a write", Call::Seek, openTarget,
     [](ChannelService& c) { c.writeAt(1, 3, "abcde"); }, Leaves::ChannelOpen},
    {"read", Call::Read, openTarget, readSite, Leaves::ChannelOpen},
    {"write", Call::Write, openTarget, [](ChannelService& c) { c.writeAt(1, 3, "abcde"); },
     Leaves::ChannelOpen},
    {"close", Call::Close, openTarget, [](ChannelService& c) { c.closeChannel(1); },
     Leaves::ChannelGone},
    {"close at the end", Call::Close, openTarget, [](ChannelService& c) { c.closeAllChannels(); },
     Leaves::ChannelGone},
    {"close after a short write", Call::Close,
     [](ChannelService& c, FakeChannelHost& host) {
       openTarget(c, host);
       host.shortOn(Call::Write, 2);
     },
     // It extends the file: what it wrote stays.
     [](ChannelService& c) { c.writeAt(1, 9, "abcde"); }, Leaves::ChannelGone, "01234567ab"},
};

class CriticalErrorMatrix : public ::testing::TestWithParam<std::tuple<CallKind, CriticalRow>> {};

TEST_P(CriticalErrorMatrix, EndTheOperationWithTheRowsRunErrorAndLeaveTheChannelSound) {
  const auto& [kind, row] = GetParam();
  FakeChannelHost host;
  host.addFile(TARGET, CONTENT);
  ChannelService channels(host, 5);
  kind.prepare(channels, host);
  const int callsBefore = host.count(kind.call);
  host.failOn(kind.call, HostStatus::critical(row.code, row.onCharDevice), callsBefore + 1,
              row.extended);

  try {
    kind.act(channels);
    FAIL() << "the operation went on";
  } catch (const RunError& error) {
    EXPECT_EQ(error.code(), row.expected);
  }
  EXPECT_EQ(host.count(kind.call), callsBefore + 1) << "the failed call was made again";
  EXPECT_EQ(host.diskResets(), row.code == CRITICAL_WRITE_PROTECT ? 1 : 0);
  EXPECT_EQ(host.settles(), 1);

  switch (kind.leaves) {
    case Leaves::NoChannel:
      EXPECT_EQ(channels.channel(1), nullptr);
      EXPECT_EQ(host.openHandles(), 0U);
      // A file is made only by a create that succeeded, and then it stays, empty.
      EXPECT_EQ(host.exists(NEW_FILE), kind.call == Call::Close);
      break;
    case Leaves::ChannelOpen: {
      ASSERT_NE(channels.channel(1), nullptr);
      EXPECT_FALSE(channels.channel(1)->offsetValid);
      EXPECT_EQ(host.openHandles(), 1U);
      // The next transfer places the file pointer again, and works.
      const int seeks = host.count(Call::Seek);
      Text read(3, ' ');
      channels.readAt(1, 3, read);
      EXPECT_EQ(host.count(Call::Seek), seeks + 1);
      EXPECT_EQ(read, "234");
      break;
    }
    case Leaves::ChannelGone:
      EXPECT_EQ(channels.channel(1), nullptr);
      EXPECT_EQ(host.openHandles(), 0U);
      EXPECT_NO_THROW(channels.closeChannel(1));
      break;
  }
  // Nothing but what a short write did put into the file.
  EXPECT_EQ(host.bytes(TARGET), kind.targetAfter);
}

INSTANTIATE_TEST_SUITE_P(EveryCallAndRow, CriticalErrorMatrix,
                         ::testing::Combine(::testing::ValuesIn(KINDS), ::testing::ValuesIn(ROWS)),
                         [](const auto& info) {
                           return testing::caseName(std::get<0>(info.param).what) + "_" +
                                  testing::caseName(std::get<1>(info.param).what);
                         });

// Before DOS 3.0 there is no extended error to ask, so a sharing violation at the time of a
// critical error goes unseen and the row of the critical code applies.
TEST(CriticalErrorMatrixBeforeDos3, DoNotAskForTheExtendedError) {
  FakeChannelHost host;
  host.addFile(TARGET, CONTENT);
  ChannelService channels(host, 2);
  channels.openForUpdate(1, "RR.EXE");
  host.failOn(Call::Write, HostStatus::critical(CRITICAL_NOT_READY), 1, EXTENDED_SHARING_VIOLATION);
  try {
    channels.writeAt(1, 1, "x");
    FAIL() << "the write went on";
  } catch (const RunError& error) {
    EXPECT_EQ(error.code(), DISK_NOT_READY);
  }
}

}  // namespace
}  // namespace korvalix
