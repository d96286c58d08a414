// Saved tracks and saved routes are projected once and drawn again from the kept figure
// while nothing changed: the picture must equal the track drawn point by point (lines that
// cannot change a pixel are left out of the kept figure), and a changed track file, style,
// waypoint, centre or scale must show at once.
#include <cmath>
#include <random>
#include <vector>

#include "nav/t_nav_nvram_movinand.h"
#include "nav_lines_fixture.h"
#include "platform/host_root.h"
#include "nav/nav_store_edit.h"
#include "nav/nv_math.h"

using namespace navlines;

namespace {

constexpr U16 kSlot = 3;

class FigureCache : public LinePane {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    LinePane::SetUp();
    T_NAV_NVRAM_vInit();
  }
  std::vector<COLOR> Picture() const {
    std::vector<COLOR> v;
    for (PIXEL y = 0; y < kH; ++y)
      for (PIXEL x = 0; x < kW; ++x) v.push_back(bm.at(x, y));
    return v;
  }
  // A random walk from (x0, y0) pixels with steps of up to `step` pixels, a gap every 700
  // points; it wanders across the pane's edges.
  std::unique_ptr<TRACK> Walk(U32 seed, S32 x0, S32 y0, S32 step, U32 n = 3000) const {
    auto t = std::make_unique<TRACK>();
    std::memset(t.get(), 0, sizeof(TRACK));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<S32> d(-MM(step), MM(step));
    POINT pt = At(x0, y0);
    for (U32 i = 0; i < n; ++i) {
      pt.x += d(rng);
      pt.y += d(rng);
      U_NAV_vAddTrackPoint(t.get(), pt, 0, i % 700 == 699 ? TRUE : FALSE);
    }
    return t;
  }
  // The saved track's highway figure, recorded and then played, against the track drawn point
  // by point, in the styles from first to last (all four by default); returns how many of the
  // draws (three a style) drew anything.
  int KeptHighwayEqualsPointByPoint(const TRACK* pTrack, const char* what, U32 first = 0, U32 last = 3) {
    int nDrawn = 0;
    for (U32 style = first; style <= last; ++style) {
      SCOPED_TRACE(testing::Message() << what << " style " << style);
      // The first draw records and plays, the second and third play (the solid line styles the
      // second from the lines' pixels, made then, the third from those kept).
      for (int pass = 0; pass < 3; ++pass) {
        Clear();
        T_NAV_vRenderSavedPerspectiveTrack(kSlot, &nvi, style, 12);
        const std::vector<COLOR> kept = Picture();
        Clear();
        T_NAV_vRenderPerspectiveTrack(const_cast<TRACK*>(pTrack), &nvi, FALSE, style, 12);
        const std::vector<COLOR> drawn = Picture();
        EXPECT_EQ(kept, drawn);
        if (kept != drawn) return nDrawn;
        nDrawn += bm.changed(kGround).empty() ? 0 : 1;
      }
    }
    return nDrawn;
  }
  // The flat track drawn point by point, straight through the kit.
  void DrawPointByPoint(const TRACK* pTrack, U32 u32Style, U32 u32Color) {
    GR_CONTEXT* gc = &nvi.GrContext;
    gr_SetDrawingTool(gc, STD_PEN);
    gr_SetPixelSize(gc, 1);
    gr_SetColor(gc, static_cast<S32>(u32Color));
    if (u32Style == 1) {
      gr_SetPatternType(gc, NAV_KIT_PATTERN);
      gr_SetPatternIndex(gc, 0);
      gr_ResetPattern(gc);
      gr_SetPatternStatus(gc, 1);
    }
    if (u32Style == 3) {
      gr_SetDrawingTool(gc, BRUSH);
      gr_SetPixelSize(gc, 2);
    }
    const S64 R = (static_cast<S64>(std::max(kW, kH)) << 20) / nvi.nPixelsPerMMM;
    U16 it = 0, depth = 0;
    POINT pt{0, 0}, last{-1000, -1000};
    bool bPrev = false;
    TRACKPOINT_TYPE e;
    while ((e = U_NAV_eScanTrack(pTrack, &it, &pt, &depth)) != TRACKPOINT_INVALID) {
      // The offset from the centre the short way across the 180 degree meridian.
      S64 dx = S64{pt.x} - nvi.ptCenterMM.x;
      if (dx > NV_MM_MAX_X) dx -= NV_MM_CIRCUMFERENCE;
      if (dx < -NV_MM_MAX_X) dx += NV_MM_CIRCUMFERENCE;
      POINT p{static_cast<S32>(dx), pt.y - nvi.ptCenterMM.y};
      if (!(p.x > -R && p.x < R && p.y > -R && p.y < R)) {
        bPrev = false;
        continue;
      }
      U_NAV_vConvertMMToPixel(&p, &nvi.RotContext, &nvi.CenterOffset, nvi.nPixelsPerMMM);
      if (u32Style != 0) {
        if (bPrev && e == TRACKPOINT_NORMAL) {
          gr_DrawAbsLine(gc, p.x, p.y);
        } else {
          gr_SetAbsPenPos(gc, p.x, p.y);
        }
        bPrev = e == TRACKPOINT_NORMAL;
      } else {
        if (std::abs(p.x - last.x) <= 3 && std::abs(p.y - last.y) <= 3) continue;
        gr_SetAbsPenPos(gc, p.x - 1, p.y - 1);
        if (e == TRACKPOINT_NORMAL) gr_PrintBitmapWithType(gc, NAV_KIT_BMP_SAVED_TRACK_POINT, 0);
        last = p;
      }
    }
    gr_SetPatternStatus(gc, 0);
    gr_SetDrawingTool(gc, STD_PEN);
    gr_SetPixelSize(gc, 1);
  }
  // The kept figure of the saved track in kSlot against the track drawn point by point.
  void ExpectSameAsPointByPoint(const TRACK* pTrack, U32 u32Style, U32 u32Color = 12) {
    Clear();
    T_NAV_vRenderSavedTrack(kSlot, &nvi, u32Style, u32Color);
    const std::vector<COLOR> kept = Picture();
    Clear();
    DrawPointByPoint(pTrack, u32Style, u32Color);
    ASSERT_EQ(kept, Picture());
    ASSERT_GT(bm.changed(kGround).size(), 0u);
  }
};

