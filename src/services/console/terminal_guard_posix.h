#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace korvalix::terminal {

// What the run has changed on the terminal, kept where a signal handler can reach it, so that
// no end leaves the terminal changed: a signal that ends the program puts everything back
// first, a stop puts it back while stopped, and the continue takes the terminal over again.
// One terminal per process; the calls below come from the console's host only.
class TerminalGuard {
 public:
  // Catches the signals (those whose action is still the default) from now on.
  static void arm();
  // Puts the signals' actions back as they were.
  static void disarm();

  static void keyboardTaken(int descriptor, const termios& saved, const termios& raw);
  // The modes as they were, and the guard forgets the keyboard.
  static void giveBackKeyboard();
  // `takeOver` is what makes the screen the run's again after a stop (region, wrap).
  static void screenTaken(int descriptor, std::string_view takeOver);
  static void cursorHidden(bool hidden);

  // Everything back as it was at start; safe inside a signal handler.
  static void giveUp();
  // giveUp for good: the guard forgets the terminal and disarms.
  static void giveBack();
  // The terminal the run's again, after a stop.
  static void takeBack();
};

// Holds the guard's signals off while it lives, so that no handler's bytes land in the middle
// of a sequence being written, and no handler sees the guard half changed.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t previous_;
};

// Writes all the bytes, whatever interrupts; gives up quietly when the terminal is gone.
// Safe inside a signal handler.
void writeAll(int descriptor, std::string_view bytes);

}  // namespace korvalix::terminal
