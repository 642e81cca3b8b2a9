#pragma once

#include <termios.h>

#include <string>

#include "services/console/screen_host.h"

namespace korvalix {

// The screen and keyboard on a terminal: by default standard output is the screen and standard
// input the keyboard. Everything it changes on the terminal is put back by giveBackTerminal, by
// any signal that ends or stops the program, and at the latest when the object goes.
class PosixScreenHost : public ScreenHost {
 public:
  PosixScreenHost() = default;
  PosixScreenHost(int keyboard, int screen) : keyboard_(keyboard), screen_(screen) {}
  ~PosixScreenHost() override;
  PosixScreenHost(const PosixScreenHost&) = delete;
  PosixScreenHost& operator=(const PosixScreenHost&) = delete;

  void takeKeyboard() override;
  ScreenStock takeStock() override;
  void showGlyphs(int row, int column, std::string_view bytes) override;
  void scrollTextArea(int top, int bottom) override;
  void clearTextArea(int top, int bottom) override;
  void placeCursor(int row, int column) override;
  void hideCursor() override;
  void setCursorShape(CursorShape shape) override;
  void bell() override;
  char readKey() override;
  void discardKeys() override;
  void giveBackTerminal() override;

 private:
  void takeScreen();
  void setScrollingRegion(int top, int bottom);
  void send(std::string_view bytes);
  bool askCursorPosition(ScreenStock& stock);

  int keyboard_ = 0;
  int screen_ = 1;
  bool keyboardTaken_ = false;
  bool keyboardGone_ = false;
  termios savedModes_{};
  bool screenTaken_ = false;
  int screenRows_ = 25;
  int screenColumns_ = 80;
  int regionTop_ = 0;
  int regionBottom_ = 0;
  std::string pendingKeys_;  // bytes from the keyboard not yet taken as keys
  std::string out_;
};

}  // namespace korvalix
