#pragma once

#include "services/channel/resolving_channel_host.h"

namespace korvalix {

// The channel's host on POSIX: one drive, C:, whose root is the file system's root and whose
// current directory is the process's working directory.
class PosixChannelHost final : public ResolvingChannelHost {
 public:
  PosixChannelHost() : ResolvingChannelHost('/') {}

  HostStatus currentDirectory(int drive, std::vector<Text>& components) override;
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
  enum class Where : std::uint8_t { File, Directory };
  HostStatus failure(int error, Where where = Where::File);
};

}  // namespace korvalix
