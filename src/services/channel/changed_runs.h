#pragma once

#include <cstddef>
#include <string_view>

namespace korvalix {

// A write inside a file that failed or was cut short may have changed part of the bytes it was
// replacing: a device can take some of them and still report a failure. Given what those bytes
// were and what the file holds there now, hands each run that no longer holds what it held to
// putBack(offset within the bytes, the bytes it held), in order. Where the file could not be
// read back (now is not as long), all of it is one run.
template <typename PutBack>
void putBackChangedRuns(std::string_view before, std::string_view now, PutBack putBack) {
  if (now.size() != before.size()) {
    if (!before.empty()) putBack(std::size_t{0}, before);
    return;
  }
  std::size_t at = 0;
  while (at < before.size()) {
    if (before[at] == now[at]) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < before.size() && before[end] != now[end]) ++end;
    putBack(at, before.substr(at, end - at));
    at = end;
  }
}

}  // namespace korvalix
