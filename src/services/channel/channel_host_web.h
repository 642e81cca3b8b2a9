#pragma once

#include <cstdint>
#include <vector>

#include "services/channel/host_path.h"

namespace korvalix {

// The channel's host on the page: one drive, C:, whose one folder, the root and the current
// directory, holds the files dropped on the page. The page keeps their bytes; what the program
// writes goes to the page's copy, never to the file that was dropped.
class WebChannelHost final : public ResolvingChannelHost {
 public:
  int currentDrive() override;
  bool driveExists(int drive) override;
  bool currentDirectory(int drive, std::vector<Text>& components) override;
  Text driveRoot(int drive) override;
  Text childPath(const Text& directory, const Text& name) override;
  HostStatus listDirectory(const Text& path, std::vector<Text>& names) override;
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
  struct OpenFile {
    bool open = false;
    int file = 0;  // the page's number for the file
    std::uint32_t offset = 0;
  };

  OpenFile* openFile(HostHandle handle);
  HostStatus failure(std::uint8_t dosCode, HostDetail detail);

  std::vector<OpenFile> handles_;
  std::uint8_t extendedError_ = 0;
};

}  // namespace korvalix
