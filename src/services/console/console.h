#pragma once

#include <cstdint>
#include <string_view>

#include "services/console/console_host.h"
#include "services/text.h"

namespace korvalix {

enum class OutputRoute : std::uint8_t { ScreenOutput, StreamOutput };
enum class InputRoute : std::uint8_t { KeyboardInput, StreamInput };

struct CursorShape {
  std::uint8_t startLine = 6;
  std::uint8_t endLine = 7;
};

// The console's one state record. Rows and columns count from 1.
struct ConsoleState {
  OutputRoute outputRoute = OutputRoute::StreamOutput;
  InputRoute inputRoute = InputRoute::StreamInput;
  std::uint8_t screenWidth = 80;
  std::uint8_t screenRows = 25;
  std::uint8_t viewTop = 1;
  std::uint8_t viewBottom = 24;
  std::uint8_t cursorRow = 1;
  std::uint8_t cursorColumn = 1;
  std::uint8_t streamColumn = 1;  // saturates at 255
  bool pendingScroll = false;
  bool cursorHidden = false;
  CursorShape savedCursorShape;
  bool enhancedKeyboard = false;
};

inline constexpr char LINE_END = '\r';

// Console text and single keys, on the screen and keyboard or on redirected streams.
class Console {
 public:
  explicit Console(ConsoleHost& host) : host_(host) {}

  void initConsole();
  // Writes the text where the cursor stands; a text that does not fit in the rest of the line
  // starts on the next one, unless the cursor is at the start of a line already.
  void printText(std::string_view text);
  // printText, then the line end.
  void printLine(std::string_view text);
  // Waits for one key and gives it as a one-byte text, without showing it.
  Text readKey();
  void restoreConsole();

  // A line end that the error report wrote itself: the cursor follows it without scrolling.
  void followReportLineEnd();

  const ConsoleState& state() const { return state_; }

 private:
  void putByte(char byte);
  void putStreamByte(char byte);
  void advanceStreamColumn(int to);

  ConsoleHost& host_;
  ConsoleState state_;
};

}  // namespace korvalix
