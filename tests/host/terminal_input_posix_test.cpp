// The terminal's bytes as keys: what a terminal sends for each kind of key, and how a quiet
// time-out ends a key whose bytes stop short.
#include <gtest/gtest.h>

#include <string>

#include "services/console/terminal_input_posix.h"
#include "support/case_name.h"

namespace korvalix::terminal {
namespace {

struct KeyCase {
  const char* what;
  std::string bytes;
  bool quiet;     // the time-out has passed with no further byte
  bool complete;  // false: the decoder waits for more
  char key;
  std::size_t length;
};

class KeyDecoding : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoding, GivesOneKeyForTheBytesOfOne) {
  const KeyCase& given = GetParam();
  const DecodedKey decoded = decodeKey(given.bytes, given.quiet);
  ASSERT_EQ(decoded.complete, given.complete);
  if (!given.complete) return;
  EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(decoded.key)),
            static_cast<int>(static_cast<unsigned char>(given.key)));
  EXPECT_EQ(decoded.length, given.length);
}

std::string bytes(const char* text, std::size_t length) { return std::string(text, length); }

INSTANTIATE_TEST_SUITE_P(
    Table, KeyDecoding,
    ::testing::Values(
        // Characters and control keys: themselves.
        KeyCase{"letter", "y", false, true, 'y', 1},
        KeyCase{"only the first key", "yn", false, true, 'y', 1},
        KeyCase{"enter", "\r", false, true, '\r', 1},
        KeyCase{"ctrl c", "\x03", false, true, '\x03', 1},
        KeyCase{"ctrl at", bytes("\0", 1), false, true, '\0', 1},
        KeyCase{"backspace as delete", "\x7F", false, true, '\x08', 1},
        KeyCase{"backspace as ctrl h", "\x08", false, true, '\x08', 1},
        // Esc alone only after the quiet time-out.
        KeyCase{"esc waits", "\x1B", false, false, 0, 0},
        KeyCase{"esc alone", "\x1B", true, true, '\x1B', 1},
        KeyCase{"esc esc waits", "\x1B\x1B", false, false, 0, 0},
        KeyCase{"alt esc", "\x1B\x1B", true, true, 0, 2},
        KeyCase{"alt esc then y", "\x1B\x1By", false, true, 0, 2},
        // Cursor, editing and function keys: one 00h for the whole sequence.
        KeyCase{"up", "\x1B[A", false, true, 0, 3},
        KeyCase{"up then y", "\x1B[Ay", false, true, 0, 3},
        KeyCase{"up in cursor key mode", "\x1BOA", false, true, 0, 3},
        KeyCase{"ctrl right", "\x1B[1;5C", false, true, 0, 6},
        KeyCase{"f1", "\x1BOP", false, true, 0, 3},
        KeyCase{"f1 with shift", "\x1BO2P", false, true, 0, 4},
        KeyCase{"f5", "\x1B[15~", false, true, 0, 5},
        KeyCase{"f12 with ctrl", "\x1B[24;5~", false, true, 0, 7},
        KeyCase{"delete", "\x1B[3~", false, true, 0, 4},
        KeyCase{"shift tab", "\x1B[Z", false, true, 0, 3},
        KeyCase{"linux console f1", "\x1B[[A", false, true, 0, 4},
        KeyCase{"alt up", "\x1B\x1B[A", false, true, 0, 4},
        KeyCase{"sequence in pieces waits", "\x1B[1;", false, false, 0, 0},
        KeyCase{"sequence cut short", "\x1B[1;", true, true, 0, 4},
        KeyCase{"alt bracket", "\x1B[", true, true, 0, 2},
        KeyCase{"alt shift o", "\x1BO", true, true, 0, 2},
        KeyCase{"a control ends a broken sequence", "\x1B[1\x03", false, true, 0, 3},
        KeyCase{"endless parameters are cut", "\x1B[" + std::string(100, '1'), false, true, 0, 32},
        // Alt with a character: 00h.
        KeyCase{"alt n", "\x1Bn", false, true, 0, 2}, KeyCase{"alt y", "\x1By", false, true, 0, 2},
        KeyCase{"alt backspace", "\x1B\x7F", false, true, 0, 2},
        KeyCase{"alt e acute", "\x1B\xC3\xA9", false, true, 0, 3},
        KeyCase{"alt and half a character waits", "\x1B\xC3", false, false, 0, 0},
        // Characters in UTF-8: their code page 437 byte, or 00h.
        KeyCase{"e acute", "\xC3\xA9", false, true, '\x82', 2},
        KeyCase{"pound sign", "\xC2\xA3", false, true, '\x9C', 2},
        KeyCase{"smiling face", "\xE2\x98\xBA", false, true, '\x01', 3},
        KeyCase{"full block", "\xE2\x96\x88", false, true, '\xDB', 3},
        KeyCase{"no-break space", "\xC2\xA0", false, true, '\xFF', 2},
        KeyCase{"euro sign has none", "\xE2\x82\xAC", false, true, 0, 3},
        KeyCase{"emoji has none", "\xF0\x9F\x98\x80", false, true, 0, 4},
        KeyCase{"half a character waits", "\xE2\x98", false, false, 0, 0},
        KeyCase{"half a character cut short", "\xE2\x98", true, true, 0, 2},
        KeyCase{"stray continuation byte", "\xA9y", false, true, 0, 1},
        KeyCase{"lead byte before a letter", "\xC3y", false, true, 0, 1},
        KeyCase{"overlong form", "\xE0\x83\xA9", false, true, 0, 1},
        KeyCase{"surrogate", "\xED\xA0\x80", false, true, 0, 1},
        KeyCase{"byte that never starts one", "\xFF", false, true, 0, 1}),
    [](const auto& info) { return testing::caseName(info.param.what); });

