// Any bytes from a terminal: they come apart into keys, each taking at least one byte and
// never more than a key's longest sequence; a key decided on never changes when more bytes
// follow; Esc is 1Bh only alone, and every longer key that begins with Esc is 00h. A cursor
// position report is found only where one stands.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "services/console/terminal_input_posix.h"

namespace korvalix::fuzzing {
namespace {

constexpr char ESCAPE = '\x1B';
// Esc, Esc, and a sequence cut at its longest: noise never holds keys back for longer.
constexpr std::size_t LONGEST_KEY = 34;

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

void checkPositionReport(std::string_view bytes) {
  const auto report = terminal::findPositionReport(bytes);
  if (!report) return;
  check(report->begin < report->end && report->end <= bytes.size());
  const std::string_view found = bytes.substr(report->begin, report->end - report->begin);
  check(found.size() >= 6 && found[0] == ESCAPE && found[1] == '[' && found.back() == 'R');
  const std::size_t semicolon = found.find(';');
  check(semicolon != std::string_view::npos && semicolon > 2 && semicolon + 2 < found.size());
  for (std::size_t i = 2; i + 1 < found.size(); ++i) check(i == semicolon || isDigit(found[i]));
  check(report->row >= 0 && report->column >= 0);
}

}  // namespace
}  // namespace korvalix::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvalix;
  using fuzzing::check;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view rest = all;
  while (!rest.empty()) {
    const terminal::DecodedKey quiet = terminal::decodeKey(rest, true);
    check(quiet.complete);
    check(quiet.length >= 1 && quiet.length <= rest.size() && quiet.length <= fuzzing::LONGEST_KEY);
    if (quiet.key == fuzzing::ESCAPE) check(quiet.length == 1);
    if (rest[0] == fuzzing::ESCAPE && quiet.length > 1) check(quiet.key == '\0');

    // Every shorter start of the bytes either waits for more or decides the same key.
    for (std::size_t prefix = 1; prefix <= rest.size() && prefix <= fuzzing::LONGEST_KEY;
         ++prefix) {
      const terminal::DecodedKey early = terminal::decodeKey(rest.substr(0, prefix), false);
      if (!early.complete) continue;
      check(early.key == quiet.key && early.length == quiet.length);
      break;
    }
    rest.remove_prefix(quiet.length);
  }
  fuzzing::checkPositionReport(all);
  return 0;
}
