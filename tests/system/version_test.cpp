// Version record texts in both language modes, and the detection of a firmware change.

#include "system/version.h"

#include <gtest/gtest.h>

#include "system/task_layer_env.h"

#include <cstring>
#include <string>

#include "system/fourcharid.h"
#include "system/h_database.h"
#include "util/u_wstring.h"

namespace {

// Gives each test a freshly set up database, so a value is present only if the test itself stores
// it. The language mode is kept apart from the database and has to be refreshed after it, in that
// order.
class VersionTest : public ::testing::Test {
 protected:
  // The language mode of the empty store (an earlier test may have left a wide one).
  void SetUp() override {
    InitTaskLayerAndDatabase();
    U_WSTRING_vUpdateCurrentLanguage();
  }
};

TEST_F(VersionTest, RecordTexts) {
  VERSION_INFO* p = VERSION_pversion_infoGetCurrentVersion();
  EXPECT_STREQ(reinterpret_cast<char*>(p->version), "2.000");
  EXPECT_STREQ(reinterpret_cast<char*>(p->date), "Mar 13 2019");
  EXPECT_STREQ(reinterpret_cast<char*>(p->speed), "800Mhz");
  // Nothing has been stored under CREV yet, so the record shows dashes; once 7 is stored, a new
  // call gives "7".
  EXPECT_STREQ(reinterpret_cast<char*>(p->rev), "---");
  H_DATABASE_bUpdateValueU32(FCID_CREV, 7, P_NORMAL);
  p = VERSION_pversion_infoGetCurrentVersion();
  EXPECT_STREQ(reinterpret_cast<char*>(p->rev), "7");

  // In a wide language every field is UTF-16BE.
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_KOREAN, P_NORMAL);
  // Storing the language is not enough. The text mode changes with this call, and the record has
  // to be fetched again afterwards.
  U_WSTRING_vUpdateCurrentLanguage();
  p = VERSION_pversion_infoGetCurrentVersion();
  // The length is given because the text is full of zero bytes: six characters and the terminator,
  // two bytes each, make 14. The literal is split so that \0 does not absorb a following digit 0
  // into its octal escape.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p->speed), 14), std::string("\0" "8\0" "0\0" "0\0M\0h\0z\0\0", 14));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p->version), 12), std::string("\0" "2\0.\0" "0\0" "0\0" "0\0\0", 12));
}

// With no SFVR stored, the start counts as a version change, and the detection leaves 2000 behind,
// the number form of "2.000".
TEST_F(VersionTest, FirstStartOfANewUnit) {
  EXPECT_TRUE(VERSION_bDetectVersionChange());
  EXPECT_TRUE(VERSION_bIsVersionChanged());
  EXPECT_TRUE(VERSION_bIsUpgradingToGroupedWaypointManagement());
  U32 u32 = 0;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SFVR, &u32, nullptr, nullptr));
  EXPECT_EQ(u32, 2000u);
}

// The stored version equals the current one and both SAGS and SAGE are present, so neither a
// change nor an upgrade is reported.
TEST_F(VersionTest, RestartOnTheSameFirmware) {
  H_DATABASE_bUpdateValueU32(FCID_SFVR, 2000, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SAGS, 3, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SAGE, 3, P_NORMAL);
  EXPECT_FALSE(VERSION_bDetectVersionChange());
  EXPECT_FALSE(VERSION_bIsVersionChanged());
  EXPECT_FALSE(VERSION_bIsUpgradingToGroupedWaypointManagement());
}

// Here SAGS is left out. SAGE on its own, together with the older version 1990, still counts as an
// upgrade.
TEST_F(VersionTest, OlderFirmwareWithoutGroupsState) {
  H_DATABASE_bUpdateValueU32(FCID_SFVR, 1990, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SAGE, 3, P_NORMAL);
  EXPECT_TRUE(VERSION_bDetectVersionChange());
  EXPECT_TRUE(VERSION_bIsUpgradingToGroupedWaypointManagement());
}

}  // namespace
