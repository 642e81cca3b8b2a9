// Any texts and keys on the stream routes: every byte of every text goes out, in order and
// unchanged, with a write of its own; the only bytes added are line ends, each CR LF; the
// column stays in range; keys come back as the input's bytes, and its end raises 62.
//
// Input: the line width, then operations: a byte whose low two bits choose printText,
// printLine or readKey and whose upper bits give the length of the text that follows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "fuzz/fuzz_check.h"
#include "services/console/console.h"
#include "services/run_error.h"

namespace korvalix::fuzzing {
namespace {

// The output with the line ends taken out, where each CR stands only before LF and each LF only
// after CR; false when a lone CR or LF went out.
bool withoutLineEnds(std::string_view output, std::string& text) {
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\r') {
      if (i + 1 == output.size() || output[i + 1] != '\n') return false;
      ++i;
    } else if (output[i] == '\n') {
      return false;
    } else {
      text += output[i];
    }
  }
  return true;
}

bool isBreak(char byte) { return byte == '\r' || byte == '\n'; }

}  // namespace
}  // namespace korvalix::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvalix;
  using fuzzing::check;
  if (size < 2) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  testing::FakeStreams streams;
  streams.lineWidth = static_cast<unsigned char>(input[0]);
  input.remove_prefix(1);
  // The keys are what follows the last operation: the same bytes, read from the end.
  streams.input = std::string(input.rbegin(), input.rend());

  testing::FakeScreen screen;  // never used on the streams
  Console console(streams, screen);
  console.initConsole();
  std::string written;
  std::size_t keysRead = 0;
  while (!input.empty()) {
    const unsigned char operation = static_cast<unsigned char>(input[0]);
    input.remove_prefix(1);
    const std::size_t length = std::min<std::size_t>(operation >> 2, input.size());
    const std::string_view text = input.substr(0, length);
    const std::size_t before = streams.output.size();
    switch (operation & 3) {
      case 0:
      case 1: {
        const bool line = (operation & 3) == 1;
        input.remove_prefix(length);
        if (line) {
          console.printLine(text);
        } else {
          console.printText(text);
        }
        written += text;
        // At most one line end comes before the text, one for each of its CR and LF bytes, and
        // the line's own end.
        std::size_t breaks = 0;
        for (const char byte : text) breaks += fuzzing::isBreak(byte) ? 1 : 0;
        const std::size_t added = streams.output.size() - before - (text.size() - breaks);
        check(added % 2 == 0 && added / 2 <= breaks + 1 + (line ? 1 : 0));
        if (line)
          check(streams.output.size() >= 2 &&
                streams.output.substr(streams.output.size() - 2) == "\r\n");
        break;
      }
      default:
        try {
          const Text key = console.readKey();
          check(key.size() == 1 && key[0] == streams.input[keysRead]);
          ++keysRead;
        } catch (const RunError& error) {
          check(error.code() == INPUT_PAST_END_OF_FILE && keysRead == streams.input.size());
        }
        break;
    }
    const ConsoleState& state = console.state();
    check(state.streamColumn >= 1);
    check(state.screenWidth >= 1);
  }
  std::string text;
  check(fuzzing::withoutLineEnds(streams.output, text));
  check(text == fuzzing::without(written, fuzzing::isBreak));
  check(streams.streamWrites == static_cast<int>(streams.output.size()));
  return 0;
}
