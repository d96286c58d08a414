// Overlay figures of a chart pane: the own boat in each projection style, AIS targets by
// class and state with their vectors, range rings with labels, the bird's-eye outline, the
// drift and arrival circles and the off-course corridor. Drawn into a small pane with the
// chart kit over the same pixels; reference pictures under tests/data/chart/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "chart/t_nav_draw.h"
#include "chart/t_nav_internal.h"
#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "graphics/g_truetype.h"
#include "nav/nv_math.h"
#include "nav/t_nmea_ais.h"
#include "nav/u_nav.h"
#include "nav/t_nav_twr.h"
#include "platform/chartkit/chartkit.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/reference_picture.h"
#include "util/u_wstring.h"
#include "nav/nav_store_edit.h"

namespace {

constexpr S32 kW = 400, kH = 300;
constexpr COLOR kGround = 0x0000;
// Distinct colours for the entries the figures use.
constexpr COLOR kText = 0xFFFF, kProjection = 0xFFE0, kLabelBox = 0x4208, kAisLabel = 0x07FF;
constexpr COLOR kKitBlack = 0x8410, kKitRed = 0xF800, kKitZone = 0xFD20, kKitRing = 0x07E0, kKitOutline = 0x801F;

S32 PixelsPerMMM(S32 nScale) { return static_cast<S32>(1u << (32 - nScale)); }

class FigurePane : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    ASSERT_TRUE(G_TRUETYPE_bInit());
    G_TRUETYPE_vSelectFontSet(0);
    H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_ENGLISH, P_NORMAL);
    U_WSTRING_vUpdateCurrentLanguage();
    COLOR_vRestoreInitialTable();  // whatever an earlier test of the process installed
    tnav::vResetTaskState();       // and whatever its navigation task left (ice mode...)
    COLOR_vSetStandardPalette();
    const COLOR table[][2] = {{35, kText}, {39, kProjection}, {238, kLabelBox}, {101, kAisLabel},
                              {148 + 0, kKitBlack}, {148 + 9, kKitRed}, {148 + 20, kKitZone},
                              {148 + 23, kKitRing}, {148 + 32, kKitOutline}};
    for (const auto& e : table) COLOR_vSetColorTableSection(e[0], 1, &e[1]);
    gr_SetColorPalette(&gCOLOR_pcolColorTable[148]);
    tnav::vSetIceMode(FALSE);
    tnav::vSetHeadingLine(FALSE);
    nvi = NAV_VIEW_INFO{};
    nvi.pBitmap = bm.p;
    gr_InitGC(&nvi.GrContext, kW, kH, reinterpret_cast<U16*>(bm.p->pBuffer));
    nvi.ptCenterMM = POINT{1000000, 5000000};
    nvi.ptBoatMM = nvi.ptCenterMM;
    nvi.CenterOffset = POINT{kW / 2, kH / 2};
    gr_ResetRotationContext(&nvi.RotContext);
    nvi.nWindowWidth = kW;
    nvi.nWindowHeight = kH;
    SetScale(15);
  }
  void SetScale(S32 nScale) {
    nvi.nChartScale = nScale;
    nvi.nPixelsPerMMM = PixelsPerMMM(nScale);
  }
  // Mercator metres for a pixel offset from the centre at the pane's scale.
  S32 MM(S32 pixels) const { return static_cast<S32>((static_cast<S64>(pixels) << 20) / nvi.nPixelsPerMMM); }
  POINT At(S32 px, S32 py) const { return POINT{nvi.ptCenterMM.x + MM(px), nvi.ptCenterMM.y + MM(py)}; }
  size_t Count(COLOR c) const {
    size_t n = 0;
    for (PIXEL y = 0; y < kH; ++y)
      for (PIXEL x = 0; x < kW; ++x) n += bm.at(x, y) == c;
    return n;
  }

  TestBitmap bm{kW, kH, kGround};
  NAV_VIEW_INFO nvi;
};

// ---- Boat ----

