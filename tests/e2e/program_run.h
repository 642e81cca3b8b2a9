#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvalix::testing {

// The built program, run as a user would: in a folder, with standard input from a file of
// bytes, standard output and error to files, in a session of its own with no controlling
// terminal (so nothing about the terminal that runs the tests leaks in).
struct ProgramRun {
  std::vector<std::string> arguments;
  std::string input;               // standard input's bytes
  std::filesystem::path directory; // the working directory
  int timeoutSeconds = 20;         // a run that takes longer is killed and fails the test
};

struct ProgramResult {
  int exitStatus = -1;     // -1 when it did not exit by itself
  int signal = 0;          // the signal that ended it, if any
  bool timedOut = false;
  std::string output;      // standard output's bytes
  std::string errorOutput; // standard error's bytes
};

// The program under test: KORVALIX_PROGRAM from the build.
std::filesystem::path programPath();

ProgramResult runProgram(const ProgramRun& run);

// A fresh folder below the system's temporary folder, removed with the object.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace korvalix::testing
