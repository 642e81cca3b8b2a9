/*
 * Checks the text that reportLine makes from an error and a code address, with and without the
 * location part.
 */
#include "services/frame/report.h"

#include <gtest/gtest.h>

#include "services/frame/messages.h"
#include "services/run_error.h"
#include "support/dialogue.h"

namespace korvalix {
namespace {

TEST(ReportLine, NamesTheErrorAndWhereTheSessionWas) {
  EXPECT_EQ(reportLine(RunError(FILE_NOT_FOUND), CodeAddress{0x1000, 0x016D}),
            testing::reportLine("File not found", "1000:016D"));
  EXPECT_EQ(reportLine(RunError(DISK_FULL), CodeAddress{0x1000, 0x0024}),
            testing::reportLine("Disk full", "1000:0024"));
  // An error number without a text of its own still gets a full report with its location.
  EXPECT_EQ(reportLine(RunError(200), CodeAddress{0x1000, 0x0327}),
            testing::reportLine("Unprintable error", "1000:0327"));
}

TEST(ReportLine, AFatalMemoryErrorHasNoLocation) {
  // An address is passed here too; the error alone decides that it is left out.
  EXPECT_EQ(reportLine(RunError(FAR_HEAP_CORRUPT), CodeAddress{0x1000, 0x0193}),
            "Far heap corrupt");
}

}  // namespace
}  // namespace korvalix
