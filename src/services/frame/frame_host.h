#pragma once

#include <cstdint>

#include "services/text.h"

namespace korvalix {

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
  // The break handler: from now on a break request never ends the run.
  virtual void installBreakHandler() = 0;
  // Puts back what installBreakHandler changed.
  virtual void restoreBreakHandler() = 0;
  // Direct console output: one byte to standard output, nothing reported back.
  virtual void directOutput(char byte) = 0;
  // The program's window closes when it ends (a console that it has to itself), and what it
  // showed last would vanish unread: every end then waits for a key first.
  virtual bool consoleClosesAtEnd() { return false; }
};

}  // namespace korvalix
