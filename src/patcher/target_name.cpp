#include "patcher/target_name.h"

#include "services/run_error.h"

namespace korvalix {

Text nameFromCommandTail(const Text& commandTail) {
  std::size_t start = 0;
  while (start < commandTail.size() && commandTail[start] == ' ') ++start;
  std::size_t end = start;
  while (end < commandTail.size() && commandTail[end] != '\r' && commandTail[end] != '\0') ++end;
  if (end - start > TEXT_MAX_LENGTH) raiseRunError(OUT_OF_STRING_SPACE);
  return upperCased(std::string_view(commandTail).substr(start, end - start));
}

}  // namespace korvalix
