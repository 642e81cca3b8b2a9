#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace korvalix::terminal {

// What the run has changed on the terminal, kept where a signal handler can reach it, so that
// no end leaves the terminal changed: a signal that ends the program puts everything back
// first (on a stack of its own, so that a fault with the stack used up can too), a stop puts it
// back while stopped, and when the run goes on the keyboard is raw again at once and the host
// is told to take the screen over again. One terminal per process; the calls below come from
// the console's host only.
namespace guard {

// Catches the signals (those whose action is still the default) from now on.
void catchSignals();
// Puts the signals' actions back as they were.
void restoreSignals();

// Records the keyboard's modes, then sets `raw`.
void setKeyboardModes(int descriptor, const termios& saved, const termios& raw);
// The modes as they were, and the guard forgets the keyboard.
void restoreKeyboardModes();
void noteScreenTaken(int descriptor);
bool screenTaken();
void noteCursorHidden(bool hidden);
bool cursorHidden();
// Where the terminal's cursor stands (its own rows and columns, from 1), for the restore.
void noteCursorAt(int row, int column);

// True once after each time the run went on after a stop (or after a stop that the system
// dropped): the terminal was someone else's meanwhile.
bool takeContinued();
// True once after each time the terminal's window changed its size (SIGWINCH) since the last
// call.
bool takeResized();
// Readable after such a continue, until takeContinued; -1 while no signals are caught.
int continuedDescriptor();

// Everything back as it was at start, the screen's part only as far as the terminal takes it
// within a short time; safe inside a signal handler.
void restoreFromSignalHandler();
// The end: everything back as it was at start, and the guard forgets the terminal and restores
// the signals. A signal that ends the program still ends it while this waits for the terminal.
void restoreTerminal();
// The run goes on after a stop: the keyboard raw again, and the host told.
void resumeTerminal();

}  // namespace guard

// Blocks SIGTSTP, which the guard catches, while a sequence is written, so that the bytes that
// the stop writes never land in the middle of it. Signals that end the program are not blocked:
// they end it even while a write waits for a terminal that does not read.
class StopHold {
 public:
  StopHold();
  ~StopHold();
  StopHold(const StopHold&) = delete;
  StopHold& operator=(const StopHold&) = delete;

 private:
  sigset_t previous_;
};

// Writes all the bytes, whatever interrupts; gives up quietly when the terminal is gone.
// Safe inside a signal handler.
void writeAll(int descriptor, std::string_view bytes);

}  // namespace korvalix::terminal
