#pragma once

#include <cstdint>
#include <optional>

#include "services/channel/canonical_name.h"
#include "services/channel/channel_host.h"
#include "services/run_error.h"
#include "services/text.h"

namespace korvalix {

enum class ChannelMode : std::uint8_t { Reading, Byte };
enum class GrantedAccess : std::uint8_t { ReadWrite, WriteOnly, ReadOnly };

// One open channel.
struct BinaryChannel {
  std::uint8_t number = 0;
  HostHandle handle = NO_HOST_HANDLE;
  ChannelMode mode = ChannelMode::Reading;
  GrantedAccess grantedAccess = GrantedAccess::ReadOnly;
  bool isCharDevice = false;
  bool isConsoleOutput = false;
  bool isKeyboard = false;  // the KYBD: channel holds no host handle
  std::int64_t trackedOffset = 0;
  bool offsetValid = false;
};

// What openForUpdate does when the file is not there: create it empty, or raise FILE_NOT_FOUND.
enum class MissingFile : std::uint8_t { Create, Refuse };

// The numbered file channels of the run. Every failure is raised as a RunError. A channel's
// record is allocated when it opens and freed when it closes, so the registry takes no memory
// while nothing is open.
class ChannelService {
 public:
  ChannelService(ChannelHost& host, int dosMajorVersion)
      : host_(host), dosMajor_(dosMajorVersion) {}
  // Frees the records; the program's end has closed the channels by then.
  ~ChannelService();
  ChannelService(const ChannelService&) = delete;
  ChannelService& operator=(const ChannelService&) = delete;

  void openForReading(int number, const Text& name);
  void openForUpdate(int number, const Text& name, MissingFile missing = MissingFile::Create);
  void readAt(int number, std::int32_t position, Text& text);
  void writeAt(int number, std::int32_t position, const Text& text);
  void closeChannel(int number);
  void closeAllChannels();

  // The open channel under a number, or nullptr.
  BinaryChannel* channel(int number) const;

 private:
  struct Record;

  std::optional<CanonicalPath> beginOpen(int number, const Text& name, ChannelMode mode);
  BinaryChannel& channelForTransfer(int number, std::int32_t position);
  void checkNumberFree(int number) const;
  void openDevice(int number, DeviceWord device, ChannelMode mode);
  HostStatus openWithFallbackAccess(const CanonicalPath& path, HostHandle& handle,
                                    GrantedAccess& granted);
  [[noreturn]] void raiseOpenFailure(const HostStatus& opened, MessageCode otherwise);
  void createEmpty(const CanonicalPath& path);
  BinaryChannel& makeChannel(int number, HostHandle handle, ChannelMode mode,
                             GrantedAccess granted);
  BinaryChannel& addRecord(int number, HostHandle handle);
  template <typename Transfer>
  std::size_t transfer(BinaryChannel& channel, std::int32_t position, std::size_t count,
                       Transfer move);
  [[noreturn]] void closeAfterShortWrite(BinaryChannel& channel);
  void freeNumber(int number);

  bool sharingOrLockViolation();
  void checkCritical(const HostStatus& status);
  [[noreturn]] void criticalErrorHandler(const HostStatus& status);
  [[noreturn]] void raiseAccessDenied(const HostDetail& detail);

  ChannelHost& host_;
  int dosMajor_;
  Record* first_ = nullptr;  // in the order of their numbers
};

// The RunError that the critical-error handler raises for a critical error.
std::uint16_t criticalRunError(std::uint8_t criticalCode, bool onCharDevice,
                               bool sharingOrLockViolation);

}  // namespace korvalix
