// The program on Windows: the hosts, the services and the session wired.
#include <windows.h>

#include "patcher/session.h"
#include "services/channel/channel_host_win32.h"
#include "services/console/console_api_win32.h"
#include "services/console/console_host.h"
#include "services/console/screen_host_win32.h"
#include "services/frame/frame.h"
#include "services/frame/frame_host_win32.h"

int main() {
  using namespace korvalix;
  // No dialog ever asks the user to retry: the critical errors come back as error codes.
  const UINT savedErrorMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  fillMissingStandardHandles();
  StandardConsoleHost console;
  WindowsConsoleApi consoleApi;
  WindowsScreenHost screen(consoleApi);
  WindowsChannelHost channel;
  WindowsFrameHost frame(runsInAConsoleOfItsOwn(), WindowsScreenHost::restoreOnClose);
  const int status = startProgram(Platform{console, screen, channel, frame}, runPatchSession);
  ::SetErrorMode(savedErrorMode);
  return status;
}
