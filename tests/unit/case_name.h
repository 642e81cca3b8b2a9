#pragma once

#include <cctype>
#include <string>

namespace korvalix::testing {

// A table row's description as a test name: letters and digits, the rest underscores.
inline std::string caseName(const char* what) {
  std::string name = what;
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P over rows that carry a `what`.
struct CaseNamed {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return caseName(info.param.what);
  }
};

}  // namespace korvalix::testing
