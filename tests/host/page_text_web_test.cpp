// The page's characters as the PC's bytes and back.
#include <gtest/gtest.h>

#include <string>

#include "services/page_text_web.h"

namespace korvalix {
namespace {

TEST(PageText, CharactersBecomeTheirCodePageBytes) {
  const struct {
    std::u32string page;
    std::string bytes;
  } cases[] = {
      {U"", ""},
      {U"rr.exe", "rr.exe"},
      {U"C:\\GAMES\\RR.EXE", "C:\\GAMES\\RR.EXE"},
      {U"caf\u00E9 \u00DF\u2591", "caf\x82 \xE1\xB0"},
      {U"\u263A\u2302\u00A0", "\x01\x7F\xFF"},  // the control range's glyphs, DEL's, the last
      {U"a\u20ACb\U0001F600", "a?b?"},          // characters the code page lacks
  };
  for (const auto& given : cases) EXPECT_EQ(pcTextOf(given.page, '?'), given.bytes);
  EXPECT_EQ(pcTextOf(U"\u20AC", '\0'), std::string(1, '\0'));
}

TEST(PageText, EveryByteComesBackAsItsGlyph) {
  std::string bytes;
  for (int byte = 1; byte < 256; ++byte) bytes += static_cast<char>(byte);
  const std::u32string page = pageTextOf(bytes);
  ASSERT_EQ(page.size(), bytes.size());
  EXPECT_EQ(pcTextOf(page, '?'), bytes);
  EXPECT_EQ(pageTextOf(std::string("A\0B", 3)), U"A B");  // 00h has no glyph of its own
}

}  // namespace
}  // namespace korvalix
