#pragma once

#include "services/console/screen_host.h"

namespace korvalix {

// The page's text screen and keyboard: 80 by 25 cells that the page draws, and the keys that
// it takes while the program runs. A wait for a key hands the page back its events until the
// key comes.
class WebScreenHost final : public ScreenHost {
 public:
  void takeKeyboard() override;
  ScreenState readScreenState() override;
  void showGlyphs(int row, int column, std::string_view bytes) override;
  void scrollTextArea(int top, int bottom) override;
  void clearTextArea(int top, int bottom) override;
  void placeCursor(int row, int column) override;
  void hideCursor() override;
  void showCursor(CursorShape shape) override;
  void bell() override;
  char readKey() override;
  void discardKeys() override;
  // The page learns that any key answers this wait, so that it can offer one.
  void readExitKey() override;
  void restoreTerminal() override;
};

}  // namespace korvalix
