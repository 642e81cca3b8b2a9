#include "services/console/code_page_437.h"

#include <gtest/gtest.h>

#include <set>

namespace korvalix {
namespace {

TEST(CodePage437, EachByteHasAGlyphOfItsOwnThatLeadsBackToIt) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t glyph = glyphOf(static_cast<unsigned char>(byte));
    EXPECT_TRUE(seen.insert(glyph).second) << "byte " << byte << " shares its glyph";
    EXPECT_EQ(byteOfGlyph(glyph), byte);
  }
  EXPECT_EQ(glyphOf(0), 0u);  // 00h has none
  EXPECT_EQ(byteOfGlyph(0), -1);
}

TEST(CodePage437, ACharacterOutsideTheCodePageHasNoByte) {
  for (char32_t other : {U'\u20AC', U'\u0418', U'\U0001F600', char32_t{0x7F}, char32_t{0x1B}}) {
    EXPECT_EQ(byteOfGlyph(other), -1) << static_cast<unsigned>(other);
  }
}

}  // namespace
}  // namespace korvalix
