// The screen and keyboard on a Windows console, against a console in memory: what every screen
// host does (screen_host_contract.h), the window as the screen, glyphs in its cells, the text
// area scrolling without the last row, keys from key events.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_console_api_win32.h"
#include "fakes/fake_streams.h"
#include "screen_host_contract.h"
#include "services/console/console.h"
#include "services/console/screen_host_win32.h"

namespace korvalix {
namespace {

using testing::FakeConsoleApi;
using testing::Key;

// A buffer of 300 rows whose window shows rows 100 to 124, 80 columns.
constexpr SMALL_RECT WINDOW{0, 100, 79, 124};

// Each row of the buffer holds its own text, white on blue: what stood there before the run.
void fillRows(FakeConsoleApi& api) {
  for (int y = 0; y < 300; ++y) api.fillRow(y, L"row " + std::to_wstring(y), 0x1F);
}

// The contract's driver: keys as key events, the cursor where the console reports it, the
// buffer's rows filled with text of their own, the keyboard's mode with virtual terminal input.
class ConsoleDriver {
 public:
  ConsoleDriver() {
    fillRows(api_);
    api_.mode |= ENABLE_VIRTUAL_TERMINAL_INPUT;
    found_ = api_.mode;
  }
  void open() { host_.emplace(api_); }
  ScreenHost& host() { return *host_; }
  void startWithCursorAt(int row, int column) {
    api_.cursor = {static_cast<SHORT>(column - 1), static_cast<SHORT>(WINDOW.Top + row - 1)};
  }
  bool screenUntouched() {
    for (int y = 0; y < 300; ++y) {
      if (api_.row(y) != L"row " + std::to_wstring(y) || api_.at(79, y).attribute != 0x1F) {
        return false;
      }
    }
    return true;
  }
  // The key event of each key, in the order of Key.
  void press(Key key) {
    static const struct {
      WORD virtualKey;
      wchar_t character;
      DWORD state;
    } EVENTS[] = {
        {'Y', L'y', 0},      {VK_ESCAPE, L'\x1B', 0},       {VK_UP, 0, ENHANCED_KEY},
        {VK_F1, 0, 0},       {'N', L'n', LEFT_ALT_PRESSED}, {0, L'\u00E9', 0},
        {VK_BACK, L'\b', 0}, {VK_RETURN, L'\r', 0},         {'C', L'\x03', LEFT_CTRL_PRESSED},
        {'Z', L'z', 0}};
    const auto& event = EVENTS[static_cast<int>(key)];
    api_.key(event.virtualKey, event.character, event.state);
  }
  void waitUntilTyped() {}
  void keyboardGoes() { api_.gone = true; }
  // No line editing, echo or Ctrl-C of the console's own, no escapes for keys; the mouse and
  // the quick edit mode as they were.
  bool keyboardIsRaw() {
    constexpr DWORD EDITING = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                              ENABLE_VIRTUAL_TERMINAL_INPUT;
    constexpr DWORD KEPT = ENABLE_MOUSE_INPUT | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;
    return (api_.mode & EDITING) == 0 && (api_.mode & KEPT) == KEPT;
  }
  bool modesAsFound() { return api_.mode == found_; }
  bool cursorVisible() { return api_.cursorInformation.bVisible != FALSE; }
  void hostGoes() { host_.reset(); }

 private:
  FakeConsoleApi api_{80, 300, WINDOW};
  std::optional<WindowsScreenHost> host_;
  DWORD found_ = 0;
};

INSTANTIATE_TYPED_TEST_SUITE_P(WindowsConsole, ScreenHostContract, ConsoleDriver);

class WindowsScreen : public ::testing::Test {
 protected:
  WindowsScreen() {
    fillRows(api);
    api.cursor = {5, 110};
  }

