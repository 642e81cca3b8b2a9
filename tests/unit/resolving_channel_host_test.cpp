// Resolving a full path in a host's directories: long and mixed-case names, names that match
// twice, and names that the host reserves for a device.
#include "services/channel/resolving_channel_host.h"

#include <gtest/gtest.h>

#include "fakes/fake_channel_host.h"
#include "patcher/patch_site.h"
#include "services/channel/canonical_name.h"
#include "services/channel/channel.h"

namespace korvalix {
namespace {

using testing::FakeChannelHost;
using Outcome = ResolvedPath::Outcome;

// Finding what a name leads to on a host that keeps long and mixed-case names.
struct FindCase {
  const char* name;
  ResolvedPath::Outcome outcome;
  const char* hostPath;      // Found or Missing
  std::uint8_t dosCode = 0;  // Failed
};

class HostPathTest : public ::testing::TestWithParam<FindCase> {
 protected:
  void SetUp() override {
    host.addFile("/GAME/rr.exe", "x");
    host.addFile("/GAME/Redneck Rampage/Rr.Exe", "x");
    host.addFile("/GAME/abcdefghij", "x");
    host.addFile("/GAME/BOTH/ABCDEFGH.IJ", "x");
    host.addFile("/GAME/BOTH/abcdefghij", "x");
    host.addFile("/GAME/TWICE/rr.exe", "x");
    host.addFile("/GAME/TWICE/RR.EXE", "x");
    host.addDirectory("/GAME/data");
    host.addDirectory("/GAME/Data");
    host.addFile("/GAME/readme", "x");
    host.addFile("/top.exe", "x");
  }
  FakeChannelHost host;
};

TEST_P(HostPathTest, FindsTheEntry) {
  const FindCase& given = GetParam();
  const ResolvedPath resolved = resolveHostPath(canonicalizeName(given.name, host).path, host);
  ASSERT_EQ(resolved.outcome, given.outcome) << given.name;
  if (given.outcome == ResolvedPath::Outcome::Failed) {
    EXPECT_EQ(resolved.failure.code, given.dosCode) << given.name;
  } else {
    EXPECT_EQ(resolved.hostPath, given.hostPath) << given.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    FindingRule, HostPathTest,
    ::testing::Values(
        FindCase{"RR.EXE", Outcome::Found, "/GAME/rr.exe"},
        FindCase{"rr.exe", Outcome::Found, "/GAME/rr.exe"},
        FindCase{"Redneck Rampage/rr.exe", Outcome::Found, "/GAME/Redneck Rampage/Rr.Exe"},
        FindCase{"ABCDEFGHIJ", Outcome::Found, "/GAME/abcdefghij"},              // as typed
        FindCase{"BOTH\\ABCDEFGHIJ", Outcome::Found, "/GAME/BOTH/ABCDEFGH.IJ"},  // canonical first
        FindCase{"README.", Outcome::Found, "/GAME/readme"},
        FindCase{"\\TOP.EXE", Outcome::Found, "/top.exe"},
        FindCase{"..\\TOP.EXE", Outcome::Found, "/top.exe"},
        FindCase{"GAME.EXE", Outcome::Missing, "/GAME/GAME.EXE"},
        FindCase{"TWICE\\RR.EXE", Outcome::Failed, nullptr, DOS_FILE_NOT_FOUND},
        FindCase{"DATA\\RR.EXE", Outcome::Failed, nullptr, DOS_PATH_NOT_FOUND},
        FindCase{"NOWHERE\\RR.EXE", Outcome::Failed, nullptr, DOS_PATH_NOT_FOUND},
        FindCase{"README\\RR.EXE", Outcome::Failed, nullptr, DOS_PATH_NOT_FOUND},
        // A directory's name finds no file, whatever exists there.
        FindCase{"RR.EXE/", Outcome::Failed, nullptr, DOS_FILE_NOT_FOUND},
        FindCase{"rr.exe\\", Outcome::Failed, nullptr, DOS_FILE_NOT_FOUND},
        FindCase{"BOTH\\", Outcome::Failed, nullptr, DOS_FILE_NOT_FOUND},
        FindCase{"NOWHERE\\", Outcome::Failed, nullptr, DOS_PATH_NOT_FOUND}));

TEST(HostPath, StepsOfTheWorkingDirectoryStandAsTheHostNamedThem) {
  FakeChannelHost host;
  host.addFile("/Games/Redneck/RR.EXE", "x");
  host.addFile("/GAMES/REDNECK/RR.EXE", "other");
  host.setCurrentDirectory({"Games", "Redneck"});
  const ResolvedPath resolved = resolveHostPath(canonicalizeName("RR.EXE", host).path, host);
  ASSERT_EQ(resolved.outcome, Outcome::Found);
  EXPECT_EQ(resolved.hostPath, "/Games/Redneck/RR.EXE");
}

// A directory that may be searched but not listed (the working directory, here): each component is
// tried by its canonical form and as typed, directly.
TEST(HostPath, ADirectoryThatCannotBeListedIsSearchedByName) {
  const struct {
    const char* name;
    Outcome outcome;
    const char* hostPath;
    std::uint8_t dosCode = 0;
  } cases[] = {
      {"RR.EXE", Outcome::Found, "/GAME/RR.EXE"},
      {"README.", Outcome::Found, "/GAME/README"},
      {"ABCDEFGHIJ", Outcome::Found, "/GAME/ABCDEFGHIJ"},  // as typed
      {"SUB\\RR.EXE", Outcome::Found, "/GAME/SUB/RR.EXE"},
      {"lower.exe", Outcome::Missing, "/GAME/LOWER.EXE"},  // only a listing finds lower case
      {"NEW.EXE", Outcome::Missing, "/GAME/NEW.EXE"},
      {"NOWHERE\\RR.EXE", Outcome::Failed, nullptr, DOS_PATH_NOT_FOUND},
      {"README\\RR.EXE", Outcome::Failed, nullptr, DOS_PATH_NOT_FOUND},
      {"RR.EXE\\", Outcome::Failed, nullptr, DOS_PATH_NOT_FOUND},
  };
  for (const auto& given : cases) {
    FakeChannelHost host;
    host.addFile("/GAME/RR.EXE", "x");
    host.addFile("/GAME/README", "x");
    host.addFile("/GAME/ABCDEFGHIJ", "x");
    host.addFile("/GAME/lower.exe", "x");
    host.addFile("/GAME/SUB/RR.EXE", "x");
    host.failOn(FakeChannelHost::Call::ListDirectory, HostStatus::failed(DOS_ACCESS_DENIED), 1);
    const ResolvedPath resolved = resolveHostPath(canonicalizeName(given.name, host).path, host);
    ASSERT_EQ(resolved.outcome, given.outcome) << given.name;
    if (given.outcome == Outcome::Failed) {
      EXPECT_EQ(resolved.failure.code, given.dosCode) << given.name;
    } else {
      EXPECT_EQ(resolved.hostPath, given.hostPath) << given.name;
    }
  }
  // Any other failure to list is the failure.
  FakeChannelHost host;
  host.addFile("/GAME/RR.EXE", "x");
  host.failOn(FakeChannelHost::Call::ListDirectory, HostStatus::failed(DOS_PATH_NOT_FOUND), 1);
  EXPECT_TRUE(resolveHostPath(canonicalizeName("RR.EXE", host).path, host)
                  .failure.failedWith(DOS_PATH_NOT_FOUND));
}

// The open and the create of the handle services by where the path leads.
TEST(ResolvingHost, OpensAndCreatesWhereThePathLeads) {
  FakeChannelHost host;
  host.addFile("/GAME/rr.exe", "x");
  host.addFile("/GAME/TWICE/rr.exe", "x");
  host.addFile("/GAME/TWICE/RR.EXE", "x");
  const auto path = [&](const char* name) { return canonicalizeName(name, host).path; };
  HostHandle handle = NO_HOST_HANDLE;
  EXPECT_TRUE(host.open(path("RR.EXE"), HostAccess::Read, handle).ok());
  EXPECT_TRUE(host.close(handle).ok());
  EXPECT_TRUE(host.open(path("NEW.EXE"), HostAccess::Read, handle).failedWith(DOS_FILE_NOT_FOUND));
  EXPECT_TRUE(
      host.open(path("NO\\RR.EXE"), HostAccess::Read, handle).failedWith(DOS_PATH_NOT_FOUND));
  // A path that leads to no one place is never created; a missing one is, as the name says.
  EXPECT_TRUE(host.create(path("TWICE\\RR.EXE"), handle).failedWith(DOS_FILE_NOT_FOUND));
  EXPECT_TRUE(host.create(path("NO\\RR.EXE"), handle).failedWith(DOS_FILE_NOT_FOUND));
  ASSERT_TRUE(host.create(path("new.exe"), handle).ok());
  EXPECT_TRUE(host.close(handle).ok());
  EXPECT_TRUE(host.exists("/GAME/NEW.EXE"));
  // A critical error on the way is returned as it is.
  const CanonicalPath other = path("OTHER.EXE");
  host.failOn(FakeChannelHost::Call::ListDirectory, HostStatus::critical(CRITICAL_NOT_READY),
              host.count(FakeChannelHost::Call::ListDirectory) + 1);
  EXPECT_TRUE(host.create(other, handle).isCritical());
  EXPECT_FALSE(host.exists("/GAME/OTHER.EXE"));
}

// A host that reserves a file name for a device, as NUL is on DOS and Windows: the name leads to
// the device in every directory that exists, and nothing of that name is ever created.
constexpr const char* NULL_DEVICE = "/dev/null-device";

class ReservingHost : public FakeChannelHost {
 public:
  ReservingHost() {
    addDevice(NULL_DEVICE);
    addDirectory("/GAME/SAVES");
    addFile("/GAME/readme", "x");
    addFile("/GAME/nul", "a file that the device hides");
  }
  Text reservedDevicePath(const Text& canonicalName) override {
    return canonicalName == "NUL" || canonicalName == "NUL.TXT" ? Text(NULL_DEVICE) : Text();
  }
};

TEST(ReservedDeviceName, LeadsToTheDeviceInADirectoryThatExists) {
  const struct {
    const char* name;
    Outcome outcome;
    std::uint8_t dosCode;  // when it fails
  } cases[] = {
      {"NUL", Outcome::Found, 0},
      {"nul.txt", Outcome::Found, 0},
      {"SAVES\\NUL", Outcome::Found, 0},
      {"\\GAME\\..\\NUL", Outcome::Found, 0},
      {"NOWHERE\\NUL", Outcome::Failed, DOS_PATH_NOT_FOUND},
      {"README\\NUL", Outcome::Failed, DOS_PATH_NOT_FOUND},  // a file is not a directory
      {"NUL\\RR.EXE", Outcome::Failed, DOS_PATH_NOT_FOUND},  // only a last step is a device
  };
  for (const auto& given : cases) {
    ReservingHost host;
    const ResolvedPath resolved = resolveHostPath(canonicalizeName(given.name, host).path, host);
    ASSERT_EQ(resolved.outcome, given.outcome) << given.name;
    if (given.outcome == Outcome::Found) {
      EXPECT_EQ(resolved.hostPath, NULL_DEVICE) << given.name;
    } else {
      EXPECT_EQ(resolved.failure.code, given.dosCode) << given.name;
    }
  }
}

TEST(ReservedDeviceName, OpensForUpdateAsACharacterDeviceAndCreatesNothing) {
  ReservingHost host;
  ChannelService channels(host, 5);
  channels.openForReading(1, "nul");
  channels.closeChannel(1);
  channels.openForUpdate(1, "NUL");
  const BinaryChannel* channel = channels.channel(1);
  ASSERT_NE(channel, nullptr);
  EXPECT_TRUE(channel->isCharDevice);
  EXPECT_EQ(host.count(FakeChannelHost::Call::Create), 0);
  EXPECT_EQ(host.bytes("/GAME/nul"), "a file that the device hides");

  Text site(5, ' ');
  channels.readAt(1, PATCH_POSITION, site);
  EXPECT_EQ(site, Text(5, '\0'));
  EXPECT_EQ(host.count(FakeChannelHost::Call::Seek), 0);  // a device is never positioned
  channels.closeChannel(1);
}

}  // namespace
}  // namespace korvalix
