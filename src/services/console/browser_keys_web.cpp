#include "services/console/browser_keys_web.h"

#include <algorithm>
#include <array>

#include "services/console/code_page_437.h"

namespace korvalix::browser {

namespace {

constexpr char NO_CHARACTER = '\0';
constexpr char BACKSPACE = '\x08';
constexpr char TAB = '\t';
constexpr char LINE_FEED = '\n';
constexpr char ENTER = '\r';
constexpr char ESCAPE = '\x1B';
constexpr char DELETE = '\x7F';

// Keys that the PC's keyboard has and that carry no character: the BIOS gives their scan code
// alone. Ctrl with Pause is the browser's "Cancel", the PC's Ctrl-Break.
constexpr std::array<std::u32string_view, 25> KEYS_WITHOUT_CHARACTER = {
    U"ArrowUp",  U"ArrowDown", U"ArrowLeft", U"ArrowRight", U"Home",   U"End", U"PageUp",
    U"PageDown", U"Insert",    U"Delete",    U"Clear",      U"Cancel", U"F1",  U"F2",
    U"F3",       U"F4",        U"F5",        U"F6",         U"F7",     U"F8",  U"F9",
    U"F10",      U"F11",       U"F12",       U"Pause"};

bool has(int modifiers, int modifier) { return (modifiers & modifier) != 0; }

std::optional<char> controlKey(char32_t character) {
  if (character >= U'a' && character <= U'z') return static_cast<char>(character - U'a' + 1);
  if (character >= U'A' && character <= U'Z') return static_cast<char>(character - U'A' + 1);
  switch (character) {
    case U'[':
      return '\x1B';
    case U'\\':
      return '\x1C';
    case U']':
      return '\x1D';
    case U'6':
    case U'^':
      return '\x1E';
    case U'-':
    case U'_':
      return '\x1F';
    case U'2':
    case U'@':
      return NO_CHARACTER;
    case U' ':
      return ' ';
    default:
      return std::nullopt;  // the BIOS ignores Ctrl with the other keys
  }
}

std::optional<char> characterKey(char32_t character, int modifiers) {
  // AltGr types the layout's own characters; Alt itself takes the character away.
  if (!has(modifiers, ALT_GRAPH_KEY)) {
    if (has(modifiers, ALT_KEY)) return NO_CHARACTER;
    if (has(modifiers, CTRL_KEY)) return controlKey(character);
  }
  const int byte = byteOfGlyph(character);
  return byte < 0 ? NO_CHARACTER : static_cast<char>(byte);
}

std::optional<char> namedKey(std::u32string_view key, int modifiers) {
  const bool alt = has(modifiers, ALT_KEY);
  const bool ctrl = has(modifiers, CTRL_KEY);
  if (key == U"Escape") return alt ? NO_CHARACTER : ESCAPE;
  if (key == U"Enter") return alt ? NO_CHARACTER : ctrl ? LINE_FEED : ENTER;
  if (key == U"Backspace") return alt ? NO_CHARACTER : ctrl ? DELETE : BACKSPACE;
  if (key == U"Tab") return alt || ctrl || has(modifiers, SHIFT_KEY) ? NO_CHARACTER : TAB;
  // Pause alone holds the PC until the next key and gives none itself.
  if (key == U"Pause" && !ctrl) return std::nullopt;
  const auto* found = std::find(KEYS_WITHOUT_CHARACTER.begin(), KEYS_WITHOUT_CHARACTER.end(), key);
  if (found != KEYS_WITHOUT_CHARACTER.end()) return NO_CHARACTER;
  return std::nullopt;
}

}  // namespace

std::optional<char> pcKeyOf(std::u32string_view key, int modifiers) {
  if (key.empty() || has(modifiers, META_KEY)) return std::nullopt;
  if (key.size() == 1) return characterKey(key.front(), modifiers);
  return namedKey(key, modifiers);
}

}  // namespace korvalix::browser
