// The parts of the end-to-end runner that are the same on every host.
#include <fstream>
#include <iterator>

#include "e2e/program_run.h"

namespace korvalix::testing {

std::filesystem::path programPath() { return KORVALIX_PROGRAM; }

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace korvalix::testing
