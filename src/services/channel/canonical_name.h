#pragma once

#include <cstdint>

#include "services/channel/canonical_path.h"
#include "services/channel/channel_host.h"
#include "services/text.h"

namespace korvalix {

// The nine device words that, followed by a colon, name a device rather than a file.
enum class DeviceWord : std::uint8_t { KYBD, SCRN, CONS, COM1, COM2, LPT1, LPT2, LPT3, PIPE };

struct CanonicalName {
  bool isDevice = false;
  DeviceWord device = DeviceWord::KYBD;
  CanonicalPath path;  // when not a device
  // The critical error that stopped a query of the drive or of its current directory, if any:
  // the path is then not formed, and the caller passes the error to the critical-error handler.
  HostStatus driveQuery;
};

// Checks a name against the channel's name rules and forms its full path. Raises 52 for the
// empty name, 64 for a name the rules refuse, 68 for a drive that does not exist.
CanonicalName canonicalizeName(const Text& name, ChannelHost& host);

}  // namespace korvalix
