#pragma once

#include <cstdint>

#include "services/text.h"

namespace korvalix {

// Where a host that loads no code of ours at a real segment says the session's code stands.
inline constexpr std::uint16_t HOSTED_SESSION_SEGMENT = 0x1000;

struct DosVersion {
  std::uint8_t major = 5;
  std::uint8_t minor = 0;
};

// What the program's frame needs of its host.
class FrameHost {
 public:
  virtual ~FrameHost() = default;

  // The version of the system, taken once at the start.
  virtual DosVersion dosVersion() = 0;
  // The command tail that the session reads its target's name from.
  virtual Text commandTail() = 0;
  // The memory that the services keep their texts in, set up at the start. A failure raises the
  // fatal memory error, or 7 when there is too little memory; most hosts have nothing to do.
  virtual void prepareMemory() {}
  // The break handler: from now on a break request never ends the run.
  virtual void installBreakHandler() = 0;
  // Puts back what installBreakHandler changed.
  virtual void restoreBreakHandler() = 0;
  // Direct console output: one byte to standard output, nothing reported back.
  virtual void directOutput(char byte) = 0;
  // Whether the direct console output, when standard output is the console, shows on the screen
  // that the console writes on (through DOS's console driver): the frame's bytes then go out
  // through it there too, and the console follows the cursor it moved. Elsewhere the frame
  // writes on the screen through the console.
  virtual bool directOutputShowsOnScreen() { return false; }
  // One empty step of the busy wait before the key prompt: it does nothing, but is never left
  // out by the compiler, so the wait's length is the machine's.
  virtual void emptyStep() = 0;
  // The segment at which the session's code stands, one value for the whole run.
  virtual std::uint16_t sessionSegment() { return HOSTED_SESSION_SEGMENT; }
  // The program's window closes when it ends (a console that it has to itself), and what it
  // showed last would vanish unread: every end then waits for a key first.
  virtual bool consoleClosesAtEnd() { return false; }
};

}  // namespace korvalix
