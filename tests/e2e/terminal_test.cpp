// The whole program in a real terminal (tmux): what a player sees, how keys act, and that the
// terminal is left as it was found after every kind of end.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/terminal_session.h"
#include "support/dialogue.h"
#include "support/game_files.h"
#include "support/screen_rows.h"
#include "support/terminal_session_probe.h"

namespace korvalix::testing {
namespace {

namespace fs = std::filesystem;

// Every key a terminal sends that is neither Y, N nor Esc, the troublesome ones included: keys
// whose bytes begin with Esc, Alt with Y and N, and Ctrl-C.
const std::vector<std::string> NO_ANSWERS = {
    "Up",  "Down", "Left", "Right",    "Home", "End", "PPage", "NPage",  "IC",  "DC",    "F1", "F5",
    "F12", "M-n",  "M-y",  "M-Escape", "C-c",  "C-z", "C-s",   "BSpace", "Tab", "Enter", "q"};

struct Start {
  int columns = 80;
  int rows = 25;
  std::vector<std::string> arguments;
  std::string before;     // shell lines run in the pane before the program
  std::string redirects;  // after the program's words, as a shell writes them
  std::string after;      // shell lines run after the program, before its status is kept
  bool unprivileged = false;
};

class Terminal : public TmuxTest {
 protected:
  // The pane's script: the modes before, the program (its pid kept, its status after), the
  // modes after; then the pane stays as the program left it.
  void start(const Start& given) {
    fs::path program = programPath();
    std::string launcher;
    if (given.unprivileged) {
      fs::permissions(folder->path(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
      fs::copy_file(program, at("korvalix"));
      program = at("korvalix");
      if (::geteuid() == 0) launcher = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    std::string words;
    for (const std::string& word : emulatorWords()) words += quoted(word) + " ";
    words += quoted(program.string());
    for (const std::string& argument : given.arguments) {
      words += ' ';
      words += quoted(argument);
    }
    std::string script = "cd " + quoted(folder->path().string()) + "\nulimit -c 0\n";
    script += "stty -g > modes.before\n" + given.before + "\n";
    script += "sh -c 'echo $$ > pid; exec " + launcher + "\"$@\"' korvalix " + words + " " +
              given.redirects + "\n";
    script += "echo $? > status.new\nstty -g > modes.after\n" + given.after + "\n";
    script += "mv status.new status\n";
    script += "exec sleep 600\n";
    rowsOfPane = given.rows;
    session = std::make_unique<TerminalSession>(folder->path(), given.columns, given.rows, script);
    ASSERT_TRUE(session->started());
  }

  fs::path at(const std::string& name) const { return folder->path() / name; }
  // A start whose standard input is a file in the folder that holds `keys`.
  Start withInputFrom(const std::string& keys) {
    writeFile(at("keys"), keys);
    Start given;
    given.redirects = "< keys";
    return given;
  }
  bool waitForText(const std::string& text) {
    const bool found = session->waitForText(text);
    if (!found) ADD_FAILURE() << "never shown: " << text << "\n" << session->screen();
    return found;
  }
  pid_t programPid() {
    EXPECT_TRUE(TerminalSession::waitFor([&] { return fs::exists(at("pid")); }));
    return static_cast<pid_t>(std::stoi(readFile(at("pid"))));
  }
  // The program's exit status as its shell saw it, once it has ended.
  int exitStatus() {
    if (!TerminalSession::waitFor([&] { return fs::exists(at("status")); })) {
      ADD_FAILURE() << "the program did not end\n" << session->screen();
      return -1;
    }
    return std::stoi(readFile(at("status")));
  }
  void sendKeys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) session->sendKey(key);
  }
  // The terminal as the program found it: modes, cursor shown, the whole screen scrolling.
  void expectTerminalAsFound() {
    EXPECT_EQ(readFile(at("modes.after")), readFile(at("modes.before")));
    const PaneCursor cursor = session->cursor();
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.regionTop, 0);
    EXPECT_EQ(cursor.regionBottom, rowsOfPane - 1);
  }
  // While the program waits for a key: the cursor hidden, the last row out of the scrolling
  // region, keys raw.
  void expectTerminalTakenOver() {
    const PaneCursor cursor = session->cursor();
    EXPECT_FALSE(cursor.visible);
    EXPECT_EQ(cursor.regionTop, 0);
    EXPECT_EQ(cursor.regionBottom, rowsOfPane - 2);
    EXPECT_NE(session->terminalModes(), readFile(at("modes.before")));
  }

