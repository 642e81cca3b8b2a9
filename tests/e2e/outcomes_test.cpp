// The whole program on redirected streams and real files: every outcome of the dialogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "e2e/program_run.h"
#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder, which
// is also the program's working directory. Runs inside one test share it and see what earlier runs
// left.
class Outcomes : public ::testing::Test {
 protected:
  ProgramResult run(const std::string& keys, std::vector<std::string> arguments = {}) {
    return runProgram({std::move(arguments), keys, folder.path()});
  }
  fs::path at(const std::string& name) const { return folder.path() / name; }

  TemporaryFolder folder;
};

TEST_F(Outcomes, NoOrEscapeAtTheFirstPromptEndsWithoutOpeningAnything) {
  // In the last case q, CR and LF answer nothing and the prompt keeps waiting until the n. No
  // target exists here, so output that stops at the first answer, with no line about a missing
  // file, shows that none was looked for.
  for (const std::string keys : {"n", "N", "\x1B", "q\r\nn"}) {
    const ProgramResult result = run(keys);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, ANSWERED_NO) << keys;
  }
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

// A missing file is an ordinary outcome of the dialogue: the status is 0, not the 255 of a
// reported error.
TEST_F(Outcomes, AMissingTargetIsReportedAndNotCreated) {
  const ProgramResult result = run("y");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + notFoundLines());
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

// A whole game file as RR.EXE, answered with the keys: what the run prints after the first
// answer and the default name's line, and what the site holds afterwards.
struct Outcome {
  const char* what;
  std::string site;
  const char* keys;
  std::string printed;
  std::string siteAfter;
};

void PrintTo(const Outcome& given, std::ostream* out) { *out << given.what; }

// The first key answers the opening prompt and the rest go to the undo prompt, which only a
// patched target brings up. Declined and refused cases repeat the same site before and after.
const Outcome OUTCOMES[] = {
    {"an unpatched target gets the fix", UNPATCHED, "Y", patchedLine(), PATCHED},
    {"the undo declined with a small n", PATCHED, "yn", ALREADY_PATCHED, PATCHED},
    {"the undo declined with a capital N", PATCHED, "yN", ALREADY_PATCHED, PATCHED},
    {"the undo declined with Esc", PATCHED, "y\x1B", ALREADY_PATCHED, PATCHED},
    {"the undo declined after keys that answer nothing", PATCHED, "y\r\n\x01n", ALREADY_PATCHED,
     PATCHED},
    {"an accepted undo puts the game's code back", PATCHED, "yy", ALREADY_PATCHED + REMOVED_LINES,
     UNPATCHED},
    {"another version is refused untouched", ANOTHER_VERSION, "y", wrongVersionLine(),
     ANOTHER_VERSION},
};

// Outcomes already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WithATarget : public Outcomes, public ::testing::WithParamInterface<Outcome> {};

// The whole file is compared with the original after replacing just the site, so a stray change at
// any other offset fails as well.
TEST_P(WithATarget, TheRunSaysWhatItDidAndChangesNothingButTheSite) {
  const Outcome& given = GetParam();
  const std::string original = gameFile(400000, given.site);
  writeFile(at("RR.EXE"), original);
  const ProgramResult result = run(given.keys);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, ANSWERED_YES + DEFAULTING + given.printed);
  EXPECT_EQ(readFile(at("RR.EXE")), withSite(original, given.siteAfter));
}

INSTANTIATE_TEST_SUITE_P(EveryOutcome, WithATarget, ::testing::ValuesIn(OUTCOMES),
                         [](const auto& info) { return caseName(info.param.what); });

// The second run needs two keys: the target is patched by then, so the program also asks about the
// undo.
TEST_F(Outcomes, PatchThenUndoGivesBackTheOriginalFile) {
  const std::string original = gameFile(370165, UNPATCHED);
  writeFile(at("RR.EXE"), original);
  EXPECT_EQ(run("y").exitStatus, 0);
  EXPECT_EQ(run("yy").exitStatus, 0);
  EXPECT_EQ(readFile(at("RR.EXE")), original);
}

