#pragma once

// What every ScreenHost does, whatever system it stands on: it finds the screen's size and the
// cursor without changing the screen, reads each key as one byte, throws typed keys away, ends
// the input when the keyboard goes, and gives the keyboard's modes and the cursor back as it
// found them. Each host's test instantiates the suite with a driver of its system's kind:
//
//   void open();                    the host on a fresh 80 by 25 screen (may use ASSERT_*)
//   ScreenHost& host();
//   void startWithCursorAt(int row, int column);   where readScreenState is to find it
//   bool screenUntouched();         nothing shown on the screen since it was opened
//   void press(Key key);            the key as the system delivers it
//   void waitUntilTyped();          what was pressed has reached the keyboard's queue
//   void keyboardGoes();            the terminal or console goes away
//   bool keyboardIsRaw();
//   bool modesAsFound();            the keyboard's modes as they were before the host
//   bool cursorVisible();
//   void hostGoes();                the host object ends, as at the program's end
#include <gtest/gtest.h>

#include "services/console/screen_host.h"
#include "services/run_error.h"
#include "support/raised.h"

namespace korvalix {

namespace testing {
// Keys as a player presses them.
enum class Key { Y, Esc, Up, F1, AltN, EAcute, Backspace, Enter, CtrlC, Z };
}  // namespace testing

using testing::Key;

template <typename Driver>
class ScreenHostContract : public ::testing::Test {
 protected:
  void SetUp() override { driver.open(); }

  Driver driver;
};

TYPED_TEST_SUITE_P(ScreenHostContract);

TYPED_TEST_P(ScreenHostContract, FindsTheSizeAndTheCursorAndChangesNothing) {
  auto& driver = this->driver;
  driver.host().takeKeyboard();
  driver.startWithCursorAt(5, 10);
  const ScreenState state = driver.host().readScreenState();
  EXPECT_TRUE(state.sizeKnown);
  EXPECT_EQ(state.columns, 80);
  EXPECT_EQ(state.rows, 25);
  ASSERT_TRUE(state.cursorKnown);
  EXPECT_EQ(state.cursorRow, 5);
  EXPECT_EQ(state.cursorColumn, 10);
  EXPECT_TRUE(driver.screenUntouched());
  driver.host().restoreTerminal();
}

// A character key gives its code page 437 byte; a key without one (an arrow, a function key,
// Alt with a letter) gives 00h, Esc alone gives 1Bh, Backspace the PC's 08h.
TYPED_TEST_P(ScreenHostContract, EachKeyGivesOneByte) {
  auto& driver = this->driver;
  driver.host().takeKeyboard();
  const struct {
    Key key;
    char byte;
  } cases[] = {
      {Key::Y, 'y'},       {Key::Esc, '\x1B'},    {Key::Up, '\0'},          {Key::F1, '\0'},
      {Key::AltN, '\0'},   {Key::EAcute, '\x82'}, {Key::Backspace, '\x08'}, {Key::Enter, '\r'},
      {Key::CtrlC, '\x03'}};
  for (const auto& given : cases) {
    driver.press(given.key);
    EXPECT_EQ(driver.host().readKey(), given.byte) << static_cast<int>(given.key);
  }
  driver.host().restoreTerminal();
}

TYPED_TEST_P(ScreenHostContract, DiscardedKeysAreGone) {
  auto& driver = this->driver;
  driver.host().takeKeyboard();
  driver.press(Key::Y);
  driver.press(Key::Esc);
  driver.press(Key::Up);
  driver.waitUntilTyped();
  driver.host().discardKeys();
  driver.press(Key::Z);
  EXPECT_EQ(driver.host().readKey(), 'z');
  driver.host().restoreTerminal();
}

TYPED_TEST_P(ScreenHostContract, AKeyboardThatHasGoneEndsTheInputInsteadOfWaiting) {
  auto& driver = this->driver;
  driver.host().takeKeyboard();
  driver.keyboardGoes();
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(testing::raised([&] { driver.host().readKey(); }), INPUT_PAST_END_OF_FILE) << attempt;
  }
}

TYPED_TEST_P(ScreenHostContract, TheKeyboardIsRawUntilGivenBackAndTheCursorComesBack) {
  auto& driver = this->driver;
  ScreenHost& host = driver.host();
  host.takeKeyboard();
  EXPECT_TRUE(driver.keyboardIsRaw());
  driver.startWithCursorAt(1, 1);
  host.readScreenState();
  host.showGlyphs(1, 1, "taken");
  host.hideCursor();
  EXPECT_FALSE(driver.cursorVisible());
  host.restoreTerminal();
  EXPECT_TRUE(driver.modesAsFound());
  EXPECT_TRUE(driver.cursorVisible());
  host.takeKeyboard();  // taken again, and left so: the host gives it back as it goes
  driver.hostGoes();
  EXPECT_TRUE(driver.modesAsFound());
}

REGISTER_TYPED_TEST_SUITE_P(ScreenHostContract, FindsTheSizeAndTheCursorAndChangesNothing,
                            EachKeyGivesOneByte, DiscardedKeysAreGone,
                            AKeyboardThatHasGoneEndsTheInputInsteadOfWaiting,
                            TheKeyboardIsRawUntilGivenBackAndTheCursorComesBack);

}  // namespace korvalix
