#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvalix {

// The sequences that a terminal understands for the console's screen operations: the common
// core of the VT100 family and ECMA-48, which every terminal window today reads.
namespace terminal {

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
// Where the cursor is, then the device's attributes: every terminal answers the second, and
// answers in order, so its answer says that no other is still to come.
inline constexpr std::string_view ASK_CURSOR_POSITION = "\x1B[6n\x1B[c";
inline constexpr std::string_view BELL = "\a";

// The most that putRestoreSequence writes.
inline constexpr std::size_t RESTORE_SEQUENCE_LIMIT = 64;

// Everything back to a terminal's usual state, the cursor put at the row and column given
// (none where the row is 0): the whole screen scrolls again, lines wrap again, colours are the
// terminal's own and the cursor shows. Written into `out`, which holds RESTORE_SEQUENCE_LIMIT
// bytes, with nothing allocated, so that a signal handler may call it; gives the length.
std::size_t putRestoreSequence(char* out, int row, int column);

void appendCursorTo(std::string& out, int row, int column);
// Rows top to bottom become the scrolling region. That homes the cursor: the caller places it
// after, where it knows it to be (saving and restoring it would lose a position that the
// user's own program saved).
void appendScrollingRegion(std::string& out, int top, int bottom);
// Each byte as its code page 437 glyph in UTF-8, 00h as a blank: nothing that a terminal could
// take for a control.
void appendGlyphs(std::string& out, std::string_view bytes);

}  // namespace terminal

}  // namespace korvalix
