#pragma once

#include <cstdint>

#include "dos/interrupts_dos.h"
#include "services/channel/channel_host.h"

namespace korvalix {

// The file channel's host on DOS: the drive and handle services of interrupt 21h, handed the
// full path as the name rules formed it; DOS finds the file itself. A critical error that
// abandons a call comes back as the call's critical status.
class DosChannelHost : public ChannelHost {
 public:
  int currentDrive() override;
  bool driveExists(int drive) override;
  bool currentDirectory(int drive, std::vector<Text>& components) override;
  HostStatus lastDriveQuery() override { return driveQuery_; }
  // DOS is handed the path as it stands, its current directory with it.
  bool countsCurrentDirectory() const override { return true; }

  HostStatus open(const CanonicalPath& path, HostAccess access, HostHandle& handle) override;
  HostStatus create(const CanonicalPath& path, HostHandle& handle) override;
  HostStatus close(HostHandle handle) override;
  HostStatus seek(HostHandle handle, std::uint32_t offset) override;
  HostStatus read(HostHandle handle, char* bytes, std::size_t count, std::size_t& moved) override;
  HostStatus write(HostHandle handle, const char* bytes, std::size_t count,
                   std::size_t& moved) override;
  HostStatus deviceInfo(HostHandle handle, DeviceInfo& info) override;
  HostStatus setRawTransfer(HostHandle handle) override;
  std::uint8_t extendedError() override;
  void resetDisks() override;
  // Function 30h, then the close of a handle whose close a critical error abandoned.
  void settleAfterCriticalError() override;
  HostStatus openSerialPort(int port, HostHandle& handle) override;

 private:
  HostStatus openNamed(const char* name, std::uint8_t access, HostHandle& handle);
  HostStatus queryDrive(dos::Registers& registers);

  // The device information that function 44h gave last, and for which handle.
  HostHandle informedHandle_ = -1;
  std::uint16_t deviceInformation_ = 0;
  // A handle whose close a critical error abandoned: it is closed again once DOS is sound.
  HostHandle unclosedHandle_ = -1;
  // How the last drive query came out.
  HostStatus driveQuery_;
};

}  // namespace korvalix
