// Stored routes and points through the real program. In the shop demo: a route stored
// before the start is travelled from the cursored-route menu of its waypoint under the
// cursor, and "Reverse" joins the hot menu; "Go To", "Nav Data" and a point chosen from its
// list start navigation. In normal run with a GPS: "Cursor To Waypoint", the chart's keys after
// the "Go To" menu closes, and saving and clearing the current track. Every step waits on the unit's own state (menu highlight,
// data-store items) before the next key.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "e2e_nav_store.h"
#include "nmea_e2e_fixture.h"
#include "lang_messages.h"
#include "nav/nav_records.h"
#include "nav/t_nav_group_data.h"
#include "system/version.h"
#include "ui/u_menu.h"
#include "util/language.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr U16 NONE = 0xFFFF;
constexpr S32 kStartX = -9000000, kStartY = 6000000;  // Mercator metres of the demo's start

// The group Home (slots 0 and 1) with three waypoints along the demo boat's first legs (slots
// 10 to 12; the first 180 m from the start, where the boat passes in its first minutes) and
// the route "Lake" through them (route 0).
void WriteStore(const fs::path& tessil) {
  const U16 route = 0x8800;
  GROUP_SLOT home = {};
  home.header.u8Status = WPT_STATUS_GROUP_HEADER;
  home.header.u32DateTime = 1700000000;
  home.header.u16ParentIndex = NONE;
  home.header.u16FirstBodyIndex = 0xC001;
  CopyName(home.header.sName, sizeof home.header.sName, "Home");
  WriteItemFile(tessil / "wpts", NAV_TYPE_SLOT, 0, home);
  GROUP_SLOT body = {};
  body.body.u8Status = WPT_STATUS_GROUP_BODY;
  body.body.u16NextIndex = NONE;
  std::fill(std::begin(body.body.u16Item), std::end(body.body.u16Item), NONE);
  body.body.u16Item[0] = 10;
  body.body.u16Item[1] = 11;
  body.body.u16Item[2] = 12;
  body.body.u16Item[3] = route;
  WriteItemFile(tessil / "wpts", NAV_TYPE_SLOT, 1, body);
  const char* apcNames[3] = {"Inlet", "Point", "Bay"};
  for (U16 i = 0; i < 3; ++i) {
    WAYPOINT wp = {};
    wp.u8Status = WPT_STATUS_WAYPOINT;
    wp.u32DateTime = 1700000000 + 60 * i;
    const POINT at[3] = {{165, -75}, {1200, -500}, {2100, -780}};
    wp.pt = {kStartX + at[i].x, kStartY + at[i].y};
    CopyName(wp.sName, sizeof wp.sName, apcNames[i]);
    WriteItemFile(tessil / "wpts", NAV_TYPE_SLOT, static_cast<U16>(10 + i), wp);
  }
  ROUTE r = {};
  r.nCount = 3;
  r.u32DateTime = 1700001000;
  r.anWaypoint[0] = 10;
  r.anWaypoint[1] = 11;
  r.anWaypoint[2] = 12;
  CopyName(r.sName, sizeof r.sName, "Lake");
  WriteItemFile(tessil / "routes", NAV_TYPE_ROUTE, 0, r);
}

// The shop demo with the settings given, paused and showing the chart view.
void StartOnChart(UnitProcess& unit, SettingsFiles files) {
  files.set(FCID_SENU, 1234);
  files.set(FCID_SQCD, 1);
  files.set(FCID_SLNG, LANGUAGE_GERMAN);  // the rows are still told by their English titles
  files.write(unit.dataDir());
  unit.start({"fake_transducer"});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 6"));
  ASSERT_TRUE(unit.waitForLine("POS: default cycle step 0"));
  ASSERT_TRUE(unit.waitForLine("NAV: GPS detected, navigation menus registered"));
  Key(unit, "MENU");
  ASSERT_TRUE(unit.waitForLine("POS: customer key, demo paused", 20s));
  Key(unit, "EXIT");
  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICPM").bPresent; })) << "the chart never drew";
}

// MENU until menu nMenu is open (2 the hot menu, 3 the main menu), EXIT first when another
// one is.
void OpenMenu(const UnitProcess& unit, int nMenu) {
  ASSERT_TRUE(WaitUntil([&] {
    const long long menu = ReadItem(unit, "CMNU").integer();
    if (menu == nMenu) return true;
    Key(unit, menu > nMenu ? "EXIT" : "MENU");
    WaitUntil([&] { return ReadItem(unit, "CMNU").integer() != menu; }, 10s);
    return false;
  }, 90s)) << "menu " << nMenu << " did not open";
}

