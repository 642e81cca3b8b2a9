/*
 * Maps 16-bit message codes to fixed English texts by a linear search, so the table's order
 * matters only for duplicates, where the first entry wins. Some entries are whole messages, others
 * are pieces that reportLine joins into one line.
 */
#include "services/frame/messages.h"

#include <array>

namespace korvalix {

namespace {

struct Message {
  MessageCode code;
  // Views a string literal, so a text that lookupMessage gives stays valid for the whole run.
  std::string_view text;
};

// An ordinary error's key is 0x1000 with its number in the low byte: DISK_FULL is 61, or 3Dh, and
// stands at 0x103D. The pieces carry their own blanks, since reportLine adds none between them.
constexpr std::array MESSAGE_TABLE = {
    Message{0x1007, "Out of memory"},
    Message{0x100E, "Out of string space"},
    Message{0x1018, "Device timeout"},
    Message{0x1019, "Device fault"},
    Message{0x101B, "Out of paper"},
    Message{0x1034, "Bad file name or number"},
    Message{0x1035, "File not found"},
    Message{0x1036, "Bad file mode"},
    Message{0x1037, "File already open"},
    Message{0x1039, "Device I/O error"},
    Message{0x103D, "Disk full"},
    Message{0x103E, "Input past end of file"},
    Message{0x103F, "Bad record number"},
    Message{0x1040, "Bad file name"},
    Message{0x1043, "Too many files"},
    Message{0x1044, "Device unavailable"},
    Message{0x1046, "Permission denied"},
    Message{0x1047, "Disk not ready"},
    Message{0x1048, "Disk-media error"},
    Message{0x1049, "Feature unavailable"},
    Message{0x104B, "Path/File access error"},
    Message{0x104C, "Path not found"},
    Message{0x1050, "Feature removed"},
    Message{0x10FF, "Unprintable error"},
    Message{HIT_ANY_KEY, "Hit any key to return to system"},
    Message{PIECE_IN, " in "},
    Message{PIECE_LINE, "line "},
    Message{PIECE_MODULE, "module "},
    Message{PIECE_AT_ADDRESS, " at address "},
    Message{PIECE_NO_LINE_NUMBER, "No line number in "},
    Message{DOS_MEMORY_ARENA_ERROR, "DOS memory-arena error"},
    Message{FAR_HEAP_CORRUPT, "Far heap corrupt"},
    Message{REFUSAL_LEAD_IN, "\r\nrun-time error "},
    Message{REFUSAL_DOS_VERSION, "R6004\r\n- DOS 2.10 or later required"},
};

}  // namespace

std::string_view lookupMessage(MessageCode code) {
  for (const Message& message : MESSAGE_TABLE) {
    if (message.code == code) return message.text;
  }
  // The second search ends because the table holds 0x10FF; without that entry this would recurse
  // without end.
  return lookupMessage(UNPRINTABLE_ERROR);
}

}  // namespace korvalix
