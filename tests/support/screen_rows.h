#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korvalix::testing {

// The rows that lines, each begun at column 1, take on a screen of the width, each row's
// trailing blanks dropped as a screen's text shows them; an empty line takes one empty row.
inline std::vector<std::string> wrapped(const std::vector<std::string>& lines, std::size_t width) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    std::size_t at = 0;
    do {
      std::string piece = line.substr(at, width);
      piece.erase(piece.find_last_not_of(' ') + 1);
      rows.push_back(piece);
      at += width;
    } while (at < line.size());
  }
  return rows;
}

}  // namespace korvalix::testing
