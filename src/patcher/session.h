#pragma once

#include <cstdint>
#include <string_view>

#include "services/frame/session_services.h"

namespace korvalix {

enum class KeyChoice : std::uint8_t { Yes, No, Escape };

inline constexpr std::string_view DEFAULT_TARGET = "RR.EXE";
inline constexpr int TARGET_CHANNEL = 1;

// The whole dialogue, from the banner to the last message, on the services that the frame hands
// it: what the program's start runs once the platform is prepared. Every path through it
// finishes the run; a RunError outside the existence test leaves it for the frame's report.
void runPatchSession(const SessionServices& services);

}  // namespace korvalix
