/*
 * Waits with select on one or two descriptors: both public waits check the range, build a fresh
 * set and share one helper that turns select's return into a WaitResult.
 */
#include "services/console/terminal_wait_posix.h"

#include <sys/select.h>

#include <algorithm>
#include <cerrno>

namespace korvalix::terminal {

namespace {

WaitResult waitFor(int highest, fd_set* readable, fd_set* writable, int timeoutMs) {
  timeval limit{};
  // 1500 ms becomes 1 s and 500000 µs; a negative time-out leaves this unused, as select then gets
  // a null pointer and blocks.
  limit.tv_sec = timeoutMs / 1000;
  limit.tv_usec = static_cast<decltype(limit.tv_usec)>(timeoutMs % 1000) * 1000;
  const int ready =
      ::select(highest + 1, readable, writable, nullptr, timeoutMs < 0 ? nullptr : &limit);
  if (ready > 0) return WaitResult::Ready;
  if (ready == 0) return WaitResult::TimedOut;
  // A signal ends the wait without a retry, so the caller decides whether to wait again.
  return errno == EINTR ? WaitResult::Interrupted : WaitResult::Failed;
}

}  // namespace

bool canWaitOn(int descriptor) { return descriptor >= 0 && descriptor < FD_SETSIZE; }

Readable waitToRead(int first, int second, int timeoutMs) {
  Readable outcome;
  if (!canWaitOn(first)) return outcome;
  const bool both = canWaitOn(second);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(first, &readable);
  if (both) FD_SET(second, &readable);
  outcome.result = waitFor(both ? std::max(first, second) : first, &readable, nullptr, timeoutMs);
  // After an error the set's contents are unspecified, so the flags are read only on Ready.
  if (outcome.result == WaitResult::Ready) {
    outcome.first = FD_ISSET(first, &readable);
    outcome.second = both && FD_ISSET(second, &readable);
  }
  return outcome;
}

WaitResult waitToWrite(int descriptor, int timeoutMs) {
  if (!canWaitOn(descriptor)) return WaitResult::Failed;
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(descriptor, &writable);
  return waitFor(descriptor, nullptr, &writable, timeoutMs);
}

}  // namespace korvalix::terminal
