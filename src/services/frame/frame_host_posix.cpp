#include "services/frame/frame_host_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "services/channel/channel_host_posix.h"
#include "services/console/console_host_posix.h"
#include "services/console/screen_host_posix.h"
#include "services/frame/frame.h"

namespace korvalix {

// Counts as DOS 3.0 or later: every open the channel makes is possible.
DosVersion PosixFrameHost::dosVersion() { return {5, 0}; }

// Each argument in order, a blank before each.
Text PosixFrameHost::commandTail() {
  Text tail;
  for (int i = 1; i < argc_; ++i) {
    tail += ' ';
    tail += argv_[i];
  }
  return tail;
}

// Ctrl-C never ends the run; a closed pipe on standard output loses the output without a word;
// a write past the file-size limit is a short write (a full disk), not the end of the program.
void PosixFrameHost::installBreakHandler() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &savedInterrupt_);
  sigaction(SIGPIPE, &ignore, &savedPipe_);
  sigaction(SIGXFSZ, &ignore, &savedFileSize_);
  installed_ = true;
}

void PosixFrameHost::restoreBreakHandler() {
  if (!installed_) return;
  sigaction(SIGINT, &savedInterrupt_, nullptr);
  sigaction(SIGPIPE, &savedPipe_, nullptr);
  sigaction(SIGXFSZ, &savedFileSize_, nullptr);
  installed_ = false;
}

void PosixFrameHost::directOutput(char byte) {
  while (::write(STDOUT_FILENO, &byte, 1) < 0 && errno == EINTR) {
  }
}

void fillClosedStandardHandles() {
  for (int handle = STDIN_FILENO; handle <= STDERR_FILENO; ++handle) {
    if (::fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened >= 0 && opened != handle) {
      ::dup2(opened, handle);
      ::close(opened);
    }
  }
}

int runOnHost(int argc, char** argv) {
  fillClosedStandardHandles();
  PosixConsoleHost console;
  PosixScreenHost screen;
  PosixChannelHost channel;
  PosixFrameHost frame(argc, argv);
  return startProgram(Platform{console, screen, channel, frame});
}

}  // namespace korvalix
