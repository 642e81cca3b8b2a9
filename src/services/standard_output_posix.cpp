#include <unistd.h>

#include <cerrno>

#include "services/standard_output.h"

namespace korvalix {

void writeStandardOutput(char byte) {
  while (::write(STDOUT_FILENO, &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace korvalix
