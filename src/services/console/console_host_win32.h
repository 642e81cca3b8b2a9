#pragma once

#include "services/console/console_host.h"

namespace korvalix {

// Standard input and output of the process, one byte per system call, moved as they are.
class WindowsConsoleHost : public ConsoleHost {
 public:
  bool isConsole(int handle) override;
  int streamLineWidth() override;
  void writeStream(char byte) override;
  StreamRead readStream(char& byte) override;
};

}  // namespace korvalix
