#include "services/console/terminal_input_posix.h"

#include <algorithm>

#include "services/console/code_page_437.h"
#include "services/utf8.h"

namespace korvalix::terminal {

namespace {

constexpr char ESCAPE = '\x1B';
constexpr char DELETE = '\x7F';
constexpr char BACKSPACE = '\x08';
// A mouse report in the X10 and normal forms: ESC [ M, then 32 plus the button, 32 plus the
// column and 32 plus the row, each a raw byte of any value from 20h up, or in the UTF-8 form
// (mode 1005) a character: from 80h on, two bytes.
constexpr std::size_t MOUSE_VALUES_AT = 3;
constexpr int MOUSE_VALUES = 3;

constexpr DecodedKey MORE{};
// Taken bytes stay in front of the waiting ones until there are at least this many.
constexpr std::size_t COMPACT_AFTER = 4096;

DecodedKey key(char byte, std::size_t length, SequenceForm form = SequenceForm::Key) {
  return {true, byte, length, form};
}

bool isParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool isFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }
bool isInSequence(unsigned char byte) { return isParameter(byte) || isIntermediate(byte); }
bool isAnswerParameter(char byte) { return isDigit(byte) || byte == ';'; }
bool isTwoByteLead(unsigned char byte) { return byte >= 0xC2 && byte <= 0xDF; }
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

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

// A complete control sequence as an answer to the cursor question may be: the position
// answer's form, "ESC [ row ; column R", or the attributes answer's, "ESC [ ? ... c".
SequenceForm formOf(std::string_view sequence) {
  CursorPosition unused;
  if (sequence.back() == 'R' && parsePosition(sequence.substr(2), unused)) {
    return SequenceForm::PositionAnswer;
  }
  if (sequence.back() == 'c' && sequence.size() >= 4 && sequence[2] == '?') {
    const std::string_view parameters = sequence.substr(3, sequence.size() - 4);
    if (std::all_of(parameters.begin(), parameters.end(), isAnswerParameter)) {
      return SequenceForm::AttributesAnswer;
    }
  }
  return SequenceForm::Key;
}

// The parameter, intermediate and final bytes of a sequence from `at` on; a byte that cannot
// stand in one ends it there, and starts the next key.
DecodedKey sequenceFrom(std::string_view bytes, std::size_t at, bool quiet) {
  for (std::size_t i = at; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (isFinal(byte)) return key(0, i + 1, formOf(bytes.substr(0, i + 1)));
    if (!isInSequence(byte)) return key(0, i);
    if (i + 1 >= LONGEST_SEQUENCE) return key(0, i + 1, SequenceForm::TooLong);
  }
  return quiet ? key(0, bytes.size()) : MORE;
}

// A mouse report takes its three values, whatever they are. A byte that may lead a two-byte
// character takes the continuation byte behind it too, so that a report in the UTF-8 form is
// one key. The forms look alike only in a one-byte report whose column byte is C2h to DFh and
// whose row is 96 or more: that one takes a byte too many.
DecodedKey mouseReport(std::string_view bytes, bool quiet) {
  std::size_t at = MOUSE_VALUES_AT;
  for (int value = 0; value < MOUSE_VALUES; ++value) {
    if (at >= bytes.size()) return quiet ? key(0, bytes.size()) : MORE;
    const auto lead = static_cast<unsigned char>(bytes[at++]);
    if (!isTwoByteLead(lead)) continue;
    if (at >= bytes.size()) return quiet ? key(0, at) : MORE;
    if (isContinuation(static_cast<unsigned char>(bytes[at]))) ++at;
  }
  return key(0, at);
}

DecodedKey controlSequence(std::string_view bytes, bool quiet) {
  if (bytes.size() >= 3) {
    // ESC [ [ A to ESC [ [ E: the function keys of the Linux console.
    if (bytes[2] == '[') {
      if (bytes.size() >= 4) return key(0, 4);
      return quiet ? key(0, 3) : MORE;
    }
    if (bytes[2] == 'M') return mouseReport(bytes, quiet);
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
      // No answer starts so; a sequence too long is dropped all the same.
      return key(0, 1 + inner.length,
                 inner.form == SequenceForm::TooLong ? SequenceForm::TooLong : SequenceForm::Key);
    }
    default: {
      const DecodedKey inner = character(bytes.substr(1), quiet);
      if (!inner.complete) return MORE;
      return key(0, 1 + inner.length);
    }
  }
}

