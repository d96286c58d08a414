// DD_UTIL_Memcpy of a whole 768,000-byte LCD page against the C library's memcpy.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

#include "drivers/dd_util.h"

namespace {

// Copies one page per iteration with each function, using the same sizes and fill, so the two
// bytes-per-second figures can be compared directly.
constexpr size_t s_nPage = 768000;

void BM_DdUtilMemcpyPage(benchmark::State& state) {
  // Both vectors are written when they are constructed, so first-touch page faults fall outside
  // the timed loop.
  std::vector<unsigned char> src(s_nPage, 0x5A), dst(s_nPage);
  for (auto _ : state) {
    DD_UTIL_Memcpy(dst.data(), src.data(), s_nPage);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s_nPage);
}

void BM_LibcMemcpyPage(benchmark::State& state) {
  std::vector<unsigned char> src(s_nPage, 0x5A), dst(s_nPage);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), s_nPage);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s_nPage);
}

}  // namespace

BENCHMARK(BM_DdUtilMemcpyPage);
BENCHMARK(BM_LibcMemcpyPage);
