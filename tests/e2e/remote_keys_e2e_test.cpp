// The remote's keys through its receiver on the external port of the real program
// (tools/unitctl remote): each key's assigned action in a sonar view and in a chart view, with
// the default assignments and with stored ones, the view keys stepping the views, MARK making
// a waypoint at the boat and DATA_BOX showing and hiding the data bar. An action that edits a
// setting steps it through the menu task, so the setting's value shows it. The chart views
// exist only once a GPS is known, so their cases feed a fix on the port throughout.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "nmea_e2e_fixture.h"
#include "system/layer_id.h"

namespace {

using namespace std::chrono_literals;

constexpr int kSonar2D = SONAR_VIEW_PRIORITY;
constexpr int kChart = CHART_VIEW_PRIORITY;

enum class Change { UP, DOWN, ANY };

struct KeyCase {
  const char* name;
  int view;                  // the view shown at the start
  FOURCHARID assignment;     // a stored assignment (0: the defaults)
  U32 u32Assigned;
  U32 u32User;               // the stored user mode (0: basic)
  const char* key;
  const char* item;          // the setting the action edits
  Change change;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class RemoteKeysE2e : public ::testing::Test {
 protected:
  void startIn(int view, FOURCHARID assignment = 0, U32 u32Assigned = 0, U32 u32User = 0) {
    SettingsFiles files = SettingsFiles::SetUpUnit();
    files.set(FCID_SVEW, static_cast<U32>(view));
    if (assignment != 0) files.set(assignment, u32Assigned);
    if (u32User != 0) files.set(FCID_SUSR, u32User);
    ASSERT_NO_FATAL_FAILURE(u.start(files, {"fake_transducer", "nodisclaimer"}));
    // The receiver's sentences reach the remote task through the NMEA task on this port.
    ASSERT_NO_FATAL_FAILURE(u.waitUntilListening());
    if (view == kChart) {
      startGps();
      // The stored view may have been taken before the GPS was known: VIEW steps to it.
      ASSERT_TRUE(ShowView(u.unit, view)) << "VIEW never reached the chart view";
      ASSERT_TRUE(waitFor([&] { return u.item("ICPM").bPresent; })) << "the chart never drew";
      return;
    }
    ASSERT_TRUE(waitFor([&] { return u.item("CVEW").integer() == view; })) << "the view never became " << view;
  }

  // The boat at rest with a fix, RMC and GGA once a second until the test ends.
  void startGps() {
    gps.emplace(u, 1s, [](int i) {
      char acTime[16];
      std::snprintf(acTime, sizeof acTime, "12%02d%02d", (i / 60) % 60, i % 60);
      return FixSentences(acTime, "4806.0000,N,01130.0000,E", "000.0,090.0");
    });
  }

  // One key of the remote; the GPS feed holds off meanwhile, so no sentence splits another.
  void remote(const char* key, int holdMs = 150) {
    const std::lock_guard lock(u.writing);
    ASSERT_EQ(Unitctl(u.unit, std::string("remote ") + key + " " + std::to_string(holdMs)), 0);
  }

  static constexpr std::chrono::milliseconds kLong = UnitProcess::kDeadline;

  template <typename F>
  static bool waitFor(F done, std::chrono::milliseconds limit = kLong) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  NmeaUnit u;
  std::optional<ReceiverFeed> gps;  // after the unit: it stops first
};

class RemoteKeyActionE2e : public RemoteKeysE2e, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RemoteKeyActionE2e, TheAssignedActionEditsItsSetting) {
  const KeyCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startIn(c.view, c.assignment, c.u32Assigned, c.u32User));
  const Item before = u.item(c.item);
  ASSERT_TRUE(before.bPresent) << c.item << " is not in the store";
  Item after;
  bool bChanged = false;
  // The unit times a press from the press to the release as its NMEA task reads them: on a
  // loaded machine a short press can come out longer than a second, a hold, which does
  // something else. The key is pressed again then.
  for (int nPress = 0; nPress < 3 && !bChanged; ++nPress) {
    ASSERT_NO_FATAL_FAILURE(remote(c.key));
    bChanged = waitFor([&] {
      after = u.item(c.item);
      return after.value != before.value;
    }, 20s);
  }
  ASSERT_TRUE(bChanged) << c.item << " stayed " << before.value;
  if (c.change == Change::UP) {
    EXPECT_GT(after.number(), before.number());
  } else if (c.change == Change::DOWN) {
    EXPECT_LT(after.number(), before.number());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Views, RemoteKeyActionE2e,
    ::testing::Values(
        // 2-D sonar: +/- edit the sensitivity by default, the menu key the display frequency.
        KeyCase{"Sonar2D_PlusRaisesSensitivity", kSonar2D, 0, 0, 0, "PLUS", "SSS2", Change::UP},
        KeyCase{"Sonar2D_MinusLowersSensitivity", kSonar2D, 0, 0, 0, "MINUS", "SSS2", Change::DOWN},
        KeyCase{"Sonar2D_MenuStepsTheDisplayFrequency", kSonar2D, 0, 0, 0, "MENU", "SSSV", Change::ANY},
        // A stored assignment: +/- on the noise filter.
        KeyCase{"Sonar2D_PlusAssignedToTheNoiseFilter", kSonar2D, FCID_SK12, 4, 0, "PLUS", "SSNF", Change::UP},
        // Chart: +/- zoom by default (the navigation task's zoom keys); assigned to the casting
        // rings, a row of the custom user mode's menus, they step the rings; the menu key
        // assigned to the proximity flags steps them.
        KeyCase{"Chart_PlusZoomsIn", kChart, 0, 0, 0, "PLUS", "SNCS", Change::DOWN},
        KeyCase{"Chart_MinusZoomsOut", kChart, 0, 0, 0, "MINUS", "SNCS", Change::UP},
        KeyCase{"Chart_PlusAssignedToTheCastingRings", kChart, FCID_SK62, 1, 2, "PLUS", "SNCR", Change::UP},
        KeyCase{"Chart_MenuAssignedToTheProximityFlags", kChart, FCID_SK63, 2, 0, "MENU", "SNWP", Change::ANY}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// VIEW2 acts as the unit's VIEW key and VIEW1 as its EXIT key: both leave the view shown.
TEST_F(RemoteKeysE2e, TheViewKeysStepTheViews) {
  ASSERT_NO_FATAL_FAILURE(startIn(kSonar2D));
  ASSERT_NO_FATAL_FAILURE(remote("VIEW2"));
  long long next = 0;
  EXPECT_TRUE(waitFor([&] { return (next = u.item("CVEW").integer()) != kSonar2D; })) << "VIEW2 changed no view";
  ASSERT_NO_FATAL_FAILURE(remote("VIEW1"));
  EXPECT_TRUE(waitFor([&] { return u.item("CVEW").integer() != next; })) << "VIEW1 changed no view";
}

// MARK in the chart view: a waypoint at the boat, which the store reports as the last one made.
TEST_F(RemoteKeysE2e, MarkMakesAWaypointAtTheBoat) {
  ASSERT_NO_FATAL_FAILURE(startIn(kChart));
  ASSERT_FALSE(u.item("CLWC").bPresent) << "a waypoint before the mark";
  // A mark needs a fix: the receiver's position has reached the store.
  ASSERT_TRUE(waitFor([&] { return u.item("ILAT").bValid; })) << "the receiver's position never reached the store";
  ASSERT_NO_FATAL_FAILURE(remote("MARK"));
  EXPECT_TRUE(waitFor([&] { return u.item("CLWC").bPresent; })) << "MARK made no waypoint";
}

// Pixels that differ between two screens.
int Differ(const Shot& a, const Shot& b) {
  int n = 0;
  for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i) n += a.px[i] != b.px[i];
  return n;
}

// DATA_BOX shows the data bar over the whole screen and a second press hides it again. The
// chart of a boat at rest keeps still, so the screens compare.
TEST_F(RemoteKeysE2e, DataBoxShowsAndHidesTheDataBar) {
  ASSERT_NO_FATAL_FAILURE(startIn(kChart));
  const Shot before = SettledScreenshot(u.unit, "databar-before.png");
  const int nAll = before.w * before.h;
  ASSERT_GT(nAll, 0);
  ASSERT_NO_FATAL_FAILURE(remote("DATA_BOX"));
  Shot shown = ChangedScreenshot(u.unit, "databar-shown.png", before);
  EXPECT_GT(Differ(before, shown), nAll / 2) << "no data bar over the screen";
  ASSERT_NO_FATAL_FAILURE(remote("DATA_BOX"));
  const Shot hidden = ChangedScreenshot(u.unit, "databar-hidden.png", shown);
  EXPECT_LT(Differ(before, hidden), nAll / 20) << "the data bar stayed";
}

}  // namespace
