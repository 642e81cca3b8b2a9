#pragma once

#include <cstdint>

namespace korvalix {

// How the session ended, when it returned: for a host that tells its user the outcome in words of
// its own (the page), from the program rather than from the lines on its screen.
enum class SessionEnd : std::uint8_t {
  Unfinished,
  Declined,            // N or Esc at the first question
  NotFound,            // the target was not there
  Patched,             // the fix was written
  PatchKept,           // the fix was found, and the undo declined
  PatchRemoved,        // the fix was taken out, and read back as the game's code
  RemovalUnconfirmed,  // the fix was taken out, but did not read back so
  WrongVersion,        // neither pattern: the file was left alone
};

}  // namespace korvalix
