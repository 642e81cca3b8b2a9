// The folder the program runs in is removed while it waits at the first question, and another
// folder is made at its path with a game in it: the program's working folder is gone, so the
// target is not found, and the game that stands at the old path now is left alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/program_run.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

TEST(RemovedWorkingFolder, LeavesTheTargetNotFoundAndWhatStandsThereNowAlone) {
  TemporaryFolder folder;
  const fs::path game = folder.path() / "GAME";
  const std::string original = gameFile(400000, UNPATCHED);
  fs::create_directory(game);
  writeFile(game / "RR.EXE", original);

  LiveProgram program({{}, "", game});
  ASSERT_TRUE(program.waitForOutput(FIRST_PROMPT));
  fs::remove_all(game);
  fs::create_directory(game);
  writeFile(game / "RR.EXE", original);
  program.type("y");
  const ProgramResult result = program.finish();
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + notFoundLines());
  EXPECT_TRUE(readFile(game / "RR.EXE") == original) << "the new folder's game was changed";
  EXPECT_EQ(entriesIn(game), 1);
}

}  // namespace
}  // namespace korvalix::testing
