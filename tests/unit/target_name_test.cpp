#include "patcher/target_name.h"

#include <gtest/gtest.h>

#include "services/run_error.h"
#include "support/raised.h"

namespace korvalix {
namespace {

TEST(TargetName, IsTheTailAfterItsBlanksUpToCrOrNul) {
  const struct {
    Text tail;
    Text name;
  } cases[] = {{"", ""},
               {"   ", ""},
               {"   rr.exe", "RR.EXE"},
               {" my game.exe ", "MY GAME.EXE "},
               {" c:\\games\\rr\\rr.exe", "C:\\GAMES\\RR\\RR.EXE"},
               {"\trr.exe", "\tRR.EXE"},
               {" rr.exe\rjunk", "RR.EXE"},
               {Text(" rr\0.exe", 8), "RR"},
               {" \xE9t\xE9", "\xE9T\xE9"}};
  for (const auto& given : cases) EXPECT_EQ(nameFromCommandTail(given.tail), given.name);
}

TEST(TargetName, ANameLongerThanATextIsOutOfStringSpace) {
  EXPECT_EQ(nameFromCommandTail(" " + Text(TEXT_MAX_LENGTH, 'a')).size(), TEXT_MAX_LENGTH);
  EXPECT_EQ(testing::raised([] { nameFromCommandTail(" " + Text(TEXT_MAX_LENGTH + 1, 'a')); }),
            OUT_OF_STRING_SPACE);
}

}  // namespace
}  // namespace korvalix
