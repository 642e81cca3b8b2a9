// The program on Linux and other POSIX systems: the hosts, the services and the session wired.
#include "patcher/session.h"
#include "services/channel/channel_host_posix.h"
#include "services/console/console_host.h"
#include "services/console/screen_host_posix.h"
#include "services/frame/frame.h"
#include "services/frame/frame_host_posix.h"

int main(int argc, char** argv) {
  using namespace korvalix;
  allowNoCoreFile();
  fillClosedStandardHandles();
  StandardConsoleHost console;
  PosixScreenHost screen;
  PosixChannelHost channel;
  PosixFrameHost frame(argc, argv);
  return startProgram(Platform{console, screen, channel, frame}, runPatchSession);
}
