/*
 * Converts text between the page's Unicode characters and code page 437 bytes, one for one, so the
 * length stays the same both ways.
 */
#include "services/page_text_web.h"

#include "services/console/code_page_437.h"

namespace korvalix {

Text pcTextOf(std::u32string_view page, char missing) {
  Text bytes;
  bytes.reserve(page.size());
  for (char32_t character : page) {
    const int byte = byteOfGlyph(character);
    bytes += byte < 0 ? missing : static_cast<char>(byte);
  }
  return bytes;
}

std::u32string pageTextOf(std::string_view bytes) {
  std::u32string page;
  page.reserve(bytes.size());
  for (char byte : bytes) {
    // Without the unsigned cast, bytes from 80h up could turn negative.
    const char32_t glyph = glyphOf(static_cast<unsigned char>(byte));
    page += glyph == 0 ? U' ' : glyph;
  }
  return page;
}

}  // namespace korvalix
