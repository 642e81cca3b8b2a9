#include "fakes/fake_channel_host.h"

#include <algorithm>
#include <utility>

#include "services/channel/torn_write.h"

namespace korvalix::testing {

FakeChannelHost::FakeChannelHost() : ResolvingChannelHost('/') {
  nodes_["/"] = Node{Node::Kind::Directory, {}, true, true, false};
  addDirectory("/GAME");
}

Text FakeChannelHost::parentOf(const Text& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? Text("/") : path.substr(0, slash);
}

void FakeChannelHost::addDirectory(const Text& path) {
  if (path == "/" || exists(path)) return;
  addDirectory(parentOf(path));
  nodes_[path] = Node{Node::Kind::Directory, {}, true, true, false};
}

void FakeChannelHost::addFile(const Text& path, Text bytes, bool readable, bool writable) {
  addDirectory(parentOf(path));
  nodes_[path] = Node{Node::Kind::File, std::move(bytes), readable, writable, false};
}

void FakeChannelHost::addDevice(const Text& path, bool consoleOutput) {
  addDirectory(parentOf(path));
  nodes_[path] = Node{Node::Kind::CharDevice, {}, true, true, consoleOutput};
}

void FakeChannelHost::remove(const Text& path) { nodes_.erase(path); }

void FakeChannelHost::failOn(Call call, HostStatus status, int occurrence, std::uint8_t extended) {
  injections_.push_back({call, occurrence, status, extended, false, 0});
}

void FakeChannelHost::shortOn(Call call, std::size_t moved, int occurrence) {
  injections_.push_back({call, occurrence, HostStatus::done(), 0, true, moved});
}

void FakeChannelHost::tearOn(std::size_t kept, HostStatus status, int occurrence) {
  injections_.push_back({Call::Write, occurrence, status, 0, false, kept, true});
}

void FakeChannelHost::beforeCall(Call call, int occurrence, std::function<void()> action) {
  hooks_.push_back({call, occurrence, std::move(action)});
}

std::vector<Text> FakeChannelHost::paths() const {
  std::vector<Text> result;
  for (const auto& entry : nodes_) result.push_back(entry.first);
  return result;
}

int FakeChannelHost::count(Call call) const {
  const auto found = counts_.find(call);
  return found == counts_.end() ? 0 : found->second;
}

const FakeChannelHost::Injection* FakeChannelHost::record(Call call) {
  calls_.push_back(call);
  const int occurrence = ++counts_[call];
  for (const Hook& hook : hooks_) {
    if (hook.call == call && hook.occurrence == occurrence) hook.action();
  }
  for (const Injection& injection : injections_) {
    if (injection.call == call && injection.occurrence == occurrence) {
      if (!injection.isShort) {
        setExtendedError(injection.extended != 0 ? injection.extended : injection.status.code);
      }
      return &injection;
    }
  }
  return nullptr;
}

HostStatus FakeChannelHost::fail(std::uint8_t dosCode, std::uint8_t extended) {
  setExtendedError(extended != 0 ? extended : dosCode);
  return HostStatus::failed(dosCode);
}

HostHandle FakeChannelHost::newHandle(const Text& path, HostAccess access) {
  const HostHandle handle = nextHandle_++;
  handles_[handle] = OpenFile{path, access, 0};
  return handle;
}

HostStatus FakeChannelHost::currentDrive(int& drive) {
  if (const Injection* injected = record(Call::CurrentDrive)) return injected->status;
  return ResolvingChannelHost::currentDrive(drive);
}

HostStatus FakeChannelHost::checkDrive(int drive) {
  if (const Injection* injected = record(Call::CheckDrive)) return injected->status;
  return ResolvingChannelHost::checkDrive(drive);
}

HostStatus FakeChannelHost::currentDirectory(int, std::vector<Text>& components) {
  if (const Injection* injected = record(Call::CurrentDirectory)) return injected->status;
  if (currentDirectoryFails_) return HostStatus::failed(DOS_PATH_NOT_FOUND);
  components = currentDirectory_;
  return HostStatus::done();
}

HostStatus FakeChannelHost::listDirectory(const Text& path, std::vector<Text>& names) {
  if (const Injection* injected = record(Call::ListDirectory)) return injected->status;
  const auto found = nodes_.find(path);
  if (found == nodes_.end() || found->second.kind != Node::Kind::Directory) {
    return fail(DOS_PATH_NOT_FOUND);
  }
  for (const auto& [nodePath, node] : nodes_) {
    if (nodePath != "/" && parentOf(nodePath) == path) {
      names.push_back(nodePath.substr(nodePath.rfind('/') + 1));
    }
  }
  return HostStatus::done();
}

EntryKind FakeChannelHost::entryKind(const Text& path) {
  const auto found = nodes_.find(path);
  if (found == nodes_.end()) return EntryKind::None;
  return found->second.kind == Node::Kind::Directory ? EntryKind::Directory : EntryKind::Other;
}

HostStatus FakeChannelHost::openHostPath(const Text& path, HostAccess access, HostHandle& handle) {
  if (const Injection* injected = record(Call::Open)) return injected->status;
  const auto found = nodes_.find(path);
  if (found == nodes_.end()) {
    return fail(exists(parentOf(path)) ? DOS_FILE_NOT_FOUND : DOS_PATH_NOT_FOUND);
  }
  const Node& node = found->second;
  const bool wantsRead = access != HostAccess::Write;
  const bool wantsWrite = access != HostAccess::Read;
  if (node.kind == Node::Kind::Directory || (wantsRead && !node.readable) ||
      (wantsWrite && !node.writable)) {
    return fail(DOS_ACCESS_DENIED);
  }
  handle = newHandle(path, access);
  return HostStatus::done();
}

HostStatus FakeChannelHost::createHostPath(const Text& path, HostHandle& handle) {
  if (const Injection* injected = record(Call::Create)) return injected->status;
  if (!exists(parentOf(path))) return fail(DOS_PATH_NOT_FOUND);
  if (!exists(path)) nodes_[path] = Node{};
  handle = newHandle(path, HostAccess::Write);
  return HostStatus::done();
}

HostStatus FakeChannelHost::close(HostHandle handle) {
  const Injection* injected = record(Call::Close);
  // Whatever close reports, the handle is gone.
  const bool known = handles_.erase(handle) != 0;
  if (injected != nullptr) return injected->status;
  return known ? HostStatus::done() : fail(DOS_INVALID_FUNCTION);
}

HostStatus FakeChannelHost::seek(HostHandle handle, std::uint32_t offset) {
  if (const Injection* injected = record(Call::Seek)) return injected->status;
  handles_.at(handle).position = offset;
  return HostStatus::done();
}

HostStatus FakeChannelHost::read(HostHandle handle, char* bytes, std::size_t count,
                                 std::size_t& moved) {
  moved = 0;
  const Injection* injected = record(Call::Read);
  if (injected != nullptr && !injected->isShort) return injected->status;
  OpenFile& file = handles_.at(handle);
  const Node& node = nodes_.at(file.path);
  if (file.access == HostAccess::Write) return fail(DOS_ACCESS_DENIED);
  if (node.kind == Node::Kind::CharDevice) return HostStatus::done();
  if (file.position < node.bytes.size()) {
    moved = std::min<std::size_t>(count, node.bytes.size() - file.position);
  }
  if (injected != nullptr) moved = std::min(moved, injected->moved);
  std::copy_n(node.bytes.begin() + static_cast<std::ptrdiff_t>(file.position), moved, bytes);
  file.position += moved;
  return HostStatus::done();
}

// An open file of the fake as the put-back of a torn write sees it; the first write call meets
// what was injected into the host's write.
class FakeChannelHost::File final : public WriteTarget {
 public:
  File(FakeChannelHost& host, HostHandle handle, const Injection* injected)
      : host_(host),
        file_(host.handles_.at(handle)),
        node_(host.nodes_.at(file_.path)),
        injected_(injected) {}

