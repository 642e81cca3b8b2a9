#pragma once

#include <cstddef>
#include <optional>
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

// A cursor position report (ESC [ row ; column R) found among the bytes a terminal sent.
struct PositionReport {
  int row = 0;
  int column = 0;
  std::size_t begin = 0;  // where it stands in the bytes
  std::size_t end = 0;
};

std::optional<PositionReport> findPositionReport(std::string_view bytes);

}  // namespace korvalix::terminal
