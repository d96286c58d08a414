// The history task's settings defaults for open water and ice, their priorities, and the
// depth unit of the sonar views.
#include "sonarview/s_historyitems.h"

#include <gtest/gtest.h>

#include "sonarview/s_sonarwindow.h"
#include "sonarview/sonar_test_fixture.h"
#include "system/h_database.h"
#include "util/u_convert.h"

namespace {

// Runs the settings defaults into the database and reads them back by item id, so each check sees
// what other database readers would get. The tests fix three things: which values depend on ice,
// when an already stored value beats a default, and how the depth unit drives the shared
// SonarViewInfo. The static helpers fetch one item of a given type, and a failed fetch is recorded
// as a test failure without ending the test.
class HistoryItems : public SonarTest {
 protected:
  static U32 U(FOURCHARID id) {
    // Start value that matches no expected default, so an item that was not fetched also fails the
    // comparison in the caller.
    U32 u = 0xDEAD;
    EXPECT_TRUE(H_DATABASE_bFetchU32(id, &u, nullptr, nullptr));
    return u;
  }
  static BOOLEAN B(FOURCHARID id) {
    // 2 is neither TRUE nor FALSE, so an unfetched flag cannot pass for either.
    BOOLEAN b = 2;
    EXPECT_TRUE(H_DATABASE_bFetchBoolean(id, &b, nullptr, nullptr));
    return b;
  }
  static float F(FOURCHARID id) {
    float f = -1;
    EXPECT_TRUE(H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr));
    return f;
  }
};

}  // namespace

TEST_F(HistoryItems, OpenWaterAndIceDefaults) {
  struct Case {
    BOOLEAN bIce;
    U32 sspl, sbak;
    BOOLEAN svso, sv14, sv13, svsv;
    float sfrt, szrt;
  } const cases[] = {
      {FALSE, 3, 10, TRUE, FALSE, TRUE, TRUE, 0.0f, 0.0f},
      {TRUE, 10, 7, FALSE, TRUE, TRUE, FALSE, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bIce);
    // The first argument forces the defaults over stored values. The second pass needs it: without
    // it the open-water 3 in 'SSPL' would survive and the ice value 10 would not appear.
    S_HISTORYITEMS_vWriteDefaults(TRUE, c.bIce);
    EXPECT_EQ(U(FCID_SSPL), c.sspl);
    EXPECT_EQ(U(FCID_SBAK), c.sbak);
    EXPECT_EQ(B(FCID_SVSO), c.svso);
    EXPECT_EQ(B(FCID_SV14), c.sv14);
    EXPECT_EQ(B(FCID_SV13), c.sv13);
    EXPECT_EQ(B(FCID_SVSV), c.svsv);
    EXPECT_EQ(F(FCID_SFRT), c.sfrt);
    EXPECT_EQ(F(FCID_SZRT), c.szrt);
    EXPECT_EQ(U(FCID_SSWV), 3u);
    EXPECT_EQ(U(FCID_SUDP), static_cast<U32>(U_FEET));
    EXPECT_EQ(U(FCID_SSZW), 320u);
    EXPECT_FLOAT_EQ(F(FCID_CSPD), 30.0f);
  }
}

TEST_F(HistoryItems, StoredValuesSurviveAStartButNotAFactoryReset) {
  H_DATABASE_bUpdateValueU32(FCID_SSZL, 2, 2);
  S_HISTORYITEMS_vWriteDefaults(FALSE, FALSE);
  EXPECT_EQ(U(FCID_SSZL), 2u);
  S_HISTORYITEMS_vWriteDefaults(TRUE, FALSE);
  EXPECT_EQ(U(FCID_SSZL), 0u);
}

TEST_F(HistoryItems, WeakItemsYieldToAnyWriter) {
  // Lower priority numbers are stronger, so 15 is the narrowest margin that still beats a default
  // written at 16.
  H_DATABASE_bUpdateValueU32(FCID_SSWA, 1, 15);
  S_HISTORYITEMS_vWriteDefaults(TRUE, FALSE);
  EXPECT_EQ(U(FCID_SSWA), 1u);  // written at 16: any stored value wins, even a factory reset's
  EXPECT_EQ(B(FCID_SSEN), TRUE);
}

