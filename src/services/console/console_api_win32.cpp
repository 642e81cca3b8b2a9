/*
 * Carries out each console operation as a single Win32 call on the process's standard output
 * handle, for the screen, or standard input handle, for the keyboard. The queries report failure
 * as false, while the drawing and setting calls drop the system's result, so a caller cannot tell
 * that one had no effect. Nothing is cached between calls.
 */
#include "services/console/console_api_win32.h"

namespace korvalix {

namespace {

// Looked up anew for each call, so a standard handle replaced during the run is followed; the
// handle is not owned here and must not be closed.
HANDLE screen() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE keyboard() { return ::GetStdHandle(STD_INPUT_HANDLE); }

}  // namespace

bool WindowsConsoleApi::screenBufferInfo(CONSOLE_SCREEN_BUFFER_INFO& info) {
  return ::GetConsoleScreenBufferInfo(screen(), &info) != 0;
}

bool WindowsConsoleApi::cursorInfo(CONSOLE_CURSOR_INFO& info) {
  return ::GetConsoleCursorInfo(screen(), &info) != 0;
}

void WindowsConsoleApi::setCursorInfo(const CONSOLE_CURSOR_INFO& info) {
  ::SetConsoleCursorInfo(screen(), &info);
}

void WindowsConsoleApi::setCursorPosition(COORD at) { ::SetConsoleCursorPosition(screen(), at); }

// The length is passed explicitly, so the view needs no terminating null.
void WindowsConsoleApi::writeCharacters(COORD at, std::wstring_view characters) {
  DWORD written = 0;
  ::WriteConsoleOutputCharacterW(screen(), characters.data(), static_cast<DWORD>(characters.size()),
                                 at, &written);
}

void WindowsConsoleApi::fillCharacters(COORD at, DWORD count, wchar_t character) {
  DWORD written = 0;
  ::FillConsoleOutputCharacterW(screen(), character, count, at, &written);
}

void WindowsConsoleApi::fillAttributes(COORD at, DWORD count, WORD attribute) {
  DWORD written = 0;
  ::FillConsoleOutputAttribute(screen(), attribute, count, at, &written);
}

void WindowsConsoleApi::scroll(const SMALL_RECT& area, const SMALL_RECT& clip, COORD destination,
                               const CHAR_INFO& fill) {
  ::ScrollConsoleScreenBufferW(screen(), &area, &clip, destination, &fill);
}

// The bell character, written through the console, sounds and moves nothing.
void WindowsConsoleApi::bell() {
  DWORD written = 0;
  ::WriteConsoleW(screen(), L"\a", 1, &written, nullptr);
}

bool WindowsConsoleApi::inputMode(DWORD& mode) { return ::GetConsoleMode(keyboard(), &mode) != 0; }

void WindowsConsoleApi::setInputMode(DWORD mode) { ::SetConsoleMode(keyboard(), mode); }

// Blocks until a record arrives; a successful call that delivered none is repeated, and only a
// failing call gives false.
bool WindowsConsoleApi::readInput(INPUT_RECORD& record) {
  DWORD got = 0;
  while (::ReadConsoleInputW(keyboard(), &record, 1, &got)) {
    if (got == 1) return true;
  }
  return false;
}

void WindowsConsoleApi::flushInput() { ::FlushConsoleInputBuffer(keyboard()); }

// The 64-bit count does not wrap after about 49.7 days, as a 32-bit one would, so differences stay
// valid.
ULONGLONG WindowsConsoleApi::milliseconds() { return ::GetTickCount64(); }

}  // namespace korvalix
