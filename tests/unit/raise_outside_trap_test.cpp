// Raising by a long jump, as the DOS program does: a raise with no trap running has nowhere to
// go, and ends the program at once with status 255.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dos/cxx_runtime_dos.h"
#include "services/run_error.h"

namespace korvalix {

// This machine's stand-in for the DOS program's end: the status, and nothing else.
void dos::abandonProgram() { std::_Exit(255); }

namespace {

TEST(RaiseOutsideTrap, EndsTheProgramWithStatus255) {
  EXPECT_EXIT(raiseRunError(DISK_FULL), ::testing::ExitedWithCode(255), "");
}

TEST(RaiseOutsideTrap, AfterATrapHasReturnedNoTrapIsLeftRunning) {
  RunError caught;
  EXPECT_TRUE(trapRunError([] {}, caught));
  EXPECT_FALSE(trapRunError([] { raiseRunError(FILE_NOT_FOUND); }, caught));
  EXPECT_EXIT(raiseRunError(DISK_FULL), ::testing::ExitedWithCode(255), "");
}

}  // namespace
}  // namespace korvalix
