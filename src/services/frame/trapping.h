#pragma once

namespace korvalix {

// The frame's switch for the session's traps: on while the session runs, off for good once the
// program's end has begun. A trap takes nothing while it is off.
struct Trapping {
  bool enabled = false;
};

}  // namespace korvalix
