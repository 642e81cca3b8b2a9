#include "services/channel/channel.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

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

struct ChannelService::Record {
  BinaryChannel channel;
  Record* next = nullptr;
};

ChannelService::~ChannelService() {
  while (first_ != nullptr) delete std::exchange(first_, first_->next);
}

BinaryChannel* ChannelService::channel(int number) const {
  for (Record* record = first_; record != nullptr; record = record->next) {
    if (record->channel.number == number) return &record->channel;
  }
  return nullptr;
}

// Adds the record of a channel that the host has just opened. When there is no memory for it,
// closes the handle and raises OUT_OF_MEMORY: no channel is made.
BinaryChannel& ChannelService::addRecord(int number, HostHandle handle) {
  Record* record = new (std::nothrow) Record;
  if (record == nullptr) {
    if (handle != NO_HOST_HANDLE) host_.close(handle);
    raiseRunError(OUT_OF_MEMORY);
  }
  record->channel.number = static_cast<std::uint8_t>(number);
  record->channel.handle = handle;
  Record** link = &first_;
  while (*link != nullptr && (*link)->channel.number < number) link = &(*link)->next;
  record->next = *link;
  *link = record;
  return record->channel;
}

void ChannelService::freeNumber(int number) {
  for (Record** link = &first_; *link != nullptr; link = &(*link)->next) {
    if ((*link)->channel.number == number) {
      delete std::exchange(*link, (*link)->next);
      return;
    }
  }
}

void ChannelService::checkNumberFree(int number) const {
  if (channel(number) != nullptr) raiseRunError(FILE_ALREADY_OPEN);
}

// Whether the system's extended error is a sharing or lock violation; before DOS 3.0 there is
// no extended error to ask for.
bool ChannelService::sharingOrLockViolation() {
  if (dosMajor_ < 3) return false;
  const std::uint8_t extended = host_.extendedError();
  return extended == EXTENDED_SHARING_VIOLATION || extended == EXTENDED_LOCK_VIOLATION;
}

// The critical-error handler: the call that met the error is abandoned, and the operation ends
// with the RunError of the table; the host never asks the user whether to retry. A handle or
// channel that was being closed when the error came is closed already: the host's close
// releases the handle whatever it returns, and a channel's number is freed before its handle is
// closed.
void ChannelService::criticalErrorHandler(const HostStatus& status) {
  if (status.code == CRITICAL_WRITE_PROTECT) host_.resetDisks();
  const bool sharing = sharingOrLockViolation();
  host_.settleAfterCriticalError();
  raiseRunError(criticalRunError(status.code, status.onCharDevice, sharing), status.hostDetail);
}

void ChannelService::checkCritical(const HostStatus& status) {
  if (status.isCritical()) criticalErrorHandler(status);
}

// The access-denied rule: a sharing or lock violation is 70, anything else 75.
void ChannelService::raiseAccessDenied(const HostDetail& detail) {
  raiseRunError(sharingOrLockViolation() ? PERMISSION_DENIED : PATH_FILE_ACCESS_ERROR, detail);
}

// The steps that both opens begin with: the number, the DOS version for an open that requests an
// access, the name rules, the number not in use; a device word opens its device here. Returns
// the full path to open, or nothing when a device was opened.
std::optional<CanonicalPath> ChannelService::beginOpen(int number, const Text& name,
                                                       ChannelMode mode) {
  if (!validNumber(number)) raiseRunError(BAD_FILE_NAME_OR_NUMBER);
  // Read access needs DOS 3.0 or later.
  if (mode == ChannelMode::Reading && dosMajor_ < 3) raiseRunError(FEATURE_UNAVAILABLE);
  CanonicalName canonical = canonicalizeName(name, host_);
  checkCritical(canonical.driveQuery);
  checkNumberFree(number);
  if (canonical.isDevice) {
    openDevice(number, canonical.device, mode);
    return std::nullopt;
  }
  return std::move(canonical.path);
}

