// Large icons drawn on every frame: the ice flasher's full-screen dial background, beside one
// page copy. The background is decoded once and then copied from the icon cache, so a frame's
// background costs about a page copy (the counter x_memcpy; it was about 70 when every frame
// decoded the icon pixel by pixel).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "graphics/g_bitmap.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"

namespace {

constexpr size_t kPageBytes = 800 * 480 * 2;

double PageMemcpySeconds() {
  std::vector<U8> src(kPageBytes, 0x5A), dst(kPageBytes);
  const int n = 200;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    std::memcpy(dst.data(), src.data(), kPageBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}

void BM_FlasherBackground(benchmark::State& state) {
  const ICON* pIcon = state.range(0) != 0 ? &Ice_Flasher_Full_Background : &Ice_Flasher_Half_Background;
  BITMAP* pPage = G_BUFFERS_pCreateBitmap(800, 480, nullptr, nullptr);
  const POINT origin = {0, 0};
  G_ICON_vPut(pPage, pIcon, &origin);  // the first frame decodes it
  const double memcpySeconds = PageMemcpySeconds();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    G_ICON_vPut(pPage, pIcon, &origin);
    benchmark::ClobberMemory();
  }
  const double frameSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / state.iterations();
  state.counters["x_memcpy"] = frameSeconds / memcpySeconds;
  G_BUFFERS_vFreeBitmap(pPage);
  state.SetLabel(state.range(0) != 0 ? "full dial" : "half dial");
}
BENCHMARK(BM_FlasherBackground)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The small icons of a full ice flasher frame (gain, palette, range mode, battery, chirp and
// cone).
void BM_FlasherSmallIcons(benchmark::State& state) {
  const ICON* const apIcons[] = {&Ice_Flasher_Gain_10,    &Ice_Flasher_Palette_3,         &Ice_Flasher_Range_Mode_Auto,
                                 &Ice_Flasher_Battery_60, &Ice_Flasher_CHIRP_Icon_Full_2, &Ice_Flasher_Cone_Angle_Wide};
  BITMAP* pPage = G_BUFFERS_pCreateBitmap(800, 480, nullptr, nullptr);
  const POINT at = {300, 200};
  for (auto _ : state) {
    for (const ICON* pIcon : apIcons) G_ICON_vPut(pPage, pIcon, &at);
    benchmark::ClobberMemory();
  }
  G_BUFFERS_vFreeBitmap(pPage);
}
BENCHMARK(BM_FlasherSmallIcons)->Unit(benchmark::kMicrosecond);

// A saved track's point icons in the highway view: many small translucent icons over the
// pane, as a redraw of a full store puts tens of thousands of them.
void BM_TrackpointIcons(benchmark::State& state) {
  const ICON* const apIcons[] = {&Wpt_Save1, &Wpt_Save4, &Wpt_Save8, &Wpt_Save11};
  BITMAP* pPage = G_BUFFERS_pCreateBitmap(800, 480, nullptr, nullptr);
  std::vector<POINT> at;
  for (S32 i = 0; i < 10000; ++i) at.push_back(POINT{(i * 7919) % 790, (i * 104729) % 470});
  for (auto _ : state) {
    for (size_t i = 0; i < at.size(); ++i) G_ICON_vPut(pPage, apIcons[i % 4], &at[i]);
    benchmark::ClobberMemory();
  }
  G_BUFFERS_vFreeBitmap(pPage);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * at.size()));
}
BENCHMARK(BM_TrackpointIcons)->Unit(benchmark::kMicrosecond);

}  // namespace
