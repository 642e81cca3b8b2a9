#pragma once

#include <cstdint>

#include "patcher/call_site.h"
#include "services/run_error.h"
#include "services/text.h"

namespace korvalix {

// The segment at which the session's code stands; one value for the whole run.
inline constexpr std::uint16_t SESSION_SEGMENT = 0x1000;
inline constexpr const char* MODULE_NAME = "TOLMAREK";

// The report's one line, without the line ends around it: the error's text and, for an
// ordinary error, where the session was when it arose.
Text reportLine(const RunError& error, CallSite site);

}  // namespace korvalix
