/*
 * Ties the patcher's site constants to the values that the test game files are built with, then
 * checks that classifySite knows a site only by all its bytes.
 */
#include "patcher/patch_site.h"

#include <gtest/gtest.h>

#include <string>

#include "support/game_files.h"

namespace korvalix {
namespace {

using testing::ANOTHER_VERSION;
using testing::PATCHED;
using testing::UNPATCHED;

TEST(PatchSite, IsTheGamesFiveBytesAtOffset370160) {
  EXPECT_EQ(PATCH_POSITION, testing::SITE_OFFSET + 1);  // positions count from 1
  EXPECT_EQ(static_cast<std::size_t>(SITE_LENGTH), testing::SITE_SIZE);
  EXPECT_EQ(UNPATCHED_BYTES, UNPATCHED);
  EXPECT_EQ(PATCHED_BYTES, PATCHED);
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
