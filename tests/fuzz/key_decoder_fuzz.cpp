// Any bytes from a terminal: they come apart into keys, each taking at least one byte and
// never more than a key's longest sequence; a key decided on never changes when more bytes
// follow; Esc is 1Bh only alone (or typed as its glyph, in UTF-8), and every longer key that
// begins with Esc is 00h. Read as the answers to the cursor question, the bytes lose nothing but
// the answers themselves (and sequences too long to read): the rest is keys, in order. Read as
// keys with no answer pending, they give the decoder's keys; with answers pending, fewer, and
// never more than they hold.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "services/console/terminal_input_posix.h"

namespace korvalix::fuzzing {
namespace {

constexpr char ESCAPE = '\x1B';
constexpr std::string_view ESCAPE_GLYPH = "\xE2\x86\x90";
// Esc, Esc, and a sequence cut at its longest: noise never holds keys back for longer.
constexpr std::size_t LONGEST_KEY = terminal::LONGEST_SEQUENCE + 2;

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

// Whether the bytes hold a run that could make a sequence too long to read.
bool holdsALongRun(std::string_view bytes) {
  std::size_t run = 0;
  for (char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    run = code >= 0x20 && code <= 0x3F ? run + 1 : 0;
    if (run + 2 >= terminal::LONGEST_SEQUENCE) return true;
  }
  return false;
}

// The keys of a key stream, every wait ended by the quiet.
std::string streamKeys(std::string_view bytes, bool pending, std::string& rest) {
  terminal::KeyStream stream;
  if (pending) stream.expectLateAnswers();
  stream.append(bytes);
  std::string keys;
  for (std::size_t taken = 0; stream.waiting(); ++taken) {
    check(taken <= bytes.size());
    const std::optional<char> key = stream.takeKey(true);
    if (key) keys += *key;
  }
  rest = stream.takeRest();
  return keys;
}

void checkStream(std::string_view bytes, const std::string& decoded) {
  std::string rest;
  const std::string pendingKeys = streamKeys(bytes, true, rest);
  check(pendingKeys.size() <= decoded.size() && rest.empty());
  if (holdsALongRun(bytes)) return;
  check(streamKeys(bytes, false, rest) == decoded);
}

void checkAnswers(std::string_view bytes) {
  if (holdsALongRun(bytes)) return;
  terminal::ReplyScanner scanner;
  std::size_t answerEnd = 0;
  while (answerEnd < bytes.size() && !scanner.take(bytes[answerEnd])) ++answerEnd;
  if (answerEnd < bytes.size()) ++answerEnd;  // the byte that ended the answers
  for (std::size_t i = answerEnd; i < bytes.size(); ++i) scanner.take(bytes[i]);
  scanner.finish();

  // The keys are the bytes with one run taken out, which ends where the answers did.
  const std::string& keys = scanner.keys();
  const std::size_t after = bytes.size() - answerEnd;
  check(keys.size() >= after && keys.size() <= bytes.size());
  const std::size_t before = keys.size() - after;
  check(before <= answerEnd);
  check(bytes.substr(0, before) == std::string_view(keys).substr(0, before));
  check(bytes.substr(answerEnd) == std::string_view(keys).substr(before));
  const std::string_view removed = bytes.substr(before, answerEnd - before);
  const auto& position = scanner.position();
  if (scanner.answered()) {
    check(removed.size() >= 4 && removed.back() == 'c');
  } else {
    check(removed.empty() == !position.has_value());
  }
  if (!removed.empty()) check(removed[0] == ESCAPE && removed[1] == '[');
  if (position) {
    // The removed run starts with the position answer, digits on either side of a semicolon.
    const std::size_t end = removed.find('R');
    check(end != std::string_view::npos);
    const std::size_t semicolon = removed.find(';');
    check(semicolon > 2 && semicolon + 1 < end);
    for (std::size_t i = 2; i < end; ++i) check(i == semicolon || isDigit(removed[i]));
    check(position->row >= 0 && position->column >= 0);
  }
}

}  // namespace
}  // namespace korvalix::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvalix;
  using fuzzing::check;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view rest = all;
  std::string decoded;
  while (!rest.empty()) {
    const terminal::DecodedKey quiet = terminal::decodeKey(rest, true);
    check(quiet.complete);
    check(quiet.length >= 1 && quiet.length <= rest.size() && quiet.length <= fuzzing::LONGEST_KEY);
    // Esc is the key alone, or its glyph (the arrow U+2190) typed in UTF-8.
    if (quiet.key == fuzzing::ESCAPE) {
      check(quiet.length == 1 || rest.substr(0, quiet.length) == fuzzing::ESCAPE_GLYPH);
    }
    if (rest[0] == fuzzing::ESCAPE && quiet.length > 1) check(quiet.key == '\0');
    if (quiet.form == terminal::SequenceForm::TooLong) {
      check(quiet.length >= terminal::LONGEST_SEQUENCE);
    } else {
      decoded += quiet.key;
    }

    // Every shorter start of the bytes either waits for more or decides the same key.
    for (std::size_t prefix = 1; prefix <= rest.size() && prefix <= fuzzing::LONGEST_KEY;
         ++prefix) {
      const terminal::DecodedKey early = terminal::decodeKey(rest.substr(0, prefix), false);
      if (!early.complete) continue;
      check(early.key == quiet.key && early.length == quiet.length);
      break;
    }
    rest.remove_prefix(quiet.length);
  }
  fuzzing::checkAnswers(all);
  if (!fuzzing::holdsALongRun(all)) fuzzing::checkStream(all, decoded);
  return 0;
}
