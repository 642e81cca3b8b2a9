#include "services/frame/frame_host_dos.h"

#include "dos/cxx_runtime_dos.h"
#include "services/frame/messages.h"
#include "services/run_error.h"

// The handlers of the entry's assembly, and what the linker script says of the segment.
extern "C" {
void dosBreakHandler();
void dosDivideErrorHandler();
void dosOverflowHandler();
void dosCriticalErrorHandler();
extern char dosHeapStart[];
extern char dosStackReserve[];
extern char dosHeapMinimum[];
}

namespace korvalix {

namespace {

constexpr std::uint8_t BREAK_VECTOR = 0x23;
constexpr std::uint8_t DIVIDE_VECTOR = 0x00;
constexpr std::uint8_t OVERFLOW_VECTOR = 0x04;
constexpr std::uint8_t CRITICAL_VECTOR = 0x24;
constexpr std::uint16_t COMMAND_TAIL = 0x81;
constexpr std::uint16_t PREFIX_END = 0x100;
constexpr std::uint16_t SEGMENT_PARAGRAPHS = 0x1000;  // 64 KB
constexpr std::uint16_t MEMORY_END = 0x0002;          // in the prefix: the block's end segment
constexpr std::uint16_t DOS_ARENA_DAMAGED = 7;
constexpr std::uint16_t DOS_NOT_ENOUGH_MEMORY = 8;
// The ordinary errors of a fault in the program's own code.
constexpr MessageCode OVERFLOW_ERROR = 6;
constexpr MessageCode DIVISION_BY_ZERO = 11;

// The frame host of the run, for an end that nothing can take.
DosFrameHost* runningFrame = nullptr;

// The runtime's failures as the services' errors. No room for a block is out of string space;
// a broken heap or library ends as the fatal "Far heap corrupt", with no key prompt; a fault,
// which no operation of the program triggers, as an ordinary error.
[[noreturn]] void raiseRuntimeFailure(dos::RuntimeFailure failure) {
  switch (failure) {
    case dos::RuntimeFailure::NoMemory:
      raiseRunError(OUT_OF_STRING_SPACE);
    case dos::RuntimeFailure::DivideError:
      raiseRunError(DIVISION_BY_ZERO);
    case dos::RuntimeFailure::Overflow:
      raiseRunError(OVERFLOW_ERROR);
    case dos::RuntimeFailure::Corrupt:
      break;
  }
  raiseRunError(FAR_HEAP_CORRUPT);
}

void restoreRunningFrame() {
  if (runningFrame != nullptr) runningFrame->restoreHandlers();
}

std::uintptr_t linkerValue(const char* symbol) { return reinterpret_cast<std::uintptr_t>(symbol); }

// Function 4Ah on the program's block; gives the DOS error code (0: done) and in paragraphs
// the largest size DOS could give.
std::uint16_t resizeBlock(std::uint16_t paragraphs, std::uint16_t& largest) {
  dos::Registers registers;
  registers.ax = 0x4A00;
  registers.bx = paragraphs;
  // ES is the program's segment, which is its block.
  const dos::DosCall call = dos::callDos(registers);
  largest = registers.bx;
  return call.carry ? registers.ax : 0;
}

// A refusal of a memory request: a damaged chain of blocks, or anything but too little memory.
[[noreturn]] void raiseMemoryRefusal(std::uint16_t error) {
  raiseRunError(error == DOS_ARENA_DAMAGED ? DOS_MEMORY_ARENA_ERROR : FAR_HEAP_CORRUPT);
}

}  // namespace

DosFrameHost::DosFrameHost(std::uint32_t stackTop) : stackTop_(stackTop) {
  runningFrame = this;
  dos::setRuntimeHooks({raiseRuntimeFailure, restoreRunningFrame});
}

DosVersion DosFrameHost::dosVersion() {
  dos::Registers registers;
  registers.ax = 0x3000;
  dos::callDos(registers);
  version_ = {registers.al(), registers.ah()};
  return version_;
}

// The tail as DOS keeps it from offset 81h, up to its CR; the count byte at 80h is not read.
Text DosFrameHost::commandTail() {
  Text tail;
  for (std::uint16_t at = COMMAND_TAIL; at < PREFIX_END; ++at) {
    const char byte = static_cast<char>(dos::peekByte(dos::codeSegment(), at));
    if (byte == '\r') break;
    tail += byte;
  }
  return tail;
}

void DosFrameHost::prepareMemory() {
  const std::uint16_t segment = dos::codeSegment();
  const std::uint16_t memoryEnd = dos::peekWord(segment, MEMORY_END);
  const std::uint16_t owned = static_cast<std::uint16_t>(memoryEnd - segment);
  std::uint16_t largest = 0;
  // Cut to the data area's 64 KB, or to what there is where memory ends sooner.
  const std::uint16_t cut = owned < SEGMENT_PARAGRAPHS ? owned : SEGMENT_PARAGRAPHS;
  if (const std::uint16_t error = resizeBlock(cut, largest)) raiseMemoryRefusal(error);
  // Then the largest block DOS can give: a request for all of memory fails and says its size.
  const std::uint16_t refused = resizeBlock(0xFFFF, largest);
  if (refused != DOS_NOT_ENOUGH_MEMORY) raiseMemoryRefusal(refused);
  if (const std::uint16_t error = resizeBlock(largest, largest)) {
    if (error == DOS_NOT_ENOUGH_MEMORY) raiseRunError(OUT_OF_MEMORY);
    raiseMemoryRefusal(error);
  }
  // The heap: from the zeroed data's end to the stack's room below where DOS started it.
  const std::uintptr_t heapStart = linkerValue(dosHeapStart);
  const std::uintptr_t heapEnd = stackTop_ - linkerValue(dosStackReserve);
  if (heapEnd < heapStart + linkerValue(dosHeapMinimum)) raiseRunError(OUT_OF_MEMORY);
  dos::programHeap().reset(dosHeapStart, heapEnd - heapStart);
}

void DosFrameHost::installHandlers() {
  dos::setInterruptVector(BREAK_VECTOR, dos::ownHandler(dosBreakHandler));
  savedDivide_ = dos::interruptVector(DIVIDE_VECTOR);
  savedOverflow_ = dos::interruptVector(OVERFLOW_VECTOR);
  savedCritical_ = dos::interruptVector(CRITICAL_VECTOR);
  dos::setInterruptVector(CRITICAL_VECTOR, dos::ownHandler(dosCriticalErrorHandler));
  dos::setInterruptVector(DIVIDE_VECTOR, dos::ownHandler(dosDivideErrorHandler));
  dos::setInterruptVector(OVERFLOW_VECTOR, dos::ownHandler(dosOverflowHandler));
  dos::Registers get;
  get.ax = 0x3300;
  dos::callDos(get);
  savedBreakChecking_ = get.dl();
  dos::Registers off;
  off.ax = 0x3301;
  off.dx = 0;
  dos::callDos(off);
  installed_ = true;
}

void DosFrameHost::restoreHandlers() {
  if (!installed_) return;
  dos::Registers checking;
  checking.ax = 0x3301;
  checking.dx = savedBreakChecking_;
  dos::callDos(checking);
  dos::setInterruptVector(DIVIDE_VECTOR, savedDivide_);
  dos::setInterruptVector(OVERFLOW_VECTOR, savedOverflow_);
  dos::setInterruptVector(CRITICAL_VECTOR, savedCritical_);
  installed_ = false;
}

void DosFrameHost::endProcess(int status) {
  if (version_.major < 2) {
    // DOS 1 has no function 4Ch.
    asm volatile("int $0x20");
  }
  dos::Registers registers;
  registers.ax = dos::word(0x4C, static_cast<std::uint8_t>(status));
  dos::callDos(registers);
  __builtin_unreachable();
}

}  // namespace korvalix
