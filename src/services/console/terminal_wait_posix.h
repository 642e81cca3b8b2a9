#pragma once

#include <cstdint>

namespace korvalix::terminal {

// Every wait on the terminal and on the standard streams goes through select: some systems'
// poll does not take devices (it gives POLLNVAL at once on a terminal), select takes them
// everywhere. Only descriptors below FD_SETSIZE can be waited on; another is refused (Failed)
// rather than written beyond the set. Safe inside a signal handler.
enum class WaitResult : std::uint8_t { Ready, TimedOut, Interrupted, Failed };

struct Readable {
  WaitResult result = WaitResult::Failed;
  bool first = false;  // which of the two can be read
  bool second = false;
};

// Whether the descriptor can be waited on at all.
bool canWaitOn(int descriptor);
// Waits until `first`, or `second` where that is not -1, can be read, or for `timeoutMs` (for
// ever when negative). A `second` that cannot be waited on is left out.
Readable waitToRead(int first, int second, int timeoutMs);
// Waits until `descriptor` takes a write, or for `timeoutMs` (for ever when negative).
WaitResult waitToWrite(int descriptor, int timeoutMs);

}  // namespace korvalix::terminal
