#pragma once

#include <string>

#include "services/console/console_host.h"
#include "services/frame/frame_host.h"

namespace korvalix::testing {

// Which standard handles are the console, and the standard streams in memory.
class FakeConsoleHost : public ConsoleHost {
 public:
  bool outputIsConsole = true;
  bool inputIsConsole = true;
  int lineWidth = 80;
  std::string written;
  std::string input;

  bool isConsole(int handle) override { return handle == 1 ? outputIsConsole : inputIsConsole; }
  int streamLineWidth() override { return lineWidth; }
  void writeStream(char byte) override { written += byte; }
  StreamRead readStream(char& byte) override {
    if (read_ >= input.size()) return StreamRead::End;
    byte = input[read_++];
    return StreamRead::Byte;
  }

 private:
  std::size_t read_ = 0;
};

// The frame's host: a recent system, the given command tail, direct output kept.
class FakeFrameHost : public FrameHost {
 public:
  Text tail;
  std::string written;
  bool breakHandlerInstalled = false;

  DosVersion dosVersion() override { return {5, 0}; }
  Text commandTail() override { return tail; }
  void installBreakHandler() override { breakHandlerInstalled = true; }
  void restoreBreakHandler() override { breakHandlerInstalled = false; }
  void directOutput(char byte) override { written += byte; }
};

}  // namespace korvalix::testing
