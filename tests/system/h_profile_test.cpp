// Settings profiles: storage ids, load over stored settings, switching, menu and non-menu
// saves, restore and reset, on an empty data store.
#include "system/h_profile.h"

#include <gtest/gtest.h>

#include "system/task_layer_env.h"

namespace {

DB_DATA_TYPE Value(U32 u32) {
  DB_DATA_TYPE v{};
  v.u32Val = u32;
  return v;
}

U32 Setting(FOURCHARID id, U32 u32Missing = 0xDEAD) {
  U32 u32 = u32Missing;
  H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
  return u32;
}

class Profiles : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    H_PROFILE_vResetForTests();
  }
};

TEST_F(Profiles, StorageIdsOfChartAndSonarRows) {
  EXPECT_EQ(H_PROFILE_fcidChartStorage(0, 0), FOURCHARID_MAKE("S101"));
  EXPECT_EQ(H_PROFILE_fcidChartStorage(1, 19), FOURCHARID_MAKE("S220"));
  const struct {
    U32 u32Row;
    FOURCHARID id;
  } sonar[] = {{0, FOURCHARID_MAKE("S121")}, {3, FOURCHARID_MAKE("S124")}, {4, FOURCHARID_MAKE("S158")},
               {5, FOURCHARID_MAKE("S159")}, {6, FOURCHARID_MAKE("S125")}, {26, FOURCHARID_MAKE("S145")},
               {27, FOURCHARID_MAKE("S147")}, {28, FOURCHARID_MAKE("S149")}, {36, FOURCHARID_MAKE("S157")}};
  for (const auto& c : sonar) EXPECT_EQ(H_PROFILE_fcidSonarStorage(0, c.u32Row), c.id) << c.u32Row;
  EXPECT_EQ(H_PROFILE_fcidSonarStorage(2, 36), FOURCHARID_MAKE("S357"));
}

TEST_F(Profiles, NothingWorksBeforeALoadAndAnEmptyLoadGivesTheDefaults) {
  EXPECT_FALSE(H_PROFILE_bUpdateChartMenuSetting(1));
  EXPECT_FALSE(H_PROFILE_bSaveSonarNonMenuSetting(FCID_SSWA, Value(1)));
  EXPECT_FALSE(H_PROFILE_bSaveChartMenuSetting(MENU_AUTO_ZOOM, Value(1)));
  EXPECT_FALSE(H_PROFILE_bRestoreSonarMenuSetting());

  ASSERT_TRUE(H_PROFILE_bLoadChartProfile(nullptr));
  ASSERT_TRUE(H_PROFILE_bLoadSonarProfile(nullptr));
  for (U32 p = 0; p < 3; ++p) {
    for (U32 row = 0; row < CHART_PROFILE_ROWS; ++row)
      EXPECT_EQ(H_PROFILE_ChartValue(p, row).u32Val, H_PROFILE_ChartValue(3, row).u32Val);
    for (U32 row = 0; row < SONAR_PROFILE_ROWS; ++row) EXPECT_EQ(H_PROFILE_SonarValue(p, row).u32Val, 0u);
  }
  EXPECT_EQ(H_PROFILE_ChartValue(0, 8).u32Val, 0xFFFFFFFFu);  // SLAY
  EXPECT_EQ(H_PROFILE_ChartValue(2, 19).u32Val, 2u);          // SNOS
  // Switching to the current profile (0) writes nothing.
  H_DATABASE_bUpdateValueU32(FCID_SNWD, 99, P_NORMAL);
  EXPECT_TRUE(H_PROFILE_bUpdateChartMenuSetting(0));
  EXPECT_EQ(Setting(FCID_SNWD), 99u);
  EXPECT_EQ(Setting(FCID_SCTC), 0xDEADu);
}

