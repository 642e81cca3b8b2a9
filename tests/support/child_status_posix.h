#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>

namespace korvalix::testing {

// The wait status of `child` once it has ended; one still running after a minute is killed
// with SIGKILL first. `meanwhile` runs between the looks and takes the time between them (a
// sleep, or a short wait for something to read).
inline int statusOnceEnded(pid_t child, const std::function<void()>& meanwhile) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    meanwhile();
  }
  return status;
}

}  // namespace korvalix::testing
