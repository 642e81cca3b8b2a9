#pragma once

#include <cstdint>
#include <vector>

#include "services/channel/resolving_channel_host.h"

namespace korvalix {

// The channel's host on the page: one drive, C:, whose root directory, also its current
// directory, holds the files dropped on the page (the page's folder). The page keeps their
// bytes; what the program writes goes to the page's copy, never to the file that was dropped.
class WebChannelHost final : public ResolvingChannelHost {
 public:
  WebChannelHost() : ResolvingChannelHost('/') {}

  HostStatus listDirectory(const Text& path, std::vector<Text>& names) override;
  HostStatus openHostPath(const Text& path, HostAccess access, HostHandle& handle) override;
  HostStatus createHostPath(const Text& path, HostHandle& handle) override;
  HostStatus close(HostHandle handle) override;
  HostStatus seek(HostHandle handle, std::uint32_t offset) override;
  HostStatus read(HostHandle handle, char* bytes, std::size_t count, std::size_t& moved) override;
  HostStatus write(HostHandle handle, const char* bytes, std::size_t count,
                   std::size_t& moved) override;

 private:
  struct OpenFile {
    bool open = false;
    int file = 0;  // the page's number for the file
    std::uint32_t offset = 0;
  };

  OpenFile* openFile(HostHandle handle);
  HostStatus failure(std::uint8_t dosCode, HostDetail detail);
  template <typename Move>
  HostStatus transfer(HostHandle handle, std::size_t count, std::size_t& moved,
                      const HostStatus& pageFailed, Move move);

  std::vector<OpenFile> handles_;
};

}  // namespace korvalix
