// Line work of the navigation overlay: polylines clipped to the pane's reach, the four track
// styles flat and in the highway view with their gaps, the route being navigated, saved
// routes with their labels and the popup route.
#include <cmath>

#include "nav_lines_fixture.h"
#include "nav/nav_store_edit.h"

using namespace navlines;

namespace {

class RouteLines : public LinePane {};

// A bitmap larger than the clip square (800 pixels each way from the centre), so that a
// line drawn along the square's border would show.
class WidePane : public LinePane {
 protected:
  WidePane() : LinePane(1700, 1700) {}
};

TEST_F(WidePane, PolylineThatLeavesAndReturnsIsTwoLinesAndACornerMissDrawsNothing) {
  gr_SetColor(&nvi.GrContext, 7);
  POINT out[] = {Rel(0, -100), Rel(1000, -100), Rel(1000, 100), Rel(0, 100)};
  T_NAV_vRenderPolyLineMM(out, 4, &nvi);
  EXPECT_EQ(Px(400, -100), kKit7);
  EXPECT_EQ(Px(400, 100), kKit7);
  EXPECT_EQ(Px(799, -100), kKit7);
  for (S32 y = -90; y <= 90; ++y) {
    for (S32 x = 790; x <= 810; ++x) ASSERT_EQ(Px(x, y), kGround) << "pen carried along the border at " << x << "," << y;
  }
  Clear();
  // Passes the corner (-800, 800) outside the square: nothing of it is inside.
  POINT corner[] = {Rel(-1600, 500), Rel(-500, 1600)};
  T_NAV_vRenderPolyLineMM(corner, 2, &nvi);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
  // One point and no points draw nothing; a segment crossing the whole square is drawn.
  T_NAV_vRenderPolyLineMM(corner, 1, &nvi);
  T_NAV_vRenderPolyLineMM(corner, 0, &nvi);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
  POINT across[] = {Rel(-3000, 10), Rel(3000, 10)};
  T_NAV_vRenderPolyLineMM(across, 2, &nvi);
  EXPECT_EQ(Px(-700, 10), kKit7);
  EXPECT_EQ(Px(700, 10), kKit7);
}

// A track with a gap: a zigzag, then a jump, then three more points.
template <typename At>
std::unique_ptr<TRACK> ZigzagTrack(At at) {
  return MakeTrack({{at(-150, -100), false}, {at(-100, -40), false}, {at(-60, -100), false}, {at(-20, -40), false},
                    {at(20, -100), false}, {at(60, 20), true}, {at(100, 80), false}, {at(150, 40), false},
                    {at(170, 120), false}});
}

TEST_F(RouteLines, FourTrackStylesWithAGap) {
  auto t = ZigzagTrack([this](S32 x, S32 y) { return At(x, y); });
  for (U32 style = 0; style < 4; ++style) {
    SCOPED_TRACE(style);
    Clear();
    T_NAV_vRenderTrack(t.get(), &nvi, FALSE, style, 12);
    CompareWithReference(bm, "track_style_" + std::to_string(style), "chart");
    // No line across the gap: the middle of the jump stays empty.
    EXPECT_EQ(Px(40, -40), kGround);
    EXPECT_EQ(nvi.GrContext.nTool, STD_PEN);
    EXPECT_EQ(nvi.GrContext.nPixelSize, 1);
    EXPECT_FALSE(nvi.GrContext.bPattern);
  }
}

TEST_F(RouteLines, TrackLeavingThePaneReachIsBrokenAndTheCurrentTrackRunsToTheBoat) {
  nvi.ptBoatMM = At(100, -120);
  auto t = MakeTrack({{At(-150, 0), false}, {At(-50, 0), false}, {At(2000, 0), false}, {At(50, 50), false},
                      {At(100, 50), false}});
  T_NAV_vRenderTrack(t.get(), &nvi, TRUE, 2, 12);
  EXPECT_EQ(Px(-100, 0), kKit12);
  EXPECT_EQ(Px(75, 50), kKit12);
  EXPECT_EQ(Px(0, 25), kGround) << "the point back inside only moves the pen";
  EXPECT_EQ(Px(100, -35), kKit12) << "the current track ends at the boat";
}

TEST_F(RouteLines, CurrentTrackHiddenBySctvButSavedTracksStay) {
  auto t = MakeTrack({{At(-100, 0), false}, {At(100, 0), false}});
  H_DATABASE_bUpdateValueBoolean(FCID_SCTV, FALSE, P_NORMAL);
  T_NAV_vRenderTrack(t.get(), &nvi, TRUE, 2, 12);
  nvi.nEyeOffsetMM = MM(100);
  T_NAV_vRenderPerspectiveTrack(t.get(), &nvi, TRUE, 2, 12);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
  T_NAV_vRenderTrack(t.get(), &nvi, FALSE, 2, 12);
  EXPECT_EQ(Px(0, 0), kKit12);
}

TEST_F(RouteLines, TrackColourFollowsThePalette) {
  struct Case {
    U32 palette, colour;
    COLOR expected;
  };
  auto t = MakeTrack({{At(-100, 0), false}, {At(100, 0), false}});
  for (const Case& c : {Case{1, 15, kKit0}, Case{0, 15, kKit15}, Case{2, 12, kKit15}, Case{1, 12, kKit12},
                        Case{3, 0, kKit15}, Case{2, 0, kKit0}}) {
    SCOPED_TRACE(::testing::Message() << "palette " << c.palette << " colour " << c.colour);
    Clear();
    H_DATABASE_bUpdateValueU32(FCID_SPAL, c.palette, P_NORMAL);
    T_NAV_vRenderTrack(t.get(), &nvi, FALSE, 2, c.colour);
    EXPECT_EQ(Px(0, 0), c.expected);
  }
}

// The highway geometry of scale 15 (eye 512 m behind the centre, 14 x 2^17 pixels per
// Mercator metre) in a 400 x 300 pane.
class HighwayLines : public LinePane {
 protected:
  void SetUp() override {
    LinePane::SetUp();
    nvi.nEyeOffsetMM = 512;
    nvi.CenterOffset = POINT{kW / 2, 345};
    nvi.nPixelsPerMMM = 14 << 17;
  }
  POINT Ahead(S32 x, S32 y) const { return POINT{nvi.ptCenterMM.x + 3 * x, nvi.ptCenterMM.y + 5 * y + 600}; }
};

TEST_F(HighwayLines, TracksInPerspective) {
  auto t = ZigzagTrack([this](S32 x, S32 y) { return Ahead(x, y); });
  for (U32 style : {0u, 2u, 3u}) {
    SCOPED_TRACE(style);
    Clear();
    T_NAV_vRenderPerspectiveTrack(t.get(), &nvi, style == 0, style, 12);
    CompareWithReference(bm, "highway_track_style_" + std::to_string(style), "chart");
    EXPECT_GT(bm.changed(kGround).size(), 20u);
    EXPECT_EQ(nvi.GrContext.nTool, STD_PEN);
  }
}

TEST_F(HighwayLines, PolylineBehindTheEyeIsDroppedAndTheBrushIsLeftSet) {
  gr_SetColor(&nvi.GrContext, 7);
  POINT behind[] = {POINT{-100, -300}, POINT{100, -300}};
  T_NAV_vRenderPerspectivePolyLineMM(behind, 2, &nvi);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
  POINT ahead[] = {POINT{0, -200}, POINT{0, 800}, POINT{0, 50000}};
  T_NAV_vRenderPerspectivePolyLineMM(ahead, 3, &nvi);
  EXPECT_GT(Count(kKit7), 10u);
  EXPECT_EQ(nvi.GrContext.nTool, BRUSH);
  EXPECT_EQ(nvi.GrContext.nPixelSize, 2);
}

TEST_F(HighwayLines, SkippedLegsOfTheTravelledRouteInPerspective) {
  const S32 xy[3][2] = {{0, 40}, {-60, 120}, {60, 200}};
  for (U16 i = 0; i < 3; ++i) {
    EditWaypoint(i, [&](WAYPOINT& w) {
      w.u8Status = WPT_STATUS_WAYPOINT;
      w.pt = Ahead(xy[i][0], xy[i][1]);
    });
  }
  ROUTE saved{};
  saved.nCount = 3;
  saved.anWaypoint[0] = 0;
  saved.anWaypoint[1] = 1;
  saved.anWaypoint[2] = 2;
  tnav::rRouteStateForTests().route.nCount = 2;
  tnav::rRouteStateForTests().route.anWaypoint[0] = 0;
  tnav::rRouteStateForTests().route.anWaypoint[1] = 2;
  T_NAV_vRenderPerspectiveSkipedLeg(&saved, &nvi);
  EXPECT_GT(Count(kKit7), 20u) << "the legs to and from the skipped waypoint";
  EXPECT_EQ(nvi.GrContext.nTool, STD_PEN);
  Clear();
  tnav::rRouteStateForTests().route.nCount = 3;
  tnav::rRouteStateForTests().route.anWaypoint[1] = 1;
  tnav::rRouteStateForTests().route.anWaypoint[2] = 2;
  T_NAV_vRenderPerspectiveSkipedLeg(&saved, &nvi);
  EXPECT_EQ(bm.changed(kGround).size(), 0u) << "nothing skipped";
}

// ---- Routes.

class ActiveRoute : public LinePane {
 protected:
  void SetUp() override {
    LinePane::SetUp();
    const S32 xy[5][2] = {{-160, -110}, {-80, -20}, {0, -60}, {80, 40}, {150, 110}};
    for (U16 i = 0; i < 5; ++i) Waypoint(i, xy[i][0], xy[i][1]);
    tnav::rRouteStateForTests().route.nCount = 5;
    for (U16 i = 0; i < 5; ++i) {
      tnav::rRouteStateForTests().route.anWaypoint[i] = i;
      tnav::rRouteStateForTests().aptRoutePoint[i] = T_NAV_pGetWaypoint(i)->pt;
    }
    tnav::rRouteStateForTests().nRoutePointUsed = 5;
    tnav::rRouteStateForTests().nRoutePointTarget = 2;
    H_DATABASE_bUpdateValueU32(FCID_INIP, 2, P_NORMAL);
  }
  // Colour at the middle of route points a and b (pixel offsets from the fixture's table).
  COLOR Mid(S32 ax, S32 ay, S32 bx, S32 by) const { return Px((ax + bx) / 2, (ay + by) / 2); }
};

TEST_F(ActiveRoute, PassedCurrentAndAheadLegs) {
  T_NAV_vRenderRoute(&nvi);
  CompareWithReference(bm, "route_active", "chart");
  EXPECT_EQ(Mid(-80, -20, 0, -60), kCol35) << "current leg";
  EXPECT_EQ(Mid(0, -60, 80, 40), kCol238) << "leg ahead";
  EXPECT_EQ(Mid(80, 40, 150, 110), kCol238);
  EXPECT_EQ(Mid(-160, -110, -80, -20), kGround) << "from point 1 on only";
  EXPECT_EQ(nvi.GrContext.nTool, STD_PEN);
  H_DATABASE_bUpdateValueU32(FCID_SPAL, 1, P_NORMAL);
  tnav::rRouteStateForTests().nRoutePointTarget = 3;
  T_NAV_vRenderRoute(&nvi);
  EXPECT_EQ(Mid(-80, -20, 0, -60), kKit7) << "passed leg";
  EXPECT_EQ(Mid(0, -60, 80, 40), kCol32) << "current leg, palette 1";
}

TEST_F(ActiveRoute, RouteStartedInTheMiddleRunsFromTheStartPointToInip) {
  tnav::vSetStartedRouteInMiddle(TRUE);
  H_DATABASE_bUpdateValueU32(FCID_INIP, 3, P_NORMAL);
  T_NAV_vRenderRoute(&nvi);
  EXPECT_EQ(Mid(-160, -110, 80, 40), kCol35);
}

TEST_F(ActiveRoute, ContinuousEndDrawsOnlyTheDirectLineUnlessAManOverboardIsSet) {
  H_DATABASE_bUpdateValueBoolean(FCID_CCNC, TRUE, P_NORMAL);
  nvi.ptBoatMM = At(-100, 60);
  T_NAV_vRenderRoute(&nvi);
  EXPECT_EQ(Mid(-100, 60, 150, 110), kKit20);
  for (COLOR c : {kCol35, kCol238, kKit7}) EXPECT_EQ(Count(c), 0u);
  Clear();
  tnav::vSetMOBWaypoint(4);
  T_NAV_vRenderRoute(&nvi);
  EXPECT_EQ(Count(kKit20), 0u);
  EXPECT_GT(Count(kCol238), 20u);
}

TEST_F(ActiveRoute, SkippedLegsOfTheTravelledRouteAndTheCursorLine) {
  // The saved route runs 0, 5, 1, 2, ...; the active route leaves out slot 5.
  Waypoint(5, -160, 40);
  ROUTE stored = *T_NAV_pGetRoute(0);
  const U16 ids[] = {0, 5, 1, 2, 3, 4};
  stored.nCount = 6;
  std::copy(ids, ids + 6, stored.anWaypoint);
  T_NAV_TWR_vSetRouteEntry(0, &stored);
  tnav::rRouteStateForTests().pCurrentRoute = T_NAV_pGetRoute(0);
  nvi.bCursorActive = TRUE;
  T_NAV_vRenderRoute(&nvi);
  EXPECT_EQ(Mid(-160, -110, -160, 40), kKit7);
  EXPECT_EQ(Mid(-160, 40, -80, -20), kKit7);
  EXPECT_GT(Count(kCol35), 0u);
  EXPECT_FALSE(nvi.GrContext.bPattern);
  EXPECT_EQ(nvi.GrContext.nPixelSize, 1);
}

TEST_F(ActiveRoute, SavedRoutesWithLabels) {
  ROUTE stored = *T_NAV_pGetRoute(1);
  stored.nCount = 3;
  stored.u32DateTime = 5;
  stored.anWaypoint[0] = 1;
  stored.anWaypoint[1] = 2;
  stored.anWaypoint[2] = 3;
  std::strcpy(stored.sName, "HARBOUR");
  T_NAV_TWR_vSetRouteEntry(1, &stored);
  const ROUTE* r = T_NAV_pGetRoute(1);
  tnav::rRouteStateForTests().route.nCount = 0;
  T_NAV_vRenderSavedRoute(r, &nvi, FALSE);
  CompareWithReference(bm, "saved_route_label", "chart");
  EXPECT_EQ(Mid(0, -60, 80, 40), 0xBDD7);
  Clear();
  H_DATABASE_bUpdateValueU32(FCID_ICWP, 1, P_NORMAL);
  T_NAV_vRenderSavedRoute(r, &nvi, TRUE);
  CompareWithReference(bm, "saved_route_label_cursor_highlighted", "chart");
  EXPECT_EQ(Mid(0, -60, 80, 40), kCol36);
  EXPECT_GT(Count(kCol238), 100u) << "label box";
  // A route whose first waypoint starts no named route (hidden) gets no label.
  Clear();
  H_DATABASE_bUpdateValueU32(FCID_ICWP, NAV_ID_NONE, P_NORMAL);
  stored.bHide = 1;
  T_NAV_TWR_vSetRouteEntry(1, &stored);
  T_NAV_vRenderSavedRoute(r, &nvi, FALSE);
  EXPECT_EQ(Count(kCol101) + Count(kCol35), 0u);
  EXPECT_GT(Count(0xBDD7), 20u);
}

TEST_F(ActiveRoute, SavedRouteStraddlingThePaneIsDrawnAndOneBeyondItIsNot) {
  Waypoint(6, -2000, 30);
  Waypoint(7, 2000, 30);
  Waypoint(8, 3000, 30);
  ROUTE r{};
  r.nCount = 2;
  r.anWaypoint[0] = 6;
  r.anWaypoint[1] = 7;
  T_NAV_vRenderSavedRoute(&r, &nvi, FALSE);
  EXPECT_EQ(Px(0, 30), 0xBDD7);
  Clear();
  r.anWaypoint[0] = 7;
  r.anWaypoint[1] = 8;
  T_NAV_vRenderSavedRoute(&r, &nvi, FALSE);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
}

TEST_F(ActiveRoute, PopupRouteColourByPalette) {
  T_NAV_vRenderRouteForPopupWindow(&tnav::rRouteStateForTests().route, &nvi);
  EXPECT_EQ(Mid(0, -60, 80, 40), kCol236);
  H_DATABASE_bUpdateValueU32(FCID_SPAL, 1, P_NORMAL);
  T_NAV_vRenderRouteForPopupWindow(&tnav::rRouteStateForTests().route, &nvi);
  EXPECT_EQ(Mid(0, -60, 80, 40), kCol32);
}

}  // namespace
