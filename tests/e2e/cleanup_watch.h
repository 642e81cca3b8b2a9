#pragma once

#include <string>
#include <vector>

namespace korvalix::testing {

// A cleanup that runs when the object goes, or else when this process goes, however it goes:
// also when it is killed with SIGKILL, as CTest's time-out kills a test, with no destructor run.
// The cleanup is a shell script (its arguments are $1, $2, ...) in a watcher that waits for the
// end of a pipe that only this process holds. The watcher stands outside this process's tree
// of children and session, so that a kill of the test's whole tree does not take it too. The
// object's end waits for the cleanup to be done.
class CleanupWatch {
 public:
  CleanupWatch(const std::string& script, const std::vector<std::string>& arguments);
  ~CleanupWatch();
  CleanupWatch(const CleanupWatch&) = delete;
  CleanupWatch& operator=(const CleanupWatch&) = delete;

  // Something the cleanup needs that is learned only later (a process id, say): the script
  // finds the last line told in $told.
  void tell(const std::string& line);

 private:
  int life_ = -1;  // the watcher's cue: its end starts the cleanup
  int done_ = -1;  // ends when the watcher has finished
};

}  // namespace korvalix::testing
