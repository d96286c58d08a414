// Bottom detector (processing task). All state is file-static, one slot per beam.
#include "sonar/s_depth.h"

#include <algorithm>
#include <cstring>

#include "sonar/s_depthalgorithms.h"
#include "sonar/s_threshold.h"
#include "sonar/s_tracker2d.h"
#include "sonar/s_water.h"
#include "system/fourcharid.h"
#include "system/h_database.h"

namespace {

// Finds the bottom in one return and gives its two-way time in microseconds, 0 for none. A return
// first feeds the beam's running average, then gets a threshold, either a curve or one level,
// against which the scan collects runs of strong echo as candidates. The beam's tracker chooses
// among them, and the chosen sample goes into a short history whose time-weighted mean is the
// result. Trackers, averages and history carry over from ping to ping until a reset, while the
// threshold buffer is shared by the beams and refilled before each scan, so calls must not
// overlap.
constexpr U32 BEAMS = 5;
constexpr U32 MAX_SAMPLES = 33000;
constexpr U32 HISTORY_SLOTS = 5;
constexpr U32 HISTORY_SPAN_MS = 500;
constexpr U32 CURVE_MIN_SAMPLES = 300;
constexpr U32 SHORT_RETURN = 1499;
constexpr U32 MAX_CROSSINGS = 45;

BottomTracker2018 s_aTracker2018[BEAMS];
BOTTOMTRACKER s_aTrackerImaging[BEAMS];
bool s_bTrackersReady = false;

U8 s_au8ExpAveragedData[3][MAX_SAMPLES];
bool s_abAverageReady[3] = {};
U32 s_au32AverageCount[3] = {};

// In curve mode entry i belongs to sample i; otherwise entry 0 is the level for the whole return
// and the rest is not read.
U8 s_au8Threshold[MAX_SAMPLES];

struct HistorySlot {
  U32 u32Index;
  U32 u32StampMs;
};
HistorySlot s_aHistory[BEAMS][HISTORY_SLOTS];
U32 s_au32HistoryNext[BEAMS] = {};

BOOLEAN m_bUseEngergyAbvThreshold = TRUE;
BOOLEAN s_bIceMode = FALSE;

U32 s_u32Speed() { return g_u32SpeedOfSoundInWater != 0 ? g_u32SpeedOfSoundInWater : 1463; }

// The sample of the depth offset plus x feet.
U32 s_u32OffsetSample(const PING_DESCRIPTOR* p, float fFeet, U32 period) {
  // 609600 is the two-way path of a foot, 0.6096 m, times a million, so dividing by m/s gives
  // microseconds. With no offset, 4 ft at 1463 m/s is 1666 us, or sample 64 at 26 us.
  const double dMicros = (p->fDepthOffsetFeet + fFeet) * 609600.0 / s_u32Speed();
  const S64 s64 = (static_cast<S64>(dMicros) + period / 2) / period;
  return s64 < 0 ? 0 : static_cast<U32>(s64);
}

U32 s_u32Metres(U32 u32Sample, U32 period) {
  // 5e-7 turns microseconds into seconds and halves the two-way path: sample 1000 at 26 us and
  // 1463 m/s is 19 m.
  return static_cast<U32>(u32Sample * static_cast<double>(period) * s_u32Speed() * 5e-7);
}

void s_vUpdateAverage(const PING_DESCRIPTOR* p) {
  const BEAM b = p->Beam;
  if (b > 2) return;
  const U32 n = std::min(p->u32NumberOfSamples, MAX_SAMPLES);
  U8* a = s_au8ExpAveragedData[b];
  const U8* raw = p->pu8RawSonarData;
  // The first return is copied, because averaging it with an empty buffer would halve it.
  if (!s_abAverageReady[b]) {
    std::memcpy(a, raw, n);
    std::memset(a + n, 0, MAX_SAMPLES - n);
    s_abAverageReady[b] = true;
  } else {
    const U32 m = s_au32AverageCount[b];
    // Each return halves the weight of the older ones: a stored 100 followed by two 50s becomes
    // 75, then 62. Samples past the previous length start from the raw value, and those past the
    // new length go to zero so that no old tail remains.
    for (U32 i = 0; i < std::min(n, m); ++i) a[i] = static_cast<U8>((a[i] + raw[i]) >> 1);
    for (U32 i = m; i < n; ++i) a[i] = raw[i];
    for (U32 i = n; i < m; ++i) a[i] = 0;
  }
  s_au32AverageCount[b] = n;
}

// Minimum run length (us) of a target by the depth band of its peak and the frequency; 0 for
// none.
U32 s_u32MinimumElongation(const PING_DESCRIPTOR* p, U32 u32Peak, U32 period) {
  const U32 f = p->u32TransmitFrequencyHertz;
  // At 200 kHz, 26 us, 1463 m/s and no offset, a peak at sample 200 lies between 10 ft (160) and
  // 20 ft (321) and usually needs 400 us, which is 16 samples.
  const int band = u32Peak < s_u32OffsetSample(p, 10.0f, period) ? 0 : u32Peak < s_u32OffsetSample(p, 20.0f, period) ? 1 : 2;
  static constexpr U32 aLow[3] = {300, 600, 800}, aMid[3] = {200, 400, 600}, aHigh[3] = {100, 200, 300};
  switch (p->u8Transducer) {
    case 15: case 17: case 18: case 26: case 28: case 30: case 31: case 33: case 35:
      if (f >= 250001 && f <= 500001) return aMid[band];
      break;
    default: break;
  }
  if (f <= 99999) return aLow[band];
  if (f >= 100001 && f <= 250001) return aMid[band];
  if (f >= 250001 && f <= 500001) return aHigh[band];
  return 0;
}

// Counts changes of side, up and down. A sample equal to the threshold changes nothing: with a
// level of 50, the samples 60, 50, 40, 70 give 3.
U32 s_u32Crossings(const U8* data, U32 start, U32 end, bool bCurve) {
  U32 u32Crossings = 0;
  bool bAbove = false;
  for (U32 i = start; i < end; ++i) {
    const U8 thr = bCurve ? s_au8Threshold[i] : s_au8Threshold[0];
    if (!bAbove && data[i] > thr) {
      bAbove = true;
      ++u32Crossings;
    } else if (bAbove && data[i] < thr) {
      bAbove = false;
      ++u32Crossings;
    }
  }
  return u32Crossings;
}

// Targets of the return into the list; returns the count.
U32 s_u32FindTargets(PING_DESCRIPTOR* p, U32 u32Start, bool bCurve, float fManualLowerDepth, TARGETCANDIDATE* pList) {
  const U32 N = std::min(p->u32NumberOfSamples, MAX_SAMPLES);
  const U32 period = std::max<U32>(p->u32SamplePeriodMicroSeconds, 1);
  const U8* data = p->pu8TvgdData;
  const U8* raw = p->pu8RawSonarData;
  auto thr = [bCurve](U32 i) -> S32 { return bCurve ? s_au8Threshold[i] : s_au8Threshold[0]; };
  const U32 u32Surface = s_u32OffsetSample(p, 4.0f, period);
  U32 u32Count = 0;
  S64 s = u32Start;
  while (true) {
    // A window for the depth here: longer in deep water.
    const U32 u32Metres = s_u32Metres(static_cast<U32>(s), period);
    // The window takes nAvg samples on either side of s, 2 * nAvg = 2^exp in all, so the shift by
    // exp turns the sum into a mean.
    S64 nAvg = 4;
    int exp = 3;
    if (u32Metres > 750) nAvg = 32, exp = 6;
    else if (u32Metres > 500) nAvg = 16, exp = 5;
    else if (u32Metres > 250) nAvg = 8, exp = 4;
    // Stopping nAvg samples short of the end keeps data[s + nAvg] in slide inside the return.
    const S64 limit = static_cast<S64>(N) - nAvg;
    if (s >= limit) break;
    S64 sum = 0;
    for (S64 j = s - nAvg; j < s + nAvg; ++j) sum += j < 0 ? 0 : data[j];
    auto slide = [&]() {
      sum += data[s + nAvg] - data[std::max<S64>(s - nAvg, 0)];
      ++s;
    };
    bool bNewWindow = false;
    // The window length is held until a run has passed the surface test; then the outer loop
    // chooses it again for the new depth and rebuilds the sum.
    while (!bNewWindow) {
      while (s < limit && (sum >> exp) < thr(static_cast<U32>(s))) slide();
      if (s >= limit) return u32Count;
      TARGETCANDIDATE c{};
      c.u32StartIndex = static_cast<U32>(s);
      c.u8TVGPeak = data[s];
      c.u8RawPeak = raw[s];
      c.u32PeakIndex = static_cast<U32>(s);
      while (s < limit && (sum >> exp) >= thr(static_cast<U32>(s))) {
        c.u64Energy += g_pu32AntiLogTable[static_cast<U32>(std::min<S64>((sum >> exp) - thr(static_cast<U32>(s)), 255))];
        c.u64EnergyTotal += g_pu32AntiLogTable[data[s]];
        c.u8TVGPeak = std::max(c.u8TVGPeak, data[s]);
        // The peak position follows the raw data, not the TVG data; of equal peaks the first
        // stays.
        if (raw[s] > c.u8RawPeak) {
          c.u8RawPeak = raw[s];
          c.u32PeakIndex = static_cast<U32>(s);
        }
        slide();
      }
      const U32 e = static_cast<U32>(s);
      // Near the surface only a very strong echo counts.
      if (u32Surface >= c.u32PeakIndex) {
        const U8 u8Peak = raw[c.u32PeakIndex];
        // A raw peak of 220 before the surface sample passes in a 1400-sample return but not in a
        // 2000-sample one.
        const bool bPass = u8Peak > 230 || (u32Surface > c.u32PeakIndex && u8Peak > 210 && N <= SHORT_RETURN);
        if (!bPass) continue;  // scan on with the current window
      }
      bNewWindow = true;
      c.u32ElongationMicroSeconds = (e - c.u32StartIndex) * period;
      if (c.u32ElongationMicroSeconds < s_u32MinimumElongation(p, c.u32PeakIndex, period)) continue;
      const U32 u32Crossings = s_u32Crossings(data, c.u32StartIndex, e, bCurve);
      // A run of 12 samples gives 11 here, enough for 3 crossings (9) but not for 4 (12), so a
      // flickering run is dropped.
      if (u32Crossings > MAX_CROSSINGS || (e - 1 - c.u32StartIndex) < 3 * u32Crossings) continue;
      // The limit falls with depth, from 255 at sample 0 to 127.5 at sample 10000. A run whose
      // threshold exceeds it is dropped if it also lies deeper, in metres, than fManualLowerDepth.
      if (bCurve && thr(c.u32PeakIndex) > 255.0 / (1.0 + 0.0001 * c.u32PeakIndex) &&
          static_cast<float>(c.u32PeakIndex * static_cast<double>(period) * s_u32Speed() * 5e-7) > fManualLowerDepth)
        continue;
      c.u32StopIndex = e - 1;
      S_DEPTH_vAddCandidateToList(pList, &u32Count, &c, DEPTH_CANDIDATES);
    }
  }
  return u32Count;
}

// The tracker's choice as a sample index (0: none).
U32 u32DecideDepth(PING_DESCRIPTOR* p, TARGETCANDIDATE* list, U32 n) {
  const BEAM b = p->Beam;
  const U32 period = std::max<U32>(p->u32SamplePeriodMicroSeconds, 1);
  U32 u32Index = 0;
  // 255 stands for no choice and 254 for holding the last locked depth; other values index the
  // list. The list must not be empty, since the imaging branch reads list[0].
  U32 sel = 255;
  if (b <= BEAM_HIGH_FREQUENCY) {
    sel = S_DEPTH_u8DepthAlgorithmsWindowTest2018(list, p, n, &s_aTracker2018[b]);
    if (sel != 255) {
      const U32 u32Filtered = S_DEPTH_u32MedianFilt(list[sel].u32PeakIndex, &s_aTracker2018[b]);
      u32Index = u32Filtered > 0 ? u32Filtered - 1 : 0;
    }
  } else {
    BOTTOMTRACKER& t = s_aTrackerImaging[std::min<BEAM>(b, BEAMS - 1)];
    sel = S_DEPTHALGORITHMS_u8WindowTest(list, n, period, &t, TRUE, p->u32TimeStampMilliSeconds,
                                         m_bUseEngergyAbvThreshold);
    // With no candidate chosen, a lock count above 3 holds the last locked depth instead of
    // reporting none.
    if (sel == 255) sel = t.u8LockedCounter <= 3 ? 255 : 254;
    U32 u32Shallowest = 0;
    for (U32 i = 1; i < n; ++i)
      if (list[i].u32StartIndex < list[u32Shallowest].u32StartIndex) u32Shallowest = i;
    // At 26 us this covers a first candidate starting up to sample 399 (10374 us). The second
    // return test may then replace the choice, even a held depth.
    if (list[0].u32StartIndex * period <= 10399 && list[u32Shallowest].u8RawPeak > 229) {
      const U8 r = S_DEPTHALGORITHMS_u8SecondReturnTest(list, n, period, &t, FALSE, TRUE);
      if (r != 255) sel = r;
    }
    if (sel == 254) u32Index = t.u32LastLockedDepthMicroseconds / period;
    else if (sel == 255) u32Index = 0;
    else if (b == BEAM_PLUMBVIEW) u32Index = list[sel].u32PeakIndex > 7 ? list[sel].u32PeakIndex - 7 : 0;
    else u32Index = list[sel].u32StartIndex;
  }
  // No bottom closer than the offset plus 4 ft unless its echo is very strong.
  if (sel < 254 && s_u32OffsetSample(p, 4.0f, period) > u32Index &&
      list[sel].u8RawPeak < (p->u32NumberOfSamples > SHORT_RETURN ? 230 : 210))
    u32Index = 0;
  return u32Index;
}

// The time-weighted mean of the beam's recent depths, us.
U32 s_u32Smoothed(const PING_DESCRIPTOR* p, U32 u32Index) {
  const BEAM b = std::min<BEAM>(p->Beam, BEAMS - 1);
  const U32 period = std::max<U32>(p->u32SamplePeriodMicroSeconds, 1);
  const U32 now = p->u32TimeStampMilliSeconds;
  HistorySlot* h = s_aHistory[b];
  // A missing depth is stored as 0 and left out of the mean, so earlier depths still give a result
  // until they are 500 ms old or overwritten.
  h[s_au32HistoryNext[b]] = HistorySlot{u32Index, now};
  s_au32HistoryNext[b] = (s_au32HistoryNext[b] + 1) % HISTORY_SLOTS;
  U64 u64Oldest = 0;
  for (U32 k = 0; k < HISTORY_SLOTS; ++k) u64Oldest = std::max<U64>(u64Oldest, now - h[k].u32StampMs);
  const U64 u64MaxInterval = std::min<U64>(u64Oldest + u64Oldest / 4, HISTORY_SPAN_MS);
  U64 W = 0, S = 0, u64Counted = 0, u64Sum = 0;
  for (U32 k = 0; k < HISTORY_SLOTS; ++k) {
    const U32 age = now - h[k].u32StampMs;
    if (h[k].u32Index == 0 || age >= HISTORY_SPAN_MS) continue;
    ++u64Counted;
    u64Sum += h[k].u32Index;
    // Five pings 100 ms apart have ages 0 to 400 and weights 500 down to 100. With index 1000 in
    // the newest and 900 in the others, the mean is 1400000 / 1500, rounded to 933 samples, or
    // 24258 us at 26 us.
    const U64 w = u64MaxInterval > age ? u64MaxInterval - age : 0;
    W += w;
    S += U64{h[k].u32Index} * w;
  }
  if (u64Counted == 0) return 0;
  // Depths that all carry the newest time stamp weigh nothing by age: they count alike. (A
  // history whose unused slots also read as new, at clock 0, lands here too.)
  if (W == 0) return static_cast<U32>((u64Sum + u64Counted / 2) / u64Counted) * period;
  return static_cast<U32>((S + W / 2) / W) * period;
}

}  // namespace

