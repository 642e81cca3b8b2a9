#include "services/frame/frame_host_web.h"

#include <string>
#include <string_view>

#include "services/frame/messages.h"
#include "services/page_text_web.h"

// What the page offers the frame host (frame_host_web.js).
extern "C" {
// The command-line field's characters, as many as fit; gives how many it holds in all.
int pageCommandTail(char32_t* characters, int capacity);
// How the run ended: its exit status, the session's end by name (empty when it did not return),
// and the ordinary error number (0 for none, or for a fatal error) and the text of the last
// report.
void pageTellEnd(int exitStatus, const char32_t* end, int endLength, int errorNumber,
                 const char32_t* errorText, int errorLength);
}

namespace korvalix {

namespace {

// What stands for a character of the field that code page 437 lacks: a wildcard, so the name
// that holds it opens no file, and the messages that name it show where it stood.
constexpr char NO_SUCH_CHARACTER = '?';

// The names the page knows the session's ends by.
std::string_view endName(SessionEnd end) {
  switch (end) {
    case SessionEnd::Unfinished:
      return "";
    case SessionEnd::Declined:
      return "declined";
    case SessionEnd::NotFound:
      return "notFound";
    case SessionEnd::Patched:
      return "patched";
    case SessionEnd::PatchKept:
      return "patchKept";
    case SessionEnd::PatchRemoved:
      return "patchRemoved";
    case SessionEnd::RemovalUnconfirmed:
      return "removalUnconfirmed";
    case SessionEnd::WrongVersion:
      return "wrongVersion";
  }
  return "";
}

}  // namespace

Text WebFrameHost::commandTail() {
  const int length = pageCommandTail(nullptr, 0);
  std::u32string field(static_cast<std::size_t>(length), U'\0');
  pageCommandTail(field.data(), length);
  return pcTextOf(field, NO_SUCH_CHARACTER);
}

void WebFrameHost::tellEnd(int exitStatus, SessionEnd session, MessageCode reported) {
  const std::u32string name = pageTextOf(endName(session));
  const std::u32string error =
      reported == 0 ? std::u32string() : pageTextOf(lookupMessage(errorMessage(reported)));
  const int number = reported <= 0xFF ? reported : 0;
  pageTellEnd(exitStatus, name.data(), static_cast<int>(name.size()), number, error.data(),
              static_cast<int>(error.size()));
}

}  // namespace korvalix
