// The chart through the real program. In the shop demo (the NMEA task announces its GPS and
// the boat simulator drives) the chart view at a close scale: its grid moves as the boat
// drives, the hot menu's zoom changes the scale and the scale bar, the chart with 2-D sonar
// scrolls the sonar beside the chart, and the main menu shows the "Nav" tab with its rows.
// With the data boxes set by a script on the card, the chart's boxes show the boat's speed
// and course. Without a GPS outside the shop demo none of it appears.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_helpers.h"
#include "graphics/g_truetype.h"
#include "graphics/raster_fixture.h"
#include "lang_messages.h"
#include "system/task_layer_env.h"
#include "ui/t_info.h"
#include "ui/t_info_box.h"
#include "ui/t_info_layer.h"
#include "ui/u_menudraw.h"
#include "util/language.h"
#include "util/u_wstring.h"

namespace {

using namespace std::chrono_literals;

// A unit set up before without a transducer starts in the shop demo.
// A customer key pauses the demo's cycle; the keys then work as usual.
void StartPausedShopDemo(UnitProcess& unit) {
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.set(FCID_SLNG, LANGUAGE_GERMAN);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6"));
  ASSERT_TRUE(unit.waitForLine("POS: default cycle step 0"));
  // The data boxes come with the navigation task's registrations, once the GPS is announced.
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "BSOG").bPresent; }, 60s)) << "the GPS was never announced";
  Key(unit, "MENU");
  ASSERT_TRUE(unit.waitForLine("POS: customer key, demo paused", 60s));
  Key(unit, "EXIT");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").integer() == 0; }, 20s)) << "the menu did not close";
}

// Positions (x, y up) of the pixels of one colour in a picture drawn here.
typedef std::set<std::pair<int, int>> Mask;

Mask Pixels(const TestBitmap& t, COLOR colour) {
  Mask m;
  for (PIXEL y = 0; y < t.p->pixels_high; ++y)
    for (PIXEL x = 0; x < t.p->pixels_wide; ++x)
      if (t.at(x, y) == colour) m.insert({x, y});
  return m;
}

// The screen shows the mask's shape moved by (dx, dy): nine in ten of its pixels in one
// colour, and under half of the other pixels of its bounding box in that colour (a plain
// area is no match). The colour is left in *pColour.
bool ShowsAt(const Shot& s, const Mask& m, int dx, int dy, uint16_t* pColour = nullptr) {
  if (m.empty()) return false;
  int x0 = s.w, y0 = s.h, x1 = -1, y1 = -1;
  for (auto [x, y] : m) {
    x0 = std::min(x0, x + dx), y0 = std::min(y0, y + dy);
    x1 = std::max(x1, x + dx), y1 = std::max(y1, y + dy);
  }
  if (x0 < 0 || y0 < 0 || x1 >= s.w || y1 >= s.h) return false;
  std::map<uint16_t, int> count;
  for (auto [x, y] : m) ++count[s.at(x + dx, y + dy)];
  uint16_t colour = 0;
  int nMost = 0;
  for (auto [c, n] : count)
    if (n > nMost) colour = c, nMost = n;
  if (nMost * 10 < static_cast<int>(m.size()) * 9) return false;
  // The box's other pixels in that colour: all of the box's in it but the mask's own.
  int nBoxInColour = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) nBoxInColour += s.at(x, y) == colour;
  const int nOther = (x1 - x0 + 1) * (y1 - y0 + 1) - static_cast<int>(m.size());
  const int nOtherInColour = nBoxInColour - nMost;
  if (nOtherInColour * 2 >= nOther) return false;
  if (pColour != nullptr) *pColour = colour;
  return true;
}

// Fonts and the language here, for the pictures drawn to compare with the screen.
void DrawHereIn(U32 u32Language) {
  InitTaskLayerAndDatabase();
  ASSERT_TRUE(G_TRUETYPE_bInit());
  G_TRUETYPE_vSelectFontSet(0);
  H_DATABASE_bUpdateValueU32(FCID_SLNG, u32Language, P_NORMAL);
  U_WSTRING_vUpdateCurrentLanguage();
}

// Columns x0..x1 - 1: the count of the second most common colour (the most common is the
// chart background), that is the grid lines of a chart pane.
int GridPixels(const Shot& s, int x0, int x1) {
  std::map<uint16_t, int> count;
  for (int r = 0; r < s.h; ++r)
    for (int x = x0; x < x1; ++x) ++count[s.top(x, r)];
  uint16_t background = 0;
  int nMost = 0;
  for (auto [c, n] : count)
    if (n > nMost) background = c, nMost = n;
  int nGrid = 0;
  for (auto [c, n] : count)
    if (c != background && n > nGrid) nGrid = n;
  return nGrid;
}

