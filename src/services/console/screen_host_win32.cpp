#include "services/console/screen_host_win32.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "services/console/code_page_437.h"
#include "services/run_error.h"

namespace korvalix {

namespace {

constexpr WORD GREY_ON_BLACK = 0x07;
constexpr int CELL_LINES = 8;
// The console's own small cursor, a quarter of the cell.
constexpr DWORD SMALL_CURSOR = 25;
// How long the window's last lines stand before a key may close it: a key pressed sooner (an
// Enter typed after the answer out of habit) was not meant for the window.
constexpr ULONGLONG CLOSING_PAUSE_MS = 1000;
// Raw keys: Ctrl-C is a key, nothing is echoed or edited, keys come as key events.
constexpr DWORD COOKED_INPUT =
    ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;

// The console's control handler runs on a thread of its own. What it and the run's thread both
// touch (which host has the console, and what that host has changed) is handed over under this
// lock.
std::mutex handOver;
// The host whose console a close event must put back.
WindowsScreenHost* active = nullptr;

bool isModifierKey(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

}  // namespace

CursorShape cursorShapeOf(const CONSOLE_CURSOR_INFO& cursor) {
  if (!cursor.bVisible) return {0x20, 0};
  const int size = std::clamp<int>(static_cast<int>(cursor.dwSize), 1, 100);
  const int lines = std::clamp((size * CELL_LINES + 50) / 100, 1, CELL_LINES);
  return {static_cast<std::uint8_t>(CELL_LINES - lines), CELL_LINES - 1};
}

std::optional<char> keyOfEvent(const KEY_EVENT_RECORD& key) {
  if (isModifierKey(key.wVirtualKeyCode)) return std::nullopt;
  const char32_t character = static_cast<char16_t>(key.uChar.UnicodeChar);
  // The second half of a character beyond the first plane: its key was the first half's.
  if (character >= 0xDC00 && character <= 0xDFFF) return std::nullopt;
  const DWORD state = key.dwControlKeyState;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  if (alt && !ctrl) return '\0';  // Alt with any key, Esc too; AltGr comes as Ctrl with Alt
  if (key.wVirtualKeyCode == VK_ESCAPE) return '\x1B';
  if (character == 0) return '\0';
  if (character < 0x80) return static_cast<char>(character);
  const int byte = byteOfGlyph(character);
  return byte < 0 ? '\0' : static_cast<char>(byte);
}

WindowsScreenHost::WindowsScreenHost(ConsoleApi& api) : api_(api) {}

WindowsScreenHost::~WindowsScreenHost() { restore(); }

COORD WindowsScreenHost::cell(int row, int column) const {
  row = std::clamp(row, 1, rows_);
  column = std::clamp(column, 1, columns_);
  return {static_cast<SHORT>(window_.Left + column - 1), static_cast<SHORT>(window_.Top + row - 1)};
}

void WindowsScreenHost::takeKeyboard() {
  const std::lock_guard<std::mutex> lock(handOver);
  if (closed_ || keyboardTaken_ || !api_.inputMode(savedInputMode_)) return;
  keyboardTaken_ = true;
  active = this;
  api_.setInputMode(savedInputMode_ & ~COOKED_INPUT);
}

// The window is the screen; the cursor counts from its top left cell.
ScreenState WindowsScreenHost::readScreenState() {
  ScreenState state;
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (api_.screenBufferInfo(screen)) {
    window_ = screen.srWindow;
    columns_ = window_.Right - window_.Left + 1;
    rows_ = window_.Bottom - window_.Top + 1;
    state.sizeKnown = true;
    state.columns = columns_;
    state.rows = rows_;
    const COORD at = screen.dwCursorPosition;
    if (at.X >= window_.Left && at.X <= window_.Right && at.Y >= window_.Top &&
        at.Y <= window_.Bottom) {
      state.cursorKnown = true;
      state.cursorRow = at.Y - window_.Top + 1;
      state.cursorColumn = at.X - window_.Left + 1;
    }
  }
  const std::lock_guard<std::mutex> lock(handOver);
  CONSOLE_CURSOR_INFO cursor{};
  if (api_.cursorInfo(cursor)) savedCursor_ = cursor;
  reportedShape_ = cursorShapeOf(savedCursor_);
  state.cursorShape = reportedShape_;
  if (!closed_) active = this;
  return state;
}

void WindowsScreenHost::showGlyphs(int row, int column, std::string_view bytes) {
  std::wstring glyphs;
  glyphs.reserve(bytes.size());
  for (char byte : bytes) {
    const char32_t glyph = glyphOf(static_cast<unsigned char>(byte));
    glyphs += glyph == 0 ? L' ' : static_cast<wchar_t>(glyph);
  }
  const COORD at = cell(row, column);
  api_.writeCharacters(at, glyphs);
  api_.fillAttributes(at, static_cast<DWORD>(glyphs.size()), GREY_ON_BLACK);
}

// The rows below the top move up one; the rows below the area stay. An area that starts at the
// window's top pushes its top row into the buffer above the window, as a terminal keeps what
// scrolls away: the buffer's rows above move up with it, and its first row is the one lost.
void WindowsScreenHost::scrollTextArea(int top, int bottom) {
  COORD first = cell(top, 1);
  const COORD last = cell(bottom, columns_);
  if (top == 1) first.Y = 0;
  if (first.Y >= last.Y) {
    clearTextArea(top, bottom);
    return;
  }
  const SMALL_RECT area{first.X, static_cast<SHORT>(first.Y + 1), last.X, last.Y};
  const SMALL_RECT clip{first.X, first.Y, last.X, last.Y};
  CHAR_INFO blank{};
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = GREY_ON_BLACK;
  api_.scroll(area, clip, first, blank);
}

void WindowsScreenHost::clearTextArea(int top, int bottom) {
  for (int row = top; row <= bottom; ++row) {
    const COORD at = cell(row, 1);
    api_.fillCharacters(at, static_cast<DWORD>(columns_), L' ');
    api_.fillAttributes(at, static_cast<DWORD>(columns_), GREY_ON_BLACK);
  }
}

void WindowsScreenHost::placeCursor(int row, int column) {
  api_.setCursorPosition(cell(row, column));
}

void WindowsScreenHost::hideCursor() {
  const std::lock_guard<std::mutex> lock(handOver);
  if (closed_) return;
  CONSOLE_CURSOR_INFO hidden = savedCursor_;
  hidden.bVisible = FALSE;
  api_.setCursorInfo(hidden);
  cursorHidden_ = true;
}

// The shape found at start comes back as it was; any other in the console's nearest size.
void WindowsScreenHost::showCursor(CursorShape shape) {
  const std::lock_guard<std::mutex> lock(handOver);
  CONSOLE_CURSOR_INFO cursor = savedCursor_;
  const bool asFound = shape.startLine == reportedShape_.startLine &&
                       shape.endLine == reportedShape_.endLine && savedCursor_.bVisible;
  if (!asFound) {
    const int lines =
        shape.startLine <= shape.endLine ? std::min(shape.endLine - shape.startLine + 1, 8) : 1;
    cursor.dwSize = std::max<DWORD>(static_cast<DWORD>(lines * 100 / CELL_LINES), SMALL_CURSOR);
  }
  cursor.bVisible = TRUE;
  api_.setCursorInfo(cursor);
  cursorHidden_ = false;
}

void WindowsScreenHost::bell() { api_.bell(); }

char WindowsScreenHost::readKey() {
  if (repeats_ > 0) {
    --repeats_;
    return repeatedKey_;
  }
  for (;;) {
    INPUT_RECORD record{};
    if (!api_.readInput(record)) raiseRunError(INPUT_PAST_END_OF_FILE, "the console has gone");
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const std::optional<char> key = keyOfEvent(record.Event.KeyEvent);
    if (!key) continue;
    // A key held down: one event for several presses.
    repeatedKey_ = *key;
    repeats_ = std::max<int>(record.Event.KeyEvent.wRepeatCount, 1) - 1;
    return *key;
  }
}

void WindowsScreenHost::discardKeys() {
  api_.flushInput();
  repeats_ = 0;
}

// Keys typed before the wait are thrown away; a key pressed within the pause, and one held down
// from before the wait or from within the pause (its repeats come as further presses), does not
// end it: only a key pressed anew after the pause does. A key counts as held until it is let go.
void WindowsScreenHost::readClosingKey() {
  discardKeys();
  const ULONGLONG readable = api_.milliseconds() + CLOSING_PAUSE_MS;
  std::vector<WORD> held;
  for (;;) {
    INPUT_RECORD record{};
    if (!api_.readInput(record)) raiseRunError(INPUT_PAST_END_OF_FILE, "the console has gone");
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const auto down = std::find(held.begin(), held.end(), key.wVirtualKeyCode);
    if (!key.bKeyDown) {
      if (down != held.end()) held.erase(down);
    } else if (keyOfEvent(key) && down == held.end()) {
      if (api_.milliseconds() >= readable) return;
      held.push_back(key.wVirtualKeyCode);
    }
  }
}

void WindowsScreenHost::restoreTerminal() { restore(); }

void WindowsScreenHost::restore() {
  const std::lock_guard<std::mutex> lock(handOver);
  restoreHeld();
}

void WindowsScreenHost::restoreHeld() {
  if (cursorHidden_) {
    api_.setCursorInfo(savedCursor_);
    cursorHidden_ = false;
  }
  if (keyboardTaken_) {
    api_.setInputMode(savedInputMode_);
    keyboardTaken_ = false;
  }
  if (active == this) active = nullptr;
}

// The system ends the program once the handler returns; until then the run's thread may go on
// for a moment, and takes nothing back.
void WindowsScreenHost::restoreOnClose() {
  const std::lock_guard<std::mutex> lock(handOver);
  if (active == nullptr) return;
  active->closed_ = true;
  active->restoreHeld();
}

}  // namespace korvalix
