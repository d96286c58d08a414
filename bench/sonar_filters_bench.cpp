// Gain pass, filters, noise cut-off, sharpening and bottom detector on a 33,000-sample
// return. Each benchmark's "ratio_to_memcpy" counter is its time per pass divided by the
// time of one memcpy of the return's 33,000 bytes (BM_ReturnMemcpy shows about 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "sonar/s_depth.h"
#include "sonar/s_filter.h"
#include "sonar/s_synthsim.h"
#include "sonar/s_tvg.h"
#include "sonar/s_water.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"

namespace {

constexpr U32 N = 33000;

struct Return {
  std::vector<U8> raw = std::vector<U8>(N), gained = std::vector<U8>(N), out = std::vector<U8>(N),
                  prev = std::vector<U8>(N);
  PING_DESCRIPTOR p{};
  Return() {
    p.Beam = 1;
    p.u32TransmitFrequencyHertz = 200000;
    p.u32SamplePeriodMicroSeconds = 26;
    p.u32NumberOfSamples = N;
    p.pu8RawSonarData = raw.data();
    p.pu8TvgdData = gained.data();
    SYNTH_RANDOM r{5};
    S_SYNTHSIM_fRenderScene(&p, 0, 3100, &r);
    S_TVG_ReverseTvgSonar(&p, raw.data(), raw.data());
    S_TVG_TvgRawSonar(&p, raw.data(), gained.data(), 5, TRUE, WATER_FRESH, 0);
  }
};

// Nanoseconds of one memcpy of the return, measured once.
double MemcpyNs() {
  static const double ns = [] {
    std::vector<U8> a(N, 1), b(N);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i) {
      std::memcpy(b.data(), a.data(), N);
      benchmark::DoNotOptimize(b.data());
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / 2000;
  }();
  return ns;
}

template <typename F>
void Run(benchmark::State& state, F f) {
  const double memcpyNs = MemcpyNs();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    f();
    benchmark::ClobberMemory();
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  const double perPass = state.iterations() > 0 ? ns / static_cast<double>(state.iterations()) : 0.0;
  state.counters["ratio_to_memcpy"] = benchmark::Counter(perPass / memcpyNs);
}

void BM_ReturnMemcpy(benchmark::State& state) {
  Return r;
  Run(state, [&] { std::memcpy(r.out.data(), r.raw.data(), N); });
}
void BM_GainPass(benchmark::State& state) {
  Return r;
  Run(state, [&] { S_TVG_TvgRawSonar(&r.p, r.raw.data(), r.out.data(), 5, TRUE, WATER_FRESH, 0); });
}
void BM_TwoPingFilter(benchmark::State& state) {
  Return r;
  Run(state, [&] { S_FILTER_v2of2Filter(N, r.raw.data(), r.prev.data(), r.out.data(), FALSE); });
}
void BM_ExponentialAverage(benchmark::State& state) {
  Return r;
  Run(state, [&] { S_FILTER_vGetExponentialAverageData(N, 1, r.raw.data(), r.out.data(), 3); });
}
// The filter stage with the damped noise cut-off, then the removal of what lies below it.
void BM_NoiseCutoff(benchmark::State& state) {
  Return r;
  std::vector<U8> prev(N), filtered(N), averaged(N);
  FILTER_STAGE_STATE st{};
  st.apu8PreviousRaw[1] = prev.data();
  st.pu8Filtered = filtered.data();
  st.pu8Averaged = averaged.data();
  FILTER_STAGE_SETTINGS set{};
  set.u32NoiseFilter = 50;
  set.u32StoredNoiseFilter = 50;
  set.u32CutoffFloor = 5;
  set.u32AveragingFactor = 3;
  set.bNoiseCutoff = TRUE;
  r.p.u8NoiseLevel = 20;
  r.p.u8PeakNoiseLevel = 60;
  Run(state, [&] {
    U32 u32Cutoff = 0;
    S_FILTER_vFilterStage(&set, &st, &r.p, &u32Cutoff);
    S_FILTER_vNoiseRemoval(N, filtered.data(), averaged.data(), r.out.data(), static_cast<U8>(u32Cutoff));
  });
}
// Noise removal and the two-ping filter in their one-pass form.
void BM_FilterAndNoiseRemoval(benchmark::State& state) {
  Return r;
  Run(state, [&] { S_FILTER_vFilterAndNoiseRemoval(N, r.raw.data(), r.out.data(), r.prev.data(), TRUE, 30); });
}
// The 3x3 sharpening of imaging rows, over the return's bytes cut into rows of 800.
void BM_Sharpening(benchmark::State& state) {
  Return r;
  constexpr U32 ROW = 800;
  std::vector<U8> ring(3 * ROW);
  S32 line = 0;
  Run(state, [&] {
    for (U32 at = 0; at < N; at += ROW) {
      const U32 n = std::min(ROW, N - at);
      S_FILTER_v2D_Flankview_Filter(n, r.gained.data() + at, r.out.data() + at, SHARP_FILTER_1M, &line, ring.data(),
                                    ROW);
    }
  });
}
void BM_BottomDetector(benchmark::State& state) {
  MUTEX_Init();
  H_DATABASE_vInit();
  Return r;
  U32 stamp = 0;
  Run(state, [&] {
    r.p.u32TimeStampMilliSeconds = stamp += 50;
    benchmark::DoNotOptimize(S_DEPTH_u32FindDepth(&r.p, 400, N * 26));
  });
}

}  // namespace

BENCHMARK(BM_ReturnMemcpy);
BENCHMARK(BM_GainPass);
BENCHMARK(BM_TwoPingFilter);
BENCHMARK(BM_ExponentialAverage);
BENCHMARK(BM_NoiseCutoff);
BENCHMARK(BM_FilterAndNoiseRemoval);
BENCHMARK(BM_Sharpening);
BENCHMARK(BM_BottomDetector);