void ChannelService::openForReading(int number, const Text& name) {
  const std::optional<CanonicalPath> path = beginOpen(number, name, ChannelMode::Reading);
  if (!path) return;
  HostHandle handle = NO_HOST_HANDLE;
  const HostStatus opened = host_.open(*path, HostAccess::Read, handle);
  if (!opened.ok()) {
    checkCritical(opened);
    raiseOpenFailure(opened, FILE_NOT_FOUND);
  }
  makeChannel(number, handle, ChannelMode::Reading, GrantedAccess::ReadOnly);
}

// The open in byte mode, with the first access the system allows. A missing file is created
// empty, unless the caller refuses that, and opened again.
void ChannelService::openForUpdate(int number, const Text& name, MissingFile missing) {
  const std::optional<CanonicalPath> path = beginOpen(number, name, ChannelMode::Byte);
  if (!path) return;
  HostHandle handle = NO_HOST_HANDLE;
  GrantedAccess granted = GrantedAccess::ReadWrite;
  HostStatus opened = openWithFallbackAccess(*path, handle, granted);
  if (opened.failedWith(DOS_FILE_NOT_FOUND) && missing == MissingFile::Create) {
    createEmpty(*path);
    opened = openWithFallbackAccess(*path, handle, granted);
    if (!opened.ok()) {
      raiseRunError(opened.code == DOS_FILE_NOT_FOUND ? FILE_NOT_FOUND : PATH_FILE_ACCESS_ERROR,
                    opened.hostDetail);
    }
  }
  if (!opened.ok()) raiseOpenFailure(opened, PATH_FILE_ACCESS_ERROR);
  makeChannel(number, handle, ChannelMode::Byte, granted);
}

// Read-write, else write-only, else read-only: the first access the system allows. When every
// access is denied, raises by the access-denied rule; returns any other failure.
HostStatus ChannelService::openWithFallbackAccess(const CanonicalPath& path, HostHandle& handle,
                                                  GrantedAccess& granted) {
  constexpr struct {
    HostAccess access;
    GrantedAccess granted;
  } ACCESS_ORDER[] = {{HostAccess::ReadWrite, GrantedAccess::ReadWrite},
                      {HostAccess::Write, GrantedAccess::WriteOnly},
                      {HostAccess::Read, GrantedAccess::ReadOnly}};
  HostStatus opened;
  for (const auto& attempt : ACCESS_ORDER) {
    opened = host_.open(path, attempt.access, handle);
    if (opened.ok()) {
      granted = attempt.granted;
      return opened;
    }
    checkCritical(opened);
    if (!opened.failedWith(DOS_ACCESS_DENIED)) return opened;
  }
  raiseAccessDenied(opened.hostDetail);
}

// Raises the RunError of a failed open by its DOS error code; a code with no rule of its own
// raises `otherwise`.
void ChannelService::raiseOpenFailure(const HostStatus& opened, MessageCode otherwise) {
  switch (opened.code) {
    case DOS_FILE_NOT_FOUND:
      raiseRunError(FILE_NOT_FOUND, opened.hostDetail);
    case DOS_PATH_NOT_FOUND:
      raiseRunError(PATH_NOT_FOUND, opened.hostDetail);
    case DOS_NO_HANDLE_LEFT:
      raiseRunError(TOO_MANY_FILES, opened.hostDetail);
    case DOS_ACCESS_DENIED:
      raiseAccessDenied(opened.hostDetail);
    default:
      raiseRunError(otherwise, opened.hostDetail);
  }
}

// Creates the file, empty, and closes its new handle at once.
void ChannelService::createEmpty(const CanonicalPath& path) {
  HostHandle fresh = NO_HOST_HANDLE;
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
  checkCritical(host_.close(fresh));
}

