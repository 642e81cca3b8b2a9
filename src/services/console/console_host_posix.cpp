#include "services/console/console_host.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "services/console/terminal_wait_posix.h"

namespace korvalix {

namespace {

constexpr int NO_TERMINAL = -1;

// The columns of the terminal behind a descriptor: 0 when it does not say, NO_TERMINAL when the
// descriptor is no terminal.
int terminalColumns(int descriptor) {
  if (::isatty(descriptor) != 1) return NO_TERMINAL;
  winsize size{};
  if (::ioctl(descriptor, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace

bool StandardConsoleHost::isConsole(int handle) { return ::isatty(handle) == 1; }

// The width of the first terminal among standard error, standard input and the controlling
// terminal.
int StandardConsoleHost::streamLineWidth() {
  for (int descriptor : {STDERR_FILENO, STDIN_FILENO}) {
    if (const int columns = terminalColumns(descriptor); columns != NO_TERMINAL) return columns;
  }
  const int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (tty < 0) return 0;
  const int columns = terminalColumns(tty);
  ::close(tty);
  return columns == NO_TERMINAL ? 0 : columns;
}

void StandardConsoleHost::writeStream(char byte) {
  while (::write(STDOUT_FILENO, &byte, 1) < 0 && errno == EINTR) {
  }
}

// A failure other than the end of the input reads as its end: the prompt then ends the run
// instead of waiting on an input that can give nothing.
StreamRead StandardConsoleHost::readStream(char& byte) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return StreamRead::Byte;
    if (got == 0) return StreamRead::End;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (terminal::waitToRead(STDIN_FILENO, -1, -1).result != terminal::WaitResult::Failed) {
        continue;
      }
    }
    return StreamRead::End;
  }
}

}  // namespace korvalix
