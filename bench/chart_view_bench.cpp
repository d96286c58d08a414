// One chart-view frame against one memcpy of a page: with the saved background reused (the
// boat moved less than half a pixel), and with the background redrawn (fill, grid, scale
// bar) at scale steps 11 and 17. The overlay is not part of the frame here.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "chart/t_chart.h"
#include "graphics/g_truetype.h"
#include "nav/nv_math.h"
#include "system/data_types.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/task_layer_env.h"

namespace {

constexpr size_t kPageBytes = 800 * 480 * sizeof(COLOR);

POINT s_ptBoat;

void Setup(S32 nScale) {
  static const bool s_bStarted = [] {
    InitTaskLayerAndDatabase();
    G_TRUETYPE_bInit();
    G_TRUETYPE_vSelectFontSet(0);
    auto u32 = [](FOURCHARID id, U32 v) {
      H_DATABASE_bUpdateEverythingU32(id, v, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
    };
    u32(FCID_SUDS, U_KM);
    u32(FCID_SDBO, 0);
    u32(FCID_IPFI, 2);
    H_DATABASE_bUpdateEverythingBoolean(FCID_SCUV, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingS32(FCID_CVEW, CHART_VIEW_PRIORITY, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(FCID_IHDG, 30.0f, P_NORMAL, D_HEADING, nullptr, DB_NEVER_STALE);
    const POSITION pos{45.1234, -93.4567};
    nv_DegrToMeter(&pos, &s_ptBoat);
    return true;
  }();
  (void)s_bStarted;
  H_DATABASE_bUpdateEverythingS32(FCID_SNCS, nScale, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
}

void Boat(S32 dx) {
  H_DATABASE_bUpdateEverythingS32(FCID_ILAT, s_ptBoat.y, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(FCID_ILON, s_ptBoat.x + dx, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
}

WINDOW_SPECIFICATION Spec() {
  WINDOW_SPECIFICATION spec{};
  spec.currentLayer = CHART_VIEW_PRIORITY;
  spec.activeWindow = SPLIT_FULL_WINDOW;
  spec.drawWindowType = SPLIT_FULL_WINDOW;
  spec.drawWindow = WINDOW_LOCATION{0, 479, 799, 0};
  return spec;
}

void BM_PageMemcpy(benchmark::State& state) {
  std::vector<U8> src(kPageBytes, 0x5A), dst(kPageBytes);
  for (auto _ : state) {
    memcpy(dst.data(), src.data(), kPageBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageBytes);
}
BENCHMARK(BM_PageMemcpy);

// Step 17: a pixel is 32 Mercator metres; the boat moves 5 m back and forth.
void BM_ChartFrameSavedBackground(benchmark::State& state) {
  Setup(17);
  BITMAP* pFrame = G_BUFFERS_pCreateFullScreenBitmap();
  WINDOW_SPECIFICATION spec = Spec();
  Boat(0);
  T_CHART_vDrawChartView(pFrame, &spec);
  S32 dx = 0;
  for (auto _ : state) {
    dx = dx == 0 ? 5 : 0;
    state.PauseTiming();
    Boat(dx);
    state.ResumeTiming();
    T_CHART_vDrawChartView(pFrame, &spec);
    benchmark::DoNotOptimize(pFrame->pBuffer);
    benchmark::ClobberMemory();
  }
  G_BUFFERS_vFreeFullScreenBitmap(pFrame);
}
BENCHMARK(BM_ChartFrameSavedBackground);

// The boat moves a whole pixel every frame: fill, grid and scale bar each time.
void BM_ChartFrameRedraw(benchmark::State& state) {
  const S32 nScale = static_cast<S32>(state.range(0));
  Setup(nScale);
  const S32 nPixelMM = std::max(1, 1 << (nScale - 12));
  BITMAP* pFrame = G_BUFFERS_pCreateFullScreenBitmap();
  WINDOW_SPECIFICATION spec = Spec();
  S32 dx = 0;
  for (auto _ : state) {
    dx += nPixelMM;
    state.PauseTiming();
    Boat(dx);
    state.ResumeTiming();
    T_CHART_vDrawChartView(pFrame, &spec);
    benchmark::DoNotOptimize(pFrame->pBuffer);
    benchmark::ClobberMemory();
  }
  G_BUFFERS_vFreeFullScreenBitmap(pFrame);
}
BENCHMARK(BM_ChartFrameRedraw)->Arg(11)->Arg(17);

}  // namespace
