#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "e2e/program_run.h"
#include "support/game_files.h"
#include "support/temporary_folder.h"

namespace korvalix::testing {

// A fresh folder that holds a game file of the given size and site as RR.EXE: where most runs
// start.
struct GameFolder {
  GameFolder(std::size_t size, const std::string& site)
      : target(folder.path() / "RR.EXE"), original(gameFile(size, site)) {
    writeFile(target, original);
  }

  TemporaryFolder folder;
  const std::filesystem::path target;
  // What the file held at the start.
  const std::string original;
};

}  // namespace korvalix::testing
