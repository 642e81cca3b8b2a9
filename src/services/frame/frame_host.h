#pragma once

#include <cstdint>

#include "services/frame/session_end.h"
#include "services/run_error.h"
#include "services/text.h"

namespace korvalix {

// Where a host that loads no code of ours at a real segment says the session's code stands.
inline constexpr std::uint16_t HOSTED_SESSION_SEGMENT = 0x1000;

struct DosVersion {
  std::uint8_t major = 5;
  std::uint8_t minor = 0;
};

// What the program's frame needs of its host. Every host gives the command tail; the other
// operations default to a host with nothing of its own to do there, as the page has.
class FrameHost {
 public:
  virtual ~FrameHost() = default;

  // The command tail that the session reads its target's name from.
  virtual Text commandTail() = 0;

  // The version of the system, taken once at the start. A host that is not DOS counts as DOS
  // 5.0: every open that the channel makes is possible there.
  virtual DosVersion dosVersion() { return {}; }
  // The memory that the services keep their texts in, set up at the start. A failure raises the
  // fatal memory error, or OUT_OF_MEMORY when there is too little memory; most hosts have
  // nothing to do.
  virtual void prepareMemory() {}
  // The break handler and whatever else keeps a signal of the system from ending the run: from
  // now on a break request never ends it. A host without a break key has nothing to install.
  virtual void installHandlers() {}
  // Puts back what installHandlers changed.
  virtual void restoreHandlers() {}
  // The segment at which the session's code stands, one value for the whole run.
  virtual std::uint16_t sessionSegment() { return HOSTED_SESSION_SEGMENT; }
  // The program's window closes when it ends (a console that it has to itself), and what it
  // showed last would vanish unread: every end then waits for a key first.
  virtual bool consoleClosesAtEnd() { return false; }
  // How the run ended, told once, before the console's last step, for a host that says so to
  // its user in words of its own (a console's user reads it from the screen): the exit status,
  // the session's end when the session returned, and the code of the last error reported (an
  // ordinary error's number, or a fatal error's code), 0 when none was.
  virtual void tellEnd(int /*exitStatus*/, SessionEnd /*session*/, MessageCode /*reported*/) {}
};

}  // namespace korvalix
