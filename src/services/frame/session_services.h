#pragma once

#include <cstdint>

#include "services/channel/channel.h"
#include "services/console/console.h"
#include "services/frame/session_end.h"
#include "services/frame/trapping.h"
#include "services/text.h"

namespace korvalix {

// Where the session stands: the offset of the call it made last, which the error report gives
// with the segment that the frame's host names.
struct SessionLocation {
  std::uint16_t offset = 0;
};

// What the frame hands the patch session that it runs: the services, the command tail, and the
// records that the session and the frame share.
struct SessionServices {
  Console& console;
  ChannelService& channels;
  const Text& commandTail;
  SessionLocation& location;
  const Trapping& trapping;
  SessionEnd& end;
};

}  // namespace korvalix
