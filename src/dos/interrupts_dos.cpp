/*
 * Issues the program's DOS, video and keyboard interrupts and reaches memory in other segments.
 * callDos marks a resume point before it enters DOS; when a critical error strikes, the handler's
 * notes wait in the shared variables and a jump lands back in callDos, which copies them into its
 * result. There is a single resume point, so DOS calls must not nest. The inline routines that may
 * change DS or ES put them back, because compiled code counts on both.
 */
#include "dos/interrupts_dos.h"

#include <cstddef>

// What the entry's assembly shares with this file: the critical-error handler notes the error
// here, and checks whether its own disk reset runs.
extern "C" {
// Volatile, because these change during an interrupt, where the compiler sees no write and could
// otherwise reuse an old value.
volatile std::uint8_t dosDiskResetRunning = 0;
volatile std::uint8_t dosCriticalDeviceFlags = 0;
volatile std::uint8_t dosCriticalCode = 0;
volatile std::uint16_t dosCriticalAttribute = 0;
[[noreturn]] void dosResumeAfterCriticalError();
int dosCall21(korvalix::dos::Registers* registers);
}

static_assert(sizeof(korvalix::dos::Registers) == 12 &&
                  offsetof(korvalix::dos::Registers, di) == 10,
              "dosCall21 takes the registers as six words in this order");

namespace korvalix::dos {

namespace {

// Where the DOS call under way resumes when a critical error abandons it.
void* resumePoint[5];

}  // namespace

}  // namespace korvalix::dos

// Makes the setjmp in callDos return a second time, with 1. The callDos that filled resumePoint
// must still be running, since its stack frame is used again.
extern "C" void dosResumeAfterCriticalError() { __builtin_longjmp(korvalix::dos::resumePoint, 1); }

namespace korvalix::dos {

DosCall callDos(Registers& registers) {
  DosCall call;
  // Gives 0 when the point is set, so the call below goes ahead, and 1 when a critical error has
  // abandoned that call. Carry is then set by hand, so a caller that tests carry alone still sees
  // a failure.
  if (__builtin_setjmp(resumePoint) != 0) {
    call.critical = true;
    call.carry = true;
    call.criticalCode = dosCriticalCode;
    call.deviceFlags = dosCriticalDeviceFlags;
    call.deviceAttribute = dosCriticalAttribute;
    return call;
  }
  call.carry = dosCall21(&registers) != 0;
  return call;
}

void settleDos() {
  Registers version;
  version.ax = 0x3000;
  dosCall21(&version);
}

bool callDosSettled(Registers& registers) {
  const DosCall call = callDos(registers);
  if (call.critical) settleDos();
  return !call.carry;
}

void callVideo(Registers& r) {
  std::uint32_t a = r.ax, b = r.bx, c = r.cx, d = r.dx, s = r.si, i = r.di;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%es\n\t"
      "int $0x10\n\t"
      "popw %%es\n\t"
      "popl %%ebp"
      : "+a"(a), "+b"(b), "+c"(c), "+d"(d), "+S"(s), "+D"(i)
      :
      : "memory", "cc");
  r = {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(c),
       static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(i)};
}

bool callKeyboard(Registers& r) {
  std::uint32_t a = r.ax, b = r.bx, c = r.cx, d = r.dx;
  bool zero = false;
  asm volatile("int $0x16" : "=@ccz"(zero), "+a"(a), "+b"(b), "+c"(c), "+d"(d) : : "memory");
  r.ax = static_cast<std::uint16_t>(a);
  r.bx = static_cast<std::uint16_t>(b);
  r.cx = static_cast<std::uint16_t>(c);
  r.dx = static_cast<std::uint16_t>(d);
  return zero;
}

FarPointer interruptVector(std::uint8_t number) {
  // The function number goes in AH and the vector in AL: vector 24h gives AX = 3524h. DOS answers
  // in ES:BX, so ES is copied out before the program's own value is popped.
  std::uint32_t a = 0x3500u | number, b = 0;
  std::uint16_t segment = 0;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %w2\n\t"
      "popw %%es"
      : "+a"(a), "+b"(b), "=r"(segment)
      :
      : "memory", "cc");
  return {segment, static_cast<std::uint16_t>(b)};
}

void setInterruptVector(std::uint8_t number, FarPointer handler) {
  std::uint32_t a = 0x2500u | number, d = handler.offset;
  std::uint32_t segment = handler.segment;
  // DOS takes the handler's address in DS:DX. The segment travels in a register, and nothing
  // between the push and the pop may touch the program's data, as DS points elsewhere there.
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w2, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(a), "+d"(d), "+b"(segment)
      :
      : "memory", "cc");
}

std::uint16_t codeSegment() {
  std::uint16_t segment = 0;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

FarPointer ownHandler(void (*handler)()) {
  // Cutting the address to 16 bits loses nothing as long as the handler lies within the program's
  // one segment.
  return {codeSegment(), static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(handler))};
}

namespace {

// A byte or a word at segment:offset, read through FS as pokeWord writes through it.
template <typename Value>
Value peek(std::uint16_t segment, std::uint16_t offset) {
  Value value = 0;
  // FS is loaded anew on each access, so no value has to survive in it and DS stays untouched.
  // B800h:0002h reads linear address B8002h. The "q" constraint picks a register that has a byte
  // form, which the one-byte read needs.
  asm volatile("movw %w1, %%fs\n\tmov %%fs:(%2), %0"
               : "=q"(value)
               : "r"(segment), "r"(static_cast<std::uint32_t>(offset))
               : "memory");
  return value;
}

}  // namespace

std::uint8_t peekByte(std::uint16_t segment, std::uint16_t offset) {
  return peek<std::uint8_t>(segment, offset);
}

std::uint16_t peekWord(std::uint16_t segment, std::uint16_t offset) {
  return peek<std::uint16_t>(segment, offset);
}

void pokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%2)"
               :
               : "r"(segment), "r"(value), "r"(static_cast<std::uint32_t>(offset))
               : "memory");
}

void setDiskResetRunning(bool running) { dosDiskResetRunning = running ? 1 : 0; }

}  // namespace korvalix::dos
