// Raising by a long jump: DOS has no exceptions. Each running trap keeps a jump buffer of GCC's
// __builtin_setjmp on its own stack frame, the innermost first in a chain; a raise copies the
// error into that trap's record and jumps there. Nothing between the raise and the trap is
// unwound.
#include "dos/cxx_runtime_dos.h"
#include "services/run_error.h"

namespace korvalix {

namespace {

struct Trap {
  void* jump[5];
  Trap* outer;
  RunError* caught;
};

Trap* innermost = nullptr;

// The trap's own frame must stay where it is while the body runs: never inlined.
[[gnu::noinline]] bool runTrapped(void (*body)(void*), void* context, Trap& trap) {
  if (__builtin_setjmp(trap.jump) != 0) return false;
  innermost = &trap;
  body(context);
  innermost = trap.outer;
  return true;
}

}  // namespace

void raiseRunError(const RunError& error) {
  Trap* const trap = innermost;
  // Every raise of the program comes while the frame's trap runs; one outside all of them
  // has nowhere to go but the end.
  if (trap == nullptr) dos::abandonProgram();
  *trap->caught = error;
  innermost = trap->outer;
  __builtin_longjmp(trap->jump, 1);
}

bool trapRunError(void (*body)(void*), void* context, RunError& caught) {
  Trap trap{};
  trap.outer = innermost;
  trap.caught = &caught;
  return runTrapped(body, context, trap);
}

}  // namespace korvalix
