#include "fakes/fake_console_api_win32.h"

#include <algorithm>

namespace korvalix::testing {

FakeConsoleApi::FakeConsoleApi(int width, int height, SMALL_RECT window)
    : width_(width),
      height_(height),
      window_(window),
      cells_(static_cast<std::size_t>(width * height)) {}

std::wstring FakeConsoleApi::row(int y) const {
  std::wstring text;
  for (int x = 0; x < width_; ++x)
    text += cells_[static_cast<std::size_t>(y * width_ + x)].character;
  // For a row of blanks find_last_not_of gives npos, and adding 1 wraps it to 0, so the whole text
  // is erased.
  text.erase(text.find_last_not_of(L' ') + 1);
  return text;
}

// Sets every cell of the row: text beyond the width is cut, and a short text is padded with blanks
// in the same attribute.
void FakeConsoleApi::fillRow(int y, const std::wstring& text, WORD attribute) {
  for (int x = 0; x < width_; ++x) {
    at(x, y) = {x < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(x)] : L' ',
                attribute};
  }
}

void FakeConsoleApi::key(WORD virtualKey, wchar_t character, DWORD state, WORD repeat) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = TRUE;
  record.Event.KeyEvent.wRepeatCount = repeat;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = state;
  input.push_back({record, typingAt});
}

void FakeConsoleApi::keyUp(WORD virtualKey, wchar_t character) {
  key(virtualKey, character);
  input.back().record.Event.KeyEvent.bKeyDown = FALSE;
}

void FakeConsoleApi::otherEvent(WORD type) {
  INPUT_RECORD record{};
  record.EventType = type;
  input.push_back({record, typingAt});
}

bool FakeConsoleApi::screenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO& info) {
  if (gone) return false;
  info = {};
  info.dwSize = {static_cast<SHORT>(width_), static_cast<SHORT>(height_)};
  info.dwCursorPosition = cursor;
  info.wAttributes = 0x07;
  info.srWindow = window_;
  info.dwMaximumWindowSize = {static_cast<SHORT>(width_), static_cast<SHORT>(height_)};
  return true;
}

bool FakeConsoleApi::cursorInfo(CONSOLE_CURSOR_INFO& info) {
  if (gone) return false;
  info = cursorInformation;
  return true;
}

template <typename Change>
void FakeConsoleApi::along(COORD where, DWORD count, Change change) {
  int x = where.X;
  int y = where.Y;
  // Stops at the end of the buffer even if count is not used up, and changes nothing when the
  // start is outside. With a width of 80, four cells from X 78 are 78 and 79, then 0 and 1 of the
  // next row.
  for (DWORD i = 0; i < count && inBuffer(x, y); ++i) {
    change(at(x, y), i);
    if (++x == width_) {
      x = 0;
      ++y;
    }
  }
}

void FakeConsoleApi::writeCharacters(COORD where, std::wstring_view characters) {
  along(where, static_cast<DWORD>(characters.size()),
        [&](Cell& cell, DWORD i) { cell.character = characters[i]; });
}

void FakeConsoleApi::fillCharacters(COORD where, DWORD count, wchar_t character) {
  along(where, count, [&](Cell& cell, DWORD) { cell.character = character; });
}

void FakeConsoleApi::fillAttributes(COORD where, DWORD count, WORD attribute) {
  along(where, count, [&](Cell& cell, DWORD) { cell.attribute = attribute; });
}

// The source's cells move to the destination; what they leave behind takes the fill; only the
// cells inside the clip change.
void FakeConsoleApi::scroll(const SMALL_RECT& area, const SMALL_RECT& clip, COORD destination,
                            const CHAR_INFO& fill) {
  const auto inClip = [&](int x, int y) {
    return inBuffer(x, y) && x >= clip.Left && x <= clip.Right && y >= clip.Top && y <= clip.Bottom;
  };
  // The area is copied before anything is filled, since it may overlap the destination. Cells
  // outside the buffer go in as defaults to keep the index in step.
  std::vector<Cell> source;
  for (int y = area.Top; y <= area.Bottom; ++y) {
    for (int x = area.Left; x <= area.Right; ++x)
      source.push_back(inBuffer(x, y) ? at(x, y) : Cell{});
  }
  // The fill must come before the cells land, or it would wipe the overlap. Rows 1-3 moved to row
  // 0 land on 0-2, and only row 3 keeps the fill.
  for (int y = area.Top; y <= area.Bottom; ++y) {
    for (int x = area.Left; x <= area.Right; ++x) {
      if (inClip(x, y)) at(x, y) = {fill.Char.UnicodeChar, fill.Attributes};
    }
  }
  std::size_t i = 0;
  for (int y = 0; y <= area.Bottom - area.Top; ++y) {
    for (int x = 0; x <= area.Right - area.Left; ++x, ++i) {
      const int toX = destination.X + x;
      const int toY = destination.Y + y;
      if (inClip(toX, toY)) at(toX, toY) = source[i];
    }
  }
}

bool FakeConsoleApi::inputMode(DWORD& current) {
  if (gone) return false;
  current = mode;
  return true;
}

bool FakeConsoleApi::readInput(INPUT_RECORD& record) {
  if (gone || input.empty()) return false;  // nothing more will come: as if the console went
  record = input.front().record;
  clock = std::max(clock, input.front().at);
  input.pop_front();
  return true;
}

void FakeConsoleApi::flushInput() {
  ++flushes;
  while (!input.empty() && input.front().at <= clock) input.pop_front();
}

}  // namespace korvalix::testing
