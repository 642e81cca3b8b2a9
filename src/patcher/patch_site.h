#pragma once

#include <cstdint>
#include <string_view>

namespace korvalix {

// The five bytes at byte offset 370160 (0x5A5F0) of the game's executable.
inline constexpr std::int32_t PATCH_POSITION = 370161;  // counted from 1, as the channel counts
inline constexpr int SITE_LENGTH = 5;
// sub eax, 1000: the game's code before the fix.
inline constexpr std::string_view UNPATCHED_BYTES{"\x2D\xE8\x03\x00\x00", SITE_LENGTH};
// mov eax, 0: the fix.
inline constexpr std::string_view PATCHED_BYTES{"\xB8\x00\x00\x00\x00", SITE_LENGTH};

enum class SiteState : std::uint8_t { Unpatched, Patched, Foreign };

// Exact comparison of what was read at the site; nothing else about the file counts.
constexpr SiteState classifySite(std::string_view site) {
  if (site == UNPATCHED_BYTES) return SiteState::Unpatched;
  if (site == PATCHED_BYTES) return SiteState::Patched;
  return SiteState::Foreign;
}

}  // namespace korvalix
