// The BIOS's words of keys as the keyboard route reads them, and when the enhanced functions are
// used.
#include "services/console/bios_keys.h"

#include <gtest/gtest.h>

namespace korvalix {
namespace {

TEST(BiosKeys, AKeyIsItsCharacterOrNothingForOneWithout) {
  struct Case {
    std::uint16_t word;
    bool enhanced;
    char key;
  };
  const Case CASES[] = {
      {0x1579, false, 'y'},
      {0x1559, true, 'Y'},
      {0x011B, false, '\x1B'},
      {0x2E03, false, '\x03'},  // Ctrl-C is a key like any other
      {0x3B00, false, '\0'},    // F1
      {0x4800, true, '\0'},     // an arrow key of the number pad
      {0x3100, false, '\0'},    // Alt+N
      {0x0000, false, '\0'},    // Ctrl-Break
      {0x0000, true, '\0'},
      {0x48E0, true, '\0'},  // the enhanced keyboard's own arrow key
      {0x4BF0, true, '\0'},
      {0x48E0, false, '\xE0'},  // without the enhanced functions E0h is a
                                // character
      {0x00E0, true, '\xE0'},   // E0h with no scan code: the character, typed with Alt
      {0x0085, false, '\x85'},
  };
  for (const Case& given : CASES) {
    EXPECT_EQ(keyOfBiosWord(given.word, given.enhanced), given.key)
        << std::hex << given.word << " enhanced " << given.enhanced;
  }
}

TEST(BiosKeys, TheEnhancedFunctionsNeedTheirModelAndTheKeyboardsFlag) {
  struct Case {
    std::uint8_t model;
    std::uint8_t flags;
    bool enhanced;
  };
  const Case CASES[] = {
      {0xFC, 0x10, true},  {0xFE, 0x10, true},  {0xF8, 0x10, true},  {0x00, 0x10, true},
      {0xFC, 0x00, false}, {0xFC, 0xEF, false}, {0xFD, 0x10, false}, {0xFF, 0x10, false},
  };
  for (const Case& given : CASES) {
    EXPECT_EQ(hasEnhancedKeyboard(given.model, given.flags), given.enhanced)
        << std::hex << int{given.model} << " " << int{given.flags};
  }
}

}  // namespace
}  // namespace korvalix