TEST_F(Profiles, LoadSwitchSaveAndRestore) {
  H_DATABASE_bUpdateValueU32(FOURCHARID_MAKE("S205"), 7, P_NORMAL);  // profile 2, SCTC
  H_DATABASE_bUpdateValueU32(FOURCHARID_MAKE("S110"), 3, P_NORMAL);  // profile 1, SCOR
  H_DATABASE_bUpdateValueU32(FCID_SUPC, 0, P_NORMAL);
  ASSERT_TRUE(H_PROFILE_bLoadChartProfile(nullptr));
  EXPECT_EQ(H_PROFILE_ChartValue(1, 4).u32Val, 7u);
  EXPECT_EQ(H_PROFILE_ChartValue(0, 9).u32Val, 3u);
  EXPECT_FALSE(H_PROFILE_bUpdateChartMenuSetting(3));

  // Switching writes only the rows that differ, and records the new current profile.
  EXPECT_TRUE(H_PROFILE_bUpdateChartMenuSetting(1));
  EXPECT_EQ(Setting(FCID_SCTC), 7u);
  EXPECT_EQ(Setting(FCID_SCOR), 0u);
  EXPECT_EQ(Setting(FCID_SNWD), 0xDEADu);
  EXPECT_EQ(Setting(FCID_SUPC), 1u);

  // A menu edit lands in the current profile's row; an unknown menu item is refused.
  EXPECT_TRUE(H_PROFILE_bSaveChartMenuSetting(MENU_AUTO_ZOOM, Value(5)));
  EXPECT_EQ(H_PROFILE_ChartValue(1, 6).u32Val, 5u);
  EXPECT_FALSE(H_PROFILE_bSaveChartMenuSetting(MENU_TONE_MODE, Value(5)));
  EXPECT_TRUE(H_PROFILE_bSaveChartNonMenuSetting(FCID_SLAY, Value(12)));
  EXPECT_TRUE(H_PROFILE_bSaveChartNonMenuSetting(FCID_SNWD, Value(12)));  // ignored
  EXPECT_EQ(H_PROFILE_ChartValue(1, 8).u32Val, 12u);
  EXPECT_EQ(H_PROFILE_ChartValue(1, 0).u32Val, 0u);

  ASSERT_TRUE(H_PROFILE_bSaveChartProfile(nullptr));
  EXPECT_EQ(Setting(FOURCHARID_MAKE("S207")), 5u);
  EXPECT_EQ(Setting(FOURCHARID_MAKE("S209")), 12u);
  EXPECT_EQ(Setting(FOURCHARID_MAKE("S320")), 2u);

  // Restore writes the rows of the current profile that differ from the default.
  EXPECT_TRUE(H_PROFILE_bRestoreChartMenuSetting());
  EXPECT_EQ(Setting(FCID_SAZM), 5u);
  EXPECT_EQ(Setting(FCID_SLAY), 12u);
  EXPECT_EQ(Setting(FCID_SNOS), 0xDEADu);

  ASSERT_TRUE(H_PROFILE_bResetChartMenuSetting());
  EXPECT_EQ(H_PROFILE_ChartValue(1, 6).u32Val, 0u);
}

TEST_F(Profiles, SonarMenuAndNonMenuRows) {
  H_DATABASE_bUpdateValueU32(FCID_SUPS, 2, P_NORMAL);
  ASSERT_TRUE(H_PROFILE_bLoadSonarProfile(nullptr));
  EXPECT_TRUE(H_PROFILE_bSaveSonarMenuSetting(MENU_SONAR_TVG_SELECT, Value(4)));
  EXPECT_EQ(H_PROFILE_SonarValue(2, 0).u32Val, 4u);
  // The colours item names SSSC first: the first SSSC row (23) takes it.
  EXPECT_TRUE(H_PROFILE_bSaveSonarMenuSetting(MENU_SIDE_VIEW_SONAR_COLORS, Value(6)));
  EXPECT_EQ(H_PROFILE_SonarValue(2, 23).u32Val, 6u);
  EXPECT_EQ(H_PROFILE_SonarValue(2, 28).u32Val, 0u);
  EXPECT_FALSE(H_PROFILE_bSaveSonarMenuSetting(MENU_AUTO_ZOOM, Value(6)));
  // Non-menu settings: SSSC goes to its second row; ids off the list are ignored.
  EXPECT_TRUE(H_PROFILE_bSaveSonarNonMenuSetting(FCID_SSSC, Value(8)));
  EXPECT_TRUE(H_PROFILE_bSaveSonarNonMenuSetting(FCID_SSWA, Value(1)));
  EXPECT_TRUE(H_PROFILE_bSaveSonarNonMenuSetting(FCID_STVG, Value(9)));
  EXPECT_EQ(H_PROFILE_SonarValue(2, 28).u32Val, 8u);
  EXPECT_EQ(H_PROFILE_SonarValue(2, 5).u32Val, 1u);
  EXPECT_EQ(H_PROFILE_SonarValue(2, 0).u32Val, 4u);

  // The default follows the store's current values when asked.
  H_DATABASE_bUpdateValueU32(FCID_SSBR, 33, P_NORMAL);
  H_PROFILE_vSetSonarDefaultValue();
  EXPECT_EQ(H_PROFILE_SonarValue(3, 36).u32Val, 33u);
  H_DATABASE_bUpdateValueU32(FCID_SCTC, 44, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SCOR, 45, P_NORMAL);
  H_PROFILE_vSetChartLayerDefaultValue();
  EXPECT_EQ(H_PROFILE_ChartValue(3, 4).u32Val, 44u);
  EXPECT_EQ(H_PROFILE_ChartValue(3, 9).u32Val, 0u);
  H_PROFILE_vSetChartDefaultValue();
  EXPECT_EQ(H_PROFILE_ChartValue(3, 9).u32Val, 45u);
}

}  // namespace
