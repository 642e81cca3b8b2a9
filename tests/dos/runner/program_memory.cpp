#include "program_memory.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace korvalix::testing {

namespace {

constexpr std::uintmax_t PARAGRAPH = 16;
constexpr const char* REFUSED_FILE = "EATMEM.ERR";

unsigned paragraphsFor(std::uintmax_t bytes) {
  return static_cast<unsigned>((bytes + PARAGRAPH - 1) / PARAGRAPH);
}

// The value the link map gives a symbol of the linker script, on the line that assigns it:
// "0x000095ec  dosStartNeeded = (dosHeapStart + START_STACK)".
std::uintmax_t linkValue(const std::filesystem::path& map, const std::string& symbol) {
  std::ifstream lines(map);
  if (!lines) throw std::runtime_error("no link map " + map.string());
  const std::string assigned = " " + symbol + " = ";
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(assigned);
    const std::size_t value = line.find("0x");
    if (at != std::string::npos && value < at) return std::stoul(line.substr(value), nullptr, 16);
  }
  throw std::runtime_error(map.string() + " gives no value for " + symbol);
}

}  // namespace

ProgramMemory programMemory() {
  const std::filesystem::path program =
      std::filesystem::path(KORVALIX_DOS_PROGRAMS) / "KORVALIX.COM";
  const std::filesystem::path map = program.string() + ".map";
  ProgramMemory needs;
  // DOSBox's rule: ((size + 10h) >> 4) + 20h paragraphs.
  needs.toLoad =
      static_cast<unsigned>((std::filesystem::file_size(program) + PARAGRAPH) / PARAGRAPH) + 0x20;
  // The entry starts the stack at the block's end, and both checks compare that with the figure.
  needs.toStart = paragraphsFor(linkValue(map, "dosStartNeeded"));
  needs.toRun = paragraphsFor(linkValue(map, "dosMemoryNeeded"));
  return needs;
}

std::vector<std::string> leaveFree(unsigned paragraphs) {
  char word[5];
  std::snprintf(word, sizeof word, "%04X", paragraphs & 0xFFFFU);
  return {std::string("C:\\EATMEM.COM ") + word,
          std::string("if errorlevel 1 echo ") + word + ">>C:\\" + REFUSED_FILE};
}

::testing::AssertionResult allLeftFree(const DosMachine& machine) {
  // DOSBox makes a redirection's file whether the line runs or not.
  if (!machine.exists(REFUSED_FILE) || machine.get(REFUSED_FILE).empty()) {
    return ::testing::AssertionSuccess();
  }
  std::string words = machine.get(REFUSED_FILE);
  std::replace(words.begin(), words.end(), '\r', ' ');
  std::replace(words.begin(), words.end(), '\n', ' ');
  return ::testing::AssertionFailure() << "EATMEM.COM refused to leave " << words;
}

}  // namespace korvalix::testing
