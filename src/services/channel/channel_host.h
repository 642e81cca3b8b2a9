#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "services/channel/canonical_path.h"
#include "services/run_error.h"
#include "services/text.h"

namespace korvalix {

// DOS error codes of the handle services, as the channel's rules read them.
inline constexpr std::uint8_t DOS_INVALID_FUNCTION = 0x01;  // any condition with no rule of its own
inline constexpr std::uint8_t DOS_FILE_NOT_FOUND = 0x02;
inline constexpr std::uint8_t DOS_PATH_NOT_FOUND = 0x03;
inline constexpr std::uint8_t DOS_NO_HANDLE_LEFT = 0x04;
inline constexpr std::uint8_t DOS_ACCESS_DENIED = 0x05;
inline constexpr std::uint8_t DOS_INVALID_DRIVE = 0x0F;

// Extended error codes (function 59h) that the rules look at.
inline constexpr std::uint8_t EXTENDED_SHARING_VIOLATION = 0x20;
inline constexpr std::uint8_t EXTENDED_LOCK_VIOLATION = 0x21;
inline constexpr std::uint8_t EXTENDED_DIRECTORY_FULL = 0x52;

// Critical error codes (what DOS hands the critical-error handler).
inline constexpr std::uint8_t CRITICAL_WRITE_PROTECT = 0x00;
inline constexpr std::uint8_t CRITICAL_BAD_UNIT = 0x01;
inline constexpr std::uint8_t CRITICAL_NOT_READY = 0x02;
inline constexpr std::uint8_t CRITICAL_MEDIA_TYPE = 0x07;
inline constexpr std::uint8_t CRITICAL_OUT_OF_PAPER = 0x09;
inline constexpr std::uint8_t CRITICAL_WRITE_FAULT = 0x0A;
inline constexpr std::uint8_t CRITICAL_GENERAL_FAILURE = 0x0C;

// Drive numbers count from 1 (A:). C: is the one drive of a host that has no drives of its own.
inline constexpr int DRIVE_C = 3;

// The result of one host call: done, failed with a DOS error code, or stopped by a critical
// error (which DOS would have passed to the critical-error handler).
struct HostStatus {
  enum class Kind : std::uint8_t { Done, Failed, Critical };

  Kind kind = Kind::Done;
  std::uint8_t code = 0;      // the DOS error code, or the critical error code
  bool onCharDevice = false;  // a critical error on a character device, not a disk
  HostDetail hostDetail;      // the host's own error text, for debugging

  static HostStatus done() { return {}; }
  static HostStatus failed(std::uint8_t dosCode, HostDetail detail = {}) {
    return {Kind::Failed, dosCode, false, detail};
  }
  static HostStatus critical(std::uint8_t criticalCode, bool charDevice = false,
                             HostDetail detail = {}) {
    return {Kind::Critical, criticalCode, charDevice, detail};
  }

  bool ok() const { return kind == Kind::Done; }
  bool isCritical() const { return kind == Kind::Critical; }
  bool failedWith(std::uint8_t dosCode) const { return kind == Kind::Failed && code == dosCode; }
};

using HostHandle = std::intptr_t;
// No handle: what create returns for a file that already exists.
inline constexpr HostHandle NO_HOST_HANDLE = -1;

enum class HostAccess : std::uint8_t { Read, Write, ReadWrite };

// What function 44h, subfunction 00h, reports about a handle.
struct DeviceInfo {
  bool isCharDevice = false;
  bool isConsoleOutput = false;
};

// What the file channel needs from its host: DOS's drive and handle services, one operation
// each. Every host implements the handle services; the other operations have defaults that fit
// a host with one drive, C:, whose current directory is its root, whose handles are all disk
// files, with no serial ports and nothing to do after a critical error.
class ChannelHost {
 public:
  virtual ~ChannelHost() = default;

