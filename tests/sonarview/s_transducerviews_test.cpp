// The enable table of the sonar views, walked in order by the transducer switch.
#include "sonarview/s_transducerviews.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sonarview/s_sonarmenus.h"
#include "sonarview/s_sonarviews.h"
#include "sonarview/sonar_test_fixture.h"

namespace {

// The macro takes both the address and the text from one spelling, so a map entry cannot pair a
// function with another function's name.
#define FN(f) {reinterpret_cast<void*>(f), #f}
const std::map<void*, std::string> kNames = {
    FN(vView2D), FN(vView2DZoom), FN(vViewMegaDigits), FN(vViewCircularFlasher),
    FN(vViewDualBeamScreen), FN(vViewVerticalScroll), FN(vViewVerticalScroll_HorizontalSplit),
    FN(vViewPlumbview), FN(vViewPlumbviewPlus2D), FN(vViewSideScan2DCombo), FN(vViewOverlayCombo),
    FN(vChartPlusPVView), FN(vSetLFBeamNone), FN(vSetLFBeam50kHz), FN(vSetLFBeam83kHz),
    FN(vMenuFrequencyLabel), FN(vMenuSensitivity), FN(vMenuChartSpeed), FN(vMenuFishAlarm),
    FN(vMenuDepthAlarm), FN(vMenuFishSensitivity), FN(vMenuFishId), FN(vMenuBottomView),
    FN(vMenuSurfaceClutter), FN(vMenuLPWWindow), FN(vMenuDepthLines), FN(vMenuWaterType),
    FN(vMenuDepthOffset), FN(vMenu200kHzFrequency), FN(vMenuZoomWidthWindow),
    FN(vMenuSuperUserExtras), FN(vMenu2DSonarColors), FN(vMenuColorIntensityBar),
    FN(vMenuBottomLockZoom), FN(vMenuDebugDepthLine), FN(vMenuLowerRange240ft),
    FN(vMenuUpperRange240ft), FN(vMenuLowerRange600ft), FN(vMenuUpperRange600ft),
    FN(vMenuNoiseFilter), FN(vMenuBeam83kHzSelect), FN(vMenuBeam50kHzSelect),
    FN(vMenuBeam200kHzSelect), FN(vMenu83kHzSensitivity), FN(vMenu50kHzSensitivity),
    FN(vMenu455kHzSensitivity), FN(vMenuDisplaySpectrumSelect), FN(vMenuConeAngleSelect),
    FN(vMenuInterferenceRejection), FN(vMenuSideView), FN(vMenuSideScanRange),
    FN(vMenuSideScanGrayscaleAdjustAllSideViews), FN(vMenuSideScanSettingsNormal),
    FN(vMenuSideScanSettingsCompact), FN(vMenuSideScanSettingsHiDef), FN(vMenuSideScanSettingsVora),
    FN(vMenuSideScanSettingsVoraXR), FN(vMenuSideScanSettingsVora500kHz), FN(vMenuMaxPV),
    FN(vMenuImagingAutoPingOff), FN(vMenuPVSettings), FN(vDigitalDepthSelectMenu), FN(vPVPingsMenu),
};
#undef FN

// A function missing from kNames comes back as "?", and every unlisted function would then look
// alike in a recorded walk. EnableTableHoldsItsRows fails on such a row, so a function newly used
// in the table has to be added to kNames too.
std::string Name(PVFUNC f) {
  auto it = kNames.find(reinterpret_cast<void*>(f));
  return it == kNames.end() ? "?" : it->second;
}

// Rows every transducer gets, in table order, split where transducer rows come between.
const std::vector<std::string> kAnyHead = {"vView2D", "vView2DZoom", "vViewMegaDigits",
                                           "vViewCircularFlasher", "vMenuFrequencyLabel"};
// These 19 names, the 5 of kAnyHead and vViewOverlayCombo make up the 25 common rows, stored under
// id 255. The overlay view is spelled out in each walk because rows of single transducers stand on
// both sides of it.
const std::vector<std::string> kAnyMenus = {
    "vMenuSensitivity", "vMenuChartSpeed", "vMenuFishAlarm", "vMenuDepthAlarm",
    "vMenuFishSensitivity", "vMenuFishId", "vMenuBottomView", "vMenuSurfaceClutter",
    "vMenuLPWWindow", "vMenuDepthLines", "vMenuWaterType", "vMenuDepthOffset",
    "vMenu200kHzFrequency", "vMenuZoomWidthWindow", "vMenuSuperUserExtras", "vMenu2DSonarColors",
    "vMenuColorIntensityBar", "vMenuBottomLockZoom", "vMenuDebugDepthLine"};

// The walks below are built during static initialisation from kAnyHead and kAnyMenus. Those must
// stay defined above them in this file, or Concat would copy vectors that are not yet constructed.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The calls of one walk, written out from the table by hand.
const std::vector<std::string> kWalk15 = Concat(
    {kAnyHead, {"vViewPlumbview", "vViewPlumbviewPlus2D", "vViewOverlayCombo", "vChartPlusPVView"},
     kAnyMenus,
     {"vViewDualBeamScreen", "vMenuBeam200kHzSelect", "vMenuLowerRange600ft", "vMenuUpperRange600ft",
      "vMenuNoiseFilter", "vMenuPVSettings", "vMenuSideScanGrayscaleAdjustAllSideViews",
      "vMenu455kHzSensitivity", "vDigitalDepthSelectMenu", "vPVPingsMenu"}});
// 25 common rows and 3 of its own give 28 calls in one direction; in the same way kWalk15 has 25 +
// 13 = 38.
const std::vector<std::string> kWalk21 = Concat(
    {kAnyHead, {"vViewOverlayCombo"}, kAnyMenus,
     {"vMenuLowerRange600ft", "vMenuUpperRange600ft", "vMenuNoiseFilter"}});
// 25 common rows and 19 of its own, 44 calls in one direction.
const std::vector<std::string> kWalk26 = Concat(
    {kAnyHead, {"vViewPlumbview", "vViewPlumbviewPlus2D", "vViewOverlayCombo", "vChartPlusPVView"},
     kAnyMenus,
     {"vViewVerticalScroll", "vViewVerticalScroll_HorizontalSplit", "vViewSideScan2DCombo",
      "vViewDualBeamScreen", "vMenuSideScanGrayscaleAdjustAllSideViews", "vMenuSideScanRange",
      "vMenuBeam83kHzSelect", "vMenu83kHzSensitivity", "vMenuSideView", "vSetLFBeam83kHz",
      "vMenuSideScanSettingsVora", "vMenuMaxPV", "vMenuLowerRange600ft", "vMenuUpperRange600ft",
      "vMenuNoiseFilter", "vDigitalDepthSelectMenu"}});

// The defaulted comparison covers both the name and the direction, so whole vectors of calls can
// be compared with EXPECT_EQ.
struct Call {
  std::string name;
  BOOLEAN on;
  bool operator==(const Call&) const = default;
};
// Shared by both observers and outliving each test, so it is cleared in SetUp and between the
// steps of a test.
std::vector<Call> g_calls;
void Record(PVFUNC f, BOOLEAN on) { g_calls.push_back({Name(f), on}); }

// One pass over a transducer's rows, all in the same direction; a full switch is two of these
// joined by Then.
std::vector<Call> Walk(const std::vector<std::string>& names, BOOLEAN on) {
  std::vector<Call> out;
  for (const auto& n : names) out.push_back({n, on});
  return out;
}

// The first list is taken by value, so appending to it leaves the caller's list as it was.
std::vector<Call> Then(std::vector<Call> a, const std::vector<Call>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Show(const std::vector<Call>& calls) {
  std::string s;
  for (const Call& c : calls) s += c.name + (c.on ? "(TRUE) " : "(FALSE) ");
  return s;
}

// The switch and the unit's capabilities as at load, with no calls recorded.
class Transducer : public ::testing::Test {
 protected:
  // The task layer starts first because SonarViewLoadState has to run after an earlier test's
  // tasks have ended. The record is emptied last, so that it holds only what the test itself
  // causes.
  void SetUp() override {
    InitTaskLayerAndDatabase();
    SonarViewLoadState();
    g_calls.clear();
  }
};

}  // namespace

TEST_F(Transducer, EnableTableHoldsItsRows) {
  // Fatal on a mismatch, because the checks by position below index up to 273 without a bounds
  // check.
  ASSERT_EQ(TransducerDataBase.size(), 274u);
  std::map<U8, int> rowsPerId;
  for (const TRANSDUCER_EVENT& row : TransducerDataBase) {
    ASSERT_NE(row.pvfEnableDisable, nullptr);
    ASSERT_NE(Name(row.pvfEnableDisable), "?");
    ++rowsPerId[row.u8TransducerId];
  }
  // The own rows add up to 249, and with the 25 common ones to 274. Comparing whole maps also
  // catches an id that should have no rows, such as 6, which the switch test relies on.
  const std::map<U8, int> want = {
      {1, 7},   {2, 8},   {3, 5},   {4, 7},   {5, 17},  {7, 3},   {8, 7},   {9, 17},  {10, 17},
      {11, 6},  {15, 13}, {17, 13}, {18, 10}, {20, 4},  {21, 3},  {24, 7},  {25, 17}, {26, 19},
      {27, 5},  {28, 9},  {29, 2},  {30, 9},  {31, 14}, {33, 9},  {34, 12}, {35, 9},  {255, 25}};
  EXPECT_EQ(rowsPerId, want);
  // A few rows by their position.
  EXPECT_EQ(Name(TransducerDataBase[31].pvfEnableDisable), "vViewOverlayCombo");
  EXPECT_EQ(TransducerDataBase[99].u8TransducerId, 11);
  EXPECT_EQ(Name(TransducerDataBase[99].pvfEnableDisable), "vMenuLowerRange240ft");
  EXPECT_EQ(Name(TransducerDataBase[195].pvfEnableDisable), "vMenuMaxPV");
  // The last row belongs to id 33 although 34 and 35 have rows as well: the table is not sorted by
  // id, and a walk has to look through all of it.
  EXPECT_EQ(TransducerDataBase[273].u8TransducerId, 33);
}

TEST_F(Transducer, SwitchWalksTheEnableTableInOrder) {
  S_TRANSDUCER_vSetSwitchObserver(Record);

  // First transducer: its rows (and the common ones) go off, then on.
  S_TRANSDUCER_vEnable(15);
  // No transducer was current, so the off pass uses the rows of the new one: 38 calls off and 38
  // on.
  EXPECT_EQ(g_calls, Then(Walk(kWalk15, FALSE), Walk(kWalk15, TRUE))) << Show(g_calls);
  EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer(), 15);

