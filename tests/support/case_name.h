#pragma once

#include <cctype>
#include <string>

namespace korvalix::testing {

// A test's name from the words that describe its case: "not ready on a disk" gives
// "NotReadyOnADisk".
inline std::string caseName(const char* words) {
  std::string name;
  bool startOfWord = true;
  for (const char* c = words; *c != '\0'; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (std::isalnum(byte) == 0) {
      startOfWord = true;
      continue;
    }
    name += startOfWord ? static_cast<char>(std::toupper(byte)) : static_cast<char>(byte);
    startOfWord = false;
  }
  return name;
}

}  // namespace korvalix::testing
