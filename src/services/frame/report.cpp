/*
 * Builds the error report's line from message table pieces, adding the location only for ordinary
 * errors.
 */
#include "services/frame/report.h"

#include "services/frame/messages.h"

namespace korvalix {

namespace {

void appendHex4(Text& out, std::uint16_t value) {
  constexpr char DIGITS[] = "0123456789ABCDEF";
  // Takes the highest four bits first and keeps leading zeros: 0x01A4 gives "01A4".
  for (int shift = 12; shift >= 0; shift -= 4) out += DIGITS[(value >> shift) & 0xF];
}

}  // namespace

Text reportLine(const RunError& error, CodeAddress where) {
  Text line;
  if (!error.isOrdinary()) {
    line += lookupMessage(error.code());
    return line;
  }
  // Error 53 is 35h, so the key is 0x1035 and the line starts with "File not found".
  line += lookupMessage(static_cast<MessageCode>(ORDINARY_GROUP | error.code()));
  line += lookupMessage(PIECE_IN);
  // The session's code carries no line numbers.
  line += lookupMessage(PIECE_LINE);
  line += lookupMessage(PIECE_NO_LINE_NUMBER);
  line += lookupMessage(PIECE_MODULE);
  line += MODULE_NAME;
  line += lookupMessage(PIECE_AT_ADDRESS);
  appendHex4(line, where.segment);
  line += ':';
  appendHex4(line, where.offset);
  return line;
}

}  // namespace korvalix
