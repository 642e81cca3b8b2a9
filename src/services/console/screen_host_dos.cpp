#include "services/console/screen_host_dos.h"

#include "dos/interrupts_dos.h"
#include "services/console/bios_keys.h"

namespace korvalix {

namespace {

constexpr std::uint16_t BIOS_DATA = 0x0040;
constexpr std::uint16_t PAGE_START = 0x004E;    // the active page's offset in video memory
constexpr std::uint16_t CURSOR_WORDS = 0x0050;  // a word for each page: row high, column low
constexpr std::uint16_t KEYBOARD_FLAGS = 0x0096;
constexpr std::uint16_t BIOS_ROM = 0xF000;
constexpr std::uint16_t MODEL_BYTE = 0xFFFE;
constexpr std::uint16_t COLOUR_TEXT = 0xB800;
constexpr std::uint16_t MONOCHROME_TEXT = 0xB000;
constexpr std::uint8_t MONOCHROME_MODE = 0x07;
constexpr std::uint8_t ATTRIBUTE = 0x07;  // light grey on black
constexpr std::uint16_t HIDDEN_CURSOR = 0x2707;

bool isTextMode(std::uint8_t mode) { return mode <= 0x03 || mode == MONOCHROME_MODE; }

std::uint8_t zeroBased(int value) { return static_cast<std::uint8_t>(value - 1); }

}  // namespace

void DosScreenHost::takeKeyboard() {
  enhancedKeyboard_ = hasEnhancedKeyboard(dos::peekByte(BIOS_ROM, MODEL_BYTE),
                                          dos::peekByte(BIOS_DATA, KEYBOARD_FLAGS));
}

// The active page's cursor as the BIOS keeps it (int 10h function 03h), with its shape.
ScreenState DosScreenHost::readCursor() {
  dos::Registers cursor;
  cursor.ax = 0x0300;
  cursor.bx = dos::word(page_, 0);
  dos::callVideo(cursor);
  ScreenState state;
  state.cursorKnown = true;
  state.cursorRow = cursor.dh() + 1;
  state.cursorColumn = cursor.dl() + 1;
  state.cursorShape = {static_cast<std::uint8_t>(cursor.cx >> 8),
                       static_cast<std::uint8_t>(cursor.cx)};
  return state;
}

ScreenState DosScreenHost::readScreenState() {
  dos::Registers mode;
  mode.ax = 0x0F00;
  dos::callVideo(mode);
  const std::uint8_t videoMode = mode.al() & 0x7F;
  columns_ = mode.ah();
  page_ = static_cast<std::uint8_t>(mode.bx >> 8);
  textMode_ = isTextMode(videoMode);
  videoSegment_ = videoMode == MONOCHROME_MODE ? MONOCHROME_TEXT : COLOUR_TEXT;

  // EGA and VGA give the rows less one in DL; other adapters leave the 24 that was put there.
  dos::Registers font;
  font.ax = 0x1130;
  font.dx = 24;
  dos::callVideo(font);

  ScreenState state = readCursor();
  state.sizeKnown = true;
  state.columns = columns_;
  state.rows = font.dl() + 1;
  // A graphics mode has no text cursor to continue from: its output starts at the top.
  if (!textMode_) state.cursorRow = state.cursorColumn = 1;
  state.monochrome = videoMode == MONOCHROME_MODE;
  state.showsDirectOutput = true;
  return state;
}

void DosScreenHost::showGlyphs(int row, int column, std::string_view bytes) {
  if (textMode_) {
    const std::uint16_t start = dos::peekWord(BIOS_DATA, PAGE_START);
    std::uint16_t cell =
        static_cast<std::uint16_t>(start + 2 * (zeroBased(row) * columns_ + zeroBased(column)));
    for (char byte : bytes) {
      dos::pokeWord(videoSegment_, cell, dos::word(ATTRIBUTE, static_cast<std::uint8_t>(byte)));
      cell = static_cast<std::uint16_t>(cell + 2);
    }
  } else {
    int at = column;
    for (char byte : bytes) {
      placeCursor(row, at++);
      dos::Registers glyph;
      glyph.ax = dos::word(0x09, static_cast<std::uint8_t>(byte));
      glyph.bx = dos::word(page_, ATTRIBUTE);
      glyph.cx = 1;
      dos::callVideo(glyph);
    }
    placeCursor(row, at);
  }
  keepBiosCursor(row, column + static_cast<int>(bytes.size()));
}

// The page's cursor word follows the output, as the BIOS's own output would leave it.
void DosScreenHost::keepBiosCursor(int row, int column) {
  if (column > columns_) column = columns_;
  dos::pokeWord(BIOS_DATA, static_cast<std::uint16_t>(CURSOR_WORDS + 2 * page_),
                dos::word(zeroBased(row), zeroBased(column)));
}

void DosScreenHost::scroll(int top, int bottom, std::uint8_t lines) {
  dos::Registers registers;
  registers.ax = dos::word(0x06, lines);
  registers.bx = dos::word(ATTRIBUTE, 0);
  registers.cx = dos::word(zeroBased(top), 0);
  registers.dx = dos::word(zeroBased(bottom), zeroBased(columns_));
  dos::callVideo(registers);
}

void DosScreenHost::scrollTextArea(int top, int bottom) { scroll(top, bottom, 1); }

void DosScreenHost::clearTextArea(int top, int bottom) { scroll(top, bottom, 0); }

void DosScreenHost::placeCursor(int row, int column) {
  if (column > columns_) column = columns_;
  dos::Registers registers;
  registers.ax = 0x0200;
  registers.bx = dos::word(page_, 0);
  registers.dx = dos::word(zeroBased(row), zeroBased(column));
  dos::callVideo(registers);
}

void DosScreenHost::hideCursor() {
  dos::Registers registers;
  registers.ax = 0x0100;
  registers.cx = HIDDEN_CURSOR;
  dos::callVideo(registers);
}

void DosScreenHost::showCursor(CursorShape shape) {
  dos::Registers registers;
  registers.ax = 0x0100;
  registers.cx = dos::word(shape.startLine, shape.endLine);
  dos::callVideo(registers);
}

void DosScreenHost::bell() {
  dos::Registers registers;
  registers.ax = 0x0600;
  registers.dx = 0x07;
  dos::callDosSettled(registers);
}

// Polls the keyboard's status until a key waits, then takes it; nothing else is done meanwhile.
char DosScreenHost::readKey() {
  const std::uint8_t functions = enhancedKeyboard_ ? 0x10 : 0x00;
  for (;;) {
    dos::Registers status;
    status.ax = dos::word(functions | 0x01, 0);
    if (!dos::callKeyboard(status)) break;
  }
  dos::Registers key;
  key.ax = dos::word(functions, 0);
  dos::callKeyboard(key);
  return keyOfBiosWord(key.ax, enhancedKeyboard_);
}

void DosScreenHost::discardKeys() {
  dos::Registers registers;
  registers.ax = 0x0C00;
  dos::callDosSettled(registers);
}

void DosScreenHost::readExitKey() {
  dos::Registers registers;
  registers.ax = 0x0C07;
  dos::callDosSettled(registers);
}

}  // namespace korvalix
