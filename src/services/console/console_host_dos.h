#pragma once

#include "services/console/console_host.h"

namespace korvalix {

// The standard handles on DOS: device information (function 44h, subfunction 00h) says whether
// one is the console, and the streams go a byte per call of functions 40h and 3Fh; the direct
// console output is function 06h.
class DosConsoleHost final : public ConsoleHost {
 public:
  bool isConsole(int handle) override;
  // The columns of the screen, as the BIOS gives them: the stream's lines are as wide.
  int streamLineWidth() override;
  void writeStream(char byte) override;
  StreamRead readStream(char& byte) override;
  // Function 06h writes through DOS's console driver, which hooks and drivers may watch.
  void writeDirect(char byte) override;

 private:
  enum class Input : unsigned char { Unknown, NullDevice, Other };
  Input input_ = Input::Unknown;
};

}  // namespace korvalix
