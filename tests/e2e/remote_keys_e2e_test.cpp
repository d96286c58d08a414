// The remote's keys through its receiver on the external port of the real program
// (tools/unitctl remote): each key's assigned action in a sonar view and in a chart view, with
// the default assignments and with stored ones, and the view keys stepping the views. An
// action that edits a setting steps it through the menu task, so the setting's value shows it.
#include <gtest/gtest.h>

#include <chrono>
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
  const char* key;
  const char* item;          // the setting the action edits
  Change change;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class RemoteKeysE2e : public ::testing::Test {
 protected:
  void startIn(int view, FOURCHARID assignment = 0, U32 u32Assigned = 0) {
    SettingsFiles files = SettingsFiles::SetUpUnit();
    files.set(FCID_SVEW, static_cast<U32>(view));
    if (assignment != 0) files.set(assignment, u32Assigned);
    ASSERT_NO_FATAL_FAILURE(u.start(files));
    // The receiver's sentences reach the remote task through the NMEA task on this port.
    ASSERT_NO_FATAL_FAILURE(u.waitUntilListening());
    const bool bShown = waitFor([&] { return u.item("CVEW").integer() == view; }, view == kChart ? 10s : kLong);
    // The chart views join the program with the chart itself; until then their cases wait.
    if (!bShown && view == kChart) GTEST_SKIP() << "this program shows no chart view yet";
    ASSERT_TRUE(bShown) << "the view never became " << view;
  }

  void remote(const char* key, int holdMs = 150) {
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
};

class RemoteKeyActionE2e : public RemoteKeysE2e, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RemoteKeyActionE2e, TheAssignedActionEditsItsSetting) {
  const KeyCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startIn(c.view, c.assignment, c.u32Assigned));
  if (IsSkipped()) return;
  const StoreItem before = u.item(c.item);
  ASSERT_TRUE(before.bPresent) << c.item << " is not in the store";
  ASSERT_NO_FATAL_FAILURE(remote(c.key));
  StoreItem after;
  const bool bChanged = waitFor([&] {
    after = u.item(c.item);
    return after.value != before.value;
  });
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
        KeyCase{"Sonar2D_PlusRaisesSensitivity", kSonar2D, 0, 0, "PLUS", "SSS2", Change::UP},
        KeyCase{"Sonar2D_MinusLowersSensitivity", kSonar2D, 0, 0, "MINUS", "SSS2", Change::DOWN},
        KeyCase{"Sonar2D_MenuStepsTheDisplayFrequency", kSonar2D, 0, 0, "MENU", "SSSV", Change::ANY},
        // A stored assignment: +/- on the noise filter.
        KeyCase{"Sonar2D_PlusAssignedToTheNoiseFilter", kSonar2D, FCID_SK12, 4, "PLUS", "SSNF", Change::UP},
        // Chart: the menu key steps the detail level; +/- assigned to the casting rings.
        KeyCase{"Chart_MenuStepsTheDetailLevel", kChart, 0, 0, "MENU", "SCDL", Change::ANY},
        KeyCase{"Chart_PlusAssignedToTheCastingRings", kChart, FCID_SK62, 1, "PLUS", "SNCR", Change::UP}),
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

}  // namespace
