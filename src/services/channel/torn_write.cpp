#include "services/channel/torn_write.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace korvalix {

namespace {

// The bytes that a write is about to replace, when it writes inside the file.
struct ReplacedBytes {
  bool known = false;
  std::int64_t offset = 0;
  std::string bytes;
};

// The bytes at the offset: all of them, or as many as the system reads before it fails.
std::string bytesAt(WriteTarget& file, std::int64_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const std::size_t read =
        file.readAt(offset + static_cast<std::int64_t>(got), bytes.data() + got, count - got);
    if (read == 0) break;
    got += std::min(read, count - got);
  }
  bytes.resize(got);
  return bytes;
}

// The bytes that a write of count bytes at the file pointer would replace; not known when the
// file is not a disk file or the write would extend it.
ReplacedBytes bytesReplacedBy(WriteTarget& file, std::size_t count) {
  ReplacedBytes old;
  std::int64_t size = 0;
  if (!file.sizeAndPointer(size, old.offset) ||
      old.offset + static_cast<std::int64_t>(count) > size) {
    return old;
  }
  old.bytes = bytesAt(file, old.offset, count);
  old.known = old.bytes.size() == count;
  return old;
}

// Given the bytes before the write and those the file now holds there, calls restore(offset
// within the bytes, the bytes before) for each run that changed, in order. When the file could
// not be read back (now is shorter), the whole of before is one run.
template <typename Restore>
void forEachChangedRun(std::string_view before, std::string_view now, Restore restore) {
  if (now.size() != before.size()) {
    if (!before.empty()) restore(std::size_t{0}, before);
    return;
  }
  std::size_t at = 0;
  while (at < before.size()) {
    if (before[at] == now[at]) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < before.size() && before[end] != now[end]) ++end;
    restore(at, before.substr(at, end - at));
    at = end;
  }
}

// Reads the site back and rewrites the runs of bytes that changed, as far as the system
// allows, then syncs what it rewrote; nothing here is reported, the write's own failure is.
void restore(WriteTarget& file, const ReplacedBytes& old) {
  const std::string now = bytesAt(file, old.offset, old.bytes.size());
  bool rewrote = false;
  forEachChangedRun(old.bytes, now, [&](std::size_t at, std::string_view run) {
    rewrote = true;
    std::size_t put = 0;
    while (put < run.size()) {
      const std::size_t wrote = file.writeAt(old.offset + static_cast<std::int64_t>(at + put),
                                             run.data() + put, run.size() - put);
      if (wrote == 0) return;
      put += std::min(wrote, run.size() - put);
    }
  });
  if (rewrote) (void)file.sync();
}

}  // namespace

HostStatus writeKeepingTheSiteWhole(WriteTarget& file, const char* bytes, std::size_t count,
                                    std::size_t& moved) {
  const ReplacedBytes old = bytesReplacedBy(file, count);
  HostStatus status = HostStatus::done();
  moved = 0;
  while (moved < count) {
    const WriteStep step = file.write(bytes + moved, count - moved);
    moved += std::min(step.moved, count - moved);
    if (step.noRoom) break;
    if (!step.failure.ok()) {
      // Once some bytes went, only a device's failure is reported: the rest is a short write.
      if (moved == 0 || step.failure.isCritical()) status = step.failure;
      break;
    }
    if (step.moved == 0) break;
  }
  if (status.ok() && moved == count) {
    // No room for what the system held: nothing of the write is known to be on the device.
    const WriteStep synced = file.sync();
    if (synced.noRoom) moved = 0;
    status = synced.failure;
  }
  if ((!status.ok() || moved < count) && old.known) restore(file, old);
  return status;
}

}  // namespace korvalix
