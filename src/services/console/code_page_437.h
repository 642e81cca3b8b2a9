#pragma once

namespace korvalix {

// The glyph that the PC's text screen shows for a byte, as a Unicode code point. The control
// range has its pictures too (01h is a smiling face, 1Bh a left arrow); 00h has no glyph and
// gives 0.
char32_t glyphOf(unsigned char byte);

// The byte whose glyph is the code point; -1 when no byte has it.
int byteOfGlyph(char32_t codePoint);

}  // namespace korvalix
