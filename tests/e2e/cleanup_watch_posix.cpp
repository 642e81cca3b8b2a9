#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "e2e/cleanup_watch.h"

namespace korvalix::testing {

namespace {

// The longest the object's end waits for the cleanup.
constexpr auto CLEANUP_LIMIT = std::chrono::seconds(120);
// The watcher's descriptors: the cue on standard input, the "done" pipe here.
constexpr int DONE_DESCRIPTOR = 3;
constexpr int SPARE_DESCRIPTORS = 10;

// Between fork and exec only calls that are safe after a fork of a process with threads.
[[noreturn]] void becomeWatcher(int cue, int done, char* const* argv) {
  // Out of the test's session and process group, then out of its tree: the first child ends
  // and the watcher goes to the system's reaper.
  ::setsid();
  if (::fork() != 0) ::_exit(0);
  // Above every descriptor that is moved to, so that no move overwrites another.
  cue = ::fcntl(cue, F_DUPFD, SPARE_DESCRIPTORS);
  done = ::fcntl(done, F_DUPFD, SPARE_DESCRIPTORS);
  const int nothing = ::fcntl(::open("/dev/null", O_RDWR), F_DUPFD, SPARE_DESCRIPTORS);
  if (cue < 0 || done < 0 || nothing < 0) ::_exit(127);
  ::dup2(cue, STDIN_FILENO);
  ::dup2(nothing, STDOUT_FILENO);
  ::dup2(nothing, STDERR_FILENO);
  ::dup2(done, DONE_DESCRIPTOR);
  // Nothing else of the test's: a pipe or terminal the test waits on must not stay open here.
  if (::syscall(SYS_close_range, DONE_DESCRIPTOR + 1, ~0U, 0) != 0) {
    for (int descriptor = DONE_DESCRIPTOR + 1; descriptor < 1024; ++descriptor) {
      ::close(descriptor);
    }
  }
  ::execv("/bin/sh", argv);
  ::_exit(127);
}

}  // namespace

CleanupWatch::CleanupWatch(const std::string& script, const std::vector<std::string>& arguments) {
  // The cue is this process's alone: no program it starts inherits it.
  int cue[2];
  int done[2];
  if (::pipe2(cue, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (::pipe2(done, O_CLOEXEC) != 0) {
    ::close(cue[0]);
    ::close(cue[1]);
    throw std::runtime_error("pipe failed");
  }
  // The script waits for the cue's end, keeping the last line told. The programs it runs do not
  // hold the "done" pipe, so that a server that one of them left behind could not hold it open;
  // the script's own end closes it.
  std::vector<std::string> words = {
      "sh", "-c", "told=\nwhile IFS= read -r line; do told=$line; done\n{\n" + script + "\n} 3>&-",
      "cleanup"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t first = ::fork();
  if (first < 0) throw std::runtime_error("fork failed");
  if (first == 0) becomeWatcher(cue[0], done[1], argv.data());
  ::close(cue[0]);
  ::close(done[1]);
  int status = 0;
  while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
  }
  life_ = cue[1];
  done_ = done[0];
}

void CleanupWatch::tell(const std::string& line) {
  const std::string told = line + "\n";
  if (::write(life_, told.data(), told.size()) != static_cast<ssize_t>(told.size())) {
    throw std::runtime_error("the cleanup's watcher was not told");
  }
}

CleanupWatch::~CleanupWatch() {
  ::close(life_);
  const auto deadline = std::chrono::steady_clock::now() + CLEANUP_LIMIT;
  char ignored[64];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd ended{done_, POLLIN, 0};
    const int ready = ::poll(&ended, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || ::read(done_, ignored, sizeof ignored) <= 0) break;
  }
  ::close(done_);
}

}  // namespace korvalix::testing