TEST_F(FigureCache, SavedTrackEqualsThePointByPointDrawingInEveryStyleAndScale) {
  for (S32 scale : {12, 15, 17, 19}) {
    SetScale(scale);
    auto t = Walk(7, -150, 20, 6);  // the same walk in pixels at every scale
    ASSERT_TRUE(T_NAV_NVRAM_bSaveTrack(t.get(), kSlot, TRUE));
    for (U32 style = 0; style < 4; ++style) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " style " << style);
      ExpectSameAsPointByPoint(t.get(), style);
      ExpectSameAsPointByPoint(t.get(), style);  // drawn again from the kept figure
      ExpectSameAsPointByPoint(t.get(), style);  // and again (the line styles from its pixels)
      ExpectSameAsPointByPoint(t.get(), style, 3);  // in another colour
    }
  }
}

// A track that leaves the square around the pane (400 px each way) for hundreds of points and
// comes back: the stretches far away are stepped over whole, and the picture stays the one
// drawn point by point, also when the pane moves onto the far stretch or away from all of it.
TEST_F(FigureCache, SavedTrackFarFromThePaneEqualsThePointByPointDrawing) {
  SetScale(15);
  auto t = std::make_unique<TRACK>();
  std::memset(t.get(), 0, sizeof(TRACK));
  std::mt19937 rng(11);
  std::uniform_int_distribution<S32> d(-MM(4), MM(4));
  auto walk = [&](POINT from, U32 n) {
    POINT pt = from;
    for (U32 i = 0; i < n; ++i) {
      pt.x += d(rng);
      pt.y += d(rng);
      U_NAV_vAddTrackPoint(t.get(), pt, 0, FALSE);
    }
  };
  walk(At(-60, 30), 400);    // in the pane
  walk(At(2500, -900), 700);  // far beyond the square
  walk(At(40, -20), 400);    // back in the pane
  walk(At(-3000, 50), 300);   // far on the other side
  ASSERT_TRUE(T_NAV_NVRAM_bSaveTrack(t.get(), kSlot, TRUE));
  const POINT home = nvi.ptCenterMM;
  for (U32 style = 0; style < 4; ++style) {
    SCOPED_TRACE(testing::Message() << "style " << style);
    nvi.ptCenterMM = home;
    ExpectSameAsPointByPoint(t.get(), style);
    ExpectSameAsPointByPoint(t.get(), style);
    nvi.ptCenterMM = At(2500, -900);  // onto the far stretch
    ExpectSameAsPointByPoint(t.get(), style);
    nvi.ptCenterMM = home;
    nvi.ptCenterMM = At(0, 6000);  // far from every point: nothing drawn, twice
    for (int pass = 0; pass < 2; ++pass) {
      Clear();
      T_NAV_vRenderSavedTrack(kSlot, &nvi, style, 12);
      EXPECT_EQ(bm.changed(kGround).size(), 0u);
    }
    nvi.ptCenterMM = home;
    ExpectSameAsPointByPoint(t.get(), style);
  }
}

