// Beam accumulators and the column hand-off. Writers run on the processing task; the pull
// runs inside the history's column intake (processing task), the LPW pull on the view task.
// Each accumulator has its own mutex; no operation holds two of them, and RES_FISHID is
// only ever taken inside one (the fish-list merge and copy).
#include "sonar/t_n_accumulator.h"

#include <algorithm>
#include <cstring>

#include "sonar/s_fishid.h"
#include "sonar/s_fresample.h"
#include "sonar/s_water.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"

namespace {

constexpr U32 s_u32MaxSamples = 33000;  // the descriptors' sample buffers
constexpr U32 s_u32Beams = 5;

// State of one beam. u8Use picks the half of pu8Data that is filling; the other half keeps the
// column last pulled so that a forced resample can show it again. pu8LpwData holds the latest
// return alone, without the maximum merge.
typedef struct tag_RETURN_ACCUMULATOR {
  U8 pu8Data[2][s_u32MaxSamples];  // double buffer: one filling, one last shown
  U32 u32NumberOfSamples[2];       // 0 marks an empty column
  BOOLEAN bNoiseTooHigh[2];
  SONAR_PING_LOCATION Location;
  float fDepthMetres;
  U32 u32DepthInSamples;
  U32 u32SmoothedDepthInSamples;
  U8 u8Use;
  U8 pu8LpwData[s_u32MaxSamples];
  U32 u32LpwSamples;
  FISH_TARGET_LIST FishTargetList;
  U32 u32TimeStamp;  // ms of the column's first return; 0 when empty
  MUTEX Resource;
} RETURN_ACCUMULATOR;

RETURN_ACCUMULATOR Accumulator[s_u32Beams];

// Indexed by beam number, so the order must follow the BEAM values, with the short-transmit
// accumulator at index 4.
constexpr MUTEX s_aMutexOfBeam[s_u32Beams] = {RES_ACC_83, RES_ACC_200, RES_ACC_455_L, RES_ACC_455_R,
                                              RES_ACC_SHORT_TRANMIT};

// Holds the beam's mutex for a scope, so the early returns of the pull release it too. The beam
// must be checked against s_u32Beams first, because it indexes the mutex table directly. Copying
// is deleted, since a copy would unlock twice.
class AccumulatorLock {
 public:
  explicit AccumulatorLock(BEAM beam) : m_r(s_aMutexOfBeam[beam]) { L_MUTEX_LockWait(m_r); }
  ~AccumulatorLock() { L_MUTEX_Unlock(m_r); }
  AccumulatorLock(const AccumulatorLock&) = delete;
  AccumulatorLock& operator=(const AccumulatorLock&) = delete;

 private:
  MUTEX m_r;
};

// Two-way time in microseconds is depth x 2,000,000 / c, and adding 13 rounds to the nearest 26 us
// sample. 10 m at 1463 m/s is 13,670 us, which gives 13,683 / 26 = 526.
U32 s_u32DepthInSamples(float fDepthMetres) {
  if (fDepthMetres <= 0.0f) return 0;
  const U32 c = std::max<U32>(g_u32SpeedOfSoundInWater, 1);
  return (U32(double(fDepthMetres) * 2000000.0 / c) + 13) / 26;
}

// Resets only the count and the simulated flag; the target entries keep their old bytes. The
// caller holds the beam's mutex.
void s_vClearFish(RETURN_ACCUMULATOR& a) {
  a.FishTargetList.u8NumberOfTargets = 0;
  a.FishTargetList.bSimulatedFishList = FALSE;
}

// Position and depth follow the latest return, even where the column's samples are a maximum over
// several.
void s_vTakeReturn(RETURN_ACCUMULATOR& a, const PING_DESCRIPTOR* pReturn) {
  a.Location = pReturn->Location;
  a.fDepthMetres = pReturn->fDepthMetres;
  a.u32DepthInSamples = s_u32DepthInSamples(pReturn->fDepthMetres);
}

// Resamples samples [offset, offset + count) of a column holding u32Held samples.
void s_vResampleWindow(const U8* pu8Column, U32 u32Held, U32 u32Offset, U32 u32Count, U8* pu8Out,
                       U32 u32OutLength) {
  if (pu8Out == nullptr) return;
  // Also covers a missing store, for which the caller passes a held count of 0, so the null column
  // pointer is never read.
  if (u32Offset >= u32Held) {
    std::memset(pu8Out, 0, u32OutLength);
    return;
  }
  // The third argument is what remains behind the offset, which may be less than the count asked
  // for.
  S_FRESAMPLE_vFastResample(pu8Column + u32Offset, u32Count, u32Held - u32Offset, pu8Out, u32OutLength);
}

void s_vReadHeading(TSU_STORE_COLUMN* pStore) {
  // In order of preference: the first item that is present and valid wins. If none is, the source
  // stays at no data and the heading value is left as it was.
  const FOURCHARID aItems[3] = {FCID_ICHT, FCID_IHDC, FCID_IHDG};
  const HEADING_SOURCE aSources[3] = {HEADING_SOURCE_COMPASS, HEADING_SOURCE_COMPASS, HEADING_SOURCE_GPS};
  pStore->HeadingSource = HEADING_SOURCE_NO_DATA;
  for (U32 i = 0; i < 3; ++i) {
    float f = 0.0f;
    BOOLEAN bValid = FALSE;
    if (H_DATABASE_bFetchFloat(aItems[i], &f, &bValid, nullptr) && bValid) {
      pStore->fHeadingTrueDegrees = f;
      pStore->HeadingSource = aSources[i];
      return;
    }
  }
}

}  // namespace

