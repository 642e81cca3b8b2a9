// A small stack: the program keeps its tables off it, so a stack of a few pages is enough for
// every run. (The program of DOS has 64 KB for its data and its stack together.)
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "e2e/game_folder.h"
#include "e2e/program_run.h"
#include "support/game_files.h"

extern char** environ;

namespace korvalix::testing {
namespace {

// The stack that the program itself may use, beyond what the system puts on it at the start:
// the environment's strings and pointers, and the arguments'.
constexpr long long STACK_FOR_THE_PROGRAM = 16 * 1024;

long long startingStack(const ProgramRun& run) {
  long long bytes = 4096;  // the program's path, the auxiliary vector and the alignment
  for (char** entry = environ; *entry != nullptr; ++entry) {
    bytes += static_cast<long long>(std::strlen(*entry) + 1 + sizeof(char*));
  }
  for (const std::string& argument : run.arguments) {
    bytes += static_cast<long long>(argument.size() + 1 + sizeof(char*));
  }
  return bytes;
}

TEST(SmallStack, EveryPathOfTheDialogueRunsInAFewPages) {
#ifdef KORVALIX_SANITIZED_PROGRAM
  GTEST_SKIP() << "the sanitizers' runtime needs a larger stack than the program";
#endif
  const struct {
    std::string site;
    const char* keys;
    std::string written;
  } cases[] = {{UNPATCHED, "y", PATCHED}, {PATCHED, "yy", UNPATCHED}, {"abcde", "y", "abcde"}};
  for (const auto& given : cases) {
    const GameFolder game(SITE_OFFSET + 100, given.site);
    ProgramRun run{{"rr.exe"}, given.keys, game.folder.path()};
    run.stackLimit = STACK_FOR_THE_PROGRAM + startingStack(run);
    const ProgramResult result = runProgram(run);
    EXPECT_EQ(result.signal, 0) << given.keys;
    EXPECT_EQ(result.exitStatus, 0) << given.keys;
    EXPECT_EQ(readFile(game.target), withSite(game.original, given.written)) << given.keys;
  }
}

}  // namespace
}  // namespace korvalix::testing
