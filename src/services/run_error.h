#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// The host's own words about a failure, for debugging only. They are copied in, cut to what
// fits, so they stay valid as long as the value that holds them, whatever the host does next.
class HostDetail {
 public:
  static constexpr std::size_t CAPACITY = 47;

  constexpr HostDetail() = default;
  // Not explicit: a host's words are given as plain text.
  HostDetail(const char* text) noexcept {
    if (text == nullptr) return;
    present_ = true;
    while (length_ < CAPACITY && text[length_] != '\0') {
      text_[length_] = text[length_];
      ++length_;
    }
    text_[length_] = '\0';
  }

  // The words, or nullptr when the host gave none.
  const char* text() const noexcept { return present_ ? text_ : nullptr; }

 private:
  char text_[CAPACITY + 1] = {};
  std::size_t length_ = 0;
  bool present_ = false;
};

// A failure of a service, as a plain value. The failing operation has been abandoned where it
// raised; what it had done before stays done. The report prints the message table's text for
// the code and nothing of the host's words.
class RunError {
 public:
  constexpr RunError() = default;
  explicit RunError(MessageCode code, HostDetail hostDetail = {}) noexcept
      : code_(code), hostDetail_(hostDetail) {}

  MessageCode code() const noexcept { return code_; }
  // Ordinary errors (1 to 255) can be trapped and are reported with their location.
  bool isOrdinary() const noexcept { return code_ >= 1 && code_ <= 255; }
  const char* hostDetail() const noexcept { return hostDetail_.text(); }

 private:
  MessageCode code_ = 0;
  HostDetail hostDetail_;
};

// How every service reports a failure: control never comes back. It goes to the innermost
// trapRunError that is running, abandoning everything in between. Which way of raising the
// program uses is chosen when it is built (run_error_*.cpp); on some of them nothing between a
// raise and its trap is unwound, so no code may rely on a destructor running on that path: the
// state that must be put right (a channel's number, a trap's flags) is put right before raising.
[[noreturn]] void raiseRunError(const RunError& error);

[[noreturn]] inline void raiseRunError(MessageCode code, HostDetail hostDetail = {}) {
  raiseRunError(RunError(code, hostDetail));
}

// Runs body(context). True when it returned; false when it raised, with the error stored in
// `caught`. Running out of memory for a text counts as OUT_OF_STRING_SPACE.
bool trapRunError(void (*body)(void*), void* context, RunError& caught);

// The same for anything callable with no arguments.
template <typename Body>
bool trapRunError(Body&& body, RunError& caught) {
  using Callable = std::remove_reference_t<Body>;
  return trapRunError([](void* context) { (*static_cast<Callable*>(context))(); },
                      const_cast<void*>(static_cast<const void*>(&body)), caught);
}

}  // namespace korvalix
