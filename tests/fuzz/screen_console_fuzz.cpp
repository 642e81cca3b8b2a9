// Any texts, keys and screen set-up on the screen route: nothing is drawn outside the screen,
// nothing lands on the last row, the cursor stays in the text area, every byte of every text
// that is not a control reaches the screen as a glyph, and what the terminal is sent for those
// glyphs holds no control.
//
// Input: the screen's columns and rows (0: the terminal does not say) and the cursor's row and
// column, then operations as for the stream console: a byte whose low two bits choose
// printText, printLine, the report's bytes or readKey, its upper bits the text's length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/glyph_check.h"
#include "services/console/console.h"
#include "services/run_error.h"

namespace korvalix::fuzzing {
namespace {

// A blank, or a byte that the screen takes as a control: what a tab may add or a text may lose.
bool isBlankOrControl(char byte) {
  return byte == ' ' || byte == '\a' || byte == '\t' || byte == '\n' || byte == '\v' ||
         byte == '\f' || byte == '\r' || (byte >= '\x1C' && byte <= '\x1F');
}

}  // namespace
}  // namespace korvalix::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvalix;
  using fuzzing::check;
  if (size < 4) return 0;
  const int columns = data[0];
  const int rows = data[1];
  const bool sizeKnown = columns > 0 && rows > 1;
  testing::FakeScreen screen(sizeKnown ? columns : DEFAULT_SCREEN_WIDTH,
                             sizeKnown ? rows : DEFAULT_SCREEN_ROWS);
  const int screenRows = sizeKnown ? rows : DEFAULT_SCREEN_ROWS;
  screen.state.sizeKnown = sizeKnown;
  screen.state.cursorKnown = data[2] != 0;
  screen.state.cursorRow = data[2];
  screen.state.cursorColumn = data[3];
  std::string_view input(reinterpret_cast<const char*>(data) + 4, size - 4);
  for (const char byte : input) screen.laterKeys.push_back(byte);
  const std::string lastRow = screen.row(screenRows);

  testing::FakeStreams host;
  host.inputIsConsole = host.outputIsConsole = true;
  Console console(host, screen);
  console.initConsole();
  std::string shown;  // the bytes of the texts that are not controls
  while (!input.empty()) {
    const auto operation = static_cast<unsigned char>(input[0]);
    input.remove_prefix(1);
    const std::size_t length = std::min<std::size_t>(operation >> 2, input.size());
    const std::string_view text = input.substr(0, length);
    switch (operation & 3) {
      case 0:
        console.printText(text);
        break;
      case 1:
        console.printLine(text);
        break;
      case 2:
        console.writeDirect(text);
        break;
      default:
        try {
          (void)console.readKey();
        } catch (const RunError& error) {
          check(error.code() == INPUT_PAST_END_OF_FILE);
        }
        continue;
    }
    input.remove_prefix(length);
    shown += text;
    const ConsoleState& state = console.state();
    check(state.viewBottom == state.screenRows - 1);
    check(state.cursorRow >= state.viewTop && state.cursorRow <= state.viewBottom);
    check(state.cursorColumn >= 1 && state.cursorColumn <= state.screenWidth + 1);
  }
  console.restoreConsole();

  check(screen.faults().empty());
  check(screen.row(screenRows) == lastRow);
  std::string glyphs;
  for (const testing::FakeScreen::Run& run : screen.runs()) {
    check(run.row < screenRows);
    fuzzing::checkGlyphsForTheTerminal(run.bytes);
    glyphs += run.bytes;
  }
  // Tabs add blanks; nothing else is added, and nothing is lost.
  check(fuzzing::without(glyphs, fuzzing::isBlankOrControl) ==
        fuzzing::without(shown, fuzzing::isBlankOrControl));
  return 0;
}
