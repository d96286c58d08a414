// Text engine speed under the non-domestic cache limits (3 faces, 1 size, 32 KB): measuring
// and drawing a readout in sizes 14, 32 and 62 with a warm cache, the first draw of a size
// that is not in the cache, a frame that alternates the three sizes, and the big-digits
// readout column with values that change every frame, and the chart's outlined data boxes
// (back to back, and 100 ms apart as the unit draws them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "graphics/g_bitmap.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "system/task_layer_env.h"

namespace {

constexpr const char* s_kReadout = "12.5 kts";

void s_vStart() {
  static const bool s_bStarted = [] {
    InitTaskLayerAndDatabase();
    return G_TRUETYPE_bInit() == TRUE;
  }();
  (void)s_bStarted;
}

double s_dThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Screen {
  BITMAP* p = G_BUFFERS_pCreateFullScreenBitmap();
  ~Screen() { G_BUFFERS_vFreeFullScreenBitmap(p); }
};

void BM_MeasureReadout(benchmark::State& state) {
  s_vStart();
  const FONT_DEF* f = &myriad_pro_fonts[0][state.range(0)];
  G_TRUETYPE_M_u32GetWidth(s_kReadout, f);
  for (auto _ : state) benchmark::DoNotOptimize(G_TRUETYPE_M_u32GetWidth(s_kReadout, f));
}
BENCHMARK(BM_MeasureReadout)->Arg(14)->Arg(32)->Arg(62);

void BM_DrawReadout(benchmark::State& state) {
  s_vStart();
  Screen s;
  const FONT_DEF* f = &myriad_pro_fonts[0][state.range(0)];
  POINT a{100, 200};
  G_TRUETYPE_M_vPut(s.p, s_kReadout, &a, 0xFFFF, f);
  for (auto _ : state) {
    a = POINT{100, 200};
    G_TRUETYPE_M_vPut(s.p, s_kReadout, &a, 0xFFFF, f);
  }
}
BENCHMARK(BM_DrawReadout)->Arg(14)->Arg(32)->Arg(62);

// Each draw uses the next of 120 sizes, so the size and its glyphs are not cached.
void BM_FirstDrawOfSize(benchmark::State& state) {
  s_vStart();
  Screen s;
  int n = 10;
  for (auto _ : state) {
    POINT a{100, 200};
    G_TRUETYPE_M_vPut(s.p, s_kReadout, &a, 0xFFFF, &myriad_pro_fonts[0][n]);
    n = n >= 129 ? 10 : n + 1;
  }
}
BENCHMARK(BM_FirstDrawOfSize);

// One frame: a readout in each of the three sizes, the cache keeping only one size.
void BM_FrameAlternatingSizes(benchmark::State& state) {
  s_vStart();
  Screen s;
  const FONT_DEF* fonts[3] = {&myriad_pro_fonts[0][14], &myriad_pro_fonts[0][32],
                              &myriad_pro_fonts[0][62]};
  for (auto _ : state) {
    for (const FONT_DEF* f : fonts) {
      POINT a{100, 200};
      G_TRUETYPE_M_vPut(s.p, s_kReadout, &a, 0xFFFF, f);
    }
  }
}
BENCHMARK(BM_FrameAlternatingSizes);

// The big-digits column of a sonar view: depth in size 133 with its unit, temperature and
// speed in size 62, labels in size 17; the values change every frame.
void BM_BigDigitsFrame(benchmark::State& state) {
  s_vStart();
  Screen s;
  static const char* const s_apDepth[] = {"12.5", "12.6", "12.8", "13.1", "12.9"};
  static const char* const s_apTemp[] = {"54.3", "54.4", "54.2"};
  size_t n = 0;
  for (auto _ : state) {
    POINT a{20, 250};
    G_TRUETYPE_M_vPut(s.p, s_apDepth[n % 5], &a, 0xFFFF, &myriad_pro_fonts[0][133]);
    G_TRUETYPE_M_vPut(s.p, "ft", &a, 0xFFFF, &myriad_pro_fonts[0][32]);
    a = POINT{20, 150};
    G_TRUETYPE_M_vPut(s.p, s_apTemp[n % 3], &a, 0xFFE0, &myriad_pro_fonts[0][62]);
    a = POINT{20, 60};
    G_TRUETYPE_M_vPut(s.p, s_apTemp[(n + 1) % 3], &a, 0x07FF, &myriad_pro_fonts[0][62]);
    for (const char* pLabel : {"Depth", "Water Temp", "Speed"}) {
      a = POINT{400, 100};
      G_TRUETYPE_M_vPut(s.p, pLabel, &a, 0xFFFF, &myriad_pro_fonts[1][17]);
    }
    ++n;
  }
}
BENCHMARK(BM_BigDigitsFrame);

// The chart's data boxes: clock, heading, speed and depth lines, each part drawn with a
// one-pixel outline over the picture, in the sizes the overlay uses; values as at rest.
// With apart_ms 0 the boxes are drawn back to back; with 100 they are drawn 100 ms apart, as
// the running unit draws its frames (the wait not timed), and the time is the thread's
// processor time of each draw (the median in median_us): what the same work costs when the
// processor did other things, or nothing, since the last frame.
void BM_OutlinedDataBoxes(benchmark::State& state) {
  s_vStart();
  Screen s;
  struct Part {
    const char* pText;
    int nSize;
    S32 x, y;
  };
  static const Part s_aParts[] = {
      {"10:42", 32, 10, 13},  {"AM", 21, 80, 13},    {"123", 44, 10, 53},  {"\xB0T", 21, 90, 53},
      {"5", 44, 10, 105},     {".2", 32, 35, 105},   {"kts", 21, 60, 105}, {"13", 62, 10, 157},
      {".5", 32, 60, 157},    {"m", 21, 85, 157},
  };
  const auto apart = std::chrono::milliseconds(state.range(0));
  auto draw = [&] {
    for (const Part& part : s_aParts) {
      POINT a{part.x, part.y};
      G_STRING_vPutWithOutline(s.p, 0xFFFF, &a, &myriad_pro_fonts[0][part.nSize], part.pText, 0x0000);
    }
  };
  draw();  // the strings' composed forms are made once
  std::vector<double> samples;
  for (auto _ : state) {
    if (apart.count() > 0) std::this_thread::sleep_for(apart);
    const double t0 = s_dThreadSeconds();
    draw();
    const double d = s_dThreadSeconds() - t0;
    samples.push_back(d);
    state.SetIterationTime(d);
  }
  std::sort(samples.begin(), samples.end());
  if (!samples.empty()) state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
}
BENCHMARK(BM_OutlinedDataBoxes)->ArgName("apart_ms")->Arg(0)->Arg(100)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace
