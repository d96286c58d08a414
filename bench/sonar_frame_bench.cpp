// Drawing one full-screen 2-D sonar frame from the history (the ring copy in two blocks, the
// depth lines, the depth scale and the frequency label), against one memcpy of a page. The
// counter x_memcpy is the frame's time as a multiple of the page copy (goal: under 3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "graphics/g_bitmap.h"
#include "graphics/g_truetype.h"
#include "screen/t_view.h"
#include "sonarview/s_historycopy.h"
#include "sonarview/s_sonar2dviews.h"
#include "sonarview/s_sonarwindow.h"
#include "system/data_types.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "util/u_wstring.h"


namespace {

constexpr size_t kPageBytes = 800 * 480 * 2;

double PageMemcpySeconds() {
  std::vector<U8> src(kPageBytes, 0x5A), dst(kPageBytes);
  const int n = 200;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    memcpy(dst.data(), src.data(), kPageBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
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

void BM_FullScreenSonarFrame(benchmark::State& state) {
  InitTaskLayerAndDatabase();
  G_TRUETYPE_bInit();
  G_TRUETYPE_vSelectFontSet(0);
  U_WSTRING_vUpdateCurrentLanguage();
  H_DATABASE_bUpdateEverythingS32(FCID_CVAS, SPLIT_FULL_WINDOW, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  BITMAP* pHistory = G_BUFFERS_pCreateBitmap(820, 480, nullptr, nullptr);
  SonarViewInfo.Window[0].ScreenHistory = {pHistory, 0, RES_HISTORY};
  S_SONARWINDOW_vSetBeamSelect(1);
  L_MUTEX_LockWait(RES_S_INFO);
  vVerifyAndUpdateWindowSettings(SONAR_VIEW_PRIORITY);
  L_MUTEX_Unlock(RES_S_INFO);
  G_BMP_vSet(pHistory, 0x2945);
  SonarViewInfo.Window[0].bTriggerTotalScreenUpdate = FALSE;
  SonarViewInfo.Window[0].ScreenHistory.u16NextFreeColumn = 300;  // two blocks per copy
  SonarViewInfo.Window[0].u32UpperDigits = 0;
  SonarViewInfo.Window[0].u32LowerDigits = 60;
  SonarViewInfo.u32DepthLines = 3;
  SonarViewInfo.u32LPWWidth = 0;
  BITMAP* pFrame = G_BUFFERS_pCreateFullScreenBitmap();
  WINDOW_SPECIFICATION spec{};
  spec.currentLayer = SONAR_VIEW_PRIORITY;
  spec.activeWindow = SPLIT_FULL_WINDOW;
  spec.drawWindowType = SPLIT_FULL_WINDOW;
  spec.drawWindow = {0, 479, 799, 0};
  const double memcpySeconds = PageMemcpySeconds();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    T_N_HISTORY_vDrawFullScreenSonar(pFrame, &spec);
    benchmark::DoNotOptimize(pFrame->pBuffer);
    benchmark::ClobberMemory();
  }
  const double frameSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / state.iterations();
  state.counters["x_memcpy"] = frameSeconds / memcpySeconds;
  SonarViewInfo.Window[0].ScreenHistory.pBmp = nullptr;
  G_BUFFERS_vFreeFullScreenBitmap(pFrame);
  G_BUFFERS_vFreeBitmap(pHistory);
}
BENCHMARK(BM_FullScreenSonarFrame)->Unit(benchmark::kMicrosecond);

// The ring copy alone (two blocks per row), to tell the copy from the scale and labels.
void BM_RingCopyOnly(benchmark::State& state) {
  BITMAP* pHistory = G_BUFFERS_pCreateBitmap(820, 480, nullptr, nullptr);
  G_BMP_vSet(pHistory, 0x2945);
  SONAR_HISTORY h{pHistory, 300, RES_HISTORY};
  BITMAP* pFrame = G_BUFFERS_pCreateFullScreenBitmap();
  for (auto _ : state) {
    vCopyHistoryToBitmap(pFrame, &h, 800, 799);
    benchmark::DoNotOptimize(pFrame->pBuffer);
    benchmark::ClobberMemory();
  }
  G_BUFFERS_vFreeFullScreenBitmap(pFrame);
  G_BUFFERS_vFreeBitmap(pHistory);
}
BENCHMARK(BM_RingCopyOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
