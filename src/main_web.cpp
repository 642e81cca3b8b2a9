#include "services/frame/frame.h"

// The page's entry: one run of the program on the page's screen, keyboard and folder, giving
// the exit status. The page calls it once for each run, on a fresh instance.
extern "C" int korvalixRun() { return korvalix::runOnHost(0, nullptr); }
