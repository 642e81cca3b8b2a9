// What the compiler and the C++ library expect of a C++ runtime, for a program that links none:
// operator new and delete over the program's heap, and the library's hooks for the failures that
// it would otherwise throw. Each failure goes to the program by the hook that it registered.
#include <cstddef>
#include <cstdint>
#include <new>

#include "dos/cxx_runtime_dos.h"
#include "dos/interrupts_dos.h"

namespace korvalix::dos {

namespace {

SegmentHeap heap;
RuntimeHooks hooks;

[[noreturn]] void fail(RuntimeFailure failure) {
  if (hooks.raise != nullptr) hooks.raise(failure);
  abandonProgram();
}

// The library found its own data broken (an index out of range, a length past its limit that it
// checks): nothing the program holds can be trusted.
[[noreturn]] void internalFault() { fail(RuntimeFailure::Corrupt); }

}  // namespace

SegmentHeap& programHeap() { return heap; }

void setRuntimeHooks(RuntimeHooks given) { hooks = given; }

void abandonProgram() {
  if (hooks.restore != nullptr) hooks.restore();
  Registers registers;
  registers.ax = 0x4CFF;
  callDos(registers);
  __builtin_unreachable();
}

}  // namespace korvalix::dos

// A divide error or an overflow in the program's own code (interrupt 00h or 04h, which the
// entry's handlers pass on), which no operation of it triggers.
extern "C" [[noreturn]] void dosRaiseFault(std::uint32_t vector) {
  korvalix::dos::fail(vector == 0 ? korvalix::dos::RuntimeFailure::DivideError
                                  : korvalix::dos::RuntimeFailure::Overflow);
}

using korvalix::dos::RuntimeFailure;
using korvalix::dos::SegmentHeap;

extern "C" {

// A pure virtual call, a library abort: the program's own code is broken. (The C++ ABI's name.)
void __cxa_pure_virtual() {  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
  korvalix::dos::internalFault();
}
void abort() { korvalix::dos::internalFault(); }

}  // extern "C"

// Every block the program asks for holds a text or a name's path: no room for one is out of
// memory for texts.
void* operator new(std::size_t size) {
  SegmentHeap::Outcome outcome = SegmentHeap::Outcome::Done;
  void* block = korvalix::dos::programHeap().allocate(size, outcome);
  if (outcome == SegmentHeap::Outcome::Corrupt) korvalix::dos::fail(RuntimeFailure::Corrupt);
  if (block == nullptr) korvalix::dos::fail(RuntimeFailure::NoMemory);
  return block;
}

void* operator new[](std::size_t size) { return operator new(size); }

// The form that gives nullptr when there is no room, for a caller that raises its own error
// then. A broken block list still fails.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  SegmentHeap::Outcome outcome = SegmentHeap::Outcome::Done;
  void* block = korvalix::dos::programHeap().allocate(size, outcome);
  if (outcome == SegmentHeap::Outcome::Corrupt) korvalix::dos::fail(RuntimeFailure::Corrupt);
  return block;
}

void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  if (korvalix::dos::programHeap().release(block) != SegmentHeap::Outcome::Done) {
    korvalix::dos::fail(RuntimeFailure::Corrupt);
  }
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }

// The library's failures, which it would throw: a length beyond its limit or no memory is no
// memory; anything else means broken data. These are the hooks, and the one object,
// that the library's headers name in namespace std and leave to its own runtime to define.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cert-dcl58-cpp,cert-dcl50-cpp)
namespace std {

const nothrow_t nothrow{};

void __throw_bad_alloc() { korvalix::dos::fail(korvalix::dos::RuntimeFailure::NoMemory); }
void __throw_bad_array_new_length() {
  korvalix::dos::fail(korvalix::dos::RuntimeFailure::NoMemory);
}
void __throw_length_error(const char*) {
  korvalix::dos::fail(korvalix::dos::RuntimeFailure::NoMemory);
}
void __throw_logic_error(const char*) { korvalix::dos::internalFault(); }
void __throw_out_of_range(const char*) { korvalix::dos::internalFault(); }
void __throw_out_of_range_fmt(const char*, ...) { korvalix::dos::internalFault(); }
void __throw_invalid_argument(const char*) { korvalix::dos::internalFault(); }
void __glibcxx_assert_fail(const char*, int, const char*, const char*) noexcept {
  korvalix::dos::internalFault();
}

}  // namespace std
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cert-dcl58-cpp,cert-dcl50-cpp)
