#include <gtest/gtest.h>

#include <string>

#include "services/wide_text_win32.h"

namespace korvalix {
namespace {

// Every text the host can give comes back unchanged when it is handed back.
TEST(WideText, HostTextsComeBackUnchanged) {
  const struct {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"", ""},
      {L"RR.EXE", "RR.EXE"},
      {L"caf\u00E9", "caf\xC3\xA9"},
      {L"\u0418\u0433\u0440\u044B", "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B"},
      {L"\u30B2\u30FC\u30E0", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0"},
      {L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},  // a pair: one code point
      {L"a\xD800"
       L"b",
       "a\xED\xA0\x80"
       "b"},                        // unpaired high surrogate
      {L"\xDC00", "\xED\xB0\x80"},  // unpaired low surrogate
      {L"\xDBFF", "\xED\xAF\xBF"},  // high surrogate at the end
      {std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& given : cases) {
    EXPECT_EQ(utf8FromWide(given.wide), given.utf8);
    EXPECT_EQ(wideFromUtf8(given.utf8), given.wide);
  }
}

TEST(WideText, BytesThatAreNoUtf8BecomeReplacementCharacters) {
  const struct {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"\xFF", L"\xFFFD"},
      {"a\xC3", L"a\xFFFD"},  // cut short at the end
      {"\xE3\x82"
       "A",
       L"\xFFFD\xFFFD"
       L"A"},                                             // cut short before an ASCII byte
      {"\xC0\x80", L"\xFFFD\xFFFD"},                      // overlong
      {"\xE0\x80\x80", L"\xFFFD\xFFFD\xFFFD"},            // overlong
      {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},  // beyond U+10FFFF
      {"\x80"
       "RR",
       L"\xFFFD"
       L"RR"},
  };
  for (const auto& given : cases) EXPECT_EQ(wideFromUtf8(given.utf8), given.wide);
}

}  // namespace
}  // namespace korvalix