bool mayBeAnswer(std::string_view bytes) {
  if (bytes.size() < 2 || bytes[0] != ESCAPE || bytes[1] != '[') return false;
  std::string_view parameters = bytes.substr(2);
  if (!parameters.empty() && parameters[0] == '?') parameters.remove_prefix(1);
  return std::all_of(parameters.begin(), parameters.end(), isAnswerParameter);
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

int KeyStream::waitMs() const {
  return answersPending_ && mayBeAnswer(pending_.bytes()) ? ANSWER_QUIET_MS
                                                          : KEY_SEQUENCE_TIMEOUT_MS;
}

// The rest of a sequence too long to read: its parameter and intermediate bytes, then its
// final byte; any other byte ends it, and stays.
void KeyStream::dropTooLong() {
  while (dropping_ && !pending_.empty()) {
    const auto byte = static_cast<unsigned char>(pending_.bytes().front());
    if (isInSequence(byte)) {
      pending_.drop(1);
      continue;
    }
    if (isFinal(byte)) pending_.drop(1);
    dropping_ = false;
  }
}

bool KeyStream::takenOut(SequenceForm form) {
  switch (form) {
    case SequenceForm::TooLong:
      dropping_ = true;
      return true;
    case SequenceForm::PositionAnswer:
      if (answersPending_) answersStarted_ = true;
      return answersPending_;
    case SequenceForm::AttributesAnswer:
      if (!answersPending_) return false;
      answersPending_ = false;
      return true;
    case SequenceForm::Key:
      break;
  }
  return false;
}

std::optional<char> KeyStream::takeKey(bool quiet) {
  for (;;) {
    dropTooLong();
    // The quiet ends a sequence too long to read too: its bytes come together.
    if (quiet && pending_.empty()) dropping_ = false;
    if (pending_.empty()) return std::nullopt;
    DecodedKey key = decodeKey(pending_.bytes(), false);
    if (!key.complete) {
      if (!quiet) return std::nullopt;
      // Cut short by the quiet; the start of a pending answer goes, its rest too when it comes.
      if (answersPending_ && mayBeAnswer(pending_.bytes())) {
        answersStarted_ = true;
        pending_.clear();
        return std::nullopt;
      }
      key = decodeKey(pending_.bytes(), true);
    }
    pending_.drop(key.length);
    if (takenOut(key.form)) continue;
    return key.key;
  }
}

void KeyStream::clear() {
  pending_.clear();
  dropping_ = false;
}

bool KeyStream::answersStarted() const {
  return answersPending_ &&
         (answersStarted_ || (!pending_.empty() && mayBeAnswer(pending_.bytes())));
}

std::string KeyStream::takeWholeKeys() {
  std::string keys;
  for (;;) {
    dropTooLong();
    if (pending_.empty()) break;
    const std::string_view bytes = pending_.bytes();
    const DecodedKey key = decodeKey(bytes, false);
    if (!key.complete) break;
    const std::string keyBytes(bytes.substr(0, key.length));
    pending_.drop(key.length);
    if (!takenOut(key.form)) keys += keyBytes;
  }
  return keys;
}

std::string KeyStream::takeRest() {
  std::string rest = takeWholeKeys();
  const std::string_view bytes = pending_.bytes();
  if (!answersPending_ || !mayBeAnswer(bytes)) rest.append(bytes);
  clear();
  return rest;
}

bool ReplyScanner::take(char byte) {
  if (answered_) {
    keys_ += byte;
    return false;
  }
  if (dropping_) {
    const auto code = static_cast<unsigned char>(byte);
    if (isInSequence(code)) return false;
    dropping_ = false;
    if (isFinal(code)) return false;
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
    if (!isInSequence(code)) {
      keepAsKeys();
    } else if (sequence_.size() >= LONGEST_SEQUENCE) {
      // Noise: dropped whole, and whatever came before it is still what it was.
      sequence_.clear();
      dropping_ = true;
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
  dropping_ = false;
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