  // Each run of a test in a folder and a terminal of its own.
  void freshRun() {
    session.reset();
    folder = std::make_unique<TerminalFolder>();
  }

  std::unique_ptr<TerminalFolder> folder = std::make_unique<TerminalFolder>();
  std::unique_ptr<TerminalSession> session;
  int rowsOfPane = 25;
};

std::vector<std::string> firstRows(const std::vector<std::string>& rows, std::size_t count) {
  return std::vector<std::string>(rows.begin(), rows.begin() + std::min(count, rows.size()));
}

TEST_F(Terminal, TheDialogueStandsOnItsRowsAndTheTerminalIsLeftAsFound) {
  start({});
  ASSERT_TRUE(waitForText(PROMPT_ROW));
  EXPECT_EQ(firstRows(session->rows(), 6),
            (std::vector<std::string>{"", TITLE, CREDIT, "", PROMPT_ROW, ""}));
  expectTerminalTakenOver();
  EXPECT_EQ(session->cursor().column, 50);  // after the prompt's blank
  EXPECT_EQ(session->cursor().row, 4);

  session->sendKey("y");
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(firstRows(session->rows(), 9),
            (std::vector<std::string>{"", TITLE, CREDIT, "", FIRST_PROMPT + "Y", DEFAULT_NAME,
                                      "RR.EXE" + NOT_FOUND_MESSAGE, NOT_APPLIED, ""}));
  expectTerminalAsFound();
  EXPECT_EQ(session->cursor().row, 8);  // where the output stopped
  EXPECT_EQ(session->cursor().column, 0);
}

TEST_F(Terminal, StartedOnTheLastRowTheTextMovesUpAndTheLastRowStaysBlank) {
  Start given;
  given.before = "i=1; while [ $i -le 24 ]; do echo \"line $i\"; i=$((i+1)); done";
  start(given);
  ASSERT_TRUE(waitForText(PROMPT_ROW));
  std::vector<std::string> rows = session->rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 18, rows.end()),
            (std::vector<std::string>{"line 24", "", TITLE, CREDIT, "", PROMPT_ROW, ""}));
  expectTerminalTakenOver();

  session->sendKey("n");
  EXPECT_EQ(exitStatus(), 0);
  rows = session->rows();
  EXPECT_EQ(
      std::vector<std::string>(rows.begin() + 17, rows.end()),
      (std::vector<std::string>{"line 24", "", TITLE, CREDIT, "", FIRST_PROMPT + "N", "", ""}));
  expectTerminalAsFound();
  EXPECT_EQ(session->cursor().row, 23);
}

TEST_F(Terminal, KeysWithoutAnAnswerAreIgnoredAtBothPrompts) {
  writeFile(at("RR.EXE"), gameFile(400000, PATCHED));
  start({});
  ASSERT_TRUE(waitForText(PROMPT_ROW));
  sendKeys(NO_ANSWERS);
  session->sendKey("y");
  ASSERT_TRUE(waitForText(UNDO_PROMPT));
  EXPECT_NE(session->screen().find(FIRST_PROMPT + "Y"), std::string::npos);
  expectTerminalTakenOver();
  sendKeys(NO_ANSWERS);
  session->sendKey("Y");
  EXPECT_EQ(exitStatus(), 0);
  const std::vector<std::string> rows = session->rows();
  EXPECT_EQ(
      std::vector<std::string>(rows.begin() + 6, rows.begin() + 11),
      (std::vector<std::string>{"RR.EXE" + ALREADY_MESSAGE, UNDO_PROMPT, REMOVING, SUCCESS, DONE}));
  EXPECT_EQ(readFile(at("RR.EXE")), gameFile(400000, UNPATCHED));
  expectTerminalAsFound();
}

