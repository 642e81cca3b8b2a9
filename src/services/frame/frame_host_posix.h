#pragma once

#include <csignal>

#include "services/frame/frame_host.h"

namespace korvalix {

class PosixFrameHost : public FrameHost {
 public:
  PosixFrameHost(int argc, char** argv) : argc_(argc), argv_(argv) {}

  // Each argument in order, a blank before each.
  Text commandTail() override;
  // Ctrl-C never ends the run; a closed pipe on standard output loses the output without a
  // word; a write past the file-size limit is a short write (a full disk), not the end.
  void installHandlers() override;
  void restoreHandlers() override;

 private:
  int argc_;
  char** argv_;
  struct sigaction savedInterrupt_ {};
  struct sigaction savedPipe_ {};
  struct sigaction savedFileSize_ {};
  bool installed_ = false;
};

// No signal and no fault of the run may leave a core file beside the target, in the game's
// folder: the program's own RLIMIT_CORE is 0 from the start.
void allowNoCoreFile();

// A standard handle that is closed at the start would be the first one a later open gets, and
// console text or keys would then go to or come from the target: give each the null device.
void fillClosedStandardHandles();

}  // namespace korvalix
