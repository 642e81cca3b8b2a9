// The whole program on the fake platform, while another program changes the target behind its
// back: between the existence test and the update open, and between the removal's write and its
// read-back.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fakes/fake_channel_host.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_streams.h"
#include "services/channel/channel.h"
#include "services/frame/frame.h"
#include "services/run_error.h"
#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/game_files.h"
#include "support/patch_program.h"
#include "support/raised.h"

namespace korvalix {
namespace {

using testing::ALREADY_PATCHED;
using testing::ANOTHER_VERSION;
using testing::ANSWERED_YES;
using testing::CRLF;
using testing::DEFAULTING;
using testing::DONE;
using testing::FakeChannelHost;
using testing::FakeStreams;
using testing::gameFile;
using testing::PATCHED;
using testing::REMOVING_LINE;
using testing::report;
using testing::UNPATCHED;
using Call = FakeChannelHost::Call;

const Text TARGET = "/GAME/RR.EXE";
const std::string ASKED = ANSWERED_YES + DEFAULTING;

class ProgramOnFakes : public ::testing::Test {
 protected:
  int run(const std::string& keys) {
    streams.input = keys;
    return testing::runPatchProgram(Platform{streams, screen, files, streams});
  }

  FakeStreams streams;
  testing::FakeScreen screen;
  FakeChannelHost files;
};

// What another program does before the update open, and what the run makes of it.
struct Change {
  const char* what;
  Call before;  // the update open's resolution lists the folder, then opens the entry
  std::function<void(FakeChannelHost&)> change;
  int exitStatus;
  std::string output;  // after the first prompt's echo and the default name line
  bool targetThere;
  std::string targetAfter;  // the bytes the target holds afterwards, when it is there
};
void PrintTo(const Change& given, std::ostream* out) { *out << given.what; }

const std::string FOREIGN = gameFile(400000, ANOTHER_VERSION);
const std::string ORIGINAL = gameFile(400000, UNPATCHED);

const std::vector<Change> CHANGES = {
    {"removed before the name is looked up", Call::ListDirectory,
     [](FakeChannelHost& host) { host.remove(TARGET); }, 255, report("File not found", "016D"),
     false, ""},
    {"removed after the name was looked up", Call::Open,
     [](FakeChannelHost& host) { host.remove(TARGET); }, 255, report("File not found", "016D"),
     false, ""},
    {"replaced by another version", Call::ListDirectory,
     [](FakeChannelHost& host) { host.addFile(TARGET, FOREIGN); }, 0, testing::wrongVersionLine(),
     true, FOREIGN},
    {"made unreadable and unwritable", Call::Open,
     [](FakeChannelHost& host) { host.addFile(TARGET, ORIGINAL, false, false); }, 255,
     report("Path/File access error", "016D"), true, ORIGINAL},
    {"made write-only", Call::Open,
     [](FakeChannelHost& host) { host.addFile(TARGET, ORIGINAL, false, true); }, 255,
     report("Path/File access error", "0193"), true, ORIGINAL},
};

class TargetChanged : public ProgramOnFakes, public ::testing::WithParamInterface<Change> {};

TEST_P(TargetChanged, BeforeTheUpdateOpenNothingIsCreatedOrWrittenBlindly) {
  const Change& given = GetParam();
  files.addFile(TARGET, ORIGINAL);
  // The existence test made the first call of each kind; the update open makes the second.
  files.beforeCall(given.before, 2, [&] { given.change(files); });
  const std::vector<Text> pathsBefore = files.paths();

  EXPECT_EQ(run("y"), given.exitStatus);
  EXPECT_EQ(streams.output, ASKED + given.output);
  ASSERT_EQ(files.exists(TARGET), given.targetThere);
  if (given.targetThere) {
    EXPECT_EQ(files.bytes(TARGET), given.targetAfter);
    EXPECT_EQ(files.paths(), pathsBefore);
  } else {
    EXPECT_EQ(files.paths().size(), pathsBefore.size() - 1);
  }
  EXPECT_EQ(files.count(Call::Create), 0);
  EXPECT_EQ(files.openHandles(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Changes, TargetChanged, ::testing::ValuesIn(CHANGES),
                         [](const auto& info) { return testing::caseName(info.param.what); });

TEST_F(ProgramOnFakes, AFolderRemovedBeforeTheUpdateOpenIsAPathNotFound) {
  files.addFile("/GAME/SUB/RR.EXE", ORIGINAL);
  streams.tail = " sub\\rr.exe";
  files.beforeCall(Call::ListDirectory, 3, [&] {
    files.remove("/GAME/SUB/RR.EXE");
    files.remove("/GAME/SUB");
  });
  EXPECT_EQ(run("y"), 255);
  EXPECT_EQ(streams.output, ANSWERED_YES + report("Path not found", "016D"));
  EXPECT_FALSE(files.exists("/GAME/SUB"));
  EXPECT_EQ(files.count(Call::Create), 0);
}

// After the removal's write the read-back finds something else: the success line is left out,
// the removal's last line stays, and the run ends normally.
struct ReadBack {
  const char* what;
  std::function<void(FakeChannelHost&)> arrange;
  std::string targetAfter;
};
void PrintTo(const ReadBack& given, std::ostream* out) { *out << given.what; }

class ReadBackMismatch : public ProgramOnFakes, public ::testing::WithParamInterface<ReadBack> {};

TEST_P(ReadBackMismatch, LeavesOutSuccessAndEndsNormally) {
  const ReadBack& given = GetParam();
  files.addFile(TARGET, gameFile(400000, PATCHED));
  given.arrange(files);
  EXPECT_EQ(run("yy"), 0);
  EXPECT_EQ(streams.output, ASKED + ALREADY_PATCHED + REMOVING_LINE + DONE + CRLF);
  EXPECT_EQ(files.bytes(TARGET), given.targetAfter);
  EXPECT_EQ(files.openHandles(), 0U);  // the program's end closed the channel
}

INSTANTIATE_TEST_SUITE_P(
    Mismatches, ReadBackMismatch,
    ::testing::Values(ReadBack{"the read-back moves nothing",
                               [](FakeChannelHost& host) { host.shortOn(Call::Read, 0, 2); },
                               testing::withSite(gameFile(400000, PATCHED), UNPATCHED)},
                      ReadBack{"another program patched the site again",
                               [](FakeChannelHost& host) {
                                 host.beforeCall(Call::Read, 2, [&host] {
                                   host.addFile(TARGET, gameFile(400000, PATCHED));
                                 });
                               },
                               gameFile(400000, PATCHED)}),
    [](const auto& info) { return testing::caseName(info.param.what); });

// The update open's refusal to create, next to the create that other callers keep.
TEST(UpdateOpenOfAMissingFile, CreatesItUnlessTheCallerRefuses) {
  FakeChannelHost host;
  ChannelService channels(host, 5);
  EXPECT_EQ(testing::raised([&] { channels.openForUpdate(1, "NEW.EXE", MissingFile::Refuse); }),
            FILE_NOT_FOUND);
  EXPECT_FALSE(host.exists("/GAME/NEW.EXE"));
  EXPECT_EQ(channels.channel(1), nullptr);

  channels.openForUpdate(1, "NEW.EXE");
  EXPECT_TRUE(host.exists("/GAME/NEW.EXE"));
  EXPECT_EQ(host.bytes("/GAME/NEW.EXE"), "");
  ASSERT_NE(channels.channel(1), nullptr);
}

// Read-write is denied, and before the write-only try the file is gone: still no create.
TEST(UpdateOpenOfAMissingFile, AFileGoneBetweenTheAccessTriesIsNotCreatedEither) {
  FakeChannelHost host;
  host.addFile("/GAME/RR.EXE", "abc", true, false);
  host.beforeCall(Call::Open, 2, [&] { host.remove("/GAME/RR.EXE"); });
  ChannelService channels(host, 5);
  EXPECT_EQ(testing::raised([&] { channels.openForUpdate(1, "RR.EXE", MissingFile::Refuse); }),
            FILE_NOT_FOUND);
  EXPECT_FALSE(host.exists("/GAME/RR.EXE"));
  EXPECT_EQ(host.count(Call::Create), 0);
}

}  // namespace
}  // namespace korvalix
