#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace korvalix::fuzzing {

// A promise the input broke: the fuzzer reports the crash with the input that did it.
inline void check(bool holds) {
  if (!holds) std::abort();
}

// The bytes less those that `dropped` picks, in order.
template <typename Dropped>
std::string without(std::string_view bytes, Dropped dropped) {
  std::string kept;
  for (const char byte : bytes) {
    if (!dropped(byte)) kept += byte;
  }
  return kept;
}

}  // namespace korvalix::fuzzing
