// The program in the page: the hosts, the services and the session wired. The page calls
// korvalixRun once for each run, on a fresh instance of the program, and takes the exit status.
#include "patcher/session.h"
#include "services/channel/channel_host_web.h"
#include "services/console/console_host.h"
#include "services/console/screen_host_web.h"
#include "services/frame/frame.h"
#include "services/frame/frame_host_web.h"

extern "C" int korvalixRun() {
  using namespace korvalix;
  ConsoleHost console;  // the page has no streams: both handles are its screen and keyboard
  WebScreenHost screen;
  WebChannelHost channel;
  WebFrameHost frame;
  return startProgram(Platform{console, screen, channel, frame}, runPatchSession);
}