// A cursor key until the highlight's field named by `part` shows the text; each press is
// seen to move before the next. The rows passed in *pSeen.
bool WalkTo(const UnitProcess& unit, const char* pcKey, std::string MenuHighlight::*part, const std::string& text,
            std::vector<std::string>* pSeen) {
  for (int i = 0; i < 40; ++i) {
    const MenuHighlight h = ReadMenuHighlight(unit);
    pSeen->push_back(h.*part);
    if (h.*part == text) return true;
    Key(unit, pcKey);
    // A key that came within the menu's hold-off after the last one is dropped: press again.
    WaitUntil([&] { return ReadMenuHighlight(unit).*part != h.*part; }, 10s);
  }
  return ReadMenuHighlight(unit).*part == text;
}

TEST(NavTravelE2e, StoredRouteTravelledFromTheCursoredRouteMenu) {
  UnitProcess unit;
  WriteStore(fs::path(unit.unitRoot()) / "usr/tessil");
  SettingsFiles files;
  files.set(FCID_SFVR, VERSION_u32Number);  // the grouped store has been written by this version
  files.set(FCID_SNLT, static_cast<U32>(kStartY));
  files.set(FCID_SNLN, static_cast<U32>(kStartX));
  files.set(FCID_SAGS, 1);
  files.set(FCID_SAGE, 1);
  ASSERT_NO_FATAL_FAILURE(StartOnChart(unit, files));

  // The first press of the cursor pad shows the cursor beside the boat; on its release the
  // cursor snaps to the route's first waypoint, which lies on the boat's first leg.
  Key(unit, "RIGHT");
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICWP").integer() == 10; }))
      << "the cursor did not snap onto the waypoint (cursor waypoint " << ReadItem(unit, "ICWP").integer() << ")";
  Screenshot(unit, "cursor-on-waypoint.png");
  std::vector<std::string> seen;

  // The waypoint's route has its menu in the hot menu: "Route", whose first choice is
  // "Travel Forward" (RIGHT opens the choices, RIGHT again takes the first).
  ASSERT_NO_FATAL_FAILURE(OpenMenu(unit, 2));
  ASSERT_TRUE(WalkTo(unit, "DOWN", &MenuHighlight::row, Route0[LANGUAGE_ENGLISH], &seen)) << ::testing::PrintToString(seen);
  ASSERT_TRUE(WaitUntil([&] {
    if (ReadItem(unit, "CCRT").integer() == 0) return true;
    if (ReadMenuHighlight(unit).row != Route0[LANGUAGE_ENGLISH]) return false;
    Key(unit, "RIGHT");
    WaitUntil([&] { return ReadItem(unit, "CCRT").integer() == 0; }, 5s);
    return false;
  }, 90s)) << "the route was not travelled";
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "INIP").integer() == 1; }));
  EXPECT_EQ(ReadItem(unit, "IDWP").integer(), 10) << "the first destination is the route's first waypoint";
  EXPECT_TRUE(WaitUntil([&] { return ReadItem(unit, "IDTG").bPresent; })) << "no leg values";

  // "Reverse" is now a row of the hot menu.
  ASSERT_NO_FATAL_FAILURE(OpenMenu(unit, 2));
  seen.clear();
  EXPECT_TRUE(WalkTo(unit, "DOWN", &MenuHighlight::row, Reverse[LANGUAGE_ENGLISH], &seen))
      << ::testing::PrintToString(seen);
  Screenshot(unit, "route-reverse.png");

  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

