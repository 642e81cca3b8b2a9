#pragma once

#include <vector>

#include "services/text.h"

namespace korvalix {

// The longest path DOS stores, the drive, its colon and the separators counted.
inline constexpr int PATH_MAX_STORED = 129;

// One component of a path. A component from the name holds its canonical form (upper case,
// eight-and-three) and the form the user typed before shortening; a component of the drive's
// current directory holds the host's own name and is used as it stands.
struct PathComponent {
  Text name;
  Text typed;
  bool fromHost = false;
  char separator = '\\';  // the one before it, as typed; a backslash after the current directory
};

// A full path as the name rules form it: what DOS's open and create are given.
struct CanonicalPath {
  int drive = 0;  // 1 is A:
  std::vector<PathComponent> components;
  bool endsInSeparator = false;  // the name ended in one: the path names a directory
  char lastSeparator = '\\';     // the one it then ends in, or the root's, as typed

  // The path in DOS form: "C:\GAME\RR.EXE", or "C:\GAME\RR.EXE\" for a directory's name.
  Text text() const;
};

}  // namespace korvalix
