#pragma once

#include <windows.h>

#include <optional>

#include "services/console/console_api_win32.h"
#include "services/console/screen_host.h"

namespace korvalix {

// The screen and keyboard on a Windows console. The window of the screen buffer, as it stands
// at start, is the screen; keys come as the console's key events. What the run changes (the
// keyboard's mode, the cursor) is put back by restoreTerminal, by a close, log-off or
// shut-down of the console, and at the latest when the object goes.
class WindowsScreenHost : public ScreenHost {
 public:
  explicit WindowsScreenHost(ConsoleApi& api);
  ~WindowsScreenHost() override;
  WindowsScreenHost(const WindowsScreenHost&) = delete;
  WindowsScreenHost& operator=(const WindowsScreenHost&) = delete;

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
  void readClosingKey() override;
  void restoreTerminal() override;

  // For the console's control handler, on its own thread: the console goes away, or the
  // session ends; the cursor and the keyboard's mode go back first, and stay so.
  static void restoreOnClose();

 private:
  COORD cell(int row, int column) const;
  void restore();
  void restoreHeld();  // with the hand-over lock held

  ConsoleApi& api_;
  SMALL_RECT window_{0, 0, 79, 24};
  int columns_ = 80;
  int rows_ = 25;
  bool keyboardTaken_ = false;
  DWORD savedInputMode_ = 0;
  bool cursorHidden_ = false;
  CONSOLE_CURSOR_INFO savedCursor_{25, TRUE};
  bool closed_ = false;  // the console is going away: nothing is taken again
  CursorShape reportedShape_;
  char repeatedKey_ = 0;
  int repeats_ = 0;  // further presses of repeatedKey_ that one event stood for
};

// The scan lines of a console cursor of that size, in a cell of eight; a hidden one has its
// start line past its end line.
CursorShape cursorShapeOf(const CONSOLE_CURSOR_INFO& cursor);

// The key that a key-down event stands for: its character in code page 437 (00h when it has
// none), 1Bh for Esc whatever character comes with it, 00h for a key without a character and for
// Alt with any key, Esc included (AltGr keeps its character); nothing for a modifier key on its
// own.
std::optional<char> keyOfEvent(const KEY_EVENT_RECORD& key);

}  // namespace korvalix
