#include "services/descriptor_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korvalix {

int liftedAboveStandard(int descriptor) {
  if (descriptor < 0 || descriptor >= FIRST_FREE_DESCRIPTOR) return descriptor;
  const int lifted = ::fcntl(descriptor, F_DUPFD_CLOEXEC, FIRST_FREE_DESCRIPTOR);
  const int error = errno;
  ::close(descriptor);
  errno = error;
  return lifted;
}

}  // namespace korvalix