// "Go To" without the cursor opens the floating go-to menu; its "Nav Data" opens the list of
// stored points (its first row sorts), and a point chosen there is gone to.
TEST(NavTravelE2e, NavDataListStartsNavigationToTheChosenPoint) {
  UnitProcess unit;
  WriteStore(fs::path(unit.unitRoot()) / "usr/tessil");
  SettingsFiles files;
  files.set(FCID_SFVR, VERSION_u32Number);
  files.set(FCID_SNLT, static_cast<U32>(kStartY));
  files.set(FCID_SNLN, static_cast<U32>(kStartX));
  files.set(FCID_SAGS, 1);
  files.set(FCID_SAGE, 1);
  ASSERT_NO_FATAL_FAILURE(StartOnChart(unit, files));

  ASSERT_NO_FATAL_FAILURE(OpenMenu(unit, 2));
  std::vector<std::string> seen;
  ASSERT_TRUE(WalkTo(unit, "DOWN", &MenuHighlight::row, Go_To[LANGUAGE_ENGLISH], &seen)) << ::testing::PrintToString(seen);
  const long long hot = ReadMenuHighlight(unit).nMenu;
  // RIGHT until the floating menu has replaced the hot menu, then to its "Nav Data".
  ASSERT_TRUE(WaitUntil([&] {
    if (ReadMenuHighlight(unit).nMenu != hot) return true;
    Key(unit, "RIGHT");
    WaitUntil([&] { return ReadMenuHighlight(unit).nMenu != hot; }, 5s);
    return false;
  }, 60s)) << "Go To opened no menu";
  seen.clear();
  ASSERT_TRUE(WalkTo(unit, "DOWN", &MenuHighlight::row, Nav_Data[LANGUAGE_ENGLISH], &seen))
      << ::testing::PrintToString(seen);
  const Shot before = SettledScreenshot(unit, "goto-floating.png");
  Key(unit, "RIGHT");
  ChangedScreenshot(unit, "nav-data-list.png", before);

  // DOWN to the first point, RIGHT to choose it. Keys that come before the list has opened
  // reach the chart cursor; the next round reaches the list.
  const std::vector<long long> stored = {10, 11, 12};
  const auto going = [&] {
    const long long dest = ReadItem(unit, "IDWP").integer();
    return ReadItem(unit, "INIP").integer() == 1 && std::find(stored.begin(), stored.end(), dest) != stored.end();
  };
  ASSERT_TRUE(WaitUntil([&] {
    if (going()) return true;
    Key(unit, "DOWN");
    std::this_thread::sleep_for(700ms);
    Key(unit, "RIGHT");
    WaitUntil(going, 5s);
    return false;
  }, 120s)) << "no navigation to a chosen point";
  EXPECT_TRUE(WaitUntil([&] { return ReadItem(unit, "IDTG").bPresent; })) << "no leg values";
  Screenshot(unit, "nav-data-goto.png");

  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

// A GPS on the external port: a fix twice a second at 48.1 N, moving east by the metres
// given at each fix (reporting 5 knots on a course of 120 degrees at rest).
ReceiverFeed GpsFeed(NmeaUnit& u, double dMetresPerFix) {
  const double dDegreesPerFix = dMetresPerFix / (111320.0 * std::cos(48.1 * 3.14159265358979 / 180.0));
  char acRest[32];
  std::snprintf(acRest, sizeof acRest, "%05.1f,%05.1f", dMetresPerFix > 0.0 ? dMetresPerFix * 2 * 1.94384 : 5.0,
                dMetresPerFix > 0.0 ? 90.0 : 120.0);
  return ReceiverFeed(u, 500ms, [dDegreesPerFix, rest = std::string(acRest)](int i) {
    char acTime[16];
    std::snprintf(acTime, sizeof acTime, "12%02d%02d", (i / 120) % 60, (i / 2) % 60);
    const std::string pos = NmeaAngle(48.1, true) + "," + NmeaAngle(11.5 + i * dDegreesPerFix, false);
    return FixSentences(acTime, pos, rest);
  });
}

// Normal run with a GPS on the external port (a boat holding its place) and the advanced
// user mode, which the shop demo does not take: "Cursor To Waypoint" opens the waypoint list
// and takes the cursor to the waypoint chosen there.
TEST(NavTravelE2e, CursorToWaypointInNormalRun) {
  NmeaUnit u;
  WriteStore(fs::path(u.unit.unitRoot()) / "usr/tessil");
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SFVR, VERSION_u32Number);
  files.set(FCID_SAGS, 1);
  files.set(FCID_SAGE, 1);
  files.set(FCID_SUSR, 2);  // "Cursor To Waypoint" is shown to the advanced user mode
  ASSERT_NO_FATAL_FAILURE(u.start(files, {"fake_transducer", "nodisclaimer"}));
  ASSERT_NO_FATAL_FAILURE(u.waitUntilListening());
  ReceiverFeed gps = GpsFeed(u, 0.0);
  const UnitProcess& unit = u.unit;
  ASSERT_TRUE(WaitUntil([&] { return u.item("ILAT").bValid; }, 60s)) << "no position";
  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICPM").bPresent; })) << "the chart never drew";
  ASSERT_EQ(ReadItem(unit, "CUSR").integer(), 2);

  // "Cursor To Waypoint": the list opens on its sort row; DOWN and RIGHT choose a waypoint.
  ASSERT_NO_FATAL_FAILURE(OpenMenu(unit, 2));
  std::vector<std::string> seen;
  ASSERT_TRUE(WalkTo(unit, "DOWN", &MenuHighlight::row, Cursor_To_Waypoint[LANGUAGE_ENGLISH], &seen))
      << ::testing::PrintToString(seen);
  const Shot before = SettledScreenshot(unit, "cursor-to-row.png");
  Key(unit, "RIGHT");
  ChangedScreenshot(unit, "cursor-to-list.png", before);
  const auto onStored = [&] {
    const long long wp = ReadItem(unit, "ICWP").integer();
    return wp >= 10 && wp <= 12;
  };
  ASSERT_TRUE(WaitUntil([&] {
    if (onStored()) return true;
    Key(unit, "DOWN");
    std::this_thread::sleep_for(700ms);
    Key(unit, "RIGHT");
    WaitUntil(onStored, 5s);
    return false;
  }, 120s)) << "the cursor never went to a chosen waypoint";
  const long long wp = ReadItem(unit, "ICWP").integer();
  const POINT at[3] = {{165, -75}, {1200, -500}, {2100, -780}};
  EXPECT_EQ(ReadItem(unit, "ICLN").integer(), kStartX + at[wp - 10].x);
  EXPECT_EQ(ReadItem(unit, "ICLT").integer(), kStartY + at[wp - 10].y);
  Screenshot(unit, "cursor-to-waypoint.png");

  gps.stop();
  u.unit.signal(SIGTERM);
  EXPECT_EQ(u.unit.waitExit(), 2);
}

