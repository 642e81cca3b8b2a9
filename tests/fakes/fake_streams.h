#pragma once

#include <string>

#include "services/console/console_host.h"
#include "services/frame/frame_host.h"

namespace korvalix::testing {

// Standard input and output of a program under test, in memory. The console and the frame both
// write to the one output, as they both write to standard output.
class FakeStreams : public ConsoleHost, public FrameHost {
 public:
  std::string input;
  std::string output;
  std::string tail;
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  int lineWidth = 80;
  DosVersion version{5, 0};
  bool directOutputOnScreen = false;  // as DOS's console driver shows function 06h's bytes

  int streamWrites = 0;
  bool breakHandlerInstalled = false;
  bool breakHandlerRestored = false;

  bool isConsole(int handle) override { return handle == 0 ? inputIsConsole : outputIsConsole; }
  int streamLineWidth() override { return lineWidth; }
  void writeStream(char byte) override {
    ++streamWrites;
    output += byte;
  }
  StreamRead readStream(char& byte) override {
    if (position_ >= input.size()) return StreamRead::End;
    byte = input[position_++];
    return StreamRead::Byte;
  }

  DosVersion dosVersion() override { return version; }
  Text commandTail() override { return tail; }
  void installBreakHandler() override { breakHandlerInstalled = true; }
  void restoreBreakHandler() override { breakHandlerRestored = true; }
  void directOutput(char byte) override { output += byte; }
  bool directOutputShowsOnScreen() override { return directOutputOnScreen; }
  void emptyStep() override {}

 private:
  std::size_t position_ = 0;
};

}  // namespace korvalix::testing
