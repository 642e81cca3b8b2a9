#include "services/channel/channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fakes/fake_channel_host.h"
#include "patcher/patch_site.h"
#include "services/run_error.h"
#include "support/failing_allocation.h"
#include "support/raised.h"

namespace korvalix {
namespace {

using testing::FakeChannelHost;
using testing::raised;
using Call = FakeChannelHost::Call;

// The file is ten bytes in which each digit equals its own offset, so expected results can be read
// straight from a position. The service is built on the host, so host must stay declared before
// channels: members are constructed in that order and destroyed in reverse.
class Channel : public ::testing::Test {
 protected:
  void SetUp() override { host.addFile("/GAME/RR.EXE", "0123456789"); }

  FakeChannelHost host;
  // The second argument is the DOS version; tests of older behaviour build their own service with
  // 2.
  ChannelService channels{host, 5};
};

TEST_F(Channel, ChecksTheNumberAndTheNameFirst) {
  for (int number : {0, 256, -1}) {
    EXPECT_EQ(raised([&] { channels.openForReading(number, "RR.EXE"); }), BAD_FILE_NAME_OR_NUMBER);
    EXPECT_EQ(raised([&] { channels.openForUpdate(number, "RR.EXE"); }), BAD_FILE_NAME_OR_NUMBER);
  }
  for (int number : {1, 255}) {
    channels.openForReading(number, "RR.EXE");
    channels.closeChannel(number);
    channels.openForUpdate(number, "RR.EXE");
    EXPECT_NE(channels.channel(number), nullptr) << number;
    channels.closeChannel(number);
  }
  EXPECT_EQ(raised([&] { channels.openForReading(1, ""); }), BAD_FILE_NAME_OR_NUMBER);
  channels.openForReading(1, "rr.exe");
  EXPECT_EQ(raised([&] { channels.openForReading(1, "RR.EXE"); }), FILE_ALREADY_OPEN);
  EXPECT_EQ(raised([&] { channels.openForUpdate(1, "RR.EXE"); }), FILE_ALREADY_OPEN);
  EXPECT_EQ(raised([&] { channels.openForUpdate(1, "KYBD:"); }), FILE_ALREADY_OPEN);
}

TEST_F(Channel, NoMemoryForTheRecordIsOutOfMemoryAndOpensNothing) {
  host.addDevice("/GAME/AUX");
  // One open for each kind of channel: a disk file read, a disk file updated, a character device
  // and the keyboard.
  const std::function<void()> opens[] = {
      [&] { channels.openForReading(1, "RR.EXE"); }, [&] { channels.openForUpdate(1, "RR.EXE"); },
      [&] { channels.openForUpdate(1, "AUX"); }, [&] { channels.openForReading(1, "KYBD:"); }};
  for (const auto& open : opens) {
    // Arms a single failure, which the first run of the open uses up. It has to be armed again for
    // each open, and the second run then finds memory.
    testing::failNextNothrowAllocation();
    EXPECT_EQ(raised(open), OUT_OF_MEMORY);
    EXPECT_EQ(channels.channel(1), nullptr);
    EXPECT_EQ(host.openHandles(), 0u);
    EXPECT_EQ(raised(open), 0);  // with memory again, the same open succeeds
    // Frees number 1; otherwise the next open in the list would end in FILE_ALREADY_OPEN.
    channels.closeChannel(1);
  }
}

TEST_F(Channel, ReadAccessNeedsDos3) {
  ChannelService old(host, 2);
  EXPECT_EQ(raised([&] { old.openForReading(1, "RR.EXE"); }), FEATURE_UNAVAILABLE);
  // The file does not exist, yet the version is what gets reported, so that check comes before any
  // answer about the file.
  EXPECT_EQ(raised([&] { old.openForReading(1, "NO SUCH"); }), FEATURE_UNAVAILABLE);
  EXPECT_EQ(raised([&] { old.openForUpdate(1, "RR.EXE"); }), 0);
}

struct OpenFailure {
  std::uint8_t dosCode;
  // What the host reports when asked for the extended error. It tells a sharing or lock violation
  // apart from a plain denial, which share the same DOS code.
  std::uint8_t extended;
  MessageCode reading;
};

// Adds the parameter through WithParamInterface because Channel already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class ReadingOpen : public Channel, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(ReadingOpen, RaisesByTheHostsAnswerAndMakesNoChannel) {
  const OpenFailure& given = GetParam();
  host.failOn(Call::Open, HostStatus::failed(given.dosCode), 1, given.extended);
  EXPECT_EQ(raised([&] { channels.openForReading(1, "RR.EXE"); }), given.reading);
  EXPECT_EQ(channels.channel(1), nullptr);
  // A reading open must not fall back to creating the file, not even on file not found.
  EXPECT_EQ(host.count(Call::Create), 0);
}

// Access denied splits on the extended error: a sharing or lock violation gives PERMISSION_DENIED,
// a plain denial PATH_FILE_ACCESS_ERROR. The last row is a code outside the named conditions; here
// it reads as FILE_NOT_FOUND, while an update open turns the same code into
// PATH_FILE_ACCESS_ERROR.
INSTANTIATE_TEST_SUITE_P(
    DosConditions, ReadingOpen,
    ::testing::Values(OpenFailure{DOS_FILE_NOT_FOUND, 0, FILE_NOT_FOUND},
                      OpenFailure{DOS_PATH_NOT_FOUND, 0, PATH_NOT_FOUND},
                      OpenFailure{DOS_NO_HANDLE_LEFT, 0, TOO_MANY_FILES},
                      OpenFailure{DOS_ACCESS_DENIED, DOS_ACCESS_DENIED, PATH_FILE_ACCESS_ERROR},
                      OpenFailure{DOS_ACCESS_DENIED, EXTENDED_SHARING_VIOLATION, PERMISSION_DENIED},
                      OpenFailure{DOS_ACCESS_DENIED, EXTENDED_LOCK_VIOLATION, PERMISSION_DENIED},
                      OpenFailure{DOS_INVALID_FUNCTION, 0, FILE_NOT_FOUND}));

TEST_F(Channel, ReadingAMissingFileCreatesNothing) {
  EXPECT_EQ(raised([&] { channels.openForReading(1, "GONE.EXE"); }), FILE_NOT_FOUND);
  EXPECT_EQ(raised([&] { channels.openForReading(1, "NOWHERE\\RR.EXE"); }), PATH_NOT_FOUND);
  EXPECT_EQ(raised([&] { channels.openForUpdate(1, "NOWHERE\\RR.EXE"); }), PATH_NOT_FOUND);
  EXPECT_FALSE(host.exists("/GAME/GONE.EXE"));
}

// Each denied open moves on to the next access: read and write, then write only, then read only.
// With one denial the second open succeeds and the grant is WriteOnly.
TEST_F(Channel, UpdateFallsBackToTheAccessTheHostAllows) {
  const struct {
    int denials;
    GrantedAccess granted;
  } cases[] = {
      {0, GrantedAccess::ReadWrite}, {1, GrantedAccess::WriteOnly}, {2, GrantedAccess::ReadOnly}};
  for (const auto& given : cases) {
    // A new host for each case restarts the count of opens, so that denials 1 to n hit the first n
    // tries.
    FakeChannelHost fresh;
    fresh.addFile("/GAME/RR.EXE", "x");
    for (int i = 1; i <= given.denials; ++i) {
      fresh.failOn(Call::Open, HostStatus::failed(DOS_ACCESS_DENIED), i);
    }
    ChannelService service(fresh, 5);
    service.openForUpdate(1, "RR.EXE");
    ASSERT_NE(service.channel(1), nullptr);
    EXPECT_EQ(service.channel(1)->grantedAccess, given.granted);
    EXPECT_EQ(service.channel(1)->mode, ChannelMode::Byte);
  }
}

// Three denials use up all three kinds of access. No extended error is scripted, so the plain
// denial code results.
TEST_F(Channel, UpdateDeniedEveryWayFollowsTheAccessDeniedRule) {
  for (int i = 1; i <= 3; ++i) host.failOn(Call::Open, HostStatus::failed(DOS_ACCESS_DENIED), i);
  EXPECT_EQ(raised([&] { channels.openForUpdate(1, "RR.EXE"); }), PATH_FILE_ACCESS_ERROR);
  EXPECT_EQ(channels.channel(1), nullptr);
}

// The update open creates the file, closes that handle and opens the file anew, which is why a
// failure can come from any of these steps.
TEST_F(Channel, UpdateOfAMissingFileCreatesItEmpty) {
  channels.openForUpdate(1, "new.dat");
  ASSERT_TRUE(host.exists("/GAME/NEW.DAT"));
  EXPECT_EQ(host.bytes("/GAME/NEW.DAT"), "");
  Text site(5, ' ');
  channels.readAt(1, 1, site);
  // An empty file still fills the whole text, with NUL bytes in place of the blanks.
  EXPECT_EQ(site, Text(5, '\0'));
  EXPECT_EQ(host.openHandles(), 1u);  // the create's own handle was closed
}

struct CreateFailure {
  const char* what;
  Call call;
  std::uint8_t dosCode;
  std::uint8_t extended;
  MessageCode expected;
};

class UpdateCreate : public Channel, public ::testing::WithParamInterface<CreateFailure> {};

TEST_P(UpdateCreate, FailuresOfTheCreateAndTheOpenAfterIt) {
  const CreateFailure& given = GetParam();
  // Nothing of the name is there, so the host's first open is the one after the create.
  host.failOn(given.call, HostStatus::failed(given.dosCode), 1, given.extended);
  EXPECT_EQ(raised([&] { channels.openForUpdate(1, "NEW.DAT"); }), given.expected) << given.what;
  EXPECT_EQ(channels.channel(1), nullptr);
}

// The same DOS code means different things at different steps. No handle left is TOO_MANY_FILES on
// a first open but PATH_FILE_ACCESS_ERROR on the create, where a full directory gives
// TOO_MANY_FILES instead. Path not found on the reopen is also PATH_FILE_ACCESS_ERROR, since the
// create has just succeeded in that path.
INSTANTIATE_TEST_SUITE_P(
    DosConditions, UpdateCreate,
    ::testing::Values(
        CreateFailure{"create: not found", Call::Create, DOS_FILE_NOT_FOUND, 0, FILE_NOT_FOUND},
        CreateFailure{"create: directory full", Call::Create, DOS_ACCESS_DENIED,
                      EXTENDED_DIRECTORY_FULL, TOO_MANY_FILES},
        CreateFailure{"create: denied", Call::Create, DOS_ACCESS_DENIED, DOS_ACCESS_DENIED,
                      PATH_FILE_ACCESS_ERROR},
        CreateFailure{"create: other", Call::Create, DOS_NO_HANDLE_LEFT, 0, PATH_FILE_ACCESS_ERROR},
        CreateFailure{"reopen: not found", Call::Open, DOS_FILE_NOT_FOUND, 0, FILE_NOT_FOUND},
        CreateFailure{"reopen: other", Call::Open, DOS_PATH_NOT_FOUND, 0, PATH_FILE_ACCESS_ERROR}));

TEST_F(Channel, UpdateOpenFailuresOtherThanMissingOrDenied) {
  const struct {
    std::uint8_t dosCode;
    MessageCode expected;
  } cases[] = {{DOS_PATH_NOT_FOUND, PATH_NOT_FOUND},
               {DOS_NO_HANDLE_LEFT, TOO_MANY_FILES},
               {DOS_INVALID_FUNCTION, PATH_FILE_ACCESS_ERROR}};
  for (const auto& given : cases) {
    FakeChannelHost fresh;
    fresh.addFile("/GAME/RR.EXE", "x");
    fresh.failOn(Call::Open, HostStatus::failed(given.dosCode));
    ChannelService service(fresh, 5);
    EXPECT_EQ(raised([&] { service.openForUpdate(1, "RR.EXE"); }), given.expected);
    // None of these answers says that the file is missing, so none may lead to a create.
    EXPECT_EQ(fresh.count(Call::Create), 0);
  }
}

TEST_F(Channel, NamesThatMatchTwiceAreNeverCreatedBeside) {
  host.addFile("/GAME/rr.exe", "other");
  host.addFile("/GAME/Rr.Exe", "third");
  // Takes away the exact match, leaving two files that differ from the name only in case. Neither
  // can be chosen, and the update open must not add a third.
  host.remove("/GAME/RR.EXE");
  EXPECT_EQ(raised([&] { channels.openForReading(1, "RR.EXE"); }), FILE_NOT_FOUND);
  EXPECT_EQ(raised([&] { channels.openForUpdate(1, "RR.EXE"); }), FILE_NOT_FOUND);
  EXPECT_FALSE(host.exists("/GAME/RR.EXE"));
}

TEST_F(Channel, DeviceWords) {
  const struct {
    const char* name;
    MessageCode reading;
    MessageCode update;
  } cases[] = {{"KYBD:", 0, BAD_FILE_MODE},
               {"SCRN:", BAD_FILE_MODE, BAD_FILE_MODE},
               {"CONS:", BAD_FILE_MODE, BAD_FILE_MODE},
               {"LPT1:", BAD_FILE_MODE, BAD_FILE_MODE},
               {"LPT3:", BAD_FILE_MODE, BAD_FILE_MODE},
               {"PIPE:", FEATURE_REMOVED, FEATURE_REMOVED},
               {"COM2:", DEVICE_UNAVAILABLE, DEVICE_UNAVAILABLE},
               {"COM1:9600", 0, BAD_FILE_MODE}};
  // Only COM1 exists, which is why COM2 is unavailable in both modes while COM1 opens for reading.
  host.addSerialPort(1);
  for (const auto& given : cases) {
    EXPECT_EQ(raised([&] { channels.openForReading(1, given.name); }), given.reading) << given.name;
    // Needed after the rows that opened, or the update open would report FILE_ALREADY_OPEN; after
    // a refused open it does nothing.
    channels.closeChannel(1);
    EXPECT_EQ(raised([&] { channels.openForUpdate(1, given.name); }), given.update) << given.name;
    EXPECT_EQ(channels.channel(1), nullptr) << given.name;
  }
  EXPECT_EQ(host.openHandles(), 0u);
}

TEST_F(Channel, TheKeyboardChannelIsOnlyANumber) {
  channels.openForReading(3, "kybd:");
  Text text(5, ' ');
  EXPECT_EQ(raised([&] { channels.readAt(3, 1, text); }), BAD_FILE_MODE);
  channels.closeChannel(3);
  EXPECT_EQ(channels.channel(3), nullptr);
  // The keyboard channel holds no host handle, so closing it makes no host call.
  EXPECT_EQ(host.count(Call::Close), 0);
}

TEST_F(Channel, AFailedSwitchToRawTransferOpensNothing) {
  host.addDevice("/dev/null");
  // The switch to raw comes after the open, so the handle already held must be given back when it
  // fails.
  host.failOn(Call::SetRaw, HostStatus::failed(DOS_INVALID_FUNCTION));
  EXPECT_EQ(raised([&] { channels.openForReading(1, "\\DEV\\NULL"); }), DEVICE_IO_ERROR);
  EXPECT_EQ(channels.channel(1), nullptr);
  EXPECT_EQ(host.openHandles(), 0u);
}

// The position is checked first, then whether the number is open, then the mode. Channel 9 is
// closed, yet position 0 on it gives BAD_RECORD_NUMBER.
TEST_F(Channel, TransferChecksComeInOrder) {
  Text text(5, ' ');
  EXPECT_EQ(raised([&] { channels.readAt(9, 0, text); }), BAD_RECORD_NUMBER);
  EXPECT_EQ(raised([&] { channels.writeAt(9, -5, text); }), BAD_RECORD_NUMBER);
  EXPECT_EQ(raised([&] { channels.readAt(9, 1, text); }), BAD_FILE_NAME_OR_NUMBER);
  EXPECT_EQ(raised([&] { channels.writeAt(1, 1, text); }), BAD_FILE_NAME_OR_NUMBER);
  // A channel opened for reading takes neither readAt nor writeAt; both need one opened for
  // update.
  channels.openForReading(1, "RR.EXE");
  EXPECT_EQ(raised([&] { channels.readAt(1, 1, text); }), BAD_FILE_MODE);
  EXPECT_EQ(raised([&] { channels.writeAt(1, 1, text); }), BAD_FILE_MODE);
}

TEST_F(Channel, ReadsFillWhatTheFileDoesNotHoldWithZeros) {
  channels.openForUpdate(1, "RR.EXE");
  const struct {
    std::int32_t position;
    // Position 9 is offset 8, so two bytes remain and three zeros follow. Position 11 is the first
    // one past the end.
    Text expected;
  } cases[] = {{1, "01234"}, {9, Text("89\0\0\0", 5)}, {11, Text(5, '\0')}, {1000, Text(5, '\0')}};
  for (const auto& given : cases) {
    Text text(5, ' ');
    channels.readAt(1, given.position, text);
    EXPECT_EQ(text, given.expected) << given.position;
  }
}

TEST_F(Channel, AnEmptyTextMovesNothing) {
  channels.openForUpdate(1, "RR.EXE");
  const std::size_t before = host.calls().size();
  Text empty;
  channels.readAt(1, 5, empty);
  channels.writeAt(1, 5, empty);
  // Not even a seek may be made for an empty text.
  EXPECT_EQ(host.calls().size(), before);
  EXPECT_EQ(host.bytes("/GAME/RR.EXE"), "0123456789");
}

TEST_F(Channel, WritesLandAtThePositionAndReadBack) {
  channels.openForUpdate(1, "RR.EXE");
  channels.writeAt(1, 3, "ab");
  channels.writeAt(1, 14, "xyz");  // beyond the end: the file grows
  // Position 14 is offset 13; the three bytes between the old end at 10 and there become NUL, and
  // the file grows to 16.
  EXPECT_EQ(host.bytes("/GAME/RR.EXE"), Text("01ab456789\0\0\0xyz", 16));
  Text back(3, ' ');
  channels.readAt(1, 14, back);
  EXPECT_EQ(back, "xyz");
}

TEST_F(Channel, PositionsOnlyWhenThePointerStandsElsewhere) {
  channels.openForUpdate(1, "RR.EXE");
  Text text(5, ' ');
  channels.readAt(1, 1, text);
  channels.readAt(1, 6, text);  // where the last transfer ended
  // The one seek belongs to the first read, which positions even after a fresh open. It leaves the
  // pointer at offset 5, just where position 6 begins.
  EXPECT_EQ(host.count(Call::Seek), 1);
  channels.readAt(1, 6, text);
  // The last read moved the pointer to offset 10, so reading position 6 again needs a seek.
  EXPECT_EQ(host.count(Call::Seek), 2);
}

TEST_F(Channel, AFailedPositioningIsABadRecordAndThePointerIsNotTrusted) {
  channels.openForUpdate(1, "RR.EXE");
  Text text(5, ' ');
  channels.readAt(1, 1, text);
  // The second seek is the one to fail, as the read before it made the first.
  host.failOn(Call::Seek, HostStatus::failed(DOS_INVALID_FUNCTION), 2);
  EXPECT_EQ(raised([&] { channels.readAt(1, 3, text); }), BAD_RECORD_NUMBER);
  ASSERT_NE(channels.channel(1), nullptr);
  EXPECT_FALSE(channels.channel(1)->offsetValid);
  // With the offset marked invalid the channel must position again, making the third seek, instead
  // of relying on where the pointer was.
  channels.readAt(1, 3, text);
  EXPECT_EQ(text, "23456");
  EXPECT_EQ(host.count(Call::Seek), 3);
}

TEST_F(Channel, TransferErrorsFollowTheAccessDeniedRuleOnADisk) {
  channels.openForUpdate(1, "RR.EXE");
  Text text(5, ' ');
  host.failOn(Call::Read, HostStatus::failed(DOS_ACCESS_DENIED), 1, EXTENDED_LOCK_VIOLATION);
  EXPECT_EQ(raised([&] { channels.readAt(1, 1, text); }), PERMISSION_DENIED);
  host.failOn(Call::Write, HostStatus::failed(DOS_ACCESS_DENIED), 1);
  EXPECT_EQ(raised([&] { channels.writeAt(1, 1, "ab"); }), PATH_FILE_ACCESS_ERROR);
  ASSERT_NE(channels.channel(1), nullptr);  // the channel stays open
  EXPECT_FALSE(channels.channel(1)->offsetValid);
}

TEST_F(Channel, AWriteThroughAReadOnlyGrantFailsAndChangesNothing) {
  // This file can be read but not written, so the update open succeeds with the lesser grant and
  // the refusal shows only at the write.
  host.addFile("/GAME/RO.EXE", "0123456789", true, false);
  channels.openForUpdate(1, "RO.EXE");
  EXPECT_EQ(channels.channel(1)->grantedAccess, GrantedAccess::ReadOnly);
  Text text(2, ' ');
  channels.readAt(1, 1, text);
  EXPECT_EQ(text, "01");
  EXPECT_EQ(raised([&] { channels.writeAt(1, 1, "ab"); }), PATH_FILE_ACCESS_ERROR);
  EXPECT_EQ(host.bytes("/GAME/RO.EXE"), "0123456789");
  EXPECT_NE(channels.channel(1), nullptr);
}

// A short write closes the channel. One that extends the file keeps what it wrote; inside the
// file, up to its last byte, the bytes it replaced are put back.
TEST_F(Channel, AShortWriteClosesTheChannel) {
  const struct {
    std::int32_t position;
    Text after;
  } cases[] = {{9, "01234567ab"}, {4, "0123456789"}, {6, "0123456789"}};
  for (const auto& given : cases) {
    FakeChannelHost fresh;
    fresh.addFile("/GAME/RR.EXE", "0123456789");
    ChannelService service(fresh, 5);
    service.openForUpdate(1, "RR.EXE");
    fresh.shortOn(Call::Write, 2);
    EXPECT_EQ(raised([&] { service.writeAt(1, given.position, "abcde"); }), DISK_FULL);
    EXPECT_EQ(service.channel(1), nullptr);
    EXPECT_EQ(fresh.openHandles(), 0u);
    EXPECT_EQ(fresh.bytes("/GAME/RR.EXE"), given.after) << given.position;
    EXPECT_NO_THROW(service.closeChannel(1));
  }
}

// A device that takes part of a write inside the file, up to its last byte, and then reports a
// failure: the write puts back what changed, so the site holds what it held, and the failure is
// raised as any other; the channel stays open.
TEST_F(Channel, AWriteThatADeviceFailsAfterTakingPartOfItLeavesTheSiteAsItWas) {
  channels.openForUpdate(1, "RR.EXE");
  host.tearOn(2, HostStatus::critical(CRITICAL_GENERAL_FAILURE));
  EXPECT_EQ(raised([&] { channels.writeAt(1, 4, "abcde"); }), DEVICE_IO_ERROR);
  host.tearOn(3, HostStatus::failed(DOS_ACCESS_DENIED), 2);
  EXPECT_EQ(raised([&] { channels.writeAt(1, 4, "3bcde"); }), PATH_FILE_ACCESS_ERROR);
  host.tearOn(4, HostStatus::critical(CRITICAL_GENERAL_FAILURE), 3);
  EXPECT_EQ(raised([&] { channels.writeAt(1, 6, "a6c8e"); }), DEVICE_IO_ERROR);
  EXPECT_EQ(host.bytes("/GAME/RR.EXE"), "0123456789");
  ASSERT_NE(channels.channel(1), nullptr);
  EXPECT_FALSE(channels.channel(1)->offsetValid);
}

// Each write to a disk file is synced before writeAt returns: the bytes are on the device when
// the caller goes on. A character device has nothing to sync.
TEST_F(Channel, EachWriteIsSyncedBeforeItReturns) {
  channels.openForUpdate(1, "RR.EXE");
  host.addDevice("/dev/null");
  channels.openForUpdate(2, "/dev/null");
  const std::size_t before = host.calls().size();
  channels.writeAt(1, 3, "ab");
  channels.writeAt(2, 1, "ab");
  channels.writeAt(1, 14, "xyz");
  const std::vector<Call> made(host.calls().begin() + static_cast<std::ptrdiff_t>(before),
                               host.calls().end());
  EXPECT_EQ(made, (std::vector<Call>{Call::Seek, Call::Write, Call::Sync, Call::Write, Call::Seek,
                                     Call::Write, Call::Sync}));
}

// A sync that fails is the write's failure, raised as a failed write's would be, and the bytes
// the write replaced are put back: no room is a short write, which closes the channel.
TEST_F(Channel, AFailedSyncIsTheWritesFailureAndTheSiteIsPutBack) {
  const struct {
    const char* what;
    std::function<void(FakeChannelHost&)> fail;
    MessageCode raises;
    bool stays;
  } cases[] = {
      {"device",
       [](FakeChannelHost& h) {
         h.failOn(Call::Sync, HostStatus::critical(CRITICAL_GENERAL_FAILURE));
       },
       DEVICE_IO_ERROR, true},
      {"denied",
       [](FakeChannelHost& h) { h.failOn(Call::Sync, HostStatus::failed(DOS_ACCESS_DENIED)); },
       PATH_FILE_ACCESS_ERROR, true},
      {"no room", [](FakeChannelHost& h) { h.shortOn(Call::Sync, 0); }, DISK_FULL, false},
  };
  for (const auto& given : cases) {
    FakeChannelHost fresh;
    fresh.addFile("/GAME/RR.EXE", "0123456789");
    ChannelService service(fresh, 5);
    service.openForUpdate(1, "RR.EXE");
    given.fail(fresh);
    EXPECT_EQ(raised([&] { service.writeAt(1, 6, "abcde"); }), given.raises) << given.what;
    EXPECT_EQ(fresh.bytes("/GAME/RR.EXE"), "0123456789") << given.what;
    EXPECT_EQ(service.channel(1) != nullptr, given.stays) << given.what;
  }
}

TEST_F(Channel, CharacterDevicesAreNeverPositioned) {
  host.addDevice("/dev/null");
  channels.openForUpdate(1, "/dev/null");
  EXPECT_TRUE(channels.channel(1)->isCharDevice);
  Text text(5, ' ');
  channels.readAt(1, PATCH_POSITION, text);
  EXPECT_EQ(text, Text(5, '\0'));
  channels.writeAt(1, PATCH_POSITION, "abcde");
  // Neither the read nor the write may seek, however large the position.
  EXPECT_EQ(host.count(Call::Seek), 0);

  // A device does not follow the access denied rule of a disk: the same DOS code comes out as
  // DEVICE_IO_ERROR.
  host.failOn(Call::Read, HostStatus::failed(DOS_ACCESS_DENIED), 2);
  EXPECT_EQ(raised([&] { channels.readAt(1, 1, text); }), DEVICE_IO_ERROR);
  // The second write takes one byte of three. On a device that is DEVICE_IO_ERROR and not
  // DISK_FULL, but the channel is closed just as on a disk.
  host.shortOn(Call::Write, 1, 2);
  EXPECT_EQ(raised([&] { channels.writeAt(1, 1, "abc"); }), DEVICE_IO_ERROR);
  EXPECT_EQ(channels.channel(1), nullptr);
}

TEST_F(Channel, TheConsoleOutputDeviceMayWriteOneByteShort) {
  // The flag marks the console output device, the one case where a short count may pass.
  host.addDevice("/dev/tty", true);
  channels.openForUpdate(1, "/dev/tty");
  // Four bytes of five are one short and accepted; the three of five scripted for the second write
  // are two short and raise an error.
  host.shortOn(Call::Write, 4);
  EXPECT_NO_THROW(channels.writeAt(1, 1, "abcde"));
  host.shortOn(Call::Write, 3, 2);
  EXPECT_EQ(raised([&] { channels.writeAt(1, 1, "abcde"); }), DEVICE_IO_ERROR);
}

TEST_F(Channel, ClosingFreesTheNumberEvenWhenTheCloseFails) {
  EXPECT_NO_THROW(channels.closeChannel(1));
  // Closing a number that is not open does nothing, and this holds for 0 too, which an open would
  // refuse.
  EXPECT_NO_THROW(channels.closeChannel(0));
  channels.openForUpdate(1, "RR.EXE");
  host.failOn(Call::Close, HostStatus::failed(DOS_ACCESS_DENIED));
  EXPECT_EQ(raised([&] { channels.closeChannel(1); }), PATH_FILE_ACCESS_ERROR);
  EXPECT_EQ(channels.channel(1), nullptr);

  host.addDevice("/dev/null");
  channels.openForUpdate(2, "/dev/null");
  // The failed close of channel 1 counted as the first, so this one is the second.
  host.failOn(Call::Close, HostStatus::failed(DOS_ACCESS_DENIED), 2);
  EXPECT_EQ(raised([&] { channels.closeChannel(2); }), DEVICE_IO_ERROR);
  EXPECT_EQ(channels.channel(2), nullptr);
}

TEST_F(Channel, ClosingAllLeavesNothingOpen) {
  host.addFile("/GAME/B.DAT", "b");
  channels.openForUpdate(7, "RR.EXE");
  channels.openForReading(200, "B.DAT");
  host.failOn(Call::Close, HostStatus::failed(DOS_ACCESS_DENIED));
  // The first close fails and is raised; its channel is gone all the same.
  EXPECT_EQ(raised([&] { channels.closeAllChannels(); }), PATH_FILE_ACCESS_ERROR);
  EXPECT_EQ(channels.channel(7), nullptr);
  // The failure has been used up, so this call completes and closes whatever the first one left
  // open.
  channels.closeAllChannels();
  EXPECT_EQ(channels.channel(200), nullptr);
  EXPECT_EQ(host.openHandles(), 0u);
}

}  // namespace
}  // namespace korvalix
