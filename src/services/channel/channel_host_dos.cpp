#include "services/channel/channel_host_dos.h"

#include <string_view>

#include "dos/interrupts_dos.h"
#include "services/channel/canonical_path.h"

namespace korvalix {

namespace {

constexpr std::uint16_t NO_SUCH_DRIVE = 0xFFFF;
constexpr std::uint16_t RAW_TRANSFER = 0x0020;
constexpr std::size_t DIRECTORY_BUFFER = 64;
// The longest path the name rules form, its drive and colon counted, and its closing NUL.
constexpr std::size_t PATH_BUFFER = PATH_MAX_STORED + 1;
constexpr std::uint8_t CHARACTER_DEVICE_ATTRIBUTE = 0x80;

// The result of a DOS call: done, failed with the DOS error code in AL, or stopped by a
// critical error. The error counts as one on a character device when DOS said it was not a
// disk error (AH bit 7) and the device header's attribute word has bit 7 of its low byte clear.
HostStatus dosStatus(dos::Registers& registers) {
  const dos::DosCall call = dos::callDos(registers);
  if (call.critical) {
    const bool charDevice =
        (call.deviceFlags & 0x80) != 0 && (call.deviceAttribute & CHARACTER_DEVICE_ATTRIBUTE) == 0;
    return HostStatus::critical(call.criticalCode, charDevice);
  }
  if (call.carry) return HostStatus::failed(registers.al());
  return HostStatus::done();
}

// A handle call: BX the handle, and AX, CX and DX as given.
HostStatus handleCall(std::uint16_t ax, HostHandle handle, std::uint16_t cx = 0,
                      std::uint16_t dx = 0) {
  dos::Registers registers;
  registers.ax = ax;
  registers.bx = static_cast<std::uint16_t>(handle);
  registers.cx = cx;
  registers.dx = dx;
  return dosStatus(registers);
}

// Function 3Dh (open, AL the access) or 3Ch (create, CX = 0: normal attributes) of a name in
// DS:DX; the new handle comes back in AX.
HostStatus openNamed(std::uint16_t ax, const char* name, HostHandle& handle) {
  dos::Registers registers;
  registers.ax = ax;
  registers.dx = dos::offsetOf(name);
  const HostStatus status = dosStatus(registers);
  if (status.ok()) handle = registers.ax;
  return status;
}

// Function 3Fh (read) or 40h (write) of up to FFFFh bytes at DS:DX; AX is how many moved.
HostStatus transfer(std::uint8_t function, HostHandle handle, const char* bytes, std::size_t count,
                    std::size_t& moved) {
  dos::Registers registers;
  registers.ax = dos::word(function, 0);
  registers.bx = static_cast<std::uint16_t>(handle);
  registers.cx = static_cast<std::uint16_t>(count > 0xFFFF ? 0xFFFF : count);
  registers.dx = dos::offsetOf(bytes);
  const HostStatus status = dosStatus(registers);
  moved = status.ok() ? registers.ax : 0;
  return status;
}

// The path as DOS takes it in DS:DX: the full path, then a NUL.
struct PathText {
  explicit PathText(const CanonicalPath& path) {
    const Text text = path.text();
    std::size_t length = 0;
    while (length < text.size() && length < PATH_BUFFER - 1) {
      bytes[length] = text[length];
      ++length;
    }
    bytes[length] = '\0';
  }
  char bytes[PATH_BUFFER];
};

}  // namespace

// Of the three drive functions only 47h reports a failure by the carry flag; 19h and 36h are
// checked for a critical error alone. The critical error is for the channel's critical-error
// handler to take, which settles DOS.
HostStatus DosChannelHost::currentDrive(int& drive) {
  dos::Registers registers;
  registers.ax = 0x1900;
  const HostStatus status = dosStatus(registers);
  if (status.isCritical()) return status;
  drive = registers.al() + 1;
  return HostStatus::done();
}

HostStatus DosChannelHost::checkDrive(int drive) {
  dos::Registers registers;
  registers.ax = 0x3600;
  registers.dx = static_cast<std::uint16_t>(drive);
  const HostStatus status = dosStatus(registers);
  if (status.isCritical()) return status;
  if (registers.ax == NO_SUCH_DRIVE) return HostStatus::failed(DOS_INVALID_DRIVE);
  return HostStatus::done();
}

HostStatus DosChannelHost::currentDirectory(int drive, std::vector<Text>& components) {
  char directory[DIRECTORY_BUFFER] = {};
  dos::Registers registers;
  registers.ax = 0x4700;
  registers.dx = static_cast<std::uint16_t>(drive);
  registers.si = dos::offsetOf(directory);
  const HostStatus status = dosStatus(registers);
  if (!status.ok()) return status;
  std::size_t length = 0;
  while (length < DIRECTORY_BUFFER && directory[length] != '\0') ++length;
  components = splitPath(std::string_view(directory, length), '\\');
  return status;
}

HostStatus DosChannelHost::open(const CanonicalPath& path, HostAccess access, HostHandle& handle) {
  const PathText name(path);
  const std::uint8_t mode = access == HostAccess::Read    ? 0x00
                            : access == HostAccess::Write ? 0x01
                                                          : 0x02;
  return openNamed(dos::word(0x3D, mode), name.bytes, handle);
}

HostStatus DosChannelHost::create(const CanonicalPath& path, HostHandle& handle) {
  const PathText name(path);
  return openNamed(0x3C00, name.bytes, handle);
}

HostStatus DosChannelHost::close(HostHandle handle) {
  const HostStatus status = handleCall(0x3E00, handle);
  if (status.isCritical()) unclosedHandle_ = handle;
  return status;
}

HostStatus DosChannelHost::seek(HostHandle handle, std::uint32_t offset) {
  return handleCall(0x4200, handle, static_cast<std::uint16_t>(offset >> 16),
                    static_cast<std::uint16_t>(offset));
}

HostStatus DosChannelHost::read(HostHandle handle, char* bytes, std::size_t count,
                                std::size_t& moved) {
  return transfer(0x3F, handle, bytes, count, moved);
}

HostStatus DosChannelHost::write(HostHandle handle, const char* bytes, std::size_t count,
                                 std::size_t& moved) {
  return transfer(0x40, handle, bytes, count, moved);
}

HostStatus DosChannelHost::deviceInfo(HostHandle handle, DeviceInfo& info) {
  dos::Registers registers;
  registers.ax = 0x4400;
  registers.bx = static_cast<std::uint16_t>(handle);
  const HostStatus status = dosStatus(registers);
  if (!status.ok()) return status;
  deviceInformation_ = registers.dx;
  info.isCharDevice = (registers.dx & dos::DEVICE_CHARACTER) != 0;
  info.isConsoleOutput = (registers.dx & dos::DEVICE_CONSOLE_OUTPUT) != 0;
  return status;
}

// The device information as function 44h returned it, its high byte cleared and raw transfer
// set.
HostStatus DosChannelHost::setRawTransfer(HostHandle handle) {
  return handleCall(0x4401, handle, 0,
                    static_cast<std::uint16_t>((deviceInformation_ & 0x00FF) | RAW_TRANSFER));
}

std::uint8_t DosChannelHost::extendedError() {
  dos::Registers registers;
  registers.ax = 0x5900;
  registers.bx = 0;
  dos::callDos(registers);
  return registers.al();
}

// A critical error during the reset itself is ignored at once by the handler (its re-entry
// test), which returns to DOS.
void DosChannelHost::resetDisks() {
  dos::setDiskResetRunning(true);
  dos::Registers registers;
  registers.ax = 0x0D00;
  dos::callDos(registers);
  dos::setDiskResetRunning(false);
}

void DosChannelHost::settleAfterCriticalError() {
  dos::settleDos();
  if (unclosedHandle_ < 0) return;
  dos::Registers registers;
  registers.ax = 0x3E00;
  registers.bx = static_cast<std::uint16_t>(unclosedHandle_);
  unclosedHandle_ = -1;
  if (dos::callDos(registers).critical) dos::settleDos();
}

// The ports as DOS's own devices, read only: the settings after the device word's colon are not
// applied.
HostStatus DosChannelHost::openSerialPort(int port, HostHandle& handle) {
  return openNamed(0x3D00, port == 1 ? "COM1" : "COM2", handle);
}

}  // namespace korvalix
