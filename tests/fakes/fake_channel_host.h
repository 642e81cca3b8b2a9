#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "services/channel/resolving_channel_host.h"

namespace korvalix::testing {

// A host file system in memory, with injectable failures: each kind of call can be made to fail
// (or to move fewer bytes) on its n-th occurrence.
class FakeChannelHost : public ResolvingChannelHost {
 public:
  enum class Call : std::uint8_t {
    CurrentDrive,
    CheckDrive,
    CurrentDirectory,
    ListDirectory,
    Open,
    Create,
    Close,
    Seek,
    Read,
    Write,
    DeviceInfo,
    SetRaw,
    OpenSerial,
    Sync  // of a write to a disk file
  };

  struct Node {
    enum class Kind : std::uint8_t { File, Directory, CharDevice };
    Kind kind = Kind::File;
    Text bytes;
    bool readable = true;
    bool writable = true;
    bool consoleOutput = false;
  };

  FakeChannelHost();

  // Paths are host paths from the root, "/GAME/RR.EXE"; the directories on the way are made.
  void addFile(const Text& path, Text bytes, bool readable = true, bool writable = true);
  void addDirectory(const Text& path);
  void addDevice(const Text& path, bool consoleOutput = false);
  void remove(const Text& path);
  bool exists(const Text& path) const { return nodes_.count(path) != 0; }
  const Text& bytes(const Text& path) const { return nodes_.at(path).bytes; }

  void setCurrentDirectory(std::vector<Text> components) {
    currentDirectory_ = std::move(components);
  }
  void setCurrentDirectoryFails() { currentDirectoryFails_ = true; }
  // The current directory counts toward the longest path, as on DOS.
  void setCountsCurrentDirectory() { countsCurrentDirectory_ = true; }
  void addSerialPort(int port) { serialPorts_.insert(port); }

  // The occurrence-th call of the kind (counted from 1) returns status; extended is what the
  // extended error then reports (0: the status's code).
  void failOn(Call call, HostStatus status, int occurrence = 1, std::uint8_t extended = 0);
  // The occurrence-th read moves only `moved` bytes and reports success; the occurrence-th write
  // moves only `moved` bytes and finds no room for more, as does the occurrence-th sync.
  void shortOn(Call call, std::size_t moved, int occurrence = 1);
  // The occurrence-th write meets a device that takes the first `kept` bytes into the file and
  // then returns status. The write, as the system hosts', then puts back what changed.
  void tearOn(std::size_t kept, HostStatus status, int occurrence = 1);
  // Runs the action just before the occurrence-th call of the kind is answered: what another
  // program does to the files meanwhile.
  void beforeCall(Call call, int occurrence, std::function<void()> action);

  int count(Call call) const;
  const std::vector<Call>& calls() const { return calls_; }
  std::size_t openHandles() const { return handles_.size(); }
  int diskResets() const { return diskResets_; }
  int settles() const { return settles_; }
  // Every path of the file system, directories included.
  std::vector<Text> paths() const;

  HostStatus currentDrive(int& drive) override;
  HostStatus checkDrive(int drive) override;
  HostStatus currentDirectory(int drive, std::vector<Text>& components) override;
  bool countsCurrentDirectory() const override { return countsCurrentDirectory_; }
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
  void resetDisks() override { ++diskResets_; }
  void settleAfterCriticalError() override { ++settles_; }
  HostStatus openSerialPort(int port, HostHandle& handle) override;

 private:
  class File;
  struct Injection {
    Call call;
    int occurrence;
    HostStatus status;
    std::uint8_t extended;
    bool isShort;
    std::size_t moved;
    bool tears = false;
  };
  struct Hook {
    Call call;
    int occurrence;
    std::function<void()> action;
  };
  struct OpenFile {
    Text path;
    HostAccess access;
    std::uint64_t position = 0;
  };

  // Logs the call and returns the injection that answers it, if any.
  const Injection* record(Call call);
  HostStatus fail(std::uint8_t dosCode, std::uint8_t extended = 0);
  HostHandle newHandle(const Text& path, HostAccess access);
  static Text parentOf(const Text& path);

  std::map<Text, Node> nodes_;
  std::map<HostHandle, OpenFile> handles_;
  std::vector<Injection> injections_;
  std::vector<Hook> hooks_;
  std::vector<Call> calls_;
  std::map<Call, int> counts_;
  std::vector<Text> currentDirectory_{"GAME"};
  bool currentDirectoryFails_ = false;
  bool countsCurrentDirectory_ = false;
  std::set<int> serialPorts_;
  HostHandle nextHandle_ = 5;
  int diskResets_ = 0;
  int settles_ = 0;
};

}  // namespace korvalix::testing
