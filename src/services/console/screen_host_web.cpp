#include "services/console/screen_host_web.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "services/console/browser_keys_web.h"
#include "services/page_text_web.h"

// What the page offers the screen host (screen_host_web.js).
extern "C" {
void pageTakeKeyboard();
void pageReleaseKeyboard();
// Columns, rows, cursor row and column (from 1), cursor start and end line.
void pageScreenState(int* state);
void pageShowGlyphs(int row, int column, const char32_t* glyphs, int count);
void pageScrollTextArea(int top, int bottom);
void pageClearTextArea(int top, int bottom);
void pagePlaceCursor(int row, int column);
void pageHideCursor();
void pageSetCursorShape(int startLine, int endLine);
void pageBell();
// Waits, handing the page back its events, for the next key event: its name (as much of it as
// fits) and its modifiers. Gives the name's length.
int pageWaitKey(char32_t* name, int capacity, int* modifiers);
void pageDiscardKeys();
// The key prompt, which any key answers, begins (1) or ends (0): the page offers a key for it.
void pageWantAnyKey(int wanted);
}

namespace korvalix {

namespace {

// Longer than the name of any key that the PC has.
constexpr int KEY_NAME_CAPACITY = 32;

enum StateField { Columns, Rows, CursorRow, CursorColumn, StartLine, EndLine, StateSize };

}  // namespace

void WebScreenHost::takeKeyboard() { pageTakeKeyboard(); }

ScreenState WebScreenHost::readScreenState() {
  std::array<int, StateSize> fields{};
  pageScreenState(fields.data());
  ScreenState state;
  state.sizeKnown = true;
  state.columns = fields[Columns];
  state.rows = fields[Rows];
  state.cursorKnown = true;
  state.cursorRow = fields[CursorRow];
  state.cursorColumn = fields[CursorColumn];
  state.cursorShape = {static_cast<std::uint8_t>(fields[StartLine]),
                       static_cast<std::uint8_t>(fields[EndLine])};
  return state;
}

void WebScreenHost::showGlyphs(int row, int column, std::string_view bytes) {
  const std::u32string glyphs = pageTextOf(bytes);
  pageShowGlyphs(row, column, glyphs.data(), static_cast<int>(glyphs.size()));
}

void WebScreenHost::scrollTextArea(int top, int bottom) { pageScrollTextArea(top, bottom); }

void WebScreenHost::clearTextArea(int top, int bottom) { pageClearTextArea(top, bottom); }

void WebScreenHost::placeCursor(int row, int column) { pagePlaceCursor(row, column); }

void WebScreenHost::hideCursor() { pageHideCursor(); }

void WebScreenHost::showCursor(CursorShape shape) {
  pageSetCursorShape(shape.startLine, shape.endLine);
}

void WebScreenHost::bell() { pageBell(); }

// Events that the PC has no key for (Shift alone, a shortcut of the system) are passed over.
char WebScreenHost::readKey() {
  for (;;) {
    std::array<char32_t, KEY_NAME_CAPACITY> name{};
    int modifiers = 0;
    const int length = pageWaitKey(name.data(), KEY_NAME_CAPACITY, &modifiers);
    if (length > KEY_NAME_CAPACITY) continue;  // no key's name is that long
    const std::optional<char> key = browser::pcKeyOf(
        std::u32string_view(name.data(), static_cast<std::size_t>(length)), modifiers);
    if (key) return *key;
  }
}

void WebScreenHost::discardKeys() { pageDiscardKeys(); }

void WebScreenHost::readExitKey() {
  discardKeys();
  pageWantAnyKey(1);
  readKey();
  pageWantAnyKey(0);
}

void WebScreenHost::restoreTerminal() { pageReleaseKeyboard(); }

}  // namespace korvalix
