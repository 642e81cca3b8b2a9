#pragma once

#include <cstdint>

#include "services/channel/resolving_channel_host.h"

namespace korvalix {

// The channel's host on Windows: the real drives, each directory listed by its long names, and
// the names that Windows reserves for devices opening those devices.
class WindowsChannelHost final : public ResolvingChannelHost {
 public:
  WindowsChannelHost() : ResolvingChannelHost('\\') {}

  HostStatus currentDrive(int& drive) override;
  HostStatus checkDrive(int drive) override;
  HostStatus currentDirectory(int drive, std::vector<Text>& components) override;
  Text driveRoot(int drive) override;
  Text reservedDevicePath(const Text& canonicalName) override;
  HostStatus listDirectory(const Text& path, std::vector<Text>& names) override;
  EntryKind entryKind(const Text& path) override;
  HostStatus openHostPath(const Text& path, HostAccess access, HostHandle& handle) override;
  HostStatus createHostPath(const Text& path, HostHandle& handle) override;
  HostStatus close(HostHandle handle) override;
  HostStatus seek(HostHandle handle, std::uint32_t offset) override;
  HostStatus read(HostHandle handle, char* bytes, std::size_t count, std::size_t& moved) override;
  HostStatus write(HostHandle handle, const char* bytes, std::size_t count,
                   std::size_t& moved) override;
  HostStatus deviceInfo(HostHandle handle, DeviceInfo& info) override;
  HostStatus openSerialPort(int port, HostHandle& handle) override;

 private:
  class File;
  HostStatus failure(std::uint32_t error, bool onCharDevice = false);
};

// The DOS condition that a system error code stands for, and the extended error that goes with
// it.
struct HostError {
  HostStatus status;
  std::uint8_t extended = 0;
};
HostError hostErrorOf(std::uint32_t systemError, bool onCharDevice);

// The device a file name stands for: its base name, trailing blanks left out, is one of those
// that Windows reserves (NUL, CON, AUX, PRN, COM1 to COM9, LPT1 to LPT9), whatever extension
// follows. Empty for any other name.
Text reservedDeviceOf(const Text& canonicalName);

}  // namespace korvalix
