#pragma once

#include <cstdint>

#include "services/channel/host_path.h"

namespace korvalix {

// The channel's host on Windows: the real drives, each folder listed by its long names, and the
// names that Windows reserves for devices opening those devices.
class WindowsChannelHost final : public ResolvingChannelHost {
 public:
  int currentDrive() override;
  bool driveExists(int drive) override;
  bool currentDirectory(int drive, std::vector<Text>& components) override;
  Text driveRoot(int drive) override;
  Text childPath(const Text& directory, const Text& name) override;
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
  HostStatus setRawTransfer(HostHandle handle) override;
  std::uint8_t extendedError() override;
  void resetDisks() override;
  HostStatus openSerialPort(int port, HostHandle& handle) override;

 private:
  HostStatus failure(std::uint32_t error, bool onCharDevice = false);

  std::uint8_t extendedError_ = 0;
};

// What a system error code stands for among the DOS conditions, and the extended error that
// goes with it.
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
