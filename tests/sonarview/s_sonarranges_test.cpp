// Depth ranges of the sonar windows: automatic lower range, digits and samples, the zoom pane
// and the flankview panes.
#include "sonarview/s_sonarranges.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sonar/s_water.h"
#include "sonarview/s_sonaractions.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/sonar_test_fixture.h"
#include "sonarview/t_n_history.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "util/u_convert.h"

namespace {

float Feet(double f) { return static_cast<float>(dGenericConvert(f, U_FEET, U_METRES)); }

class SonarRanges : public SonarTest {
 protected:
  void SetUp() override {
    SonarTest::SetUp();
    SonarViewInfo.unitsDepth = U_FEET;
    SonarViewInfo.u32ZoomLevel = 0;
    SonarViewInfo.bBottomLockZoom = FALSE;
  }
  static void View(LAYER_ID view, U8 beamSelect = 1) {
    S_SONARWINDOW_vSetBeamSelect(beamSelect);
    S_SONARWINDOW_vSetCurrentView(view, SPLIT_FULL_WINDOW);
    vSetupSonarWindows();
  }
  static SONAR_WINDOW& W(int n) { return SonarViewInfo.Window[n]; }
  static void SetU32(FOURCHARID id, U32 v) { H_DATABASE_bUpdateEverythingU32(id, v, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE); }
  static void SetFloat(FOURCHARID id, float v) {
    H_DATABASE_bUpdateEverythingFloat(id, v, 2, D_DEPTH, nullptr, DB_NEVER_STALE);
  }
  static void W0(double upperFeet, double lowerFeet) {
    W(0).fUpperDisplayedMetres = Feet(upperFeet);
    W(0).fLowerDisplayedMetres = Feet(lowerFeet);
    vCalculateDisplayedDepthRanges(TRUE);
  }
};

}  // namespace

TEST_F(SonarRanges, AutomaticRangeHoldsTheDeepestBottomThenDecaysTowardTheCurrent) {
  View(21);
  S_SONARRANGES_vSetCurrentDepth(Feet(33));
  vAutoSelectLowerDepthRange();
  EXPECT_EQ(S_SONARRANGES_u32MetresToDigits(W(0).fLowerDisplayedMetres, U_FEET), 40u);
  BOOLEAN b = FALSE;
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(FCID_CLDC, &b, nullptr, nullptr) && b);

  SonarViewInfo.unitsDepth = U_METRES;
  S_SONARRANGES_vSetCurrentDepth(50.0f);
  vAutoSelectLowerDepthRange();
  EXPECT_FLOAT_EQ(W(0).fLowerDisplayedMetres, 60.0f);
  S_SONARRANGES_vSetCurrentDepth(2.0f);  // the bottom rises: the range is kept for 5 s
  vAutoSelectLowerDepthRange();
  EXPECT_FLOAT_EQ(W(0).fLowerDisplayedMetres, 60.0f);
  std::this_thread::sleep_for(std::chrono::milliseconds(5600));
  for (int i = 0; i < 12; ++i) vAutoSelectLowerDepthRange();  // each call pulls further
  EXPECT_LT(W(0).fLowerDisplayedMetres, 60.0f);
  EXPECT_FLOAT_EQ(S_SONARRANGES_fDisplayedLowerRange(), W(0).fLowerDisplayedMetres);
}

TEST_F(SonarRanges, DisplayedRangesInDigitsAndSamplesCopiedIntoThePlumbviewPane) {
  struct {
    U32 c, lowerSample;
  } cases[] = {{1463, 962}, {1500, 938}};  // 60 ft; salt water about 2.5 % fewer samples
  for (const auto& k : cases) {
    g_u32SpeedOfSoundInWater = k.c;
    View(26);
    W0(0, 60);
    S_SONARHISTORY_vClearForceResample();
    vCalculateDisplayedDepthRanges(TRUE);
    EXPECT_EQ(W(0).u32UpperDigits, 0u);
    EXPECT_EQ(W(0).u32LowerDigits, 60u);
    EXPECT_EQ(W(0).u32LowerSample, k.lowerSample);
    EXPECT_EQ(W(1).u32LowerSample, k.lowerSample);
    EXPECT_TRUE(W(0).bTriggerTotalScreenUpdate && W(1).bTriggerTotalScreenUpdate);
    EXPECT_TRUE(S_SONARHISTORY_bForceResample());
    float f = 0;
    EXPECT_TRUE(H_DATABASE_bFetchFloat(FCID_CSLD, &f, nullptr, nullptr));
    EXPECT_FLOAT_EQ(f, W(0).fLowerDisplayedMetres);
  }
  // Unchanged metres: nothing is marked.
  W(0).bTriggerTotalScreenUpdate = FALSE;
  vCalculateDisplayedDepthRanges(FALSE);
  EXPECT_FALSE(W(0).bTriggerTotalScreenUpdate);
}

