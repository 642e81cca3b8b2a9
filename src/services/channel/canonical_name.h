#pragma once

#include <cstdint>
#include <vector>

#include "services/channel/channel_host.h"
#include "services/text.h"

namespace korvalix {

// The nine device words that, followed by a colon, name a device rather than a file.
enum class DeviceWord : std::uint8_t { KYBD, SCRN, CONS, COM1, COM2, LPT1, LPT2, LPT3, PIPE };

inline constexpr int PATH_MAX_STORED = 129;

// One step of a path. A step that came from the name holds its canonical form (upper case,
// eight-and-three) and the form the user typed before shortening; a step of the drive's current
// directory holds the host's own name and is taken as it stands.
struct PathComponent {
  Text name;
  Text typed;
  bool fromHost = false;
};

struct CanonicalPath {
  int drive = 0;  // 1 is A:
  std::vector<PathComponent> components;

  // The path in DOS form, for debugging and tests: "C:\GAME\RR.EXE".
  Text text() const;
};

struct CanonicalName {
  bool isDevice = false;
  DeviceWord device = DeviceWord::KYBD;
  CanonicalPath path;  // when not a device
};

// Checks a name by the channel's name rules and forms its full path. Raises 52 for the empty
// name, 64 for a name the rules refuse, 68 for a drive that is not there.
CanonicalName canonicalizeName(const Text& name, ChannelHost& host);

}  // namespace korvalix