TEST_F(Terminal, EscAloneAnswersNoAtEitherPrompt) {
  struct Case {
    bool patched;
    std::vector<std::string> keysBefore;
    std::string lastLine;
  };
  for (const Case& given : {Case{false, {}, FIRST_PROMPT + "N"}, Case{true, {"y"}, UNDO_PROMPT}}) {
    freshRun();
    const std::string original = gameFile(400000, PATCHED);
    if (given.patched) writeFile(at("RR.EXE"), original);
    start({});
    ASSERT_TRUE(waitForText(PROMPT_ROW));
    sendKeys(given.keysBefore);
    if (given.patched) {
      ASSERT_TRUE(waitForText(given.lastLine));
    }
    session->sendKey("Escape");
    EXPECT_EQ(exitStatus(), 0);
    const std::vector<std::string> rows = session->rows();
    const auto last = std::find_if(rows.rbegin(), rows.rend(),
                                   [](const std::string& row) { return !row.empty(); });
    ASSERT_NE(last, rows.rend());
    EXPECT_EQ(*last, given.lastLine);
    if (given.patched) {
      EXPECT_EQ(readFile(at("RR.EXE")), original);
    }
    expectTerminalAsFound();
  }
}

TEST_F(Terminal, OnAFortyColumnScreenLongLinesWrapAtColumnForty) {
  Start given;
  given.columns = 40;
  start(given);
  ASSERT_TRUE(waitForText("(Y/N)"));
  expectTerminalTakenOver();
  session->sendKey("y");
  EXPECT_EQ(exitStatus(), 0);
  const std::vector<std::string> expected =
      wrapped({"", TITLE, CREDIT, "", FIRST_PROMPT + "Y", DEFAULT_NAME,
               "RR.EXE" + NOT_FOUND_MESSAGE, NOT_APPLIED},
              40);
  EXPECT_EQ(firstRows(session->rows(), expected.size()), expected);
  expectTerminalAsFound();
}

// A key of several bytes answers the key prompt once and leaves nothing behind; so does an
// unfinished one (Alt+[ sends ESC [ alone), once the terminal is quiet.
TEST_F(Terminal, AReportIsFollowedByTheKeyPromptAndOneKeyEndsTheRun) {
  for (const char* key : {"F1", "M-["}) {
    freshRun();
    writeFile(at("RR.EXE"), gameFile(370165, UNPATCHED));
    fs::permissions(at("RR.EXE"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Start given;
    given.unprivileged = true;
    // What the key left in the terminal's input, a line not ended included.
    given.after = "stty -icanon min 0 time 5; cat -v > typed; stty \"$(cat modes.before)\"";
    start(given);
    ASSERT_TRUE(waitForText(PROMPT_ROW)) << key;
    session->sendKey("y");
    ASSERT_TRUE(waitForText(KEY_PROMPT)) << key;
    expectTerminalTakenOver();
    const std::string report = reportLine("Path/File access error", "1000:01D2");
    std::vector<std::string> rows = session->rows();
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 5, rows.begin() + 11),
              (std::vector<std::string>{DEFAULT_NAME, "", report.substr(0, 80), report.substr(80),
                                        "", KEY_PROMPT}))
        << key;

    session->sendKey(key);
    EXPECT_EQ(exitStatus(), 255) << key;
    EXPECT_EQ(readFile(at("typed")), "") << key;
    expectTerminalAsFound();
    EXPECT_EQ(session->cursor().row, 11) << key;
    EXPECT_EQ(session->cursor().column, 0) << key;
    EXPECT_EQ(session->rows().at(11), "") << key;
  }
}

