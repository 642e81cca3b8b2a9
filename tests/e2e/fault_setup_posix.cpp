#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "e2e/fault_setup_posix.h"
#include "e2e/program_run.h"

namespace korvalix::testing {

namespace {

namespace fs = std::filesystem;

const char* const NOBODY = "65534";

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
  std::string result = "'";
  for (char c : word) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

// Only an exit status of 0 counts, so a script's exit 125 after a failed mount reads as a refusal,
// as does a command the shell cannot find.
bool succeeds(const std::vector<std::string>& words) {
  std::string command;
  for (const std::string& word : words) command += quoted(word) + " ";
  command += ">/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::vector<std::string> unshareWords() {
  std::vector<std::string> words{"unshare", "-m"};
  if (::geteuid() != 0) words.emplace_back("-r");  // a user namespace lends the mount right
  return words;
}

// The folder is first bound onto itself, since the remount needs a mount point to act on;
// read-only then holds for that mount and not for the whole file system. The cd comes after it, or
// the working directory would still lie on the writable folder underneath.
const char* const READ_ONLY_SCRIPT =
    "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 125; "
    "cd \"$1\" && shift && exec \"$@\"";

// The exec keeps the shell's process id, so the id written from $$ stays that of the command
// started. The source $3 and the id file $4 must lie outside $1, because the new tmpfs hides what
// the folder held.
const char* const OWN_TMPFS_SCRIPT =
    "mount -t tmpfs -o size=\"$2\" none \"$1\" || exit 125; cp \"$3\" \"$1/RR.EXE\" || exit 125; "
    "echo $$ > \"$4\" && cd \"$1\" && shift 4 && exec \"$@\"";

const char* const NO_DEVICES_SCRIPT = "mount -t tmpfs none /dev || exit 125; exec \"$@\"";

// The line ($1) is held on a file ($2) while a fresh /dev hides it, then becomes /dev/ttyS0.
const char* const SERIAL_PORT_SCRIPT =
    "mount --bind \"$1\" \"$2\" && mount -t tmpfs none /dev && touch /dev/ttyS0 && "
    "mount --bind \"$2\" /dev/ttyS0 || exit 125; shift 2 && exec \"$@\"";

}  // namespace

std::optional<std::vector<std::string>> asOrdinaryUser() {
  if (::geteuid() != 0) return std::vector<std::string>{};
  std::vector<std::string> words{"setpriv", std::string("--reuid=") + NOBODY,
                                 std::string("--regid=") + NOBODY, "--clear-groups"};
  // Probed once per process; the lambda's reference to the local words is used during that first
  // call alone.
  static const bool works = [&] {
    std::vector<std::string> probe = words;
    probe.emplace_back("true");
    return succeeds(probe);
  }();
  if (!works) return std::nullopt;
  return words;
}

// The folder is a static declared before the path, so it exists when the copy is made and outlives
// the call, as the returned path needs.
const fs::path& programForEveryone() {
  static TemporaryFolder folder;
  static const fs::path program = [] {
    const fs::path copy = folder.path() / "korvalix";
    fs::copy_file(programPath(), copy, fs::copy_options::overwrite_existing);
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return copy;
  }();
  return program;
}

void openToEveryone(const fs::path& folder) {
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

std::optional<std::vector<std::string>> withReadOnlyFolder(const fs::path& folder) {
  // The script has already changed into the folder, so touch tries to write there. The probe
  // succeeds when that write is refused, which a read-only mount does even for root.
  static const bool works = [] {
    TemporaryFolder probe;
    std::vector<std::string> words = unshareWords();
    words.insert(words.end(), {"sh", "-c", READ_ONLY_SCRIPT, "sh", probe.path().string(), "sh",
                               "-c", "! touch x"});
    return succeeds(words);
  }();
  if (!works) return std::nullopt;
  std::vector<std::string> words = unshareWords();
  words.insert(words.end(), {"sh", "-c", READ_ONLY_SCRIPT, "sh", folder.string()});
  return words;
}

std::optional<std::vector<std::string>> withoutDevices() {
  std::vector<std::string> words = unshareWords();
  words.insert(words.end(), {"sh", "-c", NO_DEVICES_SCRIPT, "sh"});
  static const bool works = [&] {
    std::vector<std::string> probe = words;
    probe.insert(probe.end(), {"sh", "-c", "! test -e /dev/null"});
    return succeeds(probe);
  }();
  if (!works) return std::nullopt;
  return words;
}

std::optional<std::vector<std::string>> withSerialPort(const fs::path& line,
                                                       const fs::path& holder) {
  std::vector<std::string> words = unshareWords();
  words.insert(words.end(), {"sh", "-c", SERIAL_PORT_SCRIPT, "sh", line.string(), holder.string()});
  // Probed on each call, not once, because the outcome depends on the line and holder given. A
  // missing ttyS1 helps show that the fresh /dev is in place.
  std::vector<std::string> probe = words;
  probe.insert(probe.end(), {"sh", "-c", "test -c /dev/ttyS0 && ! test -e /dev/ttyS1"});
  if (!succeeds(probe)) return std::nullopt;
  return words;
}

std::optional<std::vector<std::string>> onOwnTmpfs(const fs::path& folder, long long bytes,
                                                   const fs::path& target,
                                                   const fs::path& pidFile) {
  static const bool works = [] {
    TemporaryFolder probe;
    writeFile(probe.path() / "probe", "x");
    std::vector<std::string> words = unshareWords();
    words.insert(words.end(),
                 {"sh", "-c", OWN_TMPFS_SCRIPT, "sh", (probe.path() / "mnt").string(), "64k",
                  (probe.path() / "probe").string(), (probe.path() / "pid").string(), "true"});
    // The script mounts on this directory but does not create it, so it must exist before the
    // probe runs.
    fs::create_directory(probe.path() / "mnt");
    return succeeds(words);
  }();
  if (!works) return std::nullopt;
  std::vector<std::string> words = unshareWords();
  words.insert(words.end(), {"sh", "-c", OWN_TMPFS_SCRIPT, "sh", folder.string(),
                             std::to_string(bytes), target.string(), pidFile.string()});
  return words;
}

std::optional<std::string> coreFileLimit(pid_t process) {
  std::ifstream limits("/proc/" + std::to_string(process) + "/limits");
  const std::string_view name = "Max core file size";
  for (std::string line; std::getline(limits, line);) {
    if (!line.starts_with(name)) continue;
    std::istringstream columns(line.substr(name.size()));
    std::string soft;
    columns >> soft;
    return soft;
  }
  return std::nullopt;
}

}  // namespace korvalix::testing
