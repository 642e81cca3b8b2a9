// SETUP.COM: before a run in DOSBox, puts the screen and the keyboard as a test wants them. Each
// word of the command tail is one step, done in order (numbers in hexadecimal):
//   Mxx    video mode xx (int 10h function 00h; clears the screen)
//   F      the 8x8 font, so 43 rows on EGA and 50 on VGA (int 10h function 1112h)
//   Crrcc  the cursor to row rr, column cc, counted from 0 (int 10h function 02h, page 0)
//   Sssee  the cursor's shape: start line ss, end line ee (int 10h function 01h)
//   Kxxxx  the key xxxx, scan code then character, into the BIOS keyboard buffer (int 16h
//          function 05h)
//   Bx     DOS's extended break checking on (1) or off (0) (function 33h)
// Ends with status 1 on a word it does not know, or a key that the buffer has no room for.
#include <cstdint>

#include "command_words_dos.h"
#include "dos/interrupts_dos.h"

using namespace korvalix::dos;
using namespace korvalix::dos::helpers;

extern "C" [[noreturn]] void dosProgramMain(std::uint32_t) {
  CommandWords words;
  char word[16];
  while (words.next(word, sizeof word)) {
    std::uint16_t value = 0;
    const bool numbered = word[1] == '\0' || hexadecimal(word + 1, value);
    Registers registers;
    switch (numbered ? word[0] : '?') {
      case 'M':
        registers.ax = value & 0xFF;
        callVideo(registers);
        break;
      case 'F':
        registers.ax = 0x1112;
        callVideo(registers);
        break;
      case 'C':
        registers.ax = 0x0200;
        registers.dx = value;
        callVideo(registers);
        break;
      case 'S':
        registers.ax = 0x0100;
        registers.cx = value;
        callVideo(registers);
        break;
      case 'B':
        registers.ax = 0x3301;
        registers.dx = value & 1;
        callDos(registers);
        break;
      case 'K':
        registers.ax = 0x0500;
        registers.cx = value;
        callKeyboard(registers);
        if (registers.al() != 0) endWith(1);
        break;
      default:
        endWith(1);
    }
  }
  endWith(0);
}
