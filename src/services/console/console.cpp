#include "services/console/console.h"

#include <algorithm>

#include "services/run_error.h"

namespace korvalix {

namespace {

std::uint8_t clampToByte(int value) {
  return static_cast<std::uint8_t>(std::clamp(value, 1, SCREEN_LIMIT));
}

}  // namespace

void Console::initConsole() {
  state_ = ConsoleState{};
  screenShowsDirectOutput_ = false;
  state_.outputRoute = host_.isConsole(1) ? OutputRoute::ScreenOutput : OutputRoute::StreamOutput;
  state_.inputRoute = host_.isConsole(0) ? InputRoute::KeyboardInput : InputRoute::StreamInput;
  // Raw keys first: whatever is typed while the screen is looked at is kept for readKey.
  if (state_.inputRoute == InputRoute::KeyboardInput) screen_.takeKeyboard();
  if (state_.outputRoute == OutputRoute::ScreenOutput) {
    takeOverScreen();
  } else {
    const int width = host_.streamLineWidth();
    state_.screenWidth = clampToByte(width > 0 ? width : DEFAULT_SCREEN_WIDTH);
  }
  state_.viewTop = 1;
  state_.viewBottom = static_cast<std::uint8_t>(state_.screenRows - 1);
  state_.streamColumn = 1;
}

void Console::printText(std::string_view text) {
  followScreenAfterStop();
  writeText(text);
  keepCursorInStep();
}

void Console::printLine(std::string_view text) {
  followScreenAfterStop();
  writeText(text);
  putByte(LINE_END);
  keepCursorInStep();
}

void Console::writeText(std::string_view text) {
  const bool onScreen = state_.outputRoute == OutputRoute::ScreenOutput;
  const int column = onScreen ? state_.cursorColumn : state_.streamColumn;
  const int room = state_.screenWidth - (column - 1);
  if (static_cast<long>(text.size()) > room && column > 1) putByte(LINE_END);
  if (onScreen) {
    putScreenText(text);
  } else {
    for (char byte : text) putStreamByte(byte);
  }
}

void Console::putByte(char byte) {
  if (state_.outputRoute == OutputRoute::ScreenOutput) {
    putScreenText(std::string_view(&byte, 1));
  } else {
    putStreamByte(byte);
  }
}

void Console::advanceStreamColumn(int to) { state_.streamColumn = clampToByte(to); }

// Every byte goes out with a write of its own; 0Ah and 0Dh both become 0Dh 0Ah. The column
// serves only the fit rule; no cursor control of any kind is sent.
void Console::putStreamByte(char byte) {
  const int column = state_.streamColumn;
  switch (byte) {
    case '\n':
    case '\r':
      host_.writeStream('\r');
      host_.writeStream('\n');
      advanceStreamColumn(1);
      return;
    case '\t':
      host_.writeStream(byte);
      advanceStreamColumn(((column + 8) & ~7) + 1);
      return;
    case '\v':
    case '\f':
      host_.writeStream(byte);
      advanceStreamColumn(1);
      return;
    default:
      host_.writeStream(byte);
      advanceStreamColumn(column + 1);
      return;
  }
}

Text Console::readKey() {
  if (state_.inputRoute == InputRoute::KeyboardInput) return Text(1, screen_.readKey());
  char byte = 0;
  if (host_.readStream(byte) == StreamRead::End) raiseRunError(INPUT_PAST_END_OF_FILE);
  return Text(1, byte);
}

// The cursor comes back where the output stopped, in the shape it had; then the host puts back
// whatever else the run changed on the terminal.
void Console::restoreConsole() {
  followScreenAfterStop();
  // The row the cursor stands on after a stop may be the last: it moves up first, as it would
  // for output, and the prompt that follows goes where the output would have.
  if (state_.cursorHidden && state_.pendingScroll) beginScreenOutput();
  if (state_.cursorHidden) {
    screen_.placeCursor(state_.cursorRow, state_.cursorColumn);
    screen_.showCursor(state_.savedCursorShape);
  }
  if (state_.outputRoute == OutputRoute::ScreenOutput ||
      state_.inputRoute == InputRoute::KeyboardInput) {
    screen_.restoreTerminal();
  }
}

}  // namespace korvalix
