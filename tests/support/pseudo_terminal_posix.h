#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace korvalix::testing {

// A pseudo-terminal: the program's side (`terminal`) and the side that plays the terminal
// (`master`), neither of them a controlling terminal.
struct PseudoTerminal {
  int master = -1;
  int terminal = -1;

  void open() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
  }
  void close() {
    if (terminal >= 0) ::close(terminal);
    if (master >= 0) ::close(master);
    terminal = master = -1;
  }
  // Bytes as the terminal sends them to the program.
  void type(const std::string& bytes) const {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

}  // namespace korvalix::testing
