// The chart overlay of an 800 x 480 pane over a full store: 3,000 waypoints (proximity flags
// and declutter on), 50 routes of 50 points, 50 visible saved tracks of full length on
// flash and 150 AIS targets, at scale steps 12, 16 and 20, with and without the tracks.
// Each frame starts from the same background, as the chart view restores its saved one;
// with "changed" 1 a waypoint moves by a metre before each frame, so the overlay draws its
// layer every frame, with 2 the boat and the pane's centre move by a millimetre (a chart that
// follows the boat: every figure is projected again), with 0 nothing changes and the overlay
// copies back its kept layer (draws: layers drawn per frame). Each result carries its time as a multiple of one page
// memcpy (x_memcpy) and in milliseconds (ms_frame); a frame must stay well under the 100 ms
// frame pacing. The
// highway view's overlay over the same store is measured at steps 12 and 16 (tracks on), kept
// and changed the same way.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "chart/t_chart.h"
#include "chart/t_nav_kit.h"
#include "chart/t_nav_overlay.h"
#include "graphics/g_bitmap.h"
#include "graphics/g_color.h"
#include "graphics/g_truetype.h"
#include "nav/nv_math.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_track.h"
#include "nav/t_nmea_ais.h"
#include "nav/u_nav_track.h"
#include "platform/chartkit/chartkit.h"
#include "platform/host_root.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/task_layer_env.h"
#include "wptmgr/t_nav_group.h"

#include "fullstore/full_store.h"
#include "nav/t_nav_visible.h"

