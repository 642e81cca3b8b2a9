// A standard handle that is closed when the program starts is filled with the null device before
// anything else is opened: at the undo question, with the target open for the update, standard
// output and standard error lead to the null device and the target stands above them. (A closed
// standard input ends the run at the first question: the streams' tests see that.)
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "e2e/game_folder.h"
#include "e2e/program_run.h"
#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

// Where the process's descriptor leads; empty when it is not open.
std::string descriptorTarget(int process, int descriptor) {
  std::error_code error;
  const fs::path link =
      fs::path("/proc") / std::to_string(process) / "fd" / std::to_string(descriptor);
  const fs::path target = fs::read_symlink(link, error);
  return error ? std::string() : target.string();
}

struct Closed {
  const char* what;
  StreamSetup output;
  StreamSetup error;
};

void PrintTo(const Closed& given, std::ostream* out) { *out << given.what; }

const Closed CASES[] = {
    {"error stream", StreamSetup::File, StreamSetup::Closed},
    {"output", StreamSetup::Closed, StreamSetup::File},
    {"output and error stream", StreamSetup::Closed, StreamSetup::Closed},
};

class ClosedHandles : public ::testing::TestWithParam<Closed> {};

TEST_P(ClosedHandles, AreFilledWithTheNullDeviceBeforeTheTargetIsOpened) {
  const Closed& given = GetParam();
  const GameFolder game(400000, PATCHED);
  ProgramRun run{{}, "", game.folder.path()};
  run.standardOutput = given.output;
  run.standardError = given.error;
  LiveProgram program(run);
  program.type("y");
  // The target is open for the update once the undo question is asked: wait for it.
  const fs::path opened = fs::canonical(game.target);
  int targetDescriptor = -1;
  for (int tries = 0; tries < 4000 && targetDescriptor < 0; ++tries) {
    for (int descriptor = 0; descriptor < 16; ++descriptor) {
      if (descriptorTarget(program.pid(), descriptor) == opened.string())
        targetDescriptor = descriptor;
    }
    if (targetDescriptor < 0) ::usleep(5000);
  }
  ASSERT_GE(targetDescriptor, 0) << "the target was never opened for the update";
  EXPECT_GT(targetDescriptor, STDERR_FILENO);
  if (given.output == StreamSetup::Closed) {
    EXPECT_EQ(descriptorTarget(program.pid(), STDOUT_FILENO), "/dev/null");
  }
  if (given.error == StreamSetup::Closed) {
    EXPECT_EQ(descriptorTarget(program.pid(), STDERR_FILENO), "/dev/null");
  }
  program.type("n");
  const ProgramResult result = program.finish();
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  if (given.output == StreamSetup::File) {
    EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + ALREADY_PATCHED);
  }
  EXPECT_EQ(readFile(game.target), game.original);
}

INSTANTIATE_TEST_SUITE_P(Standard, ClosedHandles, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace korvalix::testing
