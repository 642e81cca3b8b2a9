#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "e2e/program_run.h"
#include "support/stream_files.h"

namespace korvalix::testing {

namespace {

// Each word group runs the one after it, so the launcher is outermost: launcher, wrapper,
// emulator, program, arguments.
std::vector<std::string> commandWords(const ProgramRun& run) {
  std::vector<std::string> words = run.launcher;
  if (const char* wrapper = std::getenv("KORVALIX_TEST_WRAPPER")) {
    std::istringstream parts(wrapper);
    for (std::string word; parts >> word;) words.push_back(word);
  }
  for (std::string& word : emulatorWords()) words.push_back(std::move(word));
  words.push_back(run.program.empty() ? programPath().string() : run.program.string());
  words.insert(words.end(), run.arguments.begin(), run.arguments.end());
  return words;
}

// A descriptor above the standard ones, so that placing one never overwrites another.
int lifted(int descriptor) {
  if (descriptor < 0) return -1;
  // The high copy closes on exec, so the program inherits just the copies that dup2 places at 0, 1
  // and 2.
  const int high = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 10);
  ::close(descriptor);
  return high;
}

int openFor(StreamSetup setup, const std::filesystem::path& file, bool output, int pipeEnd) {
  switch (setup) {
    case StreamSetup::File:
      return output ? ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                    : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    case StreamSetup::Full:
      return ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    case StreamSetup::BrokenPipe:
    case StreamSetup::Pipe:
      // Duplicated because lifted closes the descriptor it is given.
      return ::fcntl(pipeEnd, F_DUPFD_CLOEXEC, 10);
    case StreamSetup::Closed:
      break;
  }
  return -1;
}

// A pipe whose ends close at exec. (pipe2 is Linux's; between the pipe and the fcntl no other
// thread of the tests starts a program.)
void openPipe(int ends[2]) {
  if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
  for (int end = 0; end < 2; ++end) ::fcntl(ends[end], F_SETFD, FD_CLOEXEC);
}

// Starts the program; gives its process and, for a live run, the end of the keys' pipe.
pid_t spawn(const ProgramRun& run, const StreamFiles& files, int& keys) {
  std::vector<std::string> words = commandWords(run);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int keysPipe[2] = {-1, -1};
  int brokenPipe[2] = {-1, -1};
  if (run.standardInput == StreamSetup::Pipe) openPipe(keysPipe);
  if (run.standardOutput == StreamSetup::BrokenPipe) {
    openPipe(brokenPipe);
    ::close(brokenPipe[0]);  // nobody will ever read
  }

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setsid();
    // The program finds the signals as a user's shell leaves them, whatever the tests inherited.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ})
      ::signal(number, SIG_DFL);

    const StreamSetup setups[3] = {run.standardInput, run.standardOutput, run.standardError};
    const std::filesystem::path* paths[3] = {&files.input, &files.output, &files.error};
    const int pipeEnds[3] = {keysPipe[0], brokenPipe[1], -1};
    int opened[3];
    for (int handle = 0; handle < 3; ++handle) {
      opened[handle] =
          lifted(openFor(setups[handle], *paths[handle], handle > 0, pipeEnds[handle]));
      if (setups[handle] != StreamSetup::Closed && opened[handle] < 0) ::_exit(126);
    }
    for (int handle = 0; handle < 3; ++handle) {
      if (opened[handle] >= 0) {
        if (::dup2(opened[handle], handle) < 0) ::_exit(126);
      } else {
        ::close(handle);
      }
    }
    if (::chdir(run.directory.c_str()) != 0) ::_exit(126);
    if (run.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(run.fileSizeLimit),
                         static_cast<rlim_t>(run.fileSizeLimit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    if (run.stackLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(run.stackLimit), static_cast<rlim_t>(run.stackLimit)};
      if (::setrlimit(RLIMIT_STACK, &limit) != 0) ::_exit(126);
    }
    rlimit core{};
    if (run.coreFilesAllowed && ::getrlimit(RLIMIT_CORE, &core) == 0) {
      core.rlim_cur = core.rlim_max;
      if (::setrlimit(RLIMIT_CORE, &core) != 0) ::_exit(126);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  if (keysPipe[0] >= 0) ::close(keysPipe[0]);
  if (brokenPipe[1] >= 0) ::close(brokenPipe[1]);
  keys = keysPipe[1];
  return child;
}

// Waits for the program's end until the deadline; then it is killed.
void awaitEnd(pid_t child, int timeoutSeconds, ProgramResult& result) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A program killed at the deadline has been reaped above, so it reports SIGKILL as its signal
  // and leaves the exit status at -1.
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

}  // namespace

ProgramResult runProgram(const ProgramRun& run) {
  // The stream files get a folder of their own, so they do not add to the entries a test counts in
  // the working directory.
  TemporaryFolder streams;
  const StreamFiles files = streamFiles(streams.path());
  writeFile(files.input, run.input);
  int keys = -1;
  const pid_t child = spawn(run, files, keys);
  ProgramResult result;
  awaitEnd(child, run.timeoutSeconds, result);
  result.output = readFile(files.output);
  result.errorOutput = readFile(files.error);
  return result;
}

// Whatever input setup the caller chose is replaced by the pipe.
LiveProgram::LiveProgram(ProgramRun run) : run_(std::move(run)) {
  run_.standardInput = StreamSetup::Pipe;
  // A program that is gone must fail the test, not end the test program.
  ::signal(SIGPIPE, SIG_IGN);
  pid_ = spawn(run_, streamFiles(streams_.path()), keys_);
}

LiveProgram::~LiveProgram() {
  // After finish the process has been reaped and its number may be in use again, so it is not
  // signalled.
  if (!finished_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  closeInput();
}

bool LiveProgram::waitForOutput(const std::string& text) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(run_.timeoutSeconds);
  const std::filesystem::path output = streamFiles(streams_.path()).output;
  // Reads the whole output from the start on each pass, so text printed before the call counts as
  // well.
  while (readFile(output).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void LiveProgram::type(const std::string& keys) {
  // Keys typed after closeInput are dropped without an error.
  if (keys_ >= 0 && ::write(keys_, keys.data(), keys.size()) < 0) {
    throw std::runtime_error("the program took no keys");
  }
}

void LiveProgram::closeInput() {
  if (keys_ >= 0) ::close(keys_);
  keys_ = -1;
}

void LiveProgram::sendSignal(int number) { ::kill(pid_, number); }

// Does not close the input: a program still waiting for keys runs into the time-out unless
// closeInput was called first.
ProgramResult LiveProgram::finish() {
  ProgramResult result;
  awaitEnd(pid_, run_.timeoutSeconds, result);
  finished_ = true;
  const StreamFiles files = streamFiles(streams_.path());
  result.output = readFile(files.output);
  result.errorOutput = readFile(files.error);
  return result;
}

}  // namespace korvalix::testing
