// A host with no devices at all (a bare chroot or sandbox: no /dev/null, no terminal) and
// standard streams closed: the program's own descriptors never take a standard handle's place,
// so no console text reaches the target and no byte of the target is taken for a key.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "e2e/fault_setup_posix.h"
#include "e2e/game_folder.h"
#include "e2e/program_run.h"
#include "support/case_name.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

struct Bare {
  const char* what;
  std::size_t size;
  std::string site;
  StreamSetup input;
  StreamSetup output;
  std::string keys;
  int exitStatus;
  std::string siteAfter;
};

void PrintTo(const Bare& given, std::ostream* out) { *out << given.what; }

using S = StreamSetup;

const Bare CASES[] = {
    {"output closed on an unpatched game", 400000, UNPATCHED, S::File, S::Closed, "y", 0, PATCHED},
    {"output closed through an undo", 400000, PATCHED, S::File, S::Closed, "yy", 0, UNPATCHED},
    {"output closed on another version", 400000, "\x2D\xE8\x03\x00\x01", S::File, S::Closed, "y", 0,
     "\x2D\xE8\x03\x00\x01"},
    {"output closed on a short file", 1000, "", S::File, S::Closed, "y", 0, ""},
    {"input closed", 400000, UNPATCHED, S::Closed, S::File, "", 255, UNPATCHED},
    {"both closed", 400000, PATCHED, S::Closed, S::Closed, "", 255, PATCHED},
};

class NoDevices : public ::testing::TestWithParam<Bare> {};

TEST_P(NoDevices, LeaveTheTargetToTheSiteAlone) {
  const Bare& given = GetParam();
  const auto launcher = withoutDevices();
  if (!launcher) GTEST_SKIP() << "the sandbox refuses a mount namespace with an empty /dev";
  const GameFolder game(given.size, given.site);

  ProgramRun run{{}, given.keys, game.folder.path()};
  run.launcher = *launcher;
  run.standardInput = given.input;
  run.standardOutput = given.output;
  const ProgramResult result = runProgram(run);
  EXPECT_EQ(result.signal, 0) << "ended by a signal";
  EXPECT_EQ(result.exitStatus, given.exitStatus) << result.errorOutput;
  const std::string expected =
      given.siteAfter.empty() ? game.original : withSite(game.original, given.siteAfter);
  EXPECT_EQ(readFile(game.target), expected);
  EXPECT_EQ(entriesIn(game.folder.path()), 1);
}

INSTANTIATE_TEST_SUITE_P(Streams, NoDevices, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace korvalix::testing
