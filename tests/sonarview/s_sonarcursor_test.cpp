// The sonar cursor: which stored column lies under it, the depth or slant range at it, the
// position of the column abeam in the side pictures, and where it starts when switched on.
#include "sonarview/s_sonarcursor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "nav/u_nav.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_historystore.h"
#include "sonarview/s_sonarwindow.h"
#include "system/data_types.h"
#include "sonarview/sonar_test_fixture.h"
#include "system/task_layer_env.h"

namespace {

class SonarCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    SonarViewLoadState();
    H_DATABASE_bUpdateValueU32(FCID_CCST, 3, 2);
    S_HISTORYSTORE_vCreate();
    SetView(21, SPLIT_FULL_WINDOW);
    SonarViewInfo.Window[0].Beam = 0;
    store = S_HISTORYSTORE_pBeamInfo(0)->pTSUStore;
    ASSERT_NE(store, nullptr);
    for (U32 i = 0; i < TSU_COLUMNS; ++i) {  // column i: depth i / 10 m, at (1000 + i, 2000 + i)
      TSU_STORE_COLUMN& c = store->aTsuStore[i];
      c.fDepthMetres = static_cast<float>(i) / 10.0f;
      c.Location = {TRUE, static_cast<S32>(1000 + i), static_cast<S32>(2000 + i)};
      c.HeadingSource = HEADING_SOURCE_GPS;
      c.fHeadingTrueDegrees = 0.0f;
    }
    SonarHistoryState.CursorWindow = {0, 479, 799, 0};
  }
  static void SetView(S32 view, SPLIT_WINDOW_TYPE split) {
    H_DATABASE_bUpdateValueS32(FCID_CVEW, view, 2);
    H_DATABASE_bUpdateValueS32(FCID_CVAS, split, 2);
  }
  static float F(FOURCHARID id) {
    float f = -999.0f;
    H_DATABASE_bFetchFloat(id, &f, nullptr, nullptr);
    return f;
  }
  static S32 S(FOURCHARID id) {
    S32 s = -999;
    H_DATABASE_bFetchS32(id, &s, nullptr, nullptr);
    return s;
  }
  static void SetRange(int w, float upper, float lower) {
    SonarViewInfo.Window[w].fUpperDisplayedMetres = upper;
    SonarViewInfo.Window[w].fLowerDisplayedMetres = lower;
  }
  FULL_SCREEN_TSU* store = nullptr;
};

}  // namespace

TEST_F(SonarCursor, HorizontalPictureFindsTheColumnCountingBackFromTheNewest) {
  struct Case {
    U32 next;
    S32 x;
    S32 column;
  } const cases[] = {
      {0, 799, 819},   // empty ring position: the newest column is the last of the ring
      {10, 799, 9},    // the newest column sits at the right edge
      {10, 798, 8},    // each pixel to the left is one column older
      {10, 789, 819},  // older than column 0 wraps to the end of the ring
      {5, 0, 25},      // far left: 799 columns back, wrapped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    store->u32NextFreeColumn = c.next;
    const POINT p{c.x, 240};
    vUpdateSonarCursorPositionHorizScroll(&p, 799);
    EXPECT_FLOAT_EQ(F(FCID_ICDP), c.column / 10.0f);
    EXPECT_EQ(S(FCID_ICLN), 1000 + c.column);
    EXPECT_EQ(S(FCID_ICLT), 2000 + c.column);
    EXPECT_EQ(S(FCID_ICPX), c.x);
  }
  BOOLEAN b = FALSE;
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(FCID_ICLV, &b, nullptr, nullptr) && b);
}

TEST_F(SonarCursor, DepthAtTheCursorRunsFromTheUpperRangeAtTheTopToTheLowerAtTheBottom) {
  SetRange(0, 10.0f, 110.0f);
  store->u32NextFreeColumn = 1;
  for (auto [y, depth] : {std::pair{479, 10.0f}, {0, 110.0f}, {239, 10.0f + 100.0f * 240.0f / 479.0f}}) {
    const POINT p{700, y};
    vUpdateSonarCursorPositionHorizScroll(&p, 799);
    EXPECT_NEAR(F(FCID_ICCD), depth, 1e-3) << y;
  }
  // Bottom-lock zoom measures window 1 from the bottom: the bottom edge is minus the lower range.
  SetView(SONAR_ZOOM_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
  SonarViewInfo.bBottomLockZoom = TRUE;
  SonarHistoryState.u32UnZoomedWidth = 400;
  SetRange(1, 2.0f, 8.0f);
  H_DATABASE_bUpdateValueS32(FCID_ICPX, 100, 2);
  H_DATABASE_bUpdateValueS32(FCID_ICPY, 0, 2);
  vUpdateCursorDepthHorizScroll();
  EXPECT_FLOAT_EQ(F(FCID_ICCD), -8.0f);
}

TEST_F(SonarCursor, ZoomViewCursorOverTheLpwStripInvalidatesTheDataUntilItLeaves) {
  SetView(SONAR_ZOOM_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
  SonarHistoryState.u32UnZoomedWidth = 400;
  SonarHistoryState.u32SonarZoomLpwWidth = 20;
  SonarHistoryState.fZoomViewLpwWidthMultiplier = 1.0f;  // right edge E = 380
  store->u32NextFreeColumn = 100;
  const POINT over{370, 100};
  vUpdateSonarCursorPositionHorizScroll(&over, 799);
  BOOLEAN b = TRUE;
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(FCID_ICCV, &b, nullptr, nullptr));
  EXPECT_FALSE(b);
  EXPECT_EQ(S(FCID_ICPX), 370);
  EXPECT_EQ(S(FCID_ICLN), -999);  // no position for the strip
  const POINT left{350, 100};     // left of the strip the newest column is at E - 4 = 376
  vUpdateSonarCursorPositionHorizScroll(&left, 799);
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(FCID_ICCV, &b, nullptr, nullptr) && b);
  EXPECT_EQ(S(FCID_ICLN), 1000 + 73);
}

