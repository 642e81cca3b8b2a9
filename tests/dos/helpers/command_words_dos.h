#pragma once

// The command tail of a test helper, word by word, and hexadecimal numbers in it.

#include <cstdint>

namespace korvalix::dos::helpers {

// The words of the command tail in the program segment prefix, separated by blanks.
class CommandWords {
 public:
  CommandWords();
  // The next word, into word (at most size - 1 bytes and a NUL); false when there is none.
  bool next(char* word, int size);

 private:
  int at_;
};

// The hexadecimal number of up to four digits at text; false when a character is not a digit.
bool hexadecimal(const char* text, std::uint16_t& value);

// Ends the program with the status (DOS function 4Ch).
[[noreturn]] void endWith(std::uint8_t status);

}  // namespace korvalix::dos::helpers
