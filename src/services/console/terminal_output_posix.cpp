#include "services/console/terminal_output_posix.h"

#include "services/console/code_page_437.h"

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

void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

void appendGlyphs(std::string& out, std::string_view bytes) {
  for (char byte : bytes) {
    const char32_t glyph = glyphOf(static_cast<unsigned char>(byte));
    appendUtf8(out, glyph == 0 ? U' ' : glyph);
  }
}

}  // namespace korvalix::terminal
