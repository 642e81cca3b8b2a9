#include "services/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace korvalix {
namespace {

using Status = Utf8Sequence::Status;

TEST(Utf8, EncodesEachLengthAndDecodesItBack) {
  const struct {
    char32_t codePoint;
    std::string bytes;
  } cases[] = {{U'A', "A"},
               {0x7F, "\x7F"},
               {0x80, "\xC2\x80"},
               {0x7FF, "\xDF\xBF"},
               {0x800, "\xE0\xA0\x80"},
               {0x2591, "\xE2\x96\x91"},
               {0xFFFD, "\xEF\xBF\xBD"},
               {0x10000, "\xF0\x90\x80\x80"},
               {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const auto& given : cases) {
    std::string out;
    appendUtf8(out, given.codePoint);
    EXPECT_EQ(out, given.bytes) << static_cast<unsigned>(given.codePoint);
    const Utf8Sequence sequence = decodeUtf8(given.bytes + "tail", Surrogates::Refused);
    EXPECT_EQ(sequence.status, Status::Complete);
    EXPECT_EQ(sequence.codePoint, given.codePoint);
    EXPECT_EQ(sequence.length, given.bytes.size());
  }
}

TEST(Utf8, TellsASequenceCutShortFromOneThatIsWrong) {
  const struct {
    std::string bytes;
    Status status;
    std::size_t length;
  } cases[] = {
      {"\xE2", Status::Incomplete, 1},
      {"\xE2\x96", Status::Incomplete, 2},
      {"\xF0\x90\x80", Status::Incomplete, 3},
      {"\xE2\x41", Status::Malformed, 1},          // a continuation byte missing
      {"\xE2\x96\xC0", Status::Malformed, 1},      // one that is no continuation byte
      {"\x80", Status::Malformed, 1},              // a continuation byte alone
      {"\xC0\x80", Status::Malformed, 1},          // overlong
      {"\xE0\x9F\xBF", Status::Malformed, 1},      // overlong
      {"\xF0\x8F\xBF\xBF", Status::Malformed, 1},  // overlong
      {"\xF4\x90\x80\x80", Status::Malformed, 1},  // beyond U+10FFFF
      {"\xF8\x88\x80\x80", Status::Malformed, 1},
  };
  for (const auto& given : cases) {
    const Utf8Sequence sequence = decodeUtf8(given.bytes, Surrogates::Refused);
    EXPECT_EQ(sequence.status, given.status) << ::testing::PrintToString(given.bytes);
    EXPECT_EQ(sequence.length, given.length) << ::testing::PrintToString(given.bytes);
  }
}

TEST(Utf8, AnEncodedSurrogateIsRefusedOrKeptAsAsked) {
  const std::string surrogate = "\xED\xA0\x80";
  EXPECT_EQ(decodeUtf8(surrogate, Surrogates::Refused).status, Status::Malformed);
  const Utf8Sequence kept = decodeUtf8(surrogate, Surrogates::Kept);
  EXPECT_EQ(kept.status, Status::Complete);
  EXPECT_EQ(kept.codePoint, 0xD800u);
  EXPECT_EQ(decodeUtf8("\xED\x9F\xBF", Surrogates::Refused).codePoint, 0xD7FFu);
}

}  // namespace
}  // namespace korvalix
