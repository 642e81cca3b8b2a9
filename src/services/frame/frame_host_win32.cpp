#include "services/frame/frame_host_win32.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

#include "services/wide_text_win32.h"

namespace korvalix {

namespace {

// What puts the console back when the window closes; set before the handler is installed.
void (*consoleRestore)() = nullptr;

// Ctrl-C and Ctrl-Break never end the run. A close, log-off or shut-down ends it: the console
// is put back first, then the system's handler ends the program.
BOOL WINAPI onConsoleControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  if (consoleRestore != nullptr) consoleRestore();
  // FALSE passes the event on to the next handler; TRUE would stop it here.
  return FALSE;
}

bool isConsoleInput(HANDLE handle) {
  // GetConsoleMode fails for a file or a pipe, so redirected input gives false.
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

}  // namespace

Text commandTailOf(std::wstring_view commandLine) {
  const std::wstring line(commandLine);
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(line.c_str(), &count);
  if (arguments == nullptr) return {};
  Text tail;
  // Argument 0 is the program's own name. For prog "a b" c the tail is " a b c".
  for (int i = 1; i < count; ++i) {
    tail += ' ';
    tail += utf8FromWide(arguments[i]);
  }
  ::LocalFree(arguments);
  return tail;
}

Text WindowsFrameHost::commandTail() { return commandTailOf(::GetCommandLineW()); }

void WindowsFrameHost::installHandlers() {
  consoleRestore = restoreOnClose_;
  installed_ = ::SetConsoleCtrlHandler(onConsoleControl, TRUE) != 0;
}

void WindowsFrameHost::restoreHandlers() {
  if (!installed_) return;
  ::SetConsoleCtrlHandler(onConsoleControl, FALSE);
  installed_ = false;
}

bool runsInAConsoleOfItsOwn() {
  DWORD processes[2] = {};
  // The call gives the number of attached processes even when the array is too small; 0 is a
  // failure and counts as no.
  if (::GetConsoleProcessList(processes, 2) != 1) return false;
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  return isConsoleInput(input) && output != nullptr && output != INVALID_HANDLE_VALUE &&
         ::GetConsoleScreenBufferInfo(output, &screen);
}

void fillMissingStandardHandles() {
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = ::GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
      // A valid handle can also have an unknown type; only the last error tells it from a dead
      // one.
      if (::GetFileType(handle) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR) continue;
    }
    HANDLE null =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null != INVALID_HANDLE_VALUE) ::SetStdHandle(which, null);
  }
}

}  // namespace korvalix
