#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvalix {

// A text: a byte string in which any byte may stand, zero included.
using Text = std::string;

// The longest text the services make; a longer one is out of string space.
inline constexpr std::size_t TEXT_MAX_LENGTH = 32767;

// Upper-casing changes a to z only; every other byte, 80h to FFh included, stays.
constexpr char upperCase(char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - ('a' - 'A')) : byte;
}

inline Text upperCased(std::string_view text) {
  Text result(text);
  for (char& byte : result) byte = upperCase(byte);
  return result;
}

}  // namespace korvalix
