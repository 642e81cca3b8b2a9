#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "services/channel/canonical_name.h"
#include "services/channel/channel_host.h"
#include "services/text.h"

namespace korvalix {

enum class ChannelMode : std::uint8_t { Reading, Byte };
enum class GrantedAccess : std::uint8_t { ReadWrite, WriteOnly, ReadOnly };

// One open channel.
struct BinaryChannel {
  std::uint8_t number = 0;
  HostHandle handle = -1;
  ChannelMode mode = ChannelMode::Reading;
  GrantedAccess grantedAccess = GrantedAccess::ReadOnly;
  bool isCharDevice = false;
  bool isConsoleOutput = false;
  bool isKeyboard = false;  // the KYBD: channel holds no host handle
  std::int64_t trackedOffset = 0;
  bool offsetValid = false;
};

// The mode words of the two opens: low byte the mode, high byte the access requested.
inline constexpr std::uint16_t OPEN_READING_MODE = 0x0101;
inline constexpr std::uint16_t OPEN_BYTE_MODE = 0x0020;

// What openForUpdate does when the file is not there: create it empty, or raise 53.
enum class MissingFile : std::uint8_t { Create, Refuse };

// The numbered file channels of the run. Every failure is raised as a RunError.
class ChannelService {
 public:
  ChannelService(ChannelHost& host, int dosMajorVersion)
      : host_(host), dosMajor_(dosMajorVersion) {}

  void openForReading(int number, const Text& name);
  void openForUpdate(int number, const Text& name, MissingFile missing = MissingFile::Create);
  void readAt(int number, std::int32_t position, Text& text);
  void writeAt(int number, std::int32_t position, const Text& text);
  void closeChannel(int number);
  void closeAllChannels();

  // The open channel under a number, or nullptr.
  const BinaryChannel* channel(int number) const;

 private:
  enum class Closing : std::uint8_t { Nothing, NewHandle, Channel };

  BinaryChannel* findOpen(int number);
  BinaryChannel& transferChannel(int number, std::int32_t position);
  void checkNumberFree(int number) const;
  void openDevice(int number, DeviceWord device, std::uint16_t modeWord);
  void openUpdateHandle(const CanonicalPath& path, MissingFile missing, HostHandle& handle,
                        GrantedAccess& granted);
  void makeChannel(int number, HostHandle handle, ChannelMode mode, GrantedAccess granted);
  template <typename Transfer>
  std::size_t transfer(BinaryChannel& channel, std::int32_t position, std::size_t count,
                       Transfer move);
  [[noreturn]] void closeAfterShortWrite(BinaryChannel& channel);
  void freeNumber(int number);

  void checkCritical(const HostStatus& status, Closing closing = Closing::Nothing, int number = 0);
  [[noreturn]] void criticalErrorHandler(const HostStatus& status, Closing closing, int number);
  [[noreturn]] void raiseAccessDenied(const HostDetail& detail);

  ChannelHost& host_;
  int dosMajor_;
  std::array<std::optional<BinaryChannel>, 256> registry_{};
};

// The RunError that the critical-error handler raises for a critical error.
std::uint16_t criticalRunError(std::uint8_t criticalCode, bool onCharDevice,
                               bool sharingOrLockViolation);

}  // namespace korvalix