class FigureBoat : public FigurePane {
 protected:
  void Moving(float fSpeed, float fHeading, U32 u32Style) {
    H_DATABASE_bUpdateValueFloat(FCID_ISOG, fSpeed, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SCCP, u32Style, P_NORMAL);
    nvi.fBoatHeading = fHeading;
  }
};

TEST_F(FigureBoat, ProjectionStylesAndRotations) {
  struct Case {
    const char* name;
    U32 style;
    float heading;
    S32 rotation;
    S32 scale = 15;
    BOOLEAN ice = FALSE;
  };
  for (const Case& c : {Case{"boat_standard", 1, 30, 0}, Case{"boat_single_vector", 2, 135, 0},
                        Case{"boat_cog_sog", 3, 60, 0}, Case{"boat_cog_sog_south", 3, 200, 0},
                        Case{"boat_standard_rotated", 1, 30, 40}, Case{"boat_hidden", 0, 300, 0},
                        Case{"boat_ice_medium", 0, 80, 0, 18, TRUE}, Case{"boat_small", 0, 170, 0, 22}}) {
    SCOPED_TRACE(c.name);
    G_BMP_vSet(bm.p, kGround);
    H_DATABASE_bUpdateValueU32(FCID_SUDS, U_NAUT_MILES, P_NORMAL);
    SetScale(c.scale);
    tnav::vSetIceMode(c.ice);
    nvi.nChartRotation = c.rotation;
    gr_SetRotationAngle(&nvi.RotContext, c.rotation);
    Moving(3.0f, c.heading, c.style);
    T_NAV_vRenderBoat(&nvi);
    CompareWithReference(bm, c.name, "chart");
  }
}

TEST_F(FigureBoat, StandardLineAtHeadingZeroRunsStraightUp) {
  nvi.ptBoatMM = At(0, -120);  // pixel (200, 30)
  Moving(2.0f, 0.0f, 1);
  T_NAV_vRenderBoat(&nvi);
  // Two lines side by side from (px - 1, py) and (px, py) to 175 pixels up; above the
  // symbol each row holds two projection pixels within px - 1 .. px + 1.
  for (S32 dy = 40; dy <= 170; dy += 10) {
    int n = 0;
    for (S32 x = kW / 2 - 2; x <= kW / 2 + 2; ++x) n += bm.at(x, 30 + dy) == kProjection;
    EXPECT_EQ(n, 2) << dy;
  }
  for (S32 x = kW / 2 - 5; x <= kW / 2 + 5; ++x) EXPECT_NE(bm.at(x, 30 + 185), kProjection) << x;
}

TEST_F(FigureBoat, RestingBoatShowsTheStationarySymbolUnlessACompassGivesHeading) {
  // Slow, no compass: the resting symbol alone, no projection even with a style set.
  Moving(0.2f, 90.0f, 1);
  T_NAV_vRenderBoat(&nvi);
  TestBitmap expected(kW, kH, kGround);
  const POINT ll{kW / 2 - 1 - boat_icon_stationary.nWidth / 2, kH / 2 - boat_icon_stationary.nHeight / 2};
  G_ICON_vPut(expected.p, &boat_icon_stationary, &ll);
  EXPECT_EQ(bm.changed(kGround), expected.changed(kGround));
  EXPECT_EQ(Count(kProjection), 0u);
  // With a compass: the turned symbol (heading from IHDC) and the heading line, still no projection.
  G_BMP_vSet(bm.p, kGround);
  H_DATABASE_bUpdateValueBoolean(FCID_IPCD, TRUE, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_IHDC, 45.0f, P_NORMAL);
  H_DATABASE_bUpdateValueBoolean(FCID_SNHL, TRUE, P_NORMAL);
  T_NAV_vRenderBoat(&nvi);
  EXPECT_EQ(Count(kProjection), 0u);
  EXPECT_GT(Count(0x9192), 100u);  // the heading line, towards the upper right
  EXPECT_EQ(bm.at(kW / 2 + 60, kH / 2 + 60), 0x9192);
  CompareWithReference(bm, "boat_compass_heading_line", "chart");
}

