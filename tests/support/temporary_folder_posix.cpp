// mkdtemp: <stdlib.h> in POSIX, <unistd.h> alone on macOS.
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <system_error>

#include "support/temporary_folder.h"

namespace korvalix::testing {

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvalix-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern names the real folder only after success.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  // The error_code overloads keep a failed cleanup from throwing out of the destructor, which
  // would end the program.
  std::error_code ignored;
  // Tests may leave folders without permissions behind.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace korvalix::testing
