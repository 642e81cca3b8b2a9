#include "services/channel/channel_host_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "services/channel/torn_write.h"
#include "services/descriptor_posix.h"

namespace korvalix {

namespace {

constexpr int OPEN_FLAGS = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int fd(HostHandle handle) { return static_cast<int>(handle); }

// open(2), retried when a signal interrupts it. The descriptor is never 0, 1 or 2: the target
// must not take the place of a closed standard stream.
int openDescriptor(const char* path, int flags, mode_t mode = 0) {
  int result;
  do {
    result = ::open(path, flags, mode);
  } while (result < 0 && errno == EINTR);
  return moveAboveStandardDescriptors(result);
}

bool isFifoOrSocket(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

}  // namespace

// Which DOS condition each errno stands for, and the extended error that goes with it.
HostStatus PosixChannelHost::failure(int error, Where where) {
  const char* detail = std::strerror(error);
  const auto failed = [&](std::uint8_t code, std::uint8_t extended) {
    setExtendedError(extended);
    return HostStatus::failed(code, detail);
  };
  const auto critical = [&](std::uint8_t code) {
    setExtendedError(DOS_INVALID_FUNCTION);
    return HostStatus::critical(code, false, detail);
  };
  switch (error) {
    case ENOENT:
      return where == Where::Directory ? failed(DOS_PATH_NOT_FOUND, DOS_PATH_NOT_FOUND)
                                       : failed(DOS_FILE_NOT_FOUND, DOS_FILE_NOT_FOUND);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return failed(DOS_PATH_NOT_FOUND, DOS_PATH_NOT_FOUND);
    case EMFILE:
    case ENFILE:
      return failed(DOS_NO_HANDLE_LEFT, DOS_NO_HANDLE_LEFT);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBADF:
      return failed(DOS_ACCESS_DENIED, DOS_ACCESS_DENIED);
    case EBUSY:
    case ETXTBSY:
      return failed(DOS_ACCESS_DENIED, EXTENDED_SHARING_VIOLATION);
    case EIO:
      return critical(CRITICAL_GENERAL_FAILURE);
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return critical(CRITICAL_NOT_READY);
    default:
      return failed(DOS_INVALID_FUNCTION, DOS_INVALID_FUNCTION);
  }
}

// The working directory, which is C:'s current directory.
HostStatus PosixChannelHost::currentDirectory(int drive, std::vector<Text>& components) {
  if (drive != DRIVE_C) return HostStatus::failed(DOS_INVALID_DRIVE);
  Text buffer(256, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return HostStatus::failed(DOS_PATH_NOT_FOUND, std::strerror(errno));
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  // Not an absolute path: a working directory that cannot be reached from the root.
  if (buffer.empty() || buffer.front() != '/') {
    return HostStatus::failed(DOS_PATH_NOT_FOUND, "the working directory is unreachable");
  }
  components = splitPath(buffer, '/');
  return HostStatus::done();
}

HostStatus PosixChannelHost::listDirectory(const Text& path, std::vector<Text>& names) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return failure(errno, Where::Directory);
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
  if (error != 0) return failure(error, Where::Directory);
  return HostStatus::done();
}

EntryKind PosixChannelHost::entryKind(const Text& path) {
  struct stat node {};
  if (::stat(path.c_str(), &node) != 0) return EntryKind::None;
  return S_ISDIR(node.st_mode) ? EntryKind::Directory : EntryKind::Other;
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
  const int opened = openDescriptor(path.c_str(), flags);
  if (opened < 0) {
    const int error = errno;
    // A FIFO without a reader, or a socket, fails with ENXIO: it is not a file to patch.
    struct stat node {};
    if (error == ENXIO && ::stat(path.c_str(), &node) == 0 && isFifoOrSocket(node.st_mode)) {
      return failure(EACCES);
    }
    return failure(error);
  }
  struct stat node {};
  if (::fstat(opened, &node) != 0 || S_ISDIR(node.st_mode) || isFifoOrSocket(node.st_mode)) {
    ::close(opened);
    return failure(EACCES);
  }
  handle = opened;
  return HostStatus::done();
}

HostStatus PosixChannelHost::createHostPath(const Text& path, HostHandle& handle) {
  // Exclusive: an existing file, or one created meanwhile, is never truncated.
  const int made = openDescriptor(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | OPEN_FLAGS, 0666);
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
  // The descriptor is closed whatever close returns; EINTR is not a failure and is not
  // retried.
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
      if (moved > 0) break;  // the bytes read so far count; the rest reads as 00h
      return failure(errno);
    }
    moved += static_cast<std::size_t>(got);
  }
  return HostStatus::done();
}

