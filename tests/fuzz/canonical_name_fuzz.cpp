// Any name over any small file system: the path that the name rules form keeps to them, the
// host entry found for it is really there, and neither open creates or changes a file.
//
// Input: the name, then one line for each entry of the file system below the current folder
// (a line that begins with "d" makes a folder of the rest).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_channel_host.h"
#include "fuzz/fuzz_check.h"
#include "patcher/patch_site.h"
#include "services/channel/canonical_name.h"
#include "services/channel/channel.h"
#include "services/channel/resolving_channel_host.h"
#include "services/run_error.h"

namespace korvalix::fuzzing {
namespace {

// Bytes that no component formed from the name may hold; checkComponent tests the two slashes
// separately.
constexpr std::string_view REFUSED = "\"+,:;<=>[]|";
constexpr std::size_t MOST_ENTRIES = 16;

// Splits at newlines and always returns at least one line, so parts[0] exists even for empty
// input. A newline at the end adds an empty last line.
std::vector<Text> lines(std::string_view input) {
  std::vector<Text> result;
  for (;;) {
    const std::size_t end = input.find('\n');
    result.emplace_back(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return result;
}

// "a//b/./c" gives /GAME/a/b/c; nothing when no step is left.
Text hostPathOf(std::string_view line) {
  Text path = "/GAME";
  bool any = false;
  for (std::size_t start = 0; start <= line.size();) {
    std::size_t end = line.find('/', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view step = line.substr(start, end - start);
    // A ".." is dropped rather than followed, so every path made here stays below /GAME.
    if (!step.empty() && step != "." && step != "..") {
      path += '/';
      path += step;
      any = true;
    }
    start = end + 1;
  }
  return any ? path : Text();
}

void checkComponent(const PathComponent& component) {
  const Text& name = component.name;
  check(!name.empty() && name != "." && name != "..");
  const std::size_t dot = name.find('.');
  // At most eight bytes before the first dot and three after it, with no second dot: RR.EXE has
  // two and three. Without a dot the whole name must fit in eight.
  check((dot == Text::npos ? name.size() : dot) <= 8);
  if (dot != Text::npos) {
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    check(extension.size() <= 3 && extension.find('.') == std::string_view::npos);
  }
  for (const char byte : name) {
    check(!(byte >= 'a' && byte <= 'z'));
    // The cast keeps bytes from 80h up from counting as negative where char is signed; they are
    // allowed, and only those below 20h fail.
    check(static_cast<unsigned char>(byte) >= 0x20);
    check(REFUSED.find(byte) == std::string_view::npos && byte != '\\' && byte != '/');
  }
}

void checkCanonical(const Text& name, testing::FakeChannelHost& host) {
  CanonicalName canonical;
  try {
    canonical = canonicalizeName(name, host);
  } catch (const RunError& error) {
    // A name may be refused, but only with one of these codes; any other run error aborts.
    check(error.code() == BAD_FILE_NAME_OR_NUMBER || error.code() == BAD_FILE_NAME ||
          error.code() == DEVICE_UNAVAILABLE);
    return;
  }
  if (canonical.isDevice) return;
  const std::vector<PathComponent>& components = canonical.path.components;
  // The count starts at 2, and each component adds its length and one more: SUB and RR.EXE give 2
  // + 4 + 7 = 13. Components taken from the host are left out of both the count and the name
  // rules.
  std::size_t stored = 2;
  for (const PathComponent& component : components) {
    if (component.fromHost) continue;
    checkComponent(component);
    stored += component.name.size() + 1;
  }
  check(stored <= static_cast<std::size_t>(PATH_MAX_STORED) + 1);

  const ResolvedPath resolved = resolveHostPath(canonical.path, host);
  switch (resolved.outcome) {
    case ResolvedPath::Outcome::Found:
      check(host.exists(resolved.hostPath));
      break;
    case ResolvedPath::Outcome::Missing:
      check(!host.exists(resolved.hostPath));
      // Only the last step may be missing: for /GAME/A/B the folder /GAME/A must exist. When the
      // only slash is the first, the parent would be an empty string, so that case is accepted
      // without a lookup.
      check(host.exists(resolved.hostPath.substr(0, resolved.hostPath.rfind('/'))) ||
            resolved.hostPath.rfind('/') == 0);
      break;
    case ResolvedPath::Outcome::Failed:
      check(resolved.failure.failedWith(DOS_FILE_NOT_FOUND) ||
            resolved.failure.failedWith(DOS_PATH_NOT_FOUND));
      break;
  }
}

// The two opens of the session, the site read between: nothing is made, nothing is written.
void checkOpens(const Text& name, testing::FakeChannelHost& host) {
  // Paths and contents are saved before the channels touch the host, to be compared once they are
  // closed.
  const std::vector<Text> paths = host.paths();
  std::vector<Text> contents;
  for (const Text& path : paths) contents.push_back(host.bytes(path));
  ChannelService channels(host, 5);
  try {
    channels.openForReading(1, name);
    channels.closeChannel(1);
  } catch (const RunError&) {
  }
  // Each open has its own try, so a name refused for reading is still tried for update.
  try {
    channels.openForUpdate(1, name, MissingFile::Refuse);
    Text site(5, ' ');
    channels.readAt(1, PATCH_POSITION, site);
  } catch (const RunError&) {
  }
  // Reached even when the read above raised with the channel open, so no handle should be left for
  // the check below.
  try {
    channels.closeAllChannels();
  } catch (const RunError&) {
  }
  check(host.openHandles() == 0);
  // Compared before the contents, so that each saved path is known to exist still when its bytes
  // are fetched.
  check(host.paths() == paths);
  for (std::size_t i = 0; i < paths.size(); ++i) check(host.bytes(paths[i]) == contents[i]);
}

}  // namespace
}  // namespace korvalix::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvalix;
  const std::vector<Text> parts =
      fuzzing::lines(std::string_view(reinterpret_cast<const char*>(data), size));
  testing::FakeChannelHost host;
  host.addDevice("/dev/null");
  for (std::size_t i = 1; i < parts.size() && i <= fuzzing::MOST_ENTRIES; ++i) {
    // The line "dSUB" makes the folder /GAME/SUB. A file whose own name begins with d needs a line
    // such as "./data", which gives /GAME/data.
    const bool folder = !parts[i].empty() && parts[i][0] == 'd';
    const Text path = fuzzing::hostPathOf(folder ? parts[i].substr(1) : parts[i]);
    // Lines that leave no step are skipped, and of two lines with the same path the first one
    // wins.
    if (path.empty() || host.exists(path)) continue;
    if (folder) {
      host.addDirectory(path);
    } else {
      host.addFile(path, "0123456789");
    }
  }
  fuzzing::checkCanonical(parts[0], host);
  fuzzing::checkOpens(parts[0], host);
  return 0;
}
