#pragma once

#include <cstdint>
#include <exception>

namespace korvalix {

// High byte: the message group; low byte: the number within it.
using MessageCode = std::uint16_t;

// The ordinary run-time errors that the services raise.
inline constexpr MessageCode OUT_OF_MEMORY = 7;
inline constexpr MessageCode OUT_OF_STRING_SPACE = 14;
inline constexpr MessageCode DEVICE_TIMEOUT = 24;
inline constexpr MessageCode DEVICE_FAULT = 25;
inline constexpr MessageCode OUT_OF_PAPER = 27;
inline constexpr MessageCode BAD_FILE_NAME_OR_NUMBER = 52;
inline constexpr MessageCode FILE_NOT_FOUND = 53;
inline constexpr MessageCode BAD_FILE_MODE = 54;
inline constexpr MessageCode FILE_ALREADY_OPEN = 55;
inline constexpr MessageCode DEVICE_IO_ERROR = 57;
inline constexpr MessageCode DISK_FULL = 61;
inline constexpr MessageCode INPUT_PAST_END_OF_FILE = 62;
inline constexpr MessageCode BAD_RECORD_NUMBER = 63;
inline constexpr MessageCode BAD_FILE_NAME = 64;
inline constexpr MessageCode TOO_MANY_FILES = 67;
inline constexpr MessageCode DEVICE_UNAVAILABLE = 68;
inline constexpr MessageCode PERMISSION_DENIED = 70;
inline constexpr MessageCode DISK_NOT_READY = 71;
inline constexpr MessageCode DISK_MEDIA_ERROR = 72;
inline constexpr MessageCode FEATURE_UNAVAILABLE = 73;
inline constexpr MessageCode PATH_FILE_ACCESS_ERROR = 75;
inline constexpr MessageCode PATH_NOT_FOUND = 76;
inline constexpr MessageCode FEATURE_REMOVED = 80;

// A failure of a service. The failing operation has been abandoned where it raised; what it had
// done before stays done. The host's own words, when there are any, ride along for debugging
// only: the report prints the message table's text and nothing else.
class RunError : public std::exception {
 public:
  explicit RunError(MessageCode code, const char* hostDetail = nullptr) noexcept
      : code_(code), hostDetail_(hostDetail) {}

  MessageCode code() const noexcept { return code_; }
  // Ordinary errors (1 to 255) can be trapped and are reported with their location.
  bool isOrdinary() const noexcept { return code_ >= 1 && code_ <= 255; }
  const char* hostDetail() const noexcept { return hostDetail_; }
  const char* what() const noexcept override {
    return hostDetail_ != nullptr ? hostDetail_ : "run-time error";
  }

 private:
  MessageCode code_;
  const char* hostDetail_;
};

// How every service reports a failure: it never returns.
[[noreturn]] inline void raiseRunError(MessageCode code, const char* hostDetail = nullptr) {
  throw RunError(code, hostDetail);
}

}  // namespace korvalix
