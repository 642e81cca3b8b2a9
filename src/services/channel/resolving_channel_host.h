#pragma once

#include <cstdint>
#include <vector>

#include "services/channel/canonical_path.h"
#include "services/channel/channel_host.h"
#include "services/text.h"

namespace korvalix {

// What exists at a host path.
enum class EntryKind : std::uint8_t { None, Directory, Other };

// The base of a channel host whose file system is not DOS's (the POSIX, Windows and web hosts).
// open and create resolve the full path that the name rules formed one component at a time in
// the host's directories (resolveHostPath), and pass the host path it leads to to the host's own
// openHostPath and createHostPath. The host records the extended error of each failure with
// setExtendedError. A host with several drives names each drive's root in driveRoot.
class ResolvingChannelHost : public ChannelHost {
 public:
  // separator: what divides the components of the host's paths.
  explicit ResolvingChannelHost(char separator) : separator_(separator) {}

  // Found: opened as the host path. No entry for the last component: DOS's 02h. A failure on
  // the way: that failure.
  HostStatus open(const CanonicalPath& path, HostAccess access, HostHandle& handle) final;
  // Created where the path leads. A path that leads nowhere (two entries match a component
  // equally, a directory cannot be listed) gives 02h, or the critical error met on the way.
  HostStatus create(const CanonicalPath& path, HostHandle& handle) final;
  // Only what the name adds counts toward the longest path: the host's own directories may
  // have names of any length.
  bool countsCurrentDirectory() const override { return false; }
  std::uint8_t extendedError() override { return extendedError_; }

  // The host path of an entry in a directory.
  Text childPath(const Text& directory, const Text& name) const;
  // The host path of a drive's root. By default the separator alone: the root of the one
  // drive, C:.
  virtual Text driveRoot(int drive) {
    (void)drive;
    return Text(1, separator_);
  }
  // The host path of the device that a file name stands for in every directory, as NUL does on
  // DOS; empty for an ordinary name. By default no name is reserved.
  virtual Text reservedDevicePath(const Text& canonicalName) {
    (void)canonicalName;
    return {};
  }
  // The names of a directory's entries, "." and ".." left out. A directory that may be searched
  // but not listed fails with DOS's 05h.
  virtual HostStatus listDirectory(const Text& path, std::vector<Text>& names) = 0;
  // What exists at the path, found without listing its directory; None when that cannot be
  // known. Only asked in a directory that cannot be listed; by default None.
  virtual EntryKind entryKind(const Text& path) {
    (void)path;
    return EntryKind::None;
  }
  // The handle services' open and create, on a host path.
  virtual HostStatus openHostPath(const Text& path, HostAccess access, HostHandle& handle) = 0;
  virtual HostStatus createHostPath(const Text& path, HostHandle& handle) = 0;

 protected:
  // What extendedError reports until the next failure.
  void setExtendedError(std::uint8_t code) { extendedError_ = code; }

 private:
  HostStatus notFound(HostStatus status);

  char separator_;
  std::uint8_t extendedError_ = 0;
};

// Where a canonical path leads on the host.
struct ResolvedPath {
  enum class Outcome : std::uint8_t {
    Found,    // hostPath is the entry
    Missing,  // the directories exist but no entry matches the last component; hostPath is
              // where a file of the canonical name would be created
    Failed,   // failure holds the DOS condition (or critical error) met on the way
  };

  Outcome outcome = Outcome::Failed;
  Text hostPath;
  HostStatus failure;
};

// Finds the host entry of each component, starting at the drive's root. A component from the
// name matches the entry whose name, upper-cased, equals its canonical form; failing that, the
// form the user typed. When two entries match equally, neither is chosen. In a directory that
// cannot be listed, the entries of those two names are looked up directly. Components of the
// current directory are used as the host named them. A last component that the host reserves
// for a device leads to that device, once the directory it is in is known to exist. A path
// that ends in a separator names a directory and leads to no file (DOS's 02h).
ResolvedPath resolveHostPath(const CanonicalPath& path, ResolvingChannelHost& host);

}  // namespace korvalix
