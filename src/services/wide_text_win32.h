#pragma once

#include <string>
#include <string_view>

#include "services/text.h"

namespace korvalix {

// Texts from and to the host's UTF-16. Names on Windows may hold unpaired surrogates; they are
// kept as three-byte sequences of their own, so every name the host can give comes back the same
// when it is handed back. Bytes that are no UTF-8 become U+FFFD.
Text utf8FromWide(std::wstring_view wide);
std::wstring wideFromUtf8(std::string_view text);

}  // namespace korvalix
