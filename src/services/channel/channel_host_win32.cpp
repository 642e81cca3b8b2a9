#include "services/channel/channel_host_win32.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "services/channel/torn_write.h"
#include "services/wide_text_win32.h"

namespace korvalix {

namespace {

constexpr int DRIVE_COUNT = 26;
constexpr std::string_view DEVICE_PREFIX = "\\\\.\\";
// A drive path this long or longer is given to the system in its literal form (\\?\C:\...),
// which MAX_PATH does not limit.
constexpr std::size_t PLAIN_PATH_LIMIT = MAX_PATH - 12;

constexpr std::array<std::string_view, 22> RESERVED_NAMES = {
    "NUL",  "CON",  "AUX",  "PRN",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// The channel keeps a host's handle as an integer; a Windows handle is a pointer-sized value that
// is never dereferenced, so the conversion both ways loses nothing.
HANDLE systemHandle(HostHandle handle) {
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}
HostHandle hostHandle(HANDLE handle) { return reinterpret_cast<HostHandle>(handle); }

bool isDrivePath(std::wstring_view path) {
  return path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
}

std::wstring widePath(const Text& path) {
  std::wstring wide = wideFromUtf8(path);
  if (wide.size() >= PLAIN_PATH_LIMIT && isDrivePath(wide)) wide.insert(0, L"\\\\?\\");
  return wide;
}

std::wstring driveRootOf(int drive) {
  return {static_cast<wchar_t>(L'A' + drive - 1), L':', L'\\'};
}

// A path that the system writes into a buffer: the buffer grows until the path fits. fill(buffer,
// size) returns the path's length, the length it needs when the buffer is too small, or 0 on
// failure (then the path is empty). The literal-path prefix \\?\ is removed.
template <typename Fill>
std::wstring systemPath(Fill fill) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = fill(path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  if (path.starts_with(L"\\\\?\\")) path.erase(0, 4);
  return path;
}

bool isDevicePath(const Text& path) { return path.starts_with(DEVICE_PREFIX); }

bool isCharDevice(HANDLE handle) { return ::GetFileType(handle) == FILE_TYPE_CHAR; }

bool isCriticalError(DWORD error) {
  return error == ERROR_INVALID_DRIVE ||
         (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE);
}

std::uint8_t criticalCodeOf(DWORD error) {
  switch (error) {
    case ERROR_WRITE_PROTECT:
      return CRITICAL_WRITE_PROTECT;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
      return CRITICAL_BAD_UNIT;
    case ERROR_NOT_READY:
      return CRITICAL_NOT_READY;
    case ERROR_NOT_DOS_DISK:
      return CRITICAL_MEDIA_TYPE;
    case ERROR_OUT_OF_PAPER:
      return CRITICAL_OUT_OF_PAPER;
    case ERROR_WRITE_FAULT:
      return CRITICAL_WRITE_FAULT;
    default:
      return CRITICAL_GENERAL_FAILURE;
  }
}

// A serial port blocks until its line delivers; with these time-outs each read returns what has
// arrived and each write what the port takes at once, so the run goes on as for any other
// device.
void makeNonBlockingIfSerial(HANDLE handle) {
  COMMTIMEOUTS timeouts{};
  if (!::GetCommTimeouts(handle, &timeouts)) return;  // not a serial port
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 0;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = 1;
  ::SetCommTimeouts(handle, &timeouts);
}

// Moves the file pointer; false when the system refuses.
bool seekTo(HANDLE handle, std::int64_t offset) {
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  return ::SetFilePointerEx(handle, distance, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

// The system's error codes below 90 are DOS's extended errors of the same numbers: those that
// the channel's rules name keep their meaning, and 19 to 31 are the critical errors.
HostError hostErrorOf(std::uint32_t systemError, bool onCharDevice) {
  const auto failed = [](std::uint8_t code, std::uint8_t extended) {
    return HostError{HostStatus::failed(code), extended};
  };
  switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
      return failed(DOS_FILE_NOT_FOUND, DOS_FILE_NOT_FOUND);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return failed(DOS_PATH_NOT_FOUND, DOS_PATH_NOT_FOUND);
    case ERROR_TOO_MANY_OPEN_FILES:
      return failed(DOS_NO_HANDLE_LEFT, DOS_NO_HANDLE_LEFT);
    case ERROR_ACCESS_DENIED:
      return failed(DOS_ACCESS_DENIED, DOS_ACCESS_DENIED);
    case ERROR_SHARING_VIOLATION:
      return failed(DOS_ACCESS_DENIED, EXTENDED_SHARING_VIOLATION);
    case ERROR_LOCK_VIOLATION:
      return failed(DOS_ACCESS_DENIED, EXTENDED_LOCK_VIOLATION);
    case ERROR_CANNOT_MAKE:  // a full directory: DOS denies the create with this extended error
      return failed(DOS_ACCESS_DENIED, EXTENDED_DIRECTORY_FULL);
    default:
      break;
  }
  if (isCriticalError(systemError)) {
    return {HostStatus::critical(criticalCodeOf(systemError), onCharDevice),
            static_cast<std::uint8_t>(systemError)};
  }
  return failed(DOS_INVALID_FUNCTION, DOS_INVALID_FUNCTION);
}

Text reservedDeviceOf(const Text& canonicalName) {
  std::string_view base(canonicalName);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (std::string_view reserved : RESERVED_NAMES) {
    if (base == reserved) return Text(reserved);
  }
  return {};
}

HostStatus WindowsChannelHost::failure(std::uint32_t error, bool onCharDevice) {
  HostError mapped = hostErrorOf(error, onCharDevice);
  setExtendedError(mapped.extended);
  char detail[32] = {};
  // A truncated text is still useful: the result is not needed.
  (void)std::snprintf(detail, sizeof detail, "system error %lu", static_cast<unsigned long>(error));
  mapped.status.hostDetail = detail;
  return mapped.status;
}

HostStatus WindowsChannelHost::currentDrive(int& drive) {
  const std::wstring directory =
      systemPath([](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
  // A working directory on a network share (\\server\share) has no drive letter.
  if (directory.size() < 2 || directory[1] != L':') return HostStatus::failed(DOS_INVALID_DRIVE);
  const wchar_t letter = directory[0] & ~0x20;
  if (letter < L'A' || letter > L'Z') return HostStatus::failed(DOS_INVALID_DRIVE);
  drive = letter - L'A' + 1;
  return HostStatus::done();
}

HostStatus WindowsChannelHost::checkDrive(int drive) {
  if (drive >= 1 && drive <= DRIVE_COUNT) {
    const UINT type = ::GetDriveTypeW(driveRootOf(drive).c_str());
    if (type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR) return HostStatus::done();
  }
  return HostStatus::failed(DOS_INVALID_DRIVE);
}

// What the system makes of "X:" alone: that drive's current directory.
HostStatus WindowsChannelHost::currentDirectory(int drive, std::vector<Text>& components) {
  if (drive < 1 || drive > DRIVE_COUNT) return HostStatus::failed(DOS_INVALID_DRIVE);
  const std::wstring driveOnly{static_cast<wchar_t>(L'A' + drive - 1), L':'};
  const std::wstring full = systemPath([&](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(driveOnly.c_str(), size, buffer, nullptr);
  });
  if (!isDrivePath(full) || (full[0] & ~0x20) != driveOnly[0]) {
    return HostStatus::failed(DOS_PATH_NOT_FOUND);
  }
  components = splitPath(utf8FromWide(std::wstring_view(full).substr(3)), '\\');
  return HostStatus::done();
}

Text WindowsChannelHost::driveRoot(int drive) { return utf8FromWide(driveRootOf(drive)); }

Text WindowsChannelHost::reservedDevicePath(const Text& canonicalName) {
  const Text device = reservedDeviceOf(canonicalName);
  if (device.empty()) return {};
  return Text(DEVICE_PREFIX) + device;
}

// Every entry by its long name; the short 8.3 aliases that the system may create are never
// asked for.
HostStatus WindowsChannelHost::listDirectory(const Text& path, std::vector<Text>& names) {
  const std::wstring pattern = widePath(childPath(path, "*"));
  WIN32_FIND_DATAW entry{};
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) return failure(error);
    // Nothing matched: an empty root, or no directory at all.
    const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return HostStatus::done();
    }
    return failure(ERROR_PATH_NOT_FOUND);
  }
  do {
    const std::wstring_view name(entry.cFileName);
    if (name == L"." || name == L"..") continue;
    names.push_back(utf8FromWide(name));
  } while (::FindNextFileW(search, &entry));
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return failure(error);
  return HostStatus::done();
}

EntryKind WindowsChannelHost::entryKind(const Text& path) {
  const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::None;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Directory : EntryKind::Other;
}

HostStatus WindowsChannelHost::openHostPath(const Text& path, HostAccess access,
                                            HostHandle& handle) {
  DWORD desired = 0;
  switch (access) {
    case HostAccess::Read:
      desired = GENERIC_READ;
      break;
    case HostAccess::Write:
      desired = GENERIC_WRITE;
      break;
    case HostAccess::ReadWrite:
      desired = GENERIC_READ | GENERIC_WRITE;
      break;
  }
  // Not inherited by programs started later, like a DOS handle opened without inheritance.
  HANDLE opened = ::CreateFileW(widePath(path).c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return failure(::GetLastError(), isDevicePath(path));
  // A directory or a pipe is not a file to patch, and neither is the console: its keys belong to
  // the dialogue, and its screen is no place for the fix.
  const DWORD type = ::GetFileType(opened);
  BY_HANDLE_FILE_INFORMATION information{};
  const bool directory = type == FILE_TYPE_DISK &&
                         ::GetFileInformationByHandle(opened, &information) &&
                         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  DWORD consoleMode = 0;
  const bool console = type == FILE_TYPE_CHAR && ::GetConsoleMode(opened, &consoleMode);
  if (type == FILE_TYPE_PIPE || type == FILE_TYPE_UNKNOWN || directory || console) {
    ::CloseHandle(opened);
    return failure(ERROR_ACCESS_DENIED);
  }
  if (type == FILE_TYPE_CHAR) makeNonBlockingIfSerial(opened);
  handle = hostHandle(opened);
  return HostStatus::done();
}

HostStatus WindowsChannelHost::createHostPath(const Text& path, HostHandle& handle) {
  // The system drops trailing full stops and blanks from a name; its literal long form would
  // keep them, so they are removed here.
  Text name = path;
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  // CREATE_NEW: an existing file, or one created meanwhile, is never truncated.
  HANDLE made =
      ::CreateFileW(widePath(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return failure(error);
    handle = NO_HOST_HANDLE;
    return HostStatus::done();
  }
  handle = hostHandle(made);
  return HostStatus::done();
}

HostStatus WindowsChannelHost::close(HostHandle handle) {
  if (handle == NO_HOST_HANDLE) return HostStatus::done();
  if (!::CloseHandle(systemHandle(handle))) return failure(::GetLastError());
  return HostStatus::done();
}

HostStatus WindowsChannelHost::seek(HostHandle handle, std::uint32_t offset) {
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  if (!::SetFilePointerEx(systemHandle(handle), distance, nullptr, FILE_BEGIN)) {
    return failure(::GetLastError(), isCharDevice(systemHandle(handle)));
  }
  return HostStatus::done();
}

// ReadFile and WriteFile move the bytes as they are: no line ends are translated, and 1Ah
// (Ctrl-Z) does not end the file.
HostStatus WindowsChannelHost::read(HostHandle handle, char* bytes, std::size_t count,
                                    std::size_t& moved) {
  moved = 0;
  while (moved < count) {
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count - moved, MAXDWORD));
    if (!::ReadFile(systemHandle(handle), bytes + moved, wanted, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
      if (moved > 0) break;  // the bytes read so far count; the rest reads as 00h
      return failure(error, isCharDevice(systemHandle(handle)));
    }
    if (got == 0) break;
    moved += got;
  }
  return HostStatus::done();
}

// The handle as the put-back of a torn write sees it. Only a disk file has a size, and only it
// is synced: FlushFileBuffers writes its bytes to the device, as DOS's close writes its buffers
// to the disk. The positioned transfers put the file pointer back where it stood.
class WindowsChannelHost::File final : public WriteTarget {
 public:
  File(WindowsChannelHost& host, HANDLE handle)
      : host_(host), handle_(handle), type_(::GetFileType(handle)) {}

  bool sizeAndPointer(std::int64_t& size, std::int64_t& pointer) override {
    LARGE_INTEGER length{};
    LARGE_INTEGER here{};
    if (type_ != FILE_TYPE_DISK || !::GetFileSizeEx(handle_, &length) ||
        !::SetFilePointerEx(handle_, LARGE_INTEGER{}, &here, FILE_CURRENT)) {
      return false;
    }
    size = length.QuadPart;
    pointer = here.QuadPart;
    return true;
  }
  std::size_t readAt(std::int64_t offset, char* bytes, std::size_t count) override {
    return atOffset(offset, [&](DWORD& moved) {
      return ::ReadFile(handle_, bytes, limited(count), &moved, nullptr);
    });
  }
  std::size_t writeAt(std::int64_t offset, const char* bytes, std::size_t count) override {
    return atOffset(offset, [&](DWORD& moved) {
      return ::WriteFile(handle_, bytes, limited(count), &moved, nullptr);
    });
  }
  WriteStep write(const char* bytes, std::size_t count) override {
    DWORD put = 0;
    if (::WriteFile(handle_, bytes, limited(count), &put, nullptr)) return WriteStep::took(put);
    return failed();
  }
  WriteStep sync() override {
    if (type_ != FILE_TYPE_DISK || ::FlushFileBuffers(handle_)) return WriteStep::took(0);
    return failed();
  }

 private:
  static DWORD limited(std::size_t count) {
    return static_cast<DWORD>(std::min<std::size_t>(count, MAXDWORD));
  }
  // The transfer at the offset, the file pointer put back after it: the bytes moved.
  template <typename Transfer>
  std::size_t atOffset(std::int64_t offset, Transfer transfer) {
    LARGE_INTEGER here{};
    if (!::SetFilePointerEx(handle_, LARGE_INTEGER{}, &here, FILE_CURRENT) ||
        !seekTo(handle_, offset)) {
      return 0;
    }
    DWORD moved = 0;
    if (!transfer(moved)) moved = 0;
    seekTo(handle_, here.QuadPart);
    return moved;
  }
  WriteStep failed() {
    const DWORD error = ::GetLastError();
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return WriteStep::full();
    return WriteStep::failed(host_.failure(error, type_ == FILE_TYPE_CHAR));
  }

  WindowsChannelHost& host_;
  HANDLE handle_;
  DWORD type_;
};

HostStatus WindowsChannelHost::write(HostHandle handle, const char* bytes, std::size_t count,
                                     std::size_t& moved) {
  File file(*this, systemHandle(handle));
  return writeKeepingTheSiteWhole(file, bytes, count, moved);
}

HostStatus WindowsChannelHost::deviceInfo(HostHandle handle, DeviceInfo& info) {
  const DWORD type = ::GetFileType(systemHandle(handle));
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
    return failure(::GetLastError());
  }
  info.isCharDevice = type != FILE_TYPE_DISK;
  DWORD mode = 0;
  info.isConsoleOutput = info.isCharDevice && ::GetConsoleMode(systemHandle(handle), &mode);
  return HostStatus::done();
}

HostStatus WindowsChannelHost::openSerialPort(int port, HostHandle& handle) {
  const wchar_t* path = port == 1 ? L"\\\\.\\COM1" : L"\\\\.\\COM2";
  HANDLE opened = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE)
    return HostStatus::failed(DOS_PATH_NOT_FOUND, "no serial port");
  makeNonBlockingIfSerial(opened);
  handle = hostHandle(opened);
  return HostStatus::done();
}

}  // namespace korvalix
