#pragma once

#include <string_view>

#include "services/run_error.h"

namespace korvalix {

inline constexpr MessageCode ORDINARY_GROUP = 0x1000;
inline constexpr MessageCode UNPRINTABLE_ERROR = 0x10FF;
inline constexpr MessageCode HIT_ANY_KEY = 0x8007;
inline constexpr MessageCode PIECE_IN = 0x8008;
inline constexpr MessageCode PIECE_LINE = 0x800A;
inline constexpr MessageCode PIECE_MODULE = 0x800B;
inline constexpr MessageCode PIECE_AT_ADDRESS = 0x800C;
inline constexpr MessageCode PIECE_NO_LINE_NUMBER = 0x9400;
inline constexpr MessageCode DOS_MEMORY_ARENA_ERROR = 0x9803;
inline constexpr MessageCode FAR_HEAP_CORRUPT = 0x9804;
inline constexpr MessageCode REFUSAL_LEAD_IN = 0x9AFF;
inline constexpr MessageCode REFUSAL_DOS_VERSION = 0x9A04;

// The text of a code; a code that the table does not hold gives that of 10FFh.
std::string_view lookupMessage(MessageCode code);

// The code of an error's own text: an ordinary error's number in its group, a fatal error's own.
constexpr MessageCode errorMessage(MessageCode error) {
  return error >= 1 && error <= 0xFF ? static_cast<MessageCode>(ORDINARY_GROUP | error) : error;
}

}  // namespace korvalix