// Normal run with a GPS: "Go To" of the chart's hot menu opens the floating "Go To" menu.
// Closed with EXIT, or after its "Nav Data" was refused for want of saved waypoints, it leaves
// the chart its keys: the cursor pad moves the cursor and VIEW changes the view.
TEST(NavTravelE2e, ClosingTheGoToMenuLeavesTheChartItsKeys) {
  NmeaUnit u;
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SFVR, VERSION_u32Number);
  files.set(FCID_SAGS, 1);
  files.set(FCID_SAGE, 1);
  ASSERT_NO_FATAL_FAILURE(u.start(files, {"fake_transducer", "nodisclaimer"}));
  ASSERT_NO_FATAL_FAILURE(u.waitUntilListening());
  ReceiverFeed gps = GpsFeed(u, 0.0);
  const UnitProcess& unit = u.unit;
  ASSERT_TRUE(WaitUntil([&] { return u.item("ILAT").bValid; }, 60s)) << "no position";
  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "ICPM").bPresent; })) << "the chart never drew";
  const auto pressUntil = [&](const char* pcKey, const std::function<bool()>& done) {
    return WaitUntil([&] {
      if (done()) return true;
      Key(unit, pcKey);
      WaitUntil(done, 5s);
      return false;
    }, 90s);
  };

  for (const bool bNavData : {false, true}) {
    SCOPED_TRACE(bNavData ? "Nav Data refused, then EXIT" : "EXIT");
    ASSERT_NO_FATAL_FAILURE(OpenMenu(unit, 2));
    std::vector<std::string> seen;
    ASSERT_TRUE(WalkTo(unit, "DOWN", &MenuHighlight::row, Go_To[LANGUAGE_ENGLISH], &seen))
        << ::testing::PrintToString(seen);
    SidewaysKey(unit, "RIGHT");
    ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CMNU").integer() == FLOATING_MENU; }, 30s))
        << "no Go To menu";
    if (bNavData) {
      SidewaysKey(unit, "RIGHT");  // "Nav Data", its only row
      ASSERT_TRUE(u.unit.waitForLine("nav error: No Saved Waypoints Available", 30s));
    }
    ASSERT_TRUE(pressUntil("EXIT", [&] { return ReadItem(unit, "CMNU").integer() == NO_MENU; }))
        << "the menu did not close";
    Screenshot(unit, bNavData ? "goto-navdata-closed.png" : "goto-closed.png");

    ASSERT_TRUE(pressUntil("UP", [&] { return ReadItem(unit, "ICAC").integer() == 1; }))
        << "the cursor pad no longer reaches the chart";
    ASSERT_TRUE(pressUntil("EXIT", [&] { return ReadItem(unit, "ICAC").integer() == 0; }))
        << "EXIT no longer drops the cursor";
    ASSERT_TRUE(pressUntil("VIEW", [&] { return ReadItem(unit, "CVEW").integer() != 54; }))
        << "VIEW no longer changes the view";
    ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never came back to the chart view";
  }

  gps.stop();
  u.unit.signal(SIGTERM);
  EXPECT_EQ(u.unit.waitExit(), 2);
}

