// Replaces the nothrow form of operator new for the whole test program; every other allocation
// is left to the ordinary one, so sanitizers see matching pairs.
#include "support/failing_allocation.h"

#include <cstddef>
#include <new>

namespace {

bool failNext = false;

}  // namespace

namespace korvalix::testing {

void failNextNothrowAllocation() { failNext = true; }

}  // namespace korvalix::testing

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (failNext) {
    failNext = false;
    return nullptr;
  }
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