// With the hot menu open: moves to its "Zoom" row (the selection starts on "Mark" above it, or
// stays where it was) and steps the slider to nScale, each key awaited. FALSE when SNCS never
// got there.
bool ZoomTo(const UnitProcess& unit, long long nScale) {
  for (int i = 0; i < 4 && ReadMenuHighlight(unit).row != "Zoom"; ++i) {
    if (!MenuKey(unit, "DOWN")) return false;
  }
  for (int i = 0; i < 14; ++i) {
    const long long before = ReadItem(unit, "SNCS").integer();
    if (before == nScale) return true;
    SidewaysKey(unit, before > nScale ? "LEFT" : "RIGHT");
    WaitUntil([&] { return ReadItem(unit, "SNCS").integer() != before; }, 20s);
  }
  return ReadItem(unit, "SNCS").integer() == nScale;
}

// MENU in a view: the hot menu (CMNU 2), awaited.
bool OpenHotMenu(const UnitProcess& unit) {
  Key(unit, "MENU");
  return WaitUntil([&] { return ReadItem(unit, "CMNU").integer() == 2; }, 20s);
}

// With the main menu open: LEFT from the Setup tab reaches the "Nav" tab. The tab has no
// icon, so the tab strip shows its name (in this unit's German, the same word); DOWN walks
// its rows, which hold the navigation actions.
void ExpectTheNavTab(const UnitProcess& unit) {
  for (int i = 0; i < 8 && ReadMenuHighlight(unit).tab != "Nav"; ++i) {
    const std::string before = ReadMenuHighlight(unit).tab;
    Key(unit, "LEFT");
    ASSERT_TRUE(WaitUntil([&] { return ReadMenuHighlight(unit).tab != before; }, 20s)) << "LEFT did not leave " << before;
  }
  ASSERT_EQ(ReadMenuHighlight(unit).tab, "Nav");
  const Shot shot = SettledScreenshot(unit, "main-menu-nav.png");

  // The rows first, the search of the screenshot after: the demo goes on by itself 180 s after
  // the last key, and a loaded machine may take long over the search.
  std::set<std::string> rows;
  std::string row = ReadMenuHighlight(unit).row;
  for (int i = 0; i < 16 && rows.size() < 4; ++i) {
    const std::string before = row;
    Key(unit, "DOWN");
    if (!WaitUntil([&] { return (row = ReadMenuHighlight(unit).row) != before; }, 20s)) break;  // the last row
    for (const char* const* p : {Waypoints_Routes_Tracks, Waypoint_Settings, Saved_Tracks_Defaults, Current_Track})
      if (row == p[LANGUAGE_ENGLISH]) rows.insert(row);
  }
  EXPECT_EQ(rows.size(), 4u) << "rows of the Nav tab seen: " << ::testing::PrintToString(rows);

  DrawHereIn(LANGUAGE_GERMAN);
  TestBitmap name(120, 40, 0);
  POINT p = {4, 12};
  const COLOR ink = gCOLOR_pcolColorTable[35];
  G_STRING_vPut(name.p, ink, &p, menudraw::Bold17(), Nav_Tab[LANGUAGE_GERMAN]);
  const Mask m = Pixels(name, ink);
  ASSERT_GT(m.size(), 40u);
  bool bFound = false;
  for (int dy = 420; dy < 480 && !bFound; ++dy)  // the tab strip along the top of the screen
    for (int dx = -4; dx < 800 && !bFound; ++dx) bFound = ShowsAt(shot, m, dx, dy);
  EXPECT_TRUE(bFound) << "the tab strip does not show the name \"Nav\" (screen main-menu-nav.png)";
}