// A track across the 180 degree meridian with the pane on either side of it: the points of a
// run read together are moved by the run's wrap as each point would be.
TEST_F(FigureCache, SavedTrackAcrossTheMeridianEqualsThePointByPointDrawing) {
  SetScale(15);
  auto wrap = [](S64 x) { return static_cast<S32>(x > NV_MM_MAX_X ? x - NV_MM_CIRCUMFERENCE : x); };
  auto t = std::make_unique<TRACK>();
  std::memset(t.get(), 0, sizeof(TRACK));
  std::mt19937 rng(181);
  std::uniform_int_distribution<S32> d(-MM(2), MM(2));
  // Eastwards across the meridian and back, about 190 pixels each way.
  S64 x = S64{NV_MM_MAX_X} - MM(150);
  S32 y = nvi.ptCenterMM.y;
  for (S32 i = 0; i < 3000; ++i) {
    x += (i < 1500 ? 1 : -1) * std::abs(d(rng)) / 8 + d(rng) / 8;
    y += d(rng) / 4;
    U_NAV_vAddTrackPoint(t.get(), POINT{wrap(x), y}, 0, i % 700 == 699 ? TRUE : FALSE);
  }
  ASSERT_TRUE(T_NAV_NVRAM_bSaveTrack(t.get(), kSlot, TRUE));
  const S32 y0 = nvi.ptCenterMM.y;
  for (const S64 centre : {S64{NV_MM_MAX_X} - MM(60), S64{NV_MM_MAX_X} + MM(60)}) {
    nvi.ptCenterMM = POINT{wrap(centre), y0};
    for (U32 style = 0; style < 4; ++style) {
      SCOPED_TRACE(testing::Message() << "centre " << centre << " style " << style);
      ExpectSameAsPointByPoint(t.get(), style);
      ExpectSameAsPointByPoint(t.get(), style);
    }
  }
}

TEST_F(FigureCache, SavedTrackFollowsItsFileTheCentreTheScaleAndTheRotation) {
  SetScale(15);
  auto a = Walk(1, 0, 0, 5);
  ASSERT_TRUE(T_NAV_NVRAM_bSaveTrack(a.get(), kSlot, TRUE));
  ExpectSameAsPointByPoint(a.get(), 2);
  // Another track saved under the same slot.
  auto b = Walk(2, 60, -40, 5);
  ASSERT_TRUE(T_NAV_NVRAM_bSaveTrack(b.get(), kSlot, TRUE));
  ExpectSameAsPointByPoint(b.get(), 2);
  // The pane moves by a few pixels, then zooms out.
  nvi.ptCenterMM.x += MM(7);
  nvi.ptCenterMM.y -= MM(3);
  ExpectSameAsPointByPoint(b.get(), 2);
  SetScale(16);
  ExpectSameAsPointByPoint(b.get(), 2);
  gr_SetRotationAngle(&nvi.RotContext, 30.0);
  ExpectSameAsPointByPoint(b.get(), 3);
  gr_ResetRotationContext(&nvi.RotContext);
  // The track's file removed: nothing is drawn.
  T_NAV_NVRAM_vDeleteTrack(kSlot, TRUE);
  Clear();
  T_NAV_vRenderSavedTrack(kSlot, &nvi, 2, 12);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
}

