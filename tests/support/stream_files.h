#pragma once

#include <filesystem>

namespace korvalix::testing {

// The files that a run's standard streams come from and go to, in a folder of the run's own.
struct StreamFiles {
  std::filesystem::path input;
  std::filesystem::path output;
  std::filesystem::path error;
};

inline StreamFiles streamFiles(const std::filesystem::path& folder) {
  return {folder / "stdin", folder / "stdout", folder / "stderr"};
}

}  // namespace korvalix::testing