  bool sizeAndPointer(std::int64_t& size, std::int64_t& pointer) override {
    size = static_cast<std::int64_t>(node_.bytes.size());
    pointer = static_cast<std::int64_t>(file_.position);
    return node_.kind == Node::Kind::File;
  }
  std::size_t readAt(std::int64_t offset, char* bytes, std::size_t count) override {
    const auto at = static_cast<std::size_t>(offset);
    if (at >= node_.bytes.size()) return 0;
    return node_.bytes.copy(bytes, count, at);
  }
  std::size_t writeAt(std::int64_t offset, const char* bytes, std::size_t count) override {
    store(static_cast<std::size_t>(offset), bytes, count);
    return count;
  }
  WriteStep write(const char* bytes, std::size_t count) override {
    const Injection* injected = std::exchange(injected_, nullptr);
    if (injected != nullptr && injected->tears) {
      store(file_.position, bytes, std::min(count, injected->moved));
      return WriteStep::failed(injected->status);
    }
    if (injected != nullptr && !injected->isShort) return WriteStep::failed(injected->status);
    if (file_.access == HostAccess::Read) return WriteStep::failed(host_.fail(DOS_ACCESS_DENIED));
    const std::size_t moved = injected != nullptr ? std::min(count, injected->moved) : count;
    if (node_.kind != Node::Kind::CharDevice) store(file_.position, bytes, moved);
    file_.position += moved;
    return injected != nullptr ? WriteStep::full(moved) : WriteStep::took(moved);
  }
  WriteStep sync() override {
    if (node_.kind != Node::Kind::File) return WriteStep::took(0);
    const Injection* injected = host_.record(Call::Sync);
    if (injected == nullptr) return WriteStep::took(0);
    return injected->isShort ? WriteStep::full() : WriteStep::failed(injected->status);
  }

