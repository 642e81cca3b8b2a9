#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>

#include "support/temporary_folder.h"

namespace korvalix::testing {

// Named from the process, the moment and a count: wine gives a process id again once its holder
// has ended, so the id alone could lead to a folder an earlier test program left behind. A name
// that is taken all the same is passed over.
TemporaryFolder::TemporaryFolder() {
  static std::atomic<unsigned> made{0};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::wstring name = L"korvalix-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(now.QuadPart) + L"-" + std::to_wstring(made++);
    std::error_code error;
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = base / name;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace korvalix::testing
