#pragma once

#include "services/channel/channel_host.h"
#include "services/console/console_host.h"
#include "services/console/screen_host.h"
#include "services/frame/frame_host.h"
#include "services/frame/session_services.h"

namespace korvalix {

// The hosts that the services stand on.
struct Platform {
  ConsoleHost& console;
  ScreenHost& screen;
  ChannelHost& channel;
  FrameHost& frame;
};

inline constexpr int EXIT_NORMAL = 0;
inline constexpr int EXIT_AFTER_REPORT = 255;

// Prepares the platform, runs the patch session it is handed and ends the program: the normal
// end when the session returns, or the report of a run-time error that the session did not
// trap. Gives the exit status.
int startProgram(const Platform& platform, void (*runPatchSession)(const SessionServices&));

}  // namespace korvalix
