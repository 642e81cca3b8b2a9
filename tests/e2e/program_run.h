#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temporary_folder.h"

namespace korvalix::testing {

// Where a standard stream of a run leads.
enum class StreamSetup : std::uint8_t {
  File,        // input: a file of the run's input bytes; output and error: files read back
  Closed,      // not open at all when the program starts
  Full,        // output: the full device, on which every write fails
  BrokenPipe,  // output: a pipe whose reading end is closed
  Pipe,        // input of a live run: a pipe the test types keys into
};

// The built program, run as a user would: in a folder, with standard input from a file of
// bytes, standard output and error to files, in a session of its own with no controlling
// terminal (so nothing about the terminal that runs the tests leaks in).
struct ProgramRun {
  std::vector<std::string> arguments;
  std::string input;                // standard input's bytes
  std::filesystem::path directory;  // the working directory
  int timeoutSeconds = 20;          // a run that takes longer is killed and fails the test
  // The words the program is started through (such as setpriv and its options); the words of
  // KORVALIX_TEST_WRAPPER in the environment (such as valgrind) come after them, then the
  // emulator's (emulatorWords).
  std::vector<std::string> launcher{};
  std::filesystem::path program{};  // empty: programPath()
  StreamSetup standardInput = StreamSetup::File;
  StreamSetup standardOutput = StreamSetup::File;
  StreamSetup standardError = StreamSetup::File;
  long long fileSizeLimit = -1;  // the largest file the run may write (RLIMIT_FSIZE); -1: none
  long long stackLimit = -1;     // the most its stack may grow to (RLIMIT_STACK); -1: as it is
  // Core files as large as the system allows (RLIMIT_CORE raised to its hard limit), as a user's
  // `ulimit -c unlimited` allows them.
  bool coreFilesAllowed = false;
};

struct ProgramResult {
  int exitStatus = -1;  // -1 when it did not exit by itself
  int signal = 0;       // the signal that ended it, if any
  bool timedOut = false;
  std::string output;       // standard output's bytes
  std::string errorOutput;  // standard error's bytes
};

// The program under test: KORVALIX_PROGRAM from the build.
std::filesystem::path programPath();
// The words that go before the program's own to run it here: none for a program of this
// machine, the emulator (qemu-user) for one built for another processor.
std::vector<std::string> emulatorWords();

ProgramResult runProgram(const ProgramRun& run);

// A run that the test talks to while it goes on: keys are typed into a pipe on its standard
// input, its output is watched and signals are sent to it.
class LiveProgram {
 public:
  explicit LiveProgram(ProgramRun run);
  ~LiveProgram();
  LiveProgram(const LiveProgram&) = delete;
  LiveProgram& operator=(const LiveProgram&) = delete;

  // Waits until standard output holds the text, for at most the run's time-out.
  bool waitForOutput(const std::string& text);
  void type(const std::string& keys);
  void closeInput();
  void sendSignal(int number);
  int pid() const { return pid_; }
  // Waits for the end, for at most the run's time-out (then the program is killed).
  ProgramResult finish();

 private:
  ProgramRun run_;
  TemporaryFolder streams_;
  int pid_ = -1;
  int keys_ = -1;
  bool finished_ = false;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// How many entries the folder holds: a run that creates nothing leaves the count as it was.
std::ptrdiff_t entriesIn(const std::filesystem::path& folder);

}  // namespace korvalix::testing
