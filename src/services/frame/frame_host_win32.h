#pragma once

#include <string_view>

#include "services/frame/frame_host.h"

namespace korvalix {

class WindowsFrameHost : public FrameHost {
 public:
  // restoreOnClose puts the console back when the window is closed, before the program ends.
  WindowsFrameHost(bool consoleClosesAtEnd, void (*restoreOnClose)())
      : consoleClosesAtEnd_(consoleClosesAtEnd), restoreOnClose_(restoreOnClose) {}

  Text commandTail() override;
  // Ctrl-C and Ctrl-Break never end the run; a close, log-off or shut-down of the console puts
  // the console back before the system ends the program.
  void installHandlers() override;
  void restoreHandlers() override;
  bool consoleClosesAtEnd() override { return consoleClosesAtEnd_; }

 private:
  bool consoleClosesAtEnd_;
  void (*restoreOnClose_)();
  bool installed_ = false;
};

// The command tail of a command line: each argument as the system parses them, in UTF-8, with a
// blank before each. A name passed in quotes is the name without them.
Text commandTailOf(std::wstring_view commandLine);

// A console that the program has to itself (it was started by a double-click, or a file was
// dropped onto it), with both standard handles on it: the window closes when the program ends.
bool runsInAConsoleOfItsOwn();

// A standard handle that is not there at the start is given the null device, so that console
// text and keys can never meet a file that the program opens later.
void fillMissingStandardHandles();

}  // namespace korvalix
