// The transducer plugged into the host's sonar gives every view the unit registers for it a
// picture: a set-up unit with the transducer selected and plugged in, its views stepped
// through with VIEW (until the first comes round again), each shows sonar returns within a
// bounded time; and a transducer plugged in while the unit runs is taken the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "unit_process.h"

namespace {

using namespace std::chrono_literals;

// Pixels outside the screen's eight commonest colours: the speckle and shading of sonar
// returns. A pane without returns is a few flat fills and the edges of its labels (under
// 3,000 such pixels); a view with returns has well over 10,000 once its history has filled.
// The colour bar at the right edge of the 2-D views is left out: it has as many colours as
// returns and would pass a view with none.
size_t ReturnPixels(const Shot& s) {
  std::map<uint16_t, size_t> counts;
  for (size_t i = 0; i < s.px.size(); ++i)
    if (s.w <= 0 || static_cast<int>(i % static_cast<size_t>(s.w)) < s.w - 40) ++counts[s.px[i]];
  std::vector<size_t> v;
  for (const auto& [colour, n] : counts) v.push_back(n);
  std::sort(v.rbegin(), v.rend());
  size_t rest = 0;
  for (size_t i = 8; i < v.size(); ++i) rest += v[i];
  return rest;
}
constexpr size_t kPicture = 8000;

// Waits (at most 40 s) until the view on screen shows returns.
bool ShowsReturns(const UnitProcess& unit, const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + 40s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReturnPixels(Screenshot(unit, name)) >= kPicture) return true;
    std::this_thread::sleep_for(500ms);
  }
  return false;
}

// Steps through every view with VIEW and checks each one; the views seen.
std::vector<std::string> CheckEveryView(const UnitProcess& unit, const std::string& tag) {
  std::vector<std::string> views;
  const std::string first = ItemValue(unit, "CVEW");
  EXPECT_NE(first, "");
  std::string view = first;
  for (int i = 0; i < 12; ++i) {
    views.push_back(view);
    EXPECT_TRUE(ShowsReturns(unit, "xdcr" + tag + "-view" + view + ".png")) << "transducer " << tag << " view " << view;
    Key(unit, "VIEW");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::string next = ItemValue(unit, "CVEW");
    while (next == view && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(200ms);
      next = ItemValue(unit, "CVEW");
    }
    if (next == first || next == view) break;
    view = next;
  }
  return views;
}

// Starts a set-up unit with transducer `selected` chosen in its settings and `plugged` in the
// sonar ("none" or an id).
void StartWith(UnitProcess& unit, U32 u32Selected, const std::string& plugged) {
  SettingsFiles files = SettingsFiles::SetUpUnit();
  files.set(FCID_SSTS, u32Selected);
  files.write(unit.dataDir());
  setenv("UNIT_TRANSDUCER", plugged.c_str(), 1);
  unit.start({"nodisclaimer"});
  unsetenv("UNIT_TRANSDUCER");
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
}

// Whether the unit reads a depth now (IDEP valid) equals bWant within 60 s.
bool DepthBecomes(const UnitProcess& unit, bool bWant) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  for (;;) {
    std::string line;
    Unitctl(unit, "item IDEP", &line);
    if ((line.find(" valid") != std::string::npos) == bWant) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(500ms);
  }
}

class TransducerViews : public ::testing::TestWithParam<U32> {};

TEST_P(TransducerViews, EveryViewOfThePluggedTransducerHasAPicture) {
  UnitProcess unit;
  ASSERT_NO_FATAL_FAILURE(StartWith(unit, GetParam(), std::to_string(GetParam())));
  // the digital depth comes from the plugged transducer's own pings
  EXPECT_TRUE(DepthBecomes(unit, true)) << "transducer " << GetParam() << ": no depth";
  EXPECT_GE(CheckEveryView(unit, std::to_string(GetParam())).size(), 3u);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

// 1: 2-D 200/83 kHz only; 15: the default, 2-D 200/455 kHz with down imaging; 27: the ice
// transducer.
INSTANTIATE_TEST_SUITE_P(Kinds, TransducerViews, ::testing::Values(1u, 10u, 15u, 26u, 27u),
                         [](const auto& info) { return "Transducer" + std::to_string(info.param); });

// Started with nothing plugged in, the unit finds no depth; the transducer plugged in while
// it runs gives it one and its views their returns, and unplugging it again loses the depth.
TEST(TransducerSwapE2e, PluggedInWhileRunning) {
  UnitProcess unit;
  ASSERT_NO_FATAL_FAILURE(StartWith(unit, 1, "none"));
  std::this_thread::sleep_for(5s);
  EXPECT_TRUE(DepthBecomes(unit, false));
  ASSERT_EQ(Unitctl(unit, "transducer 1"), 0);
  EXPECT_TRUE(DepthBecomes(unit, true));
  CheckEveryView(unit, "1-plugged");
  ASSERT_EQ(Unitctl(unit, "transducer none"), 0);
  EXPECT_TRUE(DepthBecomes(unit, false));
  EXPECT_EQ(Unitctl(unit, "transducer banana"), 2);
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
