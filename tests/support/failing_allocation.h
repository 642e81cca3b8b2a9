#pragma once

namespace korvalix::testing {

// The next allocation made with new (std::nothrow) gets no memory, as on a machine whose memory
// has run out. Only the test program that links failing_allocation.cpp has it.
void failNextNothrowAllocation();

}  // namespace korvalix::testing