TEST(ChartE2e, ShopDemoChartMovesAndZooms) {
  UnitProcess unit;
  ASSERT_NO_FATAL_FAILURE(StartPausedShopDemo(unit));
  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";
  EXPECT_TRUE(ReadItem(unit, "BSOG").bPresent);  // the data boxes of speed and course
  EXPECT_TRUE(ReadItem(unit, "BHDG").bPresent);

  // The hot menu's "Zoom" slider: in to step 11.
  ASSERT_TRUE(OpenHotMenu(unit)) << "the hot menu did not open";
  Screenshot(unit, "chart-hot.png");
  ASSERT_TRUE(ZoomTo(unit, 11));
  Key(unit, "EXIT");
  const Shot first = SettledScreenshot(unit, "chart-1.png");
  EXPECT_EQ(ReadItem(unit, "ICPM").integer(), 1 << 21);
  ASSERT_GT(GridPixels(first, 200, 800), 400) << "the chart view shows no grid";
  // At step 11 a pixel is half a metre: the driving boat moves the grid (within a generous
  // bound).
  const Shot second = ScreenshotUntil(unit, "chart-2.png", [&](const Shot& s) {
    return DifferIn(first, s, 200, 800, 0, s.h) > 200;
  });
  EXPECT_GT(DifferIn(first, second, 200, 800, 0, second.h), 200);

  // One step out: another scale and another scale bar.
  ASSERT_TRUE(OpenHotMenu(unit)) << "the hot menu did not open";
  EXPECT_TRUE(ZoomTo(unit, 12));
  Key(unit, "EXIT");
  const Shot zoomed = SettledScreenshot(unit, "chart-zoomed.png");
  EXPECT_EQ(ReadItem(unit, "ICPM").integer(), 1 << 20);
  EXPECT_GT(DifferIn(second, zoomed, 0, 80, 0, zoomed.h), 20);  // the scale bar at the left edge
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

// The chart with 2-D sonar: the sonar scrolls on the left, the chart on the right.
TEST(ChartE2e, ShopDemoChartSitsBesideTheSonar) {
  UnitProcess unit;
  ASSERT_NO_FATAL_FAILURE(StartPausedShopDemo(unit));
  ASSERT_TRUE(ShowView(unit, 51)) << "VIEW never reached the chart with 2-D sonar";
  const Shot combo1 = SettledScreenshot(unit, "combo-1.png");
  const Shot combo2 = ScreenshotUntil(unit, "combo-2.png", [&](const Shot& s) {
    return DifferIn(combo1, s, 0, 300, 0, s.h) > 1000;
  });
  EXPECT_GT(DifferIn(combo1, combo2, 0, 300, 0, combo2.h), 1000);
  EXPECT_GT(GridPixels(combo2, 500, 800), 200);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

// MENU twice in the chart view: the main menu, with the navigation tab.
TEST(ChartE2e, ShopDemoMainMenuHasTheNavTab) {
  UnitProcess unit;
  ASSERT_NO_FATAL_FAILURE(StartPausedShopDemo(unit));
  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";
  ASSERT_TRUE(WaitUntil([&] {
    const long long menu = ReadItem(unit, "CMNU").integer();
    if (menu == 3) return true;
    Key(unit, "MENU");
    WaitUntil([&] { return ReadItem(unit, "CMNU").integer() != menu; }, 10s);
    return false;
  }, 60s)) << "the main menu did not open";
  ExpectTheNavTab(unit);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

// The digit box of a measured item at the readout slot, drawn here as the chart's readout
// column draws it, for the value: the positions of its text.
Mask BoxText(FOURCHARID measured, DATA_TYPE type, float fValue, int nSlot) {
  H_DATABASE_bUpdateEverythingFloat(measured, fValue, P_NORMAL, type, nullptr, DB_NEVER_STALE);
  TestBitmap t(G_SCREEN_WIDTH, G_SCREEN_HEIGHT, 0);
  const FONT_DEF* pTenths = measured == FCID_ISOG ? T_INFO_pFont(32) : T_INFO_pFont(62);
  T_INFO_nDrawDigitsInfoBox(t.p, 158, 94, 0, INFO_SLOT_Y[nSlot], measured, T_INFO_pFont(62), T_INFO_pFont(17), pTenths,
                            DONT_FORCE, IBS_NONE, INSTRUMENTATION_JUSTIFY_RIGHT, LANGUAGE_ENGLISH);
  return Pixels(t, T_INFO_colColor(INFO_COLOR_TEXT));
}

double ShareIn(const Shot& s, const Mask& m, uint16_t colour) {
  int n = 0;
  for (auto [x, y] : m) n += s.at(x, y) == colour;
  return m.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(m.size());
}

Mask Minus(const Mask& a, const Mask& b) {
  Mask out;
  for (const auto& p : a)
    if (!b.count(p)) out.insert(p);
  return out;
}

// The boxed readouts (a script on the card sets the column on, its first slot to "SOG" and
// its second to "Course"): once the boat drives, the chart view's boxes show its speed over
// ground and its course as the unit has them, and not another speed or course.
TEST(ChartE2e, ShopDemoDataBoxesShowTheBoatsSpeedAndCourse) {
  UnitProcess unit;
  const std::string card = unit.unitRoot() + "/mnt/mmc0";
  std::filesystem::create_directories(card);
  std::ofstream(card + "/POSDemo.txt") << "CHAPTER NAV\r\nset SDBO " << DATA_BOXES_ON << "\r\nset SIS1 " << FCID_BSOG
                                       << "\r\nset SIS2 " << FCID_BHDG << "\r\nWAIT 900\r\n";
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.set(FCID_SLNG, LANGUAGE_ENGLISH);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6"));
  ASSERT_TRUE(unit.waitForLine("POS: playing /mnt/mmc0/POSDemo.txt", 120s));
  ASSERT_TRUE(WaitUntil([&] { return static_cast<U32>(ReadItem(unit, "SIS2").integer()) == FCID_BHDG; }, 150s))
      << "the card script never set the data boxes";
  // EXIT leaves the script for three minutes (the boat keeps driving); VIEW then steps the views.
  Key(unit, "EXIT");
  ASSERT_TRUE(unit.waitForLine("POS: EXIT", 30s));
  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";
  ASSERT_EQ(ReadItem(unit, "SDBO").integer(), DATA_BOXES_ON);
  ASSERT_EQ(static_cast<U32>(ReadItem(unit, "SIS1").integer()), FCID_BSOG);

  // The boxes drawn here with the unit's units and digits settings, for the values the unit
  // has; the speed and course change every second, so the screen is compared until a capture
  // matches the values read just after it.
  DrawHereIn(LANGUAGE_ENGLISH);
  const std::pair<FOURCHARID, const char*> settings[] = {{FCID_SUSP, "SUSP"}, {FCID_SUHD, "SUHD"}, {FCID_SFMT, "SFMT"}};
  for (const auto& [fcid, id] : settings) {
    const Item item = ReadItem(unit, id);
    ASSERT_TRUE(item.bPresent) << id;
    H_DATABASE_bUpdateEverythingU32(fcid, static_cast<U32>(item.integer()), P_NORMAL, D_UNKNOWN, nullptr,
                                    DB_NEVER_STALE);
  }
  Shot s;
  float fSpeed = 0, fCourse = 0;
  Mask speed, course;
  uint16_t speedColour = 0, courseColour = 0;
  bool bShown = false;
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (!bShown && std::chrono::steady_clock::now() < end) {
    s = Screenshot(unit, "chart-boxes.png");
    const Item sog = ReadItem(unit, "ISOG"), cog = ReadItem(unit, "IHDG"), variation = ReadItem(unit, "IMGV");
    if (s.w == G_SCREEN_WIDTH && sog.bPresent && cog.bPresent && variation.bPresent) {
      fSpeed = std::strtof(sog.value.c_str(), nullptr);
      fCourse = std::strtof(cog.value.c_str(), nullptr);
      H_DATABASE_bUpdateEverythingFloat(FCID_IMGV, std::strtof(variation.value.c_str(), nullptr), P_NORMAL, D_HEADING,
                                        nullptr, DB_NEVER_STALE);
      speed = BoxText(FCID_ISOG, D_SPEED, fSpeed, 0);
      course = BoxText(FCID_IHDG, D_HEADING, fCourse, 1);
      bShown = fSpeed > 0.5f && ShowsAt(s, speed, 0, 0, &speedColour) && ShowsAt(s, course, 0, 0, &courseColour);
    }
    if (!bShown) std::this_thread::sleep_for(300ms);
  }
  ASSERT_TRUE(bShown) << "the boxes never showed the boat's speed and course (last: " << fSpeed << " m/s, " << fCourse
                      << " degrees; screen chart-boxes.png)";
  // Another speed and another course are not what the boxes show.
  const Mask otherSpeed = BoxText(FCID_ISOG, D_SPEED, fSpeed + 2.0f, 0);
  const Mask otherCourse = BoxText(FCID_IHDG, D_HEADING, std::fmod(fCourse + 90.0f, 360.0f), 1);
  EXPECT_LT(ShareIn(s, Minus(otherSpeed, speed), speedColour), 0.2);
  EXPECT_LT(ShareIn(s, Minus(otherCourse, course), courseColour), 0.2);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

TEST(ChartE2e, WithoutAGpsNothingOfTheChartAppears) {
  UnitProcess unit;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SVEW, 21);
  files.set(FCID_SSTS, 10);  // an imaging transducer: every combined view would exist
  files.write(unit.dataDir());
  unit.start({"fake_transducer", "nodisclaimer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  std::this_thread::sleep_for(8s);
  for (const char* id : {"BSOG", "BPOS", "ICPM", "QCTD"}) EXPECT_FALSE(ReadItem(unit, id).bPresent) << id;
  // VIEW never reaches a chart view.
  for (int i = 0; i < 8; ++i) {
    Key(unit, "VIEW");
    std::this_thread::sleep_for(700ms);
  }
  EXPECT_EQ(unit.stdoutText().find("update CVEW to 54"), std::string::npos);
  EXPECT_EQ(unit.stdoutText().find("update CVEW to 51"), std::string::npos);
  EXPECT_FALSE(ReadItem(unit, "ICPM").bPresent);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
