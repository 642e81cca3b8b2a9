#pragma once

namespace korvalix::dos {

// Ends the program at once with status 255, the interrupt vectors and the break-checking
// setting that the start changed put back first: for a failure that nothing can take.
[[noreturn]] void abandonProgram();

}  // namespace korvalix::dos
