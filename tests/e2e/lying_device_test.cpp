// A device that fails a write or its sync, served through FUSE: the program puts back what the
// write changed before it reports the failure, so the site is never left torn, the next run still
// knows the file, and no line says a change is done that never reached the device. On a device
// that keeps its word, each write is synced before the program goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <vector>

#include "e2e/lying_device_posix.h"
#include "e2e/program_run.h"
#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

// A run with the target on the device. Where the system lets the test mount no FUSE, the test
// is skipped, unless KORVALIX_REQUIRE_FUSE is set in the environment (as CI sets it): then it
// fails.
class OnTheDevice : public ::testing::Test {
 protected:
  // False when the run could not be made; the test has been skipped or failed then.
  bool runOnDevice(const std::string& original, DeviceFaults faults, const std::string& keys) {
    TemporaryFolder folder;
    const fs::path mount = folder.path() / "mnt";
    fs::create_directory(mount);
    LyingDevice device(original, faults);
    const auto launcher = device.launcher(mount);
    if (!launcher) return unavailable("no FUSE device to serve (/dev/fuse)");
    ProgramRun run{{}, keys, folder.path()};
    run.launcher = *launcher;
    result = runProgram(run);
    after = device.finish();
    requests = device.requests();
    if (result.exitStatus == 125 && result.output.empty()) {
      return unavailable("the sandbox refuses a FUSE mount: " + result.errorOutput);
    }
    return true;
  }

  ProgramResult result;
  std::string after;  // the file's bytes after the run
  std::vector<std::string> requests;

 private:
  static bool unavailable(const std::string& why) {
    skipOrFail(why);
    return false;
  }
  static void skipOrFail(const std::string& why) {
    if (std::getenv("KORVALIX_REQUIRE_FUSE") != nullptr) FAIL() << why;
    GTEST_SKIP() << why;
  }
};

struct Lie {
  const char* what;
  std::string original;
  DeviceFaults faults;
  std::string keys;
  std::string output;  // after the default name line
};

void PrintTo(const Lie& given, std::ostream* out) { *out << given.what; }

const DeviceFaults TEARS{true, 0};
const DeviceFaults SYNC_FAILS{false, EIO};
const DeviceFaults SYNC_FINDS_NO_ROOM{false, ENOSPC};

const Lie CASES[] = {
    {"the fix", gameFile(400000, UNPATCHED), TEARS, "y", report("Device I/O error", "01D2")},
    {"the undo", gameFile(400000, PATCHED), TEARS, "yy",
     ALREADY_PATCHED + REMOVING_LINE + report("Device I/O error", "029E")},
    {"the fix at the end of the file", gameWithSite(UNPATCHED), TEARS, "y",
     report("Device I/O error", "01D2")},
    {"the fix whose sync fails", gameFile(400000, UNPATCHED), SYNC_FAILS, "y",
     report("Device I/O error", "01D2")},
    {"the undo whose sync fails", gameFile(400000, PATCHED), SYNC_FAILS, "yy",
     ALREADY_PATCHED + REMOVING_LINE + report("Device I/O error", "029E")},
    {"the fix whose sync finds no room", gameWithSite(UNPATCHED), SYNC_FINDS_NO_ROOM, "y",
     report("Disk full", "01D2")},
};

class ALyingDevice : public OnTheDevice, public ::testing::WithParamInterface<Lie> {};

TEST_P(ALyingDevice, HasTheSitePutBackBeforeTheFailureIsReported) {
  const Lie& given = GetParam();
  if (!runOnDevice(given.original, given.faults, given.keys)) return;
  EXPECT_EQ(result.signal, 0) << "ended by a signal";
  EXPECT_EQ(result.exitStatus, 255) << result.errorOutput;
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + given.output);
  EXPECT_TRUE(after == given.original) << "the file changed";
}

INSTANTIATE_TEST_SUITE_P(Writes, ALyingDevice, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return caseName(info.param.what); });

// The requests from the first write on.
std::vector<std::string> fromTheWrite(const std::vector<std::string>& requests) {
  return {std::find(requests.begin(), requests.end(), "write"), requests.end()};
}

using AnHonestDevice = OnTheDevice;

TEST_F(AnHonestDevice, GetsTheFixSyncedBeforeTheFileIsClosed) {
  const std::string original = gameFile(400000, UNPATCHED);
  if (!runOnDevice(original, DeviceFaults{false, 0}, "y")) return;
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + patchedLine());
  EXPECT_TRUE(after == withSite(original, PATCHED)) << "the fix is not in the file";
  EXPECT_EQ(fromTheWrite(requests), (std::vector<std::string>{"write", "fsync", "flush"}));
}

// The undo's read-back reads what the device holds after the sync.
TEST_F(AnHonestDevice, GetsTheUndoSyncedBeforeItIsReadBack) {
  const std::string original = gameFile(400000, PATCHED);
  if (!runOnDevice(original, DeviceFaults{false, 0}, "yy")) return;
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + ALREADY_PATCHED + REMOVED_LINES);
  EXPECT_TRUE(after == withSite(original, UNPATCHED)) << "the undo is not in the file";
  EXPECT_EQ(fromTheWrite(requests), (std::vector<std::string>{"write", "fsync", "read", "flush"}));
}

}  // namespace
}  // namespace korvalix::testing
