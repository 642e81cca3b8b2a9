#pragma once

#include <ostream>
#include <string>

#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {

// A target that can be read but not written, for each state of its site. The site is read and
// classified as usual; a write that would change it fails at its call with the report, and
// the file stays as it was.
struct UnwritableCase {
  const char* what;
  std::string site;
  const char* keys;
  int exitStatus;
  std::string output;  // after the first answer's echo and the default name's line, if any
};

inline void PrintTo(const UnwritableCase& given, std::ostream* out) { *out << given.what; }

inline const UnwritableCase UNWRITABLE_CASES[] = {
    {"unpatched", UNPATCHED, "y", 255, report("Path/File access error", "01D2")},
    {"patched with the undo accepted", PATCHED, "yy", 255,
     ALREADY_PATCHED + REMOVING_LINE + report("Path/File access error", "029E")},
    {"patched with the undo declined", PATCHED, "yn", 0, ALREADY_PATCHED},
    {"another version", ANOTHER_VERSION, "y", 0, wrongVersionLine()},
};

}  // namespace korvalix::testing