TEST_F(HistoryItems, ShopDemoLeavesTheBacklightAlone) {
  // Must be stored before the defaults are written, because that call decides whether to write
  // 'SBAK'.
  H_DATABASE_bUpdateValueU32(FCID_CCST, 6, 2);
  S_HISTORYITEMS_vWriteDefaults(TRUE, FALSE);
  U32 u = 0;
  // The fetch itself has to fail: the item has no value at all, rather than a value of 0.
  EXPECT_FALSE(H_DATABASE_bFetchU32(FCID_SBAK, &u, nullptr, nullptr));
}

TEST_F(HistoryItems, OtherModelsStartWithMetricRanges) {
  S_HISTORYITEMS_vWriteDefaults(TRUE, FALSE);  // no 'SMDL': not a domestic model
  EXPECT_FLOAT_EQ(F(FCID_SSBR), 5.0f);
  EXPECT_FLOAT_EQ(F(FCID_SSSR), 30.0f);
  EXPECT_FLOAT_EQ(F(FCID_SSDR), 30.0f);
  EXPECT_FLOAT_EQ(SonarViewInfo.fBottomRange, 5.0f);
  EXPECT_EQ(SonarViewInfo.u32DepthLines, 3u);
  EXPECT_EQ(SonarViewInfo.eQuadLayout, QUAD_LAYOUT_HORIZONTAL);
}

TEST_F(HistoryItems, DepthUnitsAndTheSmallestRangeGap) {
  struct Case {
    U32 unit;
    UNIT_TYPE want;
    double gapInUnit;
  } const cases[] = {
      {U_METRES, U_METRES, 3}, {U_FEET, U_FEET, 10}, {U_FATHOMS, U_FATHOMS, 2}, {99, U_FEET, 10}, {0, U_FEET, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    // Stored first so the last check can show the rewrite: 99 goes in and U_FEET comes out.
    H_DATABASE_bUpdateValueU32(FCID_SUDP, c.unit, 2);
    S_HISTORYITEMS_vApplyDepthUnits(c.unit);
    EXPECT_EQ(SonarViewInfo.unitsDepth, c.want);
    // Converted with the expected unit, not the one passed in, so 99 and 0 must both give the gap
    // of 10 feet.
    EXPECT_FLOAT_EQ(SonarViewInfo.fMinDepthRangeDifference,
                    static_cast<float>(dConvertToInternal(c.gapInUnit, D_DEPTH, c.want)));
    EXPECT_EQ(U(FCID_SUDP), static_cast<U32>(c.want));  // a bad unit is rewritten as feet
  }
}

// The "Views" tab names each view by its view-enable item's label: none may be nameless.
TEST_F(HistoryItems, ViewEnableItemsCarryTheViewsName) {
  S_HISTORYITEMS_vWriteDefaults(TRUE, FALSE);
  struct Case {
    // Labels need not be unique: two ids here share "Split Sonar View".
    FOURCHARID id;
    const char* english;
  } const cases[] = {{FCID_SVSS, "Split Sonar View"}, {FCID_SV16, "Split Sonar View"}, {FCID_SVSO, "Sonar View"},
                     {FCID_SV2D, "Down/Sonar Combo View"}, {FCID_SV18, "Chart/Flasher View"}};
  for (const Case& c : cases) {
    DB_DATA_TYPE v{};
    DB_ATTRIBUTES a{};
    ASSERT_TRUE(H_DATABASE_bFetch(c.id, &v, nullptr, &a));
    // Fatal, since the next line reads the first entry of this array.
    ASSERT_NE(a.ppcText, nullptr) << c.english;
    EXPECT_STREQ(a.ppcText[0], c.english);
  }
  U32 n = 0;
  const HISTORY_ITEM* p = S_HISTORYITEMS_pViewEnableItems(&n);
  for (U32 i = 0; i < n; ++i) EXPECT_NE(p[i].ppcLabel, nullptr) << i;
}
