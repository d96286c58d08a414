// Navigation accessors: the busy notice and its wait, and the position to mark (boat,
// chart cursor, refusals) with the error and clicks it gives.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "chart/t_nav.h"
#include "platform/host_root.h"
#include "services/t_alarm.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

namespace {

// The hook is a plain function without a context, so its record has to live outside the fixture;
// SetUp empties it so that one test's waits never count in the next.
std::vector<U32> g_sleeps;
void RecordSleep(U32 us) { g_sleeps.push_back(us); }

class NavAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    // The tests play the view and alarm tasks: with both mailbox entries published, Layers() and
    // Alarms() can collect what the navigation code posts.
    H_DATABASE_bUpdateEverythingU32(FCID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_TALR, M_ALARM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    g_sleeps.clear();
  }
  // The hook would outlast the fixture, and the default-wait test needs the built-in wait whatever
  // ran before it.
  void TearDown() override { T_NAV_vSetSleepHook(nullptr); }

  // The layer requests the view task received: "+318" registered, "-318" removed.
  static std::vector<std::string> Layers() {
    std::vector<std::string> out;
    // Reading empties the mailbox, so each call returns just the messages since the last one, in
    // order of arrival.
    while (void* pv = L_MBOX_Receive(M_VIEW)) {
      auto* p = static_cast<GENERIC_MESSAGE*>(pv);
      if (p->Cmd == CMD_ID_REGISTER_LAYER) {
        auto* r = static_cast<MSG_REGISTER_LAYER*>(pv);
        out.push_back("+" + std::to_string(r->layer));
        EXPECT_EQ(r->pDrawFunction, &T_NAV_vBusyNoticeDisplay);
        EXPECT_EQ(r->where_used, USED_BY_ALL);
      } else if (p->Cmd == CMD_ID_UNREGISTER_LAYER) {
        out.push_back("-" + std::to_string(static_cast<MSG_UNREGISTER_LAYER*>(pv)->layer));
      }
      H_MEMORY_vDumpMail(pv);
    }
    return out;
  }
  static std::vector<std::string> Alarms() {
    std::vector<std::string> out;
    while (void* pv = L_MBOX_Receive(M_ALARM)) {
      auto* p = static_cast<ALARM_SET_MESSAGE*>(pv);
      // The text is copied into a std::string before the message is dumped; other commands are
      // dropped.
      if (p->header.Cmd == CMD_ID_SET_ALARM) out.push_back(p->pMessageString);
      H_MEMORY_vDumpMail(pv);
    }
    return out;
  }
  // Each successful zero-tick wait takes one click, so the count starts again from 0 on the next
  // call.
  static int BadClicks() {
    int n = 0;
    while (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0) ++n;
    return n;
  }
};

TEST_F(NavAccess, BusyNoticeShowsThenWaitsThroughTheHook) {
  T_NAV_vSetSleepHook(RecordSleep);
  T_NAV_vStartBusy();
  // One wait of 1000000 microseconds, a full second, is requested but only recorded, so the test
  // doesn't sleep.
  EXPECT_EQ(g_sleeps, std::vector<U32>{1000000});
  EXPECT_TRUE(T_NAV_bIsBusyNotice());
  T_NAV_vSetBusyNotice(FALSE);
  EXPECT_FALSE(T_NAV_bIsBusyNotice());
  EXPECT_EQ(Layers(), std::vector<std::string>{"+318"}) << "the flag alone leaves the layer";
  T_NAV_vStopBusy();
  EXPECT_EQ(Layers(), std::vector<std::string>{"-318"});
}

TEST_F(NavAccess, BusyNoticeWaitsASecondByDefault) {
  const auto t0 = std::chrono::steady_clock::now();
  T_NAV_vStartBusy();
  // Only the lower bound is checked, as a loaded machine may take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
  T_NAV_vStopBusy();
}

TEST_F(NavAccess, PositionToMark) {
  POINT pt = {1, 2};
  EXPECT_FALSE(T_NAV_vGetPosBeforeMark(nullptr, TRUE));
  EXPECT_EQ(BadClicks(), 0) << "a null point is refused silently";

  // No fix: the error and the bad click.
  EXPECT_FALSE(T_NAV_vGetPosBeforeMark(&pt, TRUE));
  EXPECT_EQ(Alarms(), std::vector<std::string>{"GPS Fix required for this operation"});
  EXPECT_EQ(BadClicks(), 1);

  // Latitude goes to y and longitude to x; the differing values and signs would expose a swap.
  H_DATABASE_bUpdateEverythingS32(FCID_ILAT, 5000, P_NORMAL, D_POSITION_LAT_MM, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(FCID_ILON, -7000, P_NORMAL, D_POSITION_LON_MM, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(T_NAV_vGetPosBeforeMark(&pt, FALSE)) << "cursor off: the boat";
  EXPECT_EQ(pt.x, -7000);
  EXPECT_EQ(pt.y, 5000);

  // Cursor on but the current pane shows no cursor: refused without a message.
  H_DATABASE_bUpdateEverythingBoolean(FCID_ICAC, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_FALSE(T_NAV_vGetPosBeforeMark(&pt, FALSE));
  EXPECT_EQ(Alarms(), std::vector<std::string>{});
  // This is a new click, as the earlier count already took the first one.
  EXPECT_EQ(BadClicks(), 1);
  EXPECT_TRUE(T_NAV_vGetPosBeforeMark(&pt, TRUE)) << "the vessel mark ignores the cursor";
}

TEST_F(NavAccess, AisMenusCountAsAvailableOnceRegistered) {
  // Without this check the test would also pass if the accessor always answered TRUE.
  EXPECT_FALSE(T_NAV_bIsAISAvailable());
  T_NAV_vSetupAISMenuItems();
  EXPECT_TRUE(T_NAV_bIsAISAvailable());
}

}  // namespace
