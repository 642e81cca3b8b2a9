#pragma once

#include <cstdint>

namespace korvalix {

// Whether the BIOS's enhanced keyboard functions (int 16h 10h and 11h) are to be used: the model
// byte at F000:FFFE is FEh or at most FCh, and bit 4 of the keyboard flag byte at 0040:0096 says
// that a 101/102-key keyboard is there.
bool hasEnhancedKeyboard(std::uint8_t modelByte, std::uint8_t keyboardFlags);

// The key that the BIOS's word of a key stands for (AL the character, AH the scan code): the
// character, or 00h for a key without one. With the enhanced functions, E0h and F0h with a scan
// code are the keys that only the enhanced keyboard has (its own cursor keys), which have none;
// 0000h is Ctrl-Break.
char keyOfBiosWord(std::uint16_t biosWord, bool enhancedKeyboard);

}  // namespace korvalix