TEST_F(FigureCache, SavedRouteFollowsItsWaypointsAndThePane) {
  SetScale(15);
  for (U16 i = 0; i < 4; ++i) Waypoint(i, -120 + 80 * i, (i % 2) ? 60 : -50, 1, "");
  ROUTE stored = *T_NAV_pGetRoute(0);
  stored.nCount = 4;
  for (U16 i = 0; i < 4; ++i) stored.anWaypoint[i] = i;
  T_NAV_TWR_vSetRouteEntry(0, &stored);
  const ROUTE* r = T_NAV_pGetRoute(0);
  // A copy of the record has no kept figure: it is drawn fresh.
  auto fresh = [&] {
    Clear();
    ROUTE copy = *r;
    T_NAV_vRenderSavedRoute(&copy, &nvi, FALSE);
    return Picture();
  };
  auto kept = [&] {
    Clear();
    T_NAV_vRenderSavedRoute(r, &nvi, FALSE);
    return Picture();
  };
  const std::vector<COLOR> before = kept();
  EXPECT_EQ(before, fresh());
  EditWaypoint(2, [&](WAYPOINT& w) { w.pt = At(30, -100); });
  const std::vector<COLOR> moved = kept();
  EXPECT_NE(moved, before);
  EXPECT_EQ(moved, fresh());
  nvi.ptCenterMM.x += MM(25);
  EXPECT_EQ(kept(), fresh());
  SetScale(16);
  EXPECT_EQ(kept(), fresh());
}

// A kept route is filled from the pixels its lines covered: over any background, in either
// colour and after each change of the pane it equals the route's legs drawn through the
// kit, and leaves the kit's pen where the lines would. (The phase of an unpatterned figure
// is not compared: the kept figure leaves out legs beyond one side of the pane, and every
// patterned line restarts its pattern.)
TEST_F(FigureCache, SavedRouteFilledFromItsRunsEqualsItsLegsDrawnThroughTheKit) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<S32> far(-1500, 1500), near(-150, 150);
  constexpr U16 kPoints = 14;
  for (U16 i = 0; i < kPoints; ++i) Waypoint(i, i % 3 ? far(rng) : near(rng), i % 3 ? far(rng) : near(rng));
  ROUTE stored = *T_NAV_pGetRoute(0);
  stored.nCount = kPoints;
  for (U16 i = 0; i < kPoints; ++i) stored.anWaypoint[i] = i;
  T_NAV_TWR_vSetRouteEntry(0, &stored);
  const ROUTE* r = T_NAV_pGetRoute(0);
  GR_CONTEXT* gc = &nvi.GrContext;
  auto background = [&] {
    for (PIXEL y = 0; y < kH; ++y)
      for (PIXEL x = 0; x < kW; ++x) *G_PIXEL_pAddress(bm.p, x, y) = static_cast<COLOR>(x * 7 + y * 131);
    gr_SetAbsPenPos(gc, 3, 4);
  };
  struct Result {
    std::vector<COLOR> picture;
    S32 penX, penY;
    bool operator==(const Result&) const = default;
  };
  auto result = [&] { return Result{Picture(), gc->nPenX, gc->nPenY}; };
  auto throughKit = [&](COLOR col) {
    background();
    POINT offsets[kPoints];
    for (U16 i = 0; i < kPoints; ++i)
      offsets[i] = POINT{T_NAV_pGetWaypoint(i)->pt.x - nvi.ptCenterMM.x, T_NAV_pGetWaypoint(i)->pt.y - nvi.ptCenterMM.y};
    gr_SetPatternStatus(gc, 0);
    gr_SetColor(gc, static_cast<S32>(0x80000000u | col));
    gr_SetDrawingTool(gc, BRUSH);
    gr_SetPixelSize(gc, 2);
    T_NAV_vRenderPolyLineMM(offsets, kPoints, &nvi);
    const Result res = result();
    gr_SetDrawingTool(gc, STD_PEN);
    gr_SetPixelSize(gc, 1);
    return res;
  };
  auto kept = [&](BOOLEAN bHighlighted) {
    background();
    T_NAV_vRenderSavedRoute(r, &nvi, bHighlighted);
    return result();
  };
  auto expectSame = [&](const char* what) {
    const Result plain = throughKit(0xBDD7), bright = throughKit(kCol36);
    EXPECT_TRUE(kept(FALSE) == plain) << what;  // first draw after the change
    EXPECT_TRUE(kept(FALSE) == plain) << what;  // from the kept runs
    EXPECT_TRUE(kept(TRUE) == bright) << what;
  };
  expectSame("first");
  EditWaypoint(4, [&](WAYPOINT& w) { w.pt = At(20, -30); });
  expectSame("waypoint moved");
  nvi.ptCenterMM.x += MM(33);
  expectSame("centre moved");
  SetScale(14);
  expectSame("scale");
  gr_SetRotationAngle(&nvi.RotContext, 40.0);
  expectSame("rotation");
  gr_SetClipArea(gc, 30, 20, kW - 90, kH - 50);
  expectSame("clip area");
}