// The sample bytes are not cleared, because a count of 0 already keeps them from being read.
void vInitializeAccumulators() {
  for (BEAM b = 0; b < s_u32Beams; ++b) {
    RETURN_ACCUMULATOR& a = Accumulator[b];
    a.Resource = s_aMutexOfBeam[b];
    AccumulatorLock lock(b);
    a.u32NumberOfSamples[0] = a.u32NumberOfSamples[1] = 0;
    a.u8Use = 0;
    a.bNoiseTooHigh[0] = a.bNoiseTooHigh[1] = FALSE;
    a.Location = {FALSE, 0, 0};
    a.fDepthMetres = 0.0f;
    a.u32DepthInSamples = a.u32SmoothedDepthInSamples = 0;
    a.u32LpwSamples = 0;
    a.u32TimeStamp = 0;
    s_vClearFish(a);
  }
}

void vPlaceInAccumulator(BEAM Beam, const PING_DESCRIPTOR* pReturn, const FISH_TARGET_LIST* pFishList,
                         const U8* pu8Source, BOOLEAN bNoiseTooHigh) {
  if (Beam >= s_u32Beams || pReturn == nullptr) return;
  const U8* const src = pu8Source != nullptr ? pu8Source : pReturn->pu8TvgdData;
  // Without a source buffer n is 0: the column keeps its samples, while position, depths, fish and
  // time stamp are still updated.
  const U32 n = src != nullptr ? std::min(pReturn->u32NumberOfSamples, s_u32MaxSamples) : 0;
  RETURN_ACCUMULATOR& a = Accumulator[Beam];
  AccumulatorLock lock(Beam);
  const U32 u = a.u8Use & 1;
  U8* const pu8Column = a.pu8Data[u];
  // Only the overlap is merged by maximum; the rest of a longer return is copied. A column of 1000
  // samples and a return of 1200 merge 1000 and copy 200. In a fresh column m is 0, so bytes left
  // from an older column never enter the maximum.
  const U32 m = std::min(n, a.u32NumberOfSamples[u]);
  for (U32 i = 0; i < m; ++i) pu8Column[i] = std::max(pu8Column[i], src[i]);
  if (n > m) std::memcpy(pu8Column + m, src + m, n - m);
  if (n > 0) std::memcpy(a.pu8LpwData, src, n);
  a.u32NumberOfSamples[u] = std::max(n, a.u32NumberOfSamples[u]);
  a.u32LpwSamples = n;
  s_vTakeReturn(a, pReturn);
  // Simulated returns and the first depth after a clear are taken directly, without the slow
  // approach of the average.
  if (pReturn->bSimulated || a.u32SmoothedDepthInSamples == 0) {
    a.u32SmoothedDepthInSamples = a.u32DepthInSamples;
  } else if (a.u32DepthInSamples != 0) {
    // Moves an eighth of the way to the new depth: 800 and 880 give (5600 + 880) >> 3 = 810. A
    // zero depth does not get here, so a lost bottom keeps the last average.
    a.u32SmoothedDepthInSamples = (7 * a.u32SmoothedDepthInSamples + a.u32DepthInSamples) >> 3;
  }
  // Sticky for the column: one noisy return marks it, and later quiet returns do not clear the
  // mark.
  if (bNoiseTooHigh) a.bNoiseTooHigh[u] = TRUE;
  // Takes RES_FISHID inside the beam's mutex. Code that holds RES_FISHID must therefore not wait
  // for a beam mutex, or the two could deadlock.
  S_FISHID_vMergeFishTargetLists(&a.FishTargetList, pFishList);
  if (a.u32TimeStamp == 0) a.u32TimeStamp = pReturn->u32TimeStampMilliSeconds;
}

