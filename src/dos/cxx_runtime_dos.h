#pragma once

#include "dos/segment_heap.h"

namespace korvalix::dos {

// The heap behind operator new: empty until the frame's start gives it its memory.
SegmentHeap& programHeap();

}  // namespace korvalix::dos
