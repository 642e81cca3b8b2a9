#include "services/frame/messages.h"

#include <gtest/gtest.h>

#include "services/run_error.h"
#include "support/dialogue.h"

namespace korvalix {
namespace {

// The table holds the text of every error under its number; a code it lacks reads as 10FFh's.
TEST(MessageTable, GivesEveryErrorItsText) {
  for (const testing::ErrorText& given : testing::ERROR_TEXTS) {
    const auto number = static_cast<MessageCode>(given.number);
    const MessageCode code = number < 0x100 ? ORDINARY_GROUP | number : number;
    EXPECT_EQ(lookupMessage(code), given.text) << given.number;
  }

  const struct {
    MessageCode code;
    const char* text;
  } others[] = {{0x8007, testing::KEY_PROMPT.c_str()},
                {0x8008, " in "},
                {0x800A, "line "},
                {0x800B, "module "},
                {0x800C, " at address "},
                {0x9400, "No line number in "},
                {0x9AFF, "\r\nrun-time error "},
                {0x9A04, "R6004\r\n- DOS 2.10 or later required"},
                // Numbers that the table does not hold.
                {0x1001, "Unprintable error"},
                {0x1045, "Unprintable error"},
                {0x10FE, "Unprintable error"},
                {0x7777, "Unprintable error"}};
  for (const auto& given : others) EXPECT_EQ(lookupMessage(given.code), given.text) << given.code;
}

}  // namespace
}  // namespace korvalix
