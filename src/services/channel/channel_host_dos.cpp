#include "services/channel/channel_host_dos.h"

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

// What a DOS call came to: done, failed with the DOS error code in AL, or abandoned by a
// critical error. The error counts as one on a character device when DOS said it was no disk
// error (AH bit 7) and the device header's attribute word has bit 7 of its low byte clear.
HostStatus statusOf(const dos::DosCall& call, const dos::Registers& registers) {
  if (call.critical) {
    const bool charDevice =
        (call.deviceFlags & 0x80) != 0 && (call.deviceAttribute & CHARACTER_DEVICE_ATTRIBUTE) == 0;
    return HostStatus::critical(call.criticalCode, charDevice);
  }
  if (call.carry) return HostStatus::failed(registers.al());
  return HostStatus::done();
}

HostStatus dosStatus(dos::Registers& registers) {
  const dos::DosCall call = dos::callDos(registers);
  return statusOf(call, registers);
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

// A drive query that a critical error abandoned answers nothing; the error is the channel's
// critical-error handler's to take, which settles DOS. Of the three functions only 47h tells
// anything by the carry flag; 19h and 36h are looked at for a critical error alone.
HostStatus DosChannelHost::queryDrive(dos::Registers& registers) {
  const HostStatus status = dosStatus(registers);
  driveQuery_ = status.isCritical() ? status : HostStatus::done();
  return status;
}

int DosChannelHost::currentDrive() {
  dos::Registers registers;
  registers.ax = 0x1900;
  if (queryDrive(registers).isCritical()) return 0;
  return registers.al() + 1;
}

bool DosChannelHost::driveExists(int drive) {
  dos::Registers registers;
  registers.ax = 0x3600;
  registers.dx = static_cast<std::uint16_t>(drive);
  if (queryDrive(registers).isCritical()) return false;
  return registers.ax != NO_SUCH_DRIVE;
}

bool DosChannelHost::currentDirectory(int drive, std::vector<Text>& components) {
  char directory[DIRECTORY_BUFFER] = {};
  dos::Registers registers;
  registers.ax = 0x4700;
  registers.dx = static_cast<std::uint16_t>(drive);
  registers.si = dos::offsetOf(directory);
  if (!queryDrive(registers).ok()) return false;
  components.clear();
  Text component;
  for (std::size_t at = 0; at < DIRECTORY_BUFFER && directory[at] != '\0'; ++at) {
    if (directory[at] == '\\') {
      components.push_back(component);
      component.clear();
    } else {
      component += directory[at];
    }
  }
  if (!component.empty()) components.push_back(component);
  return true;
}

HostStatus DosChannelHost::openNamed(const char* name, std::uint8_t access, HostHandle& handle) {
  dos::Registers registers;
  registers.ax = dos::word(0x3D, access);
  registers.dx = dos::offsetOf(name);
  const HostStatus status = dosStatus(registers);
  if (status.ok()) handle = registers.ax;
  return status;
}

HostStatus DosChannelHost::open(const CanonicalPath& path, HostAccess access, HostHandle& handle) {
  const PathText name(path);
  const std::uint8_t mode = access == HostAccess::Read    ? 0x00
                            : access == HostAccess::Write ? 0x01
                                                          : 0x02;
  return openNamed(name.bytes, mode, handle);
}

HostStatus DosChannelHost::create(const CanonicalPath& path, HostHandle& handle) {
  const PathText name(path);
  dos::Registers registers;
  registers.ax = 0x3C00;
  registers.cx = 0;
  registers.dx = dos::offsetOf(name.bytes);
  const HostStatus status = dosStatus(registers);
  if (status.ok()) handle = registers.ax;
  return status;
}

HostStatus DosChannelHost::close(HostHandle handle) {
  dos::Registers registers;
  registers.ax = 0x3E00;
  registers.bx = static_cast<std::uint16_t>(handle);
  const HostStatus status = dosStatus(registers);
  if (status.isCritical()) unclosedHandle_ = handle;
  if (handle == informedHandle_) informedHandle_ = -1;
  return status;
}

HostStatus DosChannelHost::seek(HostHandle handle, std::uint32_t offset) {
  dos::Registers registers;
  registers.ax = 0x4200;
  registers.bx = static_cast<std::uint16_t>(handle);
  registers.cx = static_cast<std::uint16_t>(offset >> 16);
  registers.dx = static_cast<std::uint16_t>(offset);
  return dosStatus(registers);
}

HostStatus DosChannelHost::read(HostHandle handle, char* bytes, std::size_t count,
                                std::size_t& moved) {
  dos::Registers registers;
  registers.ax = 0x3F00;
  registers.bx = static_cast<std::uint16_t>(handle);
  registers.cx = static_cast<std::uint16_t>(count > 0xFFFF ? 0xFFFF : count);
  registers.dx = dos::offsetOf(bytes);
  const HostStatus status = dosStatus(registers);
  moved = status.ok() ? registers.ax : 0;
  return status;
}

HostStatus DosChannelHost::write(HostHandle handle, const char* bytes, std::size_t count,
                                 std::size_t& moved) {
  dos::Registers registers;
  registers.ax = 0x4000;
  registers.bx = static_cast<std::uint16_t>(handle);
  registers.cx = static_cast<std::uint16_t>(count > 0xFFFF ? 0xFFFF : count);
  registers.dx = dos::offsetOf(bytes);
  const HostStatus status = dosStatus(registers);
  moved = status.ok() ? registers.ax : 0;
  return status;
}

HostStatus DosChannelHost::deviceInfo(HostHandle handle, DeviceInfo& info) {
  dos::Registers registers;
  registers.ax = 0x4400;
  registers.bx = static_cast<std::uint16_t>(handle);
  const HostStatus status = dosStatus(registers);
  if (!status.ok()) return status;
  informedHandle_ = handle;
  deviceInformation_ = registers.dx;
  info.isCharDevice = (registers.dx & dos::DEVICE_CHARACTER) != 0;
  info.isConsoleOutput = (registers.dx & dos::DEVICE_CONSOLE_OUTPUT) != 0;
  return status;
}

// The device information as function 44h gave it, its high byte cleared and raw transfer set.
HostStatus DosChannelHost::setRawTransfer(HostHandle handle) {
  if (handle != informedHandle_) {
    DeviceInfo info;
    const HostStatus status = deviceInfo(handle, info);
    if (!status.ok()) return status;
  }
  dos::Registers registers;
  registers.ax = 0x4401;
  registers.bx = static_cast<std::uint16_t>(handle);
  registers.dx = static_cast<std::uint16_t>((deviceInformation_ & 0x00FF) | RAW_TRANSFER);
  return dosStatus(registers);
}

std::uint8_t DosChannelHost::extendedError() {
  dos::Registers registers;
  registers.ax = 0x5900;
  registers.bx = 0;
  dos::callDos(registers);
  return registers.al();
}

// A critical error met by the reset itself is ignored at once by the handler (its re-entry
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

// The ports as DOS's own devices, read only: the device word's settings are not applied.
HostStatus DosChannelHost::openSerialPort(int port, HostHandle& handle) {
  return openNamed(port == 1 ? "COM1" : "COM2", 0x00, handle);
}

}  // namespace korvalix
