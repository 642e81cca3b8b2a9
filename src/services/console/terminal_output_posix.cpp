/*
 * Builds escape sequences by two routes that share the same number and cursor writers. The put
 * functions fill the caller's buffer without allocating or checking its room, and return the
 * length written, which gives the next piece its offset. The append functions extend a string,
 * numbers passing through a local array first.
 */
#include "services/console/terminal_output_posix.h"

#include "services/console/code_page_437.h"
#include "services/utf8.h"

namespace korvalix::terminal {

namespace {

constexpr std::string_view WHOLE_SCREEN_SCROLLS = "\x1B[r";
constexpr std::string_view USUAL_MODES = "\x1B[0m\x1B[?7h\x1B[?25h";
// ESC and [, up to 11 bytes for each number, then the semicolon and the H: 26.
constexpr std::size_t CURSOR_TO_LIMIT = 2 + 11 + 1 + 11 + 1;

// The decimal digits of a value that is not negative; gives how many.
std::size_t putNumber(char* out, int value) {
  char digits[11];
  std::size_t count = 0;
  // Runs at least once, so 0 still gives a digit; 120 is collected as 0, 2, 1 and reversed below.
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < sizeof digits);
  for (std::size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
  return count;
}

std::size_t put(char* out, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = bytes[i];
  return bytes.size();
}

std::size_t putCursorTo(char* out, int row, int column) {
  std::size_t length = put(out, "\x1B[");
  length += putNumber(out + length, row);
  out[length++] = ';';
  length += putNumber(out + length, column);
  out[length++] = 'H';
  return length;
}

void appendNumber(std::string& out, int value) {
  char digits[11];
  out.append(digits, putNumber(digits, value));
}

}  // namespace

void appendCursorTo(std::string& out, int row, int column) {
  char bytes[CURSOR_TO_LIMIT];
  out.append(bytes, putCursorTo(bytes, row, column));
}

void appendScrollingRegion(std::string& out, int top, int bottom) {
  out += "\x1B[";
  appendNumber(out, top);
  out += ';';
  appendNumber(out, bottom);
  out += 'r';
}

std::size_t putRestoreSequence(char* out, int row, int column) {
  // At most 3 + 26 + 15 = 44 bytes, against a limit of 64.
  static_assert(WHOLE_SCREEN_SCROLLS.size() + CURSOR_TO_LIMIT + USUAL_MODES.size() <=
                RESTORE_SEQUENCE_LIMIT);
  std::size_t length = put(out, WHOLE_SCREEN_SCROLLS);
  // Must follow the region's reset, which homes the cursor and would undo this.
  if (row > 0) length += putCursorTo(out + length, row, column);
  return length + put(out + length, USUAL_MODES);
}

void appendGlyphs(std::string& out, std::string_view bytes) {
  for (char byte : bytes) {
    const char32_t glyph = glyphOf(static_cast<unsigned char>(byte));
    appendUtf8(out, glyph == 0 ? U' ' : glyph);
  }
}

}  // namespace korvalix::terminal
