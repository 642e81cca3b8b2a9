/*
 * Picks the keyboard functions from two BIOS bytes, then reduces a key's word to one character
 * accordingly.
 */
#include "services/console/bios_keys.h"

namespace korvalix {

namespace {

constexpr std::uint8_t ENHANCED_KEYBOARD_FLAG = 0x10;
constexpr std::uint8_t MODEL_XT = 0xFE;
constexpr std::uint8_t MODEL_AT_AND_LATER = 0xFC;

}  // namespace

bool hasEnhancedKeyboard(std::uint8_t modelByte, std::uint8_t keyboardFlags) {
  // FDh and FFh pass neither test, so the flag bit alone does not count.
  const bool model = modelByte == MODEL_XT || modelByte <= MODEL_AT_AND_LATER;
  return model && (keyboardFlags & ENHANCED_KEYBOARD_FLAG) != 0;
}

char keyOfBiosWord(std::uint16_t biosWord, bool enhancedKeyboard) {
  const auto character = static_cast<std::uint8_t>(biosWord);
  const auto scanCode = static_cast<std::uint8_t>(biosWord >> 8);
  if (character == 0) return '\0';
  // 48E0h gives 00h, but 00E0h stays the character E0h.
  if (enhancedKeyboard && (character == 0xE0 || character == 0xF0) && scanCode != 0) return '\0';
  return static_cast<char>(character);
}

}  // namespace korvalix
