// Candidate list, minimum slopes, anti-log tables and detection thresholds of the bottom
// detector and fish identification (processing task; the builders keep no state).
#include "sonar/s_threshold.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sonar/s_depth.h"

namespace {

constexpr U32 WINDOW_VALUES = 31;  // values of one window statistic
constexpr U32 PERCENTILE_K = 12;   // the 13th smallest of 31
// Lower bound of the points taken along both curves. The near-field line of the 2018b curve is
// drawn later and may go below it.
constexpr U8 THRESHOLD_FLOOR = 10;
constexpr U32 THRESHOLD_ENTRIES = 33000;
constexpr U32 BASIC_PERIOD_US = 26;

std::array<U32, 256> s_MakeAmplitude() {
  std::array<U32, 256> t{};
  // Every 17 levels double the amplitude: level 17 gives 32, level 34 gives 64.
  for (U32 i = 0; i < 256; ++i) t[i] = static_cast<U32>(std::llround(std::pow(2.0, 4.0 + i / 17.0)));
  return t;
}

std::array<U32, 256> s_MakePower() {
  std::array<U32, 256> t{};
  // 17 levels multiply the power by 10^0.6, about 4, which matches the doubled amplitude squared;
  // level 17 gives 17.
  for (U32 i = 0; i < 256; ++i)
    t[i] = static_cast<U32>(std::llround(4294967295.0 * std::pow(10.0, 0.6 * i / 17.0 - 9.0)));
  return t;
}

// The criterion is read at each comparison, so a list stays sorted only if the setting does not
// change between insertions.
U64 s_u64Order(const TARGETCANDIDATE& c) { return S_DEPTH_bEnergyCriteria() ? c.u64Energy : c.u64EnergyTotal; }

U8 s_u8Clamp(S32 v) { return static_cast<U8>(std::clamp(v, 0, 255)); }

// The 13th smallest of 31 values taken at step from pData[from] (zeros past the end).
U8 s_u8WindowValue(const U8* pData, S32 s32Length, S32 s32From, S32 s32Step) {
  // The selection reorders its input, so it works on this copy. Once 13 or more of the 31 values
  // lie past the end, the result is 0 and the callers' floor applies.
  U8 au8[WINDOW_VALUES];
  const S32 s32Left = std::max(s32Length - s32From, 0);
  S_DEPTH_vMemCopyWithStep(au8, pData + std::min(s32From, s32Length), s32Left, WINDOW_VALUES, s32Step);
  return S_DEPTH_u8GetKthSmallest(au8, WINDOW_VALUES, PERCENTILE_K);
}

// Straight line in 16.16 fixed point over the entries strictly between two points.
void s_vInterpolate(U8* thr, S32 s32From, S32 s32To) {
  // Neighbouring points have nothing between them, and equal points would divide by zero below.
  if (s32To - s32From < 2) return;
  // From 20 to 30 over 20 entries the slope is 32768, so entry 5 gets 20 + (163840 >> 16) = 22.
  const S32 s32Slope = ((static_cast<S32>(thr[s32To]) - thr[s32From]) * 65536) / (s32To - s32From);
  for (S32 j = 1; j < s32To - s32From; ++j) thr[s32From + j] = s_u8Clamp(thr[s32From] + ((j * s32Slope) >> 16));
}

void s_vAddSaturating(U8* thr, U32 n, U8 u8Add) {
  for (U32 i = 0; i < n; ++i) thr[i] = static_cast<U8>(std::min<U32>(thr[i] + u8Add, 255));
}

}  // namespace

const std::array<U32, 256> PU32_ANTI_LOG_TABLE_AMP = s_MakeAmplitude();
const std::array<U32, 256> g_pu32AntiLogTable = s_MakePower();
const SLOPETESTVALUE g_BottomSlopeTestValues[4] = {{5, 240}, {4, 800}, {3, 2240}, {2, 0xFFFFFFFFu}};

void S_DEPTH_vAddCandidateToList(TARGETCANDIDATE* pList, U32* pu32Count, const TARGETCANDIDATE* pCandidate,
                                 const U32 u32Size) {
  const U32 u32Count = std::min(*pu32Count, u32Size);
  const U64 u64New = s_u64Order(*pCandidate);
  U32 p = 0;
  while (p < u32Count && s_u64Order(pList[p]) > u64New) ++p;
  // Covers a full list of stronger entries and also a size of 0, for which u32Size - 1 below would
  // wrap.
  if (p >= u32Size) return;
  // In a full list the shift starts at the last slot and overwrites the weakest entry; otherwise
  // it opens one new slot at the end.
  const U32 u32Last = std::min(u32Count, u32Size - 1);
  for (U32 i = u32Last; i > p; --i) pList[i] = pList[i - 1];
  pList[p] = *pCandidate;
  if (u32Count < u32Size) *pu32Count = u32Count + 1;
}

