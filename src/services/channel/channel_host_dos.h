#pragma once

#include <cstdint>

#include "services/channel/channel_host.h"

namespace korvalix {

// The file channel's host on DOS: the drive and handle services of interrupt 21h, given the full
// path as the name rules formed it; DOS finds the file itself. A critical error that stops a
// call comes back as the call's critical status.
class DosChannelHost : public ChannelHost {
 public:
  HostStatus currentDrive(int& drive) override;
  HostStatus checkDrive(int drive) override;
  HostStatus currentDirectory(int drive, std::vector<Text>& components) override;

  HostStatus open(const CanonicalPath& path, HostAccess access, HostHandle& handle) override;
  HostStatus create(const CanonicalPath& path, HostHandle& handle) override;
  HostStatus close(HostHandle handle) override;
  HostStatus seek(HostHandle handle, std::uint32_t offset) override;
  HostStatus read(HostHandle handle, char* bytes, std::size_t count, std::size_t& moved) override;
  HostStatus write(HostHandle handle, const char* bytes, std::size_t count,
                   std::size_t& moved) override;
  HostStatus deviceInfo(HostHandle handle, DeviceInfo& info) override;
  // For the handle that deviceInfo was last called for, as the channel calls it.
  HostStatus setRawTransfer(HostHandle handle) override;
  std::uint8_t extendedError() override;
  void resetDisks() override;
  // Function 30h, then the close of a handle whose close a critical error stopped.
  void settleAfterCriticalError() override;
  HostStatus openSerialPort(int port, HostHandle& handle) override;

 private:
  // The device information that function 44h returned last.
  std::uint16_t deviceInformation_ = 0;
  // A handle whose close a critical error stopped: it is closed again once DOS is usable.
  HostHandle unclosedHandle_ = -1;
};

}  // namespace korvalix
