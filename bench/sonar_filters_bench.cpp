// Gain pass, filters and bottom detector on a 33,000-sample return. Each benchmark's
// "x_memcpy" counter is its time as a multiple of one memcpy of the return's bytes
// (BM_ReturnMemcpy).
#include <benchmark/benchmark.h>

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
  for (auto _ : state) {
    f();
    benchmark::ClobberMemory();
  }
  state.counters["x_memcpy"] =
      benchmark::Counter(state.iterations() * MemcpyNs() * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
BENCHMARK(BM_BottomDetector);
