#include "services/frame/frame_host_web.h"

#include <string>

#include "services/page_text_web.h"

// What the page offers the frame host (frame_host_web.js).
extern "C" {
// The command-line field's characters, as many as fit; gives how many it holds in all.
int pageCommandTail(char32_t* characters, int capacity);
}

namespace korvalix {

namespace {

// What stands for a character of the field that code page 437 lacks: a wildcard, so the name
// that holds it opens no file, and the messages that name it show where it stood.
constexpr char NO_SUCH_CHARACTER = '?';

}  // namespace

Text WebFrameHost::commandTail() {
  const int length = pageCommandTail(nullptr, 0);
  std::u32string field(static_cast<std::size_t>(length), U'\0');
  pageCommandTail(field.data(), length);
  return pcTextOf(field, NO_SUCH_CHARACTER);
}

}  // namespace korvalix
