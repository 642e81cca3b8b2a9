#pragma once

#include <cstddef>
#include <string>

namespace korvalix::testing {

// The site as the tests know the game: five bytes at byte offset 370160, the game's code before
// the fix, the fix, and the code of another version that differs in its last byte.
inline constexpr std::size_t SITE_OFFSET = 370160;
inline constexpr std::size_t SITE_SIZE = 5;
inline const std::string UNPATCHED("\x2D\xE8\x03\x00\x00", SITE_SIZE);
inline const std::string PATCHED("\xB8\x00\x00\x00\x00", SITE_SIZE);
inline const std::string ANOTHER_VERSION("\x2D\xE8\x03\x00\x01", SITE_SIZE);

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

// A game file that ends with the site: the usual target of a test.
inline std::string gameWithSite(const std::string& site) {
  return gameFile(SITE_OFFSET + SITE_SIZE, site);
}

// The same bytes with the site rewritten, the file lengthened to hold it where it is short.
inline std::string withSite(std::string bytes, const std::string& site) {
  if (bytes.size() < SITE_OFFSET + site.size()) bytes.resize(SITE_OFFSET + site.size(), '\0');
  bytes.replace(SITE_OFFSET, site.size(), site);
  return bytes;
}

}  // namespace korvalix::testing