void vOverwriteAccumulator(BEAM Beam, const PING_DESCRIPTOR* pReturn, BOOLEAN bNoiseTooHigh) {
  if (Beam >= s_u32Beams || pReturn == nullptr) return;
  const U8* const src = pReturn->pu8TvgdData;
  const U32 n = src != nullptr ? std::min(pReturn->u32NumberOfSamples, s_u32MaxSamples) : 0;
  RETURN_ACCUMULATOR& a = Accumulator[Beam];
  AccumulatorLock lock(Beam);
  const U32 u = a.u8Use & 1;
  if (n > 0) {
    std::memcpy(a.pu8Data[u], src, n);
    std::memcpy(a.pu8LpwData, src, n);
  }
  // Set even when n is 0, which leaves the column empty, unlike the merge above, which keeps the
  // larger count.
  a.u32NumberOfSamples[u] = a.u32LpwSamples = n;
  s_vTakeReturn(a, pReturn);
  // No averaging here: the smoothed depth is this return's own depth.
  a.u32SmoothedDepthInSamples = a.u32DepthInSamples;
  if (bNoiseTooHigh) a.bNoiseTooHigh[u] = TRUE;
  // Replaced each time, since the column holds this return alone.
  a.u32TimeStamp = pReturn->u32TimeStampMilliSeconds;
}

ACCUMULATOR_STATUS T_N_PROCESS_eGetDataForDisplay(
    BEAM Beam, TSU_STORE_COLUMN* pTsuStore, U8* pu8DisplayDestination, U32 u32InputOffset,
    U32 u32InputSamplesToUse, U8* pu8ZoomDestination, U32 u32ZoomInputOffset,
    U32 u32ZoomInputSamplesToUse, U8* pu8PlumbviewDestination, U32 u32PlumbviewInputOffset,
    U32 u32PlumbviewInputSamplesToUse, FISH_TARGET_LIST* pFishTargetList,
    U32 u32SizeOfDisplayDestination, U32 u32SizeOfZoomDestination,
    U32 u32SizeOfPlumbviewDestination, BOOLEAN bForceResample, BOOLEAN* pbNoiseTooHigh,
    U8* pu8LowerDisplayDestination, U32 u32SizeOfLowerDisplayDestination,
    U8* pu8UpperDisplayDestination, U32 u32SizeOfUpperDisplayDestination) {
  BOOLEAN bNoiseSink = FALSE;
  if (pbNoiseTooHigh == nullptr) pbNoiseTooHigh = &bNoiseSink;
  *pbNoiseTooHigh = FALSE;
  if (Beam >= s_u32Beams) return ACCUMULATOR_HAD_NO_DATA;
  RETURN_ACCUMULATOR& a = Accumulator[Beam];
  AccumulatorLock lock(Beam);
  // u is the filling buffer and o the one shown by the last pull that had new data.
  const U32 u = a.u8Use & 1, o = 1 - u;
  U32 s = u;  // the buffer shown
  if (a.u32NumberOfSamples[u] == 0) {
    *pbNoiseTooHigh = a.bNoiseTooHigh[o];
    // Even without new samples, the pull drops the fish list and the time stamp gathered so far.
    if (!bForceResample) {
      s_vClearFish(a);
      a.u32TimeStamp = 0;
      // The other buffer's count tells a beam that has shown a column before from one that holds
      // nothing.
      return a.u32NumberOfSamples[o] != 0 ? ACCUMULATOR_HAD_NO_NEW_DATA : ACCUMULATOR_HAD_NO_DATA;
    }
    // The forced path runs through to the end and so returns ACCUMULATOR_HAD_NEW_DATA, although
    // the column is the previous one.
    s = o;
  } else {
    *pbNoiseTooHigh = a.bNoiseTooHigh[u];
  }
  const U8* const pu8Column = a.pu8Data[s];
  const U32 n = a.u32NumberOfSamples[s];

  U32 u32Factor = 1;
  if (pTsuStore != nullptr) {
    // A tiny or missing store buffer keeps what fits.
    const U32 u32Capacity = pTsuStore->au8Data != nullptr ? pTsuStore->u32TSUDataLength : 0;
    // Rounded up so that the reduced column fits: 3000 samples in a store of 1024 give a factor of
    // 3 and 1000 stored samples. The upper limit of 255 keeps the factor within its U8 field.
    if (u32Capacity > 0) u32Factor = std::clamp<U32>((n + u32Capacity - 1) / u32Capacity, 1, 255);
    pTsuStore->u8SampleFactor = U8(u32Factor);
    // The minimum matters when the factor has stopped at 255 and the quotient is still larger than
    // the store.
    pTsuStore->u32SamplesInStore = u32Capacity > 0 ? std::min(n / u32Factor, u32Capacity) : 0;
    if (pTsuStore->u32SamplesInStore > 0)
      S_FRESAMPLE_vFastResample(pu8Column, n, n, pTsuStore->au8Data, pTsuStore->u32SamplesInStore);
    pTsuStore->Location = a.Location;
    pTsuStore->fDepthMetres = a.fDepthMetres;
    pTsuStore->u32SmoothedDepthInSamples = a.u32SmoothedDepthInSamples;
    pTsuStore->bNoiseTooHighForBlend = a.bNoiseTooHigh[s];
    pTsuStore->u32TimeStamp = a.u32TimeStamp;
    s_vReadHeading(pTsuStore);
  }

  // Display, lower and upper destinations from the stored column.
  const U32 u32StoreOffset = u32InputOffset / u32Factor;
  // Offset and count are divided by the same factor as the column, so they address stored samples:
  // offset 900 at factor 3 becomes 300.
  const U32 u32StoreCount = pTsuStore != nullptr ? u32InputSamplesToUse / u32Factor : 0;
  const U8* const pu8Store = pTsuStore != nullptr ? pTsuStore->au8Data : nullptr;
  // Without a store this is 0, and the three destinations below are filled with zeros.
  const U32 u32Stored = pu8Store != nullptr ? pTsuStore->u32SamplesInStore : 0;
  s_vResampleWindow(pu8Store, u32Stored, u32StoreOffset, u32StoreCount, pu8DisplayDestination, u32SizeOfDisplayDestination);
  s_vResampleWindow(pu8Store, u32Stored, u32StoreOffset, u32StoreCount, pu8LowerDisplayDestination, u32SizeOfLowerDisplayDestination);
  s_vResampleWindow(pu8Store, u32Stored, u32StoreOffset, u32StoreCount, pu8UpperDisplayDestination, u32SizeOfUpperDisplayDestination);

  // Zoom and Plumbview destinations from the accumulator column itself.
  s_vResampleWindow(pu8Column, n, u32ZoomInputOffset, u32ZoomInputSamplesToUse, pu8ZoomDestination, u32SizeOfZoomDestination);
  // These read the unreduced column, so their offsets are not divided by the factor.
  s_vResampleWindow(pu8Column, n, u32PlumbviewInputOffset, u32PlumbviewInputSamplesToUse, pu8PlumbviewDestination,
                    u32SizeOfPlumbviewDestination);

  // Must come before the list is cleared below.
  if (pFishTargetList != nullptr) S_FISHID_vCopyFishTargetList(pFishTargetList, &a.FishTargetList);

  // Start a fresh column; the one just shown stays intact for a forced resample.
  if (a.u32NumberOfSamples[u] != 0) {
    // The swap happens only when the filling buffer had data. Repeated forced pulls therefore keep
    // showing the same column.
    a.u8Use = U8(o);
    a.u32NumberOfSamples[o] = 0;
    a.bNoiseTooHigh[o] = FALSE;
  }
  s_vClearFish(a);
  // Zero lets the next merged return stamp the new column.
  a.u32TimeStamp = 0;
  return ACCUMULATOR_HAD_NEW_DATA;
}

