// The navigation info boxes through the real program in the shop demo: the data-box slots of
// the settings files hold the position, time, sunrise/sunset and moon-phase boxes, VIEW brings
// the chart view while the demo is paused, and the slots show the simulated boat's values. The almanac
// boxes are compared with the same boxes drawn here for the demo boat's start point and
// clock: their text pixels must be where this drawing puts them, and not where the drawing
// for another date would.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "chart/ibrf_nav.h"
#include "e2e_helpers.h"
#include "graphics/g_color.h"
#include "graphics/g_truetype.h"
#include "graphics/raster_fixture.h"
#include "system/task_layer_env.h"
#include "ui/t_info_layer.h"
#include "util/language.h"
#include "util/u_wstring.h"

namespace {

using namespace std::chrono_literals;

// The demo boat's clock starts at 2008-06-14 16:30:00 UTC.
constexpr U32 kDemoClock = 1213461000;

typedef void RENDER(BITMAP*, POINT*, VIB_DIRECTION, U32);
typedef std::set<std::pair<int, int>> Mask;

// The text pixels of a box drawn here for the position and clock, in screen coordinates
// (y up) of the slot at y0.
Mask TextMask(RENDER* pfn, float fLat, float fLon, U32 u32Clock, S32 y0) {
  H_DATABASE_bUpdateEverythingFloat(FCID_ILTD, fLat, P_NORMAL, D_POSITION_LAT, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_ILND, fLon, P_NORMAL, D_POSITION_LON, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_IDTM, u32Clock, P_NORMAL, D_DATETIME, nullptr, DB_NEVER_STALE);
  TestBitmap t(160, 96, 0);
  POINT p = {0, 1};
  pfn(t.p, &p, VIBD_DOWN, 0);
  Mask m;
  for (auto [x, y] : t.changed(0)) {
    if (t.at(x, y) == gCOLOR_pcolColorTable[35]) m.insert({x, y0 - 1 + y});
  }
  return m;
}

// The colour most of the positions show, and the share of them that show it.
std::pair<uint16_t, double> Dominant(const Shot& s, const Mask& m) {
  std::map<uint16_t, int> counts;
  for (auto [x, y] : m) ++counts[s.at(x, y)];
  std::pair<uint16_t, int> best = {0, 0};
  for (auto [c, n] : counts)
    if (n > best.second) best = {c, n};
  return {best.first, m.empty() ? 0.0 : static_cast<double>(best.second) / static_cast<double>(m.size())};
}

double Share(const Shot& s, const Mask& m, uint16_t colour) {
  int n = 0;
  for (auto [x, y] : m) n += s.at(x, y) == colour;
  return m.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(m.size());
}

// The whole box of the slot at y0.
Mask Box(S32 y0) {
  Mask m;
  for (int x = 0; x < 158; ++x)
    for (int y = y0; y < y0 + 94; ++y) m.insert({x, y});
  return m;
}

Mask Minus(const Mask& a, const Mask& b) {
  Mask out;
  for (const auto& p : a)
    if (!b.count(p)) out.insert(p);
  return out;
}

TEST(NavInfoBoxE2e, ShopDemoChartShowsThePositionTimeAndAlmanacBoxes) {
  setenv("TZ", "UTC", 1);
  tzset();
  UnitProcess unit;
  // The shop demo starts from the factory settings; a script on the card sets the data boxes.
  const std::string card = unit.unitRoot() + "/mnt/mmc0";
  std::filesystem::create_directories(card);
  std::ofstream(card + "/POSDemo.txt") << "CHAPTER NAV\r\nset SDBO 2\r\nset SIS1 " << FCID_BPOS << "\r\nset SIS2 "
                                       << FCID_BTIM << "\r\nset SIS3 " << FCID_BSUN << "\r\nset SIS4 " << FCID_BMPH
                                       << "\r\nWAIT 900\r\n";
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.set(FCID_SLNG, LANGUAGE_ENGLISH);
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6"));
  ASSERT_TRUE(unit.waitForLine("POS: playing /mnt/mmc0/POSDemo.txt", 120s));
  bool bSet = false;
  for (int i = 0; i < 150 && !bSet; ++i) {
    bSet = static_cast<U32>(ReadItem(unit, "SIS4").integer()) == FCID_BMPH;
    if (!bSet) std::this_thread::sleep_for(1s);
  }
  ASSERT_TRUE(bSet) << "the card script never set the data boxes";
  // EXIT leaves the script for three minutes (the boat keeps driving); VIEW then steps the views.
  Key(unit, "EXIT");
  ASSERT_TRUE(unit.waitForLine("POS: EXIT", 10s));
  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";
  EXPECT_EQ(ReadItem(unit, "SDBO").integer(), DATA_BOXES_ON);
  EXPECT_EQ(static_cast<U32>(ReadItem(unit, "SIS3").integer()), FCID_BSUN);

  // The boxes drawn here, with the unit's default clock settings (UTC-5, 12-hour clock).
  InitTaskLayerAndDatabase();
  ASSERT_TRUE(G_TRUETYPE_bInit());
  G_TRUETYPE_vSelectFontSet(0);
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_ENGLISH, P_NORMAL);
  U_WSTRING_vUpdateCurrentLanguage();
  H_DATABASE_bUpdateEverythingS32(FCID_SLTZ, -300, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SDST, 0, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SITF, 3, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SIDF, 0, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  // Wait until the sunrise box shows the times for the boat's position and clock as the unit has them.
  Shot s;
  float fLat = 0, fLon = 0;
  U32 u32Clock = 0;
  Mask sun;
  bool bShown = false;
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (!bShown && std::chrono::steady_clock::now() < end) {
    s = Screenshot(unit, "nav_boxes.png");
    const Item lat = ReadItem(unit, "ILTD"), lon = ReadItem(unit, "ILND"), clock = ReadItem(unit, "IDTM");
    if (s.w == 800 && lat.bPresent && lon.bPresent && clock.bPresent) {
      fLat = std::strtof(lat.value.c_str(), nullptr);
      fLon = std::strtof(lon.value.c_str(), nullptr);
      u32Clock = static_cast<U32>(clock.integer());
      sun = TextMask(IBRF_vRenderSunriseSunsetInfoBox, fLat, fLon, u32Clock, INFO_SLOT_Y[2]);
      const auto [colour, share] = Dominant(s, sun);
      bShown = sun.size() > 200 && share > 0.9 && Share(s, Minus(Box(INFO_SLOT_Y[2]), sun), colour) < 0.5;
    }
    if (!bShown) std::this_thread::sleep_for(1s);
  }
  ASSERT_TRUE(bShown) << "the sunrise/sunset box never showed the boat's sunrise and sunset";
  EXPECT_GE(u32Clock, kDemoClock) << "the demo's clock";
  EXPECT_LT(u32Clock, kDemoClock + 3600);
  const Mask moon = TextMask(IBRF_vRenderMoonPhaseInfoBox, fLat, fLon, u32Clock, INFO_SLOT_Y[3]);
  // Another date: other sunrise and sunset minutes and other phase dates.
  const Mask sunOther = TextMask(IBRF_vRenderSunriseSunsetInfoBox, fLat, fLon, u32Clock + 40 * 86400, INFO_SLOT_Y[2]);
  const Mask moonOther = TextMask(IBRF_vRenderMoonPhaseInfoBox, fLat, fLon, u32Clock + 12 * 86400, INFO_SLOT_Y[3]);
  ASSERT_GT(moon.size(), 200u);

  const auto [sunColour, sunShare] = Dominant(s, sun);
  EXPECT_GT(Share(s, Minus(sun, sunOther), sunColour), 0.9);
  EXPECT_LT(Share(s, Minus(sunOther, sun), sunColour), 0.2) << "the times of another date are not drawn";
  const auto [moonColour, moonShare] = Dominant(s, moon);
  EXPECT_GT(moonShare, 0.9);
  EXPECT_GT(Share(s, Minus(moon, moonOther), moonColour), 0.9);
  EXPECT_LT(Share(s, Minus(moonOther, moon), moonColour), 0.2) << "the phase dates of another date are not drawn";

  // The position and clock boxes hold text of the same colour (their values move on).
  for (int k : {0, 1}) {
    int n = 0;
    for (int x = 0; x < 158; ++x)
      for (int y = INFO_SLOT_Y[k]; y < INFO_SLOT_Y[k] + 94; ++y) n += s.at(x, y) == sunColour;
    EXPECT_GT(n, 200) << "slot " << k + 1;
  }
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
