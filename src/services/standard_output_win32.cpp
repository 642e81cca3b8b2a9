#include <windows.h>

#include "services/standard_output.h"

namespace korvalix {

void writeStandardOutput(char byte) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), &byte, 1, &written, nullptr);
}

}  // namespace korvalix
