// The fake channel host, on which the channel's own tests stand, keeps every host's promises.
#include "host/channel_host_contract.h"
#include "fakes/fake_channel_host.h"

namespace korvalix::testing {
namespace {

// The fake's files in its game folder, /GAME, its current directory.
class FakeFiles {
 public:
  FakeChannelHost& host() { return host_; }
  void put(const Text& name, const Text& bytes) { host_.addFile(at(name), bytes); }
  void makeFolder(const Text& name) { host_.addDirectory(at(name)); }
  bool exists(const Text& name) const { return host_.exists(at(name)); }
  Text bytes(const Text& name) const { return host_.bytes(at(name)); }

 private:
  static Text at(const Text& name) { return "/GAME/" + name; }
  FakeChannelHost host_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, ChannelHostContract, FakeFiles);

}  // namespace
}  // namespace korvalix::testing