TEST_F(FigureBoat, BoatBeyondTheClipLimitDrawsOnlyTheCursorLine) {
  nvi.ptBoatMM = At(2000, 0);  // 2,000 pixels east: beyond 800
  Moving(3.0f, 90.0f, 1);
  T_NAV_vRenderBoat(&nvi);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
  nvi.bCursorActive = TRUE;
  T_NAV_vRenderBoat(&nvi);
  // The line runs from the cursor (pane centre) to the right edge of the pane.
  EXPECT_EQ(bm.at(kW / 2, kH / 2), kText);
  EXPECT_EQ(bm.at(kW - 1, kH / 2), kText);
  EXPECT_EQ(bm.changed(kGround).size(), static_cast<size_t>(kW / 2));
}

// ---- AIS targets ----

class FigureAis : public FigurePane {
 protected:
  void SetUp() override {
    FigurePane::SetUp();
    T_NMEA_vAisInit();
    H_DATABASE_bUpdateValueU32(FCID_IDTM, kNow, P_NORMAL);
  }
  ais_DeviceInfo& Add(U32 mmsi, U8 type, S32 px, S32 py) {
    AISPOOL* pPool = T_NMEA_pGetAisPool();
    ais_DeviceInfo& t = pPool->TargetStruct[pPool->NumOfTargets++];
    std::memset(&t, 0, sizeof t);
    t.aisInfo.MMSI = mmsi;
    t.aisInfo.ShipType = type;
    POSITION pos{};
    const POINT mm = At(px, py);
    nv_MeterToDegr(&mm, &pos);
    t.aisInfo.Latitude = pos.lat;
    t.aisInfo.Longitude = pos.lon;
    t.ReceiveLastTime = static_cast<UT_TIMEOFS>(kNow - 30);
    return t;
  }
  void Draw() {
    L_MUTEX_LockWait(RES_AIS_DATA);
    T_NAV_vRenderAisTargets(&nvi);
    L_MUTEX_Unlock(RES_AIS_DATA);
  }
  static constexpr U32 kNow = 1700000000;
};

TEST_F(FigureAis, IconByClassStaleAndAlarm) {
  struct Case {
    U8 type;
    U32 age;
    bool alarm;
    const ICON* icon;
  };
  const Case cases[] = {
      {25, 30, false, &dredge_boat_0},    {58, 30, false, &dredge_boat_0},  {80, 30, false, &cargo_boat_0},
      {53, 30, false, &cargo_boat_0},     {37, 30, false, &passenger_boat_0}, {52, 30, false, &tug_boat_0},
      {35, 30, false, &law_boat_0},       {31, 30, false, &tow_boat_0},     {36, 30, false, &sail_boat_0},
      {51, 30, false, &unknown_boat_0},   {0, 30, false, &unknown_boat_0},
      {80, 659, false, &cargo_boat_0},    // 10 min 59 s: minutes are truncated, not stale
      {80, 660, false, &cargo_boat_grey0},  // 11 minutes: stale
      {80, 660, true, &cargo_boat_red0},    // alarm wins over stale
      {36, 30, true, &sail_boat_red0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << int(c.type) << " age " << c.age << " alarm " << c.alarm);
    T_NMEA_vAisInit();
    G_BMP_vSet(bm.p, kGround);
    ais_DeviceInfo& t = Add(1, c.type, 0, 0);
    t.ReceiveLastTime = static_cast<UT_TIMEOFS>(kNow - c.age);
    t.bAisAlarmActive = c.alarm;  // no course: drawn upright, no vectors
    Draw();
    TestBitmap expected(kW, kH, kGround);
    const POINT ll{kW / 2 - 1 - c.icon->nWidth / 2, kH / 2 - c.icon->nHeight / 2};
    G_ICON_vPut(expected.p, c.icon, &ll);
    // The own-boat CPA cross of a target in alarm sits on the boat (speed 0): draw it too.
    if (c.alarm) {
      const POINT x{kW / 2 - red_x_icon.nWidth / 2, kH / 2 - red_x_icon.nHeight / 2};
      G_ICON_vPut(expected.p, &red_x_icon, &x);
    }
    size_t nDiff = 0;
    for (PIXEL y = 0; y < kH; ++y)
      for (PIXEL x = 0; x < kW; ++x) nDiff += bm.at(x, y) != expected.at(x, y);
    EXPECT_EQ(nDiff, 0u);
  }
}