// The highway view's kept figure of a saved track equals the loaded track drawn through the
// perspective renderer in every style, and follows its file, the pane and the eye distance.
TEST_F(FigureCache, SavedHighwayTrackEqualsTheLoadedTrackDrawnAndFollowsEveryChange) {
  SetScale(15);
  nvi.nEyeOffsetMM = MM(120);
  nvi.CenterOffset = POINT{kW / 2, kH - 20};
  auto expectSame = [&](const TRACK* pTrack, U32 u32Style, const char* what) {
    EXPECT_EQ(KeptHighwayEqualsPointByPoint(pTrack, what, u32Style, u32Style), 3) << what;
  };
  auto a = Walk(3, 0, 40, 4);
  ASSERT_TRUE(T_NAV_NVRAM_bSaveTrack(a.get(), kSlot, TRUE));
  for (U32 style = 0; style < 4; ++style) expectSame(a.get(), style, "first");
  auto b = Walk(4, -30, 60, 4);
  ASSERT_TRUE(T_NAV_NVRAM_bSaveTrack(b.get(), kSlot, TRUE));
  expectSame(b.get(), 2, "another track in the slot");
  expectSame(b.get(), 0, "style");
  nvi.ptCenterMM.x += MM(9);
  nvi.ptCenterMM.y -= MM(4);
  expectSame(b.get(), 0, "centre");
  expectSame(b.get(), 2, "centre");
  SetScale(16);
  expectSame(b.get(), 2, "scale");
  gr_SetRotationAngle(&nvi.RotContext, 35.0);
  expectSame(b.get(), 2, "heading");
  nvi.nEyeOffsetMM = MM(40);
  expectSame(b.get(), 2, "eye");
  expectSame(b.get(), 0, "eye");
  T_NAV_NVRAM_vDeleteTrack(kSlot, TRUE);
  Clear();
  T_NAV_vRenderSavedPerspectiveTrack(kSlot, &nvi, 2, 12);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
}

// A long saved track that leaves the view far behind and comes back (with gaps, and a long
// line across the view between two far points): the highway figure steps over the stretches
// far from the boat and still equals the track drawn point by point, in every style, at
// every heading and wherever the boat is, also with the whole track far away.
TEST_F(FigureCache, SavedHighwayTrackFarFromTheBoatEqualsTheTrackDrawnPointByPoint) {
  SetScale(15);
  nvi.nEyeOffsetMM = MM(120);
  nvi.CenterOffset = POINT{kW / 2, kH - 20};
  auto t = std::make_unique<TRACK>();
  std::memset(t.get(), 0, sizeof(TRACK));
  std::mt19937 rng(11);
  std::uniform_int_distribution<S32> jitter(-4, 4);
  S32 x = 0, y = 40;
  auto walk = [&](S32 n, S32 dx, S32 dy, S32 nGapEvery) {
    for (S32 i = 0; i < n; ++i) {
      x += dx + jitter(rng);
      y += dy + jitter(rng);
      U_NAV_vAddTrackPoint(t.get(), At(x, y), 0, nGapEvery > 0 && i % nGapEvery == nGapEvery - 1 ? TRUE : FALSE);
    }
  };
  walk(1, 0, 0, 0);
  walk(300, 12, 0, 0);     // out of the view to the right, far beyond it
  walk(400, 0, 9, 170);    // far away, with gaps
  walk(600, -12, -6, 0);   // back across the view and far out to the left
  x = -1500, y = 200;
  walk(1, 0, 0, 0);
  x = 1500, y = 250;       // one line from far left to far right, across the view
  walk(1, 0, 0, 0);
  walk(300, 2, 10, 0);     // out far ahead
  walk(500, -3, -1, 250);  // and slowly back, with a gap
  ASSERT_TRUE(T_NAV_NVRAM_bSaveTrack(t.get(), kSlot, TRUE));
  const POINT home = nvi.ptCenterMM;
  auto expectSame = [&](const char* what, bool bDrawn) {
    EXPECT_EQ(KeptHighwayEqualsPointByPoint(t.get(), what) > 0, bDrawn) << what;
  };
  expectSame("boat at the start", true);
  for (double dHeading : {35.0, 90.0, 200.0, 300.0}) {
    gr_SetRotationAngle(&nvi.RotContext, dHeading);
    expectSame("heading", true);
  }
  gr_SetRotationAngle(&nvi.RotContext, 0.0);
  auto fromHome = [&](S32 px, S32 py) { return POINT{home.x + MM(px), home.y + MM(py)}; };
  nvi.ptCenterMM = fromHome(3600, 1800);  // on the far stretch
  expectSame("boat on the far stretch", true);
  nvi.ptCenterMM = fromHome(0, 250);  // on the long line
  expectSame("boat on the long line", true);
  nvi.ptCenterMM = POINT{home.x + MM(40000), home.y - MM(30000)};
  expectSame("track far away", false);
  nvi.ptCenterMM = home;
  expectSame("boat back", true);
}

