// A host that reserves a file name for a device, as NUL is on DOS and Windows: the name leads to
// the device in every folder that is there, and nothing of that name is ever created.
#include <gtest/gtest.h>

#include "fakes/fake_channel_host.h"
#include "services/channel/canonical_name.h"
#include "services/channel/channel.h"
#include "services/channel/host_path.h"

namespace korvalix {
namespace {

using testing::FakeChannelHost;
using Outcome = ResolvedPath::Outcome;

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

TEST(ReservedDeviceName, LeadsToTheDeviceInAFolderThatIsThere) {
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
      {"README\\NUL", Outcome::Failed, DOS_PATH_NOT_FOUND},  // a file is no folder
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
  channels.readAt(1, 370161, site);
  EXPECT_EQ(site, Text(5, '\0'));
  EXPECT_EQ(host.count(FakeChannelHost::Call::Seek), 0);  // a device is never positioned
  channels.closeChannel(1);
}

}  // namespace
}  // namespace korvalix
