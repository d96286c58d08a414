// Line work of the navigation overlay: polylines clipped to the pane's reach, the four track
// styles flat and in the highway view with their gaps, the route being navigated, saved
// routes with their labels and the popup route.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "nav_lines_fixture.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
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

// A dense track in the points style, many points to a pixel, against the same points
// projected one by one: the points found near the last one drawn without being projected
// must be those the projection would skip.
TEST_F(HighwayLines, DenseTrackPointsAsProjectedOneByOne) {
  const ICON* const current[11] = {&Wpt_Temp1, &Wpt_Temp2, &Wpt_Temp3, &Wpt_Temp4, &Wpt_Temp5, &Wpt_Temp6,
                                   &Wpt_Temp7, &Wpt_Temp8, &Wpt_Temp9, &Wpt_Temp10, &Wpt_Temp11};
  const ICON* const saved[11] = {&Wpt_Save1, &Wpt_Save2, &Wpt_Save3, &Wpt_Save4, &Wpt_Save5, &Wpt_Save6,
                                 &Wpt_Save7, &Wpt_Save8, &Wpt_Save9, &Wpt_Save10, &Wpt_Save11};
  auto oneByOne = [&](const TRACK* pTrack, bool bCurrent) {
    const S64 E = nvi.nEyeOffsetMM;
    POINT last{-1000, -1000};
    U16 it = 0, depth = 0;
    POINT pt{0, 0};
    TRACKPOINT_TYPE e;
    while ((e = U_NAV_eScanTrack(pTrack, &it, &pt, &depth)) != TRACKPOINT_INVALID) {
      POINT rel{pt.x - nvi.ptCenterMM.x, pt.y - nvi.ptCenterMM.y}, r;
      U_NAV_vRotatePoint(&nvi.RotContext, &rel, &r);
      if (!U_NAV_bDistanceLessThanOrEqual(rel, static_cast<S32>(4 * E)) || 2 * S64{r.x} - r.y > E ||
          S64{r.y} + 2 * S64{r.x} < -E || 2 * S64{r.y} < -E)
        continue;
      POINT p = rel;
      U_NAV_vConvertMMToHighwayViewPixel(&p, 0, &nvi.RotContext, &nvi.CenterOffset, nvi.nPixelsPerMMM,
                                         nvi.nEyeOffsetMM);
      if (e == TRACKPOINT_NORMAL) {
        if (std::abs(p.x - last.x) <= 3 && p.y - last.y >= -3 && p.y - last.y <= 3) continue;
        const POINT corner{p.x - 1, p.y - 1};
        const S32 i = std::clamp<S32>(p.y * 11 / nvi.CenterOffset.y, 0, 10);
        G_ICON_vPut(bm.p, (bCurrent ? current : saved)[i], &corner);
      }
      last = p;
    }
  };
  // Eyes and scales of highway steps, where the walk starts (metres ahead and to the right,
  // on the pane) and its longest step in metres (several points to a pixel), and the pane's
  // centre row. The fifth and sixth walk across the wedge's right side and across its near
  // line; the last two change only the centre's row, then only the eye.
  struct View {
    S32 eye, pixelsPerMMM;
    double angle;
    S32 ahead, right, step, centreY;
  } views[] = {{512, 14 << 17, 0.0, 1300, 0, 2, 345},      {4096, 7 << 15, 30.0, 10600, 0, 12, 345},
               {4096, 7 << 15, -135.0, 10600, 0, 12, 345}, {1024, 7 << 17, 75.0, 2650, 0, 4, 345},
               {1024, 1 << 18, 20.0, 600, 800, 4, 345},    {1024, 1 << 18, -60.0, -400, 0, 4, 345},
               {1024, 1 << 18, -60.0, -400, 0, 4, 280},    {2048, 1 << 18, -60.0, -400, 0, 4, 280}};
  for (const View& v : views) {
    nvi.nEyeOffsetMM = v.eye;
    nvi.nPixelsPerMMM = v.pixelsPerMMM;
    nvi.CenterOffset.y = v.centreY;
    gr_SetRotationAngle(&nvi.RotContext, v.angle);
    // A random walk ahead of the boat, a gap every 500 points.
    auto t = std::make_unique<TRACK>();
    std::memset(t.get(), 0, sizeof(TRACK));
    std::mt19937 rng(static_cast<unsigned>(v.eye + v.angle));
    std::uniform_int_distribution<S32> step(-v.step, v.step);
    // The offset that turns to that place.
    const S32 c = nvi.RotContext.IntCosAngle, s = nvi.RotContext.IntSinAngle;
    POINT pt{nvi.ptCenterMM.x + (c * v.right + s * v.ahead) / 1024,
             nvi.ptCenterMM.y + (c * v.ahead - s * v.right) / 1024};
    for (U32 i = 0; i < 20000; ++i) {
      pt.x += step(rng);
      pt.y += step(rng);
      U_NAV_vAddTrackPoint(t.get(), pt, 0, i % 500 == 499 ? TRUE : FALSE);
    }
    for (const bool bCurrent : {false, true}) {
      SCOPED_TRACE(testing::Message() << "eye " << v.eye << " angle " << v.angle << " centre row " << v.centreY
                                      << " current " << bCurrent);
      Clear();
      T_NAV_vRenderPerspectiveTrack(t.get(), &nvi, bCurrent ? TRUE : FALSE, 0, 12);
      const size_t nDrawn = bm.changed(kGround).size();
      std::vector<COLOR> drawn(bm.p->pixels_wide * bm.p->pixels_high);
      for (PIXEL y = 0; y < kH; ++y)
        for (PIXEL x = 0; x < kW; ++x) drawn[y * kW + x] = bm.at(x, y);
      Clear();
      oneByOne(t.get(), bCurrent);
      bool bSame = true;
      for (PIXEL y = 0; y < kH && bSame; ++y)
        for (PIXEL x = 0; x < kW && bSame; ++x) bSame = drawn[y * kW + x] == bm.at(x, y);
      EXPECT_TRUE(bSame);
      EXPECT_GT(nDrawn, 100u);
    }
  }
}