  // The same transducer again: nothing.
  g_calls.clear();
  S_TRANSDUCER_vEnable(15);
  EXPECT_TRUE(g_calls.empty()) << Show(g_calls);

  // 15 to 21: the old rows off, the new rows on.
  S_TRANSDUCER_vEnable(21);
  // The record is still empty from the repeated switch, so no clear is needed before this one. It
  // holds 38 calls off and 28 on; the common rows go off and on again although both transducers
  // have them.
  EXPECT_EQ(g_calls, Then(Walk(kWalk15, FALSE), Walk(kWalk21, TRUE))) << Show(g_calls);

  g_calls.clear();
  S_TRANSDUCER_vEnable(26);
  EXPECT_EQ(g_calls, Then(Walk(kWalk21, FALSE), Walk(kWalk26, TRUE))) << Show(g_calls);

  // To none: only the old rows, off.
  g_calls.clear();
  S_TRANSDUCER_vEnable(0);
  // Id 0 means no transducer, so not even the common rows are switched on afterwards.
  EXPECT_EQ(g_calls, Walk(kWalk26, FALSE)) << Show(g_calls);
  EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer(), 0);

  // An id without rows of its own still gets the common rows.
  g_calls.clear();
  S_TRANSDUCER_vEnable(6);
  // Coming from none, the off pass uses the new id's rows as in the first switch: 25 off and 25
  // on.
  EXPECT_EQ(g_calls.size(), 2 * 25u);
  S_TRANSDUCER_vSetSwitchObserver(nullptr);
}

