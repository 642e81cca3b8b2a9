// What the terminal is sent for a text's bytes: code page 437 glyphs in UTF-8, and nothing that
// a terminal could take for a control, whatever the bytes.
#include <gtest/gtest.h>

#include <string>

#include "services/console/code_page_437.h"
#include "services/console/terminal_input_posix.h"
#include "services/console/terminal_output_posix.h"
#include "services/utf8.h"

namespace korvalix::terminal {
namespace {

// The code points of a UTF-8 text; a malformed one fails the test.
std::u32string codePoints(const std::string& text) {
  std::u32string points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      EXPECT_EQ(static_cast<unsigned char>(text.at(i + k)) & 0xC0, 0x80);
      point = (point << 6) | (static_cast<unsigned char>(text.at(i + k)) & 0x3F);
    }
    points += point;
    i += length;
  }
  return points;
}

TEST(Glyphs, NoByteReachesTheTerminalAsAControl) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  std::string out;
  appendGlyphs(out, all);
  const std::u32string points = codePoints(out);
  ASSERT_EQ(points.size(), 256u);  // one glyph per byte
  for (std::size_t byte = 0; byte < points.size(); ++byte) {
    const char32_t point = points[byte];
    EXPECT_FALSE(point < 0x20 || (point >= 0x7F && point <= 0x9F)) << "byte " << byte;
  }
}

TEST(Glyphs, EachByteHasItsPicture) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  for (const Case& given :
       {Case{0x00, " "}, Case{0x01, "\u263A"}, Case{0x07, "\u2022"}, Case{0x1B, "\u2190"},
        Case{0x41, "A"}, Case{0x7F, "\u2302"}, Case{0x80, "\u00C7"}, Case{0x9E, "\u20A7"},
        Case{0xB0, "\u2591"}, Case{0xC9, "\u2554"}, Case{0xE1, "\u00DF"}, Case{0xFE, "\u25A0"},
        Case{0xFF, "\u00A0"}}) {
    std::string out;
    appendGlyphs(out, std::string(1, static_cast<char>(given.byte)));
    EXPECT_EQ(out, given.utf8) << static_cast<int>(given.byte);
  }
}

TEST(Glyphs, EveryPictureTypedAsAKeyGivesItsByteBack) {
  for (int byte = 1; byte < 256; ++byte) {
    if (byte >= 0x20 && byte < 0x7F) continue;  // plain ASCII is typed as itself
    std::string typed;
    appendUtf8(typed, glyphOf(static_cast<unsigned char>(byte)));
    const DecodedKey key = decodeKey(typed, false);
    ASSERT_TRUE(key.complete) << byte;
    EXPECT_EQ(key.length, typed.size());
    EXPECT_EQ(static_cast<unsigned char>(key.key), byte);
  }
}

// The give-back puts the cursor where it knows it to be, never by saving and restoring it: a
// position that the user's own program saved stays saved.
TEST(GiveBack, PlacesTheCursorAfterTheRegionIsResetAndSavesNothing) {
  char bytes[RESTORE_SEQUENCE_LIMIT];
  const std::string placed(bytes, putRestoreSequence(bytes, 23, 255));
  EXPECT_EQ(placed, "\x1B[r\x1B[23;255H\x1B[0m\x1B[?7h\x1B[?25h");
  const std::string unknown(bytes, putRestoreSequence(bytes, 0, 0));
  EXPECT_EQ(unknown, "\x1B[r\x1B[0m\x1B[?7h\x1B[?25h");
  const std::string widest(bytes, putRestoreSequence(bytes, 2147483647, 2147483647));
  EXPECT_LE(widest.size(), RESTORE_SEQUENCE_LIMIT);
  std::string region;
  appendScrollingRegion(region, 1, 24);
  EXPECT_EQ(region, "\x1B[1;24r");
}

}  // namespace
}  // namespace korvalix::terminal
