// Drawing one full-screen 2-D sonar frame from the history (the ring copy in two blocks, the
// depth lines, the depth scale and the frequency label), against one memcpy of a page. The
// counter x_memcpy is the frame's time as a multiple of the page copy (goal: under 3).
//
// The live frames: a 2-D frame with every layer the view task draws in that view (the ring
// copy, the colour bar, the LPW column, depth lines and scale, the label and the readout
// column over it), and a whole ice flasher frame (the full dial). Each frame starts with
// its page and the history ring out of every cache, as in the running unit where the other
// tasks' work between two frames has evicted them; the reference is a page copy whose two
// pages are evicted in the same way. The counter x_cold_memcpy is the median frame over the
// median cold page copy measured in the same run, both in the thread's processor time
// (goals: the 2-D frame under 4, the flasher frame under 3); x_memcpy gives the flasher's
// warm frame over a warm page copy. live:0 draws them back to back over one fixed return;
// live:1 as the running unit does: 100 ms apart, with the sonar simulator's returns placed
// in between (bench/unit_cpu.py sets this one beside the unit's own frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "graphics/g_bitmap.h"
#include "graphics/g_color.h"
#include "graphics/g_truetype.h"
#include "info/t_info_hooks.h"
#include "screen/t_view.h"
#include "services/t_speed.h"
#include "sonar/s_synthsim.h"
#include "sonar/s_water.h"
#include "sonar/t_n_accumulator.h"
#include "sonarview/flasher_scene.h"
#include "sonarview/s_circularflasher.h"
#include "sonarview/s_flasherview.h"
#include "sonarview/s_historycopy.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_lpwcolumn.h"
#include "sonarview/s_sonar2dviews.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_sonarranges.h"
#include "sonarview/s_sonarviewsdraw.h"
#include "sonarview/s_sonarwindow.h"
#include "system/data_types.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"
#include "ui/t_info.h"
#include "ui/t_info_layer.h"
#include "util/u_wstring.h"

// The information task (the readout column's option and state) is reached only through its
// slot's weak entry: link its module in.
__attribute__((used)) static void (*const s_pfnInfoEntry)(void) = T_INFO_vMain;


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

// Side imaging's turned copy: each half of a full page shows ring columns as rows (the
// newest on top) and ring rows across, out from the centre; the ring wraps inside the picture.
void BM_TurnedCopySideImaging(benchmark::State& state) {
  BITMAP* pHistory = G_BUFFERS_pCreateBitmap(820, 480, nullptr, nullptr);
  G_BMP_vSet(pHistory, 0x2945);
  BITMAP* pFrame = G_BUFFERS_pCreateFullScreenBitmap();
  POINT leftDeep{0, 0}, leftShallow{397, 445}, rightDeep{799, 0}, rightShallow{402, 445};
  for (auto _ : state) {
    vCopyHistoryToBitmapGeneric(pFrame, pHistory, 300, TRUE, &leftDeep, &leftShallow, DRAW_HISTORY_FULL);
    vCopyHistoryToBitmapGeneric(pFrame, pHistory, 300, TRUE, &rightDeep, &rightShallow, DRAW_HISTORY_FULL);
    benchmark::DoNotOptimize(pFrame->pBuffer);
    benchmark::ClobberMemory();
  }
  G_BUFFERS_vFreeFullScreenBitmap(pFrame);
  G_BUFFERS_vFreeBitmap(pHistory);
}
BENCHMARK(BM_TurnedCopySideImaging)->Unit(benchmark::kMicrosecond);

// ---- Live frames through cold buffers.

// Takes a buffer out of every cache level, so the next access reads it from memory.
void s_vEvict(const void* pv, size_t nBytes) {
  const char* pc = static_cast<const char*>(pv);
#if defined(__x86_64__) || defined(__i386__)
  for (size_t i = 0; i < nBytes; i += 64) __builtin_ia32_clflush(pc + i);
  __builtin_ia32_mfence();
#elif defined(__aarch64__)
  for (size_t i = 0; i < nBytes; i += 64) asm volatile("dc civac, %0" ::"r"(pc + i) : "memory");
  asm volatile("dsb ish" ::: "memory");
#else
  // Elsewhere: stream through a buffer larger than the usual last-level caches.
  static std::vector<U8> s_sweep(256u << 20);
  for (size_t i = 0; i < s_sweep.size(); i += 64) s_sweep[i]++;
  (void)pc;
  (void)nBytes;
#endif
}

