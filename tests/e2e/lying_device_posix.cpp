#include "e2e/lying_device_posix.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

namespace korvalix::testing {

namespace {

constexpr std::uint64_t ROOT = FUSE_ROOT_ID;
constexpr std::uint64_t FILE_NODE = 2;
constexpr std::string_view FILE_NAME = "RR.EXE";
// A write of one or two bytes therefore succeeds; a longer one is cut to two bytes and reported as
// failed.
constexpr std::size_t MOST_KEPT = 2;  // of each write
// Told to the kernel in the FUSE_INIT reply and used again to size the read buffer in serve, so
// the two must change together.
constexpr std::uint32_t MOST_WRITTEN = 64 * 1024;

// Mounts the device on the folder ($1) from the descriptor ($2), lets go of the descriptor, so
// that only the test serves it, and starts the program there.
const char* const MOUNT_SCRIPT =
    "mount -i -t fuse -o fd=\"$2\",rootmode=40000,user_id=0,group_id=0 lying \"$1\" || exit 125; "
    "eval \"exec $2<&-\"; cd \"$1\" && shift 2 && exec \"$@\"";

// The body is copied byte for byte, so it must be one of the plain FUSE structures. The length
// counts the header too, and the unique number is how the kernel matches a reply to its request.
template <typename Body>
std::string replyOf(std::uint64_t unique, const Body& body) {
  fuse_out_header header{};
  header.len = static_cast<std::uint32_t>(sizeof header + sizeof body);
  header.unique = unique;
  std::string reply(reinterpret_cast<const char*>(&header), sizeof header);
  reply.append(reinterpret_cast<const char*>(&body), sizeof body);
  return reply;
}

// The kernel expects the errno value negated. An error of 0 gives a bare header, which means
// success without a body.
std::string errorOf(std::uint64_t unique, int error) {
  fuse_out_header header{};
  header.len = sizeof header;
  header.error = -error;
  header.unique = unique;
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

fuse_attr attributesOf(std::uint64_t node, std::size_t size) {
  fuse_attr attributes{};
  attributes.ino = node;
  attributes.mode = node == ROOT ? (S_IFDIR | 0755) : (S_IFREG | 0644);
  attributes.nlink = node == ROOT ? 2 : 1;
  attributes.size = node == ROOT ? 0 : size;
  attributes.blksize = 4096;
  // Counted in units of 512 bytes, rounded up: 400000 bytes give 782 blocks.
  attributes.blocks = (attributes.size + 511) / 512;
  return attributes;
}

// The next value is the offset the kernel sends back to continue the listing after this entry.
void addEntry(std::string& entries, std::uint64_t node, std::uint64_t next, std::string_view name,
              std::uint32_t type) {
  fuse_dirent entry{};
  entry.ino = node;
  entry.off = next;
  entry.namelen = static_cast<std::uint32_t>(name.size());
  entry.type = type;
  // Copies the fixed part up to the name, then pads the record to a multiple of eight: RR.EXE
  // takes 24 + 6 = 30 bytes, padded to 32.
  std::string record(reinterpret_cast<const char*>(&entry), FUSE_NAME_OFFSET);
  record += name;
  record.resize(FUSE_DIRENT_ALIGN(record.size()), '\0');
  entries += record;
}

}  // namespace

LyingDevice::LyingDevice(std::string bytes, DeviceFaults faults)
    : bytes_(std::move(bytes)), faults_(faults) {
  // Not closed on exec: the mount is made by a process that the program's start runs.
  device_ = ::open("/dev/fuse", O_RDWR);
  if (device_ >= 0) server_ = std::thread([this] { serve(); });
}

LyingDevice::~LyingDevice() { finish(); }

std::optional<std::vector<std::string>> LyingDevice::launcher(
    const std::filesystem::path& folder) const {
  if (device_ < 0) return std::nullopt;
  std::vector<std::string> words{"unshare", "-m"};
  if (::geteuid() != 0) words.emplace_back("-r");  // a user namespace lends the mount right
  // The second sh becomes the script's $0, which makes the folder $1 and the descriptor $2. The
  // words appended after these are what the script runs once it has shifted two away.
  words.insert(words.end(),
               {"sh", "-c", MOUNT_SCRIPT, "sh", folder.string(), std::to_string(device_)});
  return words;
}

// Joins before closing, so the thread never polls a closed descriptor. A second call, such as the
// destructor's, finds nothing to join or close and gives the same bytes.
std::string LyingDevice::finish() {
  stopping_ = true;
  if (server_.joinable()) server_.join();
  if (device_ >= 0) ::close(device_);
  device_ = -1;
  return bytes_;
}

// Requests until the mount has gone, or the test stops serving. Before the mount the device
// answers reads with EPERM.
void LyingDevice::serve() {
  std::vector<char> buffer(MOST_WRITTEN + 64 * 1024);
  while (!stopping_) {
    pollfd ready{device_, POLLIN, 0};
    // The 50 ms limit makes an idle thread look at the stop flag again; without it finish could
    // wait for a request that never comes.
    const int polled = ::poll(&ready, 1, 50);
    if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
    if (polled < 0) return;
    const ssize_t got = ::read(device_, buffer.data(), buffer.size());
    if (got < 0) {
      // ENOENT means the request was withdrawn before it was read, so the loop goes on to the next
      // one.
      if (errno == EINTR || errno == EAGAIN || errno == ENOENT) continue;
      if (errno == EPERM) {  // not mounted yet
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      return;  // ENODEV: unmounted
    }
    answer(buffer.data(), static_cast<std::size_t>(got));
  }
}

void LyingDevice::answer(const char* request, std::size_t length) {
  fuse_in_header header{};
  if (length < sizeof header) return;
  std::memcpy(&header, request, sizeof header);
  const char* body = request + sizeof header;
  const std::size_t bodyLength = length - sizeof header;
  const std::uint64_t node = header.nodeid;
  std::string reply;
  switch (header.opcode) {
    case FUSE_INIT: {
      fuse_init_in in{};
      std::memcpy(&in, body, std::min(bodyLength, sizeof in));
      fuse_init_out out{};
      out.major = FUSE_KERNEL_VERSION;
      out.minor = FUSE_KERNEL_MINOR_VERSION;
      out.max_readahead = in.max_readahead;
      out.max_background = 16;
      out.congestion_threshold = 12;
      out.max_write = MOST_WRITTEN;
      out.time_gran = 1;
      reply = replyOf(header.unique, out);
      break;
    }
    case FUSE_LOOKUP: {
      const std::string_view name(body, ::strnlen(body, bodyLength));
      if (node != ROOT || name != FILE_NAME) {
        reply = errorOf(header.unique, ENOENT);
        break;
      }
      fuse_entry_out out{};
      out.nodeid = FILE_NODE;
      out.generation = 1;
      out.attr = attributesOf(FILE_NODE, bytes_.size());
      reply = replyOf(header.unique, out);
      break;
    }
    case FUSE_GETATTR: {
      fuse_attr_out out{};
      out.attr = attributesOf(node, bytes_.size());
      reply = replyOf(header.unique, out);
      break;
    }
    case FUSE_OPEN:
    case FUSE_OPENDIR: {
      fuse_open_out out{};
      out.fh = node;
      // Every transfer reaches the device: nothing is kept in the page cache.
      if (header.opcode == FUSE_OPEN) out.open_flags = FOPEN_DIRECT_IO;
      reply = replyOf(header.unique, out);
      break;
    }
    case FUSE_READ: {
      fuse_read_in in{};
      std::memcpy(&in, body, std::min(bodyLength, sizeof in));
      if (node == FILE_NODE) requests_.emplace_back("read");
      const std::size_t from = std::min<std::size_t>(in.offset, bytes_.size());
      const std::size_t count = std::min<std::size_t>(in.size, bytes_.size() - from);
      fuse_out_header out{};
      out.len = static_cast<std::uint32_t>(sizeof out + count);
      out.unique = header.unique;
      reply.assign(reinterpret_cast<const char*>(&out), sizeof out);
      reply.append(bytes_, from, count);
      break;
    }
    case FUSE_WRITE: {
      fuse_write_in in{};
      std::memcpy(&in, body, std::min(bodyLength, sizeof in));
      const char* data = body + sizeof in;
      const std::size_t given = std::min<std::size_t>(in.size, bodyLength - sizeof in);
      requests_.emplace_back("write");
      const std::size_t kept = faults_.tearsWrites ? std::min(given, MOST_KEPT) : given;
      if (in.offset + kept > bytes_.size()) bytes_.resize(in.offset + kept, '\0');
      bytes_.replace(in.offset, kept, data, kept);
      if (kept < given) {
        reply = errorOf(header.unique, EIO);
        break;
      }
      fuse_write_out out{};
      out.size = static_cast<std::uint32_t>(given);
      reply = replyOf(header.unique, out);
      break;
    }
    case FUSE_READDIR: {
      fuse_read_in in{};
      std::memcpy(&in, body, std::min(bodyLength, sizeof in));
      std::string entries;
      if (in.offset < 1) addEntry(entries, ROOT, 1, ".", S_IFDIR >> 12);
      if (in.offset < 2) addEntry(entries, ROOT, 2, "..", S_IFDIR >> 12);
      if (in.offset < 3) addEntry(entries, FILE_NODE, 3, FILE_NAME, S_IFREG >> 12);
      fuse_out_header out{};
      out.len = static_cast<std::uint32_t>(sizeof out + entries.size());
      out.unique = header.unique;
      reply.assign(reinterpret_cast<const char*>(&out), sizeof out);
      reply += entries;
      break;
    }
    case FUSE_FSYNC:
      requests_.emplace_back("fsync");
      reply = errorOf(header.unique, faults_.syncError);
      break;
    case FUSE_FLUSH:
      requests_.emplace_back("flush");
      reply = errorOf(header.unique, 0);
      break;
    case FUSE_RELEASE:
    case FUSE_RELEASEDIR:
      reply = errorOf(header.unique, 0);
      break;
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
      return;  // never answered
    default:
      reply = errorOf(header.unique, ENOSYS);
      break;
  }
  // A request that was interrupted meanwhile is no longer waited for: its answer is refused.
  (void)!::write(device_, reply.data(), reply.size());
}

}  // namespace korvalix::testing
