#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "services/console/console.h"
#include "services/console/screen_host.h"
#include "services/console/terminal_input_posix.h"

namespace korvalix {

// The screen and keyboard on a terminal: by default standard output is the screen and standard
// input the keyboard. Everything it changes on the terminal is put back by restoreTerminal, by
// any signal that ends or stops the program, and at the latest when the object goes. After a
// stop, and after a change of the window's size, it learns the screen again and takes it over
// again as at start, from where the cursor stands then.
class PosixScreenHost : public ScreenHost {
 public:
  PosixScreenHost() = default;
  PosixScreenHost(int keyboard, int screen) : keyboard_(keyboard), screen_(screen) {}
  ~PosixScreenHost() override;
  PosixScreenHost(const PosixScreenHost&) = delete;
  PosixScreenHost& operator=(const PosixScreenHost&) = delete;

  void takeKeyboard() override;
  ScreenState readScreenState() override;
  std::optional<ScreenState> screenStateAfterStop() override;
  void showGlyphs(int row, int column, std::string_view bytes) override;
  void scrollTextArea(int top, int bottom) override;
  void clearTextArea(int top, int bottom) override;
  void placeCursor(int row, int column) override;
  void hideCursor() override;
  void showCursor(CursorShape shape) override;
  void bell() override;
  char readKey() override;
  void discardKeys() override;
  void restoreTerminal() override;

 private:
  std::optional<terminal::CursorPosition> askCursorPosition();
  std::optional<terminal::CursorPosition> askOnTheProcessTerminal();
  terminal::ReplyScanner askOn(int replies);
  ScreenState learnScreen();
  void resumeAfterStop();
  void takeScreenAgain();
  void beginChange();
  void takeScreen();
  void appendTakeOver(std::string& out) const;
  void setScrollingRegion(int top, int bottom);
  void moveCursor(int row, int column);
  void send(std::string_view bytes);

  int keyboard_ = 0;
  int screen_ = 1;
  bool keyboardTaken_ = false;
  bool keyboardGone_ = false;
  bool stateRead_ = false;
  // The screen the console was told of; its row 1 is the terminal's row rowOffset_ + 1.
  int screenRows_ = DEFAULT_SCREEN_ROWS;
  int screenColumns_ = DEFAULT_SCREEN_WIDTH;
  int rowOffset_ = 0;
  int terminalRows_ = 0;  // 0: not known
  int regionTop_ = 1;     // the scrolling region, in the console's rows
  int regionBottom_ = 1;
  // When the cursor question was last sent.
  std::chrono::steady_clock::time_point questionAsked_;
  // Where the question found the terminal's cursor, in the terminal's own rows.
  std::optional<terminal::CursorPosition> foundCursor_;
  std::optional<ScreenState> screenStateAfterStop_;
  terminal::KeyStream keys_;
  // Where standard input is not the keyboard, the process's terminal, while its answers to the
  // question are pending: kept quiet until the end, which takes them out of what it has sent
  // (keys_ then holds what it sent during the question).
  int lateAnswers_ = -1;
  std::string out_;
};

}  // namespace korvalix
