// What the compiler and the C++ library expect of a C++ runtime, for a program that links none:
// operator new and delete over the program's heap, and the library's hooks for the failures that
// it would otherwise throw.
#include <cstddef>
#include <cstdint>
#include <new>

#include "dos/cxx_runtime_dos.h"
#include "services/frame/messages.h"
#include "services/run_error.h"

namespace korvalix::dos {

namespace {

SegmentHeap heap;

// The library found its own data broken (an index out of range, a length past its limit that it
// checks): nothing the program holds can be trusted. It ends as a fatal error of the services'
// memory, with no key prompt, everything put back.
[[noreturn]] void internalFault() { raiseRunError(FAR_HEAP_CORRUPT); }

}  // namespace

SegmentHeap& programHeap() { return heap; }

}  // namespace korvalix::dos

using korvalix::dos::SegmentHeap;

extern "C" {

// A pure virtual call, a library abort: the program's own code is broken. (The C++ ABI's name.)
void __cxa_pure_virtual() {  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
  korvalix::dos::internalFault();
}
void abort() { korvalix::dos::internalFault(); }

}  // extern "C"

// Out of heap is out of string space: every block the program asks for holds a text or a name's
// path. A broken block list is the fatal "Far heap corrupt".
void* operator new(std::size_t size) {
  SegmentHeap::Outcome outcome = SegmentHeap::Outcome::Done;
  void* block = korvalix::dos::programHeap().allocate(size, outcome);
  if (outcome == SegmentHeap::Outcome::Corrupt) korvalix::raiseRunError(korvalix::FAR_HEAP_CORRUPT);
  if (block == nullptr) korvalix::raiseRunError(korvalix::OUT_OF_STRING_SPACE);
  return block;
}

void* operator new[](std::size_t size) { return operator new(size); }

// The form that gives nullptr when there is no room, for a caller that raises its own error
// then (7 for a channel's record). A broken block list is still fatal.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  SegmentHeap::Outcome outcome = SegmentHeap::Outcome::Done;
  void* block = korvalix::dos::programHeap().allocate(size, outcome);
  if (outcome == SegmentHeap::Outcome::Corrupt) korvalix::raiseRunError(korvalix::FAR_HEAP_CORRUPT);
  return block;
}

void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  if (korvalix::dos::programHeap().release(block) != SegmentHeap::Outcome::Done) {
    korvalix::raiseRunError(korvalix::FAR_HEAP_CORRUPT);
  }
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }

// The library's failures, which it would throw: a length beyond its limit or no memory is out
// of string space; anything else means broken data. These are the hooks, and the one object,
// that the library's headers name in namespace std and leave to its own runtime to define.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cert-dcl58-cpp,cert-dcl50-cpp)
namespace std {

const nothrow_t nothrow{};

void __throw_bad_alloc() { korvalix::raiseRunError(korvalix::OUT_OF_STRING_SPACE); }
void __throw_bad_array_new_length() { korvalix::raiseRunError(korvalix::OUT_OF_STRING_SPACE); }
void __throw_length_error(const char*) { korvalix::raiseRunError(korvalix::OUT_OF_STRING_SPACE); }
void __throw_logic_error(const char*) { korvalix::dos::internalFault(); }
void __throw_out_of_range(const char*) { korvalix::dos::internalFault(); }
void __throw_out_of_range_fmt(const char*, ...) { korvalix::dos::internalFault(); }
void __throw_invalid_argument(const char*) { korvalix::dos::internalFault(); }
void __glibcxx_assert_fail(const char*, int, const char*, const char*) noexcept {
  korvalix::dos::internalFault();
}

}  // namespace std
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cert-dcl58-cpp,cert-dcl50-cpp)
