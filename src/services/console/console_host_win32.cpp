#include "services/console/console_host.h"

#include <windows.h>

namespace korvalix {

namespace {

HANDLE standardHandle(int handle) {
  return ::GetStdHandle(handle == 0 ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
}

// The columns of the console window behind a handle, 0 when it is none.
int windowColumns(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !::GetConsoleScreenBufferInfo(handle, &screen)) {
    return 0;
  }
  return screen.srWindow.Right - screen.srWindow.Left + 1;
}

}  // namespace

bool StandardConsoleHost::isConsole(int handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(standardHandle(handle), &mode) != 0;
}

// The width of the console window that standard error shows, or of the console the program is
// attached to.
int StandardConsoleHost::streamLineWidth() {
  if (const int columns = windowColumns(::GetStdHandle(STD_ERROR_HANDLE)); columns > 0) {
    return columns;
  }
  HANDLE console =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (console != INVALID_HANDLE_VALUE) {
    const int columns = windowColumns(console);
    ::CloseHandle(console);
    return columns;
  }
  return 0;
}

void StandardConsoleHost::writeStream(char byte) {
  DWORD written = 0;
  ::WriteFile(standardHandle(1), &byte, 1, &written, nullptr);
}

// A failure other than the end of the input (a closed pipe included) reads as its end.
StreamRead StandardConsoleHost::readStream(char& byte) {
  DWORD got = 0;
  if (::ReadFile(standardHandle(0), &byte, 1, &got, nullptr) && got == 1) return StreamRead::Byte;
  return StreamRead::End;
}

}  // namespace korvalix
