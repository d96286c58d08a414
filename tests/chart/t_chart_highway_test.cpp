// Highway view: eye offset and pixel scale of a scale step, centre pixel by pane, the
// visible part of a grid line against the wedge, near line and disc at many headings,
// the sky band with its gap, reference pictures of the grid at a few headings and scales,
// the saved grid reused for a heading change below 0.0001 degrees, and the background
// alone without a scale or a fix.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "chart/t_chart.h"
#include "chart/t_nav_internal.h"
#include "graphics/g_color.h"
#include "graphics/g_truetype.h"
#include "graphics/raster_fixture.h"
#include "nav/nv_math.h"
#include "platform/chartkit/chartkit.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/task_layer_env.h"
#include "tasklayer/l_task.h"
#include "tasklayer/l_tables.h"
#include "ui/reference_picture.h"
#include "util/u_wstring.h"

namespace {

void PutU32(FOURCHARID id, U32 v, DATA_TYPE t = D_UNSIGNED32) {
  H_DATABASE_bUpdateEverythingU32(id, v, P_NORMAL, t, nullptr, DB_NEVER_STALE);
}
void PutS32(FOURCHARID id, S32 v) { H_DATABASE_bUpdateEverythingS32(id, v, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE); }
void PutFloat(FOURCHARID id, float v) {
  H_DATABASE_bUpdateEverythingFloat(id, v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
S32 FetchS32(FOURCHARID id) {
  S32 v = -1;
  H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
  return v;
}

POINT Mm(double lat, double lon) {
  const POSITION pos{lat, lon};
  POINT pt{};
  nv_DegrToMeter(&pos, &pt);
  return pt;
}

constexpr COLOR kSky = 0x3B51;

class Highway : public ::testing::Test {
 protected:
  static constexpr COLOR kUnset = 0xF81F;  // in no palette's last kit entry
  void SetUp() override {
    InitTaskLayerAndDatabase();
    // The colour table as loaded, and the chart kit without a palette (its lines in its own
    // black), as these reference pictures were drawn: an earlier test of the process may
    // have installed either.
    COLOR_vRestoreInitialTable();
    gr_SetColorPalette(nullptr);
    tnav::vResetTaskState();  // the navigation state the chart draws with (ice mode...)
    ASSERT_TRUE(G_TRUETYPE_bInit());
    G_TRUETYPE_vSelectFontSet(0);
    PutU32(FCID_SLNG, LANGUAGE_ENGLISH);
    U_WSTRING_vUpdateCurrentLanguage();  // not the wide language an earlier test chose
    PutU32(FCID_SPAL, 1);
    PutU32(FCID_SUDS, U_KM, D_UNITS);
    PutU32(FCID_SDBO, CHART_DATA_BOX_OFF);
    PutS32(FCID_SNBS, 18);
    PutS32(FCID_CVEW, BIRDS_EYE_VIEW_PRIORITY);
    PutS32(FCID_CVAS, SPLIT_FULL_WINDOW);
    Boat(Mm(45.1234, -93.4567), 0.0f);
    L_MBOX_DefineSema(M_CHART, SEMA_MBOX_CHART);
    // The task resets its view state, then installs the chart's section and the kit's: the
    // kit's last entry, marked here, shows that all of it is done before anything is drawn
    // (entry 100 is white in the loaded table already, so it alone shows nothing).
    gCOLOR_pcolColorTable[COLOR_INDEX_CHART_KIT + 47] = kUnset;
    ASSERT_EQ(L_TASK_Start(CHARTTASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] {
      return gCOLOR_pcolColorTable[100] == 0xFFFF && gCOLOR_pcolColorTable[COLOR_INDEX_CHART_KIT + 47] != kUnset;
    })) << "the chart task never installed its palettes";
  }
  void TearDown() override { EXPECT_EQ(TEST_nEndTasks(), 0) << "the chart task did not end"; }
  static void Boat(POINT pt, float fHeading, U32 u32Fix = 2) {
    PutS32(FCID_ILAT, pt.y);
    PutS32(FCID_ILON, pt.x);
    PutFloat(FCID_IHDG, fHeading);
    PutU32(FCID_IPFI, u32Fix);
  }
  void Draw(LAYER_ID layer = BIRDS_EYE_VIEW_PRIORITY, S32 x0 = 0, S32 x1 = 799,
            SPLIT_WINDOW_TYPE eSplit = SPLIT_FULL_WINDOW) {
    WINDOW_SPECIFICATION spec{};
    spec.currentLayer = layer;
    spec.activeWindow = eSplit;
    spec.drawWindowType = eSplit;
    spec.drawWindow = WINDOW_LOCATION{x0, 479, x1, 0};
    T_CHART_vDrawHighwayView(frame.p, &spec);
  }
  TestBitmap frame{800, 480, 0x1234};
};

TEST_F(Highway, EyeOffsetPixelScaleAndCentreByPane) {
  EXPECT_EQ(T_CHART_nCalculateHighwayEyeOffsetMM(18), 4096);
  EXPECT_EQ(T_CHART_nCalculateHighwayEyeOffsetMM(9), 8);
  EXPECT_EQ(T_CHART_nCalculateHighwayPixelsPerMMM(18), 14 << 14);
  EXPECT_EQ(T_CHART_nCalculateHighwayPixelsPerMMM(9), 14 << 23);
  struct Case {
    LAYER_ID view;
    S32 left, right, cx;
  };
  for (const Case& c : {Case{BIRDS_EYE_VIEW_PRIORITY, 0, 799, 400}, Case{CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, 0, 399, 199},
                        Case{CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, 400, 799, 599}}) {
    SCOPED_TRACE(c.left);
    NAV_VIEW_INFO nvi{};
    nvi.nChartScale = 18;
    T_CHART_vCalculateHighwayParameters(&nvi, c.left, c.right, c.view);
    EXPECT_EQ(nvi.CenterOffset.x, c.cx);
    EXPECT_EQ(nvi.CenterOffset.y, 551);
    EXPECT_EQ(nvi.nEyeOffsetMM, 4096);
    EXPECT_EQ(FetchS32(FCID_IBCX), c.cx);
    EXPECT_EQ(FetchS32(FCID_IBCY), 551);
    EXPECT_EQ(FetchS32(FCID_IBEO), 4096);
    EXPECT_EQ(FetchS32(FCID_IBPM), 14 << 14);
    EXPECT_EQ(FetchS32(FCID_IBCR), c.right);
  }
}

// Forward and lateral distance of an offset seen along the heading.
bool Visible(const GP_ROTCONTEXT& r, double x, double y, double E, double slack) {
  const double a = r.IntCosAngle, s = r.IntSinAngle;
  const double f = (a * y + s * x) / 1024, l = (a * x - s * y) / 1024;
  return std::fabs(l) <= (f + E) / 2 + slack && f >= -E / 2 - slack && x * x + y * y <= (4 * E + slack) * (4 * E + slack);
}

TEST_F(Highway, PerspectiveLimitsStayInTheVisibleRegionAtEveryHeading) {
  const S32 E = 4096;
  for (double heading : {0.0, 30.0, 45.0, 90.0, 135.0, 180.0, 200.0, 270.0, 333.0}) {
    GP_ROTCONTEXT r;
    gr_ResetRotationContext(&r);
    gr_SetRotationAngle(&r, heading);
    int nFound = 0;
    for (S32 v = -5 * E; v <= 5 * E; v += E / 4) {
      SCOPED_TRACE(::testing::Message() << "heading " << heading << " line " << v);
      S32 lo = 0, hi = 0;
      if (T_CHART_bPerspectiveLimitsX(v, &lo, &hi, &r, E)) {
        ++nFound;
        for (S32 x : {lo, (lo + hi) / 2, hi}) EXPECT_TRUE(Visible(r, x, v, E, 4)) << x;
        EXPECT_FALSE(Visible(r, lo - 40, v, E, 0) && Visible(r, hi + 40, v, E, 0)) << "range too short";
      }
      if (T_CHART_bPerspectiveLimitsY(v, &lo, &hi, &r, E)) {
        ++nFound;
        for (S32 y : {lo, (lo + hi) / 2, hi}) EXPECT_TRUE(Visible(r, v, y, E, 4)) << y;
      }
    }
    EXPECT_GT(nFound, 10) << heading;
  }
  // Heading 0: the centre line spans the wedge (E/2 each side); beyond the disc nothing.
  GP_ROTCONTEXT r;
  gr_ResetRotationContext(&r);
  S32 lo = 0, hi = 0;
  ASSERT_TRUE(T_CHART_bPerspectiveLimitsX(0, &lo, &hi, &r, E));
  EXPECT_EQ(lo, -E / 2);
  EXPECT_EQ(hi, E / 2);
  EXPECT_FALSE(T_CHART_bPerspectiveLimitsX(4 * E + 1, &lo, &hi, &r, E));
  EXPECT_FALSE(T_CHART_bPerspectiveLimitsX(-E, &lo, &hi, &r, E)) << "at the eye the wedge has no width";
  // Facing due north or south the near line runs along the lines y = Y: one behind it is
  // left out whole.
  EXPECT_FALSE(T_CHART_bPerspectiveLimitsX(-E / 2 - 1, &lo, &hi, &r, E));
  gr_SetRotationAngle(&r, 90.0);
  EXPECT_FALSE(T_CHART_bPerspectiveLimitsY(-E / 2 - 1, &lo, &hi, &r, E));
}

TEST_F(Highway, SkyBandLeavesItsGapAboveTheHorizon) {
  TestBitmap bm(800, 480, 0);
  T_CHART_vRenderHighwaySky(bm.p, 400);
  EXPECT_EQ(bm.at(400, 479), kSky);
  EXPECT_EQ(bm.at(400, 385), kSky);
  EXPECT_EQ(bm.at(400, 384), 0);
  EXPECT_EQ(bm.at(400 - 36, 384), kSky);
  EXPECT_EQ(bm.at(400 - 35, 384), 0);
  // Row 383 leaves a wider gap (172) than row 382 (154).
  EXPECT_EQ(bm.at(400 - 160, 382), kSky);
  EXPECT_EQ(bm.at(400 - 160, 383), 0);
  EXPECT_EQ(bm.at(400 + 153, 382), kSky);
  EXPECT_EQ(bm.at(400 + 152, 382), 0);
  EXPECT_EQ(bm.at(0, 375), kSky);
  EXPECT_EQ(bm.at(400, 374), 0);
}

TEST_F(Highway, ReferencePictures) {
  struct Case {
    const char* name;
    S32 scale;
    float heading;
  };
  for (const Case& c : {Case{"highway_s18_h0", 18, 0.0f}, Case{"highway_s18_h45", 18, 45.0f},
                        Case{"highway_s14_h200", 14, 200.0f}, Case{"highway_s21_h300", 21, 300.0f}}) {
    SCOPED_TRACE(c.name);
    PutS32(FCID_SNBS, c.scale);
    Boat(Mm(45.1234, -93.4567), c.heading);
    Draw();
    CompareWithReference(frame, c.name, "chart");
  }
  Draw(CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, 0, 399, SPLIT_LEFT_WINDOW);
  CompareWithReference(frame, "highway_split_left", "chart");
}

TEST_F(Highway, SavedGridReusedForATinyHeadingChangeAndRedrawnForARealOne) {
  Boat(Mm(45.1234, -93.4567), 10.0f);
  Draw();
  // A ground pixel beside the boat arrow, which the overlay draws over the saved background.
  const COLOR before = frame.at(250, 100);
  const COLOR ground = gCOLOR_pcolColorTable[96];
  const COLOR other = static_cast<COLOR>(ground ^ 0x0841);
  COLOR_vSetColorTableSection(96, 1, &other);
  Boat(Mm(45.1234, -93.4567), 10.00004f);
  Draw();
  EXPECT_EQ(frame.at(250, 100), before) << "the saved background is reused";
  Boat(Mm(45.1234, -93.4567), 10.01f);
  Draw();
  EXPECT_EQ(frame.at(250, 100), other) << "redrawn after a real heading change";
}

TEST_F(Highway, WithoutAScaleOnlyTheBackground) {
  H_DATABASE_vDeleteEntry(FCID_SNBS);
  Draw();
  for (PIXEL y : {0, 200, 479}) EXPECT_EQ(frame.at(400, y), gCOLOR_pcolColorTable[100]);
}

}  // namespace