uintmax_t FileSize(const fs::path& path) {
  std::error_code ec;
  const uintmax_t n = fs::file_size(path, ec);
  return ec ? 0 : n;
}

size_t FileCount(const fs::path& dir) {
  size_t n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); ++it)
    n += it->is_regular_file() ? 1 : 0;
  return n;
}

// Presses RIGHT on the highlighted hot-menu row (a first press asks, a second one confirms)
// until the effect is seen.
bool ConfirmUntil(const UnitProcess& unit, const std::function<bool()>& done) {
  return WaitUntil([&] {
    if (done()) return true;
    Key(unit, "RIGHT");
    WaitUntil(done, 5s);
    return false;
  }, 90s);
}

// Normal run with a GPS on the external port, the boat running east 20 metres a second: the
// current track grows in its log file; "Save Current Track" stores it as a saved track's
// file, "Clear Current Track" empties the log, which starts again from the next point.
TEST(NavTravelE2e, SaveAndClearCurrentTrackInNormalRun) {
  NmeaUnit u;
  ASSERT_NO_FATAL_FAILURE(u.start(SettingsFiles::SetUpUnit(), {"fake_transducer", "nodisclaimer"}));
  ASSERT_NO_FATAL_FAILURE(u.waitUntilListening());
  ReceiverFeed gps = GpsFeed(u, 10.0);
  const UnitProcess& unit = u.unit;
  const fs::path tessil = fs::path(unit.unitRoot()) / "usr/tessil";
  const fs::path log = tessil / "cr_track/track.2";
  ASSERT_TRUE(ShowView(unit, 54)) << "VIEW never reached the chart view";
  ASSERT_TRUE(WaitUntil([&] { return FileSize(log) > 0; }, 90s)) << "no current track is recorded";
  const size_t nSavedBefore = FileCount(tessil / "tracks");

  ASSERT_NO_FATAL_FAILURE(OpenMenu(unit, 2));
  std::vector<std::string> seen;
  ASSERT_TRUE(WalkTo(unit, "DOWN", &MenuHighlight::row, Save_Current_Track[LANGUAGE_ENGLISH], &seen))
      << ::testing::PrintToString(seen);
  ASSERT_TRUE(ConfirmUntil(unit, [&] { return FileCount(tessil / "tracks") > nSavedBefore; }))
      << "no saved track's file";

  // A longer log than any that a few seconds of recording make, then cleared.
  const uintmax_t nGrown = FileSize(log) + 64;
  ASSERT_TRUE(WaitUntil([&] { return FileSize(log) >= nGrown; }, 120s)) << "the current track stopped growing";
  ASSERT_NO_FATAL_FAILURE(OpenMenu(unit, 2));
  seen.clear();
  ASSERT_TRUE(WalkTo(unit, "DOWN", &MenuHighlight::row, Clear_Current_Track[LANGUAGE_ENGLISH], &seen))
      << ::testing::PrintToString(seen);
  const uintmax_t nBefore = FileSize(log);
  ASSERT_TRUE(ConfirmUntil(unit, [&] { return FileSize(log) < nBefore / 2; }))
      << "the current track's log was not emptied (" << FileSize(log) << " bytes)";
  EXPECT_EQ(FileCount(tessil / "tracks"), nSavedBefore + 1) << "clearing saved a track";

  gps.stop();
  u.unit.signal(SIGTERM);
  EXPECT_EQ(u.unit.waitExit(), 2);
}

}  // namespace