TEST_F(Terminal, AHostileNameShowsAsGlyphsAndChangesNothingElse) {
  const std::string name = "\x1B[2J\x1B[31mred\a\x1B]2;gone\a\x1B[?25h";
  Start given;
  given.arguments = {name};
  start(given);
  ASSERT_TRUE(waitForText(PROMPT_ROW));
  session->sendKey("y");
  EXPECT_EQ(exitStatus(), 0);
  const std::vector<std::string> rows = session->rows();
  EXPECT_EQ(firstRows(rows, 3), (std::vector<std::string>{"", TITLE, CREDIT}));
  // The bell bytes ring the bell, as the control table says; the rest show as glyphs.
  EXPECT_EQ(rows.at(5), "\u2190[2J\u2190[31MRED\u2190]2;GONE\u2190[?25H" + NOT_FOUND_MESSAGE);
  const std::string coloured = runCommand(
      {"tmux", "-S", (folder->path() / "tmux.socket").string(), "capture-pane", "-p", "-e"},
      nullptr, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(coloured.find("31m"), std::string::npos);
  expectTerminalAsFound();
}

// The PC's screen controls in a name act as on the PC: 0Ch clears every row but the last and
// homes the cursor, 1Fh moves it down, but never onto the last row, which stays blank.
TEST_F(Terminal, ANamesScreenControlsActOnTheRowsAboveTheLastAlone) {
  Start given;
  given.arguments = {"\x0C" + std::string(30, '\x1F') + "zz"};
  start(given);
  ASSERT_TRUE(waitForText(PROMPT_ROW));
  session->sendKey("y");
  EXPECT_EQ(exitStatus(), 0);
  std::vector<std::string> expected(25, "");
  expected[21] = "ZZ" + NOT_FOUND_MESSAGE;
  expected[22] = NOT_APPLIED;
  EXPECT_EQ(session->rows(), expected) << session->screen();
  EXPECT_EQ(session->cursor().row, 23);  // below the last line written
  expectTerminalAsFound();
}

TEST_F(Terminal, SignalsThatEndTheProgramPutTheTerminalBackFirst) {
  struct Case {
    int signal;
    int status;
  };
  for (const Case& given :
       {Case{SIGTERM, 128 + SIGTERM}, Case{SIGHUP, 128 + SIGHUP}, Case{SIGQUIT, 128 + SIGQUIT}}) {
    freshRun();
    start({});
    ASSERT_TRUE(waitForText(PROMPT_ROW));
    expectTerminalTakenOver();
    session->sendKey("C-c");                     // not a signal: the run goes on
    ASSERT_EQ(::kill(programPid(), SIGINT), 0);  // nor does SIGINT end it
    ASSERT_EQ(::kill(programPid(), given.signal), 0);
    EXPECT_EQ(exitStatus(), given.status) << given.signal;
    expectTerminalAsFound();
  }
}

// Started straight by a terminal (as tmux, xterm -e or ssh -t do), the program's process group
// is orphaned and the system drops the stop it passes on once the terminal is put back: the
// terminal is the program's again at once, and single keys go on answering.
TEST_F(Terminal, AStopThatDoesNotStopLeavesTheTerminalTakenOver) {
  start({});
  ASSERT_TRUE(waitForText(PROMPT_ROW));
  const pid_t program = programPid();
  ASSERT_EQ(::kill(program, SIGTSTP), 0);
  EXPECT_TRUE(TerminalSession::waitFor([&] { return !signalPending(program, SIGTSTP); }));
  EXPECT_TRUE(TerminalSession::waitFor([&] {
    const PaneCursor cursor = session->cursor();
    return !cursor.visible && cursor.regionBottom == 23 &&
           session->terminalModes() != readFile(at("modes.before"));
  })) << "not taken over again";
  EXPECT_NE(processState(program), 'T');

  session->sendKey("n");
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_NE(session->screen().find(FIRST_PROMPT + "N"), std::string::npos);
  expectTerminalAsFound();
}

TEST_F(Terminal, WithOutputRedirectedTheScreenIsNeverTouched) {
  Start given;
  given.redirects = "> out";
  start(given);
  ASSERT_TRUE(TerminalSession::waitFor(
      [&] { return readFile(at("out")).find(FIRST_PROMPT) != std::string::npos; }));
  PaneCursor cursor = session->cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.regionBottom, 24);
  session->sendKey("y");  // a raw key: no Enter needed
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(readFile(at("out")), ANSWERED_YES + DEFAULTING + notFoundLines());
  for (const std::string& row : session->rows()) EXPECT_EQ(row, "");
  expectTerminalAsFound();
}

