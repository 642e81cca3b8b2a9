#include "services/channel/canonical_name.h"

#include <array>
#include <string_view>

#include "services/run_error.h"

namespace korvalix {

namespace {

constexpr std::array<std::string_view, 9> DEVICE_NAMES = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                          "LPT1", "LPT2", "LPT3", "PIPE"};

constexpr std::string_view INVALID_NAME_CHARS = "\"+,:;<=>[]|";

constexpr int BASE_LENGTH = 8;
constexpr int EXTENSION_LENGTH = 3;

bool isSeparator(char byte) { return byte == '\\' || byte == '/'; }

bool isRefused(char byte) {
  return static_cast<unsigned char>(byte) < 0x20 ||
         INVALID_NAME_CHARS.find(byte) != std::string_view::npos;
}

bool isWildcard(char byte) { return byte == '*' || byte == '?'; }

// Builds the path from the rest of the name after the drive, one character at a time, counting
// the characters DOS would store: `stored` starts with those stored before the name's own, and a
// current-directory component that ".." removes is taken off the count only when `countsHost`.
class PathBuilder {
 public:
  PathBuilder(CanonicalPath& path, int stored, bool countsHost)
      : path_(path), stored_(stored), countsHost_(countsHost) {}

  // A component that "." or ".." removed takes its separator with it: the path is as it was
  // before the component. A separator that stays is kept as typed.
  void separator(char byte) {
    if (finishComponent()) return;
    countStored();
    separator_ = byte;
  }

  void character(char byte) {
    if (isRefused(byte)) raiseRunError(BAD_FILE_NAME);
    byte = upperCase(byte);
    typed_ += byte;
    if (isWildcard(byte)) hasWildcard_ = true;
    if (dotsOnly_ && byte == '.') {
      if (typed_.size() > 2) raiseRunError(BAD_FILE_NAME);  // "..." cannot begin a name
      countStored();
      return;
    }
    if (dotsOnly_ && typed_.size() > 1) raiseRunError(BAD_FILE_NAME);  // ".X" or "..X"
    dotsOnly_ = false;
    if (byte == '.') {
      if (inExtension_) raiseRunError(BAD_FILE_NAME);
      inExtension_ = true;
      append(byte);
      return;
    }
    if (!inExtension_) {
      if (baseLength_ < BASE_LENGTH) {
        ++baseLength_;
        append(byte);
        return;
      }
      inExtension_ = true;  // a ninth character starts the extension
      append('.');
    }
    if (extensionLength_ < EXTENSION_LENGTH) {
      ++extensionLength_;
      append(byte);
    }
  }

  void finish() {
    if (hasWildcard_) raiseRunError(BAD_FILE_NAME);
    finishComponent();
    path_.lastSeparator = separator_;
  }

 private:
  // One more character stored; a path longer than DOS stores is refused.
  void countStored() {
    if (++stored_ > PATH_MAX_STORED) raiseRunError(BAD_FILE_NAME);
  }

  void append(char byte) {
    countStored();
    canonical_ += byte;
  }

  // Ends the component; true when it was "." or "..", which remove themselves (and ".." the
  // component before) and take their characters off the count.
  bool finishComponent() {
    const bool removed = typed_ == "." || typed_ == "..";
    if (typed_ == ".") {
      stored_ -= 1;
    } else if (typed_ == "..") {
      stored_ -= 2;
      if (path_.components.empty()) raiseRunError(BAD_FILE_NAME);  // above the drive's root
      const PathComponent& before = path_.components.back();
      if (!before.fromHost || countsHost_) stored_ -= static_cast<int>(before.name.size()) + 1;
      // The separator before the removed component is now the last one in the path.
      separator_ = before.separator;
      path_.components.pop_back();
    } else if (!typed_.empty()) {
      path_.components.push_back({canonical_, typed_, false, separator_});
    }
    canonical_.clear();
    typed_.clear();
    baseLength_ = extensionLength_ = 0;
    inExtension_ = hasWildcard_ = false;
    dotsOnly_ = true;
    return removed;
  }

  CanonicalPath& path_;
  int stored_;
  bool countsHost_;
  char separator_ = '\\';  // the last one stored, which the next component follows
  Text canonical_;
  Text typed_;
  int baseLength_ = 0;
  int extensionLength_ = 0;
  bool inExtension_ = false;
  bool hasWildcard_ = false;
  bool dotsOnly_ = true;
};

}  // namespace

CanonicalName canonicalizeName(const Text& name, ChannelHost& host) {
  if (name.empty()) raiseRunError(BAD_FILE_NAME_OR_NUMBER);

  CanonicalName result;
  if (name.size() >= 5 && name[4] == ':') {
    const Text word = upperCased(std::string_view(name).substr(0, 4));
    for (std::size_t i = 0; i < DEVICE_NAMES.size(); ++i) {
      if (word == DEVICE_NAMES[i]) {
        result.isDevice = true;
        result.device = static_cast<DeviceWord>(i);
        return result;
      }
    }
  }

  // A NUL byte ends the path.
  std::string_view rest(name.data(), name.find('\0') == Text::npos ? name.size() : name.find('\0'));

  // A drive query that a critical error stopped ends the rules here.
  const auto stopped = [&](const HostStatus& status) {
    if (status.isCritical()) result.driveQuery = status;
    return status.isCritical();
  };
  CanonicalPath& path = result.path;
  if (rest.size() >= 2 && rest[1] == ':') {
    path.drive = static_cast<unsigned char>(upperCase(rest[0])) - 0x40;
    rest.remove_prefix(2);
  } else {
    const HostStatus asked = host.currentDrive(path.drive);
    if (stopped(asked)) return result;
    if (!asked.ok()) raiseRunError(DEVICE_UNAVAILABLE);
  }
  if (path.drive <= 0) raiseRunError(DEVICE_UNAVAILABLE);
  const HostStatus checked = host.checkDrive(path.drive);
  if (stopped(checked)) return result;
  if (!checked.ok()) raiseRunError(DEVICE_UNAVAILABLE);

  int stored = 2;  // the drive letter and its colon
  if (rest.empty() || !isSeparator(rest.front())) {
    std::vector<Text> directory;
    const HostStatus had = host.currentDirectory(path.drive, directory);
    if (stopped(had)) return result;
    if (!had.ok()) raiseRunError(DEVICE_UNAVAILABLE);
    // A backslash, then each of the directory's components followed by one (the root's alone).
    if (host.countsCurrentDirectory()) {
      stored += 1;
      for (const Text& component : directory) stored += static_cast<int>(component.size()) + 1;
    }
    for (Text& component : directory) path.components.push_back({std::move(component), {}, true});
  }

  // A name that ends in a separator names a directory, never a file.
  path.endsInSeparator = !rest.empty() && isSeparator(rest.back());
  PathBuilder builder(path, stored, host.countsCurrentDirectory());
  for (char byte : rest) {
    if (isSeparator(byte)) {
      builder.separator(byte);
    } else {
      builder.character(byte);
    }
  }
  builder.finish();
  return result;
}

}  // namespace korvalix
