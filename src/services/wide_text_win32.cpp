#include "services/wide_text_win32.h"

#include <cstdint>

#include "services/utf8.h"

namespace korvalix {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUtf16(std::wstring& out, char32_t point) {
  if (point < 0x10000) {
    out += static_cast<wchar_t>(point);
    return;
  }
  point -= 0x10000;
  out += static_cast<wchar_t>(0xD800 | (point >> 10));
  out += static_cast<wchar_t>(0xDC00 | (point & 0x3FF));
}

}  // namespace

Text utf8FromWide(std::wstring_view wide) {
  Text out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(wide[i]);
    if (isHighSurrogate(unit) && i + 1 < wide.size() &&
        isLowSurrogate(static_cast<char16_t>(wide[i + 1]))) {
      const char32_t low = static_cast<char16_t>(wide[++i]);
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::wstring wideFromUtf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // A byte that starts no well-formed sequence, or one cut short, is U+FFFD of its own.
    const Utf8Sequence sequence = decodeUtf8(text.substr(at), Surrogates::Kept);
    const bool complete = sequence.status == Utf8Sequence::Status::Complete;
    appendUtf16(out, complete ? sequence.codePoint : REPLACEMENT);
    at += complete ? sequence.length : 1;
  }
  return out;
}

}  // namespace korvalix