// The PC keeps keys that the program does not read in its keyboard buffer for the next
// program; here the shell gets them.
TEST_F(Terminal, KeysTypedAfterTheAnswerAreLeftForTheShell) {
  Start given;
  given.after = "head -c 11 > typed";
  start(given);
  ASSERT_TRUE(waitForText(PROMPT_ROW));
  session->sendKeys({"y", "echo hello", "Enter"});
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(readFile(at("typed")), "echo hello\r");
  EXPECT_NE(session->screen().find(FIRST_PROMPT + "Y"), std::string::npos);
  expectTerminalAsFound();
}

// A change of the window's size while the program waits: before its next output it learns the
// screen again (its size, and where the terminal's cursor stands now), and goes on below what the
// terminal shows, writing over nothing; keys typed meanwhile are kept.
TEST_F(Terminal, AfterAResizeTheOutputGoesOnBelowWhatTheTerminalShows) {
  struct Size {
    int columns;
    int rows;
  };
  struct Case {
    const char* what;
    int linesBefore;          // 24 put the dialogue at the foot of the screen
    std::vector<Size> sizes;  // at start, then in turn while the program waits
    bool report;              // the wait is the key prompt after a report
  };
  const Case cases[] = {
      {"foot, shorter", 24, {{80, 25}, {80, 15}}, false},
      {"foot, shorter then taller", 24, {{80, 25}, {80, 15}, {80, 25}}, false},
      {"foot, taller", 24, {{80, 25}, {80, 40}}, false},
      {"top, shorter", 0, {{80, 25}, {80, 6}}, false},
      {"top, taller", 0, {{80, 25}, {80, 40}}, false},
      {"top, narrower", 0, {{80, 25}, {40, 25}}, false},
      // The question fills its row to the last column: the answer starts the next row.
      {"top, the question's row full, shorter", 0, {{50, 25}, {50, 15}}, false},
      {"key prompt at the foot, shorter", 24, {{80, 25}, {80, 15}}, true},
      {"key prompt at the top, shorter", 0, {{80, 25}, {80, 8}}, true},
  };
  for (const Case& given : cases) {
    SCOPED_TRACE(given.what);
    freshRun();
    std::vector<std::string> lines;
    Start run;
    run.columns = given.sizes.front().columns;
    run.rows = given.sizes.front().rows;
    for (int line = 1; line <= given.linesBefore; ++line) {
      lines.push_back("line " + std::to_string(line));
      run.before += "echo '" + lines.back() + "'\n";
    }
    lines.insert(lines.end(), {"", TITLE, CREDIT, "", FIRST_PROMPT + "Y", DEFAULT_NAME});
    if (given.report) {
      writeFile(at("RR.EXE"), gameFile(370165, UNPATCHED));
      fs::permissions(at("RR.EXE"),
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      run.unprivileged = true;
      lines.insert(lines.end(),
                   {"", reportLine("Path/File access error", "1000:01D2"), "", KEY_PROMPT});
    } else {
      run.after = "head -c 11 > typed";
      lines.insert(lines.end(), {"RR.EXE" + NOT_FOUND_MESSAGE, NOT_APPLIED});
    }
    start(run);
    ASSERT_TRUE(waitForText(PROMPT_ROW));
    if (given.report) {
      session->sendKey("y");
      ASSERT_TRUE(waitForText(KEY_PROMPT));
    }
    for (std::size_t i = 1; i < given.sizes.size(); ++i) {
      ASSERT_TRUE(session->resize(given.sizes[i].columns, given.sizes[i].rows));
    }
    rowsOfPane = given.sizes.back().rows;
    if (given.report) {
      session->sendKey("x");
    } else {
      session->sendKeys({"y", "echo hello", "Enter"});
    }
    EXPECT_EQ(exitStatus(), given.report ? 255 : 0);

    // The rows show the lines' last rows as the width wraps them, the cursor at column 1 right
    // below them and nothing but blank rows from there on, the last row among them.
    const std::vector<std::string> expected = wrapped(lines, given.sizes.back().columns);
    const std::vector<std::string> rows = session->rows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(rowsOfPane)) << session->screen();
    const auto filled = std::find_if(rows.rbegin(), rows.rend(),
                                     [](const std::string& row) { return !row.empty(); });
    const auto shown = static_cast<std::size_t>(rows.rend() - filled);
    ASSERT_LE(shown, expected.size()) << session->screen();
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + shown),
              std::vector<std::string>(expected.end() - shown, expected.end()))
        << session->screen();
    EXPECT_EQ(session->cursor().row, static_cast<int>(shown)) << session->screen();
    EXPECT_EQ(session->cursor().column, 0);
    EXPECT_LT(session->cursor().row, rowsOfPane - 1) << "on the last row";
    if (!given.report) {
      EXPECT_EQ(readFile(at("typed")), "echo hello\r");
    }
    expectTerminalAsFound();
  }
}

