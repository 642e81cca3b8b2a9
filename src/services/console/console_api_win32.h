#pragma once

#include <windows.h>

#include <string_view>

namespace korvalix {

// The console calls that the screen and keyboard stand on, one for each, so that the rules
// above them can be tried on a console in memory. Coordinates are those of the screen buffer.
class ConsoleApi {
 public:
  virtual ~ConsoleApi() = default;

  virtual bool screenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO& info) = 0;
  virtual bool cursorInfo(CONSOLE_CURSOR_INFO& info) = 0;
  virtual void setCursorInfo(const CONSOLE_CURSOR_INFO& info) = 0;
  virtual void setCursorPosition(COORD at) = 0;
  // Characters into the cells from `at` on, along the row; the cells keep their attributes.
  virtual void writeCharacters(COORD at, std::wstring_view characters) = 0;
  virtual void fillCharacters(COORD at, DWORD count, wchar_t character) = 0;
  virtual void fillAttributes(COORD at, DWORD count, WORD attribute) = 0;
  // The cells of `area` move to `destination`; cells left behind take `fill`; nothing outside
  // `clip` changes.
  virtual void scroll(const SMALL_RECT& area, const SMALL_RECT& clip, COORD destination,
                      const CHAR_INFO& fill) = 0;
  virtual void bell() = 0;

  virtual bool inputMode(DWORD& mode) = 0;
  virtual void setInputMode(DWORD mode) = 0;
  // Waits for the next input event; false when the console has gone.
  virtual bool readInput(INPUT_RECORD& record) = 0;
  virtual void flushInput() = 0;
  // The system's clock, in milliseconds since some fixed moment.
  virtual ULONGLONG milliseconds() = 0;
};

// The calls on the console of the standard handles.
class WindowsConsoleApi final : public ConsoleApi {
 public:
  bool screenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO& info) override;
  bool cursorInfo(CONSOLE_CURSOR_INFO& info) override;
  void setCursorInfo(const CONSOLE_CURSOR_INFO& info) override;
  void setCursorPosition(COORD at) override;
  void writeCharacters(COORD at, std::wstring_view characters) override;
  void fillCharacters(COORD at, DWORD count, wchar_t character) override;
  void fillAttributes(COORD at, DWORD count, WORD attribute) override;
  void scroll(const SMALL_RECT& area, const SMALL_RECT& clip, COORD destination,
              const CHAR_INFO& fill) override;
  void bell() override;
  bool inputMode(DWORD& mode) override;
  void setInputMode(DWORD mode) override;
  bool readInput(INPUT_RECORD& record) override;
  void flushInput() override;
  ULONGLONG milliseconds() override;
};

}  // namespace korvalix
