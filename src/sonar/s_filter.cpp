// Return filters of the sonar engine. The two-ping, average, noise and filter-stage operations
// run on the processing task (the average rows are its state); the sharpening filter runs on
// whichever task draws imaging columns, with its state in the caller's buffers.
#include "sonar/s_filter.h"

#include <algorithm>
#include <cstring>

namespace {

// One row per beam, so the history of one beam never leaks into another. The rows keep their
// content between calls until the init function clears them.
U8 s_au8ExponentialAverageData[FILTER_AVERAGE_BEAMS][FILTER_AVERAGE_SAMPLES];

constexpr U32 SHARPEN_MAX_SAMPLES = 800;
constexpr U32 SHARPEN_SHIFT = 2;
constexpr U8 HIGH_NOISE_LEVEL = 165;
constexpr U32 HIGH_NOISE_FILTER = 100;
constexpr float MAX_CUTOFF_STEP = 20.0f;

// The 25 % rule: a sample may rise at most a quarter above the previous ping's.
inline U8 s_u8TwoPing(U8 u8In, U8 u8Prev) {
  // A sample over the limit is replaced by the previous value, not by the limit. With a previous
  // 100 the limit is 125: 124 passes, 125 gives 100. After a previous 0 the result is 0, so a new
  // echo shows from its second ping on.
  return static_cast<U32>(u8In) < ((static_cast<U32>(u8Prev) * 5) >> 2) ? u8In : u8Prev;
}

const S32* s_pKernel(FILTER_TYPE e) {
  switch (e) {
    case SHARP_FILTER_1L: return sharpFilter1_low;
    case SHARP_FILTER_1M: return sharpFilter1_med;
    case SHARP_FILTER_1H: return sharpFilter1_high;
    default: return nullptr;
  }
}

}  // namespace

// The weights of each kernel add up to 4, which the shift of 2 divides out again, so flat areas
// keep their level. A changed kernel must keep that sum.
const S32 sharpFilter1_low[9] = {0, -1, 0, -1, 8, -1, 0, -1, 0};
const S32 sharpFilter1_med[9] = {0, -2, 0, -2, 12, -2, 0, -2, 0};
const S32 sharpFilter1_high[9] = {0, -3, 0, -3, 16, -3, 0, -3, 0};

void S_FILTER_v2of2Filter(U32 n, const U8* pu8Input, U8* pu8PrevInput, U8* pu8Output, BOOLEAN bMinFilter) {
  if (bMinFilter) {
    for (U32 i = 0; i < n; ++i) {
      // Read before either buffer is written, so the output may be the input buffer itself.
      const U8 u8In = pu8Input[i];
      pu8Output[i] = std::min(u8In, pu8PrevInput[i]);
      pu8PrevInput[i] = u8In;
    }
    return;
  }
  for (U32 i = 0; i < n; ++i) {
    const U8 u8In = pu8Input[i];
    pu8Output[i] = s_u8TwoPing(u8In, pu8PrevInput[i]);
    pu8PrevInput[i] = u8In;
  }
}

void S_FILTER_vInitExponentialAverageData(void) { std::memset(s_au8ExponentialAverageData, 0, sizeof s_au8ExponentialAverageData); }

void S_FILTER_vGetExponentialAverageData(U32 n, BEAM Beam, const U8* pu8Raw, U8* pu8Out, U8 u8Factor) {
  // Returns without touching pu8Out, which then still holds its earlier content.
  if (pu8Raw == nullptr || pu8Out == nullptr || u8Factor <= 1 || n == 0 || Beam >= FILTER_AVERAGE_BEAMS) return;
  U8* pu8Avg = s_au8ExponentialAverageData[Beam];
  n = std::min(n, FILTER_AVERAGE_SAMPLES);
  const U32 f = u8Factor;
  for (U32 i = 0; i < n; ++i) {
    // Both divisions truncate, so the sum stays within 255 and raw values below the factor add
    // nothing. With factor 4, an average of 100 and a raw 200 give 75 + 50 = 125.
    const U8 u8 = static_cast<U8>((f - 1) * pu8Avg[i] / f + pu8Raw[i] / f);
    pu8Avg[i] = u8;
    pu8Out[i] = u8;
  }
}

void S_FILTER_vNoiseRemoval(U32 n, const U8* pu8NoiseIn, const U8* pu8FilterIn, U8* pu8FilterOut, U8 u8NoiseLevel) {
  for (U32 i = 0; i < n; ++i) pu8FilterOut[i] = pu8NoiseIn[i] < u8NoiseLevel ? 0 : pu8FilterIn[i];
}

void S_FILTER_vFilterAndNoiseRemoval(U32 n, const U8* pu8Raw, U8* pu8Filtered, U8* pu8PreviousRaw,
                                     BOOLEAN b2Of2FilterActive, U8 u8Background) {
  for (U32 i = 0; i < n; ++i) {
    // The zeroed value is also what the next ping is compared with. With the two-ping step on, a
    // sample must therefore reach the background level in two pings running before it shows.
    const U8 u8Raw = pu8Raw[i] < u8Background ? 0 : pu8Raw[i];
    if (b2Of2FilterActive) {
      pu8Filtered[i] = u8Raw == 0 ? 0 : s_u8TwoPing(u8Raw, pu8PreviousRaw[i]);
    } else {
      pu8Filtered[i] = u8Raw;
    }
    pu8PreviousRaw[i] = u8Raw;
  }
}

