// Standard streams that fail or are not there: output to the full device, into a pipe nobody
// reads, or closed; input or the error stream closed. Lost output is lost without a word, a
// missing input ends the run at the prompt, and no console text or key ever reaches the target.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "e2e/game_folder.h"
#include "e2e/program_run.h"
#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

const std::string PATCHED_RUN = ANSWERED_YES + DEFAULTING + patchedLine();
const std::string UNDONE_RUN = ANSWERED_YES + DEFAULTING + ALREADY_PATCHED + REMOVED_LINES;
const std::string NO_INPUT_RUN = BANNER + report("Input past end of file", "0072");

struct Streams {
  const char* what;
  StreamSetup input;
  StreamSetup output;
  StreamSetup error;
  std::string site;  // the target's site before the run
  std::string keys;
  int exitStatus;
  std::string shown;  // what standard output holds, when it is a file
  std::string siteAfter;
};

void PrintTo(const Streams& given, std::ostream* out) { *out << given.what; }

using S = StreamSetup;

const Streams CASES[] = {
    {"output to the full device", S::File, S::Full, S::File, UNPATCHED, "y", 0, "", PATCHED},
    {"output into a pipe nobody reads", S::File, S::BrokenPipe, S::File, UNPATCHED, "y", 0, "",
     PATCHED},
    {"output closed", S::File, S::Closed, S::File, UNPATCHED, "y", 0, "", PATCHED},
    {"output closed through an undo", S::File, S::Closed, S::File, PATCHED, "yy", 0, "", UNPATCHED},
    {"error stream closed", S::File, S::File, S::Closed, UNPATCHED, "y", 0, PATCHED_RUN, PATCHED},
    {"error stream closed through an undo", S::File, S::File, S::Closed, PATCHED, "yy", 0,
     UNDONE_RUN, UNPATCHED},
    {"input closed", S::Closed, S::File, S::File, UNPATCHED, "", 255, NO_INPUT_RUN, UNPATCHED},
    {"all three closed", S::Closed, S::Closed, S::Closed, PATCHED, "", 255, "", PATCHED},
};

class BrokenStreams : public ::testing::TestWithParam<Streams> {};

TEST_P(BrokenStreams, LoseOnlyTheirOwnBytes) {
  const Streams& given = GetParam();
  const GameFolder game(400000, given.site);

  ProgramRun run{{}, given.keys, game.folder.path()};
  run.standardInput = given.input;
  run.standardOutput = given.output;
  run.standardError = given.error;
  const ProgramResult result = runProgram(run);
  EXPECT_EQ(result.signal, 0) << "ended by a signal";
  EXPECT_EQ(result.exitStatus, given.exitStatus) << result.errorOutput;
  if (given.output == S::File) {
    EXPECT_EQ(result.output, given.shown);
  }
  // The site alone changed, or nothing: no text went into the target.
  EXPECT_EQ(readFile(game.target), withSite(game.original, given.siteAfter));
  EXPECT_EQ(entriesIn(game.folder.path()), 1);
}

INSTANTIATE_TEST_SUITE_P(Setups, BrokenStreams, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace korvalix::testing
