#pragma once

#include <utility>

#include "services/run_error.h"

namespace korvalix::testing {

// The code of the RunError that an action raises, or 0 when it raises none.
template <typename Action>
MessageCode raised(Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const RunError& error) {
    return error.code();
  }
  return 0;
}

}  // namespace korvalix::testing
