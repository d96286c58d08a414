// Chart info boxes drawn in-process on a buffer: reference pictures of the fourteen boxes
// while navigating the last leg of a route and of the leg boxes while not navigating, and
// the rules around them (a position never written, an invalid one in the blink's off
// phase, the anchor of the waypoint box, the 24-hour clock). Runs with TZ=UTC.
//   UNIT_REGENERATE_GOLDEN=1 build/tests/test_chart --gtest_filter='NavInfoBoxes.Reference*'
#include "chart/ibrf_nav.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "chart/astro.h"
#include "chart/t_nav.h"
#include "chart/t_nav_internal.h"
#include "graphics/g_color.h"
#include "graphics/text_fixture.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_waypoint.h"
#include "platform/host_root.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/reference_picture.h"
#include "ui/t_info.h"
#include "ui/t_info_box.h"

namespace {

constexpr COLOR BG = 0x2104;
// 15 December 2026, 14:30:05 UTC.
constexpr U32 kNow = 1797345005;

typedef void RENDER(BITMAP*, POINT*, VIB_DIRECTION, U32);

class NavInfoBoxes : public TextTest {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    TEST_sUseFreshRoot();
    TextTest::SetUp();
    ASTRO_vForgetCachedAlmanac();  // the almanac is computed for this test's place and date
    tnav::vResetTaskState();       // no route or state an earlier test's navigation task left
    COLOR_vRestoreInitialTable();  // nor the palettes its chart task installed
    T_INFO_vSetAlpha(0xA0);
    for (auto [id, v] : {std::pair{FCID_SIDF, 0u}, {FCID_SITF, 3u}, {FCID_SIPF, 6u}, {FCID_SUDS, 1u},
                         {FCID_SUSP, 1u}, {FCID_SFMT, 0u}}) {
      H_DATABASE_bUpdateEverythingU32(id, v, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
    }
    H_DATABASE_bUpdateEverythingS32(FCID_SLTZ, -300, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingBoolean(FCID_SDST, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }

  static void Position(float fLat, float fLon, U32 u32TimeOut = DB_NEVER_STALE) {
    H_DATABASE_bUpdateEverythingFloat(FCID_ILTD, fLat, P_NORMAL, D_POSITION_LAT, nullptr, u32TimeOut);
    H_DATABASE_bUpdateEverythingFloat(FCID_ILND, fLon, P_NORMAL, D_POSITION_LON, nullptr, u32TimeOut);
  }
  static void Clock() {
    H_DATABASE_bUpdateEverythingU32(FCID_IDTM, kNow, P_NORMAL, D_DATETIME, nullptr, DB_NEVER_STALE);
  }
  static void Float(FOURCHARID id, float f, DATA_TYPE t) {
    H_DATABASE_bUpdateEverythingFloat(id, f, P_NORMAL, t, nullptr, DB_NEVER_STALE);
  }
  static void U32Item(FOURCHARID id, U32 v, DATA_TYPE t) {
    H_DATABASE_bUpdateEverythingU32(id, v, P_NORMAL, t, nullptr, DB_NEVER_STALE);
  }
  // Navigating the last leg of a two-waypoint route: "NEXT" and "END" name the same point.
  static void Navigating() {
    L_MUTEX_LockWait(RES_NAV_DATA);
    T_NAV_vInitTracksWaypointsRoutes();
    WAYPOINT a = {}, b = {};
    a.u8Status = b.u8Status = WPT_STATUS_WAYPOINT;
    std::strcpy(a.sName, "HARBOUR");
    std::strcpy(b.sName, "REEFPOINT");
    b.u8Icon = 3;
    const U16 ia = T_NAV_nAddWaypoint(&a, FALSE), ib = T_NAV_nAddWaypoint(&b, FALSE);
    ROUTE* r = T_NAV_pGetCurrentRoute();
    r->nCount = 2;
    r->anWaypoint[0] = ia;
    r->anWaypoint[1] = ib;
    L_MUTEX_Unlock(RES_NAV_DATA);
    U32Item(FCID_INIP, 2, D_UNSIGNED32);
    U32Item(FCID_IDWP, ib, D_UNSIGNED32);
    Float(FCID_IXTE, 35.0f, D_DISTANCE);
    Float(FCID_IDTG, 2315.0f, D_DISTANCE);
    Float(FCID_IDTF, 2315.0f, D_DISTANCE);
    H_DATABASE_bUpdateEverythingS32(FCID_ITTG, 754, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(FCID_ITTF, 754, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
    U32Item(FCID_IETA, kNow + 754, D_DATETIME);
    U32Item(FCID_IETF, kNow + 754, D_DATETIME);
    Float(FCID_ISPD, 6.0f, D_SPEED);
    Float(FCID_ICMG, 87.0f, D_HEADING);
    Float(FCID_ISMG, 5.5f, D_SPEED);
    Float(FCID_ITRK, 92.0f, D_HEADING);
  }

  // Draws the boxes as the data-box column does, at x = 0 from the top down, the lowest at
  // y = 1 (the readout titles are placed against the column's right edge).
  static void Column(TestBitmap& t, std::initializer_list<RENDER*> boxes) {
    S32 y = t.p->pixels_high - 95;
    for (RENDER* pfn : boxes) {
      POINT p = {0, y};
      pfn(t.p, &p, VIBD_DOWN, 0);
      y -= 96;
    }
  }
};

TEST_F(NavInfoBoxes, ReferencePictureWhileNavigatingTheLastLeg) {
  Position(44.98f, -93.27f);  // Minneapolis
  Clock();
  Navigating();
  TestBitmap a(160, 5 * 96, BG), b(160, 5 * 96, BG), c(160, 5 * 96, BG);
  Column(a, {IBRF_vRenderPositionInfoBox, IBRF_vRenderTimeDateInfoBox, IBRF_vRenderTimeOnlyInfoBox,
             IBRF_vRenderSunriseSunsetInfoBox, IBRF_vRenderMoonPhaseInfoBox});
  Column(b, {IBRF_vRenderCrossTrackOverErrorDistanceToGoInfoBox, IBRF_vRenderTimeToGoOverSpeedInfoBox,
             IBRF_vRenderCourseMadeGoodOverSpeedMadeGoodInfoBox, IBRF_vRenderCurrentTrackOverCourseMadeGoodInfoBox,
             IBRF_vRenderWayPointOverTimeToGoInfoBox});
  Column(c, {IBRF_vRenderDistanceToGoOverTimeToGoInfoBox, IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalInfoBox,
             IBRF_vRenderDistanceToGoOverTimeToGoFinalInfoBox,
             IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalFinalInfoBox});
  // The last slot: the sunrise box on a 24-hour clock, without suffixes.
  U32Item(FCID_SITF, 4, D_UNSIGNED32);
  POINT p = {0, 1};
  IBRF_vRenderSunriseSunsetInfoBox(c.p, &p, VIBD_DOWN, 0);
  CompareWithReference(a, "nav_info_boxes_clock_almanac", "chart");
  CompareWithReference(b, "nav_info_boxes_legs", "chart");
  CompareWithReference(c, "nav_info_boxes_waypoints", "chart");

  TestBitmap mega(300, 162, BG);
  POINT m = {0, 1};
  IBRF_vRenderTimeOnlyMegaInfoBox(mega.p, &m, 0, 296, 160);
  CompareWithReference(mega, "nav_info_mega_clock", "chart");
}

TEST_F(NavInfoBoxes, ReferencePictureOfTheLegBoxesWhileNotNavigating) {
  TestBitmap t(160, 4 * 96, BG);
  Column(t, {IBRF_vRenderCrossTrackOverErrorDistanceToGoInfoBox, IBRF_vRenderWayPointOverTimeToGoInfoBox,
             IBRF_vRenderDistanceToGoOverTimeToGoInfoBox,
             IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalFinalInfoBox});
  CompareWithReference(t, "nav_info_boxes_idle", "chart");
  // The two-value boxes draw nothing at all, not even their bar.
  TestBitmap blank(160, 96, BG);
  for (RENDER* pfn : {IBRF_vRenderCrossTrackOverErrorDistanceToGoInfoBox, IBRF_vRenderTimeToGoOverSpeedInfoBox,
                      IBRF_vRenderCourseMadeGoodOverSpeedMadeGoodInfoBox,
                      IBRF_vRenderCurrentTrackOverCourseMadeGoodInfoBox}) {
    POINT p = {1, 1};
    pfn(blank.p, &p, VIBD_DOWN, 0);
  }
  EXPECT_TRUE(blank.changed(BG).empty());
}

TEST_F(NavInfoBoxes, PositionBoxWithoutAndWithAnInvalidFix) {
  TestBitmap never(160, 96, BG);
  POINT p = {1, 1};
  IBRF_vRenderPositionInfoBox(never.p, &p, VIBD_DOWN, 0);
  EXPECT_TRUE(never.changed(BG).empty()) << "a position never written leaves the slot empty";

  // Invalid, in the blink's off phase: the bar alone.
  Position(44.98f, -93.27f, 1);
  TestBitmap invalid(160, 96, BG), bar(160, 96, BG);
  IBRF_vRenderPositionInfoBox(invalid.p, &p, VIBD_DOWN, 0);
  T_INFO_vDrawInfoBar(bar.p, 158, 94, 1, 1, IBS_SEMITRANSPARENT_TARNO_DARK_GRAY_BAR);
  ASSERT_FALSE(T_INFO_bBlinkState());
  EXPECT_EQ(invalid.changed(BG), bar.changed(BG));
  Position(44.98f, -93.27f);
  TestBitmap valid(160, 96, BG);
  IBRF_vRenderPositionInfoBox(valid.p, &p, VIBD_DOWN, 0);
  int nText = 0;
  for (auto [x, y] : valid.changed(BG)) nText += valid.at(x, y) != bar.at(x, y);
  EXPECT_GT(nText, 100) << "a valid position is written over the bar";

  // The almanac boxes need a position and a clock.
  TestBitmap noClock(160, 96, BG);
  IBRF_vRenderSunriseSunsetInfoBox(noClock.p, &p, VIBD_DOWN, 0);
  IBRF_vRenderMoonPhaseInfoBox(noClock.p, &p, VIBD_DOWN, 0);
  EXPECT_TRUE(noClock.changed(BG).empty());
}

TEST_F(NavInfoBoxes, OnlyTheWaypointBoxMovesItsAnchorToTheRight) {
  TestBitmap t(340, 96, BG);
  POINT p = {1, 1};
  IBRF_vRenderWayPointOverTimeToGoInfoBox(t.p, &p, VIBD_RIGHT, 0);
  EXPECT_EQ(p.x, 159);
  IBRF_vRenderWayPointOverTimeToGoInfoBox(t.p, &p, VIBD_DOWN, 0);
  EXPECT_EQ(p.x, 159);
  IBRF_vRenderDistanceToGoOverTimeToGoInfoBox(t.p, &p, VIBD_RIGHT, 0);
  EXPECT_EQ(p.x, 159);
}

}  // namespace