void S_FILTER_v2D_Flankview_Filter(U32 n, U8* pu8In, U8* pu8Out, FILTER_TYPE eFilter, S32* ps32Line, U8* pu8Buffer,
                                   U32 u32PixelsInRow) {
  if (eFilter > SHARP_FILTER_1H) return;
  const S32* pKernel = s_pKernel(eFilter);
  const S32 s32Line = ps32Line != nullptr ? *ps32Line : -1;
  if (pKernel == nullptr || s32Line < 0 || s32Line > 2 || n > SHARPEN_MAX_SAMPLES || pu8Buffer == nullptr ||
      n > u32PixelsInRow) {
    if (pu8In != pu8Out) std::memmove(pu8Out, pu8In, std::min(n, SHARPEN_MAX_SAMPLES));
    return;
  }
  U8* pNewest = pu8Buffer + static_cast<U32>(s32Line) * u32PixelsInRow;
  const U8* pMiddle = pu8Buffer + static_cast<U32>((s32Line + 2) % 3) * u32PixelsInRow;
  const U8* pOldest = pu8Buffer + static_cast<U32>((s32Line + 1) % 3) * u32PixelsInRow;
  // The input is saved in the ring before any output is written, and the kernel reads only the
  // ring, so pu8Out may equal pu8In.
  std::memcpy(pNewest, pu8In, n);
  const U8* apRows[3] = {pOldest, pMiddle, pNewest};
  for (U32 x = 1; x + 1 < n; ++x) {
    S32 v = 0;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) v += pKernel[3 * r + c] * apRows[r][x + c - 1];
    // Negative sums are cut to 0 before the shift. With the medium kernel, a centre of 100 among
    // neighbours of 80 gives (1200 - 640) >> 2 = 140.
    pu8Out[x] = v < 0 ? 0 : static_cast<U8>(std::min<S32>(v >> SHARPEN_SHIFT, 255));
  }
  // The outer samples lack a neighbour on one side and are taken unsharpened from the middle row,
  // to match the row being output.
  if (n > 0) pu8Out[0] = pMiddle[0];
  if (n > 1) pu8Out[n - 1] = pMiddle[n - 1];
  *ps32Line = (s32Line + 1) % 3;
}

void S_FILTER_vFilterStage(const FILTER_STAGE_SETTINGS* s, FILTER_STAGE_STATE* st, PING_DESCRIPTOR* p,
                           U32* pu32NoiseCutoff) {
  const BEAM b = std::min<BEAM>(p->Beam, FILTER_AVERAGE_BEAMS - 1);
  const U32 n = std::min(p->u32NumberOfSamples, FILTER_AVERAGE_SAMPLES);
  U32 u32NF = s->u32NoiseFilter;
  // The raised value also counts in the test further down, so a noisy return gets the two-ping
  // filter even when both settings are 0.
  if (p->u8NoiseLevel >= HIGH_NOISE_LEVEL) u32NF = std::max(u32NF, HIGH_NOISE_FILTER);

  if (s->bNoiseCutoff && pu32NoiseCutoff != nullptr) {
    if (u32NF == 0) {
      st->afDampedCutoff[b] = 0.0f;
      *pu32NoiseCutoff = s->u32CutoffFloor;
    } else {
      const S32 s32Spread = static_cast<S32>(p->u8PeakNoiseLevel) - static_cast<S32>(p->u8NoiseLevel);
      const S32 s32Target = static_cast<S32>(p->u8NoiseLevel + s32Spread * 0.02f * static_cast<float>(u32NF));
      // Cut to a whole number, so a target less than one step away leaves the cut-off where it is.
      float fStep = static_cast<float>(static_cast<S32>(static_cast<float>(s32Target) - st->afDampedCutoff[b]));
      if (fStep >= 21.0f) fStep = MAX_CUTOFF_STEP;
      float fFactor;
      // Rises quickly and falls slowly: a step of 20 with a spread of 20 and filter 100 adds 12,
      // while a step of -50 takes off just 2.
      if (fStep > 0.0f) fFactor = s32Spread <= 20 ? (u32NF == 125 ? 0.9f : 0.6f) : 0.15f;
      else fFactor = 0.04f;
      st->afDampedCutoff[b] += fStep * fFactor;
      const S32 s32Cutoff = static_cast<S32>(st->afDampedCutoff[b]);
      *pu32NoiseCutoff = static_cast<U32>(std::max<S32>(s32Cutoff, static_cast<S32>(s->u32CutoffFloor)));
    }
  }

  U8* pu8Prev = st->apu8PreviousRaw[b];
  if (u32NF == 0 && s->u32StoredNoiseFilter == 0) {
    st->bExpAverageSelect = FALSE;
    std::memcpy(st->pu8Filtered, p->pu8RawSonarData, n);
    // The previous return is kept up to date while the filter is off, so that switching it on
    // compares with the latest ping and not an old one.
    if (pu8Prev != nullptr) std::memcpy(pu8Prev, p->pu8RawSonarData, n);
  } else {
    if (b <= BEAM_HIGH_FREQUENCY) st->bExpAverageSelect = TRUE;
    if (pu8Prev != nullptr) {
      S_FILTER_v2of2Filter(n, p->pu8RawSonarData, pu8Prev, st->pu8Filtered, s->bMinFilter);
    } else {
      std::memcpy(st->pu8Filtered, p->pu8RawSonarData, n);
    }
  }
  // Runs whatever bExpAverageSelect says, which keeps the average row current while the average is
  // switched off. The factor is capped before the cast, as 256 would otherwise become 0.
  if (b <= BEAM_HIGH_FREQUENCY && st->pu8Averaged != nullptr)
    S_FILTER_vGetExponentialAverageData(n, b, st->pu8Filtered, st->pu8Averaged,
                                        static_cast<U8>(std::min<U32>(s->u32AveragingFactor, 255)));
}
