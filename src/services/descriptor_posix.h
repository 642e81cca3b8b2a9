#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korvalix {

// Moves a descriptor above the standard ones (0, 1 and 2): duplicates it, close-on-exec, to the
// lowest free descriptor from 3 up, closes the original and returns the new one; -1 on failure,
// with errno set. A descriptor from 3 up, and -1 (a failed open passed straight in), are
// returned unchanged. Otherwise a closed standard stream would get the next descriptor opened,
// and console text or keys would go to or come from that file.
inline int moveAboveStandardDescriptors(int descriptor) {
  constexpr int FIRST_NON_STANDARD_DESCRIPTOR = 3;
  if (descriptor < 0 || descriptor >= FIRST_NON_STANDARD_DESCRIPTOR) return descriptor;
  const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, FIRST_NON_STANDARD_DESCRIPTOR);
  const int error = errno;
  ::close(descriptor);
  errno = error;
  return moved;
}

}  // namespace korvalix