// The x answers nothing, so the first run meets the end of input at the opening prompt. The second
// run spends its only key there and meets the end at the undo prompt, which gives a different code
// in the report.
TEST_F(Outcomes, InputThatRunsOutAtAPromptEndsWithTheReport) {
  writeFile(at("RR.EXE"), gameFile(400000, PATCHED));
  const ProgramResult first = run("x");
  EXPECT_EQ(first.exitStatus, 255);
  EXPECT_EQ(first.output, BANNER + report("Input past end of file", "0072"));

  const ProgramResult undo = run("y");
  EXPECT_EQ(undo.exitStatus, 255);
  EXPECT_EQ(undo.output,
            ANSWERED_YES + DEFAULTING + ALREADY_PATCHED + report("Input past end of file", "023F"));
}

// A target that ends before the end of the site reads 00h bytes where it has none.
struct ShortFile {
  std::size_t size;
  std::string site;
  std::string verdict;
  std::string afterPatchSite;  // what the site holds after answering Y (and Y), empty: unchanged
};

class ShortFiles : public Outcomes, public ::testing::WithParamInterface<ShortFile> {};

// The same two keys serve every case: where no undo is offered, the second y is left unread. The
// verdict is searched for within the output because an undo prints other lines before it.
TEST_P(ShortFiles, AreClassifiedByWhatTheyHold) {
  const ShortFile& given = GetParam();
  const std::string original = gameFile(given.size, given.site);
  writeFile(at("RR.EXE"), original);
  const ProgramResult result = run("yy");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.output.find(given.verdict), std::string::npos) << result.output;
  const std::string after = readFile(at("RR.EXE"));
  if (given.afterPatchSite.empty()) {
    EXPECT_EQ(after, original);
  } else {
    EXPECT_EQ(after, withSite(original, given.afterPatchSite));
    EXPECT_EQ(after.size(), SITE_OFFSET + 5);  // lengthened to end with the site's last byte
  }
}

// With SITE_OFFSET + 3 bytes, three bytes of UNPATCHED are present and the two missing ones read
// as 00h, which still matches; the fix then lengthens the file by two bytes. A single byte of
// PATCHED matches in the same way and grows by four. A file that ends at SITE_OFFSET reads as five
// zero bytes, which is no known site, and keeps its size.
INSTANTIATE_TEST_SUITE_P(
    EndsBeforeTheSite, ShortFiles,
    ::testing::Values(ShortFile{0, "", wrongVersionLine(), ""},
                      ShortFile{SITE_OFFSET, "", wrongVersionLine(), ""},
                      ShortFile{SITE_OFFSET + 3, UNPATCHED.substr(0, 3), patchedLine(), PATCHED},
                      ShortFile{SITE_OFFSET + 4, UNPATCHED.substr(0, 4), patchedLine(), PATCHED},
                      ShortFile{SITE_OFFSET + 1, PATCHED.substr(0, 1), REMOVED_LINES, UNPATCHED},
                      ShortFile{SITE_OFFSET + 4, PATCHED.substr(0, 4), REMOVED_LINES, UNPATCHED},
                      ShortFile{SITE_OFFSET + 3, "\x2D\xE8\x04", wrongVersionLine(), ""},
                      ShortFile{SITE_OFFSET + 2, "\xB8\x01", wrongVersionLine(), ""}));

