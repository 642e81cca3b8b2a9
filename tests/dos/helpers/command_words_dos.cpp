#include "command_words_dos.h"

#include "dos/interrupts_dos.h"

namespace korvalix::dos::helpers {

namespace {

constexpr std::uint16_t TAIL = 0x81;
constexpr std::uint16_t TAIL_END = 0x100;

char tailByte(int at) {
  return static_cast<char>(peekByte(codeSegment(), static_cast<std::uint16_t>(at)));
}

}  // namespace

CommandWords::CommandWords() : at_(TAIL) {}

bool CommandWords::next(char* word, int size) {
  while (at_ < TAIL_END && tailByte(at_) == ' ') ++at_;
  int length = 0;
  while (at_ < TAIL_END && tailByte(at_) != ' ' && tailByte(at_) != '\r') {
    if (length < size - 1) word[length++] = tailByte(at_);
    ++at_;
  }
  word[length] = '\0';
  return length > 0;
}

bool hexadecimal(const char* text, std::uint16_t& value) {
  value = 0;
  int digits = 0;
  for (; *text != '\0'; ++text, ++digits) {
    const char c = *text;
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    value = static_cast<std::uint16_t>(value << 4 | digit);
  }
  return digits > 0 && digits <= 4;
}

void endWith(std::uint8_t status) {
  Registers registers;
  registers.ax = word(0x4C, status);
  callDos(registers);
  __builtin_unreachable();
}

}  // namespace korvalix::dos::helpers
