// Hiding and showing in the waypoint manager through the real program in the shop demo: a
// group, a waypoint and a route hidden together leave the chart (the group's waypoints with
// it), while the other waypoints stay; "Select All and Show" brings them all back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "e2e_nav_store.h"
#include "lang_messages.h"
#include "nav/nav_records.h"
#include "nav/t_nav_group_data.h"
#include "system/version.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr U16 NONE = 0xFFFF;
constexpr S32 kStartX = -9000000, kStartY = 6000000;  // Mercator metres of the demo's start
constexpr U16 RING = 0xC002, LOOP = 0x8800, NW_DOCK = 17;
constexpr U8 kFishIcon = 3;

// Eight waypoints in a ring 3,200 metres around the start point, every 45 degrees: the
// northern half (slots 10 to 13) in the group Ring, the southern half (14 to 17) directly in
// Home with the route Loop through South, SW weed and West.
void WriteStore(const fs::path& tessil) {
  WriteItemFile(tessil / "wpts", NAV_TYPE_SLOT, 0, Header("Home", NONE, 0xC001));
  WriteItemFile(tessil / "wpts", NAV_TYPE_SLOT, 1, Body(0xCFFF, {RING, 14, 15, 16, NW_DOCK, LOOP}));
  WriteItemFile(tessil / "wpts", NAV_TYPE_SLOT, 2999, Body(NONE, {}, true));
  WriteItemFile(tessil / "wpts", NAV_TYPE_SLOT, 2, Header("Ring", 0xC000, 0xC003));
  WriteItemFile(tessil / "wpts", NAV_TYPE_SLOT, 3, Body(NONE, {10, 11, 12, 13}));
  const char* apcNames[8] = {"North", "NE reef", "East", "SE bar", "South", "SW weed", "West", "NW dock"};
  for (U16 i = 0; i < 8; ++i) {
    WAYPOINT wp = {};
    wp.u8Status = WPT_STATUS_WAYPOINT;
    wp.u8Icon = kFishIcon;
    wp.u32DateTime = 1700000000 + 60 * i;
    const double a = i * 45.0 * 3.14159265358979 / 180.0;
    wp.pt = {kStartX + static_cast<S32>(std::lround(3200 * std::sin(a))),
             kStartY + static_cast<S32>(std::lround(3200 * std::cos(a)))};
    CopyName(wp.sName, sizeof wp.sName, apcNames[i]);
    WriteItemFile(tessil / "wpts", NAV_TYPE_SLOT, static_cast<U16>(10 + i), wp);
  }
  ROUTE r = {};
  r.nCount = 3;
  r.u32DateTime = 1700001000;
  r.anWaypoint[0] = 14;
  r.anWaypoint[1] = 15;
  r.anWaypoint[2] = 16;
  CopyName(r.sName, sizeof r.sName, "Loop");
  WriteItemFile(tessil / "routes", NAV_TYPE_ROUTE, 0, r);
}


// Route legs between neighbouring icons of the ring (about 76 pixels apart at the demo's
// scale): dark pixels (the leg's line) next to nearly every point of the stretch between
// the two icons. A name beside an icon touches only a few of them.
size_t Legs(const Shot& s) {
  const auto dark = [&](int x, int r) {
    if (x < 0 || r < 0 || x >= s.w || r >= s.h) return false;
    const uint16_t c = s.top(x, r);
    return (c >> 11) < 6 && ((c >> 5) & 0x3F) < 12 && (c & 0x1F) < 6;
  };
  const std::vector<IconBlob> icons = FishIcons(s);
  size_t nLegs = 0;
  for (size_t i = 0; i < icons.size(); ++i)
    for (size_t j = i + 1; j < icons.size(); ++j) {
      const double dx = icons[j].cx() - icons[i].cx(), dr = icons[j].cr() - icons[i].cr();
      if (std::hypot(dx, dr) > 110) continue;
      int nHits = 0;
      for (int k = 0; k <= 20; ++k) {
        const double t = 0.3 + 0.4 * k / 20;
        const int x = static_cast<int>(std::lround(icons[i].cx() + t * dx));
        const int r = static_cast<int>(std::lround(icons[i].cr() + t * dr));
        bool bHit = false;
        for (int ox = -2; ox <= 2 && !bHit; ++ox)
          for (int orow = -2; orow <= 2 && !bHit; ++orow) bHit = dark(x + ox, r + orow);
        nHits += bHit;
      }
      nLegs += nHits >= 17;
    }
  return nLegs;
}

