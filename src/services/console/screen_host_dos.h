#pragma once

#include <cstdint>

#include "services/console/screen_host.h"

namespace korvalix {

// The PC's screen and keyboard through the BIOS: the video mode, size and cursor as int 10h gives
// them; glyphs straight into the active page's video memory in text modes (int 10h function 09h
// in graphics modes); keys from int 16h, by the enhanced functions where the keyboard has them.
class DosScreenHost final : public ScreenHost {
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
  // DOS's flush of the keyboard buffer (function 0Ch, AL = 00h).
  void discardKeys() override;
  // DOS's flush, then a read without echo (function 0Ch, AL = 07h), as one call.
  void readExitKey() override;
  // DOS's console output moves the active page's cursor as the BIOS keeps it, in every mode.
  ScreenState cursorAfterDirectOutput() override { return readCursor(); }

 private:
  ScreenState readCursor();
  void scroll(int top, int bottom, std::uint8_t lines);
  void keepBiosCursor(int row, int column);

  bool enhancedKeyboard_ = false;
  bool textMode_ = true;
  std::uint16_t videoSegment_ = 0xB800;
  std::uint8_t page_ = 0;
  int columns_ = 80;
};

}  // namespace korvalix
