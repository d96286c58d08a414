// The navigation overlay through the real program in the shop demo: waypoints, a route and a
// track written under usr/tessil before the start, around the start point set for the demo's
// boat (SNLT, SNLN), appear on the chart view around the boat with their names beside the
// boat's own track, and as pins with names in the highway view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "e2e_helpers.h"
#include "e2e_nav_store.h"
#include "nav/nav_records.h"
#include "nav/t_nav_group_data.h"
#include "nav/u_nav_track.h"
#include "system/version.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr U16 NONE = 0xFFFF;
constexpr U16 UNIT_ID = 64;  // 'SUID': the unit bits of this unit's track ids
constexpr S32 kStartX = -9000000, kStartY = 6000000;  // Mercator metres of the demo's start
constexpr U8 kFishIcon = 3;
// A saved track's point in the highway view (the yellow dot (250, 200, 40)).
constexpr uint16_t kHighwayTrackPoint = (250 >> 3) << 11 | (200 >> 2) << 5 | (40 >> 3);
constexpr U16 kRing = 8;

// Home (slots 0, 1 and the locked chain in 2999) holds eight waypoints around the start point,
// the route Loop through three of them and the track Shore south of the start.
void WriteStore(const fs::path& tessil) {
  const U16 route = 0x8800;
  const U16 track = static_cast<U16>(0x8000 | UNIT_ID | 0);
  WriteSlot(tessil, 0, Header("Home", NONE, 0xC001));
  WriteSlot(tessil, 1, Body(0xCFFF, {10, 11, 12, 13, 14, 15, 16, 17, route, track}));
  WriteSlot(tessil, 2999, Body(NONE, {}, true));
  // A ring of eight every 45 degrees, 3,200 metres out: some always lie ahead of the boat.
  const char* apcNames[kRing] = {"North", "NE reef", "East", "SE bar", "South", "SW weed", "West", "NW dock"};
  for (U16 i = 0; i < kRing; ++i) {
    WAYPOINT wp = {};
    wp.u8Status = WPT_STATUS_WAYPOINT;
    wp.u8Icon = kFishIcon;
    wp.u32DateTime = 1700000000 + 60 * i;
    const double a = i * 45.0 * 3.14159265358979 / 180.0;
    wp.pt = {kStartX + static_cast<S32>(std::lround(3200 * std::sin(a))),
             kStartY + static_cast<S32>(std::lround(3200 * std::cos(a)))};
    CopyName(wp.sName, sizeof wp.sName, apcNames[i]);
    WriteSlot(tessil, static_cast<U16>(10 + i), wp);
  }
  ROUTE r = {};
  r.nCount = 3;
  r.u32DateTime = 1700001000;
  r.anWaypoint[0] = 17;
  r.anWaypoint[1] = 10;
  r.anWaypoint[2] = 11;
  CopyName(r.sName, sizeof r.sName, "Loop");
  WriteItemFile(tessil / "routes", NAV_TYPE_ROUTE, 0, r);
  auto pTrack = std::make_unique<TRACK>();
  std::memset(pTrack.get(), 0, sizeof(TRACK));
  for (S32 k = 0; k <= 20; ++k) U_NAV_vAddTrackPoint(pTrack.get(), POINT{kStartX - 2000 + 200 * k, kStartY - 900 - (k % 2) * 150}, 0, FALSE);
  pTrack->sHeader.u32DateTime = 1700002000;
  CopyName(pTrack->sHeader.sName, sizeof pTrack->sHeader.sName, "Shore");
  WriteItemFile(tessil / "tracks", NAV_TYPE_TRACK, 0, *pTrack);
}

size_t CountColour(const Shot& s, uint16_t c) { return static_cast<size_t>(std::count(s.px.begin(), s.px.end(), c)); }

// Screen pixels of the text and outlines: all three channels below a fifth.
bool Dark(uint16_t c) { return (c >> 11) < 6 && ((c >> 5) & 0x3F) < 12 && (c & 0x1F) < 6; }
size_t DarkPixels(const Shot& s, int x0, int x1, int r0, int r1) {
  size_t n = 0;
  for (int r = std::max(r0, 0); r < std::min(r1, s.h); ++r)
    for (int x = std::max(x0, 0); x < std::min(x1, s.w); ++x) n += Dark(s.top(x, r));
  return n;
}

// Pixels of a red hue: red above half, green and blue below a third.
size_t Reddish(const Shot& s, int x0, int x1, int r0, int r1) {
  size_t n = 0;
  for (int r = std::max(r0, 0); r < std::min(r1, s.h); ++r)
    for (int x = std::max(x0, 0); x < std::min(x1, s.w); ++x) {
      const uint16_t c = s.top(x, r);
      n += (c >> 11) >= 12 && ((c >> 5) & 0x3F) < 21 && (c & 0x1F) < 11;
    }
  return n;
}


// Screenshots until one shows at least nAtLeast pixels of colour c, for up to 40 s (the
// visibility table is rebuilt on the navigation task's waypoint tick); the last one.
Shot ShotWith(const UnitProcess& unit, const std::string& name, uint16_t c, size_t nAtLeast) {
  const auto deadline = std::chrono::steady_clock::now() + 40s;
  Shot s = Screenshot(unit, name);
  while (CountColour(s, c) < nAtLeast && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(300ms);
    s = Screenshot(unit, name);
  }
  return s;
}

TEST(NavOverlayE2e, StoredItemsAppearAroundTheDemoBoatOnTheChartAndInTheHighway) {
  UnitProcess unit;
  WriteStore(fs::path(unit.unitRoot()) / "usr/tessil");
  SettingsFiles files;
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.set(FCID_SLNG, LANGUAGE_GERMAN);
  files.set(FCID_SUID, UNIT_ID);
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
  std::this_thread::sleep_for(500ms);

  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";
  // The demo starts from the factory settings: chart scale step 17, 32 metres a pixel, at
  // which the waypoints lie 60 to 90 pixels from the start, too far apart to be decluttered,
  // and the boat crawls 5 pixels a minute.
  // The eight fish icons (each a disc of several hundred pixels of the ground colour), each
  // with its name on the right.
  const Shot chart = ShotWith(unit, "overlay-chart.png", kFishIconGround, 8 * 300);
  const std::vector<IconBlob> icons = FishIcons(chart);
  EXPECT_EQ(icons.size(), kRing) << "the stored waypoints are not all on the chart";
  size_t nNamed = 0;
  for (const IconBlob& b : icons) nNamed += DarkPixels(chart, b.x1 + 2, b.x1 + 50, (b.r0 + b.r1) / 2 - 8, (b.r0 + b.r1) / 2 + 8) >= 15;
  EXPECT_EQ(nNamed, icons.size()) << "a waypoint without its name";
  // The saved track, drawn as dark red points 30 pixels south of the boat (the pane's centre).
  EXPECT_GE(Reddish(chart, 200, 680, 255, 290), 20u) << "no saved track";

  // The highway view: the waypoints ahead as pins with names (dark text below the horizon,
  // above the boat arrow), the saved track as points in perspective.
  ASSERT_TRUE(ShowView(unit, 58)) << "VIEW never reached the highway view";
  const Shot highway = SettledScreenshot(unit, "overlay-highway.png");
  EXPECT_GE(DarkPixels(highway, 170, 800, 110, 330), 60u) << "no waypoint ahead in the highway view";
  EXPECT_GT(CountColour(highway, kHighwayTrackPoint), 0u) << "no saved track in the highway view";
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
