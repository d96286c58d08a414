// Waypoint manager: "Select All and. . . Lock" over 2,700 shared waypoints in the root (the
// slot table's 3,000 slots also hold the root's bodies and room for each copy), with the
// waits set to zero. Each waypoint costs a scan of the slot table for an identical locked
// waypoint (a record compare per slot), a new slot with its file, and the old one's removal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "chart/t_nav.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_waypoint.h"
#include "platform/host_root.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "wptmgr/t_nav_group.h"

namespace {

constexpr U16 kWaypoints = 2700;

void NoSleep(U32) {}

// A fresh unit with the waypoints linked in the root; the count linked.
int s_nFreshStore() {
  TEST_sUseFreshRoot();
  InitTaskLayerAndDatabase();
  H_DATABASE_bUpdateValueU32(FCID_CCST, 3, 1);
  T_NAV_vSetSleepHook(NoSleep);
  T_NAV_vInitTracksWaypointsRoutes();
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  T_NAV_GROUP_vSetup();
  int nLinked = 0;
  for (U16 i = 0; i < kWaypoints; ++i) {
    WAYPOINT w = {};
    w.u8Status = WPT_STATUS_WAYPOINT;
    w.u8Icon = 2;
    w.u32DateTime = 1700000000 + i;
    w.pt = {i * 37, i * 11};
    std::snprintf(w.sName, sizeof w.sName, "W%04u", static_cast<unsigned>(i));
    const U16 u16Id = T_NAV_nAddWaypoint(&w, FALSE);
    if (u16Id != NAV_ID_NONE && T_NAV_GROUP_DATA_bAddLink(u16Root, u16Id)) ++nLinked;
  }
  return nLinked;
}

int s_nLocked() {
  int n = 0;
  for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) {
    const WAYPOINT* p = T_NAV_pGetWaypoint(i);
    if (p->u8Status == WPT_STATUS_WAYPOINT && p->bWpNotShared) ++n;
  }
  return n;
}

void BM_LockAllSharedWaypoints(benchmark::State& state) {
  int nLinked = 0;
  for (auto _ : state) {
    state.PauseTiming();
    nLinked = s_nFreshStore();
    state.ResumeTiming();
    T_NAV_GROUP_vSelectAllAndLock(0);
  }
  state.counters["waypoints"] = nLinked;
  state.counters["locked"] = s_nLocked();
  T_NAV_GROUP_vShutdown();
}
BENCHMARK(BM_LockAllSharedWaypoints)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
