#include "services/console/terminal_guard_posix.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "services/console/terminal_output_posix.h"
#include "services/console/terminal_wait_posix.h"

namespace korvalix::terminal {

namespace {

// Signals whose default action ends the process.
constexpr std::array ENDING_SIGNALS = {SIGHUP,  SIGQUIT, SIGTERM, SIGALRM,   SIGUSR1, SIGUSR2,
                                       SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGTRAP,
                                       SIGSYS,  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPIPE};
// Signals whose default action stops it.
constexpr std::array STOP_SIGNALS = {SIGTSTP, SIGTTIN, SIGTTOU};
// How long a restore from a signal handler waits for a terminal that does not take its bytes:
// a terminal that has stopped reading must not keep the program from ending.
constexpr int HANDLER_WRITE_WAIT_MS = 1000;
// How long a write waits for room in a terminal that takes nothing before it gives up.
constexpr int WRITE_WAIT_MS = 1000;
// The handlers' own stack: enough for the restore, whatever the fault left of the run's.
constexpr std::size_t HANDLER_STACK_SIZE = std::size_t{64} * 1024;
// The cursor's row and column in one value that a handler reads whole.
constexpr int COLUMN_BITS = 16;
constexpr int COLUMN_MASK = (1 << COLUMN_BITS) - 1;
constexpr int ROW_LIMIT = (1 << (31 - COLUMN_BITS)) - 1;

struct Guarded {
  int signal;
  struct sigaction previous;
  bool caught;
};

struct GuardState {
  volatile sig_atomic_t keyboardTaken = 0;
  int keyboard = -1;
  termios savedModes{};
  termios rawModes{};
  volatile sig_atomic_t screenTaken = 0;
  int screen = -1;
  volatile sig_atomic_t cursorHidden = 0;
  volatile sig_atomic_t cursorAt = 0;  // row << COLUMN_BITS | column; 0: not known
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t resized = 0;
  int continues[2] = {-1, -1};  // a pipe: a byte in it for each continue not yet taken
  bool armed = false;
  stack_t previousStack{};
  std::array<Guarded, ENDING_SIGNALS.size() + STOP_SIGNALS.size() + 2> guarded{};
};

GuardState kept;
alignas(16) char handlerStack[HANDLER_STACK_SIZE];

bool isFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
         signal == SIGTRAP || signal == SIGSYS;
}

// Holds the guard's signals off while it lives, so that no handler sees the guard half changed.
// Faults are not held (one while held would end the program at once), nor the stops of a
// background job (a terminal call made with them held goes ahead from the background).
class SignalHold {
 public:
  SignalHold() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : ENDING_SIGNALS) {
      if (!isFault(signal)) sigaddset(&held, signal);
    }
    sigaddset(&held, SIGTSTP);
    sigaddset(&held, SIGCONT);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalHold() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t previous_;
};

void setModes(int descriptor, const termios& modes) {
  while (::tcsetattr(descriptor, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
}

long long nowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes what the terminal takes within the time, and no more: never waits longer. Safe inside
// a signal handler.
void writeWithin(int descriptor, std::string_view bytes, int waitMs) {
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0) return;
  if ((flags & O_NONBLOCK) == 0) ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
  const long long deadline = nowMs() + waitMs;
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(descriptor, bytes.data(), bytes.size());
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
      continue;
    }
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const long long left = deadline - nowMs();
      if (left <= 0) break;
      if (waitToWrite(descriptor, static_cast<int>(left)) == WaitResult::Failed) break;
      continue;
    }
    break;
  }
  if ((flags & O_NONBLOCK) == 0) ::fcntl(descriptor, F_SETFL, flags);
}

std::size_t restoreBytes(char* out) {
  const int at = kept.cursorAt;
  return putRestoreSequence(out, at >> COLUMN_BITS, at & COLUMN_MASK);
}

void restoreDefaultAndRaise(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  (void)::raise(signal);
}

void onEndingSignal(int signal) {
  const int savedErrno = errno;
  guard::restoreFromSignalHandler();
  restoreDefaultAndRaise(signal);
  errno = savedErrno;
}

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  // Inside one handler the others wait, so that they never meet half-done work.
  for (const Guarded& other : kept.guarded) {
    if (other.signal != 0) sigaddset(&action.sa_mask, other.signal);
  }
  ::sigaction(signal, &action, nullptr);
}

void onStopSignal(int signal) {
  const int savedErrno = errno;
  guard::restoreFromSignalHandler();
  // Stops here until continued; where the system drops the stop (an orphaned process group,
  // as when a terminal runs the program straight), it returns at once. Either way the run
  // goes on from here, and the terminal is its own again.
  restoreDefaultAndRaise(signal);
  install(signal, onStopSignal);
  guard::resumeTerminal();
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  guard::resumeTerminal();
  errno = savedErrno;
}

// The window changed its size: the host learns the screen again before its next output.
void onResize(int) { kept.resized = 1; }

void addGuarded(std::size_t& count, int signal) {
  kept.guarded[count++] = Guarded{signal, {}, false};
}

// A pipe whose ends neither block nor pass to another program.
void openContinues() {
  int ends[2] = {-1, -1};
  if (::pipe(ends) != 0) return;
  for (int end : ends) {
    ::fcntl(end, F_SETFD, FD_CLOEXEC);
    ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
  }
  kept.continues[0] = ends[0];
  kept.continues[1] = ends[1];
}

