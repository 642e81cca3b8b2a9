#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/terminal_session_probe.h"

namespace korvalix::testing {

// A child in a session of its own takes a fresh pseudo-terminal as its controlling terminal
// and asks which session that terminal leads.
bool tellsTerminalSession() {
  static const bool tells = [] {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      ::close(master);
      return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::setsid();
      const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
      const bool answered = terminal >= 0 && ::ioctl(terminal, TIOCSCTTY, 0) == 0 &&
                            ::tcgetsid(terminal) == ::getsid(0);
      ::_exit(answered ? 0 : 1);
    }
    int status = 0;
    const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
    ::close(master);
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }();
  return tells;
}

}  // namespace korvalix::testing
