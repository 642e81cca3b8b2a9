// DUMP.COM NAME: after a run in DOSBox, writes the screen as the run left it to the file NAME:
// a header of 36 bytes, then each cell of the active page, row by row, as its character and its
// attribute. The header (words low byte first):
//   0 video mode     1 columns      2 rows         3 active page
//   4 cursor row     5 cursor column (counted from 0; int 10h function 03h)
//   6 cursor start line              7 cursor end line
//   8 the page's cursor word in the BIOS data area
//  10 the keyboard buffer's head    12 its tail (equal: no key waiting)
//  14 the code segment DUMP.COM runs in, where DOS loaded the program before it too
//  16 the word at 0040:00F0, where LATEKEY.COM notes the cursor's shape when it types its key
//  18 what DOS says of its standard input (function 0Bh): FFh when a character waits there, as
//     the second byte of a key that DOS gives as two bytes would
//  20 the words at 0040:00F2 and 0040:00F4, CRITICAL.COM's notes
//  24 the vectors of interrupts 00h and 04h (offset, then segment, each)
//  32 DOS's extended break checking (function 33h): 1 on, 0 off
// After the cells: the notes of WATCH.COM when it stays resident (its length, a word, then its
// bytes), or a length of 0. Text modes are read from video memory; in graphics modes the BIOS reads
// each cell back (int 10h function 08h). Ends with status 1 when the file cannot be written.
#include <cstdint>
#include <initializer_list>

#include "command_words_dos.h"
#include "dos/interrupts_dos.h"

using namespace korvalix::dos;
using namespace korvalix::dos::helpers;

namespace {

constexpr std::uint16_t BIOS_DATA = 0x0040;
constexpr int HEADER_SIZE = 36;
constexpr std::uint16_t LATE_KEY_NOTE = 0xF0;
constexpr int MOST_CELLS = 132 * 60;
constexpr std::uint16_t WATCH_NOTE = 0xF6;  // WATCH.COM's segment
constexpr std::uint16_t WATCH_SIGNATURE = 0x103;
constexpr std::uint16_t WATCH_MOST_NOTES = 4096;

std::uint8_t image[HEADER_SIZE + 2 * MOST_CELLS + 2 + WATCH_MOST_NOTES];

bool textMode(std::uint8_t mode) { return mode <= 3 || mode == 7; }

// The segment of WATCH.COM where it stays resident, or 0.
std::uint16_t watchSegment() {
  const std::uint16_t segment = peekWord(BIOS_DATA, WATCH_NOTE);
  if (segment == 0) return 0;
  const char* const signature = "WATCH";
  for (std::uint16_t at = 0; at < 5; ++at) {
    if (peekByte(segment, static_cast<std::uint16_t>(WATCH_SIGNATURE + at)) != signature[at]) {
      return 0;
    }
  }
  return segment;
}

void putWord(int at, std::uint16_t value) {
  image[at] = static_cast<std::uint8_t>(value);
  image[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

extern "C" [[noreturn]] void dosProgramMain(std::uint32_t) {
  CommandWords words;
  char name[80];
  if (!words.next(name, sizeof name)) endWith(1);
  // The notes first: this program's own calls come after them.
  const std::uint16_t watch = watchSegment();
  std::uint16_t notes = 0;
  if (watch != 0) notes = peekWord(watch, WATCH_SIGNATURE + 5);
  if (notes > WATCH_MOST_NOTES) notes = WATCH_MOST_NOTES;

  Registers video;
  video.ax = 0x0F00;
  callVideo(video);
  const std::uint8_t mode = video.al() & 0x7F;
  const int columns = video.ah();
  const std::uint8_t page = static_cast<std::uint8_t>(video.bx >> 8);
  Registers size;
  size.ax = 0x1130;
  size.dx = 24;
  callVideo(size);
  const int rows = size.dl() + 1;
  Registers cursor;
  cursor.ax = 0x0300;
  cursor.bx = static_cast<std::uint16_t>(page << 8);
  callVideo(cursor);

  image[0] = mode;
  image[1] = static_cast<std::uint8_t>(columns);
  image[2] = static_cast<std::uint8_t>(rows);
  image[3] = page;
  image[4] = cursor.dh();
  image[5] = cursor.dl();
  image[6] = static_cast<std::uint8_t>(cursor.cx >> 8);
  image[7] = static_cast<std::uint8_t>(cursor.cx);
  putWord(8, peekWord(BIOS_DATA, static_cast<std::uint16_t>(0x50 + 2 * page)));
  putWord(10, peekWord(BIOS_DATA, 0x1A));
  putWord(12, peekWord(BIOS_DATA, 0x1C));
  putWord(14, codeSegment());
  putWord(16, peekWord(BIOS_DATA, LATE_KEY_NOTE));
  Registers input;
  input.ax = 0x0B00;
  callDos(input);
  image[18] = input.al();
  putWord(20, peekWord(BIOS_DATA, 0xF2));
  putWord(22, peekWord(BIOS_DATA, 0xF4));
  for (const std::uint8_t vector : {0x00, 0x04}) {
    const FarPointer handler = interruptVector(vector);
    putWord(24 + 2 * vector, handler.offset);
    putWord(26 + 2 * vector, handler.segment);
  }
  Registers checking;
  checking.ax = 0x3300;
  callDos(checking);
  image[32] = checking.dl();

  int cells = rows * columns;
  if (cells > MOST_CELLS) cells = MOST_CELLS;
  if (textMode(mode)) {
    const std::uint16_t segment = mode == 7 ? 0xB000 : 0xB800;
    const std::uint16_t start = peekWord(BIOS_DATA, 0x4E);
    for (int cell = 0; cell < cells; ++cell) {
      putWord(HEADER_SIZE + 2 * cell,
              peekWord(segment, static_cast<std::uint16_t>(start + 2 * cell)));
    }
  } else {
    for (int cell = 0; cell < cells; ++cell) {
      Registers place;
      place.ax = 0x0200;
      place.bx = static_cast<std::uint16_t>(page << 8);
      place.dx = word(static_cast<std::uint8_t>(cell / columns),
                      static_cast<std::uint8_t>(cell % columns));
      callVideo(place);
      Registers read;
      read.ax = 0x0800;
      read.bx = static_cast<std::uint16_t>(page << 8);
      callVideo(read);
      // An empty cell matches no glyph but the blank's and 00h's, and the BIOS gives 00h.
      if (read.al() == 0) read.ax = static_cast<std::uint16_t>(read.ax | ' ');
      putWord(HEADER_SIZE + 2 * cell, read.ax);
    }
  }

  int length = HEADER_SIZE + 2 * cells;
  putWord(length, notes);
  length += 2;
  for (std::uint16_t at = 0; at < notes; ++at) {
    image[length++] = peekByte(watch, static_cast<std::uint16_t>(WATCH_SIGNATURE + 7 + at));
  }

  Registers create;
  create.ax = 0x3C00;
  create.dx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(name));
  if (callDos(create).carry) endWith(1);
  Registers write;
  write.ax = 0x4000;
  write.bx = create.ax;
  write.cx = static_cast<std::uint16_t>(length);
  write.dx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(image));
  const bool failed = callDos(write).carry || write.ax != write.cx;
  Registers close;
  close.ax = 0x3E00;
  close.bx = create.ax;
  callDos(close);
  endWith(failed ? 1 : 0);
}