void closeContinues() {
  for (int& end : kept.continues) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

}  // namespace

void writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(descriptor, bytes.data(), bytes.size());
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const WaitResult room = waitToWrite(descriptor, WRITE_WAIT_MS);
      if (room == WaitResult::Failed || room == WaitResult::TimedOut) return;
    } else {
      return;
    }
  }
}

namespace guard {

void catchSignals() {
  if (kept.armed) return;
  std::size_t count = 0;
  for (int signal : ENDING_SIGNALS) addGuarded(count, signal);
  for (int signal : STOP_SIGNALS) addGuarded(count, signal);
  addGuarded(count, SIGCONT);
  addGuarded(count, SIGWINCH);
  SignalHold hold;
  openContinues();
  stack_t own{};
  own.ss_sp = handlerStack;
  own.ss_size = sizeof handlerStack;
  ::sigaltstack(&own, &kept.previousStack);
  for (Guarded& entry : kept.guarded) {
    ::sigaction(entry.signal, nullptr, &entry.previous);
    // A signal ignored at start stays ignored, and a handler someone else set stays theirs.
    entry.caught =
        entry.previous.sa_handler == SIG_DFL && (entry.previous.sa_flags & SA_SIGINFO) == 0;
  }
  for (Guarded& entry : kept.guarded) {
    if (!entry.caught) continue;
    if (entry.signal == SIGCONT) {
      install(entry.signal, onContinue);
    } else if (entry.signal == SIGWINCH) {
      install(entry.signal, onResize);
    } else if (entry.signal == SIGTSTP || entry.signal == SIGTTIN || entry.signal == SIGTTOU) {
      install(entry.signal, onStopSignal);
    } else {
      install(entry.signal, onEndingSignal);
    }
  }
  kept.armed = true;
}

void restoreSignals() {
  if (!kept.armed) return;
  SignalHold hold;
  for (Guarded& entry : kept.guarded) {
    if (entry.caught) ::sigaction(entry.signal, &entry.previous, nullptr);
    entry.caught = false;
  }
  ::sigaltstack(&kept.previousStack, nullptr);
  closeContinues();
  kept.continued = 0;
  kept.resized = 0;
  kept.armed = false;
}

void setKeyboardModes(int descriptor, const termios& saved, const termios& raw) {
  SignalHold hold;
  kept.keyboard = descriptor;
  kept.savedModes = saved;
  kept.rawModes = raw;
  kept.keyboardTaken = 1;
  setModes(descriptor, raw);
}

void restoreKeyboardModes() {
  SignalHold hold;
  if (kept.keyboardTaken != 0) setModes(kept.keyboard, kept.savedModes);
  kept.keyboardTaken = 0;
}

void noteScreenTaken(int descriptor) {
  SignalHold hold;
  kept.screen = descriptor;
  kept.screenTaken = 1;
}

bool screenTaken() { return kept.screenTaken != 0; }

void noteCursorHidden(bool hidden) { kept.cursorHidden = hidden ? 1 : 0; }

bool cursorHidden() { return kept.cursorHidden != 0; }

void noteCursorAt(int row, int column) {
  if (row < 1 || row > ROW_LIMIT || column < 1 || column > COLUMN_MASK) return;
  kept.cursorAt = row << COLUMN_BITS | column;
}

bool takeContinued() {
  if (kept.continued == 0) return false;
  SignalHold hold;
  kept.continued = 0;
  char drained[16];
  while (kept.continues[0] >= 0 && ::read(kept.continues[0], drained, sizeof drained) > 0) {
  }
  return true;
}

bool takeResized() {
  if (kept.resized == 0) return false;
  kept.resized = 0;
  return true;
}

int continuedDescriptor() { return kept.continues[0]; }

void restoreFromSignalHandler() {
  if (kept.keyboardTaken != 0) setModes(kept.keyboard, kept.savedModes);
  if (kept.screenTaken != 0) {
    char bytes[RESTORE_SEQUENCE_LIMIT];
    writeWithin(kept.screen, std::string_view(bytes, restoreBytes(bytes)), HANDLER_WRITE_WAIT_MS);
  }
}

void restoreTerminal() {
  if (kept.screenTaken != 0) {
    StopHold hold;
    char bytes[RESTORE_SEQUENCE_LIMIT];
    writeAll(kept.screen, std::string_view(bytes, restoreBytes(bytes)));
  }
  {
    SignalHold hold;
    if (kept.keyboardTaken != 0) setModes(kept.keyboard, kept.savedModes);
    kept.keyboardTaken = 0;
    kept.screenTaken = 0;
    kept.cursorHidden = 0;
    kept.cursorAt = 0;
  }
  restoreSignals();
}

void resumeTerminal() {
  if (kept.keyboardTaken != 0) setModes(kept.keyboard, kept.rawModes);
  kept.continued = 1;
  if (kept.continues[1] >= 0) {
    const char byte = 0;
    (void)::write(kept.continues[1], &byte, 1);
  }
}

}  // namespace guard

StopHold::StopHold() {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTSTP);
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

StopHold::~StopHold() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace korvalix::terminal
