#pragma once

#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "services/console/terminal_output_posix.h"

namespace korvalix::fuzzing {

// The code points of what the terminal is sent for a run of glyphs: none may be a control.
inline void checkGlyphsForTheTerminal(std::string_view glyphs) {
  std::string out;
  terminal::appendGlyphs(out, glyphs);
  std::size_t points = 0;
  for (std::size_t i = 0; i < out.size(); ++points) {
    const auto lead = static_cast<unsigned char>(out[i]);
    check(lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4));
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    check(i + length <= out.size());
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(out[i + k]);
      check((next & 0xC0) == 0x80);
      point = (point << 6) | (next & 0x3F);
    }
    check(point >= 0x20 && !(point >= 0x7F && point <= 0x9F));
    i += length;
  }
  check(points == glyphs.size());
}

}  // namespace korvalix::fuzzing
