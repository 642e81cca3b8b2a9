/*
 * Keeps a descriptor off 0, 1 and 2 by duplicating it higher up and closing the low one, even when
 * the duplication fails.
 */
#include "services/descriptor_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korvalix {

namespace {

// The lowest descriptor above the standard ones.
constexpr int FIRST_NON_STANDARD_DESCRIPTOR = 3;

}  // namespace

int moveAboveStandardDescriptors(int descriptor) {
  if (descriptor < 0 || descriptor >= FIRST_NON_STANDARD_DESCRIPTOR) return descriptor;
  const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, FIRST_NON_STANDARD_DESCRIPTOR);
  // close may overwrite the errno of a failed fcntl.
  const int error = errno;
  ::close(descriptor);
  errno = error;
  return moved;
}

}  // namespace korvalix
