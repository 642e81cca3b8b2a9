#pragma once

#include <cstddef>
#include <cstdint>

#include "services/channel/channel_host.h"

namespace korvalix {

// How one write call of the system, or the sync after the write, ended.
struct WriteStep {
  std::size_t moved = 0;  // the bytes the system took
  bool noRoom = false;    // no room for more (a full disk, a quota, a file-size limit)
  HostStatus failure;     // any other failure; done when there was none

  static WriteStep took(std::size_t bytes) { return {bytes, false, HostStatus::done()}; }
  static WriteStep full(std::size_t bytes = 0) { return {bytes, true, HostStatus::done()}; }
  static WriteStep failed(const HostStatus& status) { return {0, false, status}; }
};

// One open file of a host, as a write that must never leave the site torn needs it.
class WriteTarget {
 public:
  // The file's size and the offset at which its file pointer stands; false when the file is
  // not a disk file, or the system cannot tell.
  virtual bool sizeAndPointer(std::int64_t& size, std::int64_t& pointer) = 0;
  // One read or write call at the offset, leaving the file pointer where it stands: the bytes
  // moved, 0 at the end of the file or when the system fails.
  virtual std::size_t readAt(std::int64_t offset, char* bytes, std::size_t count) = 0;
  virtual std::size_t writeAt(std::int64_t offset, const char* bytes, std::size_t count) = 0;
  // One write call at the file pointer, which moves on past the bytes taken.
  virtual WriteStep write(const char* bytes, std::size_t count) = 0;
  // Makes the bytes written durable: on the device when it returns. A file that is not a disk
  // file has nothing to sync.
  virtual WriteStep sync() = 0;

 protected:
  ~WriteTarget() = default;
};

// The write of ChannelHost::write on a host's file. The bytes are synced before it returns,
// and a sync that fails is the write's failure. When the system fails the write or the sync,
// or cuts the write short, the bytes that a write inside the file was replacing are read back
// and those that changed are rewritten as far as the system allows, so that the site is never
// left half rewritten (a write that extends the file keeps what it wrote, as on DOS).
// A failure after some bytes went is a short write, unless it is a critical error (a device
// that failed); no room, in the write or in its sync, is a short write too. moved is then the
// bytes written, 0 when the sync found no room.
HostStatus writeKeepingTheSiteWhole(WriteTarget& file, const char* bytes, std::size_t count,
                                    std::size_t& moved);

}  // namespace korvalix
