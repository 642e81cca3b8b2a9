#pragma once

#include <cstddef>
#include <cstdint>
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

// The outcome of one host call: done, failed with a DOS error code, or stopped by a critical
// error (which DOS would have taken to the critical-error handler).
struct HostStatus {
  enum class Kind : std::uint8_t { Done, Failed, Critical };

  Kind kind = Kind::Done;
  std::uint8_t code = 0;      // the DOS error code, or the critical error code
  bool onCharDevice = false;  // a critical error met on a character device, not a disk
  HostDetail hostDetail;      // the host's own words, for debugging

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
// No handle: what create hands back for a file that turned out to be there already.
inline constexpr HostHandle NO_HOST_HANDLE = -1;

enum class HostAccess : std::uint8_t { Read, Write, ReadWrite };

// What function 44h, subfunction 00h, tells of a handle.
struct DeviceInfo {
  bool isCharDevice = false;
  bool isConsoleOutput = false;
};

// What the file channel needs of its host: the DOS drive and handle services as operations.
class ChannelHost {
 public:
  virtual ~ChannelHost() = default;

  // Drives. Numbers count from 1 (A:). currentDirectory gives the drive's current directory
  // as components below its root, as the host names them; false when it cannot be had.
  virtual int currentDrive() = 0;
  virtual bool driveExists(int drive) = 0;
  virtual bool currentDirectory(int drive, std::vector<Text>& components) = 0;
  // How the last of those three queries came out: done, or abandoned by a critical error (a
  // drive that is not ready), whose answer is not to be gone by. Only DOS's drives meet one.
  virtual HostStatus lastDriveQuery() { return HostStatus::done(); }
  // Whether a drive's current directory counts toward the longest path: it does where the host
  // is handed the full path as it stands (DOS); a host that finds the path step by step names
  // its own folders at any length, and only what the name adds counts there.
  virtual bool countsCurrentDirectory() const { return false; }

  // Handle services. open and create take the full path that the name rules formed, as DOS's
  // functions 3Dh and 3Ch do; a host finds it in its own file system as it must. open never
  // creates and never blocks; create makes a new empty file and never truncates one that is
  // there; close lets go of the handle whatever it reports.
  virtual HostStatus open(const CanonicalPath& path, HostAccess access, HostHandle& handle) = 0;
  virtual HostStatus create(const CanonicalPath& path, HostHandle& handle) = 0;
  virtual HostStatus close(HostHandle handle) = 0;
  virtual HostStatus seek(HostHandle handle, std::uint32_t offset) = 0;
  // read and write move up to count bytes; moved says how many they did. A write inside the
  // file that the system cuts short, or that fails, has the bytes it was replacing read back and
  // those it changed put back, where the system lets it, so that a site is never left half
  // rewritten. (The DOS host hands DOS each transfer as one call, and keeps what DOS wrote.)
  virtual HostStatus read(HostHandle handle, char* bytes, std::size_t count,
                          std::size_t& moved) = 0;
  virtual HostStatus write(HostHandle handle, const char* bytes, std::size_t count,
                           std::size_t& moved) = 0;
  virtual HostStatus deviceInfo(HostHandle handle, DeviceInfo& info) = 0;
  virtual HostStatus setRawTransfer(HostHandle handle) = 0;
  // The extended error of the last failed call (function 59h).
  virtual std::uint8_t extendedError() = 0;
  // Writes out what the host holds for the disks (function 0Dh).
  virtual void resetDisks() = 0;
  // After the critical-error handler has taken an error and asked for the extended error: what
  // the host needs to be sound again (on DOS a call of function 30h, and the close of a handle
  // whose close the error abandoned). Most hosts need nothing.
  virtual void settleAfterCriticalError() {}

  // The serial ports of the device words COM1: and COM2: (port 1 or 2), opened without blocking.
  virtual HostStatus openSerialPort(int port, HostHandle& handle) = 0;
};

}  // namespace korvalix