TEST(KeyDecoding, ABurstOfKeysComesApartInOrder) {
  std::string burst =
      "\x1B[A"
      "y"
      "\x1BOP"
      "\xC3\xA9"
      "\x1Bn"
      "\x7F"
      "\x1B";
  std::string keys;
  while (!burst.empty()) {
    const DecodedKey decoded = decodeKey(burst, true);
    ASSERT_TRUE(decoded.complete);
    ASSERT_GT(decoded.length, 0u);
    keys += decoded.key;
    burst.erase(0, decoded.length);
  }
  EXPECT_EQ(keys, std::string("\0y\0\x82\0\x08\x1B", 7));
}

struct ReportCase {
  const char* what;
  std::string bytes;
  bool found;
  int row, column;
  std::size_t begin, end;
};

class PositionReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(PositionReports, AreFoundAmongTypedKeys) {
  const ReportCase& given = GetParam();
  const auto report = findPositionReport(given.bytes);
  ASSERT_EQ(report.has_value(), given.found);
  if (!report) return;
  EXPECT_EQ(report->row, given.row);
  EXPECT_EQ(report->column, given.column);
  EXPECT_EQ(report->begin, given.begin);
  EXPECT_EQ(report->end, given.end);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PositionReports,
    ::testing::Values(ReportCase{"alone", "\x1B[12;1R", true, 12, 1, 0, 7},
                      ReportCase{"after keys", "y\x1B[A\x1B[25;80R", true, 25, 80, 4, 12},
                      ReportCase{"before keys", "\x1B[3;40Rn", true, 3, 40, 0, 7},
                      ReportCase{"not yet whole", "\x1B[12;", false, 0, 0, 0, 0},
                      ReportCase{"a key, not a report", "\x1B[1;5C", false, 0, 0, 0, 0},
                      ReportCase{"numbers missing", "\x1B[;R", false, 0, 0, 0, 0}),
    [](const auto& info) { return testing::caseName(info.param.what); });

}  // namespace
}  // namespace korvalix::terminal
