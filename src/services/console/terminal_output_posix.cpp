#include "services/console/terminal_output_posix.h"

#include "services/console/code_page_437.h"
#include "services/utf8.h"

namespace korvalix::terminal {

namespace {

void appendNumber(std::string& out, int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < 12);
  while (count > 0) out += digits[--count];
}

}  // namespace

void appendCursorTo(std::string& out, int row, int column) {
  out += "\x1B[";
  appendNumber(out, row);
  out += ';';
  appendNumber(out, column);
  out += 'H';
}

// Setting the region homes the cursor: it is saved around it.
void appendScrollingRegion(std::string& out, int top, int bottom) {
  out += SAVE_CURSOR;
  out += "\x1B[";
  appendNumber(out, top);
  out += ';';
  appendNumber(out, bottom);
  out += 'r';
  out += RESTORE_CURSOR;
}

void appendGlyphs(std::string& out, std::string_view bytes) {
  for (char byte : bytes) {
    const char32_t glyph = glyphOf(static_cast<unsigned char>(byte));
    appendUtf8(out, glyph == 0 ? U' ' : glyph);
  }
}

}  // namespace korvalix::terminal
