#pragma once

#include <cstdint>

#include "dos/segment_heap_dos.h"

namespace korvalix::dos {

// The heap behind operator new: empty until the program's start gives it its memory.
SegmentHeap& programHeap();

// What the runtime cannot go on from.
enum class RuntimeFailure : std::uint8_t {
  NoMemory,     // no room on the heap, or a length past the library's limit
  Corrupt,      // the heap's block list, or the library's own data, found broken
  DivideError,  // interrupt 00h in the program's own code
  Overflow,     // interrupt 04h in the program's own code
};

// What the program hands the runtime at its start.
struct RuntimeHooks {
  // Raises the failure as the program's own error; never returns.
  void (*raise)(RuntimeFailure failure) = nullptr;
  // Puts back what the program's start changed (interrupt vectors, break checking).
  void (*restore)() = nullptr;
};
void setRuntimeHooks(RuntimeHooks hooks);

// Ends the program at once with status 255, after the restore hook: for a failure that nothing
// can take. Without hooks, a runtime failure ends the program so too.
[[noreturn]] void abandonProgram();

}  // namespace korvalix::dos
