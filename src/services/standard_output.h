#pragma once

namespace korvalix {

// One byte to the process's standard output, as it is; whether it got there is not looked at.
// The console's stream route and the frame's direct output both write this way.
void writeStandardOutput(char byte);

}  // namespace korvalix
