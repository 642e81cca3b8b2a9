#pragma once

// The program's way to the real-mode services: interrupts 21h (DOS), 10h (video) and 16h
// (keyboard) with their registers, the interrupt vectors, and memory outside the program's own
// segment (video memory, the BIOS data area). Only the DOS hosts use it.

#include <cstdint>

namespace korvalix::dos {

// The general registers of a call, in and out. DS and ES are the program's segment, and stay so.
struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;

  std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t dl() const { return static_cast<std::uint8_t>(dx); }
  std::uint8_t dh() const { return static_cast<std::uint8_t>(dx >> 8); }
};

constexpr std::uint16_t word(std::uint8_t high, std::uint8_t low) {
  return static_cast<std::uint16_t>(high << 8 | low);
}

// A place in the program's segment as a register holds it: its offset (DS is the segment).
inline std::uint16_t offsetOf(const void* bytes) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(bytes));
}

// Bits of the device information that function 44h, subfunction 00h, gives (DX).
inline constexpr std::uint16_t DEVICE_CONSOLE_INPUT = 0x0001;
inline constexpr std::uint16_t DEVICE_CONSOLE_OUTPUT = 0x0002;
inline constexpr std::uint16_t DEVICE_NULL = 0x0004;
inline constexpr std::uint16_t DEVICE_CHARACTER = 0x0080;

// What became of a DOS call. A critical error met during it was taken by the critical-error
// handler, which abandoned the call: nothing of its results can be trusted then.
struct DosCall {
  bool carry = false;
  bool critical = false;
  std::uint8_t criticalCode = 0;      // the low byte of DI at the handler
  std::uint8_t deviceFlags = 0;       // AH at the handler: bit 7 clear for a disk error
  std::uint16_t deviceAttribute = 0;  // the attribute word of the failing device's header
};

// Interrupt 21h. Every DOS call of the program goes through here, so that a critical error can
// resume the program at the call that met it.
DosCall callDos(Registers& registers);
// After a critical error has abandoned a call: DOS is sound again once a function above 0Ch has
// been called; function 30h asks for nothing else.
void settleDos();
// Interrupt 21h for a call that needs nothing of a critical error but its failure: one that a
// critical error abandoned counts as failed, and DOS is settled before anything else is asked
// of it. True when the call succeeded.
bool callDosSettled(Registers& registers);
// Interrupt 10h; BP is kept (some BIOSes change it).
void callVideo(Registers& registers);
// Interrupt 16h; gives the zero flag (function 01h and 11h: clear when a key is waiting).
bool callKeyboard(Registers& registers);

struct FarPointer {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// DOS functions 35h and 25h.
FarPointer interruptVector(std::uint8_t number);
void setInterruptVector(std::uint8_t number, FarPointer handler);

// The segment that the program's code stands in (CS; DS, ES and SS are the same).
std::uint16_t codeSegment();
// Where a handler of the program's own lies, as a vector holds it.
FarPointer ownHandler(void (*handler)());

// Memory at segment:offset.
std::uint8_t peekByte(std::uint16_t segment, std::uint16_t offset);
std::uint16_t peekWord(std::uint16_t segment, std::uint16_t offset);
void pokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);

// The disk reset of the critical-error handler runs: a critical error met meanwhile is ignored
// at once (the handler returns to DOS), and is not abandoned.
void setDiskResetRunning(bool running);

}  // namespace korvalix::dos