void S_DEPTH_vReset(void) {
  for (BottomTracker2018& t : s_aTracker2018) t = BottomTracker2018{};
  for (BOTTOMTRACKER& t : s_aTrackerImaging) t = BOTTOMTRACKER{};
  // Makes the next search set the start values of the 2018 trackers again, which the loop above
  // has wiped.
  s_bTrackersReady = false;
  std::memset(s_au8ExpAveragedData, 0, sizeof s_au8ExpAveragedData);
  std::fill(std::begin(s_abAverageReady), std::end(s_abAverageReady), false);
  std::fill(std::begin(s_au32AverageCount), std::end(s_au32AverageCount), 0u);
  std::memset(s_au8Threshold, 0, sizeof s_au8Threshold);
  for (auto& beam : s_aHistory) std::fill(std::begin(beam), std::end(beam), HistorySlot{});
  std::fill(std::begin(s_au32HistoryNext), std::end(s_au32HistoryNext), 0u);
  m_bUseEngergyAbvThreshold = TRUE;
}

void S_DEPTH_vSetEnergyCriteriaFlag(BOOLEAN b) { m_bUseEngergyAbvThreshold = b ? TRUE : FALSE; }
BOOLEAN S_DEPTH_bEnergyCriteria(void) { return m_bUseEngergyAbvThreshold; }
void S_DEPTH_vSetIceMode(BOOLEAN b) { s_bIceMode = b ? TRUE : FALSE; }
BOOLEAN S_DEPTH_bIceMode(void) { return s_bIceMode; }

