// Information layers: the band test, the readout column (reference picture), the bottom
// bars' start, the overlays, the compass tape (reference picture) and the cross-track boat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "graphics/g_color.h"
#include "graphics/g_string.h"
#include "graphics/text_fixture.h"
#include "info_task_fixture.h"
#include "lang_messages.h"
#include "nav/t_nav_twr.h"
#include "reference_picture.h"
#include "services/t_speed.h"
#include "system/layer_id.h"
#include "ui/t_info_box.h"
#include "ui/t_info_compass.h"
#include "info/t_info_cursor.h"
#include "ui/t_info_layer.h"
#include "info/t_info_overlay.h"
#include "ui/t_keyboard_script.h"

namespace {

constexpr COLOR BG = 0x2104;

void Slot(FOURCHARID slot, FOURCHARID box) {
  H_DATABASE_bUpdateEverythingU32(slot, box, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
}
void Box(FOURCHARID box, FOURCHARID measured) {
  H_DATABASE_bUpdateEverythingU32(box, measured, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
}
void Value(FOURCHARID id, float f, DATA_TYPE e, U32 u32TimeOut = DB_NEVER_STALE) {
  H_DATABASE_bUpdateEverythingFloat(id, f, P_NORMAL, e, nullptr, u32TimeOut);
}

// The rows (y) where a bitmap differs from the background.
std::pair<int, int> RowRange(const TestBitmap& t, COLOR bg) {
  int lo = 100000, hi = -1;
  for (auto [x, y] : t.changed(bg)) lo = std::min(lo, y), hi = std::max(hi, y);
  return {lo, hi};
}

// The information task runs (its option and blink state), with the text engine.
class InfoLayer : public InfoTask {
 protected:
  void SetUp() override {
    InfoTask::SetUp();
    ASSERT_TRUE(G_TRUETYPE_bInit());
    G_TRUETYPE_vSelectFontSet(0);
    TextSetLanguage(LANGUAGE_ENGLISH);
    H_DATABASE_bUpdateValueU32(FCID_SUDP, U_METRES, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SUSP, U_KNOTS, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SUTE, U_CELSIUS, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SUHD, U_DEG_TRUE, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SUDS, U_NAUT_MILES_M, P_NORMAL);
  }
  static void Option(DATA_BOXES_OPTION e) {
    H_DATABASE_bUpdateValueU32(FCID_SDBO, e, P_NORMAL);
    Sync();
  }
  static void View(LAYER_ID v) { H_DATABASE_bUpdateValueS32(FCID_CVEW, v, P_NORMAL); }
  static WINDOW_SPECIFICATION Spec(LAYER_ID v, U32 u32User = 0x40) {
    WINDOW_SPECIFICATION s{};
    s.currentLayer = v;
    s.activeWindow = SPLIT_FULL_WINDOW;
    s.drawWindowType = SPLIT_FULL_WINDOW;
    s.drawWindow = {0, 479, 799, 0};
    s.u32User = u32User;
    return s;
  }
};

TEST(InfoBand, SlotBandsOverlapTheRange) {
  InitTaskLayerAndDatabase();
  Box(FCID_BDEP, FCID_IDEP);
  Value(FCID_IDEP, 5.0f, D_DEPTH, 0);  // invalid still counts: it exists
  const struct {
    int slot;
    S32 nMin, nMax;
    S32 expected;
  } cases[] = {
      {1, 382, 400, 162}, {1, 300, 381, 0},  {1, 483, 500, 0},   {2, 286, 286, 162}, {2, 200, 285, 0},
      {2, 387, 400, 0},   {3, 190, 190, 162}, {3, 100, 189, 0},  {3, 290, 300, 162}, {3, 291, 300, 0},
      {4, 94, 94, 162},   {4, 0, 93, 0},     {4, 194, 300, 162}, {5, -2, -2, 162},   {5, -10, -3, 0},
      {5, 98, 200, 162},  {5, 99, 200, 0},
  };
  for (const auto& c : cases) {
    for (int k = 0; k < 5; ++k) Slot(fcidSelectionSonar[k], k + 1 == c.slot ? FCID_BDEP : 0);
    EXPECT_EQ(T_INFO_nBoxWidth_SonarView(c.nMin, c.nMax), c.expected) << c.slot << " " << c.nMin << ".." << c.nMax;
    EXPECT_EQ(T_INFO_nBoxWidth_TrackChartView(c.nMin, c.nMax), c.expected);
  }
  // a box item whose measured item was never created leaves its slot empty
  Slot(FCID_SIS1, FCID_BSPD);
  Box(FCID_BSPD, FCID_ISPD);
  EXPECT_EQ(T_INFO_nBoxWidth_SonarView(382, 400), 0);
  // a renderer always counts
  H_DATABASE_bUpdateEverythingVoidPointer(FCID_BTLX, reinterpret_cast<void*>(&IBRF_vRenderTripLogInfoBox), P_NORMAL,
                                          D_POINTER, nullptr, DB_NEVER_STALE);
  Slot(FCID_SIS1, FCID_BTLX);
  EXPECT_EQ(T_INFO_nBoxWidth_SonarView(382, 400), 162);
  // while navigating the navigation slots decide
  H_DATABASE_bUpdateEverythingU32(FCID_INIP, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(T_INFO_nBoxWidth_SonarView(382, 400), 0);
  Slot(FCID_SC50, FCID_BDEP);
  EXPECT_EQ(T_INFO_nBoxWidth_TrackChartView(382, 400), 162);
}

TEST_F(InfoLayer, ReferencePictureOfTheReadoutColumn) {
  H_DATABASE_bUpdateValueU32(FCID_SDBO, DATA_BOXES_ON, P_NORMAL);
  Start();
  Box(FCID_BDEP, FCID_IDEP);
  Box(FCID_BTMP, FCID_ITMP);
  Box(FCID_BSPD, FCID_ISPD);
  Box(FCID_BVLT, FCID_IVLT);
  Value(FCID_IDEP, 23.4f, D_DEPTH);
  Value(FCID_ITMP, 17.3f, D_TEMPERATURE);
  Value(FCID_ISPD, 2.27f, D_SPEED);
  Value(FCID_IVLT, 12.6f, D_VOLTAGE);
  Value(FCID_STLD, 3704.0f, D_DISTANCE);
  H_DATABASE_bUpdateEverythingU32(FCID_STLT, 3000, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  Value(FCID_ITLS, 1.23f, D_SPEED);
  H_DATABASE_bUpdateEverythingVoidPointer(FCID_BTLX, reinterpret_cast<void*>(&IBRF_vRenderTripLogInfoBox), P_NORMAL,
                                          D_POINTER, nullptr, DB_NEVER_STALE);
  const FOURCHARID boxes[5] = {FCID_BDEP, FCID_BTMP, FCID_BSPD, FCID_BTLX, FCID_BVLT};
  for (int k = 0; k < 5; ++k) Slot(fcidSelectionSonar[k], boxes[k]);
  View(21);
  const COLOR blue[4] = {0x2815, 0x7BFF, 0x8410, 0xFFFF};
  COLOR_vSetColorTableSection(128, 4, blue);
  TestBitmap t(200, 480, 0x0319);
  WINDOW_SPECIFICATION s = Spec(21, 0x50);
  T_INFO_vDrawInfoLayer_Instrumentation_SonarView(t.p, &s);
  CompareWithReference(t, "info_column");
  EXPECT_EQ(T_INFO_u32XOrigin(), 160u);
}

TEST_F(InfoLayer, ColumnLeavesEmptySlotsAndTheWaypointBarStartFollowsTheBottomSlot) {
  H_DATABASE_bUpdateValueU32(FCID_SDBO, DATA_BOXES_ON, P_NORMAL);
  Start();
  Box(FCID_BDEP, FCID_IDEP);
  Value(FCID_IDEP, 23.4f, D_DEPTH);
  for (int k = 0; k < 5; ++k) Slot(fcidSelectionNavigation[k], 0);
  Slot(FCID_SC50, FCID_BDEP);
  H_DATABASE_bUpdateEverythingU32(FCID_INIP, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_IDWP, 3, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  View(54);
  WINDOW_SPECIFICATION s = Spec(54);
  // SC54 "Off": the waypoint bar starts at x 0 although the column is shown
  TestBitmap off(800, 480, BG);
  T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView(off.p, &s);
  EXPECT_NE(off.at(0, 10), BG);
  EXPECT_NE(off.at(10, 400), BG);  // slot 1 drawn
  EXPECT_EQ(off.at(10, 300), BG);  // slot 2 empty
  // SC54 set: it starts at 160
  Slot(FCID_SC54, FCID_BDEP);
  TestBitmap on(800, 480, BG);
  T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView(on.p, &s);
  EXPECT_EQ(on.at(160, 50), BG);  // above the bar, right of the column
  EXPECT_NE(on.at(160, 10), BG);
  EXPECT_NE(on.at(10, 10), BG);  // slot 5
  const auto bar = [&](const TestBitmap& b) {
    int left = 1000;
    for (auto [x, y] : b.changed(BG))
      if (y == 20 && x > 158) left = std::min(left, x);
    return left;
  };
  EXPECT_EQ(bar(on), 160);
}

TEST_F(InfoLayer, OverlaysStackTheirValidLines) {
  Start();  // SDBO overlay by default
  Command(CMD_ID_RUN_SYSTEM);
  Box(FCID_BDEP, FCID_IDEP);
  Box(FCID_BSPD, FCID_ISPD);
  Box(FCID_BTMP, FCID_ITMP);
  Value(FCID_IDEP, 12.96f, D_DEPTH);
  Value(FCID_ISPD, 3.0f, D_SPEED);
  Value(FCID_ITMP, 15.0f, D_TEMPERATURE, 0);  // invalid: no line
  View(21);
  WINDOW_SPECIFICATION s = Spec(21);
  TestBitmap with(400, 480, BG);
  T_INFO_vDrawInfoLayer_Instrumentation_SonarView(with.p, &s);
  Value(FOURCHARID_MAKE("XSPD"), 3.0f, D_SPEED, 0);  // an invalid speed
  Box(FCID_BSPD, FOURCHARID_MAKE("XSPD"));
  TestBitmap without(400, 480, BG);
  T_INFO_vDrawInfoLayer_Instrumentation_SonarView(without.p, &s);
  // the invalid speed leaves no gap: the depth line moves down by 51
  EXPECT_EQ(RowRange(with, BG).second - RowRange(without, BG).second, 51);
  // with NO_TENTHS the depth 12.96 shows 13 (from the one-decimal text 13.0)
  H_DATABASE_bUpdateValueU32(FCID_SFMT, NO_TENTHS, P_NORMAL);
  TestBitmap depth(400, 480, BG), ref(400, 480, BG);
  T_INFO_vDrawSonarDataBoxOverlay(depth.p, 21);
  U32 u32Outline = 0;
  const COLOR text = gCOLOR_pcolColorTable[T_INFO_u32GetDataBoxOverlayColor(21, &u32Outline)];
  POINT a = {10, 12};
  G_STRING_vPutWithOutline(ref.p, text, &a, T_INFO_pFont(62), "13", gCOLOR_pcolColorTable[u32Outline]);
  G_STRING_vPutWithOutline(ref.p, text, &a, T_INFO_pFont(21), "m", gCOLOR_pcolColorTable[u32Outline]);
  EXPECT_EQ(depth.changed(BG), ref.changed(BG));
  // off: nothing at all
  Option(DATA_BOXES_OFF);
  TestBitmap none(400, 480, BG);
  T_INFO_vDrawInfoLayer_Instrumentation_SonarView(none.p, &s);
  T_INFO_vDrawChartDataBoxOverlay(none.p, 54);
  T_INFO_vDrawIceDataBoxOverlay(none.p, 21);
  EXPECT_TRUE(none.changed(BG).empty());
}

// The shop demo's exit box at the foot of the screen: the bottom-up overlays (sonar, chart,
// ice) start above it while it is shown, and where they were without it once it is gone.
TEST_F(InfoLayer, OverlayLinesStayClearOfTheShopDemoExitBox) {
  Start();
  H_DATABASE_bUpdateEverythingS32(FCID_IDTM, 1551960309, P_NORMAL, D_DATETIME, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueU32(FCID_SITF, 4, P_NORMAL);
  Box(FCID_BDEP, FCID_IDEP);
  Value(FCID_IDEP, 12.3f, D_DEPTH);
  struct Hide {
    ~Hide() { T_KEYBOARD_vHideExitBox(); }
  } hide;
  const struct {
    const char* name;
    void (*draw)(BITMAP*, LAYER_ID);
    LAYER_ID view;
  } kOverlays[] = {
      {"sonar", T_INFO_vDrawSonarDataBoxOverlay, 21},
      {"chart", T_INFO_vDrawChartDataBoxOverlay, 54},
      {"ice", T_INFO_vDrawIceDataBoxOverlay, 21},
  };
  for (U32 u32Language : {U32{LANGUAGE_ENGLISH}, U32{LANGUAGE_FRENCH}}) {
    TextSetLanguage(u32Language);
    T_KEYBOARD_vShowExitBox();
    TestBitmap box(800, 480, BG);
    T_KEYBOARD_vDrawExitMessage(box.p);
    int x0 = 800, x1 = -1, y1 = -1;
    for (auto [x, y] : box.changed(BG)) x0 = std::min(x0, x), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ASSERT_LT(x0, x1);
    for (const auto& o : kOverlays) {
      SCOPED_TRACE(std::string(o.name) + " language " + std::to_string(u32Language));
      T_KEYBOARD_vShowExitBox();
      TestBitmap shown(800, 480, BG);
      o.draw(shown.p, o.view);
      int nCovered = 0;
      for (auto [x, y] : shown.changed(BG)) nCovered += x >= x0 && x <= x1 && y <= y1;
      EXPECT_EQ(nCovered, 0);
      T_KEYBOARD_vHideExitBox();
      TestBitmap hidden(800, 480, BG);
      o.draw(hidden.p, o.view);
      EXPECT_LT(RowRange(hidden, BG).first, y1);  // the foot of the stack is where the box goes
      EXPECT_GT(RowRange(shown, BG).first, y1);
    }
  }
  TextSetLanguage(LANGUAGE_ENGLISH);
}

TEST_F(InfoLayer, RadarOverlayStartsLowerWithAnActiveCursorAndClockIsLeftOut) {
  Start();
  Box(FCID_BDEP, FCID_IDEP);
  Value(FCID_IDEP, 12.3f, D_DEPTH);
  TestBitmap plain(400, 480, BG), cursor(400, 480, BG);
  T_INFO_vDrawChartDataBoxOverlay(plain.p, 160);
  H_DATABASE_bUpdateEverythingU32(FCID_ICAC, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_INFO_vDrawChartDataBoxOverlay(cursor.p, 160);
  EXPECT_EQ(RowRange(plain, BG).first - RowRange(cursor, BG).first, 45);
  // the clock line: drawn in view 21, left out in view 36
  H_DATABASE_bUpdateEverythingS32(FCID_IDTM, 1551960309, P_NORMAL, D_DATETIME, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueU32(FCID_SITF, 4, P_NORMAL);
  TestBitmap v21(400, 480, BG), v36(400, 480, BG);
  T_INFO_vDrawSonarDataBoxOverlay(v21.p, 21);
  T_INFO_vDrawSonarDataBoxOverlay(v36.p, 36);
  EXPECT_EQ(RowRange(v21, BG).second - RowRange(v36, BG).second, 39);
}

TEST(InfoOverlayColor, ByViewAndPalette) {
  InitTaskLayerAndDatabase();
  const struct {
    LAYER_ID view;
    FOURCHARID palette;
    U32 value;
    U32 text;
  } cases[] = {
      {21, FCID_SSPL, 8, 35}, {21, FCID_SSPL, 18, 32}, {21, FCID_SSPL, 22, 35}, {21, FCID_SSPL, 1, 32},
      {24, FCID_SSSC, 2, 32}, {24, FCID_SSSC, 3, 35},  {23, FCID_SDSC, 2, 32},  {59, FCID_SDSC, 1, 35},
      {160, 0, 0, 35},        {54, 0, 0, 32},
  };
  for (const auto& c : cases) {
    if (c.palette != 0) H_DATABASE_bUpdateValueU32(c.palette, c.value, P_NORMAL);
    U32 u32Outline = 0;
    EXPECT_EQ(T_INFO_u32GetDataBoxOverlayColor(c.view, &u32Outline), c.text) << c.view << " " << c.value;
    EXPECT_EQ(u32Outline, c.text == 35 ? 32u : 35u);
  }
}

TEST(InfoCompass, SpanAndScaleFollowTheColumn) {
  S32 span = 0, ppd = 0;
  T_INFO_vCompassScale(0, &span, &ppd);
  EXPECT_EQ(span, 100);
  EXPECT_EQ(ppd, 4);
  T_INFO_vCompassScale(160, &span, &ppd);
  EXPECT_EQ(span, 34);
  EXPECT_EQ(ppd, 9);
}

class InfoCompassView : public InfoLayer {
 protected:
  void SetUp() override {
    InfoLayer::SetUp();
    Start();
    View(55);
    H_DATABASE_bUpdateValueU32(FCID_SLNG, 0, P_NORMAL);
    Value(FCID_IHDG, 358.7f, D_HEADING);
    H_DATABASE_bUpdateEverythingFloat(FCID_SNAO, 185.2f, P_NORMAL, D_DISTANCE, nullptr, DB_NEVER_STALE);
  }
  static void Navigate(float fXte) {
    H_DATABASE_bUpdateEverythingU32(FCID_INIP, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    Value(FCID_IXTE, fXte, D_DISTANCE);
  }
  // Columns of the lower 80 rows that differ from a drawing without navigation.
  static std::pair<int, int> BoatSpan(float fXte, COLOR* pColor = nullptr) {
    WINDOW_SPECIFICATION s = Spec(55);
    H_DATABASE_bUpdateValueU32(FCID_INIP, 0, P_NORMAL);
    TestBitmap base(800, 480, BG);
    T_INFO_vDrawCompassAndCrossTrack(base.p, &s);
    Navigate(fXte);
    TestBitmap nav(800, 480, BG);
    T_INFO_vDrawCompassAndCrossTrack(nav.p, &s);
    int lo = 1000, hi = -1;
    for (int y = 0; y < 78; ++y)
      for (int x = 0; x < 800; ++x)
        if (nav.at(x, y) != base.at(x, y)) {
          lo = std::min(lo, x), hi = std::max(hi, x);
          if (pColor != nullptr) *pColor = nav.at(x, y);
        }
    return {lo, hi};
  }
};

TEST_F(InfoCompassView, ReferencePictureOfTheCompassTape) {
  Navigate(-92.6f);
  Value(FCID_IBRG, 20.0f, D_HEADING);
  TestBitmap t(800, 480, 0x4A69);
  WINDOW_SPECIFICATION s = Spec(55, 0x60);
  T_INFO_vDrawCompassAndCrossTrack(t.p, &s);
  CompareWithReference(t, "info_compass");
}

TEST_F(InfoCompassView, HeadingRoundsAndTheZeroTickLiesOneDegreeRight) {
  WINDOW_SPECIFICATION s = Spec(55);
  TestBitmap t(800, 480, BG);
  T_INFO_vDrawCompassAndCrossTrack(t.p, &s);
  // 358.7 rounds to 359: the 0-degree tick (6 wide, 21 high) is centred 4 pixels right of 400
  const COLOR white = gCOLOR_pcolColorTable[35];
  EXPECT_EQ(t.at(402, 410), white);
  EXPECT_EQ(t.at(406, 410), white);
  EXPECT_NE(t.at(407, 410), white);
  // the red centre mark (398..401) lies over the tick's left end
  for (int x = 398; x <= 401; ++x) EXPECT_EQ(t.at(x, 410), gCOLOR_pcolColorTable[132]) << x;
  EXPECT_NE(t.at(404, 425), white);  // a 90-degree multiple is only 21 high
}

TEST_F(InfoCompassView, BoatFollowsTheCrossTrackError) {
  // half the alarm distance: halfway between the centre (400) and the limit mark (725)
  auto [lo, hi] = BoatSpan(92.6f);
  EXPECT_NEAR((lo + hi) / 2.0, 400 + 162.5, 2);
  // twice the distance: the red boat at the right end
  COLOR c = 0;
  std::tie(lo, hi) = BoatSpan(370.4f, &c);
  EXPECT_NEAR((lo + hi) / 2.0, (1600 - 75) / 2, 2);
  std::tie(lo, hi) = BoatSpan(-370.4f);
  EXPECT_NEAR((lo + hi) / 2.0, 37, 2);
  // a zero alarm distance: centred for no error, red at an end for any other
  H_DATABASE_bUpdateValueFloat(FCID_SNAO, 0.0f, P_NORMAL);
  std::tie(lo, hi) = BoatSpan(0.0f);
  EXPECT_NEAR((lo + hi) / 2.0, 400, 2);
  std::tie(lo, hi) = BoatSpan(5.0f);
  EXPECT_NEAR((lo + hi) / 2.0, (1600 - 75) / 2, 2);
}

TEST_F(InfoCompassView, MagneticWithoutVariationDrawsNeitherTicksNorCrossTrack) {
  H_DATABASE_bUpdateValueU32(FCID_SUHD, U_DEG_MAGNETIC, P_NORMAL);
  WINDOW_SPECIFICATION s = Spec(55);
  TestBitmap t(800, 480, BG);
  T_INFO_vDrawCompassAndCrossTrack(t.p, &s);
  EXPECT_EQ(RowRange(t, BG).first, 393);  // only the tape background and its line
  for (int x = 0; x < 800; ++x) ASSERT_NE(t.at(x, 410), gCOLOR_pcolColorTable[35]) << x;
  // with a variation the ticks come back
  Value(FCID_IMGV, 10.0f, D_HEADING);
  TestBitmap v(800, 480, BG);
  T_INFO_vDrawCompassAndCrossTrack(v.p, &s);
  EXPECT_EQ(RowRange(v, BG).first, 0);
}

TEST_F(InfoLayer, CursorBarNeedsAnActiveCursorAndTheIconCentresOnIt) {
  Start();
  TestBitmap t(400, 480, BG);
  WINDOW_SPECIFICATION s = Spec(21);
  T_INFO_vDrawInfoLayer_ActiveCursor(t.p, &s, -2, 0);
  EXPECT_TRUE(t.changed(BG).empty());
  H_DATABASE_bUpdateEverythingS32(FCID_ICPX, 100, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(FCID_ICPY, 200, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
  T_INFO_vDrawCursor(t.p, 0, FALSE);
  int lo = 1000, hi = -1, bottom = 1000, top = -1;
  for (auto [x, y] : t.changed(BG)) {
    lo = std::min(lo, x), hi = std::max(hi, x), bottom = std::min(bottom, y), top = std::max(top, y);
  }
  EXPECT_NEAR((lo + hi) / 2.0, 100, 2);
  EXPECT_NEAR((bottom + top) / 2.0, 200, 2);
}

}  // namespace

namespace {

// The white pixels of the rows [y0, y1).
PixelSet WhiteRows(const TestBitmap& t, int y0, int y1) {
  PixelSet s;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < t.p->pixels_wide; ++x)
      if (t.at(x, y) == gCOLOR_pcolColorTable[35]) s.insert({x, y});
  return s;
}

TEST_F(InfoLayer, LargeDigitRowsDropTenthsFromAThousand) {
  Start();
  View(22);
  H_DATABASE_bUpdateValueU32(FCID_SFMT, LARGE_TENTHS, P_NORMAL);
  const struct {
    float value;
    const char* integer;
    const char* tenths;  // drawn small (62 points) after the integer part
  } cases[] = {{1234.5f, "1234", nullptr}, {123.4f, "123", ".4"}, {12.3f, "12", ".3"}};
  for (const auto& c : cases) {
    Value(FCID_ITMP, c.value, D_TEMPERATURE);
    WINDOW_SPECIFICATION s = Spec(22, 0);
    TestBitmap t(300, 480, BG);
    T_INFO_vDrawInfoLayer_Instrumentation_SonarView(t.p, &s);
    // the expected value: integer part right-aligned 5 pixels from the edge, leaving room
    // for the tenths (small from 100, large below, none from 1000)
    TestBitmap ref(300, 480, BG);
    const FONT_DEF* f100 = T_INFO_pFont(100);
    const FONT_DEF* fTenths = c.value >= 100 ? T_INFO_pFont(62) : f100;
    const S32 nRoom = c.tenths != nullptr ? static_cast<S32>(G_STRING_u32GetWidth(fTenths, ".4")) : 0;
    POINT a = {300 - 5 - nRoom - static_cast<S32>(G_STRING_u32GetWidth(f100, c.integer)), 160 + 20};
    G_STRING_vPut(ref.p, gCOLOR_pcolColorTable[35], &a, f100, c.integer);
    if (c.tenths != nullptr) G_STRING_vPut(ref.p, gCOLOR_pcolColorTable[35], &a, fTenths, c.tenths);
    EXPECT_EQ(WhiteRows(t, 160, 160 + 120), WhiteRows(ref, 160, 160 + 120)) << c.value;
  }
}

}  // namespace

namespace {

// The waypoint bar of a navigated waypoint shows the waypoint's own icon before its name.
TEST_F(InfoLayer, WaypointBarShowsTheWaypointIcon) {
  H_DATABASE_bUpdateValueU32(FCID_SDBO, DATA_BOXES_ON, P_NORMAL);
  Start();
  WAYPOINT w{};
  w.u8Status = WPT_STATUS_WAYPOINT;
  w.u8Icon = 41;
  w.u32DateTime = 1;
  std::memcpy(w.sName, "DOCK 7", 7);
  T_NAV_TWR_vSetWaypointEntry(3, &w);
  H_DATABASE_bUpdateEverythingU32(FCID_INIP, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_IDWP, 3, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  View(54);
  TestBitmap t(200, 60, BG);
  POINT p = {0, 0};
  T_INFO_vDrawInfoLayer_WaypointIndicatorBar(t.p, &p);
  CompareWithReference(t, "waypoint_bar_icon");
}

// The ice overlay with the almanac's sunrise or sunset and moon lines over the clock, and the
// large-digit view whose missing rows show the clock.
TEST_F(InfoLayer, ReferencePicturesOfTheIceOverlayAndTheLargeDigitClock) {
  setenv("TZ", "UTC", 1);
  tzset();
  Start();
  Command(CMD_ID_RUN_SYSTEM);
  H_DATABASE_bUpdateEverythingS32(FCID_SLTZ, -300, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(FCID_SDST, 0, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(FCID_SITF, 3, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(FCID_SIDF, 0, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
  Value(FCID_ILTD, 46.87f, D_POSITION_LAT);  // a lake in Minnesota
  Value(FCID_ILND, -93.72f, D_POSITION_LON);
  // 15 January 2026, 15:10 UTC: after sunrise, so the overlay shows the sunset.
  H_DATABASE_bUpdateEverythingU32(FCID_IDTM, 1768489800, P_NORMAL, D_DATETIME, nullptr, DB_NEVER_STALE);
  Value(FCID_IDEP, 6.4f, D_DEPTH);
  View(21);
  TestBitmap ice(400, 480, BG);
  T_INFO_vDrawIceDataBoxOverlay(ice.p, 21);
  CompareWithReference(ice, "ice_overlay_almanac");

  View(22);
  TestBitmap digits(300, 480, BG);
  WINDOW_SPECIFICATION s = Spec(22, 0x50);
  T_INFO_vDrawInfoLayer_Instrumentation_SonarView(digits.p, &s);
  CompareWithReference(digits, "large_digit_clock");
}

}  // namespace

namespace {

// The rightmost pixel of the text colour in the value rows of the sonar cursor bar.
int RightmostValuePixel(const TestBitmap& t) {
  int right = -1;
  for (int y = 424; y < 424 + 40; ++y)
    for (int x = 0; x < t.p->pixels_wide; ++x)
      if (t.at(x, y) == T_INFO_colColor(INFO_COLOR_TEXT)) right = std::max(right, x);
  return right;
}

// Without a boat position there is no bearing or distance: the cursor bar shows the invalid
// text where the value stands, not an empty column.
TEST_F(InfoLayer, SonarCursorBarShowsTheInvalidTextForAMissingBearing) {
  Start();
  View(21);
  for (FOURCHARID id : {FCID_ICAC, FCID_ICLV, FCID_ICCV})
    H_DATABASE_bUpdateEverythingU32(id, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Value(FCID_ICDP, 7.5f, D_DEPTH);
  Value(FCID_ICCD, 5.2f, D_DEPTH);
  Value(FCID_ICBD, 120.0f, D_DISTANCE);
  Value(FCID_ICBH, 123.0f, D_HEADING);
  WINDOW_SPECIFICATION s = Spec(21);
  TestBitmap withValues(800, 480, BG);
  T_INFO_vDrawInfoLayer_ActiveCursor(withValues.p, &s, 0, 0);
  const int expected = RightmostValuePixel(withValues);
  ASSERT_GT(expected, 0);
  H_DATABASE_vDeleteEntry(FCID_ICBD);
  H_DATABASE_vDeleteEntry(FCID_ICBH);
  TestBitmap without(800, 480, BG);
  T_INFO_vDrawInfoLayer_ActiveCursor(without.p, &s, 0, 0);
  // the bearing column is the rightmost: its "---" ends near where the bearing ended
  EXPECT_NEAR(RightmostValuePixel(without), expected, 24);
}

}  // namespace
