#pragma once

#include "services/text.h"

namespace korvalix {

// The name that a command tail gives: the tail after its leading blanks, up to the first CR or
// NUL, upper-cased; blanks inside and at the end belong to the name. Empty when the tail gives
// none. A name longer than a text can hold raises OUT_OF_STRING_SPACE.
Text nameFromCommandTail(const Text& commandTail);

}  // namespace korvalix
