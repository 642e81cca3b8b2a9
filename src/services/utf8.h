#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvalix {

// The code point in UTF-8, one to four bytes.
void appendUtf8(std::string& out, char32_t codePoint);

// Encoded surrogates (ED A0 80 to ED BF BF) are no characters; a host whose names may hold
// unpaired ones keeps them as they stand instead.
enum class Surrogates : std::uint8_t { Refused, Kept };

// The first sequence of some bytes (at least one).
struct Utf8Sequence {
  enum class Status : std::uint8_t {
    Complete,    // codePoint, in `length` bytes; overlong forms are never complete
    Incomplete,  // the `length` bytes there are begin a sequence that goes on beyond them
    Malformed,   // the first byte begins no sequence; `length` is 1
  };

  Status status = Status::Malformed;
  char32_t codePoint = 0;
  std::size_t length = 1;
};

Utf8Sequence decodeUtf8(std::string_view bytes, Surrogates surrogates);

}  // namespace korvalix
