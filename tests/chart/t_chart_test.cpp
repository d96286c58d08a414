// Chart task and chart view: reference pictures of chart panes drawn from a fixed data store
// (grid and scale bar at several scales, the data-box column, a cursor turning the chart,
// the instrument view and a split pane), the saved background reused or redrawn, palettes
// switched by SPAL, the GPS error states, auto range, the vessel offset, scale clamping,
// the scale bar tables and the grid line colours. Regenerate the pictures with
// UNIT_REGENERATE_GOLDEN=1; they live in tests/data/chart/.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "chart/t_chart.h"
#include "chart/t_nav_internal.h"
#include "chart/t_nav_overlay.h"
#include "chart/t_nav_scalebar.h"
#include "graphics/g_color.h"
#include "graphics/g_truetype.h"
#include "graphics/raster_fixture.h"
#include "nav/nv_math.h"
#include "platform/chartkit/chartkit.h"
#include "system/data_types.h"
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
void PutS32(FOURCHARID id, S32 v) {
  H_DATABASE_bUpdateEverythingS32(id, v, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
}
void PutFloat(FOURCHARID id, float v) {
  H_DATABASE_bUpdateEverythingFloat(id, v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
void PutBool(FOURCHARID id, BOOLEAN v) {
  H_DATABASE_bUpdateEverythingBoolean(id, v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

POINT Mm(double lat, double lon) {
  const POSITION pos{lat, lon};
  POINT pt{};
  nv_DegrToMeter(&pos, &pt);
  return pt;
}

class ChartView : public ::testing::Test {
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
    // The general entries the scale bar uses: shadow, label box and text.
    gCOLOR_pcolColorTable[128] = 0x0000;
    gCOLOR_pcolColorTable[238] = 0x2945;
    gCOLOR_pcolColorTable[35] = 0xFFFF;
    PutU32(FCID_SPAL, 1);
    PutU32(FCID_SUDS, U_KM, D_UNITS);
    PutU32(FCID_SDBO, CHART_DATA_BOX_OFF);
    PutBool(FCID_SCUV, FALSE);
    PutS32(FCID_SNCS, 17);
    PutS32(FCID_CVEW, CHART_VIEW_PRIORITY);
    PutS32(FCID_CVAS, SPLIT_FULL_WINDOW);
    Boat(Mm(45.1234, -93.4567), 0.0f);
    L_MBOX_DefineSema(M_CHART, SEMA_MBOX_CHART);
    // The task installs the chart's section, then the kit's: the kit's last entry, marked
    // here, shows that both are in before anything is drawn.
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

  // Draws layer into the pane x0..x1 of the frame, pane kind eSplit.
  void Draw(LAYER_ID layer, S32 x0 = 0, S32 x1 = 799, SPLIT_WINDOW_TYPE eSplit = SPLIT_FULL_WINDOW) {
    WINDOW_SPECIFICATION spec{};
    spec.currentLayer = layer;
    spec.activeWindow = eSplit;
    spec.drawWindowType = eSplit;
    spec.drawWindow = WINDOW_LOCATION{x0, 479, x1, 0};
    T_CHART_vDrawChartView(frame.p, &spec);
  }

  TestBitmap frame{800, 480, 0x1234};
};

TEST_F(ChartView, ReferencePictures) {
  struct Case {
    const char* name;
    S32 scale;
    U32 boxes;
    LAYER_ID view;
    bool cursor;
    S32 x0;
  } cases[] = {
      {"chart_s11", 11, CHART_DATA_BOX_OFF, CHART_VIEW_PRIORITY, false, 0},
      {"chart_s15", 15, CHART_DATA_BOX_OFF, CHART_VIEW_PRIORITY, false, 0},
      {"chart_s17_boxes", 17, CHART_DATA_BOX_BOXES, CHART_VIEW_PRIORITY, false, 0},
      {"chart_s21", 21, CHART_DATA_BOX_OFF, CHART_VIEW_PRIORITY, false, 0},
      {"chart_s14_cursor30", 14, CHART_DATA_BOX_OFF, CHART_VIEW_PRIORITY, true, 0},
      {"chart_s16_instrument", 16, CHART_DATA_BOX_OFF, CHART_INSTRUMENT_VIEW_PRIORITY, false, 0},
      {"chart_s13_split", 13, CHART_DATA_BOX_OFF, CHART_PLUS_2D_VIEW_PRIORITY, false, 400},
  };
  for (const Case& c : cases) {
    PutU32(FCID_SDBO, c.boxes);
    ASSERT_TRUE(TEST_bWaitFor([&] { return T_CHART_u32DataBoxOption() == c.boxes; }));
    PutS32(FCID_SNCS, c.scale);
    PutS32(FCID_CVEW, c.view);
    const POINT boat = Mm(45.1234, -93.4567);
    PutBool(FCID_ICAC, c.cursor ? TRUE : FALSE);
    if (c.cursor) {
      PutS32(FCID_ICLT, boat.y + 300);
      PutS32(FCID_ICLN, boat.x - 200);
      PutFloat(FCID_ICHH, 30.0f);
      PutFloat(FCID_ICHD, 30.0f);
    }
    G_BMP_vSet(frame.p, 0x1234);
    T_CHART_vReRenderAll();
    Draw(c.view, c.x0, 799, c.x0 == 0 ? SPLIT_FULL_WINDOW : SPLIT_RIGHT_WINDOW);
    CompareWithReference(frame, c.name, "chart");
    // The pane only: columns left of a split pane are untouched.
    if (c.x0 > 0) {
      EXPECT_EQ(frame.at(c.x0 - 1, 100), 0x1234) << c.name;
    }
    EXPECT_EQ(H_DATABASE_s32FetchOr(FCID_ICPM, 0), 1 << (32 - c.scale)) << c.name;
    if (c.cursor) {
      EXPECT_EQ(H_DATABASE_s32FetchOr(FCID_ICPX, 0), 400);
      EXPECT_EQ(H_DATABASE_s32FetchOr(FCID_ICPY, 0), 240);
    }
  }
}

TEST_F(ChartView, DataBoxColumnMovesTheCentre) {
  PutU32(FCID_SDBO, CHART_DATA_BOX_BOXES);
  ASSERT_TRUE(TEST_bWaitFor([] { return T_CHART_u32DataBoxOption() == CHART_DATA_BOX_BOXES; }));
  PutBool(FCID_ICAC, TRUE);
  PutS32(FCID_ICLT, 0);
  PutS32(FCID_ICLN, 0);
  PutFloat(FCID_ICHH, 0.0f);
  Draw(CHART_VIEW_PRIORITY);
  EXPECT_EQ(H_DATABASE_s32FetchOr(FCID_ICPX, 0), (800 - 160) / 2 + 160);
  // A pane that starts right of the column is centred on itself.
  Draw(CHART_PLUS_2D_VIEW_PRIORITY, 400, 799, SPLIT_RIGHT_WINDOW);
  EXPECT_EQ(H_DATABASE_s32FetchOr(FCID_ICPX, 0), 600);
}

TEST_F(ChartView, SavedBackgroundIsReusedUnderHalfAPixel) {
  // Step 17: a pixel is 32 Mercator metres, half a pixel 16.
  const POINT boat = Mm(45.1234, -93.4567);
  Draw(CHART_VIEW_PRIORITY);
  const COLOR old = gCOLOR_pcolColorTable[100];
  const COLOR probeOld = frame.at(5, 5);
  ASSERT_EQ(probeOld, old);
  gCOLOR_pcolColorTable[100] = 0x0841;  // a redraw would show it
  struct Step {
    S32 dx, dy;
    bool bRedraw;
  } steps[] = {{0, 0, false}, {15, 0, false}, {0, -15, false}, {16, 0, true}};
  for (const Step& s : steps) {
    Boat(POINT{boat.x + s.dx, boat.y + s.dy}, 0.0f);
    Draw(CHART_VIEW_PRIORITY);
    EXPECT_EQ(frame.at(5, 5), s.bRedraw ? 0x0841 : old) << s.dx << "," << s.dy;
  }
  // A scale change, a width change and a rotation each redraw.
  gCOLOR_pcolColorTable[100] = 0x1082;
  PutS32(FCID_SNCS, 16);
  Draw(CHART_VIEW_PRIORITY);
  EXPECT_EQ(frame.at(5, 5), 0x1082);
  gCOLOR_pcolColorTable[100] = 0x18C3;
  Draw(CHART_VIEW_PRIORITY, 0, 599);
  EXPECT_EQ(frame.at(5, 5), 0x18C3);
  gCOLOR_pcolColorTable[100] = old;
}

// The overlay keeps its layer over a restored background by the number of the background's
// draw: a restored background is covered by the kept layer, or put back under a layer drawn
// again; a fresh draw of the background (here with other grid colours, which the layer does
// not read) draws the layer again.
TEST_F(ChartView, OverlayLayerFollowsFreshDrawsOfTheBackground) {
  auto pixels = [this] {
    std::vector<COLOR> v;
    for (PIXEL y = 0; y < 480; ++y)
      for (PIXEL x = 0; x < 800; ++x) v.push_back(frame.at(x, y));
    return v;
  };
  T_NAV_vSetChartOverlayKept(TRUE);
  Draw(CHART_VIEW_PRIORITY);
  const std::vector<COLOR> before = pixels();
  const U32 nDraws = T_NAV_u32ChartOverlayDraws();
  G_BMP_vSet(frame.p, 0x1234);
  Draw(CHART_VIEW_PRIORITY);
  EXPECT_EQ(T_NAV_u32ChartOverlayDraws(), nDraws) << "restored background: the layer is copied back";
  EXPECT_TRUE(pixels() == before);
  // An input of the layer changed (nothing of it shows here): the saved background is put back
  // under the layer drawn again.
  G_BMP_vSet(frame.p, 0x1234);
  PutBool(FCID_SLBL, H_DATABASE_bFetchBooleanOr(FCID_SLBL, FALSE) ? FALSE : TRUE);
  Draw(CHART_VIEW_PRIORITY);
  EXPECT_EQ(T_NAV_u32ChartOverlayDraws(), nDraws + 1);
  EXPECT_TRUE(pixels() == before);

  gr_SetColorPalette(&gCOLOR_pcolColorTable[COLOR_INDEX_CHART_KIT]);
  T_CHART_vReRenderAll();
  Draw(CHART_VIEW_PRIORITY);
  EXPECT_EQ(T_NAV_u32ChartOverlayDraws(), nDraws + 2) << "a fresh background draws the layer";
  const std::vector<COLOR> after = pixels();
  EXPECT_FALSE(after == before) << "the grid's colours changed";
  T_NAV_vSetChartOverlayKept(FALSE);
  T_CHART_vReRenderAll();
  Draw(CHART_VIEW_PRIORITY);
  EXPECT_TRUE(pixels() == after) << "equal to a draw with nothing kept";
  T_NAV_vSetChartOverlayKept(TRUE);
  gr_SetColorPalette(nullptr);
}

TEST_F(ChartView, PalettesFollowSpal) {
  ASSERT_EQ(gCOLOR_pcolColorTable[96], 0xFFFF);
  ASSERT_EQ(gCOLOR_pcolColorTable[148], 0x0000);
  H_DATABASE_bUpdateValueU32(FCID_SPAL, 3, P_NORMAL);
  ASSERT_TRUE(TEST_bWaitFor([] { return gCOLOR_pcolColorTable[96] == 0x0000; }));
  EXPECT_EQ(gCOLOR_pcolColorTable[100], 0x0000);
  EXPECT_EQ(gCOLOR_pcolColorTable[104], 0xFFFF);
  EXPECT_EQ(gCOLOR_pcolColorTable[148], 0xDED5);
  EXPECT_EQ(gCOLOR_pcolColorTable[148 + 32], 0xE400);
  EXPECT_EQ(gCOLOR_pcolColorTable[195], 0x0000);
  H_DATABASE_bUpdateValueU32(FCID_SPAL, 2, P_NORMAL);
  ASSERT_TRUE(TEST_bWaitFor([] { return gCOLOR_pcolColorTable[96] == 0xFFFF; }));
  EXPECT_EQ(gCOLOR_pcolColorTable[148 + 9], 0xF800);
}

// The error line is logged; each test reads the log of one run of samples.
TEST_F(ChartView, GpsErrorStates) {
  testing::internal::CaptureStdout();
  S32 lat = 0, lon = 0;
  float hdg = 0.0f;
  EXPECT_TRUE(T_CHART_bCheckErrorConditions(&lat, &lon, &hdg));  // a fix
  H_DATABASE_vDeleteEntry(FCID_IPFI);
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(T_CHART_bCheckErrorConditions(&lat, &lon, &hdg));
  // The receiver comes back without a fix: the counter is still past 7.
  Boat(Mm(45.0, -93.0), 0.0f, 0);
  EXPECT_TRUE(T_CHART_bGPSNoFix());
  EXPECT_TRUE(T_CHART_bCheckErrorConditions(&lat, &lon, &hdg));
  // A fix again, then a long bad run: the fix state holds and no new error comes.
  Boat(Mm(45.0, -93.0), 0.0f, 2);
  EXPECT_FALSE(T_CHART_bGPSNoFix());
  EXPECT_TRUE(T_CHART_bCheckErrorConditions(&lat, &lon, &hdg));
  Boat(Mm(45.0, -93.0), 0.0f, 0);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(T_CHART_bCheckErrorConditions(&lat, &lon, &hdg));
  const std::string out = testing::internal::GetCapturedStdout();
  const size_t nReceiver = out.find("nav error: No GPS Receiver Connected");
  const size_t nFix = out.find("nav error: No GPS Position Fix");
  ASSERT_NE(nReceiver, std::string::npos) << out;
  ASSERT_NE(nFix, std::string::npos) << out;
  EXPECT_LT(nReceiver, nFix);
  EXPECT_EQ(out.find("nav error: No GPS Position Fix", nFix + 1), std::string::npos) << out;
  EXPECT_EQ(out.find("nav error: No GPS Receiver Connected", nReceiver + 1), std::string::npos) << out;
}

// Nine bad samples in a row make an error, eight do not.
class ChartBadRun : public ChartView, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(ChartBadRun, NoFixNeedsNineBadSamples) {
  const auto [nSamples, bError] = GetParam();
  Boat(Mm(45.0, -93.0), 0.0f, 0);
  testing::internal::CaptureStdout();
  S32 lat = 0, lon = 0;
  float hdg = 0.0f;
  for (int i = 0; i < nSamples; ++i) EXPECT_TRUE(T_CHART_bCheckErrorConditions(&lat, &lon, &hdg));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("nav error: No GPS Position Fix") != std::string::npos, bError) << out;
}

INSTANTIATE_TEST_SUITE_P(Samples, ChartBadRun,
                         ::testing::Values(std::tuple{8, false}, std::tuple{9, true}));

TEST_F(ChartView, WithoutAReceiverThePaneIsBackgroundOnly) {
  H_DATABASE_vDeleteEntry(FCID_IPFI);
  for (int i = 0; i < 10; ++i) {
    G_BMP_vSet(frame.p, 0x1234);
    Draw(CHART_VIEW_PRIORITY);
    EXPECT_EQ(frame.changed(gCOLOR_pcolColorTable[100]).size(), 0u);
  }
}

TEST(ChartAutoRange, FitsBothPoints) {
  struct Case {
    POINT boat, wp;
    U32 w, h;
    S32 scale;
  } cases[] = {
      {{0, 0}, {1000, 0}, 800, 480, 14},        // fitted 13, one step out
      {{0, 0}, {10, 10}, 800, 480, 11},         // fitted steps up to 10 give 11
      {{0, 0}, {0, 0}, 800, 480, 11},
      {{0, 0}, {5000000, -9000000}, 800, 480, 23},
      {{0, 0}, {0, 100663}, 640, 480, 20},  // fitted 20 stays 20
  };
  for (const Case& c : cases) {
    POINT b = c.boat, w = c.wp;
    EXPECT_EQ(T_CHART_sGetAutoRangeScale(&b, &w, c.w, c.h), c.scale) << c.wp.x << "," << c.wp.y;
  }
}

TEST_F(ChartView, VesselOffsetLeadsTheBoatAndScalesAreClamped) {
  PutU32(FCID_SVOS, 1);
  PutFloat(FCID_SNOS, 2.2352f);
  PutFloat(FCID_ISOG, 3.0f);
  Draw(CHART_VIEW_PRIORITY);
  // Heading 0 north up at step 17: a third of 480 pixels north, 32 metres a pixel.
  EXPECT_NEAR(H_DATABASE_fFetchOr(FCID_OSYS, 0.0f), 160 * 32, 1.0);
  EXPECT_NEAR(H_DATABASE_fFetchOr(FCID_OSXS, 0.0f), 0.0, 1.0);
  // Under 1 mph below the threshold the offset holds; further below it drops.
  PutFloat(FCID_ISOG, 2.2352f - 0.3f);
  Draw(CHART_VIEW_PRIORITY);
  EXPECT_NEAR(H_DATABASE_fFetchOr(FCID_OSYS, 0.0f), 160 * 32, 1.0);
  PutFloat(FCID_ISOG, 1.0f);
  Draw(CHART_VIEW_PRIORITY);
  EXPECT_EQ(H_DATABASE_fFetchOr(FCID_OSYS, 1.0f), 0.0f);

  for (auto [set, used] : {std::pair{30, 23}, std::pair{3, 9}, std::pair{-5, 9}}) {
    PutS32(FCID_SNCS, set);
    Draw(CHART_VIEW_PRIORITY);
    EXPECT_EQ(H_DATABASE_s32FetchOr(FCID_ICPM, 0), 1 << (32 - used)) << set;
  }
}

TEST(ChartScaleBar, TablesByUnit) {
  InitTaskLayerAndDatabase();
  struct Case {
    U32 unit;
    S32 scale;
    const char *n1, *n2, *n3, *unitText;
    U32 meters;
  } cases[] = {
      {U_KM, 15, "500", "1000", "1500", "m", 500},
      {U_NAUT_MILES_M, 15, "0.25", "0.5", "0.75", "nm", 463},
      {U_NAUT_MILES_FT, 9, "20", "40", "60", "ft", 6},
      {U_STAT_MILES, 21, "20", "40", "60", "sm", 32187},
      {U_KM, 23, "100", "200", "300", "km", 100000},
      {U_NAUT_MILES_FT, 23, "50", "100", "150", "nm", 92600},
      {U_KM, 9, "10", "20", "30", "m", 10},
      {U_KM, 40, "100", "200", "300", "km", 100000},  // out of range reads the nearest row
  };
  for (const Case& c : cases) {
    PutU32(FCID_SUDS, c.unit, D_UNITS);
    const SCALE_BAR_LENGTHS* p = T_NAV_pGetScaleBarLengths(c.scale);
    EXPECT_STREQ(p->sNumber, c.n1);
    EXPECT_STREQ(p->sNumber2, c.n2);
    EXPECT_STREQ(p->sNumber3, c.n3);
    EXPECT_STREQ(p->sUnits[0], c.unitText);
    EXPECT_EQ(p->nMeters, c.meters) << c.unit << "/" << c.scale;
  }
}

TEST(ChartGrid, LineColoursAndSpacing) {
  struct Case {
    double deg;
    S32 color;
  } cases[] = {
      {45.0, 16},           {-93.0, 16},        {45.0 + 1.0 / 8000, 16}, {44.9999, 16},
      {45.0 + 1.0 / 60, 17}, {-93.5, 17},       {12.0 + 5.0 / 60 + 1.0 / 8000, 17},
      {45.0 + 1.0 / 120, 18}, {-0.004, 18},     {45.0 + 1.0 / 7000, 18},
  };
  for (const Case& c : cases) EXPECT_EQ(T_CHART_nGridLineColor(c.deg), c.color) << c.deg;
  EXPECT_DOUBLE_EQ(T_CHART_dGridSpacing(9), 1.0 / 7200);
  EXPECT_DOUBLE_EQ(T_CHART_dGridSpacing(17), 1.0 / 60);
  EXPECT_DOUBLE_EQ(T_CHART_dGridSpacing(23), 1.0);
  EXPECT_DOUBLE_EQ(T_CHART_dGridSpacing(30), 1.0);
}

}  // namespace
