// The terminal's bytes as keys: what a terminal sends for each kind of key, how a quiet
// time-out ends a key whose bytes stop short, and how the answers to the cursor question are
// told from keys, also when they come late or in pieces.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/console/terminal_input_posix.h"
#include "support/case_name.h"

namespace korvalix::terminal {
namespace {

// What Debian's xterm answers the device attributes question with: 35 bytes.
const std::string XTERM_ATTRIBUTES = "\x1B[?64;1;2;6;9;15;16;17;18;21;22;28c";
// Parameters beyond any sequence's bound.
const std::string TOO_LONG = "\x1B[" + std::string(300, '1');

struct KeyCase {
  const char* what;
  std::string bytes;
  bool quiet;     // the time-out has passed with no further byte
  bool complete;  // false: the decoder waits for more
  char key;
  std::size_t length;
  SequenceForm form = SequenceForm::Key;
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
  EXPECT_EQ(decoded.form, given.form);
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
        KeyCase{"long parameters wait", "\x1B[" + std::string(200, '1'), false, false, 0, 0},
        KeyCase{"endless parameters are too long", TOO_LONG, false, true, 0, 256,
                SequenceForm::TooLong},
        // What a terminal sends of its own: focus reports, pasting's markers, mouse reports.
        KeyCase{"focus in", "\x1B[I", false, true, 0, 3},
        KeyCase{"focus out", "\x1B[O", false, true, 0, 3},
        KeyCase{"paste starts", "\x1B[200~", false, true, 0, 6},
        KeyCase{"paste ends", "\x1B[201~", false, true, 0, 6},
        KeyCase{"mouse click at column 57", "\x1B[M Y%y", false, true, 0, 6},
        KeyCase{"mouse wheel at row 57", "\x1B[M`!Y", false, true, 0, 6},
        KeyCase{"mouse report of raw bytes", "\x1B[M\xE9\xFF\x1B", false, true, 0, 6},
        KeyCase{"mouse report in utf-8 waits for its second byte", "\x1B[M \xC2", false, false, 0,
                0},
        KeyCase{"mouse report of a far column cut short", "\x1B[M \xC2", true, true, 0, 5},
        KeyCase{"mouse report waits for its bytes", "\x1B[M Y", false, false, 0, 0},
        KeyCase{"mouse report cut short", "\x1B[M Y", true, true, 0, 5},
        KeyCase{"sgr mouse click", "\x1B[<0;57;5M", false, true, 0, 10},
        KeyCase{"sgr mouse release", "\x1B[<0;57;5m", false, true, 0, 10},
        // Sequences of the answers' forms: keys too, told apart by the form.
        KeyCase{"position answer", "\x1B[24;80R", false, true, 0, 8, SequenceForm::PositionAnswer},
        KeyCase{"shift f3", "\x1B[1;2R", false, true, 0, 6, SequenceForm::PositionAnswer},
        KeyCase{"position answer of a five-digit row", "\x1B[12345;7R", false, true, 0, 10,
                SequenceForm::PositionAnswer},
        KeyCase{"six digits are no answer", "\x1B[123456;7R", false, true, 0, 11},
        KeyCase{"xterm attributes", XTERM_ATTRIBUTES + "y", false, true, 0, 35,
                SequenceForm::AttributesAnswer},
        KeyCase{"kitty attributes", "\x1B[?62;52;c", false, true, 0, 10,
                SequenceForm::AttributesAnswer},
        KeyCase{"secondary attributes", "\x1B[>1;2c", false, true, 0, 7},
        KeyCase{"position with a mark", "\x1B[?5;1R", false, true, 0, 7},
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

// 32 plus the value, as a click reports it: a raw byte, or in the UTF-8 form (mode 1005) a
// character, of two bytes from 80h on.
std::string mouseValue(int value, bool utf8) {
  const int code = 32 + value;
  if (!utf8 || code < 0x80) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
}

// A click at a row whose byte is N, Y, n or y, at columns from 96 on: in either form the whole
// report is one key without a character, and none of its bytes answers the question.
TEST(KeyDecoding, AMouseReportOfAFarColumnIsOneKeyInEitherForm) {
  for (const bool utf8 : {false, true}) {
    for (const int row : {46, 57, 78, 89}) {
      for (const int column : {95, 96, 150, 200, 223, 1000, 2015}) {
        if (!utf8 && column > 223) continue;  // the one-byte form ends there
        for (const int button : {0, 3, 64}) {
          const std::string report = "\x1B[M" + mouseValue(button, utf8) +
                                     mouseValue(column, utf8) + mouseValue(row, utf8);
          const std::string what = std::string(utf8 ? "utf-8" : "one byte") + ", row " +
                                   std::to_string(row) + ", column " + std::to_string(column);
          const DecodedKey decoded = decodeKey(report + "x", false);
          ASSERT_TRUE(decoded.complete) << what;
          EXPECT_EQ(decoded.key, '\0') << what;
          EXPECT_EQ(decoded.length, report.size()) << what;
        }
      }
    }
  }
  // A row from 96 on, in the UTF-8 form, as a tall window reports it.
  for (const std::string report :
       {"\x1B[M \xC2\xB4Y", "\x1B[M \xC2\x84N", "\x1B[M Y\xC2\xA0", "\x1B[M \xC2\xB6\xC3\xBF"}) {
    const DecodedKey decoded = decodeKey(report + "y", false);
    ASSERT_TRUE(decoded.complete) << report;
    EXPECT_EQ(decoded.length, report.size()) << report;
  }
}

struct AnswerCase {
  const char* what;
  std::string bytes;
  bool answered;  // the attributes answer came
  bool known;
  int row, column;
  std::string keys;
};

class CursorQuestionAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(CursorQuestionAnswers, AreToldFromTypedKeys) {
  const AnswerCase& given = GetParam();
  ReplyScanner scanner;
  for (char byte : given.bytes) scanner.take(byte);
  scanner.finish();
  EXPECT_EQ(scanner.answered(), given.answered);
  ASSERT_EQ(scanner.position().has_value(), given.known);
  if (given.known) {
    EXPECT_EQ(scanner.position()->row, given.row);
    EXPECT_EQ(scanner.position()->column, given.column);
  }
  EXPECT_EQ(scanner.keys(), given.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CursorQuestionAnswers,
    ::testing::Values(
        AnswerCase{"both answers", "\x1B[12;1R\x1B[?1;2c", true, true, 12, 1, ""},
        AnswerCase{"keys before", "y\x1B[A\x1B[25;80R\x1B[?62;22c", true, true, 25, 80, "y\x1B[A"},
        AnswerCase{"keys after", "\x1B[3;40R\x1B[?6cn\x1B[1;2R", true, true, 3, 40, "n\x1B[1;2R"},
        AnswerCase{"shift f3 before the answer", "\x1B[1;2R\x1B[5;10R\x1B[?6c", true, true, 5, 10,
                   "\x1B[1;2R"},
        AnswerCase{"shift f3 and no position answer", "\x1B[1;2Ry\x1B[?6c", true, false, 0, 0,
                   "\x1B[1;2Ry"},
        AnswerCase{"attributes only", "\x1B[?1;2c", true, false, 0, 0, ""},
        AnswerCase{"no attributes", "\x1B[12;5R", false, true, 12, 5, ""},
        AnswerCase{"a five-digit row", "\x1B[12345;7R\x1B[?6c", true, true, 12345, 7, ""},
        AnswerCase{"nothing whole", "\x1B[12;", false, false, 0, 0, "\x1B[12;"},
        AnswerCase{"a key, not an answer", "\x1B[1;5C", false, false, 0, 0, "\x1B[1;5C"},
        AnswerCase{"numbers missing", "\x1B[;R\x1B[?6c", true, false, 0, 0, "\x1B[;R"},
        AnswerCase{"esc before the answer", "\x1B\x1B[2;2R\x1B[?6c", true, true, 2, 2, "\x1B"},
        AnswerCase{"a control in a sequence", "\x1B[1\x03\x1B[4;4R\x1B[?6c", true, true, 4, 4,
                   "\x1B[1\x03"},
        AnswerCase{"the other attributes answer is a key", "\x1B[>1;2c\x1B[3;3R\x1B[?6c", true,
                   true, 3, 3, "\x1B[>1;2c"},
        AnswerCase{"xterm's long answer", "\x1B[24;1R" + XTERM_ATTRIBUTES + "n", true, true, 24, 1,
                   "n"},
        AnswerCase{"kitty's answer", "\x1B[5;1R\x1B[?62;52;c", true, true, 5, 1, ""},
        AnswerCase{"mouse reports before", "\x1B[M Y%\x1B[M#Y%\x1B[2;2R\x1B[?6c", true, true, 2, 2,
                   "\x1B[M Y%\x1B[M#Y%"},
        AnswerCase{"noise too long is dropped", "y" + TOO_LONG + "1;Nn\x1B[2;3R\x1B[?6c", true,
                   true, 2, 3, "yn"},
        AnswerCase{"noise between the answers", "\x1B[2;3R" + TOO_LONG + "m\x1B[?6c", true, true, 2,
                   3, ""},
        AnswerCase{"a long answer cut short", "\x1B[24;1R\x1B[?64;1;2;6;9", false, false, 0, 0,
                   "\x1B[24;1R\x1B[?64;1;2;6;9"}),
    [](const auto& info) { return testing::caseName(info.param.what); });

// The answers that a terminal gives after the question stopped waiting come in with the keys.
// They answer nothing, and neither does a key with the same bytes while they are pending; after
// the attributes answer, the last, such a key is a key again.
TEST(LateAnswers, AreTakenOutOfTheKeysAsTheyCome) {
  KeyStream keys;
  keys.expectLateAnswers();
  keys.append("\x1B[1;2Ry\x1B[24;1R" + XTERM_ATTRIBUTES + "\x1B[1;2Rn");
  EXPECT_EQ(keys.takeKey(false), 'y');
  EXPECT_EQ(keys.takeKey(false), '\0');  // Shift-F3 once the answers are in
  EXPECT_EQ(keys.takeKey(false), 'n');
  EXPECT_FALSE(keys.answersPending());
  EXPECT_FALSE(keys.waiting());
}

// Between the pieces of a pending answer the keys wait longer than a key's bytes lag, as long as
// the question waits; cut short after that, its start goes. Esc alone still waits no longer.
TEST(LateAnswers, InPiecesAreStillAnswers) {
  KeyStream keys;
  keys.expectLateAnswers();
  keys.append("\x1B[24;1R\x1B[?64;1");
  EXPECT_EQ(keys.takeKey(false), std::nullopt);
  EXPECT_EQ(keys.waitMs(), ANSWER_QUIET_MS);
  keys.append(XTERM_ATTRIBUTES.substr(9) + "z");
  EXPECT_EQ(keys.takeKey(false), 'z');

  keys.expectLateAnswers();
  keys.append("\x1B[?64;1;2");
  EXPECT_EQ(keys.takeKey(true), std::nullopt);
  keys.append("y\x1B");
  EXPECT_EQ(keys.takeKey(false), 'y');
  EXPECT_EQ(keys.waitMs(), KEY_SEQUENCE_TIMEOUT_MS);
  EXPECT_EQ(keys.takeKey(true), '\x1B');
}

// With no answer expected, a sequence that stops short (Alt+[ sends ESC [) is one key once the
// quiet has come, even where it may be the start of an answer.
TEST(KeyStream, AnUnfinishedSequenceIsOneKeyWhenNoAnswerIsPending) {
  KeyStream keys;
  keys.append("\x1B[");
  EXPECT_EQ(keys.takeKey(false), std::nullopt);
  EXPECT_EQ(keys.waitMs(), KEY_SEQUENCE_TIMEOUT_MS);
  EXPECT_EQ(keys.takeKey(true), '\0');
  EXPECT_FALSE(keys.waiting());
}

// A sequence too long to be anything is dropped to its final byte, whenever its bytes come;
// the quiet ends it too.
TEST(KeyStream, DropsASequenceTooLongWhole) {
  KeyStream keys;
  keys.append(TOO_LONG);
  EXPECT_EQ(keys.takeKey(false), std::nullopt);
  EXPECT_TRUE(keys.waiting());
  keys.append("1;2Ny");
  EXPECT_EQ(keys.takeKey(false), 'y');

  keys.append(TOO_LONG);
  EXPECT_EQ(keys.takeKey(false), std::nullopt);
  EXPECT_EQ(keys.takeKey(true), std::nullopt);
  EXPECT_FALSE(keys.waiting());
  keys.append("N");
  EXPECT_EQ(keys.takeKey(false), 'N');
}

// What is left at the end goes back to the terminal for the shell: keys as typed, never an
// pending answer, nor the start of one.
TEST(KeyStream, LeavesKeysForTheShellButNoAnswer) {
  struct Case {
    const char* what;
    bool pending;
    std::string bytes;
    std::string rest;
  };
  for (const Case& given : {
           Case{"answers pending", true, "echo\x1B[24;1R" + XTERM_ATTRIBUTES + " hi\r",
                "echo hi\r"},
           Case{"the start of one", true, "echo hi\x1B[24;1R\x1B[?64;1;2", "echo hi"},
           Case{"none pending", false, "ls\x1B[1;2R\x1B[?6c\x1B[A\x1B",
                "ls\x1B[1;2R\x1B[?6c\x1B[A\x1B"},
           Case{"noise", false, "a" + TOO_LONG + "b", "a"},
           Case{"an unfinished sequence, none pending", false, "ls\x1B[", "ls\x1B["},
       }) {
    KeyStream keys;
    if (given.pending) keys.expectLateAnswers();
    keys.append(given.bytes);
    EXPECT_EQ(keys.takeRest(), given.rest) << given.what;
    EXPECT_FALSE(keys.waiting()) << given.what;
  }
}

TEST(PendingKeys, KeysComeOffTheFrontInOrderWhateverWaitsBehind) {
  PendingKeys keys;
  std::string typed;
  for (int i = 0; i < 20000; ++i) typed += static_cast<char>('a' + i % 26);
  keys.append(typed);
  std::string taken;
  while (!keys.empty()) {
    taken += keys.bytes().front();
    keys.drop(1);
    if (taken.size() == 10000) keys.append('!');
  }
  EXPECT_EQ(taken, typed + "!");
  keys.drop(5);  // nothing left to drop
  EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace korvalix::terminal
