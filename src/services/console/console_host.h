#pragma once

#include <cstdint>

namespace korvalix {

enum class StreamRead : std::uint8_t { Byte, End };

// What the console needs of its host: which standard handles are the console, and the standard
// streams one byte at a time. The defaults are a platform with no streams to redirect (the
// page): both handles are the console.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;

  // Whether a standard handle (1, standard output, then 0, standard input) is the console, as
  // DOS's device information tells it.
  virtual bool isConsole(int /*handle*/) { return true; }
  // The line width that the fit rule uses when standard output is a stream; 0 when there is
  // no terminal to ask, or it does not say (the console then takes the usual width).
  virtual int streamLineWidth() { return 0; }
  // One byte to standard output; whether it got there is not looked at.
  virtual void writeStream(char /*byte*/) {}
  // One byte from standard input; End at the end of the input (a read failure counts as End).
  virtual StreamRead readStream(char& /*byte*/) { return StreamRead::End; }
  // The direct console output, which the program's frame writes by: one byte to standard
  // output, nothing reported back. Where the system has no such call of its own, the byte goes
  // out as the stream's bytes do.
  virtual void writeDirect(char byte) { writeStream(byte); }
};

// The process's standard input and output, one byte per system call, moved as they are: Linux's
// and Windows' (console_host_posix.cpp, console_host_win32.cpp).
class StandardConsoleHost final : public ConsoleHost {
 public:
  bool isConsole(int handle) override;
  int streamLineWidth() override;
  void writeStream(char byte) override;
  StreamRead readStream(char& byte) override;
};

}  // namespace korvalix
