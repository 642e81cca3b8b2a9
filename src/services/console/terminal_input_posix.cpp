#include "services/console/terminal_input_posix.h"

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

DecodedKey key(char byte, std::size_t length) { return {true, byte, length}; }

bool isParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool isFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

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

std::optional<PositionReport> findPositionReport(std::string_view bytes) {
  for (std::size_t start = bytes.find(ESCAPE); start != std::string_view::npos;
       start = bytes.find(ESCAPE, start + 1)) {
    std::size_t i = start + 1;
    if (i >= bytes.size() || bytes[i] != '[') continue;
    int numbers[2] = {0, 0};
    bool ok = true;
    for (int n = 0; n < 2 && ok; ++n) {
      const std::size_t first = ++i;
      while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - first < 5) {
        numbers[n] = numbers[n] * 10 + (bytes[i] - '0');
        ++i;
      }
      const char wanted = n == 0 ? ';' : 'R';
      ok = i > first && i < bytes.size() && bytes[i] == wanted;
    }
    if (ok) return PositionReport{numbers[0], numbers[1], start, i + 1};
  }
  return std::nullopt;
}

}  // namespace korvalix::terminal