TEST_F(SonarRanges, ZoomPaneTracksTheBottom) {
  View(32);
  W0(0, 60);
  S_SONARRANGES_vSetTrackBottomZoom(TRUE);
  struct {
    double depthFeet;
    U32 upper, lower;
  } steps[] = {
      {50, 31, 61},  // ratio 1.67 from the surface: upper = 50 - 0.65 x 30 = 30.5 ft
      {52, 31, 61},  // ratio inside 0.6..0.9 keeps the window
      {35, 10, 40},  // ratio 0.15: upper = 35 - 0.85 x 30 = 9.5 ft
  };
  for (const auto& s : steps) {
    S_SONARRANGES_vSetCurrentDepth(Feet(s.depthFeet));
    vSetupZoomRange(FALSE, 0);
    EXPECT_EQ(W(1).u32UpperDigits, s.upper) << s.depthFeet;
    EXPECT_EQ(W(1).u32LowerDigits, s.lower) << s.depthFeet;
    EXPECT_FALSE(W(1).bManualDepthRange);
  }
  EXPECT_EQ(W(1).u32LowerSample, S_SONARRANGES_u32DigitsToSamples(40, U_FEET));
}

// At 6x over 0..30 ft the pane is 5 ft high. It follows the bottom once the bottom leaves 0.6 to
// 0.9 of the tracked height; the shown edges are whole feet, so a kept bottom can sit at the
// shown pane's lower edge.
TEST_F(SonarRanges, ZoomPaneAtSixTimesFollowsABottomPastNineTenths) {
  View(32);
  SonarViewInfo.u32ZoomLevel = 2;
  W0(0, 30);
  S_SONARRANGES_vSetTrackBottomZoom(TRUE);
  struct {
    double depthFeet;
    U32 upper, lower;
  } steps[] = {
      {2.0, 0, 5},      // ratio below 0.6: upper = 2 - 0.85 x 5, clamped at the surface
      {22.25, 19, 24},  // far below: upper = 22.25 - 0.65 x 5 = 19 ft
      {23.3, 19, 24},   // ratio 0.86 keeps the window
      {23.6, 20, 25},   // ratio 0.92: upper = 23.6 - 0.65 x 5 = 20.35 ft
      {22.7, 18, 23},   // ratio 0.47: upper = 22.7 - 0.85 x 5 = 18.45 ft, shown from 18
      {22.9, 18, 23},   // ratio 0.89 keeps it: the bottom lies 98 % down the shown 18..23
  };
  for (const auto& s : steps) {
    S_SONARRANGES_vSetCurrentDepth(Feet(s.depthFeet));
    vSetupZoomRange(FALSE, 0);
    EXPECT_EQ(W(1).u32UpperDigits, s.upper) << s.depthFeet;
    EXPECT_EQ(W(1).u32LowerDigits, s.lower) << s.depthFeet;
  }
}

TEST_F(SonarRanges, ZoomFactorsBottomLockAndNoDepth) {
  EXPECT_FLOAT_EQ(S_SONARRANGES_fZoomFactor(0, FALSE), 2.0f);
  EXPECT_FLOAT_EQ(S_SONARRANGES_fZoomFactor(3, FALSE), 8.0f);
  EXPECT_FLOAT_EQ(S_SONARRANGES_fZoomFactor(1, TRUE), 3.0f);
  View(32);
  W0(0, 60);
  S_SONARRANGES_vSetCurrentDepth(0.0f);  // no depth: the pane is left as it is
  W(1).u32UpperDigits = 77;
  vSetupZoomRange(TRUE, 0);
  EXPECT_EQ(W(1).u32UpperDigits, 77u);

  S_SONARRANGES_vSetCurrentDepth(Feet(40));
  SonarViewInfo.bBottomLockZoom = TRUE;
  SonarViewInfo.fBottomRange = Feet(15);
  vSetupZoomRange(TRUE, 0);
  EXPECT_EQ(W(1).u32UpperDigits, 15u);
  EXPECT_EQ(W(1).u32LowerDigits, 0u);
  EXPECT_EQ(W(1).u32LowerSample, W(1).u32UpperSample / 5);
  EXPECT_FLOAT_EQ(W(1).fLowerDisplayedMetres, 0.2f * W(1).fUpperDisplayedMetres);
}

