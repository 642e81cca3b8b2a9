#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvalix::terminal {

// How long a key's bytes may lag behind its first one. Esc alone is told from the start of a
// longer sequence by the quiet after it.
inline constexpr int KEY_SEQUENCE_TIMEOUT_MS = 50;

struct DecodedKey {
  bool complete = false;   // false: the bytes so far may be the start of a longer key
  char key = 0;            // the key's character byte; 00h for a key without one
  std::size_t length = 0;  // the bytes that the key took
};

// The first key in the bytes a terminal sent (at least one byte). `quiet` says that no further
// byte came within the time-out, so that the key ends with what is there.
//  - Esc alone gives 1Bh.
//  - A CSI or SS3 sequence (function, cursor and editing keys), and Esc before another key
//    (Alt), give 00h for the whole sequence.
//  - A character in UTF-8 gives its code page 437 byte, or 00h where there is none; DEL, which
//    the Backspace key sends, gives 08h as the PC's Backspace does; every other byte is itself.
DecodedKey decodeKey(std::string_view bytes, bool quiet);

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

struct CursorPosition {
  int row = 0;
  int column = 0;
};

// What a terminal sends while it is asked where its cursor is (ESC [ 6 n) and, right behind
// that, for its device attributes (ESC [ c): the position answer (ESC [ row ; column R), the
// attributes answer (ESC [ ? ... c), which every terminal gives and gives last, and keys typed
// meanwhile. The position is the answer that the attributes answer follows at once; anything
// else is keys, in the order typed, a key that looks like a position answer (Shift-F3 sends
// ESC [ 1 ; 2 R) included. Each byte costs the same, however many came before it.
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
  std::string candidate_;  // a position answer, until what follows it tells
  CursorPosition candidatePosition_;
  std::optional<CursorPosition> position_;
  std::string keys_;
  bool answered_ = false;
};

}  // namespace korvalix::terminal
