#pragma once

#include <cstdint>

#include "dos/interrupts_dos.h"
#include "services/frame/frame_host.h"

namespace korvalix {

// The program's frame on DOS: the version, the program's memory and its heap, the break and
// critical-error handlers and the other vectors, break checking, the command tail from the
// program segment prefix, and the end by function 4Ch.
class DosFrameHost final : public FrameHost {
 public:
  // The stack's top, where DOS started it. The runtime's failures become the services' errors
  // from now on, and an end that nothing can take puts back what installHandlers changed.
  explicit DosFrameHost(std::uint32_t stackTop);

  DosVersion dosVersion() override;
  Text commandTail() override;
  // Cuts the program's memory block to its 64 KB, grows it to the largest DOS can give, and
  // gives the heap the part of the segment between the zeroed data and the stack's room.
  void prepareMemory() override;
  // Vector 23h to a handler that returns at once (DOS puts it back itself at the end); vectors
  // 00h, 04h and 24h saved and set; DOS's extended break checking saved and switched off.
  void installHandlers() override;
  void restoreHandlers() override;
  // The code segment that the program, the session with it, was loaded at.
  std::uint16_t sessionSegment() override { return dos::codeSegment(); }

  // The process ends with the status: function 4Ch, or on DOS 1 the return to the program
  // segment prefix's first word.
  [[noreturn]] void endProcess(int status);

 private:
  std::uint32_t stackTop_;
  DosVersion version_;
  bool installed_ = false;
  dos::FarPointer savedDivide_;
  dos::FarPointer savedOverflow_;
  dos::FarPointer savedCritical_;
  std::uint8_t savedBreakChecking_ = 0;
};

}  // namespace korvalix
