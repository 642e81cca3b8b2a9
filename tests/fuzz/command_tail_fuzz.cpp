// Any command tail: the name formed from it follows the tail's rules, and the whole run on it,
// over a file system that holds the game file and a few others, on the streams and on the
// screen, changes nothing but a site, creates nothing, and sends the terminal no control.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fakes/fake_channel_host.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/glyph_check.h"
#include "patcher/target_name.h"
#include "services/console/console.h"
#include "services/frame/frame.h"
#include "services/run_error.h"
#include "support/game_files.h"
#include "support/patch_program.h"

namespace korvalix::fuzzing {
namespace {

using testing::SITE_OFFSET;

void checkName(const Text& tail) {
  Text name;
  try {
    name = nameFromCommandTail(tail);
  } catch (const RunError& error) {
    check(error.code() == OUT_OF_STRING_SPACE);
    return;
  }
  std::size_t start = 0;
  while (start < tail.size() && tail[start] == ' ') ++start;
  check(name.size() <= TEXT_MAX_LENGTH);
  check(upperCased(tail.substr(start, name.size())) == name);
  const std::size_t end = start + name.size();
  check(end == tail.size() || tail[end] == '\r' || tail[end] == '\0');
  check(name.find('\r') == Text::npos && name.find('\0') == Text::npos);
}

const std::string& gameFile(const std::string& site) {
  static std::map<std::string, std::string> files;
  auto found = files.find(site);
  if (found == files.end()) {
    found = files.emplace(site, testing::gameFile(SITE_OFFSET + 5, site)).first;
  }
  return found->second;
}

// Every byte outside the site as it was, and the site as it was or holding one of the patterns.
bool onlyTheSiteChanged(const std::string& before, const std::string& after) {
  if (after.size() != before.size()) return false;
  if (after.compare(0, SITE_OFFSET, before, 0, SITE_OFFSET) != 0) return false;
  const std::string site = after.substr(SITE_OFFSET);
  return site == before.substr(SITE_OFFSET) || site == testing::UNPATCHED ||
         site == testing::PATCHED;
}

// The run on the streams, or on the screen and keyboard, where every byte of the name reaches
// the terminal as a glyph and the last row stays as it was.
void checkRun(const Text& tail, bool onScreen) {
  static const std::map<Text, std::string> games = {
      {"/GAME/RR.EXE", gameFile(testing::UNPATCHED)},
      {"/GAME/Redneck Rampage/rr.exe", gameFile(testing::PATCHED)},
  };
  testing::FakeChannelHost files;
  for (const auto& [path, bytes] : games) files.addFile(path, bytes);
  files.addDirectory("/GAME/SUB");
  files.addFile("/RR", "short");
  files.addDevice("/dev/null");
  const auto paths = files.paths();
  testing::FakeStreams streams;
  streams.tail = tail;
  streams.input = "yy";
  testing::FakeScreen screen;
  if (onScreen) {
    streams.inputIsConsole = streams.outputIsConsole = true;
    screen.typedKeys = {'y', 'y'};
    screen.laterKeys = {'k'};  // answers the key prompt after a report
  }
  const std::string lastRow = screen.row(DEFAULT_SCREEN_ROWS);

  const int status = testing::runPatchProgram(Platform{streams, screen, files, streams});
  check(status == 0 || status == 255);
  check(files.paths() == paths);
  check(files.openHandles() == 0);
  for (const auto& [path, bytes] : games) check(onlyTheSiteChanged(bytes, files.bytes(path)));
  check(files.bytes("/RR") == "short");
  check(screen.faults().empty());
  check(screen.row(DEFAULT_SCREEN_ROWS) == lastRow);
  for (const testing::FakeScreen::Run& run : screen.runs()) checkGlyphsForTheTerminal(run.bytes);
}

}  // namespace
}  // namespace korvalix::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const korvalix::Text tail(reinterpret_cast<const char*>(data), size);
  korvalix::fuzzing::checkName(tail);
  korvalix::fuzzing::checkRun(tail, false);
  korvalix::fuzzing::checkRun(tail, true);
  return 0;
}