U8 S_DEPTH_u8GetMinimumSlopeValue(U32* pu32Next, const U32 u32Sample, const SLOPETESTVALUE* pTable,
                                  const U32 u32Period) {
  // Table rows count samples of 26 us. At a period of 52 us, sample 200 becomes 400 and falls in
  // the row valid until 800.
  const U32 u32Basic = u32Period == BASIC_PERIOD_US
                           ? u32Sample
                           : static_cast<U32>(static_cast<U64>(u32Sample) * u32Period / BASIC_PERIOD_US);
  // The search has no bound of its own: the table must end with an all-ones row.
  const SLOPETESTVALUE* pRow = pTable;
  while (pRow->u32ValidUntilSample < u32Basic) ++pRow;
  // A period of 0 must take this branch, because the other one divides by it.
  if (u32Period == BASIC_PERIOD_US || u32Period == 0) {
    *pu32Next = pRow->u32ValidUntilSample + 1;
  } else {
    const U64 u64Next = (static_cast<U64>(pRow->u32ValidUntilSample) * BASIC_PERIOD_US + u32Period - 1) / u32Period + 1;
    *pu32Next = static_cast<U32>(std::min<U64>(u64Next, 0xFFFFFFFFu));
  }
  return pRow->u8MinimumSlope;
}

void S_DEPTH_vMemCopyWithStep(U8* pu8Out, const U8* pu8In, S32 s32InLength, S32 s32OutLength, S32 s32Step) {
  for (S32 k = 0; k < s32OutLength; ++k) {
    // 64 bits keep the product of index and step from overflowing.
    const S64 s64At = static_cast<S64>(k) * s32Step;
    pu8Out[k] = s64At < s32InLength ? pu8In[s64At] : 0;
  }
}