// The highway keeps the window rows of the pane's pixel rows while its centre, scale and eye
// stay. A point at the depth that gave a pixel row of the pane before lies in that row's old
// window; after a change of only the centre's row, the eye or the scale it is still drawn
// where the projection puts it.
TEST_F(HighwayLines, PointsAreDrawnAsProjectedAfterThePaneChangesUnderItsKeptRows) {
  struct Pane {
    S32 centreY, eye, pixelsPerMMM;
  };
  auto set = [this](const Pane& p) {
    nvi.CenterOffset.y = p.centreY;
    nvi.nEyeOffsetMM = p.eye;
    nvi.nPixelsPerMMM = p.pixelsPerMMM;
  };
  auto row = [this](S32 ahead) {
    POINT p{0, ahead};
    U_NAV_vConvertMMToHighwayViewPixel(&p, 0, &nvi.RotContext, &nvi.CenterOffset, nvi.nPixelsPerMMM,
                                       nvi.nEyeOffsetMM);
    return p.y;
  };
  auto at = [this](S32 ahead) { return POINT{nvi.ptCenterMM.x, nvi.ptCenterMM.y + ahead}; };
  auto draw = [&](std::initializer_list<std::pair<POINT, bool>> points) {
    Clear();
    T_NAV_vRenderPerspectiveTrack(MakeTrack(points).get(), &nvi, FALSE, 0, 12);
    std::vector<COLOR> drawn;
    for (PIXEL y = 0; y < kH; ++y)
      for (PIXEL x = 0; x < kW; ++x) drawn.push_back(bm.at(x, y));
    return drawn;
  };
  const Pane first{345, 512, 14 << 17};
  for (const Pane& second : {Pane{300, 512, 14 << 17}, Pane{345, 640, 14 << 17}, Pane{345, 512, 11 << 17}}) {
    SCOPED_TRACE(testing::Message() << "centre row " << second.centreY << " eye " << second.eye << " scale "
                                    << second.pixelsPerMMM);
    // A point ahead at pixel row r of the second pane, and one whose depth (the eye's distance
    // and the offset) gave row r under the first, which the second puts on the pane more than
    // 3 rows from r.
    auto onPane = [this](S32 y) { return y >= 8 && y < kH - 8; };
    S32 nNear = 0, nFar = 0;
    for (S32 a = 300; a < 2000 && nFar == 0; a += 10) {
      set(second);
      const S32 r = row(a);
      if (!onPane(r)) continue;
      set(first);
      for (S32 b = 300; b < 2000 && nFar == 0; ++b) {
        if (row(b) != r) continue;
        const S32 c = b + first.eye - second.eye;
        set(second);
        if (onPane(row(c)) && std::abs(row(c) - r) > 3) {
          nNear = a;
          nFar = c;
        }
        set(first);
      }
    }
    ASSERT_NE(nFar, 0);
    // The first pane makes row r's window, drawing a point there.
    set(first);
    draw({{at(nFar + second.eye - first.eye), false}});
    set(second);
    const auto afterTheFirst = draw({{at(nNear), false}, {at(nFar), false}});
    // The same with rows made for the second pane (another eye in between).
    nvi.nEyeOffsetMM += 1;
    draw({{at(nNear), false}});
    set(second);
    const auto fresh = draw({{at(nNear), false}, {at(nFar), false}});
    const auto nearOnly = draw({{at(nNear), false}});
    EXPECT_NE(fresh, nearOnly) << "both points drawn";
    EXPECT_EQ(afterTheFirst, fresh);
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
