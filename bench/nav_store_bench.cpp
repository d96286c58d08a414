// Navigation store: full rebuild of the waypoint declutter table over 300, 1,000 and 3,000
// waypoints at one density: 3,000 in a 40 km square, where most pairs are within reach, as on
// a crowded chart; fewer in a square as much smaller. The reference is the pairwise rebuild, every comparable slot against
// every later one, at the same count in the same run. Goal: 3,000 waypoints under 5 ms,
// growing as n log n.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>

#include "nav/t_nav_twr.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mem.h"
#include "tasklayer/l_mutex.h"

namespace {

void s_vFillStore(S32 nCount) {
  static bool s_bInit = false;
  if (!s_bInit) {
    s_bInit = true;
    MUTEX_Init();
    MEM_Init();
    H_DATABASE_vInit();
    H_DATABASE_bUpdateValueS32(FCID_SNCS, 17, 2);
  }
  const S32 nSide = static_cast<S32>(40000 * std::sqrt(nCount / 3000.0));
  std::srand(7);
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    WAYPOINT wp = *T_NAV_pGetWaypoint(u16Slot);
    wp.u8Status = u16Slot < nCount ? WPT_STATUS_WAYPOINT : WPT_STATUS_FREE;
    wp.u32DateTime = 1;
    wp.pt = {std::rand() % nSide, std::rand() % nSide};
    T_NAV_TWR_vSetWaypointEntry(u16Slot, &wp);
  }
  T_NAV_TWR_vHashWaypoints();
}

void BM_DeclutterRebuild(benchmark::State& state) {
  s_vFillStore(static_cast<S32>(state.range(0)));
  for (auto _ : state) {
    T_NAV_TWR_vInitialScan();
    benchmark::DoNotOptimize(T_NAV_TWR_pGetDeclutterWaypointTable(FALSE)[0]);
  }
}
BENCHMARK(BM_DeclutterRebuild)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_DeclutterRebuildPairwiseReference(benchmark::State& state) {
  const S32 nCount = static_cast<S32>(state.range(0));
  s_vFillStore(nCount);
  const S32* pTable = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
  for (auto _ : state) {
    T_NAV_TWR_vClearDeclutterTable();
    for (S32 k = 0; k < nCount; ++k) T_NAV_TWR_vSetDeclutterFlag(static_cast<U16>(k), static_cast<U16>(k + 1), 17);
    benchmark::DoNotOptimize(pTable[0]);
  }
}
BENCHMARK(BM_DeclutterRebuildPairwiseReference)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
