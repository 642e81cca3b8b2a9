#pragma once

namespace korvalix {

// The lowest descriptor above the standard ones (0, 1 and 2).
inline constexpr int FIRST_FREE_DESCRIPTOR = 3;

// The descriptor moved above the standard ones, the original let go of; -1 for -1, or when no
// such descriptor can be had (errno then says why). A standard handle that is closed would
// otherwise be the one the next open gets, and console text or keys would then meet whatever it
// opened.
int liftedAboveStandard(int descriptor);

}  // namespace korvalix
