#pragma once

namespace korvalix::testing {

// Whether the system under the tests tells which session a terminal leads (tcgetsid). Without
// that the program never finds its terminal to be the process's own, and cannot ask it where
// the cursor stands while standard input is redirected. qemu-user 7.2 does not: its TIOCGSID
// hands no answer back.
bool tellsTerminalSession();

// Why a test that needs it is skipped.
inline const char* const NO_TERMINAL_SESSION =
    "this system does not tell a terminal's session (tcgetsid; qemu-user 7.2 hands back no "
    "answer to TIOCGSID)";

}  // namespace korvalix::testing