TEST_F(SonarCursor, SidePictureRangeDepthAndAbeamPosition) {
  SetView(SONAR_SIDEVIEW, SPLIT_FULL_WINDOW);
  SetRange(1, 5.0f, 45.0f);
  store->u32NextFreeColumn = 50;  // the top row (479) shows column 49
  TSU_STORE_COLUMN& col = store->aTsuStore[49];
  col.fDepthMetres = 6.0f;

  // Both sides, exactly in the middle: the range is the upper range, not beyond the depth.
  SonarHistoryState.u32SideBeamView = 3;
  const POINT mid{400, 479};
  SonarHistoryState.CursorWindow = {0, 479, 800, 0};
  vUpdateSonarCursorPositionVerticalScroll(&mid, &SonarHistoryState.CursorWindow);
  EXPECT_FLOAT_EQ(F(FCID_ICCD), 5.0f);
  EXPECT_FLOAT_EQ(F(FCID_ICDP), 0.0f);  // more than 2 m from the centre line
  EXPECT_EQ(S(FCID_ICLN), 1049);
  EXPECT_EQ(S(FCID_ICLT), 2049);

  // Right side only, at the far edge: 45 m slant range over 6 m depth lies abeam to starboard.
  SonarHistoryState.u32SideBeamView = 2;
  col.fHeadingTrueDegrees = 89.6f;  // rounds to 90: starboard is south
  const POINT edge{800, 479};
  vUpdateSonarCursorPositionVerticalScroll(&edge, &SonarHistoryState.CursorWindow);
  EXPECT_FLOAT_EQ(F(FCID_ICCD), 45.0f);
  const double h = std::sqrt(45.0 * 45.0 - 36.0);
  const S32 m = static_cast<S32>(h / 1024.0 * U_NAV_u16ScalingMMPerKm(2049) + 0.5);
  EXPECT_EQ(S(FCID_ICLT), 2049 - m);
  EXPECT_EQ(S(FCID_ICLN), 1049);

  // A row further down is an older column; one recorded without heading updates nothing.
  store->aTsuStore[47].HeadingSource = HEADING_SOURCE_NO_DATA;
  const POINT older{800, 477};
  vUpdateSonarCursorPositionVerticalScroll(&older, &SonarHistoryState.CursorWindow);
  EXPECT_EQ(S(FCID_ICPY), 477);
  EXPECT_EQ(S(FCID_ICLN), 1049);

  // Close to the centre line the depth of the column is given.
  SonarHistoryState.u32SideBeamView = 2;
  SetRange(1, 0.0f, 40.0f);
  const POINT near{20, 479};  // 1 m
  vUpdateSonarCursorPositionVerticalScroll(&near, &SonarHistoryState.CursorWindow);
  EXPECT_FLOAT_EQ(F(FCID_ICDP), 6.0f);
}

TEST_F(SonarCursor, SwitchedOnItStartsRightOfTheDataBoxesAndResetsThePlumbviewZoom) {
  SonarHistoryState.u32DataBoxOption = 2;
  H_DATABASE_bUpdateValueU32(FCID_IPVZ, 3, 2);
  T_N_HISTORY_vSetCursorActive();
  EXPECT_EQ(SonarHistoryState.CurrentCursorPosition.x, 479);
  EXPECT_EQ(SonarHistoryState.CurrentCursorPosition.y, 239);
  EXPECT_TRUE(SonarHistoryState.bCursorActive);
  U32 zoom = 9;
  H_DATABASE_bFetchU32(FCID_IPVZ, &zoom, nullptr, nullptr);
  EXPECT_EQ(zoom, 0u);

  SonarHistoryState.u32DataBoxOption = 0;
  T_N_HISTORY_vSetCursorActive();
  EXPECT_EQ(SonarHistoryState.CurrentCursorPosition.x, 399);
}

// Distance and bearing need the boat's position: without one (no fix, or a fix gone stale)
// there is none, rather than one measured from (0, 0) or kept from before the fix was lost.
TEST_F(SonarCursor, DistanceAndBearingOnlyFromAValidBoatPosition) {
  auto valid = [](FOURCHARID id) {
    BOOLEAN b = FALSE;
    return H_DATABASE_bFetch(id, nullptr, &b, nullptr) && b;
  };
  // A latitude alone is no position.
  H_DATABASE_bUpdateEverythingS32(FCID_ILAT, 1500, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  const S32 lon = 1000, lat = 2000;
  vUpdateCursorNavData(&lon, &lat);
  EXPECT_FALSE(valid(FCID_ICBD));
  EXPECT_FALSE(valid(FCID_ICBH));

  H_DATABASE_bUpdateEverythingS32(FCID_ILON, 1000, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(FCID_ILAT, 1500, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  vUpdateCursorNavData(&lon, &lat);
  ASSERT_TRUE(valid(FCID_ICBD));
  EXPECT_NEAR(F(FCID_ICBD), 500.0f, 50.0f);  // 500 Mercator metres north, near the equator
  EXPECT_TRUE(valid(FCID_ICBH));

  // The fix is lost again: the last distance does not stay.
  H_DATABASE_vDeleteEntry(FCID_ILON);
  vUpdateCursorNavData(&lon, &lat);
  EXPECT_FALSE(valid(FCID_ICBD));
  EXPECT_FALSE(valid(FCID_ICBH));
}
