#pragma once

#include <string>
#include <string_view>

namespace korvalix {

// The sequences that a terminal understands for the console's screen operations: the common
// core of the VT100 family and ECMA-48, which every terminal window today reads.
namespace terminal {

inline constexpr std::string_view SAVE_CURSOR =
    "\x1B"
    "7";
inline constexpr std::string_view RESTORE_CURSOR =
    "\x1B"
    "8";
inline constexpr std::string_view HIDE_CURSOR = "\x1B[?25l";
inline constexpr std::string_view SHOW_CURSOR = "\x1B[?25h";
inline constexpr std::string_view WRAP_OFF = "\x1B[?7l";
// Attribute 07h: light grey on black, nothing else.
inline constexpr std::string_view GREY_ON_BLACK = "\x1B[0;37;40m";
inline constexpr std::string_view ERASE_LINE = "\x1B[2K";
// Down one row; at the bottom of the scrolling region the region scrolls up.
inline constexpr std::string_view INDEX =
    "\x1B"
    "D";
inline constexpr std::string_view ASK_CURSOR_POSITION = "\x1B[6n";
inline constexpr std::string_view BELL = "\a";

// Everything back to a terminal's usual state, the cursor staying where it stands: the whole
// screen scrolls again, lines wrap again, colours are the terminal's own and the cursor shows.
inline constexpr std::string_view GIVE_BACK =
    "\x1B"
    "7"
    "\x1B[r"
    "\x1B"
    "8"
    "\x1B[0m"
    "\x1B[?7h"
    "\x1B[?25h";

void appendCursorTo(std::string& out, int row, int column);
// Rows top to bottom become the scrolling region; the cursor stays where it stands.
void appendScrollingRegion(std::string& out, int top, int bottom);
// Each byte as its code page 437 glyph in UTF-8, 00h as a blank: nothing that a terminal could
// take for a control.
void appendGlyphs(std::string& out, std::string_view bytes);

}  // namespace terminal

}  // namespace korvalix
