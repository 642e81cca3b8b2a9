// What the program's start changes on the PC (the divide-error and overflow vectors, DOS's break
// checking) is as it was after every end: the normal one, and the one after a report.
#include <gtest/gtest.h>

#include "dos_machine.h"

namespace korvalix::testing {
namespace {

TEST(DosPlatform, TheStartsChangesArePutBackOnEveryEnd) {
  DosMachine machine;
  machine.put("NO.IN", "n");
  machine.put("NONE.IN", "");
  std::vector<std::string> lines = {"C:\\SETUP.COM B1", "C:\\DUMP.COM C:\\BEFORE.DAT"};
  struct Run {
    const char* keys;
    const char* status;
    const char* dump;
  };
  for (const Run& given :
       {Run{"NO.IN", "ENDED.TXT", "ENDED.DAT"}, Run{"NONE.IN", "REPORTED.TXT", "REPORTED.DAT"}}) {
    const std::vector<std::string> run = programLines("", given.keys, "OUT.TXT", "", given.status);
    lines.insert(lines.end(), run.begin(), run.end());
    lines.push_back(std::string("C:\\DUMP.COM C:\\") + given.dump);
  }
  machine.run(lines);
  const Screen before = readScreen(machine, "BEFORE.DAT");
  EXPECT_TRUE(before.breakChecking);
  for (const char* dump : {"ENDED.DAT", "REPORTED.DAT"}) {
    const Screen after = readScreen(machine, dump);
    EXPECT_EQ(after.faultVectors, before.faultVectors) << dump;
    EXPECT_TRUE(after.breakChecking) << dump;
  }
  EXPECT_EQ(noted(machine, "ENDED.TXT"), 0);
  EXPECT_EQ(noted(machine, "REPORTED.TXT"), 255);
}

}  // namespace
}  // namespace korvalix::testing