// Consumes nothing: repeated calls read the same return until another one is placed.
void T_N_PROCESS_vGetLpwDataForDisplay(BEAM Beam, U8* pu8DisplayDestination, U32 u32InputOffset,
                                       U32 u32InputSamplesToUse, U32 u32SizeOfDestination) {
  if (Beam >= s_u32Beams || pu8DisplayDestination == nullptr) return;
  RETURN_ACCUMULATOR& a = Accumulator[Beam];
  AccumulatorLock lock(Beam);
  s_vResampleWindow(a.pu8LpwData, a.u32LpwSamples, u32InputOffset, u32InputSamplesToUse, pu8DisplayDestination,
                    u32SizeOfDestination);
}

// Pulling a column does not reset this value, so the average runs on across columns.
U32 T_N_PROCESS_u32GetSmoothedDepthInSamples(BEAM Beam) {
  if (Beam >= s_u32Beams) return 0;
  AccumulatorLock lock(Beam);
  return Accumulator[Beam].u32SmoothedDepthInSamples;
}

// Each beam is locked in turn, so another task can briefly see some beams emptied and others not.
// The zero smoothed depth makes the next return start the average afresh.
void T_N_PROCESS_vClearAllAccumulators() {
  for (BEAM b = 0; b < s_u32Beams; ++b) {
    RETURN_ACCUMULATOR& a = Accumulator[b];
    AccumulatorLock lock(b);
    a.u32NumberOfSamples[0] = a.u32NumberOfSamples[1] = 0;
    a.bNoiseTooHigh[0] = a.bNoiseTooHigh[1] = FALSE;
    a.Location = {FALSE, 0, 0};
    a.fDepthMetres = 0.0f;
    a.u32DepthInSamples = a.u32SmoothedDepthInSamples = 0;
    s_vClearFish(a);
    a.u32TimeStamp = 0;
  }
}
