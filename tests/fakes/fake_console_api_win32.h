#pragma once

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "services/console/console_api_win32.h"

namespace korvalix::testing {

// A console in memory: a screen buffer of cells, its window, the cursor, the keyboard's mode
// and a queue of input events. The calls act as the console's own do.
class FakeConsoleApi : public ConsoleApi {
 public:
  struct Cell {
    wchar_t character = L' ';
    WORD attribute = 0x07;
  };

  FakeConsoleApi(int width, int height, SMALL_RECT window);

  Cell& at(int x, int y) { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
  // The characters of a buffer row, trailing blanks dropped.
  std::wstring row(int y) const;
  void fillRow(int y, const std::wstring& text, WORD attribute = 0x07);

  COORD cursor{0, 0};
  CONSOLE_CURSOR_INFO cursorInformation{25, TRUE};
  DWORD mode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
               ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;
  // Input events, each typed at its moment on the console's clock (typingAt when it was added).
  // Reading one moves the clock on to its moment; a flush throws away those typed by then.
  struct Typed {
    INPUT_RECORD record;
    ULONGLONG at;
  };
  std::deque<Typed> input;
  ULONGLONG clock = 0;
  ULONGLONG typingAt = 0;
  bool gone = false;  // no console any more: every call fails
  int bells = 0;
  int flushes = 0;

  void key(WORD virtualKey, wchar_t character, DWORD state = 0, WORD repeat = 1);
  void keyUp(WORD virtualKey, wchar_t character);
  void otherEvent(WORD type);

  bool screenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO& info) override;
  bool cursorInfo(CONSOLE_CURSOR_INFO& info) override;
  void setCursorInfo(const CONSOLE_CURSOR_INFO& info) override { cursorInformation = info; }
  void setCursorPosition(COORD where) override { cursor = where; }
  void writeCharacters(COORD where, std::wstring_view characters) override;
  void fillCharacters(COORD where, DWORD count, wchar_t character) override;
  void fillAttributes(COORD where, DWORD count, WORD attribute) override;
  void scroll(const SMALL_RECT& area, const SMALL_RECT& clip, COORD destination,
              const CHAR_INFO& fill) override;
  void bell() override { ++bells; }
  bool inputMode(DWORD& current) override;
  void setInputMode(DWORD wanted) override { mode = wanted; }
  bool readInput(INPUT_RECORD& record) override;
  void flushInput() override;
  ULONGLONG milliseconds() override { return clock; }

 private:
  bool inBuffer(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Cells from `where` on, along the rows and on to the next, as the console's fills go.
  template <typename Change>
  void along(COORD where, DWORD count, Change change);

  int width_;
  int height_;
  SMALL_RECT window_;
  std::vector<Cell> cells_;
};

}  // namespace korvalix::testing
