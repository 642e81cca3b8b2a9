#include "services/channel/channel_host_web.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "services/page_text_web.h"

// What the page offers the channel host (channel_host_web.js). Files are numbered from 0 in
// the order they were dropped.
extern "C" {
int pageFolderSize();
// The file's name, as many characters as fit; returns how many it has in all.
int pageFileName(int file, char32_t* characters, int capacity);
// Waits, letting the page handle its events meanwhile, for the bytes from the offset on;
// returns how many arrived (fewer at the end of the file), or -1 when the page could not read
// the file.
int pageReadFile(int file, std::uint32_t offset, char* bytes, int count);
// Returns how many bytes the page's copy took, or -1.
int pageWriteFile(int file, std::uint32_t offset, const char* bytes, int count);
// Makes a new empty file in the folder; returns its number, or -1.
int pageCreateFile(const char32_t* name, int length);
}

namespace korvalix {

namespace {

constexpr char SEPARATOR = '/';
constexpr std::string_view ROOT = "/";
// What replaces, in a dropped file's name, a character that code page 437 lacks: no name that
// the program forms contains it, so such a file is never mistaken for another.
constexpr char NO_SUCH_CHARACTER = '\0';

Text fileName(int file) {
  const int length = pageFileName(file, nullptr, 0);
  std::u32string name(static_cast<std::size_t>(length), U'\0');
  pageFileName(file, name.data(), length);
  return pcTextOf(name, NO_SUCH_CHARACTER);
}

// The file that a path in the root directory names: its number, or -1.
int fileAt(const Text& path) {
  if (path.size() < 2 || path.front() != SEPARATOR) return -1;
  const Text name = path.substr(1);
  const int files = pageFolderSize();
  for (int file = 0; file < files; ++file) {
    if (fileName(file) == name) return file;
  }
  return -1;
}

// A path of a file in the root directory.
bool inRoot(const Text& path) {
  return path.size() >= 2 && path.front() == SEPARATOR && path.find(SEPARATOR, 1) == Text::npos;
}

int countOf(std::size_t count) {
  return static_cast<int>(std::min<std::size_t>(count, std::numeric_limits<int>::max()));
}

}  // namespace

HostStatus WebChannelHost::failure(std::uint8_t dosCode, HostDetail detail) {
  setExtendedError(dosCode);
  return HostStatus::failed(dosCode, detail);
}

WebChannelHost::OpenFile* WebChannelHost::openFile(HostHandle handle) {
  if (handle < 1 || static_cast<std::size_t>(handle) > handles_.size()) return nullptr;
  OpenFile& found = handles_[static_cast<std::size_t>(handle) - 1];
  return found.open ? &found : nullptr;
}

// The root directory has no directories inside it.
HostStatus WebChannelHost::listDirectory(const Text& path, std::vector<Text>& names) {
  if (path != ROOT) return failure(DOS_PATH_NOT_FOUND, "the page's folder has no folders");
  const int files = pageFolderSize();
  for (int file = 0; file < files; ++file) names.push_back(fileName(file));
  return HostStatus::done();
}

// Every access is granted: the page's copy can always be written.
HostStatus WebChannelHost::openHostPath(const Text& path, HostAccess, HostHandle& handle) {
  if (!inRoot(path)) return failure(DOS_PATH_NOT_FOUND, "the page's folder has no folders");
  const int file = fileAt(path);
  if (file < 0) return failure(DOS_FILE_NOT_FOUND, "no such file was dropped");
  const auto free = std::find_if(handles_.begin(), handles_.end(),
                                 [](const OpenFile& slot) { return !slot.open; });
  const OpenFile opened{true, file, 0};
  if (free == handles_.end()) {
    handles_.push_back(opened);
    handle = static_cast<HostHandle>(handles_.size());
  } else {
    *free = opened;
    handle = static_cast<HostHandle>(free - handles_.begin()) + 1;
  }
  return HostStatus::done();
}

// An existing file is opened, not emptied.
HostStatus WebChannelHost::createHostPath(const Text& path, HostHandle& handle) {
  if (!inRoot(path)) return failure(DOS_PATH_NOT_FOUND, "the page's folder has no folders");
  if (fileAt(path) < 0) {
    const std::u32string name = pageTextOf(std::string_view(path).substr(1));
    if (pageCreateFile(name.data(), static_cast<int>(name.size())) < 0) {
      return failure(DOS_ACCESS_DENIED, "the page could not make the file");
    }
  }
  return openHostPath(path, HostAccess::ReadWrite, handle);
}

HostStatus WebChannelHost::close(HostHandle handle) {
  OpenFile* file = openFile(handle);
  if (file == nullptr) return failure(DOS_INVALID_FUNCTION, "no such handle");
  file->open = false;
  return HostStatus::done();
}

HostStatus WebChannelHost::seek(HostHandle handle, std::uint32_t offset) {
  OpenFile* file = openFile(handle);
  if (file == nullptr) return failure(DOS_INVALID_FUNCTION, "no such handle");
  file->offset = offset;
  return HostStatus::done();
}

// One transfer at the handle's offset. move(file, offset, count) returns the number of bytes the
// page moved, or -1, which ends the transfer with pageFailed.
template <typename Move>
HostStatus WebChannelHost::transfer(HostHandle handle, std::size_t count, std::size_t& moved,
                                    const HostStatus& pageFailed, Move move) {
  moved = 0;
  OpenFile* file = openFile(handle);
  if (file == nullptr) return failure(DOS_INVALID_FUNCTION, "no such handle");
  const int got = move(file->file, file->offset, countOf(count));
  if (got < 0) return pageFailed;
  file->offset += static_cast<std::uint32_t>(got);
  moved = static_cast<std::size_t>(got);
  return HostStatus::done();
}

// The file may have been removed from the disk, or changed there, since it was dropped.
HostStatus WebChannelHost::read(HostHandle handle, char* bytes, std::size_t count,
                                std::size_t& moved) {
  return transfer(handle, count, moved,
                  HostStatus::critical(CRITICAL_GENERAL_FAILURE, false, "unreadable file"),
                  [&](int file, std::uint32_t offset, int wanted) {
                    return pageReadFile(file, offset, bytes, wanted);
                  });
}

HostStatus WebChannelHost::write(HostHandle handle, const char* bytes, std::size_t count,
                                 std::size_t& moved) {
  return transfer(handle, count, moved,
                  HostStatus::critical(CRITICAL_WRITE_FAULT, false, "the page's copy"),
                  [&](int file, std::uint32_t offset, int wanted) {
                    return pageWriteFile(file, offset, bytes, wanted);
                  });
}

}  // namespace korvalix
