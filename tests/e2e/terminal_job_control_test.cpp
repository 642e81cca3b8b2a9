// The program as a job of an interactive shell with job control in a real terminal (tmux): a
// stop really stops it, the shell writes its lines meanwhile, and `fg` gives it the terminal
// back. The program puts the terminal back while stopped, takes it over again when continued,
// and goes on below whatever the shell wrote.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/terminal_session.h"
#include "support/dialogue.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

class JobControl : public TmuxTest {
 protected:
  // An interactive shell in a pane of the given height, with `./k` starting the program (its
  // pid kept); the program is started by typing, as a user does.
  void start(int rows) {
    rowsOfPane = rows;
    std::string words;
    for (const std::string& word : emulatorWords()) words += quoted(word) + " ";
    writeFile(at("k"),
              "#!/bin/sh\necho $$ > pid\nexec " + words + quoted(programPath().string()) + "\n");
    fs::permissions(at("k"), fs::perms::owner_all);
    const std::string script = "cd " + quoted(folder->path().string()) +
                               "\nulimit -c 0\nstty -g > modes.before\n"
                               "PS1='$ ' exec bash --norc --noprofile --noediting -i\n";
    session = std::make_unique<TerminalSession>(folder->path(), 80, rows, script);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(TerminalSession::waitFor([&] { return session->rows().at(0) == "$"; }))
        << session->screen();
    session->sendKeys({"./k", "Enter"});
    ASSERT_TRUE(session->waitForText(PROMPT_ROW)) << session->screen();
    ASSERT_TRUE(TerminalSession::waitFor([&] { return fs::exists(at("pid")); }));
    program = static_cast<pid_t>(std::stoi(readFile(at("pid"))));
  }

  fs::path at(const std::string& name) const { return folder->path() / name; }

  bool stopped() {
    return TerminalSession::waitFor([&] {
      return processState(program) == 'T' && session->screen().find("Stopped") != std::string::npos;
    });
  }
  // The cursor hidden and the last row out of the scrolling region.
  bool takenOver() {
    return TerminalSession::waitFor([&] {
      const PaneCursor cursor = session->cursor();
      return !cursor.visible && cursor.regionBottom == rowsOfPane - 2;
    });
  }
  bool givenBack() {
    return TerminalSession::waitFor([&] {
      const PaneCursor cursor = session->cursor();
      return cursor.visible && cursor.regionTop == 0 && cursor.regionBottom == rowsOfPane - 1;
    });
  }
  // The program has ended and its shell has taken it in.
  bool ended() {
    return TerminalSession::waitFor(
        [&] { return !fs::exists("/proc/" + std::to_string(program)); });
  }
  // The rows from the one that holds `first` on, at most `count` of them.
  std::vector<std::string> rowsFrom(const std::string& first, std::size_t count) {
    const std::vector<std::string> rows = session->rows();
    const auto at = std::find(rows.begin(), rows.end(), first);
    const std::size_t left = static_cast<std::size_t>(rows.end() - at);
    return std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(std::min(count, left)));
  }

  // `fg` at the shell, and once the program has the terminal again, the answer N: the run ends
  // below the shell's lines with the terminal given back.
  void continueAndDecline(const std::string& notTakenOver) {
    session->sendKeys({"fg", "Enter"});
    ASSERT_TRUE(takenOver()) << notTakenOver << "\n" << session->screen();
    session->sendKey("n");
    ASSERT_TRUE(ended()) << session->screen();
    ASSERT_TRUE(session->waitForText("N\n$")) << session->screen();
    EXPECT_TRUE(givenBack());
  }

  // Each run of a test in a folder and a terminal of its own.
  void freshRun() {
    session.reset();
    folder = std::make_unique<TerminalFolder>();
  }

  std::unique_ptr<TerminalFolder> folder = std::make_unique<TerminalFolder>();
  std::unique_ptr<TerminalSession> session;
  pid_t program = -1;
  int rowsOfPane = 25;
};

