#include <gtest/gtest.h>

#include "patcher/patch_site.h"
#include "patcher/target_name.h"
#include "services/frame/messages.h"
#include "services/frame/report.h"
#include "services/run_error.h"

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

TEST(ReportLine, NamesTheErrorAndWhereTheSessionWas) {
  EXPECT_EQ(reportLine(RunError(FILE_NOT_FOUND), CodeAddress{0x1000, 0x016D}),
            "File not found in line No line number in module TOLMAREK at address 1000:016D");
  EXPECT_EQ(reportLine(RunError(DISK_FULL), CodeAddress{0x1000, 0x0024}),
            "Disk full in line No line number in module TOLMAREK at address 1000:0024");
  EXPECT_EQ(reportLine(RunError(200), CodeAddress{0x1000, 0x0327}),
            "Unprintable error in line No line number in module TOLMAREK at address 1000:0327");
}

TEST(ReportLine, AFatalMemoryErrorHasNoLocation) {
  EXPECT_EQ(reportLine(RunError(FAR_HEAP_CORRUPT), CodeAddress{0x1000, 0x0193}),
            "Far heap corrupt");
}

TEST(PatchSite, ClassifiesByExactBytesOnly) {
  using namespace std::string_literals;
  EXPECT_EQ(classifySite("\x2D\xE8\x03\x00\x00"s), SiteState::Unpatched);
  EXPECT_EQ(classifySite("\xB8\x00\x00\x00\x00"s), SiteState::Patched);
  EXPECT_EQ(classifySite("\x2D\xE8\x03\x00\x01"s), SiteState::Foreign);
  EXPECT_EQ(classifySite("\x2D\xE8\x03\x00"s), SiteState::Foreign);  // the length counts too
  EXPECT_EQ(classifySite(std::string(5, '\0')), SiteState::Foreign);
  EXPECT_EQ(classifySite("     "), SiteState::Foreign);
}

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
  try {
    nameFromCommandTail(" " + Text(TEXT_MAX_LENGTH + 1, 'a'));
    FAIL();
  } catch (const RunError& error) {
    EXPECT_EQ(error.code(), OUT_OF_STRING_SPACE);
  }
}

}  // namespace
}  // namespace korvalix
