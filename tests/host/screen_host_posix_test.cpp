// The terminal host on a real pseudo-terminal: the cursor question at start, raw keys and the
// quiet that ends Esc, the modes given back exactly, and a terminal that goes away.
#include "services/console/screen_host_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "services/run_error.h"

namespace korvalix {
namespace {

class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ASSERT_EQ(::ioctl(terminal, TIOCSWINSZ, &size), 0);
    ASSERT_EQ(::tcgetattr(terminal, &modesAtStart), 0);
  }
  void TearDown() override {
    if (terminal >= 0) ::close(terminal);
    if (master >= 0) ::close(master);
  }

  void type(const std::string& bytes) {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program has sent to the terminal so far.
  std::string sent() {
    std::string bytes;
    char buffer[512];
    pollfd ready{master, POLLIN, 0};
    while (::poll(&ready, 1, 100) > 0) {
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }

  int master = -1;
  int terminal = -1;
  termios modesAtStart{};
};

TEST_F(PseudoTerminal, TheCursorQuestionIsAnsweredAndKeysTypedMeanwhileAreKept) {
  PosixScreenHost host(terminal, terminal);
  host.takeKeyboard();
  type("y\x1B[5;10R\x1B[A");
  const ScreenStock stock = host.takeStock();
  EXPECT_TRUE(stock.sizeKnown);
  EXPECT_EQ(stock.columns, 80);
  EXPECT_EQ(stock.rows, 25);
  ASSERT_TRUE(stock.cursorKnown);
  EXPECT_EQ(stock.cursorRow, 5);
  EXPECT_EQ(stock.cursorColumn, 10);
  EXPECT_EQ(sent(), "\x1B[6n");  // the question, and nothing else on the screen
  EXPECT_EQ(host.readKey(), 'y');
  EXPECT_EQ(host.readKey(), '\0');
  host.giveBackTerminal();
}

TEST_F(PseudoTerminal, ATerminalThatDoesNotAnswerLeavesThePositionUnknown) {
  PosixScreenHost host(terminal, terminal);
  host.takeKeyboard();
  const ScreenStock stock = host.takeStock();
  EXPECT_TRUE(stock.sizeKnown);
  EXPECT_FALSE(stock.cursorKnown);
  host.giveBackTerminal();
}

TEST_F(PseudoTerminal, KeysAreRawAndTheModesComeBackExactly) {
  {
    PosixScreenHost host(terminal, terminal);
    host.takeKeyboard();
    termios raw{};
    ASSERT_EQ(::tcgetattr(terminal, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    host.giveBackTerminal();
    termios after{};
    ASSERT_EQ(::tcgetattr(terminal, &after), 0);
    EXPECT_EQ(after.c_iflag, modesAtStart.c_iflag);
    EXPECT_EQ(after.c_oflag, modesAtStart.c_oflag);
    EXPECT_EQ(after.c_cflag, modesAtStart.c_cflag);
    EXPECT_EQ(after.c_lflag, modesAtStart.c_lflag);
    host.takeKeyboard();  // taken again, and left so: the object gives it back as it goes
  }
  termios after{};
  ASSERT_EQ(::tcgetattr(terminal, &after), 0);
  EXPECT_EQ(after.c_lflag, modesAtStart.c_lflag);
}

TEST_F(PseudoTerminal, EachKeyIsReadWholeAndEscAloneEndsWithTheQuiet) {
  PosixScreenHost host(terminal, terminal);
  host.takeKeyboard();
  struct Case {
    std::string typed;
    char key;
  };
  for (const Case& given :
       {Case{"\x1B[A", '\0'}, Case{"\x1B", '\x1B'}, Case{"\x1BOP", '\0'}, Case{"\x1Bn", '\0'},
        Case{"\xC3\xA9", '\x82'}, Case{"\x7F", '\x08'}, Case{"\r", '\r'}, Case{"\x03", '\x03'}}) {
    type(given.typed);
    EXPECT_EQ(host.readKey(), given.key) << given.typed;
  }
  type("abc");
  pollfd typed{terminal, POLLIN, 0};
  ASSERT_GT(::poll(&typed, 1, 5000), 0);  // the keys have reached the terminal's queue
  host.discardKeys();
  type("z");
  EXPECT_EQ(host.readKey(), 'z');
  host.giveBackTerminal();
}

TEST_F(PseudoTerminal, TheScreenIsTakenAtItsFirstChangeAndGivenBackWithTheCursorShown) {
  PosixScreenHost host(terminal, terminal);
  host.takeStock();
  sent();
  host.showGlyphs(3, 5, std::string("A\x1B\x07\x9B", 4));
  const std::string first = sent();
  // The text area scrolls apart from the last row, lines do not wrap, and the text's bytes are
  // glyphs: the only escapes are the host's own.
  EXPECT_NE(first.find("\x1B[1;24r"), std::string::npos);
  EXPECT_NE(first.find("\x1B[?7l"), std::string::npos);
  EXPECT_NE(first.find("\x1B[3;5H\x1B[0;37;40mA\u2190\u2022\u00A2"), std::string::npos);
  host.giveBackTerminal();
  const std::string last = sent();
  EXPECT_NE(last.find("\x1B[r"), std::string::npos);
  EXPECT_NE(last.find("\x1B[?7h"), std::string::npos);
  EXPECT_NE(last.find("\x1B[?25h"), std::string::npos);
}

TEST_F(PseudoTerminal, AKeyboardThatHasGoneEndsTheInputInsteadOfWaiting) {
  PosixScreenHost host(terminal, terminal);
  host.takeKeyboard();
  ::close(master);
  master = -1;
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      host.readKey();
      ADD_FAILURE() << "a key from a terminal that has gone";
    } catch (const RunError& error) {
      EXPECT_EQ(error.code(), INPUT_PAST_END_OF_FILE);
    }
  }
}

}  // namespace
}  // namespace korvalix
