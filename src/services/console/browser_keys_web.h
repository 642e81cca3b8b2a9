#pragma once

#include <optional>
#include <string_view>

namespace korvalix::browser {

// The modifier keys that a browser reports with a key, as bits.
inline constexpr int CTRL_KEY = 1;
inline constexpr int ALT_KEY = 2;
inline constexpr int ALT_GRAPH_KEY = 4;  // the layout's third level, not the Alt key
inline constexpr int META_KEY = 8;
inline constexpr int SHIFT_KEY = 16;

// The PC key for a key pressed in the browser: `key` is what the browser calls it (one
// character, or a name such as "ArrowUp"). Characters give their code page 437 byte, or 00h
// where there is none; Esc, Enter, Backspace and Tab give their control bytes, Ctrl with a
// letter its control code; cursor, editing and function keys, and Alt with any key, give 00h.
// Keys that the PC does not hand to a program (Shift or Caps Lock alone, the system's own
// shortcuts with Meta, keys it has no counterpart for) give nothing.
std::optional<char> pcKeyOf(std::u32string_view key, int modifiers);

}  // namespace korvalix::browser
