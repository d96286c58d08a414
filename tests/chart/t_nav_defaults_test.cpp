// Navigation defaults at the first start, with stored settings, after a factory reset and
// after an ice-mode change, and the writer priorities they are written at.
#include "lang_messages.h"
#include "nav_task_fixture.h"
#include "system/model.h"

namespace {

// A write at priority 14 takes over a default written at 15, not a value written at 2.
bool WrittenWeakly(FOURCHARID id) {
  DB_DATA_TYPE v{};
  H_DATABASE_bFetch(id, &v, nullptr, nullptr);
  v.u32Val ^= 1;  // another value, so that the result tells whether the write took
  return H_DATABASE_bUpdateValue(id, v, P_NVR) == FALSE;
}

TEST_F(NavTask, FirstStartWritesTheDefaultsWeakly) {
  // Distances in feet on domestic models and in metres elsewhere, stored in metres.
  const bool bDomestic = MODEL_bDomesticModel() != FALSE;
  EXPECT_NEAR(FloatItem(FCID_SNTD), bDomestic ? 16 * 0.3048f : 5.0f, 1e-3);
  EXPECT_NEAR(FloatItem(FCID_SNAO), bDomestic ? 300 * 0.3048f : 100.0f, 1e-3);
  EXPECT_NEAR(FloatItem(FCID_SNAA), bDomestic ? 150 * 0.3048f : 50.0f, 1e-3);
  EXPECT_EQ(S32Item(FCID_SNTI), 1);
  EXPECT_EQ(U32Item(FCID_SIPF), 6u);
  EXPECT_EQ(S32Item(FCID_SLTZ), -300);
  EXPECT_EQ(U32Item(FCID_ITWP), NAV_ID_NONE);
  EXPECT_EQ(U32Item(FCID_SNCC), 9u);
  EXPECT_EQ(S32Item(FCID_SZCO), 40);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_SVNA, FALSE), TRUE);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_SV17, TRUE), FALSE);
  EXPECT_EQ(S32Item(FCID_SNLT), 2944465);
  EXPECT_EQ(S32Item(FCID_SNLN), -8930670);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_CTRE, FALSE), TRUE);
  EXPECT_FALSE(H_DATABASE_bFetch(FCID_SWDI, nullptr, nullptr, nullptr)) << "written only when forced";
  for (FOURCHARID id : {FCID_SNTD, FCID_SNTI, FCID_SIPF, FCID_SVNA, FCID_SNLT, FCID_INCN}) {
    EXPECT_TRUE(WrittenWeakly(id)) << std::hex << id;
  }
  // Missing at the start: written at priority 2.
  for (FOURCHARID id : {FCID_SVOS, FCID_SAZM, FCID_SARS}) EXPECT_FALSE(WrittenWeakly(id)) << std::hex << id;
}

