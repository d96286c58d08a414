// The inventory view in the real program: the system-status state shows the accessory task's
// view after the self-test view when VIEW is pressed.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e_helpers.h"
#include "graphics/g_color.h"

namespace {

using namespace std::chrono_literals;

TEST(AccessoryViewE2e, SystemStatusShowsTheInventoryAfterTheSelfTest) {
  UnitProcess unit;
  SettingsFiles::SetUpUnit().write(unit.dataDir());
  // UP UP onto Normal, the first line, then DOWN DOWN onto System Status.
  ASSERT_TRUE(StartFromStartupMenu(unit, {"UP", "UP", "DOWN", "DOWN"}, 7)) << unit.stdoutText();
  ASSERT_TRUE(unit.waitForLine("T_ACC_vMain: LWP ID"));
  // The start-up task shows the self-test once it has taken the keys of this state.
  ASSERT_TRUE(WaitUntil([&] { return ReadItem(unit, "CVEW").integer() == DIAGNOSTIC_SELF_TEST; }, 30s));
  Key(unit, "VIEW");
  // The inventory's body and title bar (no data boxes on a unit without instruments).
  const COLOR body = gCOLOR_pcolColorTable[237], bar = gCOLOR_pcolColorTable[238];
  bool bShown = false;
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!bShown && std::chrono::steady_clock::now() < until) {
    const Shot s = Screenshot(unit, "inventory.png");
    bShown = s.at(400, 20) == body && s.at(700, 300) == body && s.at(20, 470) == bar;
    if (!bShown) std::this_thread::sleep_for(200ms);
  }
  EXPECT_TRUE(bShown) << "the inventory view never showed";
  unit.signal(SIGTERM);
  EXPECT_EQ(unit.waitExit(), 2);
}

}  // namespace
