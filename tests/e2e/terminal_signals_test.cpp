// Signals at each of the program's waits in a real terminal (tmux): the first question, the undo
// question with the target open for the update, and the key prompt after a report. SIGINT is
// ignored; SIGTERM, SIGHUP and SIGQUIT end the run as they would, with the terminal put back
// first and the target as it was. Core files are allowed (`ulimit -c unlimited`), and the
// system's pattern may put one in the working directory: the program allows itself none, and the
// game's folder holds the target alone.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "e2e/fault_setup_posix.h"
#include "e2e/program_run.h"
#include "e2e/terminal_session.h"
#include "support/case_name.h"
#include "support/dialogue.h"
#include "support/game_files.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

constexpr int ROWS = 25;

enum class Wait { FirstQuestion, UndoQuestion, KeyPrompt };

struct AtWait {
  const char* what;
  Wait wait;
  int signal;
};

void PrintTo(const AtWait& given, std::ostream* out) { *out << given.what; }

const AtWait CASES[] = {
    {"interrupt at the first question", Wait::FirstQuestion, SIGINT},
    {"termination at the first question", Wait::FirstQuestion, SIGTERM},
    {"interrupt at the undo question", Wait::UndoQuestion, SIGINT},
    {"termination at the undo question", Wait::UndoQuestion, SIGTERM},
    {"hang-up at the undo question", Wait::UndoQuestion, SIGHUP},
    {"quit at the first question", Wait::FirstQuestion, SIGQUIT},
    {"quit at the undo question", Wait::UndoQuestion, SIGQUIT},
    {"interrupt at the key prompt", Wait::KeyPrompt, SIGINT},
    {"termination at the key prompt", Wait::KeyPrompt, SIGTERM},
    {"hang-up at the key prompt", Wait::KeyPrompt, SIGHUP},
};

class TerminalSignals : public TmuxTest, public ::testing::WithParamInterface<AtWait> {
 protected:
  fs::path at(const std::string& name) const { return folder.path() / name; }
  fs::path game() const { return at("game"); }
  bool waitFor(const std::string& name) {
    return TerminalSession::waitFor([&] { return fs::exists(at(name)); });
  }

  TerminalFolder folder;
};

TEST_P(TerminalSignals, LeaveTheTerminalAndTheTargetAsTheyWere) {
  const AtWait& given = GetParam();
  // A report needs a write that fails: an ordinary user and a file without write permission.
  const bool readOnly = given.wait == Wait::KeyPrompt;
  const std::string original = gameFile(400000, readOnly ? UNPATCHED : PATCHED);
  fs::create_directory(game());
  writeFile(game() / "RR.EXE", original);
  std::string launcher;
  fs::path program = programPath();
  if (readOnly) {
    const auto words = asOrdinaryUser();
    if (!words) GTEST_SKIP() << "no way to run as an ordinary user (setpriv failed)";
    for (const std::string& word : *words) launcher += quoted(word) + " ";
    program = programForEveryone();
    openToEveryone(folder.path());
    openToEveryone(game());
    fs::permissions(game() / "RR.EXE",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  for (const std::string& word : emulatorWords()) launcher += quoted(word) + " ";
  const std::string script = "cd " + quoted(folder.path().string()) +
                             "\nulimit -c unlimited\nstty -g > modes.before\n"
                             "sh -c 'echo $$ > pid; cd game && exec \"$@\"' korvalix " +
                             launcher + quoted(program.string()) +
                             "\necho $? > status.new\nstty -g > modes.after\n"
                             "mv status.new status\nexec sleep 600\n";
  TerminalSession session(folder.path(), 80, ROWS, script);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.waitForText(PROMPT_ROW)) << session.screen();
  if (given.wait != Wait::FirstQuestion) {
    session.sendKey("y");
    const std::string& shown = given.wait == Wait::UndoQuestion ? UNDO_PROMPT : KEY_PROMPT;
    ASSERT_TRUE(session.waitForText(shown)) << session.screen();
  }
  ASSERT_TRUE(waitFor("pid"));
  const pid_t pid = static_cast<pid_t>(std::stoi(readFile(at("pid"))));
  // The terminal is the program's while it waits.
  EXPECT_FALSE(session.cursor().visible);
  EXPECT_EQ(coreFileLimit(pid), "0");

  ASSERT_EQ(::kill(pid, given.signal), 0);
  if (given.signal == SIGINT) session.sendKey("n");
  ASSERT_TRUE(waitFor("status")) << "the program did not end\n" << session.screen();
  const int status = std::stoi(readFile(at("status")));
  if (given.signal == SIGINT) {
    EXPECT_EQ(status, given.wait == Wait::KeyPrompt ? 255 : 0);
  } else {
    EXPECT_EQ(status, 128 + given.signal);
  }
  EXPECT_EQ(readFile(at("modes.after")), readFile(at("modes.before")));
  const PaneCursor cursor = session.cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.regionTop, 0);
  EXPECT_EQ(cursor.regionBottom, ROWS - 1);
  EXPECT_EQ(readFile(game() / "RR.EXE"), original);
  EXPECT_EQ(entriesIn(game()), 1);
}

INSTANTIATE_TEST_SUITE_P(Waits, TerminalSignals, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace korvalix::testing
