#pragma once

#include "services/channel/host_path.h"

namespace korvalix {

// The channel's host on POSIX: one drive, C:, whose root is the host's root and whose current
// directory is the process's working directory.
class PosixChannelHost final : public ResolvingChannelHost {
 public:
  int currentDrive() override;
  bool driveExists(int drive) override;
  bool currentDirectory(int drive, std::vector<Text>& components) override;
  Text driveRoot(int drive) override;
  Text childPath(const Text& directory, const Text& name) override;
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
  enum class Where : std::uint8_t { File, Folder };
  HostStatus failure(int error, Where where = Where::File);

  std::uint8_t extendedError_ = 0;
};

}  // namespace korvalix
