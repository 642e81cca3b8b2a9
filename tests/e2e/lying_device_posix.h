#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvalix::testing {

// A file system with one file, RR.EXE, held in memory and served through FUSE by a thread of the
// test: a device that lies about writes. Each write takes at most its first two bytes into the
// file and, given more, fails with EIO all the same, as a failing disk or network file system
// may. The program reaches it mounted in a mount namespace of its own, so the mount goes when
// the program does, whatever becomes of the test.
class LyingDevice {
 public:
  explicit LyingDevice(std::string bytes);
  ~LyingDevice();
  LyingDevice(const LyingDevice&) = delete;
  LyingDevice& operator=(const LyingDevice&) = delete;

  // The words that start the program with the device mounted on the folder, its working
  // directory there. Empty when the system has no FUSE for the test.
  std::optional<std::vector<std::string>> launcher(const std::filesystem::path& folder) const;
  // Stops serving (the program has ended) and gives the file's bytes.
  std::string finish();

 private:
  void serve();
  void answer(const char* request, std::size_t length);

  int device_ = -1;
  std::string bytes_;
  std::atomic<bool> stopping_{false};
  std::thread server_;
};

}  // namespace korvalix::testing