namespace {
std::mutex g_concurrentLock;
void RecordConcurrent(PVFUNC f, BOOLEAN on) {
  {
    // The lock covers a single append, not a whole walk. It keeps the vector intact while still
    // letting calls of two overlapping switches show up mixed in the record.
    std::lock_guard<std::mutex> lock(g_concurrentLock);
    g_calls.push_back({Name(f), on});
  }
  std::this_thread::yield();  // give the other switch every chance to cut in
}
}  // namespace

TEST_F(Transducer, SwitchesFromTwoTasksNeverInterleave) {
  // The ids here must cover each one the two threads switch to, since the check below looks up the
  // current one with at().
  const std::map<U8, const std::vector<std::string>*> walks = {
      {15, &kWalk15}, {21, &kWalk21}, {26, &kWalk26}};
  S_TRANSDUCER_vSetSwitchObserver(RecordConcurrent);
  // Starting from a known transducer and then clearing the record lets the check below begin with
  // 15 as the current one.
  S_TRANSDUCER_vEnable(15);
  g_calls.clear();
  std::atomic<bool> go{false};
  auto run = [&go](U8 first, U8 second) {
    while (!go) std::this_thread::yield();
    // Even rounds take the first id and odd rounds the second, so a thread does not ask for the
    // same id twice running. A call still records nothing when the other thread has just selected
    // that id.
    for (int i = 0; i < 50; ++i) S_TRANSDUCER_vEnable(i % 2 ? second : first);
  };
  std::thread a(run, 21, 26), b(run, 15, 26);
  go = true;
  a.join();
  b.join();
  // Both threads are joined by now, so no walk is still calling the observer and the record can be
  // read without the lock.
  S_TRANSDUCER_vSetSwitchObserver(nullptr);

  // The record must split into whole switches: the current transducer's rows off, then the
  // rows of the next one on.
  U8 current = 15;
  std::size_t pos = 0;
  int switches = 0;
  while (pos < g_calls.size()) {
    bool matched = false;
    for (const auto& [next, walk] : walks) {
      // Selecting the current transducer again records nothing, so such a block cannot occur.
      if (next == current) continue;
      const std::vector<Call> block = Then(Walk(*walks.at(current), FALSE), Walk(*walk, TRUE));
      // The length is tested first because this form of std::equal reads block.size() records
      // without knowing where the record ends.
      if (pos + block.size() <= g_calls.size() &&
          std::equal(block.begin(), block.end(), g_calls.begin() + pos)) {
        pos += block.size();
        current = next;
        matched = true;
        break;
      }
    }
    // Besides reporting the position, the fatal check ends the loop: without a match pos would not
    // move. A switch cut off at the end of the record fails here too.
    ASSERT_TRUE(matched) << "interleaved walk at record " << pos << " after " << switches << " switches";
    ++switches;
  }
  // Of the 100 calls, the 25 for id 21 each change something, as only thread a selects it. Of the
  // 25 for id 15 only the first can find it already current, which leaves 24. At least one call
  // for 26 must take effect as well: 25 + 24 + 1 = 50.
  EXPECT_GE(switches, 50);
  EXPECT_EQ(S_TRANSDUCER_u8CurrentTransducer(), current);
}
