#pragma once

#include "services/channel/canonical_name.h"
#include "services/channel/channel_host.h"

namespace korvalix {

// Where a canonical path leads on the host.
struct ResolvedPath {
  enum class Outcome : std::uint8_t {
    Found,    // hostPath is the entry
    Missing,  // the folders are there but no entry matches the last step; hostPath is where a
              // file of the canonical name would be created
    Failed,   // failure holds the DOS condition (or critical error) met on the way
  };

  Outcome outcome = Outcome::Failed;
  Text hostPath;
  HostStatus failure;
};

// Finds the host entry of each step from the drive's root. A step from the name matches the
// entry whose name, upper-cased, equals its canonical form; failing that, the form the user
// typed. Two entries that match equally are never guessed between. Steps of the current
// directory are taken as the host named them. A last step that the host reserves for a device
// leads to that device, once the folder it stands in has been listed.
ResolvedPath resolveHostPath(const CanonicalPath& path, ChannelHost& host);

}  // namespace korvalix
