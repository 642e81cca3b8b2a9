// The program on MS-DOS, as KORVALIX.COM: the hosts, the services and the session wired. The
// entry's assembly calls this with the stack's top once the zeroed data are cleared.
#include <cstdint>

#include "patcher/session.h"
#include "services/channel/channel_host_dos.h"
#include "services/console/console_host_dos.h"
#include "services/console/screen_host_dos.h"
#include "services/frame/frame.h"
#include "services/frame/frame_host_dos.h"

extern "C" [[noreturn]] void dosProgramMain(std::uint32_t stackTop) {
  using namespace korvalix;
  DosConsoleHost console;
  DosScreenHost screen;
  DosChannelHost channel;
  DosFrameHost frame(stackTop);
  frame.endProcess(startProgram(Platform{console, screen, channel, frame}, runPatchSession));
}
