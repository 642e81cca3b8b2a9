#pragma once

#include "services/channel/canonical_path.h"
#include "services/channel/channel_host.h"

namespace korvalix {

// What stands at a host path.
enum class EntryKind : std::uint8_t { None, Folder, Other };

// A channel host whose file system is not DOS's: the full path that the name rules formed is
// found step by step in the host's folders, and the host's own open and create are handed the
// host path it leads to. The POSIX and Windows hosts stand on this; a DOS host takes the full
// path as it is.
class ResolvingChannelHost : public ChannelHost {
 public:
  // Found: opened as the host path. No entry for the last step: DOS's 02h. On the way: the
  // condition met.
  HostStatus open(const CanonicalPath& path, HostAccess access, HostHandle& handle) final;
  // Made where the path leads. A path that leads nowhere (two entries match a step equally, a
  // folder cannot be listed) gives 02h, or the critical error met on the way.
  HostStatus create(const CanonicalPath& path, HostHandle& handle) final;

  // The host paths: a drive's root, and an entry of a folder.
  virtual Text driveRoot(int drive) = 0;
  virtual Text childPath(const Text& directory, const Text& name) = 0;
  // The host path of the device that a file's name stands for in every folder, as NUL does on
  // DOS; empty for an ordinary name. Most hosts reserve no names.
  virtual Text reservedDevicePath(const Text& canonicalName) {
    (void)canonicalName;
    return {};
  }
  // The names of a folder's entries, "." and ".." left out. A folder that may be searched but
  // not listed answers DOS's 05h.
  virtual HostStatus listDirectory(const Text& path, std::vector<Text>& names) = 0;
  // What stands at the path, learnt without listing its folder; None when nothing can be had.
  // A host whose folders can always be listed need not tell.
  virtual EntryKind entryKind(const Text& path) {
    (void)path;
    return EntryKind::None;
  }
  // open and create of the handle services, on a host path.
  virtual HostStatus openHostPath(const Text& path, HostAccess access, HostHandle& handle) = 0;
  virtual HostStatus createHostPath(const Text& path, HostHandle& handle) = 0;
};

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
// typed. Two entries that match equally are never guessed between. In a folder that cannot be
// listed, the entry of those two names is asked for directly. Steps of the current directory are
// taken as the host named them. A last step that the host reserves for a device leads to that
// device, once the folder it stands in is known to be there. A path that ends in a separator
// names a folder and leads to no file (DOS's 02h).
ResolvedPath resolveHostPath(const CanonicalPath& path, ResolvingChannelHost& host);

}  // namespace korvalix