double s_dMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// This thread's processor time in seconds: on a loaded machine a frame of a few hundred
// microseconds is often preempted, and the wall clock would count the other work.
double s_dThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The thread's processor time of one copy of page src to page dst.
double s_dPageCopySeconds(const std::vector<U8>& src, std::vector<U8>& dst) {
  const double t0 = s_dThreadSeconds();
  memcpy(dst.data(), src.data(), kPageBytes);
  benchmark::DoNotOptimize(dst.data());
  benchmark::ClobberMemory();
  return s_dThreadSeconds() - t0;
}

// The median of 101 page copies whose source and destination pages are out of the caches.
double ColdPageMemcpySeconds() {
  std::vector<U8> src(kPageBytes, 0x5A), dst(kPageBytes, 0xA5);
  std::vector<double> samples;
  for (int i = 0; i < 101; ++i) {
    s_vEvict(src.data(), kPageBytes);
    s_vEvict(dst.data(), kPageBytes);
    samples.push_back(s_dPageCopySeconds(src, dst));
  }
  return s_dMedian(samples);
}

void s_vPut(FOURCHARID id, U32 u32) { H_DATABASE_bUpdateEverythingU32(id, u32, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE); }
void s_vPutS32(FOURCHARID id, S32 s32) {
  H_DATABASE_bUpdateEverythingS32(id, s32, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
void s_vPutFloat(FOURCHARID id, float f, DATA_TYPE e = D_UNKNOWN) {
  H_DATABASE_bUpdateEverythingFloat(id, f, 2, e, nullptr, DB_NEVER_STALE);
}

// Sends the information task a message and waits until it has released it: everything sent
// before has been handled.
void s_vSyncInfoTask() {
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  pMsg->Cmd = CMD_ID_INVALID_ID;
  L_MBOX_SendWait(M_INFO, pMsg, EXTREMELY_LOW_PRIORITY, 310);
  H_MEMORY_vFree(pMsg);
}

// A ping of 1400 samples in the accumulator: surface clutter, a fish and a bottom fading
// below it, for the LPW column and the flasher's ring.
void s_vPlaceReturn() {
  std::vector<U8> data(1400);
  for (U32 i = 0; i < data.size(); ++i) {
    U8 v = i < 40 ? 200 : 10;
    if (i >= 500 && i < 520) v = 150;
    if (i >= 1000) v = static_cast<U8>(std::max<int>(40, 250 - static_cast<int>(i - 1000)));
    data[i] = v;
  }
  PING_DESCRIPTOR p{};
  p.Beam = BEAM_HIGH_FREQUENCY;
  p.u32NumberOfSamples = static_cast<U32>(data.size());
  p.pu8TvgdData = data.data();
  p.u32SamplePeriodMicroSeconds = 26;
  p.fDepthMetres = 12.5f;
  p.u32TimeStampMilliSeconds = 1000;
  vPlaceInAccumulator(BEAM_HIGH_FREQUENCY, &p, nullptr, data.data(), FALSE);
}

// Live returns as the running unit's accumulator receives them: the sonar simulator's scene
// (the one the coprocessor stand-in renders) as display levels, 1400 samples of the 200 kHz
// beam a ping, seeded so every run sees the same sequence. The unit draws a frame every
// 100 ms while the ice 2-D ping comes about 70 times a second: seven returns between frames,
// the scene a tenth of a second on.
constexpr int kLivePingsPerFrame = 7;

void s_vPlaceLiveReturns() {
  static std::vector<U8> s_data(1400);
  static SYNTH_RANDOM s_random{0x2545F491u};
  static U32 s_u32SceneCount = 0;
  static U32 s_u32StampMs = 1000;
  const U32 u32Prev = s_u32SceneCount++;
  for (int k = 0; k < kLivePingsPerFrame; ++k) {
    PING_DESCRIPTOR p{};
    p.Beam = BEAM_HIGH_FREQUENCY;
    p.u32NumberOfSamples = static_cast<U32>(s_data.size());
    p.pu8RawSonarData = s_data.data();
    p.pu8TvgdData = s_data.data();
    p.u32SamplePeriodMicroSeconds = 26;
    S_SYNTHSIM_fRenderScene(&p, u32Prev, s_u32SceneCount, &s_random);
    s_u32StampMs += 100 / kLivePingsPerFrame;
    p.u32TimeStampMilliSeconds = s_u32StampMs;
    vPlaceInAccumulator(BEAM_HIGH_FREQUENCY, &p, &p.SimulatedFishList, s_data.data(), FALSE);
  }
}

// The history ring: a water column with a wavy bottom in palette colours.
void s_vPaintHistory(BITMAP* pHistory) {
  COLOR* px = reinterpret_cast<COLOR*>(pHistory->pBuffer);
  const int pitch = static_cast<int>(pHistory->__u32PixelWidthOfBuffer);
  for (int r = 0; r < 480; ++r) {
    for (int c = 0; c < pHistory->pixels_wide; ++c) {
      const int bottom = 300 + static_cast<int>(30 * std::sin(c * 0.03));
      U32 entry = r < 6 ? 18 : r >= bottom ? 31 - static_cast<U32>(std::min(30, (r - bottom) / 5)) : 0;
      px[r * pitch + c] = entry == 0 ? S_SONARPALETTE_colorBackGround() : gCOLOR_pcolColorTable[entry];
    }
  }
}

// The readout boxes of the column and the items they show.
constexpr FOURCHARID kColumnBoxes[5][2] = {
    {FCID_BDEP, FCID_IDEP}, {FCID_BTMP, FCID_ITMP}, {FCID_BSPD, FCID_ISPD}, {FCID_BVLT, FCID_IVLT}, {FCID_BTLX, 0}};

// Chooses the column's boxes for the five readout slots.
void s_vSelectColumnBoxes() {
  for (int k = 0; k < 5; ++k) {
    H_DATABASE_bUpdateEverythingU32(fcidSelectionSonar[k], kColumnBoxes[k][0], 2, D_FCID, nullptr, DB_NEVER_STALE);
  }
}

// The task layer, the text engine, the sonar state and the information task with a column of
// five readouts, once for both live frames.
BITMAP* s_pLiveSetUp() {
  static BITMAP* s_pHistory = [] {
    InitTaskLayerAndDatabase();
    G_TRUETYPE_bInit();
    G_TRUETYPE_vSelectFontSet(0);
    U_WSTRING_vUpdateCurrentLanguage();
    g_u32SpeedOfSoundInWater = 1463;
    vInitializeAccumulators();
    S_SONARPALETTE_vInitTables();
    S_SONARPALETTE_vRebuildStandardTable(10, 20, 10, POST_PROCESS_NONE, 140);
    S_SONARRANGES_vSetCurrentDepth(12.5f);
    s_vPlaceReturn();
    s_vPut(FCID_SUDP, U_FEET);
    s_vPut(FCID_SUTE, U_CELSIUS);
    s_vPut(FCID_SUSP, U_KNOTS);
    s_vPut(FCID_SSTS, 1);
    s_vPut(FCID_SSSV, 1);
    s_vPutS32(FCID_CVAS, SPLIT_FULL_WINDOW);
    // The readout column: depth, temperature, speed, voltage and trip log.
    s_vPut(FCID_SDBO, DATA_BOXES_ON);
    for (const auto& box : kColumnBoxes) {
      if (box[1] != 0) H_DATABASE_bUpdateEverythingU32(box[0], box[1], 2, D_FCID, nullptr, DB_NEVER_STALE);
    }
    H_DATABASE_bUpdateEverythingVoidPointer(FCID_BTLX, reinterpret_cast<void*>(&IBRF_vRenderTripLogInfoBox), 2,
                                            D_POINTER, nullptr, DB_NEVER_STALE);
    s_vPutFloat(FCID_IDEP, 23.4f, D_DEPTH);
    s_vPutFloat(FCID_ITMP, 17.3f, D_TEMPERATURE);
    s_vPutFloat(FCID_ISPD, 2.27f, D_SPEED);
    s_vPutFloat(FCID_IVLT, 12.6f, D_VOLTAGE);
    s_vPutFloat(FCID_STLD, 3704.0f, D_DISTANCE);
    H_DATABASE_bUpdateEverythingU32(FCID_STLT, 3000, 2, D_TIME, nullptr, DB_NEVER_STALE);
    s_vPutFloat(FCID_ITLS, 1.23f, D_SPEED);
    s_vSelectColumnBoxes();
    s_vPutS32(FCID_CVEW, SONAR_VIEW_PRIORITY);
    L_MBOX_DefineSema(M_INFO, SEMA_MBOX_INFO);
    L_TASK_Start(INFOTASK);
    for (;;) {  // until the information task has published its mailbox
      U32 u32 = 0;
      BOOLEAN bValid = FALSE;
      if (H_DATABASE_bFetchU32(FCID_TINF, &u32, &bValid, nullptr) && bValid) break;
      L_CLOCK_Sleep(5);
    }
    // Running, as the start-up leaves it: from here on it follows changes of the settings.
    auto* pRun = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pRun->Cmd = CMD_ID_RUN_SYSTEM;
    L_MBOX_Send(M_INFO, pRun, NORMAL_PRIORITY, 0);
    s_vSyncInfoTask();
    BITMAP* pHistory = G_BUFFERS_pCreateBitmap(820, 480, nullptr, nullptr);
    s_vPaintHistory(pHistory);
    return pHistory;
  }();
  return s_pHistory;
}

WINDOW_SPECIFICATION s_spec(LAYER_ID layer, U32 u32User) {
  WINDOW_SPECIFICATION spec{};
  spec.currentLayer = layer;
  spec.activeWindow = SPLIT_FULL_WINDOW;
  spec.drawWindowType = SPLIT_FULL_WINDOW;
  spec.drawWindow = {0, 479, 799, 0};
  spec.u32User = u32User;
  return spec;
}

// The running unit's view task draws a frame every 100 ms and sleeps in between, while the
// other tasks and programs take the core: its frame starts with the code, tables, glyphs and
// icons it uses out of the nearer caches. Frames drawn back to back find them all warm, and
// take less than half the time (flasher 130 vs 333 us, 2-D 177 vs 260 us in one run).
constexpr auto kLiveFramePeriod = std::chrono::milliseconds(100);

// The median of 30 page copies made 100 ms apart, the pages untouched in between: the state
// the running unit's view task finds its page in at each frame. Nothing evicts them here:
// flushing a page line by line loads its address translations on the way, and a copy right
// after runs at about half the time of one whose pages were left alone for 100 ms.
double PacedPageMemcpySeconds() {
  std::vector<U8> src(kPageBytes, 0x5A), dst(kPageBytes, 0xA5);
  std::vector<double> samples;
  auto next = std::chrono::steady_clock::now() + kLiveFramePeriod;
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_until(next);
    next += kLiveFramePeriod;
    samples.push_back(s_dPageCopySeconds(src, dst));
  }
  return s_dMedian(samples);
}

// Runs a frame per iteration with the page and the ring evicted first (the eviction not
// timed); sets the counters from the medians of the thread's processor time. With bLive
// frames come as in the running unit: the accumulator takes the live returns of a frame's
// time before each frame, and frames start 100 ms apart (neither timed).
template <typename Draw>
void s_vColdFrames(benchmark::State& state, BITMAP* pFrame, BITMAP* pHistory, Draw draw, bool bLive = false) {
  // The fixed return again: a live run before may have left its returns in the accumulator.
  if (bLive) s_vPlaceLiveReturns();
  else s_vPlaceReturn();
  draw();  // the first frame fills the caches of fonts and icons
  const double dCopy = ColdPageMemcpySeconds();
  std::vector<double> samples;
  auto next = std::chrono::steady_clock::now() + kLiveFramePeriod;
  for (auto _ : state) {
    if (bLive) {
      s_vPlaceLiveReturns();
      std::this_thread::sleep_until(next);
      next += kLiveFramePeriod;
    }
    s_vEvict(pFrame->pBuffer, kPageBytes);
    if (pHistory != nullptr) s_vEvict(pHistory->pBuffer, 820u * 480u * 2u);
    const double t0 = s_dThreadSeconds();
    draw();
    benchmark::DoNotOptimize(pFrame->pBuffer);
    benchmark::ClobberMemory();
    const double d = s_dThreadSeconds() - t0;
    samples.push_back(d);
    state.SetIterationTime(d);
  }
  state.counters["x_cold_memcpy"] = s_dMedian(samples) / dCopy;
  state.counters["cold_memcpy_us"] = dCopy * 1e6;
  if (bLive) {
    const double dPaced = PacedPageMemcpySeconds();
    state.counters["x_paced_memcpy"] = s_dMedian(samples) / dPaced;
    state.counters["paced_memcpy_us"] = dPaced * 1e6;
  }
}

// Side imaging's turned copy of both halves with the page and the ring out of the caches, as
// in the running unit (the history task wrote the ring since the last frame).
void BM_TurnedCopySideImagingCold(benchmark::State& state) {
  BITMAP* pHistory = G_BUFFERS_pCreateBitmap(820, 480, nullptr, nullptr);
  G_BMP_vSet(pHistory, 0x2945);
  BITMAP* pFrame = G_BUFFERS_pCreateFullScreenBitmap();
  POINT leftDeep{0, 0}, leftShallow{397, 445}, rightDeep{799, 0}, rightShallow{402, 445};
  s_vColdFrames(state, pFrame, pHistory, [&] {
    vCopyHistoryToBitmapGeneric(pFrame, pHistory, 300, TRUE, &leftDeep, &leftShallow, DRAW_HISTORY_FULL);
    vCopyHistoryToBitmapGeneric(pFrame, pHistory, 300, TRUE, &rightDeep, &rightShallow, DRAW_HISTORY_FULL);
  });
  G_BUFFERS_vFreeFullScreenBitmap(pFrame);
  G_BUFFERS_vFreeBitmap(pHistory);
}
BENCHMARK(BM_TurnedCopySideImagingCold)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The readouts of the 2-D frame: the column of five boxes (depth, temperature, speed,
// voltage, trip log), or the unit's factory set-up, depth and temperature over the picture
// (no speed sensor on the unit's ports).
void s_vReadouts(bool bColumn) {
  // After the information task's answer to a change of ice fishing, which restores its
  // factory readouts.
  s_vSyncInfoTask();
  s_vPut(FCID_SDBO, bColumn ? DATA_BOXES_ON : DATA_BOXES_OVERLAY);
  s_vSelectColumnBoxes();
  if (bColumn) {
    s_vPutFloat(FCID_ISPD, 2.27f, D_SPEED);
  } else {
    H_DATABASE_vDeleteEntry(FCID_ISPD);
  }
  s_vSyncInfoTask();
}

// The 2-D view as the view task draws it: the sonar layer, then the readouts (the column of
// five, or with bOverlay the unit's factory set-up); with range(0) frames come as in the
// running unit (live returns, 100 ms apart), else back to back over one fixed return.
void s_vLive2DFrameCold(benchmark::State& state, bool bOverlay) {
  BITMAP* pHistory = s_pLiveSetUp();
  T_INFO_HOOKS_vRegister();  // the cursor bar and overlays, as at start-up
  SonarViewInfo.Window[0].ScreenHistory = {pHistory, 0, RES_HISTORY};
  S_SONARWINDOW_vSetBeamSelect(BEAM_HIGH_FREQUENCY);
  s_vPut(FCID_SICE, FALSE);
  s_vReadouts(!bOverlay);
  s_vPutFloat(FCID_SSRT, 1.0f);
  L_MUTEX_LockWait(RES_S_INFO);
  vVerifyAndUpdateWindowSettings(SONAR_VIEW_PRIORITY);
  SONAR_WINDOW& w = SonarViewInfo.Window[0];
  w.bTriggerTotalScreenUpdate = FALSE;
  w.bManualDepthRange = FALSE;
  w.ScreenHistory.u16NextFreeColumn = 300;  // two blocks per copy
  w.u32UpperDigits = 0;
  w.u32LowerDigits = 60;
  w.u32UpperSample = 0;
  w.u32LowerSample = 1400;
  SonarViewInfo.LPWBeam = BEAM_HIGH_FREQUENCY;
  SonarViewInfo.u32LPWWidth = LPW_STYLE_COLOR_FULL;
  SonarViewInfo.u32DepthLines = 3;
  SonarViewInfo.bFishID = FALSE;
  SonarViewInfo.bColorIntensityBar = TRUE;
  SonarViewInfo.unitsDepth = U_FEET;
  L_MUTEX_Unlock(RES_S_INFO);
  BITMAP* pFrame = G_BUFFERS_pCreateFullScreenBitmap();
  WINDOW_SPECIFICATION sonar = s_spec(SONAR_VIEW_PRIORITY, 0);
  WINDOW_SPECIFICATION info = s_spec(SONAR_VIEW_PRIORITY, 0x333333);
  T_INFO_vDrawInfoLayer_Instrumentation_SonarView(pFrame, &info);
  if (!bOverlay && T_INFO_u32XOrigin() == 0) state.SkipWithError("the readout column is not drawn");
  s_vColdFrames(
      state, pFrame, pHistory,
      [&] {
        T_N_HISTORY_vDrawFullScreenSonar(pFrame, &sonar);
        T_INFO_vDrawInfoLayer_Instrumentation_SonarView(pFrame, &info);
      },
      state.range(0) != 0);
  SonarViewInfo.Window[0].ScreenHistory.pBmp = nullptr;
  G_BUFFERS_vFreeFullScreenBitmap(pFrame);
  s_vReadouts(true);
}

void BM_Live2DFrameCold(benchmark::State& state) { s_vLive2DFrameCold(state, false); }
BENCHMARK(BM_Live2DFrameCold)->ArgName("live")->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Live2DFrameCold)->ArgName("live")->Arg(1)->Iterations(30)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The 2-D frame the running unit draws in its factory set-up (bench/unit_cpu.py compares the
// two): depth and temperature over the picture.
void BM_Live2DOverlayFrameCold(benchmark::State& state) { s_vLive2DFrameCold(state, true); }
BENCHMARK(BM_Live2DOverlayFrameCold)->ArgName("live")->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Live2DOverlayFrameCold)
    ->ArgName("live")
    ->Arg(1)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The full ice flasher dial with its ring, ticks, read-outs and icons.
void s_vFlasherSetUp(BITMAP** ppFrame, WINDOW_SPECIFICATION* pSpec) {
  s_pLiveSetUp();
  FLASHER_SCENE_vSetUp();
  s_vPut(FCID_SICE, TRUE);
  FLASHER_SCENE_vShowLayer(SONAR_FLASHER_ICE_PRIORITY);
  *ppFrame = G_BUFFERS_pCreateFullScreenBitmap();
  *pSpec = s_spec(SONAR_FLASHER_ICE_PRIORITY, 0);
}

// range(0): frames as in the running unit (1) or back to back over one fixed return (0).
void BM_FlasherFrameCold(benchmark::State& state) {
  BITMAP* pFrame = nullptr;
  WINDOW_SPECIFICATION spec{};
  s_vFlasherSetUp(&pFrame, &spec);
  s_vColdFrames(state, pFrame, nullptr, [&] { T_N_HISTORY_vDrawCircularFlasher(pFrame, &spec); }, state.range(0) != 0);
  G_BUFFERS_vFreeFullScreenBitmap(pFrame);
}
BENCHMARK(BM_FlasherFrameCold)->ArgName("live")->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlasherFrameCold)->ArgName("live")->Arg(1)->Iterations(30)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same frame with the page in the caches, against a page copy in the caches; medians of
// the thread's processor time.
void BM_FlasherFrameWarm(benchmark::State& state) {
  BITMAP* pFrame = nullptr;
  WINDOW_SPECIFICATION spec{};
  s_vFlasherSetUp(&pFrame, &spec);
  T_N_HISTORY_vDrawCircularFlasher(pFrame, &spec);
  std::vector<U8> src(kPageBytes, 0x5A), dst(kPageBytes);
  std::vector<double> copies;
  for (int i = 0; i < 201; ++i) {
    const double t0 = s_dThreadSeconds();
    memcpy(dst.data(), src.data(), kPageBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
    copies.push_back(s_dThreadSeconds() - t0);
  }
  std::vector<double> samples;
  for (auto _ : state) {
    const double t0 = s_dThreadSeconds();
    T_N_HISTORY_vDrawCircularFlasher(pFrame, &spec);
    benchmark::DoNotOptimize(pFrame->pBuffer);
    benchmark::ClobberMemory();
    samples.push_back(s_dThreadSeconds() - t0);
  }
  state.counters["x_memcpy"] = s_dMedian(samples) / s_dMedian(copies);
  G_BUFFERS_vFreeFullScreenBitmap(pFrame);
}
BENCHMARK(BM_FlasherFrameWarm)->Unit(benchmark::kMicrosecond);

}  // namespace