 private:
  void store(std::uint64_t at, const char* bytes, std::size_t count) {
    if (node_.bytes.size() < at + count) node_.bytes.resize(at + count, '\0');
    std::copy_n(bytes, count, node_.bytes.begin() + static_cast<std::ptrdiff_t>(at));
  }

  FakeChannelHost& host_;
  OpenFile& file_;
  Node& node_;
  const Injection* injected_;
};

HostStatus FakeChannelHost::write(HostHandle handle, const char* bytes, std::size_t count,
                                  std::size_t& moved) {
  moved = 0;
  File file(*this, handle, record(Call::Write));
  return writeKeepingTheSiteWhole(file, bytes, count, moved);
}

HostStatus FakeChannelHost::deviceInfo(HostHandle handle, DeviceInfo& info) {
  if (const Injection* injected = record(Call::DeviceInfo)) return injected->status;
  const Node& node = nodes_.at(handles_.at(handle).path);
  info.isCharDevice = node.kind == Node::Kind::CharDevice;
  info.isConsoleOutput = node.consoleOutput;
  return HostStatus::done();
}

HostStatus FakeChannelHost::setRawTransfer(HostHandle) {
  if (const Injection* injected = record(Call::SetRaw)) return injected->status;
  return HostStatus::done();
}

HostStatus FakeChannelHost::openSerialPort(int port, HostHandle& handle) {
  if (const Injection* injected = record(Call::OpenSerial)) return injected->status;
  if (serialPorts_.count(port) == 0) return fail(DOS_PATH_NOT_FOUND);
  // Appended, not joined with +: g++ 12 sees an overlap in the join for 32-bit ARM (-Wrestrict).
  Text path = "/dev/serial";
  path += static_cast<char>('0' + port);
  addDevice(path);
  handle = newHandle(path, HostAccess::ReadWrite);
  return HostStatus::done();
}

}  // namespace korvalix::testing