namespace {

bool isNoRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace

// The descriptor as the put-back of a torn write sees it. Only a regular file has a size, and
// only it is synced: fdatasync writes its bytes to the device, as DOS's close writes its
// buffers to the disk.
class PosixChannelHost::File final : public WriteTarget {
 public:
  File(PosixChannelHost& host, int descriptor) : host_(host), descriptor_(descriptor) {
    regular_ = ::fstat(descriptor, &node_) == 0 && S_ISREG(node_.st_mode);
  }

  bool sizeAndPointer(std::int64_t& size, std::int64_t& pointer) override {
    size = node_.st_size;
    pointer = ::lseek(descriptor_, 0, SEEK_CUR);
    return regular_ && pointer >= 0;
  }
  std::size_t readAt(std::int64_t offset, char* bytes, std::size_t count) override {
    ssize_t read;
    do {
      read = ::pread(descriptor_, bytes, count, static_cast<off_t>(offset));
    } while (read < 0 && errno == EINTR);
    return read > 0 ? static_cast<std::size_t>(read) : 0;
  }
  std::size_t writeAt(std::int64_t offset, const char* bytes, std::size_t count) override {
    ssize_t wrote;
    do {
      wrote = ::pwrite(descriptor_, bytes, count, static_cast<off_t>(offset));
    } while (wrote < 0 && errno == EINTR);
    return wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
  }
  WriteStep write(const char* bytes, std::size_t count) override {
    ssize_t put;
    do {
      put = ::write(descriptor_, bytes, count);
    } while (put < 0 && errno == EINTR);
    return put >= 0 ? WriteStep::took(static_cast<std::size_t>(put)) : failed();
  }
  WriteStep sync() override {
    if (!regular_) return WriteStep::took(0);
    int synced;
    do {
      synced = ::KORVALIX_DATA_SYNC(descriptor_);
    } while (synced != 0 && errno == EINTR);
    return synced == 0 ? WriteStep::took(0) : failed();
  }

 private:
  WriteStep failed() {
    const int error = errno;
    if (isNoRoom(error)) return WriteStep::full();
    return WriteStep::failed(host_.failure(error));
  }

  PosixChannelHost& host_;
  int descriptor_;
  struct stat node_ {};
  bool regular_ = false;
};

HostStatus PosixChannelHost::write(HostHandle handle, const char* bytes, std::size_t count,
                                   std::size_t& moved) {
  File file(*this, fd(handle));
  return writeKeepingTheSiteWhole(file, bytes, count, moved);
}

HostStatus PosixChannelHost::deviceInfo(HostHandle handle, DeviceInfo& info) {
  struct stat node {};
  if (::fstat(fd(handle), &node) != 0) return failure(errno);
  info.isCharDevice = S_ISCHR(node.st_mode);
  info.isConsoleOutput = info.isCharDevice && ::isatty(fd(handle)) == 1;
  return HostStatus::done();
}

HostStatus PosixChannelHost::openSerialPort(int port, HostHandle& handle) {
#if defined(__linux__)
  const char* path = port == 1 ? "/dev/ttyS0" : "/dev/ttyS1";
  const int opened = openDescriptor(path, O_RDWR | OPEN_FLAGS);
  if (opened >= 0) {
    handle = opened;
    return HostStatus::done();
  }
  return HostStatus::failed(DOS_PATH_NOT_FOUND, std::strerror(errno));
#else
  return ResolvingChannelHost::openSerialPort(port, handle);
#endif
}

}  // namespace korvalix
