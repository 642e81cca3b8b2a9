#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos_machine.h"

namespace korvalix::testing {

// What KORVALIX.COM needs of the memory block that DOS gives it, in paragraphs, as the build
// made it: the file's size and the link map's figures, read when a test asks, so that the blocks
// a test chooses follow the program as it grows.
struct ProgramMemory {
  unsigned toLoad = 0;   // DOSBox loads a .COM only with the prefix, its bytes and 100h more
  unsigned toStart = 0;  // the entry's check: the zeroed data and the start's stack
  unsigned toRun = 0;    // the start's check: the least heap and the stack's room
};

ProgramMemory programMemory();

// What the next program's environment and its block's header may take out of the memory that
// EATMEM.COM leaves free (in DOSBox some 4 paragraphs): the block it gets is at most that much
// smaller.
constexpr unsigned NEXT_ENVIRONMENT = 0x10;

// The batch lines that leave the given paragraphs free for the next program: EATMEM.COM with
// its word in hexadecimal, and a note of the word where it refused (each EATMEM.COM needs some
// 30h paragraphs of what the one before it left).
std::vector<std::string> leaveFree(unsigned paragraphs);
// Whether every EATMEM.COM of the runs left what it was asked to; where not, the words it refused.
::testing::AssertionResult allLeftFree(const DosMachine& machine);

}  // namespace korvalix::testing
