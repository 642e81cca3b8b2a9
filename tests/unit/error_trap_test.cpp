#include "patcher/error_trap.h"

#include <gtest/gtest.h>

#include <string>

#include "services/frame/messages.h"

namespace korvalix {
namespace {

// What a guarded run did: the steps in order, and the error that went on outward, if any.
struct GuardedRun {
  std::string steps;
  MessageCode escaped = 0;
  bool bodyFinished = false;
};

// The body takes a step, raises `bodyError` (none when 0) and takes another; the handler takes
// its step and raises `handlerError` on its first run only.
GuardedRun guard(ErrorTrap& trap, MessageCode bodyError, MessageCode handlerError = 0) {
  GuardedRun run;
  int handlerRuns = 0;
  RunError escaped;
  const bool returned = trapRunError(
      [&] {
        run.bodyFinished = trap.guard(
            [&] {
              run.steps += 'b';
              if (bodyError != 0) raiseRunError(bodyError);
              run.steps += 'B';
            },
            [&] {
              run.steps += trap.isSet() && trap.handlerRunning() ? 'h' : '?';
              if (handlerError != 0 && ++handlerRuns == 1) raiseRunError(handlerError);
            });
      },
      escaped);
  if (!returned) run.escaped = escaped.code();
  EXPECT_FALSE(trap.isSet());
  EXPECT_FALSE(trap.handlerRunning());
  return run;
}

TEST(ErrorTrap, AnOrdinaryErrorInTheBodyRunsTheHandlerInsteadOfTheRest) {
  const Trapping on{true};
  ErrorTrap trap(on);
  const GuardedRun quiet = guard(trap, 0);
  EXPECT_EQ(quiet.steps, "bB");
  EXPECT_TRUE(quiet.bodyFinished);
  for (MessageCode ordinary : {MessageCode{1}, FILE_NOT_FOUND, MessageCode{255}}) {
    const GuardedRun taken = guard(trap, ordinary);
    EXPECT_EQ(taken.steps, "bh") << ordinary;
    EXPECT_EQ(taken.escaped, 0) << ordinary;
    EXPECT_FALSE(taken.bodyFinished);
  }
}

TEST(ErrorTrap, TakesNothingWhileItsHandlerRuns) {
  const Trapping on{true};
  ErrorTrap trap(on);
  const GuardedRun run = guard(trap, FILE_NOT_FOUND, DEVICE_IO_ERROR);
  EXPECT_EQ(run.steps, "bh");  // the handler ran once, and its error went on outward
  EXPECT_EQ(run.escaped, DEVICE_IO_ERROR);
}

TEST(ErrorTrap, NeverTakesAFatalErrorNorAnyWhileTrappingIsOff) {
  const Trapping on{true};
  ErrorTrap trap(on);
  const GuardedRun fatal = guard(trap, FAR_HEAP_CORRUPT);
  EXPECT_EQ(fatal.steps, "b");
  EXPECT_EQ(fatal.escaped, FAR_HEAP_CORRUPT);

  const Trapping off{false};
  ErrorTrap idle(off);
  const GuardedRun ordinary = guard(idle, FILE_NOT_FOUND);
  EXPECT_EQ(ordinary.steps, "b");
  EXPECT_EQ(ordinary.escaped, FILE_NOT_FOUND);
}

TEST(ErrorTrap, IsSetOnlyWhileItGuards) {
  const Trapping on{true};
  ErrorTrap trap(on);
  EXPECT_FALSE(trap.takes(RunError(FILE_NOT_FOUND)));
  bool takenInside = false;
  trap.guard([&] { takenInside = trap.takes(RunError(FILE_NOT_FOUND)); }, [] {});
  EXPECT_TRUE(takenInside);
  EXPECT_FALSE(trap.takes(RunError(FILE_NOT_FOUND)));
}

}  // namespace
}  // namespace korvalix