// A saved track that winds around the boat within the view's reach, and stretches that run
// along the near line and the side lines just outside them: the parts behind the boat and
// beside the view are stepped over, and the figure still equals the track drawn point by
// point, in every style, at every heading.
TEST_F(FigureCache, SavedHighwayTrackAroundTheBoatEqualsTheTrackDrawnPointByPoint) {
  SetScale(15);
  nvi.nEyeOffsetMM = MM(120);
  nvi.CenterOffset = POINT{kW / 2, kH - 20};
  const S32 E = nvi.nEyeOffsetMM;
  const POINT home = nvi.ptCenterMM;
  auto t = std::make_unique<TRACK>();
  std::memset(t.get(), 0, sizeof(TRACK));
  std::mt19937 rng(5);
  std::uniform_int_distribution<S32> jitter(-MM(3), MM(3));
  for (S32 i = 0; i < 3000; ++i) {  // a spiral out from the boat to the edge of the disc
    const double a = i * 0.02, r = MM(30) + i * (4.0 * E - MM(30)) / 3000.0;
    const POINT pt{home.x + static_cast<S32>(r * std::cos(a)) + jitter(rng),
                   home.y + static_cast<S32>(r * std::sin(a)) + jitter(rng)};
    U_NAV_vAddTrackPoint(t.get(), pt, 0, i % 170 == 169 ? TRUE : FALSE);
  }
  // Along the near line a few millimetres behind it, then along both side lines just
  // outside them (at a heading of 0, where the turn leaves offsets as they are).
  for (S32 d = 0; d <= 8; d += 2) {
    for (S32 i = 0; i < 150; ++i) {
      const S32 x = -2 * E + i * 4 * E / 150;
      U_NAV_vAddTrackPoint(t.get(), POINT{home.x + x, home.y - E / 2 - d}, 0, FALSE);
    }
  }
  for (S32 side : {1, -1}) {
    for (S32 d = 1; d <= 7; d += 3) {
      for (S32 i = 0; i < 150; ++i) {
        const S32 x = side * (E / 4 + i * 2 * E / 150);
        U_NAV_vAddTrackPoint(t.get(), POINT{home.x + x + side * d, home.y + 2 * side * x - E}, 0, FALSE);
      }
    }
  }
  ASSERT_TRUE(T_NAV_NVRAM_bSaveTrack(t.get(), kSlot, TRUE));
  auto expectSame = [&](const char* what) { EXPECT_EQ(KeptHighwayEqualsPointByPoint(t.get(), what), 12) << what; };
  for (double dHeading : {0.0, 1.0, 35.0, 90.0, 135.0, 180.0, 200.0, 269.0, 300.0}) {
    SCOPED_TRACE(dHeading);
    gr_SetRotationAngle(&nvi.RotContext, dHeading);
    nvi.ptCenterMM = home;
    expectSame("boat at the centre");
    nvi.ptCenterMM = POINT{home.x + 2 * E, home.y - E};
    expectSame("boat off the centre");
  }
}

