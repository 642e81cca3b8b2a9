#pragma once

#include <cstdint>

#include "services/channel/channel.h"
#include "services/console/console.h"
#include "services/text.h"

namespace korvalix {

// Where the session stands: the offset of the call it made last, which the error report gives
// with the segment that the frame's host names.
struct SessionLocation {
  std::uint16_t offset = 0;
};

// The frame's switch for the session's traps: on while the session runs, off for good once the
// program's end has begun. A trap takes nothing while it is off.
struct Trapping {
  bool enabled = false;
};

// What the frame hands the session it runs: the services, the command tail, and the two records
// that the session and the frame share.
struct SessionServices {
  Console& console;
  ChannelService& channels;
  const Text& commandTail;
  SessionLocation& location;
  const Trapping& trapping;
};

// The session that the program's start runs once the platform is prepared. It returns when it
// has finished; a RunError that it does not trap leaves it for the frame's report.
class ProgramSession {
 public:
  virtual void runSession(SessionServices& services) = 0;

 protected:
  ~ProgramSession() = default;
};

}  // namespace korvalix
