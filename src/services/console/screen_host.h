#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvalix {

struct CursorShape {
  std::uint8_t startLine = 6;
  std::uint8_t endLine = 7;
};

// The screen as the host finds it. A size or position the host cannot learn is marked unknown
// and left to the console's rules.
struct ScreenState {
  bool sizeKnown = false;
  int columns = 0;
  int rows = 0;
  bool cursorKnown = false;
  int cursorRow = 0;  // counted from 1
  int cursorColumn = 0;
  CursorShape cursorShape;
  bool monochrome = false;  // a monochrome adapter's screen, whose cursor cell is 14 lines high
  // The system's direct console output (ConsoleHost::writeDirect) shows on this screen, as
  // DOS's console driver writes it there.
  bool showsDirectOutput = false;
};

// The screen and the keyboard as the console's rules use them, one operation for each video and
// keyboard service of the PC. Rows and columns count from 1; the rules never address a cell
// outside the screen, and the host clamps a cursor placed beyond the last column. Every host
// answers the operations without a body; the others default to what most hosts need.
class ScreenHost {
 public:
  virtual ~ScreenHost() = default;

  // Keys are read raw from now on: no echo, no line editing, no signals or flow control.
  virtual void takeKeyboard() = 0;
  // The screen's size, the cursor's position and its shape, as the screen stands at start.
  // Nothing on the screen changes.
  virtual ScreenState readScreenState() = 0;

  // A run of glyph bytes from the given cell on, all in one row, in attribute 07h (light grey
  // on black). Every byte is shown as its glyph: none acts as a control.
  virtual void showGlyphs(int row, int column, std::string_view bytes) = 0;
  // Rows top to bottom, all columns: up one line, the bottom row blank in attribute 07h.
  virtual void scrollTextArea(int top, int bottom) = 0;
  // Rows top to bottom, all columns, blank in attribute 07h.
  virtual void clearTextArea(int top, int bottom) = 0;
  virtual void placeCursor(int row, int column) = 0;
  virtual void hideCursor() = 0;
  virtual void showCursor(CursorShape shape) = 0;
  virtual void bell() = 0;

  // Waits for one key: its character byte, or 00h for a key without one.
  virtual char readKey() = 0;
  // Throws away every key typed and not yet read.
  virtual void discardKeys() = 0;
  // The key prompt's wait: every key typed so far is thrown away, then one key is waited for,
  // not shown.
  virtual void readExitKey() {
    discardKeys();
    readKey();
  }
  // The wait before a window that the program has to itself closes: only a key pressed once
  // what the window shows could be read ends it. Where the host cannot tell when a key was
  // pressed, the key prompt's wait.
  virtual void readClosingKey() { readExitKey(); }

  // The end: the terminal's modes and everything else the run changed go back to how they
  // were at start, the cursor staying where it stands. A screen that nobody else uses keeps
  // nothing to restore.
  virtual void restoreTerminal() {}

  // The screen after the run was stopped and went on (the terminal was someone else's
  // meanwhile, who may have written on it), or after its window changed size (the terminal
  // moved what it shows to fit), learned as readScreenState learns it: the size and where the
  // cursor stands. Nothing when neither happened since the last call, and on a host whose
  // screen neither happens to while the run waits.
  virtual std::optional<ScreenState> screenStateAfterStop() { return std::nullopt; }
  // Where the cursor stands after the system's direct console output has written on a screen
  // that shows it (ScreenState::showsDirectOutput), learned as readScreenState learns it; only
  // the cursor is filled in.
  virtual ScreenState cursorAfterDirectOutput() { return {}; }
};

}  // namespace korvalix