// A track across the 180 degree meridian, the boat on either side of it: runs wholly on the
// far side are moved by the circumference, those across it point by point, and the figure
// equals the track drawn point by point.
TEST_F(FigureCache, SavedHighwayTrackAcrossTheMeridianEqualsTheTrackDrawnPointByPoint) {
  SetScale(15);
  nvi.nEyeOffsetMM = MM(120);
  nvi.CenterOffset = POINT{kW / 2, kH - 20};
  const S32 E = nvi.nEyeOffsetMM;
  auto wrap = [](S64 x) { return static_cast<S32>(x > NV_MM_MAX_X ? x - NV_MM_CIRCUMFERENCE : x); };
  auto t = std::make_unique<TRACK>();
  std::memset(t.get(), 0, sizeof(TRACK));
  std::mt19937 rng(180);
  std::uniform_int_distribution<S32> d(-MM(2), MM(2));
  // Eastwards across the meridian and back, wandering up and down ahead of the boat.
  S64 x = NV_MM_MAX_X - 3 * E;
  S32 y = nvi.ptCenterMM.y + E;
  for (S32 i = 0; i < 6000; ++i) {
    x += (i < 3000 ? 1 : -1) * std::abs(d(rng)) + d(rng) / 4;
    y += d(rng);
    U_NAV_vAddTrackPoint(t.get(), POINT{wrap(x), y}, 0, i % 900 == 899 ? TRUE : FALSE);
  }
  ASSERT_TRUE(T_NAV_NVRAM_bSaveTrack(t.get(), kSlot, TRUE));
  for (const S64 boat : {S64{NV_MM_MAX_X} - E, S64{NV_MM_MAX_X} + E / 2}) {
    for (double dHeading : {0.0, 60.0, 90.0, 330.0}) {
      SCOPED_TRACE(testing::Message() << "boat " << boat << " heading " << dHeading);
      gr_SetRotationAngle(&nvi.RotContext, dHeading);
      nvi.ptCenterMM = POINT{wrap(boat), nvi.ptCenterMM.y};
      EXPECT_GT(KeptHighwayEqualsPointByPoint(t.get(), "across the meridian"), 0);
    }
  }
}

// Where a far stretch begins or ends matters to the line that joins it to the rest: a line
// from its first point back across the view, and no line from a gap point at its end. The
// far stretch starts after k points for every k of a range, so that such a line meets every
// place in the track where the figure may start stepping over points.
TEST_F(FigureCache, SavedHighwayTrackKeepsTheLinesThatJoinAFarStretch) {
  SetScale(15);
  nvi.nEyeOffsetMM = MM(120);
  nvi.CenterOffset = POINT{kW / 2, kH - 20};
  for (S32 k = 100; k <= 300; ++k) {
    SCOPED_TRACE(k);
    auto t = std::make_unique<TRACK>();
    std::memset(t.get(), 0, sizeof(TRACK));
    U_NAV_vAddTrackPoint(t.get(), At(0, 40), 0, FALSE);
    for (S32 i = 1; i <= k; ++i) U_NAV_vAddTrackPoint(t.get(), At(1500 + 5 * i, 40 + 3 * i), 0, i == k ? TRUE : FALSE);
    U_NAV_vAddTrackPoint(t.get(), At(0, 100), 0, FALSE);     // after a gap: no line to it
    U_NAV_vAddTrackPoint(t.get(), At(-1500, 120), 0, FALSE);
    U_NAV_vAddTrackPoint(t.get(), At(1500, 140), 0, FALSE);  // a line across the view
    for (S32 i = 1; i <= 200; ++i) U_NAV_vAddTrackPoint(t.get(), At(1500 + 5 * i, 140 + 3 * i), 0, FALSE);
    ASSERT_TRUE(T_NAV_NVRAM_bSaveTrack(t.get(), kSlot, TRUE));
    Clear();
    T_NAV_vRenderSavedPerspectiveTrack(kSlot, &nvi, 2, 12);
    const std::vector<COLOR> kept = Picture();
    Clear();
    T_NAV_vRenderPerspectiveTrack(t.get(), &nvi, FALSE, 2, 12);
    ASSERT_EQ(kept, Picture());
  }
}

}  // namespace
