#pragma once

#include <cstddef>
#include <string_view>

namespace korvalix {

// A write inside a file that failed or was cut short may have changed some of the bytes it was
// replacing: a device can take some of them and still report a failure. Given the bytes before
// the write and the bytes the file now holds there, calls restore(offset within the bytes, the
// bytes before) for each run that changed, in order. When the file could not be read back (now
// is shorter), the whole of before is one run.
template <typename Restore>
void forEachChangedRun(std::string_view before, std::string_view now, Restore restore) {
  if (now.size() != before.size()) {
    if (!before.empty()) restore(std::size_t{0}, before);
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
    restore(at, before.substr(at, end - at));
    at = end;
  }
}

}  // namespace korvalix