TEST_F(FigureAis, TargetsWithCourseLinesVectorsAndLabels) {
  H_DATABASE_bUpdateValueS32(FCID_STCL, 600, P_NORMAL);
  H_DATABASE_bUpdateValueBoolean(FCID_SLBL, TRUE, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_ISOG, 4.0f, P_NORMAL);  // own boat, m/s
  nvi.fBoatHeading = 20.0f;
  SetScale(14);
  ais_DeviceInfo& cargo = Add(366123456, 70, -120, 60);
  cargo.aisInfo.validityFlag[COG_FLAG_INDEX] = TRUE;
  cargo.aisInfo.Cog = 100;
  cargo.aisInfo.Sog = 8;
  std::memcpy(cargo.aisInfo.CallSign, "WDC1234", 8);
  ais_DeviceInfo& stale = Add(244000111, 36, 110, 90);
  stale.aisInfo.validityFlag[COG_FLAG_INDEX] = TRUE;
  stale.aisInfo.Cog = 250;
  stale.aisInfo.Sog = 3;
  stale.ReceiveLastTime = static_cast<UT_TIMEOFS>(kNow - 900);
  ais_DeviceInfo& danger = Add(538000222, 60, 80, -70);
  danger.aisInfo.validityFlag[COG_FLAG_INDEX] = TRUE;
  danger.aisInfo.Cog = 300;
  danger.aisInfo.Sog = 12;
  danger.aisInfo.TCPA = 2.5;
  danger.bAisAlarmActive = TRUE;
  Add(123456789, 0, -100, -100);  // no course: upright, labelled with the MMSI
  Add(987654321, 40, 900, 0);     // beyond the clip limit: not drawn
  Draw();
  EXPECT_GT(Count(kAisLabel), 50u);
  EXPECT_GT(Count(kKitRed), 20u);
  CompareWithReference(bm, "ais_targets", "chart");
  // At scale 18 and coarser no labels appear.
  G_BMP_vSet(bm.p, kGround);
  SetScale(18);
  Draw();
  EXPECT_EQ(Count(kAisLabel), 0u);
}

// Targets at one spot: the first label stands, the others would be written over it and are
// left out; apart, each has its label.
TEST_F(FigureAis, LabelsOfTargetsAtOneSpotDoNotOverprint) {
  H_DATABASE_bUpdateValueBoolean(FCID_SLBL, TRUE, P_NORMAL);
  SetScale(14);
  Add(230169030, 70, 0, 0);
  Draw();
  const size_t nOne = Count(kAisLabel);
  ASSERT_GT(nOne, 20u);
  Add(230361000, 70, 0, 0);
  Add(230184000, 70, 1, 2);
  G_BMP_vSet(bm.p, kGround);
  Draw();
  EXPECT_EQ(Count(kAisLabel), nOne);
  T_NMEA_vAisInit();
  Add(230169030, 70, -100, 0);
  Add(230361000, 70, 100, 0);
  G_BMP_vSet(bm.p, kGround);
  Draw();
  EXPECT_GT(Count(kAisLabel), nOne + nOne / 2);
}