TEST_F(SonarRanges, CursorPadMovesAManualZoomWindowWithinItsLimits) {
  View(32);
  W0(0, 60);
  S_SONARRANGES_vSetCurrentDepth(Feet(20));
  S_SONARRANGES_vSetTrackBottomZoom(TRUE);
  vSetupZoomRange(TRUE, 0);  // tracked: upper 0 (20 - 25.5 clamps), lower 30
  ASSERT_EQ(W(1).u32UpperDigits, 0u);
  EXPECT_FALSE(S_SONARRANGES_bMoveZoomWindow(-1));  // already at the surface
  EXPECT_FALSE(S_SONARRANGES_bTrackBottomZoom());
  EXPECT_TRUE(S_SONARRANGES_bMoveZoomWindow(+1));
  EXPECT_EQ(W(1).u32UpperDigits, 1u);
  EXPECT_EQ(W(1).u32LowerDigits, 31u);
  EXPECT_TRUE(S_SONARRANGES_bMoveZoomWindow(-1));
  EXPECT_EQ(W(1).u32UpperDigits, 0u);
  // Down stops once 1.25 x the deeper of depth and range (60 ft -> 75) is above the pane.
  W(1).u32LowerDigits = 76;
  EXPECT_FALSE(S_SONARRANGES_bMoveZoomWindow(+1));
}

TEST_F(SonarRanges, FlankviewPanesFollowTheSideRangeOrTheLimitedTwoDRange) {
  SetFloat(FCID_SSSR, 30.0f);
  SetU32(FCID_SSTS, 5);  // side beams
  View(24);
  vSetSideBeamRange();
  EXPECT_FLOAT_EQ(W(1).fLowerDisplayedMetres, 30.0f);
  EXPECT_TRUE(W(1).bManualDepthRange);
  EXPECT_EQ(W(2).u32LowerDigits, W(1).u32LowerDigits);
  EXPECT_EQ(W(1).u32UpperSample, 0u);
  float f = -1;
  EXPECT_TRUE(H_DATABASE_bFetchFloat(FCID_CFVR, &f, nullptr, nullptr));
  EXPECT_FLOAT_EQ(f, 0.0f);

  SetU32(FCID_SSTS, 1);  // 200 kHz only: the 2-D range, limited to 160 ft
  W0(0, 200);
  vSetSideBeamRange();
  EXPECT_EQ(W(1).u32LowerDigits, 160u);
  EXPECT_FALSE(W(1).bManualDepthRange);

  // A side range of at most 2 m is chosen from the depth: 30 ft deep gives 4 x 30 = 120 ft.
  SetU32(FCID_SSTS, 5);
  SetFloat(FCID_SSSR, 1.0f);
  S_SONARRANGES_vSetCurrentDepth(Feet(30));
  vSetSideBeamRange();
  EXPECT_EQ(W(1).u32LowerDigits, 120u);
  EXPECT_TRUE(H_DATABASE_bFetchFloat(FCID_CFVR, &f, nullptr, nullptr));
  EXPECT_NEAR(f, Feet(120), 1e-3);
}

TEST_F(SonarRanges, TwoFlankviewViewShortensPanePairsByNegativeOffsets) {
  SetU32(FCID_SSTS, 5);
  SetFloat(FCID_SSSR, 30.0f);
  SetFloat(FCID_FVOR, -10.0f);
  SetFloat(FCID_FVOL, 5.0f);  // positive offsets change nothing
  SonarViewInfo.unitsDepth = U_METRES;
  View(36);
  vSetSideBeamRange();
  EXPECT_EQ(W(3).u32LowerDigits, 20u);
  EXPECT_EQ(W(4).u32LowerDigits, 20u);
  EXPECT_EQ(W(5).u32LowerDigits, 30u);
  EXPECT_EQ(W(6).u32LowerDigits, 30u);
  EXPECT_TRUE(W(6).bTriggerTotalScreenUpdate);
}

TEST_F(SonarRanges, SplitRangeGoesToThePaneOfTheView) {
  View(40);
  W0(10, 80);
  vCalculateDisplayedDepthRanges(TRUE);
  W(3).u32LowerDigits = 0;
  vSetSplitSonarRange();
  EXPECT_EQ(W(3).u32LowerDigits, 80u);
  EXPECT_EQ(W(3).u32UpperDigits, 10u);
  View(33);
  W0(0, 40);
  vCalculateDisplayedDepthRanges(TRUE);
  vSetSplitSonarRange();
  EXPECT_EQ(W(1).u32LowerDigits, 40u);
}

TEST_F(SonarRanges, LowerRangeQueriesGiveTheShownRangeWhileAutomatic) {
  View(21);
  S_SONARRANGES_vSetCurrentDepth(Feet(33));
  vAutoSelectLowerDepthRange();  // 40 ft
  SetFloat(FCID_SSLD, 0.0f);     // automatic
  EXPECT_FLOAT_EQ(T_N_HISTORY_fGetLowerRangeForDisplay(), W(0).fLowerDisplayedMetres);
  EXPECT_EQ(T_N_HISTORY_u32GetDisplayedLowerRangeInFeet(), 40u);
  SetFloat(FCID_SSLD, 30.0f);    // a manual range of 30 m
  EXPECT_FLOAT_EQ(T_N_HISTORY_fGetLowerRangeForDisplay(), 30.0f);
  EXPECT_EQ(T_N_HISTORY_u32GetDisplayedLowerRangeInFeet(), 98u);
}
