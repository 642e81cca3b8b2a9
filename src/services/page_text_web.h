#pragma once

#include <string>
#include <string_view>

#include "services/text.h"

namespace korvalix {

// The page's texts (the command line, the dropped files' names) are characters; the program's
// texts are the PC's bytes. Each character becomes its code page 437 byte, and one that the
// code page lacks becomes `missing`.
Text pcTextOf(std::u32string_view page, char missing);

// The PC's bytes as the page's characters, 00h as a blank.
std::u32string pageTextOf(std::string_view bytes);

}  // namespace korvalix