TEST_F(Outcomes, TheNameIsReadFromTheArgumentsUpperCased) {
  fs::create_directories(at("Redneck Rampage"));
  fs::create_directories(at("sub"));
  // The site xxxxx matches neither known version, so a wrong-version line proves that the file was
  // found and opened, while the refusal leaves it unchanged for the next case.
  writeFile(at("Redneck Rampage/rr.exe"), gameFile(400000, "xxxxx"));
  writeFile(at("my game.exe"), gameFile(400000, "xxxxx"));
  const struct {
    std::vector<std::string> arguments;
    std::string shown;
  } cases[] = {
      {{"   rr.exe"}, notFoundLines("RR.EXE")},
      {{"my", "game.exe"}, wrongVersionLine("MY GAME.EXE")},
      {{"Redneck Rampage/rr.exe"}, wrongVersionLine("REDNECK RAMPAGE/RR.EXE")},
      {{"./sub/../redneck rampage/RR.EXE"}, wrongVersionLine("./SUB/../REDNECK RAMPAGE/RR.EXE")},
      {{"rr*.exe"}, notFoundLines("RR*.EXE")},
      {{"D:\\RR.EXE"}, notFoundLines("D:\\RR.EXE")},
  };
  // DEFAULTING is missing from the expected output because a name was given. The arguments are
  // joined with a space, so my and game.exe name one file.
  for (const auto& given : cases) {
    const ProgramResult result = run("y", given.arguments);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, ANSWERED_YES + given.shown);
  }
}

// The path that a name forms counts what stands in it, not the parts that came and went.
TEST_F(Outcomes, RemovedPartsOfANameDoNotCountTowardsItsLength) {
  const std::string original = gameFile(400000, UNPATCHED);
  std::string here;
  std::string away;
  for (int i = 0; i < 122; ++i) here += "./";
  // No folder named s exists, so this name works only if each s/../ is dropped from the text
  // rather than looked up on disk. It has 60 * 5 + 6 = 306 characters; the other name has 122 * 2
  // + 6 = 250.
  for (int i = 0; i < 60; ++i) away += "s/../";
  for (const std::string& name : {here + "rr.exe", away + "rr.exe"}) {
    // Written afresh for each name: the pass before has patched it, and a patched target would ask
    // for a second key.
    writeFile(at("RR.EXE"), original);
    const ProgramResult result = run("y", {name});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.output.find(PATCHED_MESSAGE), std::string::npos) << result.output;
    EXPECT_EQ(readFile(at("RR.EXE")), withSite(original, PATCHED));
  }
}

// A name that ends in a separator names a folder: the file of that name is not found.
TEST_F(Outcomes, ANameEndingInASeparatorFindsNoFile) {
  const std::string original = gameFile(400000, UNPATCHED);
  writeFile(at("RR.EXE"), original);
  // The backslash counts as a separator on this host too. The names are already in capitals, so
  // the output shows them unchanged.
  for (const std::string name : {"RR.EXE/", "RR.EXE\\", "RR.EXE//"}) {
    const ProgramResult result = run("y", {name});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, ANSWERED_YES + notFoundLines(name));
  }
  EXPECT_EQ(readFile(at("RR.EXE")), original);
  EXPECT_EQ(entriesIn(folder.path()), 1);
}

TEST_F(Outcomes, AMessageThatDoesNotFitAfterALongNameStartsOnTheNextLine) {
  fs::create_directories(at("aaaaaaaa/bbbbbbbb/cccccccc"));
  fs::create_directories(at("aaaaaaaa/bbbbbbbb/cccccc"));
  writeFile(at("aaaaaaaa/bbbbbbbb/cccccccc/r.e"), gameFile(400000, UNPATCHED));
  writeFile(at("aaaaaaaa/bbbbbbbb/cccccc/r.e"), gameFile(400000, UNPATCHED));

  // The name has 8 + 1 + 8 + 1 + 8 + 1 + 3 = 30 characters and pushes the message to the next
  // line. The one below has 28 and gives the ordinary patched line, so the two pin the limit from
  // both sides.
  const ProgramResult thirty = run("y", {"aaaaaaaa/bbbbbbbb/cccccccc/r.e"});
  EXPECT_EQ(thirty.output,
            ANSWERED_YES + "AAAAAAAA/BBBBBBBB/CCCCCCCC/R.E" + CRLF + PATCHED_MESSAGE + CRLF);
  const ProgramResult twentyEight = run("y", {"aaaaaaaa/bbbbbbbb/cccccc/r.e"});
  EXPECT_EQ(twentyEight.output, ANSWERED_YES + patchedLine("AAAAAAAA/BBBBBBBB/CCCCCC/R.E"));
}

}  // namespace
}  // namespace korvalix::testing
