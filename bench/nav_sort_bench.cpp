// Navigation store: the sorted waypoint lists of the pick lists over a full table of 3,000
// waypoints, by name and by distance from the boat (each distance computed once per sort).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "nav/t_nav_twr.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mem.h"
#include "tasklayer/l_mutex.h"

namespace {

void s_vFillStore() {
  static bool s_bDone = false;
  if (s_bDone) return;
  s_bDone = true;
  MUTEX_Init();
  MEM_Init();
  H_DATABASE_vInit();
  H_DATABASE_bUpdateValueS32(FCID_ILON, 250000, 2);
  H_DATABASE_bUpdateValueS32(FCID_ILAT, 6000000, 2);
  std::srand(3);
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Slot);
    pWp->u8Status = WPT_STATUS_WAYPOINT;
    pWp->u32DateTime = 1600000000 + static_cast<U32>(std::rand());
    std::snprintf(pWp->sName, sizeof pWp->sName, "WP%05d", std::rand() % 100000);
    // Within about 100 km of the boat.
    pWp->pt = {250000 + std::rand() % 200000 - 100000, 6000000 + std::rand() % 200000 - 100000};
  }
  T_NAV_TWR_vHashWaypoints();
}

void s_vSort(benchmark::State& state, U32 u32Order) {
  s_vFillStore();
  std::vector<U16> list(NAV_MAX_SLOTS);
  S32 nCount = 0;
  for (auto _ : state) {
    T_NAV_vGetSortedWaypoints(u32Order, &nCount, list.data(), FALSE, FALSE);
    benchmark::DoNotOptimize(list[0]);
  }
  state.counters["waypoints"] = nCount;
}

void BM_SortWaypointsByName(benchmark::State& state) { s_vSort(state, NAV_WPT_SORT_BY_NAME); }
void BM_SortWaypointsByDistance(benchmark::State& state) { s_vSort(state, NAV_WPT_SORT_BY_DISTANCE); }
BENCHMARK(BM_SortWaypointsByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortWaypointsByDistance)->Unit(benchmark::kMillisecond);

}  // namespace
