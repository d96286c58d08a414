// Navigation task's one-second update after a position jump of 20,000 km in normal run: the
// track splits the step into about a thousand points and the current-track log opens its
// file once per point. BM_UpdateAfterJump times the whole pass; BM_LockedTrackSection times
// what the pass does while it holds RES_NAV_DATA (adding the point, logging every new step),
// i.e. how long the store stays locked for the other tasks. Both must stay well under the
// one-second period.
#include <benchmark/benchmark.h>

#include "chart/t_nav.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/u_nav_track.h"
#include "platform/host_root.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/l_mutex.h"

namespace {

constexpr S32 kWest = -10000000;
constexpr S32 kEast = 10000000;  // 20,000 km east of kWest on the Mercator plane
constexpr S32 kY = 1000000;

void s_vSetUp() {
  static bool s_bDone = false;
  if (s_bDone) return;
  s_bDone = true;
  TEST_sUseFreshRoot();
  InitTaskLayerAndDatabase();
  T_NAV_NVRAM_vInit();
  H_DATABASE_bUpdateValueU32(FCID_CCST, 3, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_SNTI, 1, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_SNTD, 5.0f, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_IPFI, 2, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_ILAT, kY, P_NORMAL);
}

void BM_UpdateAfterJump(benchmark::State& state) {
  s_vSetUp();
  bool bEast = false;
  H_DATABASE_bUpdateValueS32(FCID_ILON, kWest, P_NORMAL);
  T_NAV_vHandleUpdateTimer();
  for (auto _ : state) {
    bEast = !bEast;
    H_DATABASE_bUpdateValueS32(FCID_ILON, bEast ? kEast : kWest, P_NORMAL);
    T_NAV_vHandleUpdateTimer();
  }
  state.counters["points"] = T_NAV_pGetCurrentTrackPtr()->sHeader.u16Count;
}
BENCHMARK(BM_UpdateAfterJump)->Unit(benchmark::kMillisecond);

// The same work on a track of its own: the point is added and every new step is handed to
// the log, with RES_NAV_DATA held throughout.
void BM_LockedTrackSection(benchmark::State& state) {
  s_vSetUp();
  static TRACK s_track;
  U_NAV_vClearTrack(&s_track.sHeader);
  U_NAV_vAddTrackPoint(&s_track, POINT{kWest, kY}, 0, FALSE);
  T_NAV_NVRAM_vAddCurrentTrackPoint(&s_track, 0, 0xFFFF, FALSE);
  bool bEast = false;
  S64 nSteps = 0;
  for (auto _ : state) {
    bEast = !bEast;
    L_MUTEX_LockWait(RES_NAV_DATA);
    const TRACK_HEADER& h = s_track.sHeader;
    const U32 nFirst = (U32{h.u16FirstDelta} + h.u16Count - 1) % TRACK_RING_SIZE;
    U_NAV_vAddTrackPoint(&s_track, POINT{bEast ? kEast : kWest, kY}, 0, FALSE);
    const U16 u16Last = static_cast<U16>((U32{h.u16FirstDelta} + h.u16Count - 2) % TRACK_RING_SIZE);
    // New steps from the first new ring index to the newest (the full ring drops old ones).
    const U32 nNew = (u16Last + 1 + TRACK_RING_SIZE - nFirst) % TRACK_RING_SIZE;
    for (U32 i = 0; i < nNew; ++i) {
      T_NAV_NVRAM_vAddCurrentTrackPoint(&s_track, static_cast<U16>((nFirst + i) % TRACK_RING_SIZE), u16Last, FALSE);
    }
    L_MUTEX_Unlock(RES_NAV_DATA);
    nSteps += nNew;
  }
  state.counters["steps_per_update"] =
      benchmark::Counter(static_cast<double>(nSteps) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LockedTrackSection)->Unit(benchmark::kMillisecond);

}  // namespace
