// For random file contents and sizes, names and answers, whatever the run does: no byte outside
// the site changes, no file is made or removed, no handle is left open, and the target grows
// only where a write at the site lengthens a file that ends inside the site.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fakes/fake_channel_host.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "services/frame/frame.h"
#include "support/game_files.h"
#include "support/patch_program.h"

namespace korvalix {
namespace {

using testing::FakeChannelHost;
using testing::FakeStreams;
using testing::PATCHED;
using testing::SITE_OFFSET;
using testing::UNPATCHED;

constexpr std::size_t SITE_END = SITE_OFFSET + 5;
constexpr int RUNS = 400;
constexpr unsigned SEED = 20240611;

class RandomRun {
 public:
  explicit RandomRun(unsigned seed) : random_(seed) {}

  std::size_t size() {
    switch (pick(4)) {
      case 0:
        return pick(64);  // far before the site
      case 1:
        return SITE_OFFSET - 3 + pick(12);  // ending near or inside the site
      case 2:
        return SITE_END + pick(5000);
      default:
        return SITE_OFFSET + pick(6);  // ending inside the site, or right after it
    }
  }

  // Random bytes, with a site that often holds a pattern, or the start of one.
  std::string contents(std::size_t size) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(pick(256));
    std::string site;
    switch (pick(4)) {
      case 0:
        site = UNPATCHED;
        break;
      case 1:
        site = PATCHED;
        break;
      case 2:
        site = (pick(2) == 0 ? UNPATCHED : PATCHED).substr(0, 1 + pick(5));
        break;
      default:
        break;
    }
    for (std::size_t i = 0; i < site.size() && SITE_OFFSET + i < size; ++i) {
      bytes[SITE_OFFSET + i] = site[i];
    }
    return bytes;
  }

  std::string keys() {
    static const std::string KEYS = "yYnN\x1B\r\n q\x03";
    std::string keys;
    const std::size_t count = pick(6);
    for (std::size_t i = 0; i < count; ++i) {
      keys += pick(4) == 0 ? static_cast<char>(pick(256)) : KEYS[pick(KEYS.size())];
    }
    return keys;
  }

  std::string tail() {
    static const char* const TAILS[] = {"",          " rr.exe",    " RR.EXE",
                                        "   Rr.Exe", " .\\rr.exe", " ..\\game\\rr.exe",
                                        " c:rr.exe", " rr.exe ",   " other.exe"};
    return TAILS[pick(std::size(TAILS))];
  }

 private:
  std::size_t pick(std::size_t below) {
    return std::uniform_int_distribution<std::size_t>(0, below - 1)(random_);
  }

  std::mt19937 random_;
};

TEST(SiteOnlyProperty, NoRunChangesAnythingButTheSite) {
  RandomRun random(SEED);
  for (int run = 0; run < RUNS; ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + " of seed " + std::to_string(SEED));
    const std::string target = random.contents(random.size());
    const std::string other = random.contents(random.size());
    FakeChannelHost files;
    files.addFile("/GAME/RR.EXE", target);
    files.addFile("/GAME/OTHER.EXE", other);
    const std::vector<Text> paths = files.paths();
    FakeStreams streams;
    streams.input = random.keys();
    streams.tail = random.tail();

    testing::FakeScreen screen;
    const int status = testing::runPatchProgram(Platform{streams, screen, files, streams});
    ASSERT_TRUE(status == 0 || status == 255) << status;
    ASSERT_EQ(files.paths(), paths);
    ASSERT_EQ(files.openHandles(), 0U);

    for (const auto& [path, before] :
         {std::pair{"/GAME/RR.EXE", &target}, std::pair{"/GAME/OTHER.EXE", &other}}) {
      const std::string& after = files.bytes(path);
      if (after.size() != before->size()) {
        // Only a file that ends inside the site grows, and then to end with the site.
        ASSERT_GT(before->size(), SITE_OFFSET) << path;
        ASSERT_LT(before->size(), SITE_END) << path;
        ASSERT_EQ(after.size(), SITE_END) << path;
      }
      const std::string site = after.size() > SITE_OFFSET ? after.substr(SITE_OFFSET, 5) : "";
      const std::string siteBefore =
          before->size() > SITE_OFFSET ? before->substr(SITE_OFFSET, 5) : "";
      if (site != siteBefore) {
        ASSERT_TRUE(site == UNPATCHED || site == PATCHED) << path;
      }
      const std::size_t kept = std::min<std::size_t>(before->size(), SITE_OFFSET);
      ASSERT_EQ(after.substr(0, kept), before->substr(0, kept)) << path;
      if (before->size() > SITE_END) {
        ASSERT_EQ(after.substr(SITE_END), before->substr(SITE_END)) << path;
      }
    }
  }
}

}  // namespace
}  // namespace korvalix
