// Raising by a C++ exception: every host that has them (Linux, Windows, the browser).
#include <new>

#include "services/run_error.h"

namespace korvalix {

void raiseRunError(const RunError& error) { throw error; }

bool trapRunError(void (*body)(void*), void* context, RunError& caught) {
  try {
    body(context);
    return true;
  } catch (const RunError& error) {
    caught = error;
  } catch (const std::bad_alloc&) {
    caught = RunError(OUT_OF_STRING_SPACE);
  }
  return false;
}

}  // namespace korvalix
