#include "services/console/terminal_guard_posix.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "services/console/terminal_output_posix.h"

namespace korvalix::terminal {

namespace {

// Signals whose default action ends the process.
constexpr std::array ENDING_SIGNALS = {SIGHUP,  SIGQUIT, SIGTERM, SIGALRM,   SIGUSR1, SIGUSR2,
                                       SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGTRAP,
                                       SIGSYS,  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPIPE};
// Signals whose default action stops it.
constexpr std::array STOP_SIGNALS = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr std::size_t TAKE_OVER_LIMIT = 64;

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
  char takeOver[TAKE_OVER_LIMIT] = {};
  std::size_t takeOverLength = 0;
  volatile sig_atomic_t cursorHidden = 0;
  bool armed = false;
  std::array<Guarded, ENDING_SIGNALS.size() + STOP_SIGNALS.size() + 1> guarded{};
};

GuardState guard;

void setModes(int descriptor, const termios& modes) {
  while (::tcsetattr(descriptor, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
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
  TerminalGuard::giveUp();
  restoreDefaultAndRaise(signal);
  errno = savedErrno;
}

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // Inside one handler the others wait, so that they never meet half-done work.
  for (const Guarded& other : guard.guarded) {
    if (other.signal != 0) sigaddset(&action.sa_mask, other.signal);
  }
  ::sigaction(signal, &action, nullptr);
}

void onStopSignal(int signal) {
  const int savedErrno = errno;
  TerminalGuard::giveUp();
  restoreDefaultAndRaise(signal);  // stops here until continued
  install(signal, onStopSignal);
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  TerminalGuard::takeBack();
  errno = savedErrno;
}

bool isFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
         signal == SIGTRAP || signal == SIGSYS;
}

void addGuarded(std::size_t& count, int signal) {
  guard.guarded[count++] = Guarded{signal, {}, false};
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
      pollfd ready{descriptor, POLLOUT, 0};
      if (::poll(&ready, 1, 1000) <= 0 && errno != EINTR) return;
    } else {
      return;
    }
  }
}

void TerminalGuard::arm() {
  if (guard.armed) return;
  std::size_t count = 0;
  for (int signal : ENDING_SIGNALS) addGuarded(count, signal);
  for (int signal : STOP_SIGNALS) addGuarded(count, signal);
  addGuarded(count, SIGCONT);
  SignalHold hold;
  for (Guarded& entry : guard.guarded) {
    ::sigaction(entry.signal, nullptr, &entry.previous);
    // A signal ignored at start stays ignored, and a handler someone else set stays theirs.
    entry.caught =
        entry.previous.sa_handler == SIG_DFL && (entry.previous.sa_flags & SA_SIGINFO) == 0;
  }
  for (Guarded& entry : guard.guarded) {
    if (!entry.caught) continue;
    if (entry.signal == SIGCONT) {
      install(entry.signal, onContinue);
    } else if (entry.signal == SIGTSTP || entry.signal == SIGTTIN || entry.signal == SIGTTOU) {
      install(entry.signal, onStopSignal);
    } else {
      install(entry.signal, onEndingSignal);
    }
  }
  guard.armed = true;
}

void TerminalGuard::disarm() {
  if (!guard.armed) return;
  SignalHold hold;
  for (Guarded& entry : guard.guarded) {
    if (entry.caught) ::sigaction(entry.signal, &entry.previous, nullptr);
    entry.caught = false;
  }
  guard.armed = false;
}

void TerminalGuard::keyboardTaken(int descriptor, const termios& saved, const termios& raw) {
  SignalHold hold;
  guard.keyboard = descriptor;
  guard.savedModes = saved;
  guard.rawModes = raw;
  guard.keyboardTaken = 1;
}

void TerminalGuard::giveBackKeyboard() {
  SignalHold hold;
  if (guard.keyboardTaken != 0) setModes(guard.keyboard, guard.savedModes);
  guard.keyboardTaken = 0;
}

void TerminalGuard::screenTaken(int descriptor, std::string_view takeOver) {
  SignalHold hold;
  guard.screen = descriptor;
  guard.takeOverLength = std::min(takeOver.size(), TAKE_OVER_LIMIT);
  std::memcpy(guard.takeOver, takeOver.data(), guard.takeOverLength);
  guard.screenTaken = 1;
}

void TerminalGuard::cursorHidden(bool hidden) {
  SignalHold hold;
  guard.cursorHidden = hidden ? 1 : 0;
}

void TerminalGuard::giveUp() {
  if (guard.screenTaken != 0) writeAll(guard.screen, GIVE_BACK);
  if (guard.keyboardTaken != 0) setModes(guard.keyboard, guard.savedModes);
}

void TerminalGuard::giveBack() {
  {
    SignalHold hold;
    giveUp();
    guard.keyboardTaken = 0;
    guard.screenTaken = 0;
    guard.cursorHidden = 0;
  }
  disarm();
}

void TerminalGuard::takeBack() {
  if (guard.keyboardTaken != 0) setModes(guard.keyboard, guard.rawModes);
  if (guard.screenTaken != 0) {
    writeAll(guard.screen, std::string_view(guard.takeOver, guard.takeOverLength));
    if (guard.cursorHidden != 0) writeAll(guard.screen, HIDE_CURSOR);
  }
}

// Faults are not held (one while held would end the program at once), nor the stops of a
// background job (a terminal call made with them held goes ahead from the background).
SignalHold::SignalHold() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : ENDING_SIGNALS) {
    if (!isFault(signal)) sigaddset(&held, signal);
  }
  sigaddset(&held, SIGTSTP);
  sigaddset(&held, SIGCONT);
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

SignalHold::~SignalHold() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace korvalix::terminal
