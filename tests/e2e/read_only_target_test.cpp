// A target that can be read but not written, for each state of its site: as an ordinary user
// without write permission, and on a read-only mount. The site is read and classified as
// usual; a write that would change it fails with the report, and the file stays as it was.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/fault_setup_posix.h"
#include "e2e/game_folder.h"
#include "e2e/program_run.h"
#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/game_files.h"
#include "support/unwritable_target.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

enum class Denial { OrdinaryUser, ReadOnlyMount };

class ReadOnlyTarget : public ::testing::TestWithParam<std::tuple<Denial, UnwritableCase>> {};

TEST_P(ReadOnlyTarget, IsReadAndClassifiedButNeverChanged) {
  const auto& [denial, given] = GetParam();
  const GameFolder game(400000, given.site);

  ProgramRun run{{}, given.keys, game.folder.path()};
  if (denial == Denial::OrdinaryUser) {
    const auto launcher = asOrdinaryUser();
    if (!launcher) GTEST_SKIP() << "no way to run as an ordinary user (setpriv failed)";
    run.launcher = *launcher;
    run.program = programForEveryone();
    openToEveryone(game.folder.path());
    fs::permissions(game.target,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  } else {
    const auto launcher = withReadOnlyFolder(game.folder.path());
    if (!launcher) GTEST_SKIP() << "the sandbox refuses a mount namespace with a read-only mount";
    run.launcher = *launcher;
  }

  const ProgramResult result = runProgram(run);
  EXPECT_EQ(result.exitStatus, given.exitStatus) << result.errorOutput;
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + given.output);
  EXPECT_EQ(readFile(game.target), game.original);
  // Nothing beside it either.
  EXPECT_EQ(entriesIn(game.folder.path()), 1);
}

INSTANTIATE_TEST_SUITE_P(EverySiteState, ReadOnlyTarget,
                         ::testing::Combine(::testing::Values(Denial::OrdinaryUser,
                                                              Denial::ReadOnlyMount),
                                            ::testing::ValuesIn(UNWRITABLE_CASES)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Denial::OrdinaryUser
                                                  ? "OrdinaryUser_"
                                                  : "ReadOnlyMount_") +
                                  caseName(std::get<1>(info.param).what);
                         });

}  // namespace
}  // namespace korvalix::testing