// Screenshots of the chart until `done` holds, for up to 40 s (the visibility table is
// rebuilt on the navigation task's waypoint tick); the last one.
Shot ChartWhen(const UnitProcess& unit, const std::string& name, const std::function<bool(const Shot&)>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 40s;
  Shot s = Screenshot(unit, name);
  while (!done(s) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(300ms);
    s = Screenshot(unit, name);
  }
  return s;
}

TEST(NavHideE2e, HiddenGroupWaypointAndRouteLeaveTheChartAndComeBackWhenShown) {
  UnitProcess unit;
  WriteStore(fs::path(unit.unitRoot()) / "usr/tessil");
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.set(FCID_SLNG, LANGUAGE_GERMAN);
  files.set(FCID_SUID, 64);
  files.set(FCID_SFVR, VERSION_u32Number);  // the grouped store has been written by this version
  files.set(FCID_SAGS, 1);
  files.set(FCID_SAGE, 1);
  files.set(FCID_SNLT, static_cast<U32>(kStartY));
  files.set(FCID_SNLN, static_cast<U32>(kStartX));
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6"));
  ASSERT_TRUE(unit.waitForLine("POS: default cycle step 0"));
  std::this_thread::sleep_for(2s);  // the NMEA task has announced its GPS by now
  Key(unit, "MENU");
  ASSERT_TRUE(unit.waitForLine("POS: customer key, demo paused"));
  Key(unit, "EXIT");
  ASSERT_TRUE(WaitItem(unit, "CMNU", 0)) << "the demo's menu did not close";
  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";

  // All eight waypoints and the route's two legs are on the chart.
  const auto bAll = [](const Shot& s) { return FishIcons(s).size() == 8 && Legs(s) == 2; };
  const Shot before = ChartWhen(unit, "hide-before.png", bAll);
  ASSERT_EQ(FishIcons(before).size(), 8u) << "the stored waypoints are not all on the chart";
  ASSERT_EQ(Legs(before), 2u) << "the route is not on the chart";

  // Hide Ring, NW dock and Loop in one selection.
  OpenWindow(unit);
  if (::testing::Test::HasFatalFailure()) return;
  WptWindow win(unit);
  win.w = Press(unit, "DOWN");
  win.OptionsBar();
  win.w = Press(unit, "RIGHT");
  win.Choose(Select_Multiple_And);
  win.Choose(Menu_Hide);
  EXPECT_EQ(win.w.nMode, 4) << "not selecting";
  for (U16 u16Item : {RING, NW_DOCK, LOOP}) {
    win.Highlight(u16Item);
    win.w = Press(unit, "RIGHT");
    if (u16Item != NW_DOCK) win.Choose(Select);  // a group's or route's menu: Open, Select
  }
  win.OptionsBar();
  win.w = Press(unit, "RIGHT");  // Done
  ASSERT_TRUE(unit.waitForLine("WPM: hiding 3 selected items", 30s));
  win.Close();

  // Ring's four waypoints and NW dock have left the chart, South, SW weed and West stay; the
  // route's line is gone.
  const Shot hidden =
      ChartWhen(unit, "hide-hidden.png", [](const Shot& s) { return FishIcons(s).size() == 3 && Legs(s) == 0; });
  EXPECT_EQ(FishIcons(hidden).size(), 3u) << "hidden waypoints on the chart, or shown ones gone";
  EXPECT_EQ(Legs(hidden), 0u) << "the hidden route is still drawn";

  // "Select All and Show": everything comes back.
  OpenWindow(unit);
  if (::testing::Test::HasFatalFailure()) return;
  win.w = Press(unit, "DOWN");
  win.OptionsBar();
  win.w = Press(unit, "RIGHT");
  win.Choose(Select_All_And);
  win.Choose(Menu_Show);
  ASSERT_TRUE(unit.waitForLine("WPM: showing every item of the root", 30s));
  win.Close();
  const Shot shown = ChartWhen(unit, "hide-shown.png", bAll);
  EXPECT_EQ(FishIcons(shown).size(), 8u) << "shown waypoints are still missing";
  EXPECT_EQ(Legs(shown), 2u) << "the shown route is not drawn";

  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
