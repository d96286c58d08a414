// Fuzz target: sonar recording playback and listing. The first input byte is the number of
// index entries; that many 4-byte entries (as far as the input reaches) become "PVREV2.IDX"
// and the rest "PVREV2.SON". A few returns are played and the pair is listed. Every played
// return must be within the record limits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_env.h"
#include "sonar/s_coproc.h"
#include "sonar/s_sonrec.h"
#include "sonar/s_synthsim.h"
#include "system/lm_options.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  opt_noadc = TRUE;
  std::filesystem::create_directories(PLAT_sResolve("/usr/tessil/SONARSIM"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  if (size == 0) return 0;
  const size_t nIndex = std::min<size_t>(static_cast<size_t>(pData[0]) * 4, size - 1);
  FUZZ_vWrite("/usr/tessil/SONARSIM/PVREV2.IDX", pData + 1, nIndex);
  FUZZ_vWrite("/usr/tessil/SONARSIM/PVREV2.SON", pData + 1 + nIndex, size - 1 - nIndex);
  S_SYNTHSIM_vCloseRecording();
  std::vector<U8> raw(COPROC_MAX_SAMPLES);
  PING_DESCRIPTOR ping{};
  ping.pu8RawSonarData = raw.data();
  for (int i = 0; i < 8; ++i) {
    ping.u32NumberOfSamples = 0;
    ping.u32SamplePeriodMicroSeconds = 26;
    S_SYNTHSIM_fSynthesizeReturn(&ping);
    if (ping.u32NumberOfSamples > COPROC_MAX_SAMPLES) std::abort();
    if (ping.u32SamplePeriodMicroSeconds == 0 || ping.u32SamplePeriodMicroSeconds > SIM_MAX_SAMPLE_PERIOD_US)
      std::abort();
    if (ping.Beam != 0 && ping.Beam != 1 && ping.Beam != 4) std::abort();
  }
  S_SYNTHSIM_vCloseRecording();
  FILE* pSon = PLAT_fopen("/usr/tessil/SONARSIM/PVREV2.SON", "rb");
  FILE* pIdx = PLAT_fopen("/usr/tessil/SONARSIM/PVREV2.IDX", "rb");
  FILE* pOut = std::fopen("/dev/null", "w");
  S_SONREC_bDump(pSon, pIdx, pOut);
  for (FILE* p : {pSon, pIdx, pOut})
    if (p != nullptr) std::fclose(p);
  return 0;
}
