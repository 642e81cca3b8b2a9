#include "services/channel/channel.h"

#include <algorithm>

#include "services/run_error.h"

namespace korvalix {

namespace {

bool validNumber(int number) { return number >= 1 && number <= 255; }

}  // namespace

std::uint16_t criticalRunError(std::uint8_t criticalCode, bool onCharDevice,
                               bool sharingOrLockViolation) {
  if (sharingOrLockViolation) return PERMISSION_DENIED;
  switch (criticalCode) {
    case CRITICAL_WRITE_PROTECT:
      return PERMISSION_DENIED;
    case CRITICAL_BAD_UNIT:
      return DEVICE_UNAVAILABLE;
    case CRITICAL_OUT_OF_PAPER:
      return OUT_OF_PAPER;
    case CRITICAL_WRITE_FAULT:
      return DEVICE_FAULT;
    case CRITICAL_NOT_READY:
      return onCharDevice ? DEVICE_TIMEOUT : DISK_NOT_READY;
    case CRITICAL_MEDIA_TYPE:
      if (!onCharDevice) return DISK_MEDIA_ERROR;
      break;
    default:
      break;
  }
  return DEVICE_IO_ERROR;
}

const BinaryChannel* ChannelService::channel(int number) const {
  if (!validNumber(number) || !registry_[number]) return nullptr;
  return &*registry_[number];
}

BinaryChannel* ChannelService::findOpen(int number) {
  if (!validNumber(number) || !registry_[number]) return nullptr;
  return &*registry_[number];
}

void ChannelService::freeNumber(int number) {
  if (validNumber(number)) registry_[number].reset();
}

void ChannelService::checkNumberFree(int number) const {
  if (channel(number) != nullptr) raiseRunError(FILE_ALREADY_OPEN);
}

// The critical-error handler: the call that met the error is abandoned, the handle or channel
// that was being let go of is let go of, and the operation ends with the RunError of the table.
// The host never asks the user whether to retry.
void ChannelService::criticalErrorHandler(const HostStatus& status, Closing closing, int number) {
  if (status.code == CRITICAL_WRITE_PROTECT) host_.resetDisks();
  bool sharing = false;
  if (dosMajor_ >= 3) {
    const std::uint8_t extended = host_.extendedError();
    sharing = extended == EXTENDED_SHARING_VIOLATION || extended == EXTENDED_LOCK_VIOLATION;
  }
  // The host's close has let go of the handle already; what is left is the channel's number.
  if (closing == Closing::Channel) freeNumber(number);
  raiseRunError(criticalRunError(status.code, status.onCharDevice, sharing), status.hostDetail);
}

void ChannelService::checkCritical(const HostStatus& status, Closing closing, int number) {
  if (status.isCritical()) criticalErrorHandler(status, closing, number);
}

// Access denied: a sharing or lock violation is 70, anything else 75.
void ChannelService::raiseAccessDenied(const HostDetail& detail) {
  if (dosMajor_ >= 3) {
    const std::uint8_t extended = host_.extendedError();
    if (extended == EXTENDED_SHARING_VIOLATION || extended == EXTENDED_LOCK_VIOLATION) {
      raiseRunError(PERMISSION_DENIED, detail);
    }
  }
  raiseRunError(PATH_FILE_ACCESS_ERROR, detail);
}

void ChannelService::openForReading(int number, const Text& name) {
  if (!validNumber(number)) raiseRunError(BAD_FILE_NAME_OR_NUMBER);
  // Read access needs DOS 3.0 or later.
  if (dosMajor_ < 3) raiseRunError(FEATURE_UNAVAILABLE);
  const CanonicalName canonical = canonicalizeName(name, host_);
  checkNumberFree(number);
  if (canonical.isDevice) {
    openDevice(number, canonical.device, OPEN_READING_MODE);
    return;
  }
  HostHandle handle = -1;
  const HostStatus opened = host_.open(canonical.path, HostAccess::Read, handle);
  if (!opened.ok()) {
    checkCritical(opened);
    switch (opened.code) {
      case DOS_PATH_NOT_FOUND:
        raiseRunError(PATH_NOT_FOUND, opened.hostDetail);
      case DOS_NO_HANDLE_LEFT:
        raiseRunError(TOO_MANY_FILES, opened.hostDetail);
      case DOS_ACCESS_DENIED:
        raiseAccessDenied(opened.hostDetail);
      default:
        raiseRunError(FILE_NOT_FOUND, opened.hostDetail);
    }
  }
  makeChannel(number, handle, ChannelMode::Reading, GrantedAccess::ReadOnly);
}

void ChannelService::openForUpdate(int number, const Text& name, MissingFile missing) {
  if (!validNumber(number)) raiseRunError(BAD_FILE_NAME_OR_NUMBER);
  const CanonicalName canonical = canonicalizeName(name, host_);
  checkNumberFree(number);
  if (canonical.isDevice) {
    openDevice(number, canonical.device, OPEN_BYTE_MODE);
    return;
  }
  HostHandle handle = -1;
  GrantedAccess granted = GrantedAccess::ReadWrite;
  openUpdateHandle(canonical.path, missing, handle, granted);
  makeChannel(number, handle, ChannelMode::Byte, granted);
}

// Read-write, else write-only, else read-only; a missing file is created empty once, and the
// open made again, unless the caller refuses that.
void ChannelService::openUpdateHandle(const CanonicalPath& path, MissingFile missing,
                                      HostHandle& handle, GrantedAccess& granted) {
  constexpr HostAccess ACCESS_TRIES[] = {HostAccess::ReadWrite, HostAccess::Write,
                                         HostAccess::Read};
  constexpr GrantedAccess GRANTS[] = {GrantedAccess::ReadWrite, GrantedAccess::WriteOnly,
                                      GrantedAccess::ReadOnly};
  bool created = false;
  int attempt = 0;
  for (;;) {
    const HostStatus opened = host_.open(path, ACCESS_TRIES[attempt], handle);
    if (opened.ok()) {
      granted = GRANTS[attempt];
      return;
    }
    checkCritical(opened);
    if (opened.code == DOS_ACCESS_DENIED) {
      if (attempt < 2) {
        ++attempt;
        continue;
      }
      raiseAccessDenied(opened.hostDetail);
    }
    if (created) {
      raiseRunError(opened.code == DOS_FILE_NOT_FOUND ? FILE_NOT_FOUND : PATH_FILE_ACCESS_ERROR,
                    opened.hostDetail);
    }
    switch (opened.code) {
      case DOS_FILE_NOT_FOUND:
        if (missing == MissingFile::Refuse) raiseRunError(FILE_NOT_FOUND, opened.hostDetail);
        break;
      case DOS_PATH_NOT_FOUND:
        raiseRunError(PATH_NOT_FOUND, opened.hostDetail);
      case DOS_NO_HANDLE_LEFT:
        raiseRunError(TOO_MANY_FILES, opened.hostDetail);
      default:
        raiseRunError(PATH_FILE_ACCESS_ERROR, opened.hostDetail);
    }

    HostHandle fresh = -1;
    const HostStatus made = host_.create(path, fresh);
    if (!made.ok()) {
      checkCritical(made);
      if (made.code == DOS_FILE_NOT_FOUND) raiseRunError(FILE_NOT_FOUND, made.hostDetail);
      if (made.code == DOS_ACCESS_DENIED &&
          (dosMajor_ < 3 || host_.extendedError() == EXTENDED_DIRECTORY_FULL)) {
        raiseRunError(TOO_MANY_FILES, made.hostDetail);
      }
      raiseRunError(PATH_FILE_ACCESS_ERROR, made.hostDetail);
    }
    checkCritical(host_.close(fresh), Closing::NewHandle);
    created = true;
    attempt = 0;
  }
}

void ChannelService::openDevice(int number, DeviceWord device, std::uint16_t modeWord) {
  const bool reading = modeWord == OPEN_READING_MODE;
  switch (device) {
    case DeviceWord::KYBD: {
      if (!reading) raiseRunError(BAD_FILE_MODE);
      BinaryChannel keyboard;
      keyboard.number = static_cast<std::uint8_t>(number);
      keyboard.isCharDevice = true;
      keyboard.isKeyboard = true;
      registry_[number] = keyboard;
      return;
    }
    case DeviceWord::COM1:
    case DeviceWord::COM2: {
      HostHandle handle = -1;
      const HostStatus opened = host_.openSerialPort(device == DeviceWord::COM1 ? 1 : 2, handle);
      if (!opened.ok()) {
        checkCritical(opened);
        raiseRunError(DEVICE_UNAVAILABLE, opened.hostDetail);
      }
      if (!reading) {
        checkCritical(host_.close(handle), Closing::NewHandle);
        raiseRunError(BAD_FILE_MODE);
      }
      makeChannel(number, handle, ChannelMode::Reading, GrantedAccess::ReadOnly);
      return;
    }
    case DeviceWord::PIPE:
      raiseRunError(FEATURE_REMOVED);
    default:
      raiseRunError(BAD_FILE_MODE);
  }
}

// Takes stock of what the handle is; a character device is switched to raw transfer. When that
// fails the handle is let go of and no channel is made.
void ChannelService::makeChannel(int number, HostHandle handle, ChannelMode mode,
                                 GrantedAccess granted) {
  DeviceInfo info;
  HostStatus status = host_.deviceInfo(handle, info);
  if (status.ok() && info.isCharDevice) status = host_.setRawTransfer(handle);
  if (!status.ok()) {
    const HostStatus closed = host_.close(handle);
    checkCritical(status);
    checkCritical(closed);
    raiseRunError(DEVICE_IO_ERROR, status.hostDetail);
  }
  BinaryChannel channel;
  channel.number = static_cast<std::uint8_t>(number);
  channel.handle = handle;
  channel.mode = mode;
  channel.grantedAccess = granted;
  channel.isCharDevice = info.isCharDevice;
  channel.isConsoleOutput = info.isCharDevice && info.isConsoleOutput;
  registry_[number] = channel;
}

BinaryChannel& ChannelService::transferChannel(int number, std::int32_t position) {
  if (position < 1) raiseRunError(BAD_RECORD_NUMBER);
  BinaryChannel* channel = findOpen(number);
  if (channel == nullptr) raiseRunError(BAD_FILE_NAME_OR_NUMBER);
  if (channel->mode == ChannelMode::Reading) raiseRunError(BAD_FILE_MODE);
  return *channel;
}

// Moves the host's file pointer to the position unless it stands there already; a character
// device is never positioned. Then one transfer; a failure ends the operation with its RunError.
template <typename Transfer>
std::size_t ChannelService::transfer(BinaryChannel& channel, std::int32_t position,
                                     std::size_t count, Transfer move) {
  const std::int64_t wanted = static_cast<std::int64_t>(position) - 1;
  const bool placed = channel.offsetValid && channel.trackedOffset == wanted;
  channel.offsetValid = false;
  if (!channel.isCharDevice && !placed) {
    channel.trackedOffset = wanted;
    const HostStatus sought = host_.seek(channel.handle, static_cast<std::uint32_t>(wanted));
    if (!sought.ok()) {
      checkCritical(sought);
      raiseRunError(BAD_RECORD_NUMBER, sought.hostDetail);
    }
  }
  std::size_t moved = 0;
  const HostStatus status = move(moved);
  if (!status.ok()) {
    checkCritical(status);
    if (channel.isCharDevice) raiseRunError(DEVICE_IO_ERROR, status.hostDetail);
    raiseAccessDenied(status.hostDetail);
  }
  moved = std::min(moved, count);
  channel.trackedOffset += static_cast<std::int64_t>(moved);
  channel.offsetValid = true;
  return moved;
}

void ChannelService::readAt(int number, std::int32_t position, Text& text) {
  BinaryChannel& channel = transferChannel(number, position);
  if (text.empty()) return;
  const std::size_t moved = transfer(channel, position, text.size(), [&](std::size_t& count) {
    return host_.read(channel.handle, text.data(), text.size(), count);
  });
  // What the file did not supply reads as 00h bytes.
  std::fill(text.begin() + static_cast<std::ptrdiff_t>(moved), text.end(), '\0');
}

void ChannelService::writeAt(int number, std::int32_t position, const Text& text) {
  BinaryChannel& channel = transferChannel(number, position);
  if (text.empty()) return;
  const std::size_t moved = transfer(channel, position, text.size(), [&](std::size_t& count) {
    return host_.write(channel.handle, text.data(), text.size(), count);
  });
  // The console output device counts a write one byte short as complete.
  const bool complete =
      moved == text.size() || (channel.isConsoleOutput && moved + 1 == text.size());
  if (!complete) closeAfterShortWrite(channel);
}

// A short write closes the channel, its close's result not looked at, and then raises 61 (57 on
// a character device). What the host did write stays written.
void ChannelService::closeAfterShortWrite(BinaryChannel& channel) {
  const int number = channel.number;
  const bool charDevice = channel.isCharDevice;
  const HostStatus closed = host_.close(channel.handle);
  checkCritical(closed, Closing::Channel, number);
  freeNumber(number);
  raiseRunError(charDevice ? DEVICE_IO_ERROR : DISK_FULL);
}

void ChannelService::closeChannel(int number) {
  BinaryChannel* channel = findOpen(number);
  if (channel == nullptr) return;
  const bool charDevice = channel->isCharDevice;
  if (channel->isKeyboard) {
    freeNumber(number);
    return;
  }
  const HostStatus closed = host_.close(channel->handle);
  checkCritical(closed, Closing::Channel, number);
  freeNumber(number);
  if (!closed.ok()) {
    if (charDevice) raiseRunError(DEVICE_IO_ERROR, closed.hostDetail);
    raiseAccessDenied(closed.hostDetail);
  }
}

void ChannelService::closeAllChannels() {
  for (int number = 1; number <= 255; ++number) closeChannel(number);
}

}  // namespace korvalix
