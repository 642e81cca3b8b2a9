#include "services/frame/messages.h"

#include <gtest/gtest.h>

namespace korvalix {
namespace {

TEST(MessageTable, GivesEachCodesTextAndUnprintableErrorForTheRest) {
  const struct {
    MessageCode code;
    const char* text;
  } cases[] = {{0x1035, "File not found"},
               {0x104B, "Path/File access error"},
               {0x103E, "Input past end of file"},
               {0x8007, "Hit any key to return to system"},
               {0x9400, "No line number in "},
               {0x9AFF, "\r\nrun-time error "},
               {0x9A04, "R6004\r\n- DOS 2.10 or later required"},
               {0x1001, "Unprintable error"},
               {0x10FE, "Unprintable error"},
               {0x7777, "Unprintable error"}};
  for (const auto& given : cases) EXPECT_EQ(lookupMessage(given.code), given.text) << given.code;
}

}  // namespace
}  // namespace korvalix
