#include "services/frame/frame_host_posix.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "services/descriptor_posix.h"

namespace korvalix {

Text PosixFrameHost::commandTail() {
  Text tail;
  for (int i = 1; i < argc_; ++i) {
    tail += ' ';
    tail += argv_[i];
  }
  return tail;
}

void PosixFrameHost::installHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &savedInterrupt_);
  sigaction(SIGPIPE, &ignore, &savedPipe_);
  sigaction(SIGXFSZ, &ignore, &savedFileSize_);
  installed_ = true;
}

void PosixFrameHost::restoreHandlers() {
  if (!installed_) return;
  sigaction(SIGINT, &savedInterrupt_, nullptr);
  sigaction(SIGPIPE, &savedPipe_, nullptr);
  sigaction(SIGXFSZ, &savedFileSize_, nullptr);
  installed_ = false;
}

void allowNoCoreFile() {
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

namespace {

bool isClosed(int handle) { return ::fcntl(handle, F_GETFD) == -1 && errno == EBADF; }

// Where there is no null device (a bare chroot or sandbox), a pipe with its other end closed
// stands in: input from it ends at once, output into it is lost.
int placeholderFor(int handle) {
  const int null = moveAboveStandardDescriptors(::open("/dev/null", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (null >= 0) return null;
  int ends[2] = {-1, -1};
  if (::pipe(ends) != 0) return -1;
  const int reading = moveAboveStandardDescriptors(ends[0]);
  const int writing = moveAboveStandardDescriptors(ends[1]);
  const bool input = handle == STDIN_FILENO;
  ::close(input ? writing : reading);
  return input ? reading : writing;
}

}  // namespace

void fillClosedStandardHandles() {
  for (int handle = STDIN_FILENO; handle <= STDERR_FILENO; ++handle) {
    if (!isClosed(handle)) continue;
    const int placeholder = placeholderFor(handle);
    if (placeholder < 0) continue;
    ::dup2(placeholder, handle);
    ::close(placeholder);
  }
}

}  // namespace korvalix
