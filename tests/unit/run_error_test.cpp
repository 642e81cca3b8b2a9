#include "services/run_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace korvalix {
namespace {

TEST(RunError, KeepsItsOwnCopyOfTheHostsWords) {
  char buffer[32] = "system error 5";
  const RunError error(PATH_FILE_ACCESS_ERROR, buffer);
  std::strcpy(buffer, "system error 32");  // the host's next failure
  EXPECT_STREQ(error.hostDetail(), "system error 5");
  EXPECT_EQ(RunError(DISK_FULL).hostDetail(), nullptr);
  // Words too long for the value are cut, never overrun.
  const std::string longWords(200, 'w');
  EXPECT_EQ(std::string(RunError(DISK_FULL, longWords.c_str()).hostDetail()),
            longWords.substr(0, HostDetail::CAPACITY));
}

TEST(RunError, OnlyNumbersFrom1To255AreOrdinary) {
  EXPECT_FALSE(RunError(0).isOrdinary());
  EXPECT_TRUE(RunError(1).isOrdinary());
  EXPECT_TRUE(RunError(255).isOrdinary());
  EXPECT_FALSE(RunError(0x9804).isOrdinary());
}

TEST(TrapRunError, GivesTheRaisedErrorAndAbandonsTheRest) {
  int steps = 0;
  RunError caught;
  EXPECT_TRUE(trapRunError([&] { ++steps; }, caught));
  EXPECT_FALSE(trapRunError(
      [&] {
        ++steps;
        raiseRunError(DISK_FULL, "no room");
        ++steps;  // never reached
      },
      caught));
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(caught.code(), DISK_FULL);
  EXPECT_STREQ(caught.hostDetail(), "no room");
}

TEST(TrapRunError, TheInnermostTrapTakesTheErrorAndAnOuterOneWhatItRaisesAgain) {
  RunError inner;
  RunError outer;
  const bool returned = trapRunError(
      [&] {
        if (!trapRunError([] { raiseRunError(FILE_NOT_FOUND); }, inner)) raiseRunError(inner);
      },
      outer);
  EXPECT_FALSE(returned);
  EXPECT_EQ(inner.code(), FILE_NOT_FOUND);
  EXPECT_EQ(outer.code(), FILE_NOT_FOUND);
}

TEST(TrapRunError, NoMemoryForATextIsOutOfStringSpace) {
  RunError caught;
  EXPECT_FALSE(trapRunError([] { throw std::bad_alloc(); }, caught));
  EXPECT_EQ(caught.code(), OUT_OF_STRING_SPACE);
}

}  // namespace
}  // namespace korvalix
