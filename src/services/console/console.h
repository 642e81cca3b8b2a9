#pragma once

#include <cstdint>
#include <string_view>

#include "services/console/console_host.h"
#include "services/console/screen_host.h"
#include "services/text.h"

namespace korvalix {

enum class OutputRoute : std::uint8_t { ScreenOutput, StreamOutput };
enum class InputRoute : std::uint8_t { KeyboardInput, StreamInput };

// The console's one state record. Rows and columns count from 1.
struct ConsoleState {
  OutputRoute outputRoute = OutputRoute::StreamOutput;
  InputRoute inputRoute = InputRoute::StreamInput;
  std::uint8_t screenWidth = 80;
  std::uint8_t screenRows = 25;
  std::uint8_t viewTop = 1;
  std::uint8_t viewBottom = 24;
  std::uint8_t cursorRow = 1;
  std::uint16_t cursorColumn = 1;  // up to screenWidth + 1: more than a byte holds at 255
  std::uint8_t streamColumn = 1;   // saturates at 255
  bool pendingScroll = false;
  bool cursorHidden = false;
  CursorShape savedCursorShape;
  bool enhancedKeyboard = false;
};

inline constexpr char LINE_END = '\r';

// The screen's size where the host cannot tell it, and the most that the state's bytes hold.
inline constexpr int DEFAULT_SCREEN_WIDTH = 80;
inline constexpr int DEFAULT_SCREEN_ROWS = 25;
inline constexpr int SCREEN_LIMIT = 255;
// A hidden cursor found at start is given back as the underline, lower on a monochrome screen
// of 25 rows.
inline constexpr CursorShape UNDERLINE_CURSOR{7, 7};
inline constexpr CursorShape MONOCHROME_UNDERLINE_CURSOR{12, 12};

// Console text and single keys, on the screen and keyboard or on redirected streams.
class Console {
 public:
  Console(ConsoleHost& host, ScreenHost& screen) : host_(host), screen_(screen) {}

  void initConsole();
  // Writes the text where the cursor stands; a text that does not fit in the rest of the line
  // starts on the next one, unless the cursor is at the start of a line already.
  void printText(std::string_view text);
  // printText, then the line end.
  void printLine(std::string_view text);
  // Waits for one key and gives it as a one-byte text, without showing it.
  Text readKey();
  void restoreConsole();

  // The program frame's bytes (its error report and key prompt), which go out as they are,
  // through the system's direct console output, and not by the rules above. On a screen that
  // this output does not reach they go where the console's cursor stands and move it: CR to
  // column 1, LF ends the line, every other byte as on the screen. Where it shows on the screen,
  // the output then goes on from where it left the cursor.
  void writeDirect(std::string_view bytes);

  const ConsoleState& state() const { return state_; }

 private:
  void writeText(std::string_view text);
  void putByte(char byte);
  void putStreamByte(char byte);
  void advanceStreamColumn(int to);

  void takeOverScreen();
  void takeScreenSize(const ScreenState& screen);
  void startOutputAt(const ScreenState& screen);
  void followScreenAfterStop();
  void putScreenText(std::string_view text);
  void putScreenControl(char byte);
  void beginScreenOutput();
  void showRun(std::string_view glyphs);
  void screenLineEnd();
  void keepCursorInStep();
  void showDirectText(std::string_view bytes);
  void followDirectOutput();

  ConsoleHost& host_;
  ScreenHost& screen_;
  ConsoleState state_;
  bool screenShowsDirectOutput_ = false;
};

}  // namespace korvalix
