// A device that takes part of a write inside the file and still reports a failure (EIO), served
// through FUSE: the program puts back what the write changed before it reports the failure, so
// the site is never left torn and the next run still knows the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "e2e/lying_device_posix.h"
#include "e2e/program_run.h"
#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

struct Lie {
  const char* what;
  std::string site;
  std::string keys;
  std::string output;  // after the default name line
};

void PrintTo(const Lie& given, std::ostream* out) { *out << given.what; }

const Lie CASES[] = {
    {"the fix", UNPATCHED, "y", report("Device I/O error", "01D2")},
    {"the undo", PATCHED, "yy",
     ALREADY_PATCHED + REMOVING_LINE + report("Device I/O error", "029E")},
};

class ALyingDevice : public ::testing::TestWithParam<Lie> {};

TEST_P(ALyingDevice, HasTheSitePutBackBeforeTheFailureIsReported) {
  const Lie& given = GetParam();
  const std::string original = gameFile(400000, given.site);
  TemporaryFolder folder;
  const fs::path mount = folder.path() / "mnt";
  fs::create_directory(mount);
  LyingDevice device(original);
  const auto launcher = device.launcher(mount);
  if (!launcher) GTEST_SKIP() << "no FUSE device to serve";

  ProgramRun run{{}, given.keys, folder.path()};
  run.launcher = *launcher;
  const ProgramResult result = runProgram(run);
  const std::string after = device.finish();
  if (result.exitStatus == 125 && result.output.empty()) {
    GTEST_SKIP() << "the sandbox refuses a FUSE mount: " << result.errorOutput;
  }
  EXPECT_EQ(result.signal, 0) << "ended by a signal";
  EXPECT_EQ(result.exitStatus, 255) << result.errorOutput;
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + given.output);
  EXPECT_EQ(after.substr(SITE_OFFSET, 5), given.site);
  EXPECT_TRUE(after == original) << "the file changed";
}

INSTANTIATE_TEST_SUITE_P(Writes, ALyingDevice, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace korvalix::testing