// After `fg` the cursor stands below the shell's lines; the answer's echo and what follows go
// there, by the start's rules: with the cursor on the last row, the text moves up one row first.
TEST_F(JobControl, AfterAStopTheDialogueGoesOnBelowTheShellsLines) {
  for (int height : {25, 10}) {
    freshRun();
    start(height);
    ASSERT_TRUE(takenOver()) << session->screen();
    ASSERT_EQ(::kill(program, SIGTSTP), 0);
    ASSERT_TRUE(stopped()) << session->screen();
    EXPECT_TRUE(givenBack()) << "not put back while stopped";

    ASSERT_NO_FATAL_FAILURE(continueAndDecline("not taken over again"));

    const std::vector<std::string> rows = session->rows();
    const auto stop = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
      return row.find("Stopped") != std::string::npos;
    });
    ASSERT_NE(stop, rows.end()) << session->screen();
    const std::vector<std::string> expected = {PROMPT_ROW, *stop, "$ fg", "./k", "N", "$"};
    EXPECT_EQ(rowsFrom(PROMPT_ROW, expected.size()), expected) << session->screen();
    EXPECT_EQ(rows.back(), "") << "the last row";
  }
}

// Every stop gives the terminal back while stopped, the second as the first, and every `fg`
// takes it over again.
TEST_F(JobControl, EveryStopGivesTheTerminalBack) {
  start(25);
  ASSERT_TRUE(takenOver()) << session->screen();
  for (int stop = 1; stop <= 2; ++stop) {
    ASSERT_EQ(::kill(program, SIGTSTP), 0);
    ASSERT_TRUE(TerminalSession::waitFor([&] { return processState(program) == 'T'; }))
        << "stop " << stop << "\n"
        << session->screen();
    EXPECT_TRUE(givenBack()) << "not put back at stop " << stop;
    EXPECT_EQ(session->terminalModes(), readFile(at("modes.before"))) << "stop " << stop;
    session->sendKeys({"fg", "Enter"});
    ASSERT_TRUE(takenOver()) << "not taken over again after stop " << stop << "\n"
                             << session->screen();
  }
  session->sendKey("n");
  ASSERT_TRUE(ended()) << session->screen();
  EXPECT_TRUE(givenBack());
}

// A stopped job is not told that the window changed its size meanwhile: after `fg` the screen
// is learned again all the same, and the dialogue goes on below the shell's lines.
TEST_F(JobControl, AResizeWhileStoppedIsFollowedAfterFg) {
  start(25);
  ASSERT_TRUE(takenOver()) << session->screen();
  ASSERT_EQ(::kill(program, SIGTSTP), 0);
  ASSERT_TRUE(stopped()) << session->screen();
  ASSERT_TRUE(session->resize(80, 12));
  rowsOfPane = 12;
  ASSERT_NO_FATAL_FAILURE(continueAndDecline("not taken over on the new size"));
  const std::vector<std::string> expected = {"$ fg", "./k", "N", "$"};
  EXPECT_EQ(rowsFrom("$ fg", expected.size()), expected) << session->screen();
  EXPECT_EQ(session->rows().back(), "") << "the last row";
}

// SIGSTOP cannot be caught: the terminal stays as the program had it while stopped, and the
// continue takes it over all the same.
TEST_F(JobControl, AfterAStopThatCannotBeCaughtTheContinueTakesTheTerminalOver) {
  start(25);
  ASSERT_TRUE(takenOver());
  ASSERT_EQ(::kill(program, SIGSTOP), 0);
  ASSERT_TRUE(stopped()) << session->screen();
  session->sendKeys({"fg", "Enter"});
  ASSERT_TRUE(takenOver()) << session->screen();
  EXPECT_NE(session->terminalModes(), readFile(at("modes.before")));
  session->sendKey("n");
  ASSERT_TRUE(ended()) << session->screen();
  ASSERT_TRUE(session->waitForText("N\n$")) << session->screen();
  EXPECT_TRUE(givenBack());
}

}  // namespace
}  // namespace korvalix::testing
