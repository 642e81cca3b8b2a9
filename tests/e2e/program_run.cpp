// The parts of the end-to-end runner that are the same on every host.
#include <fstream>
#include <iterator>
#include <sstream>

#include "e2e/program_run.h"

namespace korvalix::testing {

std::filesystem::path programPath() { return KORVALIX_PROGRAM; }

std::vector<std::string> emulatorWords() {
#ifdef KORVALIX_PROGRAM_EMULATOR
  // Split at white space, with no quoting: a path that contains a space would become two words.
  std::istringstream parts(KORVALIX_PROGRAM_EMULATOR);
  std::vector<std::string> words;
  for (std::string word; parts >> word;) words.push_back(word);
  return words;
#else
  return {};
#endif
}

// A file that cannot be opened reads as empty, which is what a run with a closed output stream
// gives, as its file is never created.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Counts direct entries only; a folder inside counts as one.
std::ptrdiff_t entriesIn(const std::filesystem::path& folder) {
  return std::distance(std::filesystem::directory_iterator(folder),
                       std::filesystem::directory_iterator());
}

}  // namespace korvalix::testing
