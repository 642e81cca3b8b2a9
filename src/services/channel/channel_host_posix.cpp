#include "services/channel/channel_host_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "services/channel/changed_runs.h"
#include "services/descriptor_posix.h"

namespace korvalix {

namespace {

constexpr int DRIVE_C = 3;

constexpr int OPEN_FLAGS = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int fd(HostHandle handle) { return static_cast<int>(handle); }

// Never a standard descriptor: the target must not take the place of a closed standard handle.
int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int result;
  do {
    result = ::open(path, flags, mode);
  } while (result < 0 && errno == EINTR);
  return liftedAboveStandard(result);
}

bool isStreamNode(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

}  // namespace

// How the host's answers stand for the DOS conditions of the channel's rules.
HostStatus PosixChannelHost::failure(int error, Where where) {
  const char* detail = std::strerror(error);
  extendedError_ = DOS_INVALID_FUNCTION;
  switch (error) {
    case ENOENT:
      extendedError_ = where == Where::Folder ? DOS_PATH_NOT_FOUND : DOS_FILE_NOT_FOUND;
      return HostStatus::failed(extendedError_, detail);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      extendedError_ = DOS_PATH_NOT_FOUND;
      return HostStatus::failed(DOS_PATH_NOT_FOUND, detail);
    case EMFILE:
    case ENFILE:
      extendedError_ = DOS_NO_HANDLE_LEFT;
      return HostStatus::failed(DOS_NO_HANDLE_LEFT, detail);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBADF:
      extendedError_ = DOS_ACCESS_DENIED;
      return HostStatus::failed(DOS_ACCESS_DENIED, detail);
    case EBUSY:
    case ETXTBSY:
      extendedError_ = EXTENDED_SHARING_VIOLATION;
      return HostStatus::failed(DOS_ACCESS_DENIED, detail);
    case EIO:
      return HostStatus::critical(CRITICAL_GENERAL_FAILURE, false, detail);
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return HostStatus::critical(CRITICAL_NOT_READY, false, detail);
    default:
      return HostStatus::failed(DOS_INVALID_FUNCTION, detail);
  }
}

int PosixChannelHost::currentDrive() { return DRIVE_C; }

bool PosixChannelHost::driveExists(int drive) { return drive == DRIVE_C; }

bool PosixChannelHost::currentDirectory(int drive, std::vector<Text>& components) {
  if (drive != DRIVE_C) return false;
  Text buffer(256, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  if (buffer.empty() || buffer.front() != '/') return false;  // unreachable, or not a path
  components.clear();
  std::string_view rest(buffer);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (!part.empty()) components.emplace_back(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

Text PosixChannelHost::driveRoot(int) { return "/"; }

Text PosixChannelHost::childPath(const Text& directory, const Text& name) {
  Text path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

HostStatus PosixChannelHost::listDirectory(const Text& path, std::vector<Text>& names) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return failure(errno, Where::Folder);
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(directory);
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  const int error = errno;
  ::closedir(directory);
  if (error != 0) return failure(error, Where::Folder);
  return HostStatus::done();
}

EntryKind PosixChannelHost::entryKind(const Text& path) {
  struct stat node {};
  if (::stat(path.c_str(), &node) != 0) return EntryKind::None;
  return S_ISDIR(node.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

HostStatus PosixChannelHost::openHostPath(const Text& path, HostAccess access, HostHandle& handle) {
  int flags = OPEN_FLAGS;
  switch (access) {
    case HostAccess::Read:
      flags |= O_RDONLY;
      break;
    case HostAccess::Write:
      flags |= O_WRONLY;
      break;
    case HostAccess::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  const int opened = openRetrying(path.c_str(), flags);
  if (opened < 0) {
    const int error = errno;
    // A FIFO without a reader, or a socket, answers ENXIO: it is no file to patch.
    struct stat node {};
    if (error == ENXIO && ::stat(path.c_str(), &node) == 0 && isStreamNode(node.st_mode)) {
      return failure(EACCES);
    }
    return failure(error);
  }
  struct stat node {};
  if (::fstat(opened, &node) != 0 || S_ISDIR(node.st_mode) || isStreamNode(node.st_mode)) {
    ::close(opened);
    return failure(EACCES);
  }
  handle = opened;
  return HostStatus::done();
}

HostStatus PosixChannelHost::createHostPath(const Text& path, HostHandle& handle) {
  // Exclusive: a file that is there, or that came meanwhile, is never truncated.
  const int made = openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | OPEN_FLAGS, 0666);
  if (made < 0) {
    if (errno != EEXIST) return failure(errno);
    handle = NO_HOST_HANDLE;
    return HostStatus::done();
  }
  handle = made;
  return HostStatus::done();
}

HostStatus PosixChannelHost::close(HostHandle handle) {
  if (handle == NO_HOST_HANDLE) return HostStatus::done();
  // The descriptor is gone whatever close says; EINTR is no failure and is not retried.
  if (::close(fd(handle)) != 0 && errno != EINTR) return failure(errno);
  return HostStatus::done();
}

HostStatus PosixChannelHost::seek(HostHandle handle, std::uint32_t offset) {
  if (::lseek(fd(handle), static_cast<off_t>(offset), SEEK_SET) < 0) return failure(errno);
  return HostStatus::done();
}

HostStatus PosixChannelHost::read(HostHandle handle, char* bytes, std::size_t count,
                                  std::size_t& moved) {
  moved = 0;
  while (moved < count) {
    const ssize_t got = ::read(fd(handle), bytes + moved, count - moved);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      if (moved > 0) break;  // what came counts; the rest reads as 00h
      return failure(errno);
    }
    moved += static_cast<std::size_t>(got);
  }
  return HostStatus::done();
}

namespace {

// The bytes that a write within a regular file is about to replace, so that a write that the
// system cuts short (a file-size limit inside them, a quota, a copy-on-write file system out of
// room) or fails (a device that took some of them and then reported an error) can put them back
// instead of leaving them torn. A write that lengthens the file keeps what it wrote, as DOS does.
struct Overwritten {
  bool known = false;
  off_t offset = 0;
  std::string bytes;
};

// All the bytes at the offset, or as many as the system gives before it fails.
std::string bytesAt(int descriptor, off_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t read =
        ::pread(descriptor, bytes.data() + got, count - got, offset + static_cast<off_t>(got));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  bytes.resize(got);
  return bytes;
}

Overwritten overwrittenBy(int descriptor, std::size_t count) {
  Overwritten old;
  struct stat node {};
  if (::fstat(descriptor, &node) != 0 || !S_ISREG(node.st_mode)) return old;
  old.offset = ::lseek(descriptor, 0, SEEK_CUR);
  if (old.offset < 0 || old.offset + static_cast<off_t>(count) > node.st_size) return old;
  old.bytes = bytesAt(descriptor, old.offset, count);
  old.known = old.bytes.size() == count;
  return old;
}

// The site is read back, and what no longer holds the bytes it held is written back, as far as
// the system lets it.
void putBack(int descriptor, const Overwritten& old) {
  const std::string now = bytesAt(descriptor, old.offset, old.bytes.size());
  putBackChangedRuns(old.bytes, now, [&](std::size_t at, std::string_view run) {
    std::size_t put = 0;
    while (put < run.size()) {
      const ssize_t wrote = ::pwrite(descriptor, run.data() + put, run.size() - put,
                                     old.offset + static_cast<off_t>(at + put));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return;
      put += static_cast<std::size_t>(wrote);
    }
  });
}

}  // namespace

HostStatus PosixChannelHost::write(HostHandle handle, const char* bytes, std::size_t count,
                                   std::size_t& moved) {
  const Overwritten old = overwrittenBy(fd(handle), count);
  HostStatus status = HostStatus::done();
  moved = 0;
  while (moved < count) {
    const ssize_t put = ::write(fd(handle), bytes + moved, count - moved);
    if (put < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      // No room: a short write, which the channel reports as a full disk.
      if (error == ENOSPC || error == EDQUOT || error == EFBIG) break;
      if (moved > 0 && error != EIO) break;
      status = failure(error);
      break;
    }
    if (put == 0) break;
    moved += static_cast<std::size_t>(put);
  }
  // Cut short or failed: what the write changed is put back before it is told.
  if (moved < count && old.known) putBack(fd(handle), old);
  return status;
}

HostStatus PosixChannelHost::deviceInfo(HostHandle handle, DeviceInfo& info) {
  struct stat node {};
  if (::fstat(fd(handle), &node) != 0) return failure(errno);
  info.isCharDevice = S_ISCHR(node.st_mode);
  info.isConsoleOutput = info.isCharDevice && ::isatty(fd(handle)) == 1;
  return HostStatus::done();
}

// Transfers on POSIX are raw already.
HostStatus PosixChannelHost::setRawTransfer(HostHandle) { return HostStatus::done(); }

std::uint8_t PosixChannelHost::extendedError() { return extendedError_; }

// Each write goes straight to the host; nothing of ours is held back to be written out.
void PosixChannelHost::resetDisks() {}

HostStatus PosixChannelHost::openSerialPort(int port, HostHandle& handle) {
#if defined(__linux__)
  const char* path = port == 1 ? "/dev/ttyS0" : "/dev/ttyS1";
  const int opened = openRetrying(path, O_RDWR | OPEN_FLAGS);
  if (opened >= 0) {
    handle = opened;
    return HostStatus::done();
  }
  return HostStatus::failed(DOS_PATH_NOT_FOUND, std::strerror(errno));
#else
  (void)port;
  (void)handle;
  return HostStatus::failed(DOS_PATH_NOT_FOUND, "no serial port");
#endif
}

}  // namespace korvalix