  // Handle services. open and create take the full path that the name rules formed, as DOS's
  // functions 3Dh and 3Ch do; the host finds it in its own file system. open never creates a
  // file and never blocks; create makes a new empty file and never truncates an existing one;
  // close releases the handle whatever it returns.
  virtual HostStatus open(const CanonicalPath& path, HostAccess access, HostHandle& handle) = 0;
  virtual HostStatus create(const CanonicalPath& path, HostHandle& handle) = 0;
  virtual HostStatus close(HostHandle handle) = 0;
  virtual HostStatus seek(HostHandle handle, std::uint32_t offset) = 0;
  // read and write move up to count bytes and set moved to the number moved. A write to a disk
  // file is on the device when it returns: a sync that fails is the write's failure. When the
  // system cuts a write inside the file short, or fails it or its sync, the host reads back the
  // bytes the write was replacing and restores those it changed, where the system allows, so
  // that a site is never left half rewritten (writeKeepingTheSiteWhole). (The DOS host makes
  // each transfer one DOS call and keeps what DOS wrote; DOS's close writes its buffers to the
  // disk.)
  virtual HostStatus read(HostHandle handle, char* bytes, std::size_t count,
                          std::size_t& moved) = 0;
  virtual HostStatus write(HostHandle handle, const char* bytes, std::size_t count,
                           std::size_t& moved) = 0;
  // The extended error of the last failed call (function 59h).
  virtual std::uint8_t extendedError() = 0;

  // Function 44h, subfunction 00h. By default every handle is a disk file.
  virtual HostStatus deviceInfo(HostHandle handle, DeviceInfo& info) {
    (void)handle;
    info = DeviceInfo{};
    return HostStatus::done();
  }
  // Switches a character device to raw transfer (function 44h, subfunction 01h). By default
  // every transfer is raw already.
  virtual HostStatus setRawTransfer(HostHandle handle) {
    (void)handle;
    return HostStatus::done();
  }
  // Opens the serial port of the device word COM1: or COM2: (port 1 or 2) without blocking. By
  // default there is no serial port.
  virtual HostStatus openSerialPort(int port, HostHandle& handle) {
    (void)port;
    (void)handle;
    return HostStatus::failed(DOS_PATH_NOT_FOUND, "no serial port");
  }

  // Drives: the current drive (function 19h), whether a drive exists (function 36h), and a
  // drive's current directory as components below its root, as the host names them (function
  // 47h). Each fails when the host has no answer, or stops with a critical error (a drive that
  // is not ready).
  virtual HostStatus currentDrive(int& drive) {
    drive = DRIVE_C;
    return HostStatus::done();
  }
  virtual HostStatus checkDrive(int drive) {
    return drive == DRIVE_C ? HostStatus::done() : HostStatus::failed(DOS_INVALID_DRIVE);
  }
  virtual HostStatus currentDirectory(int drive, std::vector<Text>& components) {
    components.clear();
    return drive == DRIVE_C ? HostStatus::done() : HostStatus::failed(DOS_INVALID_DRIVE);
  }
  // Whether a drive's current directory counts toward the longest path. It does where open and
  // create hand the full path to the system as it stands, as DOS's do; a host that resolves the
  // path one component at a time names its own directories at any length, and only what the
  // name adds counts there.
  virtual bool countsCurrentDirectory() const { return true; }

  // Steps of the critical-error handler. resetDisks writes out what the host holds for the
  // disks (function 0Dh). settleAfterCriticalError runs once the handler has asked for the
  // extended error: what the host needs to be usable again (on DOS a call of function 30h, and
  // the close of a handle whose close the error stopped).
  virtual void resetDisks() {}
  virtual void settleAfterCriticalError() {}
};

// The components of a path divided by separator, empty ones skipped: how a host's
// currentDirectory splits the directory that its system names.
inline std::vector<Text> splitPath(std::string_view path, char separator) {
  std::vector<Text> components;
  while (!path.empty()) {
    const std::size_t at = path.find(separator);
    if (at != 0) components.emplace_back(path.substr(0, at));
    if (at == std::string_view::npos) break;
    path.remove_prefix(at + 1);
  }
  return components;
}

}  // namespace korvalix