  FakeConsoleApi api{80, 300, WINDOW};
  WindowsScreenHost screen{api};
};

TEST_F(WindowsScreen, ACursorOutsideTheWindowIsNotTaken) {
  api.cursor = {0, 40};
  EXPECT_FALSE(screen.readScreenState().cursorKnown);
}

TEST(WindowsCursorShape, FollowsTheConsolesCursorSize) {
  const struct {
    DWORD size;
    BOOL visible;
    int start;
    int end;
  } cases[] = {{25, TRUE, 6, 7}, {100, TRUE, 0, 7}, {50, TRUE, 4, 7},
               {1, TRUE, 7, 7},  {12, TRUE, 7, 7},  {25, FALSE, 0x20, 0}};
  for (const auto& given : cases) {
    const CursorShape shape = cursorShapeOf({given.size, given.visible});
    EXPECT_EQ(shape.startLine, given.start) << given.size;
    EXPECT_EQ(shape.endLine, given.end) << given.size;
  }
}

TEST_F(WindowsScreen, GlyphsLandInTheWindowsCellsInGreyOnBlack) {
  screen.readScreenState();
  screen.showGlyphs(2, 3, std::string("A\x01\xDB\x00\x1B\x82", 6));
  EXPECT_EQ(api.row(101), L"ro\u0041\u263A\u2588 \u2190\u00E9");
  for (int x = 2; x < 8; ++x) EXPECT_EQ(api.at(x, 101).attribute, 0x07) << x;
  EXPECT_EQ(api.at(1, 101).attribute, 0x1F);
  EXPECT_EQ(api.at(8, 101).attribute, 0x1F);
}

// The window's top row goes into the buffer above it, as a terminal keeps what scrolls away;
// the buffer's first row is the one lost.
TEST_F(WindowsScreen, TheTextAreaScrollsIntoTheBufferAndTheLastRowStays) {
  screen.readScreenState();
  screen.scrollTextArea(1, 24);
  EXPECT_EQ(api.row(0), L"row 1");
  EXPECT_EQ(api.row(98), L"row 99");
  EXPECT_EQ(api.row(99), L"row 100");  // above the window now
  EXPECT_EQ(api.row(100), L"row 101");
  EXPECT_EQ(api.row(122), L"row 123");
  EXPECT_EQ(api.row(123), L"");  // the area's bottom row, blank
  for (int x = 0; x < 80; ++x) EXPECT_EQ(api.at(x, 123).attribute, 0x07);
  EXPECT_EQ(api.row(124), L"row 124");  // the last row of the window
  EXPECT_EQ(api.at(0, 124).attribute, 0x1F);
  EXPECT_EQ(api.row(125), L"row 125");  // the buffer below the window
}

// An area below the window's top scrolls within itself.
TEST_F(WindowsScreen, AnAreaBelowTheTopScrollsWithinItself) {
  screen.readScreenState();
  screen.scrollTextArea(3, 24);
  EXPECT_EQ(api.row(99), L"row 99");
  EXPECT_EQ(api.row(101), L"row 101");
  EXPECT_EQ(api.row(102), L"row 103");
  EXPECT_EQ(api.row(123), L"");
  EXPECT_EQ(api.row(124), L"row 124");
}

TEST_F(WindowsScreen, ClearingTheTextAreaLeavesTheLastRow) {
  screen.readScreenState();
  screen.clearTextArea(1, 24);
  for (int y = 100; y < 124; ++y) {
    EXPECT_EQ(api.row(y), L"") << y;
    EXPECT_EQ(api.at(79, y).attribute, 0x07) << y;
  }
  EXPECT_EQ(api.row(124), L"row 124");
  EXPECT_EQ(api.row(99), L"row 99");
}

TEST_F(WindowsScreen, TheCursorIsPlacedHiddenAndGivenBackAsItWas) {
  api.cursorInformation = {50, TRUE};
  const ScreenState state = screen.readScreenState();
  screen.placeCursor(3, 81);  // beyond the last column: the last column
  EXPECT_EQ(api.cursor.X, 79);
  EXPECT_EQ(api.cursor.Y, 102);
  screen.hideCursor();
  EXPECT_FALSE(api.cursorInformation.bVisible);
  screen.showCursor(state.cursorShape);
  EXPECT_TRUE(api.cursorInformation.bVisible);
  EXPECT_EQ(api.cursorInformation.dwSize, 50u);
  screen.showCursor({7, 7});  // the underline given for a cursor that was hidden
  EXPECT_TRUE(api.cursorInformation.bVisible);
  EXPECT_EQ(api.cursorInformation.dwSize, 25u);
}

TEST_F(WindowsScreen, TheBellGoesThroughTheConsole) {
  screen.bell();
  EXPECT_EQ(api.bells, 1);
}

struct KeyCase {
  const char* what;
  WORD virtualKey;
  wchar_t character;
  DWORD state;
  int key;  // the byte, or -1 for no key
};

TEST(WindowsKeys, EachKeyDownGivesOneByteOrNone) {
  const KeyCase cases[] = {
      {"y", 'Y', L'y', 0, 'y'},
      {"Y", 'Y', L'Y', SHIFT_PRESSED, 'Y'},
      {"Enter", VK_RETURN, L'\r', 0, 0x0D},
      {"Backspace", VK_BACK, L'\b', 0, 0x08},
      {"Esc", VK_ESCAPE, L'\x1B', 0, 0x1B},
      {"Esc without its character", VK_ESCAPE, 0, 0, 0x1B},
      {"Ctrl-C", 'C', L'\x03', LEFT_CTRL_PRESSED, 0x03},
      {"Ctrl-Break", VK_CANCEL, 0, LEFT_CTRL_PRESSED, 0x00},
      {"F1", VK_F1, 0, 0, 0x00},
      {"Up", VK_UP, 0, ENHANCED_KEY, 0x00},
      {"Delete", VK_DELETE, 0, ENHANCED_KEY, 0x00},
      {"Alt+N", 'N', L'n', LEFT_ALT_PRESSED, 0x00},
      {"Alt+Esc", VK_ESCAPE, 0, LEFT_ALT_PRESSED, 0x00},
      {"right Alt+Esc", VK_ESCAPE, L'\x1B', RIGHT_ALT_PRESSED, 0x00},
      {"Shift+Esc", VK_ESCAPE, L'\x1B', SHIFT_PRESSED, 0x1B},
      {"AltGr+Q", 'Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, '@'},
      {"e acute", 0, L'\u00E9', 0, 0x82},
      {"block", 0, L'\u2588', 0, 0xDB},
      {"euro, not in code page 437", 0, L'\u20AC', 0, 0x00},
      {"first half of a pair", 0, L'\xD83D', 0, 0x00},
      {"second half of a pair", 0, L'\xDE00', 0, -1},
      {"Shift alone", VK_SHIFT, 0, SHIFT_PRESSED, -1},
      {"Ctrl alone", VK_CONTROL, 0, LEFT_CTRL_PRESSED, -1},
      {"Alt alone", VK_MENU, 0, LEFT_ALT_PRESSED, -1},
      {"Caps Lock", VK_CAPITAL, 0, CAPSLOCK_ON, -1},
      {"Windows key", VK_LWIN, 0, 0, -1},
  };
  for (const KeyCase& given : cases) {
    KEY_EVENT_RECORD event{};
    event.bKeyDown = TRUE;
    event.wRepeatCount = 1;
    event.wVirtualKeyCode = given.virtualKey;
    event.uChar.UnicodeChar = given.character;
    event.dwControlKeyState = given.state;
    const std::optional<char> key = keyOfEvent(event);
    if (given.key < 0) {
      EXPECT_FALSE(key.has_value()) << given.what;
    } else {
      ASSERT_TRUE(key.has_value()) << given.what;
      EXPECT_EQ(static_cast<unsigned char>(*key), given.key) << given.what;
    }
  }
}

TEST_F(WindowsScreen, ReadKeyTakesKeyDownsOnlyAndEveryRepeat) {
  api.otherEvent(FOCUS_EVENT);
  api.keyUp('Q', L'q');
  api.key(VK_SHIFT, 0, SHIFT_PRESSED);
  api.otherEvent(MOUSE_EVENT);
  api.key('A', L'a', 0, 3);
  api.key(VK_LEFT, 0, ENHANCED_KEY);
  api.key('N', L'n');
  EXPECT_EQ(screen.readKey(), 'a');
  EXPECT_EQ(screen.readKey(), 'a');
  EXPECT_EQ(screen.readKey(), 'a');
  EXPECT_EQ(screen.readKey(), '\0');
  EXPECT_EQ(screen.readKey(), 'n');
}

TEST_F(WindowsScreen, DiscardedKeysAreGoneRepeatsIncluded) {
  api.key('A', L'a', 0, 3);
  api.key('B', L'b');
  EXPECT_EQ(screen.readKey(), 'a');
  screen.discardKeys();
  api.key('C', L'c');
  EXPECT_EQ(screen.readKey(), 'c');
}

// The wait before the window closes: what it shows stands for a second first. A key typed before
// the wait, or within that second (an Enter after the answer, out of habit), or held down from
// then on, does not end it; a key pressed anew after it does, and what follows that key stays.
TEST_F(WindowsScreen, OnlyAKeyPressedAfterTheFirstSecondClosesTheWindow) {
  struct Event {
    ULONGLONG at;
    WORD key;
    wchar_t character;
    bool down;
  };
  struct Case {
    const char* what;
    std::vector<Event> events;  // before B, pressed at 2500
  };
  // The wait begins at 1000 on the console's clock.
  const Case cases[] = {
      {"typed before the wait", {{900, 'A', L'a', true}, {950, 'A', L'a', false}}},
      {"Enter within the first second",
       {{1300, VK_RETURN, L'\r', true}, {1350, VK_RETURN, L'\r', false}}},
      {"held from within the first second",
       {{1500, 'A', L'a', true}, {2000, 'A', L'a', true}, {2100, 'A', L'a', true}}},
      {"held from before the wait",
       {{900, 'A', L'a', true}, {1600, 'A', L'a', true}, {2100, 'A', L'a', true}}},
      {"held, then let go after the second",
       {{1500, 'A', L'a', true}, {2100, 'A', L'a', true}, {2200, 'A', L'a', false}}},
      {"Shift alone after the second", {{2100, VK_SHIFT, 0, true}}},
  };
  for (const Case& given : cases) {
    FakeConsoleApi console{80, 25, {0, 0, 79, 24}};
    WindowsScreenHost host{console};
    for (const Event& event : given.events) {
      console.typingAt = event.at;
      if (event.down) {
        console.key(event.key, event.character);
      } else {
        console.keyUp(event.key, event.character);
      }
    }
    console.typingAt = 2500;
    console.key('B', L'b');
    console.typingAt = 2600;
    console.key('Z', L'z');
    console.clock = 1000;
    host.readClosingKey();
    ASSERT_EQ(console.input.size(), 1u) << given.what;
    EXPECT_EQ(console.input.front().record.Event.KeyEvent.wVirtualKeyCode, 'Z') << given.what;
  }
}

// The keyboard taken and the cursor hidden, as during a run.
void takeTheConsole(WindowsScreenHost& screen) {
  screen.takeKeyboard();
  screen.readScreenState();
  screen.hideCursor();
}

TEST(WindowsScreenEnd, ACloseOrTheHostsEndPutsTheConsoleBack) {
  FakeConsoleApi api{80, 25, {0, 0, 79, 24}};
  const DWORD found = api.mode;
  {
    WindowsScreenHost screen{api};
    takeTheConsole(screen);
    WindowsScreenHost::restoreOnClose();
    EXPECT_EQ(api.mode, found);
    EXPECT_TRUE(api.cursorInformation.bVisible);
    takeTheConsole(screen);
  }
  EXPECT_EQ(api.mode, found);
  EXPECT_TRUE(api.cursorInformation.bVisible);
  WindowsScreenHost::restoreOnClose();  // no host any more: nothing happens
}

// The close comes on the console's own thread. It puts the console back, and the run's thread,
// which may go on for a moment until the system ends the program, takes nothing again.
TEST(WindowsScreenEnd, AfterACloseOnItsOwnThreadNothingIsTakenAgain) {
  FakeConsoleApi api{80, 25, {0, 0, 79, 24}};
  const DWORD found = api.mode;
  WindowsScreenHost screen{api};
  takeTheConsole(screen);
  std::thread(WindowsScreenHost::restoreOnClose).join();
  EXPECT_EQ(api.mode, found);
  EXPECT_TRUE(api.cursorInformation.bVisible);
  takeTheConsole(screen);
  EXPECT_EQ(api.mode, found);
  EXPECT_TRUE(api.cursorInformation.bVisible);
}

// A console whose buffer is taller than its window, the window in the middle of it: a whole run
// pushes the lines that leave the window's top into the buffer above, in order, and the window's
// last row stays blank.
TEST(WindowsScreenScrollback, LinesThatLeaveTheWindowStayInTheBuffer) {
  FakeConsoleApi api{80, 100, {0, 50, 79, 74}};
  for (int y = 0; y < 74; ++y) api.fillRow(y, L"earlier " + std::to_wstring(y));
  api.cursor = {0, 74};  // the prompt's line, the window's last
  WindowsScreenHost screen{api};
  testing::FakeStreams streams;
  streams.inputIsConsole = streams.outputIsConsole = true;
  Console console(streams, screen);
  console.initConsole();
  for (int line = 1; line <= 30; ++line) console.printLine("line " + std::to_string(line));
  console.restoreConsole();
  // 31 scrolls: the pending one and 30 line ends. Each earlier line moved up 31 rows; none was lost
  // but the 31 that were at the buffer's top.
  for (int y = 0; y + 31 < 74; ++y) EXPECT_EQ(api.row(y), L"earlier " + std::to_wstring(y + 31));
  for (int line = 1; line <= 30; ++line) {
    EXPECT_EQ(api.row(42 + line), L"line " + std::to_wstring(line)) << line;
  }
  EXPECT_EQ(api.row(73), L"");  // where the cursor stands
  EXPECT_EQ(api.row(74), L"");  // the window's last row, never written
  for (int y = 75; y < 100; ++y) EXPECT_EQ(api.row(y), L"") << y;
}

// The console's rules on this host: started on the window's last row, as under a command prompt
// that has just scrolled, the text above moves up and the last row stays blank.
TEST_F(WindowsScreen, StartedOnTheLastRowTheTextMovesUpAndTheLastRowStays) {
  api.fillRow(124, L"", 0x1F);
  api.cursor = {0, 124};
  testing::FakeStreams streams;
  streams.inputIsConsole = streams.outputIsConsole = true;
  Console console(streams, screen);
  console.initConsole();
  console.printLine("");
  console.printLine("KORVALIX");
  console.printText("Do you want to patch? ");
  EXPECT_EQ(api.row(96), L"row 99");  // three scrolls: all moved up into the buffer
  EXPECT_EQ(api.row(99), L"row 102");
  EXPECT_EQ(api.row(120), L"row 123");
  EXPECT_EQ(api.row(121), L"");
  EXPECT_EQ(api.row(122), L"KORVALIX");
  EXPECT_EQ(api.row(123), L"Do you want to patch?");
  EXPECT_EQ(api.row(124), L"");
  EXPECT_EQ(api.at(0, 124).attribute, 0x1F);  // never touched
  EXPECT_FALSE(api.cursorInformation.bVisible);
  EXPECT_EQ(api.cursor.X, 22);
  EXPECT_EQ(api.cursor.Y, 123);
  console.restoreConsole();
  EXPECT_TRUE(api.cursorInformation.bVisible);
  EXPECT_EQ(api.cursor.X, 22);
}

}  // namespace
}  // namespace korvalix