U8 S_DEPTH_u8GetKthSmallest(U8* a, U32 u32Length, U32 k) {
  if (u32Length == 0) return 0;
  // A rank past the end selects the largest value.
  k = std::min(k, u32Length - 1);
  S32 l = 0, m = static_cast<S32>(u32Length) - 1;
  while (l < m) {
    // Partition around the value now at k, then continue only in the part that still contains k.
    // When the bounds meet, a[k] is in its sorted place.
    const U8 x = a[k];
    S32 i = l, j = m;
    do {
      while (a[i] < x) ++i;
      while (x < a[j]) --j;
      if (i <= j) {
        std::swap(a[i], a[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j < static_cast<S32>(k)) l = i;
    if (static_cast<S32>(k) < i) m = j;
  }
  return a[k];
}

// The samples in pData shape the curve; the raw samples of pPing only decide how far the
// near-field line is lowered.
void S_DEPTH_vMedianThresholdDepthDep2018b(PING_DESCRIPTOR* pPing, U8* thr, const U8* pData) {
  const S32 N = static_cast<S32>(std::min(pPing->u32NumberOfSamples, THRESHOLD_ENTRIES));
  // 1. The base level of the near field.
  const U8 u8Base = std::max(s_u8WindowValue(pData, N, 0, 10), THRESHOLD_FLOOR);
  // Entries 0 to 120 are filled whatever the sample count, so the first interpolation has its
  // start point at 120.
  std::memset(thr, u8Base, 121);
  // 2. Points along the return, sampled more sparsely with depth.
  S32 ti = 140, prev = 120, spacing = 20, step = 10, half = 120, wlen = 250;
  // Value 12 of a window lies exactly at ti, as half is 12 steps. The limit N - half keeps at
  // least 25 of the 31 values inside the return, so at most 6 are padding zeros.
  while (ti < N - half && ti < static_cast<S32>(THRESHOLD_ENTRIES)) {
    thr[ti] = std::max(s_u8WindowValue(pData, N, ti - half, step), THRESHOLD_FLOOR);
    s_vInterpolate(thr, prev, ti);
    // Spacing and window width are frozen for the deeper half of the return.
    if (ti < N / 2) {
      // The spacing grows from 20 at entry 140 to 50 at entry 500 and stays there.
      if (spacing != 50) spacing = std::min(50, (30 * (ti - 120) - 600) / 360 + 20);
      if (ti <= 500) {
        // The step grows from 10 at entry 140 to 30 at entry 500; the next branch continues from
        // 30 up to 69 at entry 1499.
        step = (20 * (ti - 120) - 400) / 360 + 10;
        half = 12 * step;
        wlen = 25 * step;
      } else if (ti <= 1499) {
        step = (ti - 500) / 25 + 30;
        half = 12 * step;
        wlen = 25 * step;
      }
    }
    prev = ti;
    ti += spacing;
  }
  // 3. The tail keeps the last point (the near-field line below reads entry 200).
  const U8 u8Tail = std::max(thr[prev], THRESHOLD_FLOOR);
  // At least 201 entries are written, even for a short return, so that entry 200 is defined.
  const S32 s32End = std::min(std::max(N, 201), static_cast<S32>(THRESHOLD_ENTRIES));
  for (S32 i = prev + 1; i < s32End; ++i) thr[i] = u8Tail;
  // 4. Lift by the data's deviation from the curve.
  U64 u64Abs = 0, u64Above = 0;
  U32 u32Above = 0;
  for (S32 i = 120; i < N - half; ++i) {
    const S32 d = static_cast<S32>(pData[i]) - thr[i];
    u64Abs += static_cast<U64>(std::abs(d));
    if (d > 0) {
      u64Above += static_cast<U64>(d);
      ++u32Above;
    }
  }
  // A return no longer than one window is not lifted. Otherwise the lift is the mean excess of the
  // samples above the curve, so excesses of 4 and 8 lift it by 6; the mean absolute deviation
  // serves when no sample lies above.
  if (N > wlen) {
    U64 u64Dev = 0;
    if (u32Above > 0) u64Dev = u64Above / u32Above;
    else if (N - half - 120 > 0) u64Dev = u64Abs / static_cast<U64>(N - half - 120);
    s_vAddSaturating(thr, static_cast<U32>(N), static_cast<U8>(u64Dev));
  }
  // 5. The near field: a line from below the base level towards entry 200.
  U32 u32Saturated = 0;
  for (S32 i = 30; i < std::min(N, 200) && u32Saturated <= 10; ++i) u32Saturated += pPing->pu8RawSonarData[i] == 255;
  const S32 s32Start = std::max(static_cast<S32>(thr[0]) - (u32Saturated > 10 ? 30 : 15), 0);
  const S32 s32Slope = ((static_cast<S32>(thr[200]) - s32Start) * 65536) / 200;
  // The line aims at entry 200 but replaces only the first 150. With a start of 25 and 60 at entry
  // 200, entry 100 becomes 42.
  for (S32 k = 0; k < 150; ++k) thr[k] = s_u8Clamp(s32Start + ((k * s32Slope) >> 16));
}

void S_DEPTH_vMedianThreshold(PING_DESCRIPTOR* pPing, U8* thr, const U8* pData) {
  const S32 N = static_cast<S32>(std::min(pPing->u32NumberOfSamples, THRESHOLD_ENTRIES));
  // A return of 2,000 samples uses step 30, a point every 50 entries and a half width of 360.
  const S32 step = N > 850 ? 30 : 10, spacing = N > 850 ? 50 : 20;
  const S32 half = 12 * step;
  const BOOLEAN bScaled = pPing->u8Transducer == 8;
  auto value = [&](S32 s32From) {
    U8 v = s_u8WindowValue(pData, N, s32From, step);
    // Scaled before the floor is applied, so a point still cannot fall below 10.
    if (bScaled) v = static_cast<U8>(v * 0.5882353f);
    return std::max(v, THRESHOLD_FLOOR);
  };
  const U8 u8Base = value(0);
  std::memset(thr, u8Base, static_cast<size_t>(std::min(half + 1, static_cast<S32>(THRESHOLD_ENTRIES))));
  S32 prev = half;
  // The window starts at start, and its value 12 lies at start + half, where the point is stored.
  for (S32 start = 1; start < N - half; start += spacing) {
    const S32 at = start + half;
    if (at >= static_cast<S32>(THRESHOLD_ENTRIES)) break;
    thr[at] = value(start);
    s_vInterpolate(thr, prev, at);
    prev = at;
  }
  const U8 u8Tail = std::max(thr[prev], THRESHOLD_FLOOR);
  for (S32 i = prev + 1; i < N; ++i) thr[i] = u8Tail;
  U64 u64Abs = 0;
  S32 s32Count = 0;
  // The mean deviation covers the entries up to the last point; the tail is left out of the mean
  // but is lifted with the rest.
  for (S32 i = 0; i <= std::min(prev, N - 1); ++i, ++s32Count) u64Abs += static_cast<U64>(std::abs(pData[i] - thr[i]));
  if (s32Count > 0 && N > 0) s_vAddSaturating(thr, static_cast<U32>(N), static_cast<U8>(u64Abs / static_cast<U64>(s32Count)));
}
