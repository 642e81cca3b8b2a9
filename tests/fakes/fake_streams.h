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

  int streamWrites = 0;
  bool handlersInstalled = false;
  bool handlersRestored = false;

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
  // As DOS's function 06h: the same output, but not a write of the stream's.
  void writeDirect(char byte) override { output += byte; }

  Text commandTail() override { return tail; }
  DosVersion dosVersion() override { return version; }
  void installHandlers() override { handlersInstalled = true; }
  void restoreHandlers() override { handlersRestored = true; }

 private:
  std::size_t position_ = 0;
};

}  // namespace korvalix::testing
