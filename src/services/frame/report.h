#pragma once

#include <cstdint>

#include "services/run_error.h"
#include "services/text.h"

namespace korvalix {

inline constexpr const char* MODULE_NAME = "TOLMAREK";

// A place in the session's code: the segment it was loaded at and the offset of a call site.
struct CodeAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// The report's one line, without the line ends around it: the error's text and, for an
// ordinary error, where the session was when it arose.
Text reportLine(const RunError& error, CodeAddress where);

}  // namespace korvalix
