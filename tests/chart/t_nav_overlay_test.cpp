// The whole navigation overlay drawn from a store fixture: the chart overlay's order and its
// skipped items (hidden and temporary waypoints, the travelled and hidden saved routes, AIS
// with SAIS off), the ten proximity flags, the cursor waypoint's label with its cut name, the
// north-up box and orientation text; the highway overlay with its pins, AIS targets and
// compass posts; and the popup chart with a list of items. Regenerate the pictures with
// UNIT_REGENERATE_GOLDEN=1; they live in tests/data/chart/.
#include <cstring>
#include <functional>
#include <vector>

#include "chart/t_nav_draw.h"
#include "chart/t_nav_overlay.h"
#include "nav/nv_math.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_track.h"
#include "nav/t_nav_twr_waypoint.h"
#include "nav/t_nav_visible.h"
#include "nav/t_nmea_ais.h"
#include "nav/u_nav_track.h"
#include "nav_lines_fixture.h"
#include "platform/host_root.h"
#include "system/data_types.h"
#include "system/layer_id.h"
#include "wptmgr/t_nav_group.h"

using namespace navlines;

namespace {

constexpr U32 kNow = 1700000000;

class Overlay : public LinePane {
 protected:
  Overlay(S32 w = 400, S32 h = 300) : LinePane(w, h) {}
  void SetUp() override {
    LinePane::SetUp();
    T_NMEA_vAisInit();
    for (U16 i = 0; i < 40; ++i) ClearWaypointEntry(i);
    const TRACK_HEADER none{};
    for (U16 i = 0; i < NAV_MAX_TRACKS; ++i) T_NAV_TWR_vSetTrackHeaderEntry(i, &none);
    tnav::vResetTrackState();
    H_DATABASE_bUpdateValueU32(FCID_IDTM, kNow, P_NORMAL);
    H_DATABASE_bUpdateValueBoolean(FCID_SNWD, FALSE, P_NORMAL);
    H_DATABASE_bUpdateValueBoolean(FCID_SNWP, FALSE, P_NORMAL);
    H_DATABASE_bUpdateValueBoolean(FCID_SNUP, FALSE, P_NORMAL);
    H_DATABASE_bUpdateValueBoolean(FCID_SAIS, TRUE, P_NORMAL);
    H_DATABASE_bUpdateValueBoolean(FCID_SLBL, TRUE, P_NORMAL);
    H_DATABASE_bUpdateValueBoolean(FCID_ICAC, FALSE, P_NORMAL);
    H_DATABASE_bUpdateValueFloat(FCID_ISPD, 0.0f, P_NORMAL);
    H_DATABASE_bUpdateValueS32(FCID_CCRT, -1, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_ICWP, 0xFFFF, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SCUV, 0, P_NORMAL);
    H_DATABASE_bUpdateValueS32(FCID_CVEW, CHART_VIEW_PRIORITY, P_NORMAL);
    nvi.fBoatHeading = 30.0f;
    nvi.nWindowWidth = kW;
  }
  // A waypoint in a visible group (the table is set directly), at a pixel offset.
  const WAYPOINT* Visible(U16 slot, S32 px, S32 py, U8 icon, const char* name) {
    const WAYPOINT* p = Waypoint(slot, px, py, icon, name);
    T_NAV_GROUP_vSetWaypointVisible(slot);
    return p;
  }
  // Stores the route; change (if any) alters the record before it is stored.
  void Route(U16 index, std::initializer_list<U16> points, const char* name, void (*change)(ROUTE&) = nullptr) {
    ROUTE r{};
    r.u32DateTime = kNow;
    std::strncpy(r.sName, name, sizeof r.sName);
    for (U16 p : points) r.anWaypoint[r.nCount++] = p;
    if (change != nullptr) change(r);
    T_NAV_TWR_vSetRouteEntry(index, &r);
  }
  ais_DeviceInfo& Ais(U32 mmsi, U8 type, POINT mm) {
    AISPOOL* pPool = T_NMEA_pGetAisPool();
    ais_DeviceInfo& t = pPool->TargetStruct[pPool->NumOfTargets++];
    std::memset(&t, 0, sizeof t);
    t.aisInfo.MMSI = mmsi;
    t.aisInfo.ShipType = type;
    POSITION pos{};
    nv_MeterToDegr(&mm, &pos);
    t.aisInfo.Latitude = pos.lat;
    t.aisInfo.Longitude = pos.lon;
    t.ReceiveLastTime = static_cast<UT_TIMEOFS>(kNow - 30);
    return t;
  }
  std::vector<COLOR> Draw() {
    T_NAV_TWR_vHashWaypoints();
    Clear();
    T_NAV_vDrawChartOverlay(&nvi, TRUE, FALSE);
    std::vector<COLOR> v;
    for (PIXEL y = 0; y < kH; ++y)
      for (PIXEL x = 0; x < kW; ++x) v.push_back(bm.at(x, y));
    return v;
  }
  // The store fixture of the chart pictures.
  void Fixture() {
    // A name of all 12 bytes: the cursor label shows 10.
    Visible(0, -120, 80, 3, "");
    EditWaypoint(0, [](WAYPOINT& w) { std::memcpy(w.sName, "NORTHPOINTXY", 12); });
    Visible(1, -60, -40, 7, "REEF");
    Visible(2, 90, 60, 12, "BUOY");
    Visible(5, 150, -90, 5, "DOCK");
    Waypoint(6, 40, 110, 9, "TEMP", WPT_STATUS_TEMPORARY);  // temporary: drawn without a group
    Route(0, {1, 2, 5}, "HARBOUR");
    ais_DeviceInfo& a = Ais(366123456, 70, At(-150, -100));
    a.aisInfo.validityFlag[COG_FLAG_INDEX] = TRUE;
    a.aisInfo.Cog = 45;
    a.aisInfo.Sog = 6;
    std::memcpy(a.aisInfo.CallSign, "WDC1234", 8);
    H_DATABASE_bUpdateValueFloat(FCID_CNDA, 40.0f, P_NORMAL);  // drift circle round the boat
    H_DATABASE_bUpdateValueS32(FCID_IDLT, nvi.ptCenterMM.y, P_NORMAL);
    H_DATABASE_bUpdateValueS32(FCID_IDLN, nvi.ptCenterMM.x, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_ICWP, 0, P_NORMAL);
    H_DATABASE_bUpdateValueBoolean(FCID_SNUP, TRUE, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SCUV, 1, P_NORMAL);  // heading up without a compass: "COG"
  }
};

TEST_F(Overlay, ChartPictureAndItemsThatAreNotDrawn) {
  Fixture();
  const std::vector<COLOR> base = Draw();
  CompareWithReference(bm, "overlay_chart", "chart");
  EXPECT_EQ(std::memcmp(T_NAV_pGetWaypoint(0)->sName, "NORTHPOINTXY", 12), 0) << "the store's name is never cut";

  // Items that add nothing to the picture.
  struct Case {
    const char* what;
    std::function<void()> add;
  } const cases[] = {
      {"a hidden waypoint in a visible group",
       [this] {
         Visible(10, 0, -100, 4, "HIDDEN");
         EditWaypoint(10, [](WAYPOINT& w) { w.bHide = 1; });
       }},
      {"a hidden temporary waypoint",
       [this] {
         Waypoint(11, 100, -20, 4, "HTEMP", WPT_STATUS_TEMPORARY);
         EditWaypoint(11, [](WAYPOINT& w) { w.bHide = 1; });
       }},
      {"a waypoint in no visible group", [this] { Waypoint(12, -20, 20, 4, "NOGROUP"); }},
      {"the saved route being travelled",
       [this] {
         Route(3, {2, 5}, "TRAVEL");
         H_DATABASE_bUpdateValueS32(FCID_CCRT, 3, P_NORMAL);
       }},
      {"a hidden saved route", [this] { Route(4, {5, 1}, "HIDDENRT", [](ROUTE& r) { r.bHide = 1; }); }},
      {"an empty saved route",
       [this] {
         Route(5, {}, "EMPTY", [](ROUTE& r) {
           r.anWaypoint[0] = 0;
           r.anWaypoint[1] = 5;
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.add();
    EXPECT_TRUE(Draw() == base);
  }
}

TEST_F(Overlay, AisOffHidesOnlyTheTargets) {
  Fixture();
  const std::vector<COLOR> on = Draw();
  H_DATABASE_bUpdateValueBoolean(FCID_SAIS, FALSE, P_NORMAL);
  const std::vector<COLOR> off = Draw();
  EXPECT_FALSE(on == off) << "the target is drawn while SAIS is on";
  T_NMEA_vAisInit();
  H_DATABASE_bUpdateValueBoolean(FCID_SAIS, TRUE, P_NORMAL);
  EXPECT_TRUE(Draw() == off) << "everything else is drawn as without targets";
}

TEST_F(Overlay, ElevenProximityWaypointsGiveTheTenNearestFlags) {
  H_DATABASE_bUpdateValueBoolean(FCID_SNWP, TRUE, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SUDS, U_KM, P_NORMAL);
  const S32 at[11][2] = {{-170, 120}, {20, 30}, {-60, -50}, {110, -20}, {-130, 10}, {60, 90},
                         {-20, -110}, {150, 60}, {90, -100}, {-90, 100}, {170, -130}};
  for (U16 i = 0; i < 11; ++i) Visible(i, at[i][0], at[i][1], 1, "");
  Draw();
  CompareWithReference(bm, "overlay_proximity", "chart");
  EXPECT_EQ(T_NAV_u32GetProximityList(nullptr), 10u);
  // Without proximity flags nothing is listed.
  H_DATABASE_bUpdateValueBoolean(FCID_SNWP, FALSE, P_NORMAL);
  Draw();
  EXPECT_EQ(T_NAV_u32GetProximityList(nullptr), 0u);
}

// ---- The kept layer: a frame whose inputs all equal the last draw's copies the layer back;
// any change of an input draws it again, as a fresh overlay draws it.

class KeptOverlay : public Overlay {
 protected:
  void SetUp() override {
    Overlay::SetUp();
    T_NAV_vSetChartOverlayKept(TRUE);
    Fixture();
    U_NAV_vAddTrackPoint(T_NAV_pGetCurrentTrackPtr(), At(-40, -120), 0, FALSE);
    U_NAV_vAddTrackPoint(T_NAV_pGetCurrentTrackPtr(), At(20, -90), 0, FALSE);
  }
  void TearDown() override { T_NAV_vSetChartOverlayKept(TRUE); }
  // The picture with nothing kept from an earlier draw.
  std::vector<COLOR> Fresh() {
    T_NAV_vSetChartOverlayKept(FALSE);
    std::vector<COLOR> v = Draw();
    T_NAV_vSetChartOverlayKept(TRUE);
    return v;
  }
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // Each case, made after two draws that keep the layer, draws it once more, and the picture
  // equals a fresh draw.
  template <size_t N>
  void ExpectEachChangeDrawsTheLayerAgain(const Case (&cases)[N]) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Draw();
      const U32 nDraws = T_NAV_u32ChartOverlayDraws();
      Draw();
      ASSERT_EQ(T_NAV_u32ChartOverlayDraws(), nDraws) << "nothing changed: the kept layer is copied back";
      c.change();
      const std::vector<COLOR> v = Draw();
      EXPECT_EQ(T_NAV_u32ChartOverlayDraws(), nDraws + 1) << "the change draws the layer";
      EXPECT_TRUE(v == Fresh());
    }
  }
};

TEST_F(KeptOverlay, EveryChangeOfAnInputDrawsTheLayerAgain) {
  const Case cases[] = {
      {"a waypoint moved", [this] { EditWaypoint(1, [&](WAYPOINT& w) { w.pt = At(-70, -20); }); }},
      {"a waypoint renamed", [] { EditWaypoint(2, [](WAYPOINT& w) { std::memcpy(w.sName, "WRECK", 6); }); }},
      {"a waypoint hidden", [] { EditWaypoint(5, [](WAYPOINT& w) { w.bHide = 1; }); }},
      {"a waypoint in a group made visible",
       [this] {
         // Slot 20: no other test of the program draws it without a group (the flag stays).
         Waypoint(20, -20, 20, 4, "NEWMARK");
         T_NAV_GROUP_vSetWaypointVisible(20);
       }},
      {"a new saved route", [this] { Route(7, {0, 6}, "NEW"); }},
      {"a point added to the current track",
       [this] { U_NAV_vAddTrackPoint(T_NAV_pGetCurrentTrackPtr(), At(80, -60), 0, FALSE); }},
      {"an AIS target moved", [] { T_NMEA_pGetAisPool()->TargetStruct[0].aisInfo.Latitude += 0.001; }},
      {"an AIS target unheard for eleven minutes",
       [] { H_DATABASE_bUpdateValueU32(FCID_IDTM, kNow + 11 * 60, P_NORMAL); }},
      {"AIS labels off", [] { H_DATABASE_bUpdateValueBoolean(FCID_SLBL, FALSE, P_NORMAL); }},
      {"the drift circle widened", [] { H_DATABASE_bUpdateValueFloat(FCID_CNDA, 80.0f, P_NORMAL); }},
      {"the palette", [] { H_DATABASE_bUpdateValueU32(FCID_SPAL, 1, P_NORMAL); }},
      {"a colour of the table",
       [] {
         const COLOR c = 0x1234;
         COLOR_vSetColorTableSection(35, 1, &c);
       }},
      {"the boat moved six pixels (the current track runs to it)", [this] { nvi.ptBoatMM.x += MM(6); }},
      {"the pane centre moved", [this] { nvi.ptCenterMM.x += MM(3); }},
      {"the scale", [this] { SetScale(14); }},
      {"the chart turned",
       [this] {
         nvi.nChartRotation = 30;
         gr_SetRotationAngle(&nvi.RotContext, 30);
       }},
  };
  Draw();
  const std::vector<COLOR> kept = Draw();
  EXPECT_TRUE(kept == Fresh()) << "the kept layer is the picture";
  ExpectEachChangeDrawsTheLayerAgain(cases);
}

TEST_F(KeptOverlay, WhatIsDrawnOverTheLayerOrDoesNotShowKeepsIt) {
  const Case cases[] = {
      {"the north-up box switched off", [] { H_DATABASE_bUpdateValueBoolean(FCID_SNUP, FALSE, P_NORMAL); }},
      {"the clock ticked", [] { H_DATABASE_bUpdateValueU32(FCID_IDTM, kNow + 1, P_NORMAL); }},
      {"the boat moved a tenth of a pixel", [this] { nvi.ptBoatMM.x += MM(10) / 100; }},
      {"the speed changed under the proximity limit",
       [] { H_DATABASE_bUpdateValueFloat(FCID_ISPD, 0.5f, P_NORMAL); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Draw();
    const U32 nDraws = T_NAV_u32ChartOverlayDraws();
    c.change();
    const std::vector<COLOR> v = Draw();
    EXPECT_EQ(T_NAV_u32ChartOverlayDraws(), nDraws) << "the layer is copied back";
    EXPECT_TRUE(v == Fresh());
  }
}

// At rest the GPS fix wanders a pixel or two: the current track's line to the boat then stays
// under the resting symbol, drawn over the layer every frame, and the layer is kept; a moving
// boat (its symbol covers less) or a step beyond the symbol draws it again. Each frame equals
// a fresh draw.
TEST_F(KeptOverlay, ABoatAtRestWanderingUnderItsSymbolKeepsTheLayer) {
  H_DATABASE_bUpdateValueU32(FCID_IPFI, 2, P_NORMAL);  // a fix: the resting symbol, not the no-fix one
  H_DATABASE_bUpdateValueS32(FCID_ILAT, nvi.ptBoatMM.y, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_ILON, nvi.ptBoatMM.x, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_IHDG, 30.0f, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_ISOG, 0.0f, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SNCP, 3, P_NORMAL);  // the widest line: the brush of 2
  // The bird's-eye outline setting (on in a new unit) draws nothing outside the bird's-eye
  // views, so it does not make the exact boat an input here.
  BOOLEAN bOutline = FALSE;
  H_DATABASE_bFetchBoolean(FCID_SPVO, &bOutline, nullptr, nullptr);
  H_DATABASE_bUpdateValueBoolean(FCID_SPVO, TRUE, P_NORMAL);
  const POINT rest = nvi.ptBoatMM;
  U_NAV_vAddTrackPoint(T_NAV_pGetCurrentTrackPtr(), At(3, 2), 0, FALSE);
  const struct {
    const char* what;
    S32 dx, dy;
    float fSpeed;
    bool bDraws;
  } steps[] = {
      {"two pixels east at rest", 2, 0, 0.0f, false},
      {"a pixel north-west at rest", -1, 1, 0.0f, false},
      {"three pixels south at rest", 0, -3, 0.0f, false},
      {"two pixels east, moving", 2, 0, 2.0f, true},
      {"forty pixels east at rest", 40, 0, 0.0f, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    nvi.ptBoatMM = rest;
    H_DATABASE_bUpdateValueFloat(FCID_ISOG, step.fSpeed, P_NORMAL);
    Draw();
    const U32 nDraws = T_NAV_u32ChartOverlayDraws();
    nvi.ptBoatMM = POINT{rest.x + MM(step.dx), rest.y + MM(step.dy)};
    const std::vector<COLOR> v = Draw();
    EXPECT_EQ(T_NAV_u32ChartOverlayDraws(), nDraws + (step.bDraws ? 1 : 0));
    EXPECT_TRUE(v == Fresh());
  }
  // The disc the resting symbol is said to cover is opaque: the same over black and white.
  nvi.ptBoatMM = rest;
  H_DATABASE_bUpdateValueFloat(FCID_ISOG, 0.0f, P_NORMAL);
  const S32 r = T_NAV_nBoatCoverRadius(&nvi);
  EXPECT_GT(r, 2 + 3) << "room for the wander above";
  std::vector<COLOR> over[2];
  for (int k = 0; k < 2; ++k) {
    G_BMP_vSet(bm.p, k == 0 ? 0x0000 : 0xFFFF);
    T_NAV_vRenderBoat(&nvi);
    for (S32 dy = -r; dy <= r; ++dy)
      for (S32 dx = -r; dx <= r; ++dx)
        if (dx * dx + dy * dy <= r * r) over[k].push_back(Px(dx, dy));
  }
  EXPECT_TRUE(over[0] == over[1]);
  H_DATABASE_bUpdateValueFloat(FCID_ISOG, 2.0f, P_NORMAL);
  EXPECT_EQ(T_NAV_nBoatCoverRadius(&nvi), 0) << "the moving symbol is not taken as cover";
  H_DATABASE_bUpdateValueBoolean(FCID_SPVO, bOutline, P_NORMAL);
}

// A boat under way at a wide scale adds several track points to one pixel: a point on the
// pixel of the one before draws nothing new and keeps the layer, in every track style; a
// point five pixels on, or one after a gap (the line then stops and starts again), draws it
// again. Each frame equals a fresh draw.
TEST_F(KeptOverlay, ATrackPointOnThePixelOfTheOneBeforeKeepsTheLayer) {
  const struct {
    const char* what;
    S32 nPixels;  // east of the last point; else a metre (an eighth of a pixel at this scale)
    BOOLEAN bGap;
    bool bDrawsLines, bDrawsPoints;
  } points[] = {
      {"a metre on", 0, FALSE, false, false},
      {"another metre on", 0, FALSE, false, false},
      {"five pixels on", 5, FALSE, true, true},
      {"a metre on after a gap", 0, TRUE, true, false},
      {"a metre on again", 0, FALSE, true, false},  // the line to the boat is back
      {"and again", 0, FALSE, true, false},         // the line's first step, a dot
      {"and once more", 0, FALSE, false, false},
  };
  for (U32 u32Style : {0u, 1u, 2u, 3u}) {
    H_DATABASE_bUpdateValueU32(FCID_SNCP, u32Style, P_NORMAL);
    // Each style's points start from a point on a pixel's corner; they stay within 6 metres
    // of the corners after it.
    POINT last = At(30 + 10 * static_cast<S32>(u32Style), -90);
    U_NAV_vAddTrackPoint(T_NAV_pGetCurrentTrackPtr(), last, 0, FALSE);
    for (const auto& p : points) {
      SCOPED_TRACE(testing::Message() << "style " << u32Style << ": " << p.what);
      Draw();
      const U32 nDraws = T_NAV_u32ChartOverlayDraws();
      last.x += p.nPixels != 0 ? MM(p.nPixels) : 1;
      U_NAV_vAddTrackPoint(T_NAV_pGetCurrentTrackPtr(), last, 0, p.bGap);
      const std::vector<COLOR> v = Draw();
      EXPECT_EQ(T_NAV_u32ChartOverlayDraws(), nDraws + ((u32Style == 0 ? p.bDrawsPoints : p.bDrawsLines) ? 1 : 0));
      EXPECT_TRUE(v == Fresh());
    }
  }
}

// The north-up box, arrow and orientation text come back from a kept patch over an unchanged
// pane: in every place and with every text they take, the frame equals a fresh draw.
TEST_F(KeptOverlay, TheNorthUpGroupKeptEqualsAFreshDraw) {
  const S32 views[] = {CHART_VIEW_PRIORITY, CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, CHART_INSTRUMENT_VIEW_PRIORITY};
  for (S32 view : views) {
    for (U32 orientation : {0u, 1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << "view " << view << " orientation " << orientation);
      H_DATABASE_bUpdateValueS32(FCID_CVEW, view, P_NORMAL);
      H_DATABASE_bUpdateValueU32(FCID_SCUV, orientation, P_NORMAL);
      Draw();
      const std::vector<COLOR> kept = Draw();
      EXPECT_TRUE(kept == Fresh());
    }
  }
  H_DATABASE_bUpdateValueS32(FCID_CVEW, CHART_VIEW_PRIORITY, P_NORMAL);
}

TEST_F(KeptOverlay, ADifferentBackgroundDrawsTheLayerAgain) {
  Draw();
  const U32 nDraws = T_NAV_u32ChartOverlayDraws();
  G_BMP_vSet(bm.p, 0x0841);
  T_NAV_vDrawChartOverlay(&nvi, TRUE, FALSE);
  EXPECT_EQ(T_NAV_u32ChartOverlayDraws(), nDraws + 1);
  std::vector<COLOR> v;
  for (PIXEL y = 0; y < kH; ++y)
    for (PIXEL x = 0; x < kW; ++x) v.push_back(bm.at(x, y));
  T_NAV_vSetChartOverlayKept(FALSE);
  G_BMP_vSet(bm.p, 0x0841);
  T_NAV_vDrawChartOverlay(&nvi, TRUE, FALSE);
  for (PIXEL y = 0; y < kH; ++y)
    for (PIXEL x = 0; x < kW; ++x) ASSERT_EQ(bm.at(x, y), v[static_cast<size_t>(y) * kW + x]) << x << "," << y;
}

// The store's tables are not compared with the kept ones: the layer follows the store's change
// counts. Every kind of change, made through the store's own operations (files written in a
// fresh root), draws the layer again, and the frame equals a fresh draw.
class KeptOverlayStore : public KeptOverlay {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    KeptOverlay::SetUp();
    T_NAV_NVRAM_vErase();
    T_NAV_NVRAM_vInit();  // the store's folders
  }
  static WAYPOINT Mark(POINT pt, const char* name) {
    WAYPOINT w{};
    w.u8Status = WPT_STATUS_WAYPOINT;
    w.u8Icon = 2;
    w.u32DateTime = kNow;
    w.pt = pt;
    std::strncpy(w.sName, name, sizeof w.sName);
    return w;
  }
  static ROUTE Legs(std::initializer_list<U16> points, const char* name) {
    ROUTE r{};
    r.u32DateTime = kNow;
    std::strncpy(r.sName, name, sizeof r.sName);
    for (U16 p : points) r.anWaypoint[r.nCount++] = p;
    return r;
  }
};

TEST_F(KeptOverlayStore, EveryChangeThroughTheStoreDrawsTheLayerAgain) {
  U16 u16Added = NAV_ID_NONE, u16Route = NAV_ID_NONE, u16Track = NAV_ID_NONE;
  T_NAV_TWR_vKeepSnapshot();  // undone by the last case
  const Case cases[] = {
      {"a waypoint added",
       [&] {
         const WAYPOINT w = Mark(At(60, -30), "ADDED");
         u16Added = T_NAV_u16WaypointAdd(&w, FALSE, FALSE);
         ASSERT_NE(u16Added, NAV_ID_NONE);
       }},
      {"the groups' visibility rebuilt (the added one shows)", [] { T_NAV_GROUP_vCheckWaypointInVisibleGroup(); }},
      {"a waypoint saved at a new place",
       [&] {
         const WAYPOINT w = Mark(At(-100, 30), "ADDED");
         T_NAV_vSaveWaypoint(u16Added, &w, TRUE, FALSE);
       }},
      {"a temporary waypoint made permanent", [] { T_NAV_vMakeWaypointPermanent(6); }},
      {"a route saved",
       [&] {
         const ROUTE r = Legs({0, 6}, "SAVED");
         u16Route = T_NAV_u16RouteAdd(&r);
         ASSERT_NE(u16Route, NAV_ID_NONE);
       }},
      {"a route changed",
       [&] {
         const ROUTE r = Legs({0, 1, 6}, "SAVED");
         ASSERT_TRUE(T_NAV_bSaveRoute(u16Route, &r, TRUE));
       }},
      {"a route deleted", [&] { ASSERT_TRUE(T_NAV_bDeleteRoute(u16Route, TRUE)); }},
      {"a waypoint deleted", [&] { ASSERT_TRUE(T_NAV_bDeleteWaypoint(u16Added, TRUE)); }},
      {"a track saved",
       [&] {
         auto pTrack = MakeTrack({{At(-150, 100), false}, {At(-20, 130), false}, {At(100, 100), false}});
         u16Track = T_NAV_nAddTrack(pTrack.get(), kNow, "TRK", TRUE);
         ASSERT_NE(u16Track, NAV_ID_NONE);
       }},
      {"a track's colour", [&] { T_NAV_bSetTrackColor(u16Track, (T_NAV_nGetTrackColor(u16Track) + 5) % 15); }},
      {"a track hidden", [&] { T_NAV_vSetTrackVisibility(u16Track, FALSE); }},
      {"a track shown", [&] { T_NAV_vSetTrackVisibility(u16Track, TRUE); }},
      {"a track deleted", [&] { T_NAV_vDeleteTrack(u16Track, TRUE); }},
      {"the declutter table at another scale",
       [] {
         H_DATABASE_bUpdateValueS32(FCID_SNCS, 9, P_NORMAL);
         T_NAV_TWR_vInitialScan();
       }},
      {"the store loaded from its files", [] { T_NAV_vInitTracksWaypointsRoutes(); }},
      {"everything deleted", [] { T_NAV_vDeleteAllTracksWaypointsRoutes(TRUE); }},
      {"an import undone", [] { T_NAV_TWR_vRestoreSnapshot(); }},
  };
  ExpectEachChangeDrawsTheLayerAgain(cases);
}

// ---- Highway overlay.

class HighwayOverlay : public Overlay {
 protected:
  HighwayOverlay() : Overlay(800, 480) {}
  void SetUp() override {
    Overlay::SetUp();
    H_DATABASE_bUpdateValueS32(FCID_CVEW, BIRDS_EYE_VIEW_PRIORITY, P_NORMAL);
    nvi.nChartScale = 16;
    nvi.fBoatHeading = nvi.fHeading = 0.0f;
    gr_ResetRotationContext(&nvi.RotContext);
    T_CHART_vCalculateHighwayParameters(&nvi, 0, 799, BIRDS_EYE_VIEW_PRIORITY);
  }
  const WAYPOINT* Ahead(U16 slot, S32 dx, S32 dy, const char* name) {
    Visible(slot, 0, 0, 1, name);
    EditWaypoint(slot, [&](WAYPOINT& w) { w.pt = POINT{nvi.ptCenterMM.x + dx, nvi.ptCenterMM.y + dy}; });
    return T_NAV_pGetWaypoint(slot);
  }
  void DrawHighway() {
    T_NAV_TWR_vHashWaypoints();
    Clear();
    T_NAV_vDrawHighwayOverlay(&nvi);
    T_NAV_vDrawHighwayCompass(&nvi);
  }
};

TEST_F(HighwayOverlay, PinsTargetsRingsAndCompassPosts) {
  const S32 E = nvi.nEyeOffsetMM;
  Ahead(0, 0, E / 2, "NEAR");
  Ahead(1, E / 2, 2 * E, "RIGHT");
  Ahead(2, -E, 3 * E, "FARLEFTXYZW");
  ais_DeviceInfo& a = Ais(244000111, 36, POINT{nvi.ptCenterMM.x + E / 3, nvi.ptCenterMM.y + E});
  a.aisInfo.Cog = 90;
  H_DATABASE_bUpdateValueU32(FCID_ITWP, 1, P_NORMAL);
  DrawHighway();
  CompareWithReference(bm, "overlay_highway", "chart");
  const std::vector<COLOR> base = [&] {
    std::vector<COLOR> v;
    for (PIXEL y = 0; y < kH; ++y)
      for (PIXEL x = 0; x < kW; ++x) v.push_back(bm.at(x, y));
    return v;
  }();
  // A waypoint behind the eye and one beyond the horizon add nothing.
  Ahead(3, 0, -E, "BEHIND");
  Ahead(4, 0, 5 * E, "BEYOND");
  DrawHighway();
  std::vector<COLOR> now;
  for (PIXEL y = 0; y < kH; ++y)
    for (PIXEL x = 0; x < kW; ++x) now.push_back(bm.at(x, y));
  EXPECT_TRUE(now == base);
}

TEST_F(HighwayOverlay, ZonesAndTheRouteBeingTravelled) {
  const S32 E = nvi.nEyeOffsetMM;
  const COLOR kKit24 = 0x07FF;  // the active leg
  COLOR_vSetColorTableSection(148 + 24, 1, &kKit24);
  Ahead(0, -E / 4, -E / 4, "FROM");
  Ahead(1, E / 3, 2 * E, "TO");
  ROUTE& route = tnav::rRouteStateForTests().route;
  route.nCount = 2;
  route.anWaypoint[0] = 0;
  route.anWaypoint[1] = 1;
  tnav::rRouteStateForTests().aptRoutePoint[0] = T_NAV_pGetWaypoint(0)->pt;
  tnav::rRouteStateForTests().aptRoutePoint[1] = T_NAV_pGetWaypoint(1)->pt;
  tnav::rRouteStateForTests().nRoutePointUsed = 2;
  tnav::rRouteStateForTests().nRoutePointTarget = 1;
  H_DATABASE_bUpdateValueU32(FCID_INIP, 1, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_SNAA, 60.0f, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_SNAO, 40.0f, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_ITRK, 10.0f, P_NORMAL);
  H_DATABASE_bUpdateValueBoolean(FCID_CCNC, FALSE, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_CNDA, 30.0f, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_IDLT, nvi.ptCenterMM.y, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_IDLN, nvi.ptCenterMM.x, P_NORMAL);
  DrawHighway();
  CompareWithReference(bm, "overlay_highway_zones", "chart");
  EXPECT_GT(Count(kKit20), 100u) << "zones drawn";
  // Once a continuous navigation has ended only the line from the boat to the last waypoint
  // is left of the route, and no zone.
  H_DATABASE_bUpdateValueBoolean(FCID_CCNC, TRUE, P_NORMAL);
  H_DATABASE_vDeleteEntry(FCID_CNDA);
  DrawHighway();
  CompareWithReference(bm, "overlay_highway_ended", "chart");
}

// The highway pane keeps its layer as the chart pane does: an unchanged frame copies it back,
// a change draws it again as a fresh overlay draws it.
TEST_F(HighwayOverlay, KeptLayerFollowsChangesOfItsInputs) {
  const S32 E = nvi.nEyeOffsetMM;
  Ahead(0, 0, E / 2, "NEAR");
  Ahead(1, E / 2, 2 * E, "RIGHT");
  Ais(244000111, 36, POINT{nvi.ptCenterMM.x + E / 3, nvi.ptCenterMM.y + E});
  auto pixels = [this] {
    DrawHighway();
    std::vector<COLOR> v;
    for (PIXEL y = 0; y < kH; ++y)
      for (PIXEL x = 0; x < kW; ++x) v.push_back(bm.at(x, y));
    return v;
  };
  auto fresh = [&] {
    T_NAV_vSetChartOverlayKept(FALSE);
    std::vector<COLOR> v = pixels();
    T_NAV_vSetChartOverlayKept(TRUE);
    return v;
  };
  struct Case {
    const char* what;
    std::function<void()> change;
  } const cases[] = {
      {"a waypoint moved", [&] { EditWaypoint(1, [&](WAYPOINT& w) { w.pt.x -= E; }); }},
      {"an AIS target moved", [] { T_NMEA_pGetAisPool()->TargetStruct[0].aisInfo.Latitude += 0.0005; }},
      {"the heading", [this] {
         nvi.fHeading = 20.0f;
         gr_SetRotationAngle(&nvi.RotContext, 20.0f);
       }},
      {"the boat moved", [this] { nvi.ptBoatMM.y += 3; }},
  };
  // Readings the layer's figures do not read (the boat's arrow over it does): with a GPS at
  // rest they change with every fix, and must not draw the layer again.
  const Case unread[] = {
      {"the speed over ground",
       [] { H_DATABASE_bUpdateEverythingFloat(FCID_ISOG, 0.31f, P_NORMAL, D_SPEED, nullptr, DB_NEVER_STALE); }},
      {"the boat's heading", [this] { nvi.fBoatHeading = 40.0f; }},
  };
  T_NAV_vSetChartOverlayKept(TRUE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pixels();
    const U32 nDraws = T_NAV_u32HighwayOverlayDraws();
    pixels();
    ASSERT_EQ(T_NAV_u32HighwayOverlayDraws(), nDraws) << "nothing changed: the kept layer is copied back";
    c.change();
    const std::vector<COLOR> v = pixels();
    EXPECT_EQ(T_NAV_u32HighwayOverlayDraws(), nDraws + 1) << "the change draws the layer";
    EXPECT_TRUE(v == fresh());
  }
  for (const Case& c : unread) {
    SCOPED_TRACE(c.what);
    pixels();
    const U32 nDraws = T_NAV_u32HighwayOverlayDraws();
    c.change();
    const std::vector<COLOR> v = pixels();
    EXPECT_EQ(T_NAV_u32HighwayOverlayDraws(), nDraws) << "the kept layer is copied back";
    EXPECT_TRUE(v == fresh());
  }
}

TEST_F(HighwayOverlay, CompassLabelsLettersAtTheCardinalPoints) {
  // Heading 80: posts from 50 to 115; "E" at 90 and numbers at 60, 75 and 105.
  nvi.fHeading = 80.0f;
  gr_SetRotationAngle(&nvi.RotContext, 80.0);
  Clear();
  T_NAV_vDrawHighwayCompass(&nvi);
  CompareWithReference(bm, "overlay_highway_compass_e", "chart");
  EXPECT_GT(Count(kCol35), 50u) << "labels drawn";
}

// ---- Popup chart.

class PopupChart : public Overlay {
 protected:
  PopupChart() : Overlay(800, 480) {}
  void SetUp() override {
    Overlay::SetUp();
    H_DATABASE_bUpdateEverythingU32(FCID_IPFI, 2, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(FCID_ILAT, nvi.ptCenterMM.y, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(FCID_ILON, nvi.ptCenterMM.x, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(FCID_IHDG, 0.0f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateValueS32(FCID_INCN, 15, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SUDS, U_KM, P_NORMAL);
    spec.currentLayer = NAV_GROUP_MAIN_LAYER;
    spec.drawWindow = WINDOW_LOCATION{300, 349, 699, 50};  // 400 x 300 pane
  }
  void DrawPopup(std::vector<U16> ids) {
    ids.push_back(0xFFFF);
    T_CHART_vDrawChartInPopupWindow(bm.p, &spec, &centre, ids.data());
  }
  WINDOW_SPECIFICATION spec{};
  POINT centre{};
};

TEST_F(PopupChart, ListedItemsOnlyAndNothingWhileSwitchedOff) {
  T_CHART_vEnableChartInPopupWindow(FALSE);
  centre = nvi.ptCenterMM;
  DrawPopup({});
  EXPECT_EQ(Count(kGround), static_cast<size_t>(kW * kH)) << "switched off: not even the background";

  T_CHART_vEnableChartInPopupWindow(TRUE);
  // Pixel offsets at scale 15 from the centre.
  Visible(0, -100, 60, 3, "ALPHA");
  Visible(1, 40, -50, 7, "BRAVO");
  Visible(2, 120, 80, 12, "CHARLIE");
  Visible(3, -60, -90, 5, "UNLISTED");
  Route(0, {0, 1, 2}, "LISTED");
  Route(1, {3, 1}, "OTHER");
  T_NAV_TWR_vHashWaypoints();
  centre = At(20, 10);
  DrawPopup({0, 0x8800, 0x8801 + 40 /* no such route */, 2999});
  CompareWithReference(bm, "overlay_popup", "chart");
  EXPECT_EQ(H_DATABASE_s32FetchOr(FCID_ICPM, 0), PixelsPerMMM(15)) << "the pane's scale is published";

  // Only the terminator: background, grid, scale bar and the boat.
  Clear();
  DrawPopup({});
  CompareWithReference(bm, "overlay_popup_empty", "chart");
  T_CHART_vEnableChartInPopupWindow(FALSE);
}

}  // namespace