namespace {

constexpr size_t kPageBytes = 800 * 480 * sizeof(COLOR);

POINT s_ptCentre;
double s_dMemcpySeconds = 0.0;

double MeasureMemcpy() {
  std::vector<U8> src(kPageBytes, 0x5A), dst(kPageBytes);
  const int n = 2000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    std::memcpy(dst.data(), src.data(), kPageBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}

void BuildStore() {
  TEST_sUseFreshRoot();
  InitTaskLayerAndDatabase();
  G_TRUETYPE_bInit();
  G_TRUETYPE_vSelectFontSet(0);
  COLOR_vSetStandardPalette();
  gr_SetColorPalette(&gCOLOR_pcolColorTable[148]);
  T_NAV_bPrepareChartKit();
  T_NAV_NVRAM_vInit();
  auto u32 = [](FOURCHARID id, U32 v) { H_DATABASE_bUpdateValueU32(id, v, P_NORMAL); };
  auto flag = [](FOURCHARID id, BOOLEAN b) { H_DATABASE_bUpdateValueBoolean(id, b, P_NORMAL); };
  u32(FCID_SUDS, U_KM);
  u32(FCID_SPAL, 0);
  flag(FCID_SNWP, TRUE);
  flag(FCID_SNWD, TRUE);
  flag(FCID_SAIS, TRUE);
  flag(FCID_SLBL, TRUE);
  flag(FCID_ICAC, FALSE);
  H_DATABASE_bUpdateValueFloat(FCID_ISPD, 0.0f, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_CCRT, -1, P_NORMAL);
  H_DATABASE_bUpdateValueS32(FCID_CVEW, CHART_VIEW_PRIORITY, P_NORMAL);
  const POSITION pos{45.1234, -93.4567};
  nv_DegrToMeter(&pos, &s_ptCentre);

  FullStore store(s_ptCentre);
  for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) {
    WAYPOINT wp;
    store.Waypoint(i, &wp);
    T_NAV_TWR_vSetWaypointEntry(i, &wp);
    T_NAV_GROUP_vSetWaypointVisible(i);
  }
  T_NAV_TWR_vHashWaypoints();
  for (U16 k = 0; k < NAV_MAX_ROUTES; ++k) {
    ROUTE route;
    FullStore::Route(k, &route);
    T_NAV_TWR_vSetRouteEntry(k, &route);
  }
  // The tracks are saved on flash, as a unit keeps them.
  auto pTrack = std::make_unique<TRACK>();
  for (U16 k = 0; k < NAV_MAX_TRACKS; ++k) {
    store.Track(k, pTrack.get());
    T_NAV_NVRAM_bSaveTrack(pTrack.get(), k, TRUE);
    T_NAV_TWR_vSetTrackHeaderEntry(k, &pTrack->sHeader);
    T_NAV_vSetTrackVisibility(k, TRUE);
  }
  T_NMEA_vAisInit();
  AISPOOL* pPool = T_NMEA_pGetAisPool();
  for (U32 i = 0; i < 150; ++i) {
    ais_DeviceInfo& t = pPool->TargetStruct[pPool->NumOfTargets++];
    std::memset(&t, 0, sizeof t);
    t.aisInfo.MMSI = 366000000 + i;
    t.aisInfo.ShipType = static_cast<U8>(20 + i % 70);
    const POINT mm{s_ptCentre.x + store.Spread(4000), s_ptCentre.y + store.Spread(4000)};
    POSITION p{};
    nv_MeterToDegr(&mm, &p);
    t.aisInfo.Latitude = p.lat;
    t.aisInfo.Longitude = p.lon;
    t.aisInfo.validityFlag[COG_FLAG_INDEX] = TRUE;
    t.aisInfo.Cog = (i * 37) % 360;
    t.aisInfo.Sog = 5;
  }
  s_dMemcpySeconds = MeasureMemcpy();
}

void BM_ChartOverlay(benchmark::State& state) {
  static const bool s_bBuilt = (BuildStore(), true);
  (void)s_bBuilt;
  const S32 nScale = static_cast<S32>(state.range(0));
  const bool bTracks = state.range(1) != 0;
  const bool bChanged = state.range(2) == 1;
  const bool bBoatMoved = state.range(2) == 2;
  H_DATABASE_bUpdateValueS32(FCID_SNCS, nScale, P_NORMAL);
  T_NAV_TWR_vInitialScan();  // the declutter table at this scale
  for (U16 k = 0; k < NAV_MAX_TRACKS; ++k) T_NAV_vSetTrackVisibility(k, bTracks ? TRUE : FALSE);

  BITMAP* pFrame = G_BUFFERS_pCreateFullScreenBitmap();
  NAV_VIEW_INFO nvi{};
  nvi.pBitmap = pFrame;
  gr_InitGC(&nvi.GrContext, 800, 480, reinterpret_cast<U16*>(pFrame->pBuffer));
  gr_SetClipArea(&nvi.GrContext, 0, 0, 800, 480);
  nvi.ptBoatMM = nvi.ptCenterMM = s_ptCentre;
  nvi.CenterOffset = POINT{400, 240};
  gr_ResetRotationContext(&nvi.RotContext);
  nvi.nWindowWidth = 800;
  nvi.nWindowHeight = 480;
  nvi.nChartScale = nScale;
  nvi.nPixelsPerMMM = static_cast<S32>(1u << (32 - nScale));
  COLOR* pPixels = reinterpret_cast<COLOR*>(pFrame->pBuffer);
  std::vector<COLOR> background(800 * 480, gCOLOR_pcolColorTable[100]);
  WAYPOINT moved = *T_NAV_pGetWaypoint(0);
  double dSeconds = 0.0;
  const U32 u32Draws = T_NAV_u32ChartOverlayDraws();
  S32 nStep = 1;
  for (auto _ : state) {
    std::memcpy(pPixels, background.data(), kPageBytes);
    if (bChanged) {
      moved.pt.x += nStep;
      T_NAV_TWR_vSetWaypointEntry(0, &moved);
      nStep = -nStep;
    }
    if (bBoatMoved) {
      nvi.ptCenterMM.x += nStep;
      nvi.ptBoatMM = nvi.ptCenterMM;
      nStep = -nStep;
    }
    const auto t0 = std::chrono::steady_clock::now();
    T_NAV_vDrawChartOverlay(&nvi, TRUE, FALSE);
    benchmark::DoNotOptimize(pFrame->pBuffer);
    benchmark::ClobberMemory();
    dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double dDraws = T_NAV_u32ChartOverlayDraws() - u32Draws;
  G_BUFFERS_vFreeFullScreenBitmap(pFrame);
  state.counters["x_memcpy"] = benchmark::Counter(dSeconds / s_dMemcpySeconds, benchmark::Counter::kAvgIterations);
  state.counters["ms_frame"] = benchmark::Counter(dSeconds * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["draws"] = benchmark::Counter(dDraws, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChartOverlay)
    ->ArgNames({"scale", "tracks", "changed"})
    ->Args({12, 1, 0})
    ->Args({16, 1, 0})
    ->Args({20, 1, 0})
    ->Args({12, 1, 1})
    ->Args({16, 1, 1})
    ->Args({20, 1, 1})
    ->Args({12, 1, 2})
    ->Args({16, 1, 2})
    ->Args({20, 1, 2})
    ->Args({12, 0, 1})
    ->Args({16, 0, 1})
    ->Args({20, 0, 1})
    ->Unit(benchmark::kMillisecond);

void BM_HighwayOverlay(benchmark::State& state) {
  static const bool s_bBuilt = (BuildStore(), true);
  (void)s_bBuilt;
  const S32 nScale = static_cast<S32>(state.range(0));
  // 1: a waypoint moved a metre before each frame; 2: the boat (the view's centre) moved.
  const bool bChanged = state.range(1) == 1;
  const bool bBoatMoved = state.range(1) == 2;
  // 1: the tracks drawn as points (the style a new unit records them in), else as lines.
  const bool bPoints = state.range(2) == 1;
  H_DATABASE_bUpdateValueS32(FCID_SNCS, nScale, P_NORMAL);
  for (U16 k = 0; k < NAV_MAX_TRACKS; ++k) {
    T_NAV_vSetTrackVisibility(k, TRUE);
    T_NAV_bSetTrackStyle(k, bPoints ? 0 : TRACK_STYLE_ABSENT);
  }
  BITMAP* pFrame = G_BUFFERS_pCreateFullScreenBitmap();
  NAV_VIEW_INFO nvi{};
  nvi.pBitmap = pFrame;
  gr_InitGC(&nvi.GrContext, 800, 480, reinterpret_cast<U16*>(pFrame->pBuffer));
  gr_SetClipArea(&nvi.GrContext, 0, 0, 800, 480);
  nvi.ptBoatMM = nvi.ptCenterMM = s_ptCentre;
  gr_ResetRotationContext(&nvi.RotContext);
  nvi.nWindowWidth = 800;
  nvi.nWindowHeight = 480;
  nvi.nChartScale = nScale;
  T_CHART_vCalculateHighwayParameters(&nvi, 0, 799, BIRDS_EYE_VIEW_PRIORITY);
  COLOR* pPixels = reinterpret_cast<COLOR*>(pFrame->pBuffer);
  std::vector<COLOR> background(800 * 480, gCOLOR_pcolColorTable[96]);
  WAYPOINT moved = *T_NAV_pGetWaypoint(0);
  double dSeconds = 0.0;
  const U32 u32Draws = T_NAV_u32HighwayOverlayDraws();
  S32 nStep = 1;
  for (auto _ : state) {
    std::memcpy(pPixels, background.data(), kPageBytes);
    if (bChanged) {
      moved.pt.x += nStep;
      T_NAV_TWR_vSetWaypointEntry(0, &moved);
      nStep = -nStep;
    }
    if (bBoatMoved) {
      nvi.ptCenterMM.x += nStep;
      nvi.ptBoatMM = nvi.ptCenterMM;
      nStep = -nStep;
    }
    const auto t0 = std::chrono::steady_clock::now();
    T_NAV_vDrawHighwayOverlay(&nvi);
    benchmark::DoNotOptimize(pFrame->pBuffer);
    benchmark::ClobberMemory();
    dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double dDraws = T_NAV_u32HighwayOverlayDraws() - u32Draws;
  G_BUFFERS_vFreeFullScreenBitmap(pFrame);
  state.counters["x_memcpy"] = benchmark::Counter(dSeconds / s_dMemcpySeconds, benchmark::Counter::kAvgIterations);
  state.counters["ms_frame"] = benchmark::Counter(dSeconds * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["draws"] = benchmark::Counter(dDraws, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HighwayOverlay)
    ->ArgNames({"scale", "changed", "points"})
    ->Args({12, 0, 0})
    ->Args({16, 0, 0})
    ->Args({12, 1, 0})
    ->Args({16, 1, 0})
    ->Args({12, 2, 0})
    ->Args({16, 2, 0})
    ->Args({16, 2, 1})
    ->Args({17, 2, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
