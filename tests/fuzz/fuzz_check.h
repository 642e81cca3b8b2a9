#pragma once

#include <cstdlib>

namespace korvalix::fuzzing {

// A promise the input broke: the fuzzer reports the crash with the input that did it.
inline void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace korvalix::fuzzing
