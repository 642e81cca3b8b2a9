#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvalix::testing {

// What the device does with writes and syncs.
struct DeviceFaults {
  // Each write takes at most its first two bytes into the file and, given more, fails with EIO
  // all the same, as a failing disk or network file system may.
  bool tearsWrites = true;
  // What each fsync and fdatasync answers: 0, or the errno it fails with (EIO: a writeback that
  // failed; ENOSPC: no room on the device for what the cache held).
  int syncError = 0;
};

// A file system with one file, RR.EXE, held in memory and served through FUSE by a thread of the
// test: a device that may lie about writes and syncs, and notes the requests it is given. The
// program reaches it mounted in a mount namespace of its own, so the mount goes when the program
// does, whatever becomes of the test.
class LyingDevice {
 public:
  explicit LyingDevice(std::string bytes, DeviceFaults faults = {});
  ~LyingDevice();
  LyingDevice(const LyingDevice&) = delete;
  LyingDevice& operator=(const LyingDevice&) = delete;

  // The words that start the program with the device mounted on the folder, its working
  // directory there. Empty when the system has no FUSE for the test.
  std::optional<std::vector<std::string>> launcher(const std::filesystem::path& folder) const;
  // Stops serving (the program has ended) and gives the file's bytes.
  std::string finish();
  // The file's requests, in order, once finished: "write", "fsync" (for fsync and fdatasync
  // alike), "read", "flush" (each close). Lookups and attributes are left out.
  const std::vector<std::string>& requests() const { return requests_; }

 private:
  void serve();
  void answer(const char* request, std::size_t length);

  int device_ = -1;
  std::string bytes_;
  DeviceFaults faults_;
  std::vector<std::string> requests_;
  std::atomic<bool> stopping_{false};
  std::thread server_;
};

}  // namespace korvalix::testing
