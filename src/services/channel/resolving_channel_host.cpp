/*
 * Turns a canonical DOS path into a host path and hands that to the host's own open or create.
 * Both operations go through resolveHostPath, which starts at the drive's root and extends one
 * path string per component, by listing the directory reached so far or, where listing is denied,
 * by probing candidate names. The outcome then decides: open needs an existing entry, while create
 * also accepts a missing last one. Failures that arise in the resolving pass through notFound,
 * which keeps the extended error in step with the returned code.
 */
#include "services/channel/resolving_channel_host.h"

#include <string_view>
#include <utility>
#include <vector>

namespace korvalix {

namespace {

// Only entry is upper-cased; wanted is compared as it stands, so it must already be in upper case
// to match.
bool equalsUpperCased(std::string_view entry, std::string_view wanted) {
  if (entry.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (upperCase(entry[i]) != wanted[i]) return false;
  }
  return true;
}

// "RR." is the name RR with an empty extension.
bool matchesCanonical(std::string_view entry, std::string_view canonical) {
  if (equalsUpperCased(entry, canonical)) return true;
  // The size test keeps a lone "." from becoming an empty name. For canonical "RR.", both "rr" and
  // "RR." match, so a directory holding the two gives Several.
  if (canonical.size() > 1 && canonical.back() == '.') {
    canonical.remove_suffix(1);
    return equalsUpperCased(entry, canonical);
  }
  return false;
}

enum class Match : std::uint8_t { None, One, Several };

template <typename Matches>
Match findEntry(const std::vector<Text>& entries, Matches matches, const Text*& found) {
  Match result = Match::None;
  for (const Text& entry : entries) {
    if (!matches(entry)) continue;
    // On Several, found still points at the first match, so callers must go by the result. The
    // pointer refers into entries and lasts only until that vector changes.
    if (result == Match::One) return Match::Several;
    result = Match::One;
    found = &entry;
  }
  return result;
}

ResolvedPath failure(HostStatus status) { return {ResolvedPath::Outcome::Failed, {}, status}; }

// A directory that can be searched but not listed: the component is looked up directly, in its
// canonical form first and then as typed, in the order a listing would match them.
bool findUnlisted(const PathComponent& component, bool last, const Text& current,
                  ResolvingChannelHost& host, Text& found) {
  Text tries[3];
  tries[0] = component.name;
  if (component.name.size() > 1 && component.name.back() == '.') {
    tries[1] = component.name.substr(0, component.name.size() - 1);
  }
  if (component.typed != component.name) tries[2] = component.typed;
  for (const Text& name : tries) {
    if (name.empty()) continue;
    const Text path = host.childPath(current, name);
    const EntryKind kind = host.entryKind(path);
    // Before the last component only a directory will do, since the next one is looked up inside
    // it; a file of that name is passed over and the next form tried.
    if (kind == EntryKind::Directory || (last && kind == EntryKind::Other)) {
      found = path;
      return true;
    }
  }
  return false;
}

}  // namespace

Text ResolvingChannelHost::childPath(const Text& directory, const Text& name) const {
  Text path = directory;
  // A root already ends in the separator: "/" and "SRC" give "/SRC", not "//SRC".
  if (path.empty() || path.back() != separator_) path += separator_;
  path += name;
  return path;
}

// With root "/", components SRC and "RR." and entries "src" and "rr", current grows from "/" to
// "/src" to "/src/rr". Without "rr" the outcome is Missing with "/src/RR.".
ResolvedPath resolveHostPath(const CanonicalPath& path, ResolvingChannelHost& host) {
  Text current = host.driveRoot(path.drive);
  std::vector<Text> entries;
  const std::size_t count = path.components.size();
  for (std::size_t i = 0; i < count; ++i) {
    const PathComponent& component = path.components[i];
    // After a trailing separator every component names a directory.
    const bool last = i + 1 == count && !path.endsInSeparator;
    // Nothing is checked here, so a directory that has since gone shows up only at a later listing
    // or at the open or create itself.
    if (component.fromHost) {
      current = host.childPath(current, component.name);
      continue;
    }
    entries.clear();
    HostStatus listed = host.listDirectory(current, entries);
    const bool unlisted = listed.failedWith(DOS_ACCESS_DENIED);
    if (!listed.ok() && !unlisted) return failure(listed);
    // A device name leads to the device, in a directory that exists.
    if (last) {
      Text device = host.reservedDevicePath(component.name);
      if (!device.empty()) return {ResolvedPath::Outcome::Found, std::move(device), {}};
    }
    if (unlisted) {
      Text found;
      if (findUnlisted(component, last, current, host, found)) {
        current = std::move(found);
        continue;
      }
      if (!last) return failure(HostStatus::failed(DOS_PATH_NOT_FOUND, listed.hostDetail));
      return {ResolvedPath::Outcome::Missing, host.childPath(current, component.name), {}};
    }

    const Text* found = nullptr;
    Match match = findEntry(
        entries, [&](const Text& e) { return matchesCanonical(e, component.name); }, found);
    // The typed form is a fallback for no match only; Several is not retried.
    if (match == Match::None && component.typed != component.name) {
      match = findEntry(
          entries, [&](const Text& e) { return equalsUpperCased(e, component.typed); }, found);
    }
    switch (match) {
      case Match::One:
        current = host.childPath(current, *found);
        break;
      case Match::None:
        if (!last) return failure(HostStatus::failed(DOS_PATH_NOT_FOUND));
        return {ResolvedPath::Outcome::Missing, host.childPath(current, component.name), {}};
      case Match::Several:
        return failure(HostStatus::failed(last ? DOS_FILE_NOT_FOUND : DOS_PATH_NOT_FOUND,
                                          "several entries match the name"));
    }
  }
  // The directories exist, but a directory's name finds no file.
  if (path.endsInSeparator && count > 0) {
    // A path with no components skips this and resolves to the root itself.
    return failure(HostStatus::failed(DOS_FILE_NOT_FOUND, "the name ends in a separator"));
  }
  return {ResolvedPath::Outcome::Found, current, {}};
}

// A missing file or path found on the way: the extended error says the same, as DOS's does. (An
// access denied keeps the extended error that the host's listing gave it.)
HostStatus ResolvingChannelHost::notFound(HostStatus status) {
  if (!status.failedWith(DOS_ACCESS_DENIED) && !status.isCritical()) setExtendedError(status.code);
  return status;
}

HostStatus ResolvingChannelHost::open(const CanonicalPath& path, HostAccess access,
                                      HostHandle& handle) {
  const ResolvedPath resolved = resolveHostPath(path, *this);
  switch (resolved.outcome) {
    case ResolvedPath::Outcome::Found:
      return openHostPath(resolved.hostPath, access, handle);
    case ResolvedPath::Outcome::Missing:
      return notFound(HostStatus::failed(DOS_FILE_NOT_FOUND));
    case ResolvedPath::Outcome::Failed:
      break;
  }
  return notFound(resolved.failure);
}

HostStatus ResolvingChannelHost::create(const CanonicalPath& path, HostHandle& handle) {
  const ResolvedPath resolved = resolveHostPath(path, *this);
  if (resolved.outcome == ResolvedPath::Outcome::Failed) {
    if (resolved.failure.isCritical()) return resolved.failure;
    // Unlike open, which returns 03h for a missing directory on the way, create turns every
    // non-critical failure into 02h and keeps only the host's detail.
    return notFound(HostStatus::failed(DOS_FILE_NOT_FOUND, resolved.failure.hostDetail));
  }
  // Found arrives here too, with the existing entry's own spelling, so the host is given "rr"
  // rather than a second name "RR.".
  return createHostPath(resolved.hostPath, handle);
}

}  // namespace korvalix
