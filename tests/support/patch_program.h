#pragma once

#include "patcher/session.h"
#include "services/frame/frame.h"

namespace korvalix::testing {

// The whole program on the given hosts: the frame running the patch session.
inline int runPatchProgram(const Platform& platform) {
  PatchProgram session;
  return startProgram(platform, session);
}

}  // namespace korvalix::testing
