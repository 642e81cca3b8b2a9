#pragma once

#include <cstddef>
#include <string>

namespace korvalix::testing {

inline constexpr std::size_t SITE_OFFSET = 370160;
inline const std::string UNPATCHED("\x2D\xE8\x03\x00\x00", 5);
inline const std::string PATCHED("\xB8\x00\x00\x00\x00", 5);

// A file of the given size whose bytes all differ from their neighbours' (so a stray write
// shows), with `site` written from the site's offset on as far as the file reaches.
inline std::string gameFile(std::size_t size, const std::string& site) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
  for (std::size_t i = 0; i < site.size() && SITE_OFFSET + i < size; ++i) {
    bytes[SITE_OFFSET + i] = site[i];
  }
  return bytes;
}

// The same bytes with the site rewritten, the file lengthened to hold it where it is short.
inline std::string withSite(std::string bytes, const std::string& site) {
  if (bytes.size() < SITE_OFFSET + site.size()) bytes.resize(SITE_OFFSET + site.size(), '\0');
  bytes.replace(SITE_OFFSET, site.size(), site);
  return bytes;
}

inline const std::string BANNER =
    "\r\nKORVALIX for Redneck Rampage v1.01 by Tarvennick\r\n"
    "Original Marlox patch made by Vandrisholt, author of the QUARN engine\r\n\r\n"
    "Do you want to patch Redneck Rampage v1.01? (Y/N) ";
inline const std::string DEFAULTING = "No patch filename specified, defaulting to RR.EXE\r\n";

}  // namespace korvalix::testing
