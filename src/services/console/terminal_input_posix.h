#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvalix::terminal {

// How long a key's bytes may lag behind its first one. Esc alone is told from the start of a
// longer sequence by the quiet after it.
inline constexpr int KEY_SEQUENCE_TIMEOUT_MS = 50;
// How long a terminal may be quiet after the cursor question, or inside its answer, before it
// is taken to give none for now.
inline constexpr int ANSWER_QUIET_MS = 1000;
// The longest escape sequence that is read whole. Neither the count nor the length of a
// sequence's parameters has a bound, and terminals answer the attributes question with dozens
// of bytes; a longer sequence is noise, dropped to its last byte and never taken for keys.
inline constexpr std::size_t LONGEST_SEQUENCE = 256;

// What a complete escape sequence may be besides a key.
enum class SequenceForm : std::uint8_t {
  Key,
  PositionAnswer,    // ESC [ row ; column R (Shift-F3 sends one too: ESC [ 1 ; 2 R)
  AttributesAnswer,  // ESC [ ? ... c
  TooLong,           // longer than LONGEST_SEQUENCE so far: the rest of it is dropped too
};

struct DecodedKey {
  bool complete = false;   // false: the bytes so far may be the start of a longer key
  char key = 0;            // the key's character byte; 00h for a key without one
  std::size_t length = 0;  // the bytes that the key took
  SequenceForm form = SequenceForm::Key;
};

// The first key in the bytes a terminal sent (at least one byte). `quiet` says that no further
// byte came within the time-out, so that the key ends with what is there.
//  - Esc alone gives 1Bh.
//  - A CSI or SS3 sequence (function, cursor and editing keys, focus reports, pasting's
//    markers), a mouse report (ESC [ M and three values of any kind, each a byte or a two-byte
//    UTF-8 character, or the SGR form), and Esc before another key (Alt), give 00h for the
//    whole sequence.
//  - A character in UTF-8 gives its code page 437 byte, or 00h where there is none; DEL, which
//    the Backspace key sends, gives 08h as the PC's Backspace does; every other byte is itself.
DecodedKey decodeKey(std::string_view bytes, bool quiet);

// Whether bytes that do not make a key yet may be the start of an answer to the cursor
// question: ESC [, then digits and semicolons, or ? and digits and semicolons.
bool mayBeAnswer(std::string_view bytes);

// Bytes read from the keyboard and not yet taken as keys, oldest first. Taking a key from the
// front costs the same however many bytes wait behind it.
class PendingKeys {
 public:
  bool empty() const { return start_ == bytes_.size(); }
  std::string_view bytes() const { return std::string_view(bytes_).substr(start_); }
  void append(std::string_view more) { bytes_.append(more); }
  void append(char byte) { bytes_ += byte; }
  // The first `count` bytes have been taken.
  void drop(std::size_t count);
  void clear();

 private:
  std::string bytes_;
  std::size_t start_ = 0;
};

// The keys in what a terminal sends while the program waits for them. Late answers to the
// cursor question (ones that came after the question stopped waiting) are taken out as they
// come, whole or in pieces, and so is a sequence too long to be anything. The answers are
// pending until the attributes answer, the last, has come.
class KeyStream {
 public:
  void append(std::string_view bytes) { pending_.append(bytes); }
  void append(char byte) { pending_.append(byte); }
  // Bytes wait to become a key, or to be dropped.
  bool waiting() const { return !pending_.empty() || dropping_; }
  // How long the bytes so far wait for more before they end with what is there: longer for
  // what may be a pending answer.
  int waitMs() const;
  // The next key, once its bytes are there; `quiet`: no byte came for waitMs() after the last.
  std::optional<char> takeKey(bool quiet);
  void expectLateAnswers() {
    answersPending_ = true;
    answersStarted_ = false;
  }
  bool answersPending() const { return answersPending_; }
  // Whether anything of the pending answers has come since they were expected.
  bool answersStarted() const;
  // Every byte not yet taken goes; pending answers stay pending.
  void clear();
  // The bytes of the whole keys that wait, as they came, pending answers taken out; what may
  // still become a longer key or an answer waits for more.
  std::string takeWholeKeys();
  // What is left at the end, for whatever reads the terminal next: pending answers taken out,
  // and so is the start of one that has not come whole.
  std::string takeRest();

 private:
  void dropTooLong();
  // Whether a sequence of this form is a pending answer, which answers nothing.
  bool takenOut(SequenceForm form);

  PendingKeys pending_;
  bool answersPending_ = false;
  bool answersStarted_ = false;
  bool dropping_ = false;  // inside a sequence too long to read
};

struct CursorPosition {
  int row = 0;
  int column = 0;
};

// What a terminal sends while it is asked where its cursor is (ESC [ 6 n) and, right behind
// that, for its device attributes (ESC [ c): the position answer (ESC [ row ; column R), the
// attributes answer (ESC [ ? ... c, of any length up to LONGEST_SEQUENCE), which every terminal
// gives and gives last, and keys typed meanwhile. The position is the answer that the
// attributes answer follows at once; anything else is keys, in the order typed, a key that
// looks like a position answer (Shift-F3 sends ESC [ 1 ; 2 R) included, except a sequence too
// long to be anything, which is dropped. Each byte costs the same, however many came before.
class ReplyScanner {
 public:
  // Takes the next byte; true when it ends the attributes answer, the last one. Bytes after
  // that are keys.
  bool take(char byte);
  // No more bytes come: a sequence left unfinished is keys, and a position answer that nothing
  // followed (a terminal that gives no attributes) is the position.
  void finish();
  bool answered() const { return answered_; }

  const std::optional<CursorPosition>& position() const { return position_; }
  const std::string& keys() const { return keys_; }

 private:
  void keepAsKeys();

  std::string sequence_;   // an escape sequence not yet ended
  bool dropping_ = false;  // inside a sequence too long to read
  std::string candidate_;  // a position answer, until what follows it tells
  CursorPosition candidatePosition_;
  std::optional<CursorPosition> position_;
  std::string keys_;
  bool answered_ = false;
};

}  // namespace korvalix::terminal
