#include "services/console/terminal_input_posix.h"

#include <algorithm>

#include "services/console/code_page_437.h"
#include "services/utf8.h"

namespace korvalix::terminal {

namespace {

constexpr char ESCAPE = '\x1B';
constexpr char DELETE = '\x7F';
constexpr char BACKSPACE = '\x08';
// A sequence longer than any key's is cut here, so that noise cannot hold keys back.
constexpr std::size_t LONGEST_SEQUENCE = 32;

constexpr DecodedKey MORE{};
// Taken bytes stay in front of the waiting ones until there are at least this many.
constexpr std::size_t COMPACT_AFTER = 4096;

DecodedKey key(char byte, std::size_t length) { return {true, byte, length}; }

bool isParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool isFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

// "row ; column R", each a number of one to five digits.
bool parsePosition(std::string_view text, CursorPosition& at) {
  int numbers[2] = {0, 0};
  std::size_t i = 0;
  for (int n = 0; n < 2; ++n) {
    const std::size_t first = i;
    while (i < text.size() && isDigit(text[i]) && i - first < 5) {
      numbers[n] = numbers[n] * 10 + (text[i] - '0');
      ++i;
    }
    const char wanted = n == 0 ? ';' : 'R';
    if (i == first || i >= text.size() || text[i] != wanted) return false;
    ++i;
  }
  if (i != text.size()) return false;
  at = CursorPosition{numbers[0], numbers[1]};
  return true;
}

// The parameter, intermediate and final bytes of a sequence from `at` on; a byte that cannot
// stand in one ends it there, and starts the next key.
DecodedKey sequenceFrom(std::string_view bytes, std::size_t at, bool quiet) {
  for (std::size_t i = at; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (isFinal(byte)) return key(0, i + 1);
    if (!isParameter(byte) && !isIntermediate(byte)) return key(0, i);
    if (i + 1 >= LONGEST_SEQUENCE) return key(0, i + 1);
  }
  return quiet ? key(0, bytes.size()) : MORE;
}

DecodedKey controlSequence(std::string_view bytes, bool quiet) {
  // ESC [ [ A to ESC [ [ E: the function keys of the Linux console.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() >= 4) return key(0, 4);
    return quiet ? key(0, 3) : MORE;
  }
  return sequenceFrom(bytes, 2, quiet);
}

// A UTF-8 character; a malformed one gives 00h for its first byte alone.
DecodedKey character(std::string_view bytes, bool quiet) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return key(lead == DELETE ? BACKSPACE : static_cast<char>(lead), 1);
  const Utf8Sequence sequence = decodeUtf8(bytes, Surrogates::Refused);
  switch (sequence.status) {
    case Utf8Sequence::Status::Complete: {
      const int byte = byteOfGlyph(sequence.codePoint);
      return key(byte < 0 ? '\0' : static_cast<char>(byte), sequence.length);
    }
    case Utf8Sequence::Status::Incomplete:
      return quiet ? key(0, sequence.length) : MORE;
    case Utf8Sequence::Status::Malformed:
      break;
  }
  return key(0, 1);
}

}  // namespace

DecodedKey decodeKey(std::string_view bytes, bool quiet) {
  if (bytes.empty()) return MORE;
  if (bytes[0] != ESCAPE) return character(bytes, quiet);
  if (bytes.size() == 1) return quiet ? key(ESCAPE, 1) : MORE;
  switch (bytes[1]) {
    case '[':
      return controlSequence(bytes, quiet);
    case 'O':
      return sequenceFrom(bytes, 2, quiet);
    case ESCAPE: {
      // Alt with Esc, or with a function or cursor key as some terminals send it.
      if (bytes.size() == 2) return quiet ? key(0, 2) : MORE;
      if (bytes[2] != '[' && bytes[2] != 'O') return key(0, 2);
      const DecodedKey inner = decodeKey(bytes.substr(1), quiet);
      if (!inner.complete) return MORE;
      return key(0, 1 + inner.length);
    }
    default: {
      const DecodedKey inner = character(bytes.substr(1), quiet);
      if (!inner.complete) return MORE;
      return key(0, 1 + inner.length);
    }
  }
}

void PendingKeys::drop(std::size_t count) {
  start_ += std::min(count, bytes_.size() - start_);
  if (start_ == bytes_.size()) {
    clear();
  } else if (start_ >= COMPACT_AFTER && start_ * 2 >= bytes_.size()) {
    // What was taken goes once it is at least as much as what is left: each byte is moved a
    // bounded number of times.
    bytes_.erase(0, start_);
    start_ = 0;
  }
}

void PendingKeys::clear() {
  bytes_.clear();
  start_ = 0;
}

bool ReplyScanner::take(char byte) {
  if (answered_) {
    keys_ += byte;
    return false;
  }
  if (sequence_.empty()) {
    if (byte == ESCAPE) {
      sequence_ += byte;
    } else {
      keepAsKeys();
      keys_ += byte;
    }
    return false;
  }
  if (byte == ESCAPE) {
    keepAsKeys();
    sequence_ += byte;
    return false;
  }
  sequence_ += byte;
  const auto code = static_cast<unsigned char>(byte);
  if (sequence_.size() == 2) {
    if (byte != '[') keepAsKeys();
    return false;
  }
  if (!isFinal(code)) {
    if ((!isParameter(code) && !isIntermediate(code)) || sequence_.size() >= LONGEST_SEQUENCE) {
      keepAsKeys();
    }
    return false;
  }
  if (byte == 'c' && sequence_[2] == '?') {
    // The attributes answer: the position answer right before it, if any, is the position.
    if (!candidate_.empty()) position_ = candidatePosition_;
    candidate_.clear();
    sequence_.clear();
    answered_ = true;
    return true;
  }
  CursorPosition at;
  if (byte == 'R' && parsePosition(std::string_view(sequence_).substr(2), at)) {
    keys_ += candidate_;  // an earlier one that something else followed was a key
    candidate_.swap(sequence_);
    sequence_.clear();
    candidatePosition_ = at;
    return false;
  }
  keepAsKeys();
  return false;
}

void ReplyScanner::finish() {
  if (!answered_ && sequence_.empty() && !candidate_.empty()) {
    position_ = candidatePosition_;
    candidate_.clear();
  }
  keepAsKeys();
}

// The held position answer, then the sequence being read, were keys.
void ReplyScanner::keepAsKeys() {
  keys_ += candidate_;
  candidate_.clear();
  keys_ += sequence_;
  sequence_.clear();
}

}  // namespace korvalix::terminal
