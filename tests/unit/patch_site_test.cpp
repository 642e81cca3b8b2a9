#include "patcher/patch_site.h"

#include <gtest/gtest.h>

#include <string>

#include "support/game_files.h"

namespace korvalix {
namespace {

using testing::ANOTHER_VERSION;
using testing::PATCHED;
using testing::UNPATCHED;

// Read where the program reads (PATCH_POSITION counts from 1), a game file of the fixture's
// shows the code that the fixture put at its site, and writing the fix over the game's code, or
// the code back over the fix, makes the one file of the other byte for byte.
TEST(PatchSite, IsWhereTheGameFileHoldsTheCode) {
  const std::string unpatched = testing::gameWithSite(UNPATCHED);
  const std::string patched = testing::gameWithSite(PATCHED);
  const auto site = [](const std::string& file) {
    return file.substr(PATCH_POSITION - 1, SITE_LENGTH);
  };
  EXPECT_EQ(classifySite(site(unpatched)), SiteState::Unpatched);
  EXPECT_EQ(classifySite(site(patched)), SiteState::Patched);
  EXPECT_EQ(classifySite(site(testing::gameWithSite(ANOTHER_VERSION))), SiteState::Foreign);
  std::string file = unpatched;
  file.replace(PATCH_POSITION - 1, SITE_LENGTH, PATCHED_BYTES);
  EXPECT_EQ(file, patched);
  file.replace(PATCH_POSITION - 1, SITE_LENGTH, UNPATCHED_BYTES);
  EXPECT_EQ(file, unpatched);
}

TEST(PatchSite, ClassifiesByExactBytesOnly) {
  EXPECT_EQ(classifySite(UNPATCHED), SiteState::Unpatched);
  EXPECT_EQ(classifySite(PATCHED), SiteState::Patched);
  EXPECT_EQ(classifySite(ANOTHER_VERSION), SiteState::Foreign);
  EXPECT_EQ(classifySite(UNPATCHED.substr(0, 4)), SiteState::Foreign);  // the length counts too
  // Zeros or blanks of the right length match neither pattern, so an unfilled buffer is not taken
  // for a known site.
  EXPECT_EQ(classifySite(std::string(5, '\0')), SiteState::Foreign);
  EXPECT_EQ(classifySite("     "), SiteState::Foreign);
}

}  // namespace
}  // namespace korvalix
