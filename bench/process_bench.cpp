// The processing task's pipeline on one return of 33,000 and of 2,048 samples (a 200 kHz
// return of the scene, live, with the two-ping filter, both gain passes, noise removal,
// bottom detection, fish scan, accumulation and the column hand-off). The "of_ping" counter
// is the time per return as a fraction of the ping's own duration (samples x 26 us); the
// benchmark library prints small fractions with SI prefixes ("500u" is 0.0005). Goal: below
// 0.1.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "sonar/s_synthsim.h"
#include "sonar/s_tvg.h"
#include "sonar/t_n_accumulator.h"
#include "sonar/t_n_pingpool.h"
#include "sonar/t_n_process.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"

namespace {

// The task layer, the data store and the descriptor pool, as the running program has them.
void SetUpOnce() {
  static const bool done = [] {
    InitTaskLayerAndDatabase();
    T_N_PING_vInitDescriptorPool();
    vInitializeAccumulators();
    H_DATABASE_bUpdateValueU32(FCID_SSSP, 5, 2);
    return true;
  }();
  (void)done;
}

void BM_ProcessReturn(benchmark::State& state) {
  SetUpOnce();
  const U32 n = static_cast<U32>(state.range(0));
  std::vector<U8> raw(n);
  PING_DESCRIPTOR scene{};
  scene.Beam = 1;
  scene.u32TransmitFrequencyHertz = 200000;
  scene.u32SamplePeriodMicroSeconds = 26;
  scene.u32NumberOfSamples = n;
  scene.pu8RawSonarData = raw.data();
  SYNTH_RANDOM r{5};
  // Scene time 20 s: bottom, fish and clutter in the first 2,048 samples as well.
  S_SYNTHSIM_fRenderScene(&scene, 199, 200, &r);
  S_TVG_ReverseTvgSonar(&scene, raw.data(), raw.data());

  for (auto _ : state) {
    PING_DESCRIPTOR* p = T_N_PING_pTakeDescriptor();
    U8* pRaw = p->pu8RawSonarData;
    U8* pTvg = p->pu8TvgdData;
    *p = scene;
    p->pu8RawSonarData = pRaw;
    p->pu8TvgdData = pTvg;
    p->u8TransmitCycles = 8;
    p->u8NoiseLevel = 6;
    p->u8PeakNoiseLevel = 14;
    p->u8Transducer = 1;
    std::memcpy(pRaw, raw.data(), n);
    T_N_PROCESS_vProcessPing(p);  // gives the descriptor back
    benchmark::ClobberMemory();
  }
  state.counters["of_ping"] = benchmark::Counter(static_cast<double>(state.iterations()) * n * 26e-6,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ProcessReturn)->Arg(33000)->Arg(2048);