// Settings loaded from the settings file (priority 2) before the task starts.
class NavTaskStoredSettings : public NavTask {
 protected:
  void BeforeStart() override {
    H_DATABASE_bUpdateEverythingS32(FCID_SNTI, 30, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_SIPF, 7, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingBoolean(FCID_SAZM, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(FCID_SNLT, 123456, P_NORMAL, D_POSITION_LAT_MM, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingBoolean(FCID_SVC1, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
};

// Each view flag carries the message that names its view (its Views row, its name for the
// keyboard script); a flag loaded from the settings file without one gets it as well.
TEST_F(NavTaskStoredSettings, EveryViewFlagNamesItsView) {
  const struct {
    FOURCHARID id;
    const char* const* pName;
  } kFlags[] = {{FCID_SVNA, Chart_View},
                {FCID_SV17, Chart_View},
                {FCID_SVHI, Birds_Eye_View},
                {FCID_SVCB, Chart_Birds_Eye_Combo_View},
                {FCID_SVCC, Chart_Chart_Combo_View},
                {FCID_SV20, Chart_Chart_Combo_View},
                {FCID_SVCO, Chart_Sonar_Combo_View},
                {FCID_SV19, Chart_Sonar_Combo_View},
                {FCID_SVCQ, Chart_Down_Combo_View},
                {FCID_SVC1, Chart_Sonar_Down_Combo_View},
                {FCID_SVIC, Chart_Instrument_View},
                {FCID_SVI2, Chart_Birds_Eye_Instrument_View}};
  for (const auto& f : kFlags) {
    DB_ATTRIBUTES a{};
    ASSERT_TRUE(H_DATABASE_bFetch(f.id, nullptr, nullptr, &a)) << std::hex << f.id;
    EXPECT_EQ(a.ppcText, f.pName) << std::hex << f.id;
  }
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_SVC1, FALSE), TRUE) << "the stored value stays";
}

TEST_F(NavTaskStoredSettings, StoredValuesWinAndAFactoryResetRewritesThem) {
  EXPECT_EQ(S32Item(FCID_SNTI), 30);
  EXPECT_EQ(U32Item(FCID_SIPF), 7u);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_SAZM, FALSE), TRUE) << "a valid SAZM is kept";
  EXPECT_EQ(S32Item(FCID_SNLT), 123456);

  Send(CMD_ID_RESET_POS);
  EXPECT_EQ(S32Item(FCID_SNTI), 1);
  EXPECT_EQ(U32Item(FCID_SIPF), 6u);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_SAZM, TRUE), FALSE);
  EXPECT_EQ(S32Item(FCID_SNLT), 2944465);
  EXPECT_EQ(U32Item(FCID_SWDI), 0u);
  for (FOURCHARID id : {FCID_SNTI, FCID_SIPF, FCID_SNLT, FCID_SWDI}) EXPECT_FALSE(WrittenWeakly(id)) << std::hex << id;
  EXPECT_TRUE(WrittenWeakly(FCID_INCN)) << "the popup chart's scale is always a weak default";
}

TEST_F(NavTask, AFactoryResetEndsNavigationWithoutAQuestion) {
  Gps(5000, 5000);
  for (S32 dx : {1000, 2000, 3000}) ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(AddWaypoint(5000 + dx, 6000)));
  ASSERT_EQ(T_NAV_pGetCurrentRoute()->nCount, 4u);
  Send(CMD_ID_RESET_POS);
  EXPECT_EQ(U32Item(FCID_INIP), 0u);
  EXPECT_EQ(T_NAV_pGetCurrentRoute()->nCount, 0u);
}

TEST_F(NavTask, AnIceModeChangeResetsTheSettingsAndTheViews) {
  H_DATABASE_bUpdateValueS32(FCID_SNTI, 60, P_NORMAL);
  H_DATABASE_bUpdateEverythingBoolean(FCID_SICE, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Sync();
  EXPECT_EQ(S32Item(FCID_SNTI), 1);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_SVNA, TRUE), FALSE);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_SV17, FALSE), TRUE);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_SV19, FALSE), TRUE);
  EXPECT_EQ(U32Item(FCID_SWDI), 82u);
  EXPECT_EQ(S32Item(FCID_SNLT), 5796519) << "the ice start point of the demo boat";
  EXPECT_FALSE(WrittenWeakly(FCID_SV17));

  H_DATABASE_bUpdateValueBoolean(FCID_SICE, FALSE, P_NORMAL);
  Sync();
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_SVNA, FALSE), TRUE);
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_SV17, TRUE), FALSE);
  EXPECT_EQ(U32Item(FCID_SWDI), 0u);
}

// In the shop demo a factory reset keeps the stored start point of the demo boat.
class NavTaskDemoStartPoint : public NavTaskStoredSettings {
 protected:
  void BeforeStart() override {
    NavTaskStoredSettings::BeforeStart();
    SetRunState(STATE_DEMO);
  }
};

TEST_F(NavTaskDemoStartPoint, AFactoryResetKeepsTheStoredStartPoint) {
  Send(CMD_ID_RESET_POS);
  EXPECT_EQ(S32Item(FCID_SNLT), 123456);
  EXPECT_EQ(S32Item(FCID_SNTI), 1);
}

}  // namespace
