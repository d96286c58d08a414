// Navigation-task tests: the task layer and data store in the test process, a fresh unit
// root, the navigation task running on its own thread, and a GPS feed written by the test.
// The one-second update is driven by signalling its timer semaphore.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/t_nav.h"
#include "nav/t_nav_twr.h"
#include "nav/u_nav_track.h"
#include "platform/host_root.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"
#include "wptmgr/t_wptmgr.h"

// The semaphore the test thread waits on for acknowledgements (no task of these tests uses it).
inline constexpr SEMA kNavTestAck = 310;

// Writer priority of the test's GPS feed (an external GPS).
inline constexpr U32 kGpsPriority = P_EXTERNAL_GPS;

class NavTask : public ::testing::Test {
 protected:
  // Run state and settings the test wants before the task starts.
  virtual void BeforeStart() {}

  void SetUp() override {
    root = TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    L_MBOX_DefineSema(M_NAV, SEMA_MBOX_NAV);
    SetRunState(STATE_RUN);
    BeforeStart();
    // The waypoint manager registers with the navigation task as at start-up.
    T_WPTMGR_vRegister();
    ASSERT_EQ(L_TASK_Start(NAVTASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] { return H_DATABASE_bFetch(FCID_TNAV, nullptr, nullptr, nullptr) != FALSE; }))
        << "the navigation task never published its mailbox";
    Sync();
  }

  // The navigation task ends with the test: the next test of the process starts its own.
  void TearDown() override { EXPECT_EQ(TEST_nEndTasks(), 0) << "a task did not end"; }

  static constexpr U32 STATE_RUN = 3;
  static constexpr U32 STATE_DEMO = 6;

  static void SetRunState(U32 u32State) {
    H_DATABASE_bUpdateEverythingU32(FCID_CCST, u32State, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  }

  // Waits until the navigation task has handled everything sent or signalled so far.
  static void Sync() {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_INVALID_ID;
    ASSERT_EQ(L_MBOX_SendWait(M_NAV, pMsg, EXTREMELY_LOW_PRIORITY, kNavTestAck), 0);
    H_MEMORY_vFree(pMsg);
  }

  static void Send(CMD_ID cmd) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = cmd;
    ASSERT_EQ(L_MBOX_SendWait(M_NAV, pMsg, NORMAL_PRIORITY, kNavTestAck), 0);
    H_MEMORY_vFree(pMsg);
  }

  // Signals s and returns once the navigation task has handled it and then everything sent
  // to it meanwhile. A signal of s still pending counts as this one. (A sync message alone
  // can be answered first: the task takes its mailbox before a later signal when a message
  // came earlier.)
  static void SignalAndWait(SEMA s, const char* pcWhat) {
    const U32 u32Before = T_NAV_u32SignalsHandled(s);
    L_SEMA_Signal(s);
    ASSERT_TRUE(TEST_bWaitFor([&] { return T_NAV_u32SignalsHandled(s) != u32Before; }, 30000))
        << "the navigation task never handled " << pcWhat;
    Sync();
  }

  // One pass of the one-second update on the navigation task.
  static void Tick() { SignalAndWait(SEMA_TIMER_NAV, "its update signal"); }

  // The test's GPS: position (Mercator metres), fix, speed, heading and clock.
  static void Gps(S32 x, S32 y, float fSpeed = 0.0f, float fHeading = 0.0f, U32 u32Time = 1700000000) {
    H_DATABASE_bUpdateEverythingS32(FCID_ILAT, y, kGpsPriority, D_POSITION_LAT_MM, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(FCID_ILON, x, kGpsPriority, D_POSITION_LON_MM, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_IPFI, 2, kGpsPriority, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(FCID_ISOG, fSpeed, kGpsPriority, D_SPEED, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(FCID_IHDG, fHeading, kGpsPriority, D_HEADING, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_IDTM, u32Time, kGpsPriority, D_DATETIME, nullptr, DB_NEVER_STALE);
  }

  // The points of the current track, oldest first, with their kinds.
  struct TrackPoint {
    POINT pt;
    TRACKPOINT_TYPE type;
  };
  static std::vector<TrackPoint> TrackPoints() {
    std::vector<TrackPoint> out;
    L_MUTEX_LockWait(RES_NAV_DATA);
    const TRACK* pTrack = T_NAV_pGetCurrentTrackPtr();
    POINT pt = {};
    U16 u16Iterator = 0, u16Depth = 0;
    for (TRACKPOINT_TYPE t; (t = U_NAV_eScanTrack(pTrack, &u16Iterator, &pt, &u16Depth)) != TRACKPOINT_INVALID;) {
      out.push_back({pt, t});
    }
    L_MUTEX_Unlock(RES_NAV_DATA);
    return out;
  }

  static U16 TrackCount() {
    L_MUTEX_LockWait(RES_NAV_DATA);
    const U16 n = T_NAV_pGetCurrentTrackPtr()->sHeader.u16Count;
    L_MUTEX_Unlock(RES_NAV_DATA);
    return n;
  }

  static U32 U32Item(FOURCHARID id, U32 u32Default = 0xDEADBEEF) { return H_DATABASE_u32FetchOr(id, u32Default); }
  static S32 S32Item(FOURCHARID id, S32 s32Default = -12345) { return H_DATABASE_s32FetchOr(id, s32Default); }
  static float FloatItem(FOURCHARID id, float fDefault = -9999.0f) { return H_DATABASE_fFetchOr(id, fDefault); }

  // Adds a stored waypoint and returns its slot.
  static U16 AddWaypoint(S32 x, S32 y, U8 u8Status = WPT_STATUS_WAYPOINT) {
    WAYPOINT wp = {};
    wp.u8Status = u8Status;
    wp.pt = {x, y};
    wp.u32DateTime = 1700000000;
    return T_NAV_nAddWaypoint(&wp, FALSE);
  }

  static U8 SlotStatus(U16 u16Slot) {
    const WAYPOINT* p = T_NAV_pGetWaypoint(u16Slot);
    return p == nullptr ? 0xFF : p->u8Status;
  }

  std::string host(const std::string& unitPath) const { return root + unitPath; }

  std::string root;
};
