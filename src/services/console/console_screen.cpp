// The screen route: the console's own cursor, the glyph rule, the control bytes and the line
// ends, over the host's video operations.
#include <algorithm>
#include <optional>
#include <string_view>

#include "services/console/console.h"

namespace korvalix {

namespace {

constexpr int TAB_STOP = 8;
constexpr std::string_view BLANKS = "        ";

// The bytes that act on the screen instead of showing a glyph.
bool isScreenControl(char byte) {
  switch (byte) {
    case '\a':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case '\x1C':
    case '\x1D':
    case '\x1E':
    case '\x1F':
      return true;
    default:
      return false;
  }
}

}  // namespace

// The screen is taken as it stands: nothing is cleared or drawn.
void Console::takeOverScreen() {
  const ScreenState screen = screen_.readScreenState();
  takeScreenSize(screen);
  startOutputAt(screen);
  state_.savedCursorShape = screen.cursorShape;
  if (screen.cursorShape.startLine > screen.cursorShape.endLine) {
    state_.savedCursorShape = screen.monochrome && state_.screenRows == DEFAULT_SCREEN_ROWS
                                  ? MONOCHROME_UNDERLINE_CURSOR
                                  : UNDERLINE_CURSOR;
  }
  screenShowsDirectOutput_ = screen.showsDirectOutput;
}

// The size the host tells, the usual text screen where it cannot tell one.
void Console::takeScreenSize(const ScreenState& screen) {
  int columns = DEFAULT_SCREEN_WIDTH;
  int rows = DEFAULT_SCREEN_ROWS;
  if (screen.sizeKnown && screen.columns > 0 && screen.rows > 0) {
    columns = std::min(screen.columns, SCREEN_LIMIT);
    // One row for the text area and the row below it, at the least.
    rows = std::clamp(screen.rows, 2, SCREEN_LIMIT);
  }
  state_.screenWidth = static_cast<std::uint8_t>(columns);
  state_.screenRows = static_cast<std::uint8_t>(rows);
  state_.viewTop = 1;
  state_.viewBottom = static_cast<std::uint8_t>(rows - 1);
}

// The output goes on where the cursor stands (on the last row where that is not known). With
// the cursor on the last row, one scroll of the text area is pending until the next output, so
// that the last row stays out of the text area.
void Console::startOutputAt(const ScreenState& screen) {
  const int rows = state_.screenRows;
  int row = rows;
  int column = 1;
  if (screen.cursorKnown) {
    row = std::clamp(screen.cursorRow, 1, rows);
    column = std::clamp(screen.cursorColumn, 1, static_cast<int>(state_.screenWidth));
  }
  state_.pendingScroll = row == rows;
  if (state_.pendingScroll) row = rows - 1;
  state_.cursorRow = static_cast<std::uint8_t>(row);
  state_.cursorColumn = static_cast<std::uint16_t>(column);
}

// A stop hands the terminal to the shell, which writes its lines and moves the cursor, and a
// change of the window's size moves what the terminal shows: after either, the output goes on
// from where the cursor stands then, on a screen of the size it has then, by the start's rules.
void Console::followScreenAfterStop() {
  if (state_.outputRoute != OutputRoute::ScreenOutput) return;
  if (const std::optional<ScreenState> screen = screen_.screenStateAfterStop()) {
    const int columnBefore = state_.cursorColumn;
    if (screen->sizeKnown) takeScreenSize(*screen);
    startOutputAt(*screen);
    // A cursor in the last column, where the output stood beyond it, stands after a line that is
    // full (the terminal's cursor stays on the last column): the next glyph goes to the next
    // line, as it would have.
    const int width = state_.screenWidth;
    if (screen->cursorKnown && state_.cursorColumn == width && columnBefore > width) {
      state_.cursorColumn = static_cast<std::uint16_t>(width + 1);
    }
  }
}

void Console::putScreenText(std::string_view text) {
  while (!text.empty()) {
    if (isScreenControl(text.front())) {
      putScreenControl(text.front());
      text.remove_prefix(1);
      continue;
    }
    const auto end = std::find_if(text.begin(), text.end(), isScreenControl);
    const auto length = static_cast<std::size_t>(end - text.begin());
    showRun(text.substr(0, length));
    text.remove_prefix(length);
  }
}

// The first screen output (and the first after a stop) makes the pending scroll; the first also
// hides the cursor until the end.
void Console::beginScreenOutput() {
  if (state_.pendingScroll) {
    screen_.scrollTextArea(state_.viewTop, state_.viewBottom);
    state_.pendingScroll = false;
  }
  if (state_.cursorHidden) return;
  screen_.hideCursor();
  screen_.placeCursor(state_.cursorRow, state_.cursorColumn);
  state_.cursorHidden = true;
}

// The glyph rule for a run: a full line ends before the next glyph; each piece that fits in the
// rest of a row goes to the host in one call.
void Console::showRun(std::string_view glyphs) {
  beginScreenOutput();
  while (!glyphs.empty()) {
    if (state_.cursorColumn > state_.screenWidth) screenLineEnd();
    const std::size_t room = state_.screenWidth - state_.cursorColumn + 1;
    const std::size_t length = std::min(glyphs.size(), room);
    screen_.showGlyphs(state_.cursorRow, state_.cursorColumn, glyphs.substr(0, length));
    state_.cursorColumn = static_cast<std::uint16_t>(state_.cursorColumn + length);
    glyphs.remove_prefix(length);
  }
}

void Console::putScreenControl(char byte) {
  beginScreenOutput();
  ConsoleState& s = state_;
  switch (byte) {
    case '\a':
      screen_.bell();
      return;
    case '\t':
      // Blanks by the glyph rule up to the next tab stop; at least one. A screen narrower than
      // a tab stop has no stop past column 1: there the blanks end with the line.
      do {
        if (s.cursorColumn > s.screenWidth) screenLineEnd();
        const int toStop = TAB_STOP - (s.cursorColumn - 1) % TAB_STOP;
        const int length = std::min(toStop, s.screenWidth - s.cursorColumn + 1);
        screen_.showGlyphs(s.cursorRow, s.cursorColumn, BLANKS.substr(0, length));
        s.cursorColumn = static_cast<std::uint16_t>(s.cursorColumn + length);
      } while ((s.cursorColumn - 1) % TAB_STOP != 0 &&
               !(s.screenWidth < TAB_STOP && s.cursorColumn > s.screenWidth));
      return;
    case '\n':
    case '\r':
      screenLineEnd();
      return;
    case '\v':
      s.cursorRow = s.viewTop;
      s.cursorColumn = 1;
      return;
    case '\f':
      screen_.clearTextArea(s.viewTop, s.viewBottom);
      s.cursorRow = s.viewTop;
      s.cursorColumn = 1;
      return;
    case '\x1C':  // right; past the last column to the next row, but not below the text area
      if (s.cursorColumn < s.screenWidth) {
        ++s.cursorColumn;
      } else if (s.cursorRow < s.viewBottom) {
        ++s.cursorRow;
        s.cursorColumn = 1;
      }
      return;
    case '\x1D':  // left; before column 1 to the row above, but not above the text area
      if (s.cursorColumn > 1) {
        s.cursorColumn =
            static_cast<std::uint16_t>(std::min<int>(s.cursorColumn - 1, s.screenWidth));
      } else if (s.cursorRow > s.viewTop) {
        --s.cursorRow;
        s.cursorColumn = s.screenWidth;
      }
      return;
    case '\x1E':
      if (s.cursorRow > s.viewTop) --s.cursorRow;
      return;
    case '\x1F':
      if (s.cursorRow < s.viewBottom) ++s.cursorRow;
      return;
    default:
      return;
  }
}

// Column 1 of the next row; from the bottom of the text area the area scrolls instead. The last
// screen row is never reached.
void Console::screenLineEnd() {
  state_.cursorColumn = 1;
  if (state_.cursorRow >= state_.viewBottom) {
    state_.cursorRow = state_.viewBottom;
    screen_.scrollTextArea(state_.viewTop, state_.viewBottom);
  } else {
    ++state_.cursorRow;
  }
}

// The host's cursor follows the console's after every output, as the PC's cursor position
// follows each written run; so whatever ends the run, the cursor stands where the output
// stopped.
void Console::keepCursorInStep() {
  if (state_.cursorHidden) screen_.placeCursor(state_.cursorRow, state_.cursorColumn);
}

void Console::writeDirect(std::string_view bytes) {
  const bool onScreen = state_.outputRoute == OutputRoute::ScreenOutput;
  if (onScreen && !screenShowsDirectOutput_) {
    showDirectText(bytes);
    return;
  }
  for (char byte : bytes) host_.writeDirect(byte);
  if (onScreen) followDirectOutput();
}

// The system's own console output has written on the screen and moved the cursor: the output
// goes on from where it left it, by the start's rules.
void Console::followDirectOutput() {
  const ScreenState screen = screen_.cursorAfterDirectOutput();
  if (screen.cursorKnown) startOutputAt(screen);
}

// The cursor follows the frame's lines, wrapped ones included.
void Console::showDirectText(std::string_view bytes) {
  followScreenAfterStop();
  while (!bytes.empty()) {
    const std::size_t length = std::min(bytes.find_first_of("\r\n"), bytes.size());
    if (length > 0) {
      putScreenText(bytes.substr(0, length));
      bytes.remove_prefix(length);
      continue;
    }
    beginScreenOutput();
    if (bytes.front() == '\r') {
      state_.cursorColumn = 1;
    } else {
      screenLineEnd();
    }
    bytes.remove_prefix(1);
  }
  keepCursorInStep();
}

}  // namespace korvalix
