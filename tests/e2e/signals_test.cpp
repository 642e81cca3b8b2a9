// Signals while the program waits at a prompt on redirected streams: an interrupt is ignored and
// the prompt still answers; a request to end ends the run there, with the target untouched. Core
// files are allowed, as `ulimit -c unlimited` allows them, and the system's pattern may put one
// in the working directory: the program allows itself none, and the folder holds the target
// alone.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "e2e/fault_setup_posix.h"
#include "e2e/game_folder.h"
#include "e2e/program_run.h"
#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

// Each case pairs one signal with one of the two prompts; `what` also names the test, so it must
// differ between cases.
struct AtPrompt {
  const char* what;
  int signal;
  bool atUndo;  // else at the first prompt
};

// GoogleTest finds this by the argument's namespace and prints the words instead of the struct's
// raw bytes.
void PrintTo(const AtPrompt& given, std::ostream* out) { *out << given.what; }

const AtPrompt CASES[] = {
    {"interrupt at the first prompt", SIGINT, false},
    {"interrupt at the undo prompt", SIGINT, true},
    {"termination at the first prompt", SIGTERM, false},
    {"termination at the undo prompt", SIGTERM, true},
    {"hang-up at the first prompt", SIGHUP, false},
    {"hang-up at the undo prompt", SIGHUP, true},
    {"quit at the first prompt", SIGQUIT, false},
    {"quit at the undo prompt", SIGQUIT, true},
};

class SignalAtPrompt : public ::testing::TestWithParam<AtPrompt> {};

TEST_P(SignalAtPrompt, IsIgnoredOrEndsTheRunWithTheTargetUntouched) {
  const AtPrompt& given = GetParam();
  const GameFolder game(400000, PATCHED);

  ProgramRun run{{}, "", game.folder.path()};
  run.coreFilesAllowed = true;
  LiveProgram program(run);
  ASSERT_TRUE(program.waitForOutput(FIRST_PROMPT));
  if (given.atUndo) {
    program.type("y");
    ASSERT_TRUE(program.waitForOutput(ALREADY_PATCHED));
  }
  // Where the system shows a process's limits.
  if (const auto limit = coreFileLimit(program.pid())) {
    EXPECT_EQ(*limit, "0");
  }
  program.sendSignal(given.signal);
  if (given.signal == SIGINT) program.type("n");
  const ProgramResult result = program.finish();
  EXPECT_FALSE(result.timedOut);

  if (given.signal == SIGINT) {
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    EXPECT_EQ(result.output,
              given.atUndo ? ANSWERED_YES + DEFAULTING + ALREADY_PATCHED : ANSWERED_NO);
  } else {
    EXPECT_EQ(result.signal, given.signal);
  }
  EXPECT_EQ(readFile(game.target), game.original);
  EXPECT_EQ(entriesIn(game.folder.path()), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtPrompt, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace korvalix::testing
