// Transducer detection, run once by the start-up task before the ping task starts: it is then
// the only user of the sonar coprocessor and of its shared block.
#include "sonar/s_detect.h"

#include <algorithm>
#include <array>

#include "drivers/h_coproc.h"
#include "sonar/s_coproc.h"
#include "sonar/s_demultiplex.h"
#include "sonar/s_transducer.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/lm_options.h"

namespace {

// Counted in ninetieths of the 256-step level range: 32 gives a margin of 32 * 256 / 90 = 91 level
// steps.
constexpr U32 DEFAULT_MARGIN = 32;
constexpr int ATTEMPTS = 10;
constexpr int SUCCESSES_NEEDED = 6;
constexpr U32 THERMISTOR_MAXIMUM = 64767;
constexpr U32 TEST_SAMPLES = 32;
constexpr U32 TEST_NOISE_SAMPLES = 256;
constexpr U32 PRIO = 2;
constexpr std::array<FOURCHARID, 5> detect_fcids = {FCID_DET1, FCID_DET2, FCID_DET3, FCID_DET4, FCID_DET5};

U32 s_u32Mean(const U8* pu8, U32 n) {
  U32 u32Sum = 0;
  for (U32 i = 0; i < n; ++i) u32Sum += pu8[i];
  return n > 0 ? u32Sum / n : 0;
}

// The margin in level steps: 'SDET' x 256 / 90.
S32 s_s32Margin() {
  U32 u32Margin = 0;
  // Just the low byte counts, so a stored 256 is treated like 0 and replaced by the default.
  if (!H_DATABASE_bFetchU32(FCID_SDET, &u32Margin, nullptr, nullptr) || (u32Margin & 0xFF) == 0) {
    u32Margin = DEFAULT_MARGIN;
    H_DATABASE_bUpdateValueU32(FCID_SDET, u32Margin, PRIO);
  }
  // The byte means being compared differ by at most 255. A setting of 89 gives 253 steps, while 90
  // already gives 256, which no echo can reach.
  return static_cast<S32>(((u32Margin & 0xFF) * 256) / 90);
}

}  // namespace

BOOLEAN S_DETECT_bTransducerConnected(void) {
  static const char* const pcName = "S_DETECT_bTransducerConnected";
  H_COPROC_vInitialize();
  if (opt_fake_transducer) return FALSE;
  log_me("[%d]%s: in here", __LINE__, pcName);
  if (!S_TRANSDUCER_bIsDefaultTransducer()) {
    log_me("[%d]%s: transducer detected (not default)", __LINE__, pcName);
    return TRUE;
  }
  // Clears results of an earlier run, because an early return leaves the later entries unwritten.
  for (FOURCHARID id : detect_fcids) H_DATABASE_bUpdateValueU32(id, 0, PRIO);
  const S32 s32Delta = s_s32Margin();
  U8* pu8Block = gpu8NonCachedDataBlock;
  if (pu8Block == nullptr) return FALSE;

  // Empty the device, send the test ping and drop the return that was under way.
  H_COPROC_s32Transfer(pu8Block, H_COPROC_DATA_BLOCK_BYTES, RECEIVE_FROM_COPROC);
  // The command is built in the same block that receives returns, so it must come after the first
  // read and be sent before the next one overwrites it.
  S_COPROC_vBuildTransducerDetectPing(reinterpret_cast<MULTI_TX*>(pu8Block));
  H_COPROC_s32Transfer(pu8Block, COPROC_COMMAND_BYTES, SEND_TO_COPROC);
  H_COPROC_s32Transfer(pu8Block, H_COPROC_DATA_BLOCK_BYTES, RECEIVE_FROM_COPROC);

  std::array<U8, TEST_SAMPLES> au8SampleData{};
  std::array<U8, TEST_NOISE_SAMPLES> au8NoiseData{};
  int nSuccesses = 0;
  for (int i = 0; i < ATTEMPTS; ++i) {
    const S32 s32Got = H_COPROC_s32Transfer(pu8Block, H_COPROC_DATA_BLOCK_BYTES, RECEIVE_FROM_COPROC);
    U32 u32Thermistor = 0;
    // Checked on each attempt before the echo is judged. A failed fetch or a larger reading just
    // falls through to the echo test.
    if (H_DATABASE_bFetchU32(FCID_AD02, &u32Thermistor, nullptr, nullptr) && u32Thermistor <= THERMISTOR_MAXIMUM) {
      log_me("[%d]%s: transducer detected (thermister)", __LINE__, pcName);
      return TRUE;
    }
    TX_SEQUENCE echo{};
    const U8* pStart = nullptr;
    S_DEMULTIPLEX_bExtractTxSequence(pu8Block, &echo, &pStart);
    // Only frames that were read count; a short or failed read gives fewer (or no) levels.
    const U32 u32Frames = s32Got > static_cast<S32>(COPROC_RETURN_DATA_OFFSET)
                              ? (static_cast<U32>(s32Got) - COPROC_RETURN_DATA_OFFSET) / COPROC_FRAME_BYTES
                              : 0;
    // Noise frames come first in the return and take their share first. As m never exceeds
    // u32Frames, the subtraction for n cannot wrap: 270 frames with 256 of noise leave at most 14
    // for the echo.
    const U32 m = std::min<U32>({echo.u16NoiseSamples, TEST_NOISE_SAMPLES, u32Frames});
    const U32 n = std::min<U32>({echo.u16Samples, TEST_SAMPLES, u32Frames - m});
    S_DEMULTIPLEX_vGetExtractRxData(pStart, 0, static_cast<U16>(m), n, au8NoiseData.data(), au8SampleData.data());
    const S32 s32Noise = static_cast<S32>(s_u32Mean(au8NoiseData.data(), m));
    const S32 s32Energy = static_cast<S32>(s_u32Mean(au8SampleData.data(), n));
    // Converts back to the unit of the margin setting, truncating: a difference of 91 steps is
    // recorded as 31.
    const S32 s32Value = (s32Energy - s32Noise) * 90 / 256;
    if (i < static_cast<int>(detect_fcids.size()))
      H_DATABASE_bUpdateValueS32(detect_fcids[i], s32Value, PRIO);
    log_me("attempt #%d ping_energy %d noise measure %d calc value %d", i, static_cast<int>(s32Energy),
           static_cast<int>(s32Noise), static_cast<int>(s32Value));
    // The counter rises only when the margin is met, and the successes need not be consecutive.
    // The sixth ends the test, at the earliest on attempt index 5.
    if (s32Energy - s32Noise >= s32Delta && ++nSuccesses >= SUCCESSES_NEEDED) return TRUE;
  }
  return FALSE;
}