const U8* S_DEPTH_pu8ExpAveragedData(BEAM Beam) { return Beam <= 2 ? s_au8ExpAveragedData[Beam] : nullptr; }
U32 S_DEPTH_u32ExpAveragedSamples(void) { return MAX_SAMPLES; }
BottomTracker2018* S_DEPTH_pTracker2018(BEAM Beam) { return Beam < BEAMS ? &s_aTracker2018[Beam] : nullptr; }
BOTTOMTRACKER* S_DEPTH_pTrackerImaging(BEAM Beam) {
  return Beam >= BEAM_FLANKVIEW_LEFT && Beam < BEAMS ? &s_aTrackerImaging[Beam] : nullptr;
}

U32 S_DEPTH_u32FindDepth(PING_DESCRIPTOR* p, const U32 u32StartSearchMicroSeconds, const U32) {
  if (!s_bTrackersReady) {
    for (BottomTracker2018& t : s_aTracker2018) {
      t.u32PeakHistIndex = 22;
      t.u32LockCount = 0;
    }
    s_bTrackersReady = true;
  }
  if (p->Beam >= BEAMS) return 0;
  s_vUpdateAverage(p);
  float fManualLowerDepth = 0.0f;
  H_DATABASE_bFetchFloat(FCID_SSLD, &fManualLowerDepth, nullptr, nullptr);

  const U32 N = std::min(p->u32NumberOfSamples, MAX_SAMPLES);
  const U32 period = std::max<U32>(p->u32SamplePeriodMicroSeconds, 1);
  const bool bCurve = (p->Beam <= BEAM_HIGH_FREQUENCY || p->Beam == BEAM_PLUMBVIEW) && N > CURVE_MIN_SAMPLES;
  if (bCurve) {
    S_DEPTH_vMedianThresholdDepthDep2018b(p, s_au8Threshold, p->pu8TvgdData);
  } else {
    U64 u64Sum = 0, u64Count = 0;
    for (U32 i = 0; i < N; ++i) {
      if (p->pu8TvgdData[i] == 0) continue;
      u64Sum += p->pu8TvgdData[i];
      ++u64Count;
    }
    if (u64Count == 0) return 0;
    // Mean of the non-zero samples, rounded up: 10, 0 and 11 give 22 / 2 = 11.
    s_au8Threshold[0] = static_cast<U8>((u64Sum + u64Count - 1) / u64Count);
  }

  U32 u32Start = u32StartSearchMicroSeconds / period;
  // An early start is halved when raw samples 5 to 14 hold nothing above 240: 832 us at 26 us is
  // sample 32 and becomes 16. With a stronger echo there, the start stays where the caller put it.
  if (u32Start <= 32) {
    bool bRing = false;
    for (U32 i = 5; i <= 14 && i < N; ++i) bRing = bRing || p->pu8RawSonarData[i] > 240;
    if (!bRing) u32Start /= 2;
  }

  TARGETCANDIDATE aSortedBottomCandidates[DEPTH_CANDIDATES];
  const U32 n = s_u32FindTargets(p, u32Start, bCurve, fManualLowerDepth, aSortedBottomCandidates);
  // An empty list must stop here, since u32DecideDepth reads list[0]; nothing enters the history.
  if (n == 0) {
    S_DEPTH_vDecraseLockCount(p, TRUE);
    return 0;
  }
  return s_u32Smoothed(p, u32DecideDepth(p, aSortedBottomCandidates, n));
}
