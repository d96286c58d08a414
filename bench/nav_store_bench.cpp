// Navigation store: full rebuild of the waypoint declutter table over a dense set of 3,000
// waypoints (about 4.5 million pair tests).
#include <benchmark/benchmark.h>
#include <cstdlib>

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
  H_DATABASE_bUpdateValueS32(FCID_SNCS, 17, 2);
  std::srand(7);
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Slot);
    pWp->u8Status = WPT_STATUS_WAYPOINT;
    pWp->u32DateTime = 1;
    // A 40 km square: most pairs pass the reach test, as on a crowded chart.
    pWp->pt = {std::rand() % 40000, std::rand() % 40000};
  }
  T_NAV_TWR_vHashWaypoints();
}

void BM_DeclutterRebuild(benchmark::State& state) {
  s_vFillStore();
  for (auto _ : state) {
    T_NAV_TWR_vInitialScan();
    benchmark::DoNotOptimize(T_NAV_TWR_pGetDeclutterWaypointTable(FALSE)[0]);
  }
}
BENCHMARK(BM_DeclutterRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
