#pragma once

#include <termios.h>
#include <unistd.h>

#include <string>

namespace korvalix::testing {

// What waits in a terminal's input for whatever reads it next (the shell), a line not yet ended
// included. The terminal's modes are as they were afterwards.
inline std::string waitingInput(int terminal) {
  termios modes{};
  ::tcgetattr(terminal, &modes);
  termios reading = modes;
  reading.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  reading.c_cc[VMIN] = 0;
  reading.c_cc[VTIME] = 0;
  ::tcsetattr(terminal, TCSANOW, &reading);
  std::string bytes;
  char buffer[256];
  for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::tcsetattr(terminal, TCSANOW, &modes);
  return bytes;
}

}  // namespace korvalix::testing
