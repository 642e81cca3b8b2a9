#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvalix::testing {

// The words that start the program as an ordinary user, for whom permission bits hold: through
// setpriv as nobody when the tests run as root, nothing otherwise. Empty when that cannot be had.
std::optional<std::vector<std::string>> asOrdinaryUser();

// The program, copied where any user may run it (the build folder may be out of their reach).
const std::filesystem::path& programForEveryone();

// Lets an ordinary user into the folder: they may look and enter, not change it.
void openToEveryone(const std::filesystem::path& folder);

// The words that start the program with the folder mounted read-only, in a mount namespace of
// its own. Empty when the sandbox refuses namespaces or mounts.
std::optional<std::vector<std::string>> withReadOnlyFolder(const std::filesystem::path& folder);

// The words that start the program with an empty /dev (no null device, no terminal), in a mount
// namespace of its own, as in a bare chroot or sandbox. Empty when the sandbox refuses that.
std::optional<std::vector<std::string>> withoutDevices();

// The words that start the program with a /dev that holds the serial port ttyS0 alone, leading
// to the terminal `line` (through `holder`, an empty file), in a mount namespace of its own.
// Empty when the sandbox refuses that.
std::optional<std::vector<std::string>> withSerialPort(const std::filesystem::path& line,
                                                       const std::filesystem::path& holder);

// The words that start the program in a mount namespace of its own, in `folder` on a fresh tmpfs
// of `bytes`, holding a copy of `target` as RR.EXE. The namespace's process id goes to `pidFile`,
// so that the test reaches the tmpfs as /proc/ID/root followed by `folder` while the program
// runs. Empty when the sandbox refuses namespaces or mounts.
std::optional<std::vector<std::string>> onOwnTmpfs(const std::filesystem::path& folder,
                                                   long long bytes,
                                                   const std::filesystem::path& target,
                                                   const std::filesystem::path& pidFile);

// The most that a core file of the running process may take, as the system shows its soft
// RLIMIT_CORE ("0", "unlimited"); nothing where the system shows no process's limits (Linux's
// /proc does).
std::optional<std::string> coreFileLimit(pid_t process);

}  // namespace korvalix::testing
