// A folder that an ordinary user may search but not list (mode 0311): the working directory, or
// one on the way. The target in it is found by its name all the same; nothing else is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/fault_setup_posix.h"
#include "e2e/program_run.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms SEARCH_ONLY =
    fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
constexpr fs::perms EVERYONE_WRITES = fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::group_write |
                                      fs::perms::others_read | fs::perms::others_write;

TEST(UnlistedFolder, TheTargetInItIsFoundByItsName) {
  const auto launcher = asOrdinaryUser();
  if (!launcher) GTEST_SKIP() << "no way to run as an ordinary user (setpriv failed)";
  const struct {
    const char* what;
    const char* unlisted;  // below the folder; "" for the working directory itself
    std::vector<std::string> arguments;
    std::string output;   // after the echo
    const char* patched;  // the file that gets the fix, or nullptr
  } cases[] = {
      {"the working directory", "", {}, DEFAULTING + patchedLine(), "RR.EXE"},
      {"a folder on the way", "GAME", {"game/rr.exe"}, patchedLine("GAME/RR.EXE"), "GAME/RR.EXE"},
      {"a missing name", "", {"missing.exe"}, notFoundLines("MISSING.EXE"), nullptr},
  };
  for (const auto& given : cases) {
    TemporaryFolder folder;
    fs::create_directory(folder.path() / "GAME");
    const std::string original = gameFile(400000, UNPATCHED);
    for (const char* name : {"RR.EXE", "GAME/RR.EXE"}) {
      writeFile(folder.path() / name, original);
      fs::permissions(folder.path() / name, EVERYONE_WRITES);
    }
    openToEveryone(folder.path());
    openToEveryone(folder.path() / "GAME");
    fs::permissions(folder.path() / given.unlisted, SEARCH_ONLY);

    ProgramRun run{given.arguments, "y", folder.path()};
    run.launcher = *launcher;
    run.program = programForEveryone();
    const ProgramResult result = runProgram(run);
    EXPECT_EQ(result.exitStatus, 0) << given.what << ": " << result.errorOutput;
    EXPECT_EQ(result.output, ANSWERED_YES + given.output) << given.what;
    for (const char* name : {"RR.EXE", "GAME/RR.EXE"}) {
      const bool patched = given.patched != nullptr && std::string(name) == given.patched;
      const bool asExpected =
          readFile(folder.path() / name) == (patched ? withSite(original, PATCHED) : original);
      EXPECT_TRUE(asExpected) << given.what << ": " << name;
    }
    EXPECT_EQ(entriesIn(folder.path()), 2) << given.what;
  }
}

}  // namespace
}  // namespace korvalix::testing