TEST_F(FigureAis, LongVectorsAtCloseScalesAreCutToTwoClipLimits) {
  // Scale 9: 8 pixels a Mercator metre, clip limit 100 m. A course line of 30 kn over an
  // hour is 55,560 m: its pixel product passes 32 bits and is cut to 2L = 200 pixels.
  SetScale(9);
  H_DATABASE_bUpdateValueS32(FCID_STCL, 3600, P_NORMAL);
  ais_DeviceInfo& t = Add(1, 70, -180, 0);  // pixel x 20: the line ends at x 220
  t.aisInfo.validityFlag[COG_FLAG_INDEX] = TRUE;
  t.aisInfo.Cog = 90;
  t.aisInfo.Sog = 30;
  Draw();
  EXPECT_EQ(bm.at(200, kH / 2), kKitBlack);
  EXPECT_EQ(bm.at(219, kH / 2), kKitBlack);
  for (S32 x = 240; x < kW; ++x) ASSERT_NE(bm.at(x, kH / 2), kKitBlack) << x;
  // STCL 0 puts the course circle on the target itself.
  T_NMEA_vAisInit();
  G_BMP_vSet(bm.p, kGround);
  H_DATABASE_bUpdateValueS32(FCID_STCL, 0, P_NORMAL);
  ais_DeviceInfo& u = Add(2, 70, 0, 0);
  u.aisInfo.validityFlag[COG_FLAG_INDEX] = TRUE;
  u.aisInfo.Cog = 90;
  u.aisInfo.Sog = 30;
  Draw();
  EXPECT_LE(Count(kKitBlack), 1u);  // a line of no length: the target's own pixel
  EXPECT_NE(bm.at(kW / 2 + 6, kH / 2), kGround);  // the ring of AIS_circle, radius 6
}

// ---- Rings and zones ----

class FigureZones : public FigurePane {};

TEST_F(FigureZones, RangeRingsWithLabelsKeepTheirSizeAcrossTheShift) {
  H_DATABASE_bUpdateValueU32(FCID_SUDS, U_KM, P_NORMAL);
  // Scale 16 (65,536: shifted) and 17 (32,768: not): ring 1 is one scale-bar length.
  for (S32 nScale : {16, 17}) {
    SCOPED_TRACE(nScale);
    G_BMP_vSet(bm.p, kGround);
    SetScale(nScale);
    const POINT w = At(-30, 20);
    T_NAV_vRenderRangeRings(&nvi, &w);
    CompareWithReference(bm, "rings_scale_" + std::to_string(nScale), "chart");
    EXPECT_GT(Count(kLabelBox), 100u);
    // The kit pen is left as the overlay expects.
    EXPECT_EQ(nvi.GrContext.nTool, STD_PEN);
    EXPECT_EQ(nvi.GrContext.nPixelSize, 1);
  }
}

TEST_F(FigureZones, RingsOutsideThePaneGetNoLabel) {
  SetScale(20);
  const POINT far = At(3000, 0);  // every ring lies beyond the clip limit
  T_NAV_vRenderRangeRings(&nvi, &far);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
}

TEST_F(FigureZones, DriftCircleAtAnyScaleHasItsRadius) {
  for (S32 nScale : {12, 16, 19}) {
    SCOPED_TRACE(nScale);
    G_BMP_vSet(bm.p, kGround);
    SetScale(nScale);
    const float fMetres = 60.0f * (1 << (nScale - 12));  // 60 pixels of Mercator metres at scale 12
    const POINT c = nvi.ptCenterMM;
    T_NAV_vRenderDriftCircle(&nvi, fMetres, &c);
    const double r = fMetres * U_NAV_u16ScalingMMPerKm(c.y) / 1024.0 * nvi.nPixelsPerMMM / 1048576.0;
    // The circle's top lies at the radius (brush of 2, so one of two rows).
    const S32 top = kH / 2 + static_cast<S32>(std::lround(r));
    EXPECT_TRUE(bm.at(kW / 2, top) == kKitZone || bm.at(kW / 2, top - 1) == kKitZone || bm.at(kW / 2, top + 1) == kKitZone)
        << "radius " << r;
    EXPECT_EQ(bm.at(kW / 2, kH / 2), kGround);
  }
}

