// Raster library speed: whole-screen fill and copy against memset and memcpy, blended
// spans, a rounded filled box, a turned 64 x 64 RGBA icon and the start-up picture with
// both blend conventions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/g_box.h"
#include "graphics/g_icons.h"
#include "graphics/g_image32.h"
#include "graphics/g_line.h"

namespace {

// Measures drawing calls on off-screen pages of 800 x 480 pixels. Each benchmark creates its own
// pair of pages through this holder, which frees them when the function ends, so allocation stays
// outside the timed loop. The fill and copy benchmarks report bytes per second over the same page
// size as the plain memset and memcpy ones, which makes their figures directly comparable. Those
// that take an argument use it to choose between two drawing functions for the same shape or
// picture.
struct Screens {
  BITMAP* a = G_BUFFERS_pCreateFullScreenBitmap();
  BITMAP* b = G_BUFFERS_pCreateFullScreenBitmap();
  ~Screens() {
    G_BUFFERS_vFreeFullScreenBitmap(a);
    G_BUFFERS_vFreeFullScreenBitmap(b);
  }
};

// Two bytes per pixel, 768,000 bytes in all.
constexpr size_t s_kPageBytes = 800 * 480 * 2;

void BM_FillScreen(benchmark::State& state) {
  Screens s;
  COLOR c = 0;
  for (auto _ : state) {
    G_BMP_vSet(s.a, ++c);
    // Makes the compiler assume the page is read here, so it cannot drop the writes as unused.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s_kPageBytes);
}
BENCHMARK(BM_FillScreen);

// A filled box over the whole screen, as a pane's background fill draws it.
void BM_FilledBoxScreen(benchmark::State& state) {
  Screens s;
  COLOR c = 0;
  const POINT a{0, 0};
  for (auto _ : state) {
    G_BOX_vDrawFilled(s.a, ++c, &a, 800, 480);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s_kPageBytes);
}
BENCHMARK(BM_FilledBoxScreen);

void BM_Memset(benchmark::State& state) {
  Screens s;
  int c = 0;
  for (auto _ : state) {
    // memset keeps just the low byte of c, so the pattern repeats after 256 passes; the int itself
    // may grow beyond that.
    std::memset(s.a->pBuffer, ++c, s_kPageBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s_kPageBytes);
}
BENCHMARK(BM_Memset);

void BM_CopyPage(benchmark::State& state) {
  Screens s;
  G_BMP_vSet(s.a, 0x1234);
  for (auto _ : state) {
    G_BMP_vCopyRegion(s.a, s.b, 0, 0, 800);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s_kPageBytes);
}
BENCHMARK(BM_CopyPage);

void BM_Memcpy(benchmark::State& state) {
  Screens s;
  G_BMP_vSet(s.a, 0x1234);
  for (auto _ : state) {
    std::memcpy(s.b->pBuffer, s.a->pBuffer, s_kPageBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s_kPageBytes);
}
BENCHMARK(BM_Memcpy);

void BM_BlendedSpan800(benchmark::State& state) {
  Screens s;
  G_BMP_vSet(s.a, 0x1234);
  // Both ends count, so x from 0 to 799 is the 800 pixels reported as items.
  const POINT a{0, 100}, b{799, 100};
  for (auto _ : state) {
    G_LINE_vDrawAlpha(s.a, 0xFFFF, &a, &b, 128);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 800);
}
BENCHMARK(BM_BlendedSpan800);

void BM_RoundedFilledBox300x200(benchmark::State& state) {
  Screens s;
  const POINT at{100, 100};
  // Argument 0 draws the opaque box, 1 the blended one with alpha 96.
  const bool bAlpha = state.range(0) != 0;
  for (auto _ : state) {
    if (bAlpha)
      G_BOX_vDrawRoundedFilledAlpha(s.a, 0x07E0, &at, 300, 200, 10, 96);
    else
      G_BOX_vDrawRoundedFilled(s.a, 0x07E0, &at, 300, 200, 10);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RoundedFilledBox300x200)->Arg(0)->Arg(1);

void BM_RotatedIcon64(benchmark::State& state) {
  Screens s;
  std::vector<U8> px;
  // The factor 4 spreads 0 to 63 over 0 to 252, which still fits a byte. The fourth byte
  // alternates like a chessboard: pixel (0,0) gets 200 and pixel (1,0) gets 255, so neighbours
  // differ in alpha.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) px.insert(px.end(), {U8(x * 4), U8(y * 4), 128, U8((x + y) % 2 ? 255 : 200)});
  // Points into px without copying, so px must stay alive and unchanged while the loop runs.
  const IMAGE32 img{px.data(), nullptr, 64, 64, 0};
  const POINT anchor{400, 240}, centre{32, 32};
  double angle = 0;
  for (auto _ : state) {
    // The angle grows with every draw, so the figure is an average over many angles and not the
    // cost of one.
    G_IMAGE32_vPutRotated(s.a, &img, &anchor, &centre, angle += 0.01);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RotatedIcon64);

void BM_StartupPicture(benchmark::State& state) {
  Screens s;
  const POINT at{0, 0};
  // Wraps the pixels of the start-up icon a second time, so that both functions draw from the same
  // data; argument 1 selects G_IMAGE32_vPutOld.
  const IMAGE32 img{StartupSplash_icon.pBitmap, nullptr, 800, 480, 0};
  const bool bOld = state.range(0) != 0;
  for (auto _ : state) {
    if (bOld)
      G_IMAGE32_vPutOld(s.a, &StartupSplash_icon, &at);
    else
      G_IMAGE32_vPut(s.a, &img, &at);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StartupPicture)->Arg(0)->Arg(1);

}  // namespace
