#pragma once

#include <cstdint>

namespace korvalix {

enum class StreamRead : std::uint8_t { Byte, End };

// What the console needs of its host: which standard handles are the console, and the standard
// streams one byte at a time.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;

  // Device information of a standard handle (1, then 0): is it the console?
  virtual bool isConsole(int handle) = 0;
  // The line width that the fit rule uses when standard output is a stream; 0 when there is
  // no terminal to ask, or it does not say (the console then takes the usual width).
  virtual int streamLineWidth() = 0;
  // One byte to standard output; whether it got there is not looked at.
  virtual void writeStream(char byte) = 0;
  // One byte from standard input; End at the end of the input (a read failure counts as End).
  virtual StreamRead readStream(char& byte) = 0;
};

}  // namespace korvalix
