#pragma once

#include "services/console/console_host.h"

namespace korvalix {

// On the page, standard input and output are both the console: the page's screen and
// keyboard. There are no streams to redirect.
class WebConsoleHost final : public ConsoleHost {
 public:
  bool isConsole(int) override { return true; }
  int streamLineWidth() override { return 0; }
  void writeStream(char) override {}
  StreamRead readStream(char&) override { return StreamRead::End; }
};

}  // namespace korvalix