void ChannelService::openDevice(int number, DeviceWord device, ChannelMode mode) {
  const bool reading = mode == ChannelMode::Reading;
  switch (device) {
    case DeviceWord::KYBD: {
      if (!reading) raiseRunError(BAD_FILE_MODE);
      BinaryChannel& keyboard = addRecord(number, NO_HOST_HANDLE);
      keyboard.isCharDevice = true;
      keyboard.isKeyboard = true;
      return;
    }
    case DeviceWord::COM1:
    case DeviceWord::COM2: {
      HostHandle handle = NO_HOST_HANDLE;
      const HostStatus opened = host_.openSerialPort(device == DeviceWord::COM1 ? 1 : 2, handle);
      if (!opened.ok()) {
        checkCritical(opened);
        raiseRunError(DEVICE_UNAVAILABLE, opened.hostDetail);
      }
      if (!reading) {
        checkCritical(host_.close(handle));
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

// Adds the record, then reads the handle's device information; a character device is switched
// to raw transfer. When either fails, the handle is closed and no channel is made.
BinaryChannel& ChannelService::makeChannel(int number, HostHandle handle, ChannelMode mode,
                                           GrantedAccess granted) {
  BinaryChannel& channel = addRecord(number, handle);
  DeviceInfo info;
  HostStatus status = host_.deviceInfo(handle, info);
  if (status.ok() && info.isCharDevice) status = host_.setRawTransfer(handle);
  if (!status.ok()) {
    freeNumber(number);
    const HostStatus closed = host_.close(handle);
    checkCritical(status);
    checkCritical(closed);
    raiseRunError(DEVICE_IO_ERROR, status.hostDetail);
  }
  channel.mode = mode;
  channel.grantedAccess = granted;
  channel.isCharDevice = info.isCharDevice;
  channel.isConsoleOutput = info.isCharDevice && info.isConsoleOutput;
  return channel;
}

BinaryChannel& ChannelService::channelForTransfer(int number, std::int32_t position) {
  if (position < 1) raiseRunError(BAD_RECORD_NUMBER);
  BinaryChannel* open = channel(number);
  if (open == nullptr) raiseRunError(BAD_FILE_NAME_OR_NUMBER);
  if (open->mode == ChannelMode::Reading) raiseRunError(BAD_FILE_MODE);
  return *open;
}

// Moves the host's file pointer to the position unless it is there already; a character device
// is never positioned. Then one transfer; a failure ends the operation with its RunError.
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
  BinaryChannel& channel = channelForTransfer(number, position);
  if (text.empty()) return;
  const std::size_t moved = transfer(channel, position, text.size(), [&](std::size_t& count) {
    return host_.read(channel.handle, text.data(), text.size(), count);
  });
  // What the file did not supply reads as 00h bytes.
  std::fill(text.begin() + static_cast<std::ptrdiff_t>(moved), text.end(), '\0');
}

void ChannelService::writeAt(int number, std::int32_t position, const Text& text) {
  BinaryChannel& channel = channelForTransfer(number, position);
  if (text.empty()) return;
  const std::size_t moved = transfer(channel, position, text.size(), [&](std::size_t& count) {
    return host_.write(channel.handle, text.data(), text.size(), count);
  });
  // The console output device counts a write one byte short as complete.
  const bool complete =
      moved == text.size() || (channel.isConsoleOutput && moved + 1 == text.size());
  if (!complete) closeAfterShortWrite(channel);
}

// A short write frees the number and closes the handle, then raises DISK_FULL (DEVICE_IO_ERROR on
// a character device). The close's failure is not looked at, but a critical error that it meets
// ends the write through the critical-error handler, as it would any other call. What the host
// wrote stays written, but for what the host puts back inside the file.
void ChannelService::closeAfterShortWrite(BinaryChannel& channel) {
  const int number = channel.number;
  const bool charDevice = channel.isCharDevice;
  const HostHandle handle = channel.handle;
  freeNumber(number);
  checkCritical(host_.close(handle));
  raiseRunError(charDevice ? DEVICE_IO_ERROR : DISK_FULL);
}

void ChannelService::closeChannel(int number) {
  const BinaryChannel* open = channel(number);
  if (open == nullptr) return;
  const bool charDevice = open->isCharDevice;
  const bool keyboard = open->isKeyboard;
  const HostHandle handle = open->handle;
  // The number is free before anything can be raised, also when the close fails.
  freeNumber(number);
  if (keyboard) return;
  const HostStatus closed = host_.close(handle);
  checkCritical(closed);
  if (!closed.ok()) {
    if (charDevice) raiseRunError(DEVICE_IO_ERROR, closed.hostDetail);
    raiseAccessDenied(closed.hostDetail);
  }
}

void ChannelService::closeAllChannels() {
  while (first_ != nullptr) closeChannel(first_->channel.number);
}

}  // namespace korvalix