class FigureLeg : public FigurePane {
 protected:
  void SetUp() override {
    FigurePane::SetUp();
    SetScale(14);
    for (U16 i = 0; i < 2; ++i) {
      WAYPOINT w{};
      w.u8Status = WPT_STATUS_WAYPOINT;
      w.u32DateTime = 1;
      w.pt = i == 0 ? At(-120, -80) : At(100, 70);
      T_NAV_TWR_vSetWaypointEntry(i, &w);
    }
    std::memset(&tnav::rRouteStateForTests().route, 0, sizeof tnav::rRouteStateForTests().route);
    tnav::rRouteStateForTests().route.nCount = 2;
    tnav::rRouteStateForTests().route.anWaypoint[0] = 0;
    tnav::rRouteStateForTests().route.anWaypoint[1] = 1;
    tnav::rRouteStateForTests().bRecalculate = FALSE;
    double dBearing = 0;
    nv_RouteAngle(&T_NAV_pGetWaypoint(0)->pt, &T_NAV_pGetWaypoint(1)->pt, &dBearing);
    H_DATABASE_bUpdateValueFloat(FCID_ITRK, static_cast<float>(dBearing), P_NORMAL);
  }
  float Metres(S32 pixels) const {
    return static_cast<float>(MM(pixels) * 1024.0 / U_NAV_u16ScalingMMPerKm(nvi.ptCenterMM.y));
  }
};

TEST_F(FigureLeg, ArrivalCircleAndCorridor) {
  T_NAV_vRenderArrivalAndOffCourse(&nvi, Metres(25), Metres(40), 1);
  CompareWithReference(bm, "leg_arrival_corridor", "chart");
  EXPECT_GT(Count(kKitZone), 300u);
}

TEST_F(FigureLeg, NothingWhileContinuousOrWithoutALeg) {
  H_DATABASE_bUpdateValueBoolean(FCID_CCNC, TRUE, P_NORMAL);
  T_NAV_vRenderArrivalAndOffCourse(&nvi, Metres(25), Metres(40), 1);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
  H_DATABASE_bUpdateValueBoolean(FCID_CCNC, FALSE, P_NORMAL);
  // Index 0: no leg before the first point; the arrival circle of point 0 alone.
  T_NAV_vRenderArrivalAndOffCourse(&nvi, 0.0f, Metres(40), 0);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
  // A destination slot that is free has no circle.
  EditWaypoint(1, [](WAYPOINT& w) { w.u8Status = WPT_STATUS_FREE; });
  T_NAV_vRenderArrivalAndOffCourse(&nvi, Metres(25), Metres(40), 1);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
}

TEST_F(FigureLeg, CorridorSideThatMissesThePaneIsNotDrawnAlongItsEdge) {
  // A leg far north of the pane, running east-west: its sides never cross the clip square.
  EditWaypoint(0, [&](WAYPOINT& w) { w.pt = At(-600, 2000); });
  EditWaypoint(1, [&](WAYPOINT& w) { w.pt = At(600, 2000); });
  H_DATABASE_bUpdateValueFloat(FCID_ITRK, 90.0f, P_NORMAL);
  T_NAV_vRenderArrivalAndOffCourse(&nvi, 0.0f, Metres(40), 1);
  EXPECT_EQ(bm.changed(kGround).size(), 0u);
}

TEST_F(FigurePane, BirdsEyeOutline) {
  SetScale(14);
  H_DATABASE_bUpdateValueS32(FCID_IBCR, 400, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_IBCX, 200, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_IBCY, 240, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_IBEO, MM(60), P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_IBPM, nvi.nPixelsPerMMM * 2, P_NORMAL);
  nvi.fBoatHeading = 30.0f;
  T_NAV_vRenderBirdsEyeOutline(&nvi);
  EXPECT_GT(Count(kKitOutline), 100u);
  CompareWithReference(bm, "birds_eye_outline", "chart");
}

}  // namespace