// A terminal taller than the console's 255 rows: the dialogue starts below the command all the
// same, writes over nothing, and the row below it stays blank.
TEST_F(Terminal, OnATerminalTallerThan255RowsTheDialogueStartsBelowTheCommand) {
  struct Case {
    std::string before;
    std::size_t lines;    // the lines before the dialogue
    int lastTextAreaRow;  // counted from 0, as tmux counts
  };
  for (const Case& given : {Case{"seq 1 280", 280, 298}, Case{"echo 1", 1, 254}}) {
    freshRun();
    Start tall;
    tall.rows = 300;
    tall.before = given.before;
    start(tall);
    ASSERT_TRUE(waitForText(PROMPT_ROW));
    EXPECT_FALSE(session->cursor().visible);
    EXPECT_EQ(session->cursor().regionBottom, given.lastTextAreaRow);
    session->sendKey("y");
    EXPECT_EQ(exitStatus(), 0);
    std::vector<std::string> expected;
    for (std::size_t line = 1; line <= given.lines; ++line)
      expected.push_back(std::to_string(line));
    for (const std::string& line : {std::string(), TITLE, CREDIT, std::string(), FIRST_PROMPT + "Y",
                                    DEFAULT_NAME, "RR.EXE" + NOT_FOUND_MESSAGE, NOT_APPLIED}) {
      expected.push_back(line);
    }
    expected.push_back("");
    EXPECT_EQ(firstRows(session->rows(), expected.size()), expected) << given.before;
    EXPECT_EQ(session->cursor().row, static_cast<int>(expected.size()) - 1);
    expectTerminalAsFound();
  }
}

// A cursor position that the user's own program saved (ESC 7) is still there after the run.
TEST_F(Terminal, TheCursorPositionTheUserSavedIsKept) {
  Start given;
  given.before = "printf 'abc\\033%s\\n' 7";
  given.after = "printf '\\033%sX' 8";
  start(given);
  ASSERT_TRUE(waitForText(PROMPT_ROW));
  session->sendKey("y");
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(session->rows().at(0), "abcX");
  EXPECT_EQ(session->rows().at(5), FIRST_PROMPT + "Y");
}

// With standard input redirected the keys on the terminal are the shell's: the cursor question
// leaves those typed ahead of it where they are.
TEST_F(Terminal, WithInputRedirectedKeysTypedAheadAreLeftForTheShell) {
  if (!tellsTerminalSession()) GTEST_SKIP() << NO_TERMINAL_SESSION;
  Start given = withInputFrom("y");
  given.before = "touch ready; while [ ! -e go ]; do sleep 0.05; done";
  given.after = "head -c 5 > typed";
  start(given);
  ASSERT_TRUE(TerminalSession::waitFor([&] { return fs::exists(at("ready")); }));
  session->sendKeys({"hello"});
  ASSERT_TRUE(waitForText("hello"));  // the terminal has it: it echoes it
  writeFile(at("go"), "");
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(readFile(at("typed")), "hello");
  EXPECT_NE(session->screen().find(FIRST_PROMPT + "Y"), std::string::npos);
  expectTerminalAsFound();
}

TEST_F(Terminal, WithInputRedirectedTheOutputStillStartsWhereTheCursorStood) {
  if (!tellsTerminalSession()) GTEST_SKIP() << NO_TERMINAL_SESSION;
  Start given = withInputFrom("y");
  given.before = "echo one; echo two; echo three";
  start(given);
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(firstRows(session->rows(), 9),
            (std::vector<std::string>{"one", "two", "three", "", TITLE, CREDIT, "",
                                      FIRST_PROMPT + "Y", DEFAULT_NAME}));
  expectTerminalAsFound();
}

}  // namespace
}  // namespace korvalix::testing
