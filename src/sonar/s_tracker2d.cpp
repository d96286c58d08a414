// Bottom tracker of the two-dimensional beams (processing task; the trackers are the bottom
// detector's state, one per beam).
#include "sonar/s_tracker2d.h"

#include <algorithm>
#include <array>

#include "sonar/s_depth.h"
#include "sonar/s_threshold.h"

namespace {

// From this lock count on, the window test follows the tracked depth instead of starting from the
// head of the candidate list.
constexpr U32 LOCKED = 16;
constexpr U32 LOCK_MAX = 20;
// Any index of RING or more makes S_DEPTH_u32MedianFilt refill the ring with its next peak.
constexpr U32 REFILL = 22;
constexpr U32 RING = 11;

// X - X/5 < v < X + X/5.
bool s_bWithin20(U32 v, U32 x) { return v > x - x / 5 && v < x + x / 5; }

U32 s_u32Peak(const TARGETCANDIDATE* c, S32 i) { return c[i].u32PeakIndex; }

// Restarts the takeover watch: the next ping that reaches it counts as a first sighting.
void s_vClearPeakZero(BottomTracker2018* t) {
  t->u32EnergyPeakZero = 0;
  t->u32PeakZeroPeakIndex = 0;
  t->u32PeakZeroPeakCnt = 0;
}

// Enough energy for a pattern's shallower echo: factor x E(pick) >= E(ref).
bool s_bEnough(U64 u64Pick, U64 u64Ref, U32 u32Factor) { return u64Pick * u32Factor >= u64Ref; }

// The shallower the pick, the weaker it may be: at peak 74 a sixteenth of the reference's energy
// is enough, from 500 on it needs as much as the reference.
U32 s_u32FactorByPeak(U32 p) {
  if (p <= 74) return 16;
  if (p <= 124) return 12;
  if (p <= 249) return 8;
  if (p <= 499) return 2;
  return 1;
}

U32 s_u32FactorByLast(U32 l) {
  if (l <= 149) return 16;
  if (l <= 249) return 12;
  if (l <= 499) return 8;
  if (l <= 999) return 2;
  return 1;
}

U32 s_u32Median3(U32 a, U32 b, U32 c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

}  // namespace

U32 S_DEPTH_u32RefinePeakLocation(TARGETCANDIDATE* pCandidates, PING_DESCRIPTOR* pPing, U8 u8Sel) {
  const TARGETCANDIDATE& c = pCandidates[u8Sel];
  const U8* a = S_DEPTH_pu8ExpAveragedData(pPing->Beam);
  if (a == nullptr) return c.u32PeakIndex;
  const U32 s = c.u32StartIndex;
  // The averaging width grows with the depth at which the candidate starts.
  const U32 W = s > 600 ? 40 : s > 300 ? 28 : s >= 30 ? 16 : 10;
  const U32 u32Size = S_DEPTH_u32ExpAveragedSamples();
  // Positions outside the averaged data count as 0, so windows may reach over either end.
  auto at = [&](S64 i) -> U32 { return (i < 0 || i >= static_cast<S64>(u32Size)) ? 0 : a[i]; };
  U32 u32Best = s;
  U32 u32BestRise = 0;
  for (U32 i = s; i <= c.u32PeakIndex; ++i) {
    U32 A = 0, B = 0;
    for (U32 k = 0; k < W; ++k) {
      // B sums the W samples before i, A the W samples from i on.
      B += at(static_cast<S64>(i) - W + k);
      A += at(static_cast<S64>(i) + k);
    }
    // The rise below is an unsigned difference and would wrap if the level fell.
    if (A <= B) continue;
    // Compared as linear amplitude, the same step in levels counts for more at a high level: 0 to
    // 17 is a rise of 16, 17 to 34 a rise of 32.
    const U32 u32Rise = PU32_ANTI_LOG_TABLE_AMP[std::min<U32>(A / W, 255)] - PU32_ANTI_LOG_TABLE_AMP[std::min<U32>(B / W, 255)];
    // The strict comparison keeps the shallowest of equal rises; without any rise the start index
    // is returned.
    if (u32Rise > u32BestRise) {
      u32BestRise = u32Rise;
      u32Best = i;
    }
  }
  return u32Best;
}

S32 S_DEPTH_s32FindMultiReturnPattern(TARGETCANDIDATE* c, U32 n, S32 ref, U32 u32Last) {
  if (n < 2) return -1;
  const S32 sn = static_cast<S32>(n);
  const S32 pRef = static_cast<S32>(s_u32Peak(c, ref));
  S32 pick = -1;
  auto nominateByEnergy = [&](S32 j) {
    // A pick of candidate 0 gives way to any later nominee, even a weaker one.
    if (pick == -1 || pick == 0 || c[j].u64Energy > c[pick].u64Energy) pick = j;
  };
  // Half depth by the peaks.
  std::array<S32, 32> shallower{};
  size_t nShallower = 0;
  for (S32 j = 0; j < sn; ++j) {
    if (j == ref || static_cast<S32>(s_u32Peak(c, j)) >= pRef) continue;
    // Shallower candidates beyond 32 miss the pair search but still take the half-depth test
    // below.
    if (nShallower < shallower.size()) shallower[nShallower++] = j;
    // For a reference peak at 400, peaks from 171 to 204 pass.
    const S32 d = pRef / 2 - static_cast<S32>(s_u32Peak(c, j));
    if (d >= -4 && d <= 29) nominateByEnergy(j);
  }
  // Half depth by the centres of the runs.
  if (pick == -1) {
    const S32 centre = (static_cast<S32>(c[ref].u32StartIndex) + static_cast<S32>(c[ref].u32StopIndex)) / 2;
    // Candidate 0 is not considered by this test.
    for (S32 j = 1; j < sn; ++j) {
      if (j == ref || static_cast<S32>(s_u32Peak(c, j)) >= pRef) continue;
      // Start plus stop is twice the candidate's centre, so d is half the reference's centre less
      // the candidate's centre: with a reference centre of 400, a run from 190 to 200 gives 5.
      const S32 d = (centre - (static_cast<S32>(c[j].u32StartIndex) + static_cast<S32>(c[j].u32StopIndex))) / 2;
      if (d >= -4 && d <= 29) nominateByEnergy(j);
    }
  }
  // A pair of shallower echoes, one at half the other's depth.
  if (nShallower >= 2) {
    for (size_t a = 0; a < nShallower; ++a) {
      for (size_t b = a + 1; b < nShallower; ++b) {
        S32 deep = shallower[a], shallow = shallower[b];
        if (s_u32Peak(c, deep) < s_u32Peak(c, shallow)) std::swap(deep, shallow);
        const S32 d = static_cast<S32>(s_u32Peak(c, deep)) / 2 - static_cast<S32>(s_u32Peak(c, shallow));
        if (d < -7 || d > 29) continue;
        // Here the shallowest echo wins, not the strongest, and it may replace a pick of the
        // half-depth tests. Peaks at 300 and 140 give d = 10 and nominate 140.
        if (pick == -1 || pick == 0 || s_u32Peak(c, shallow) < s_u32Peak(c, pick)) pick = shallow;
      }
    }
  }
  if (pick == -1) return -1;
  if (!s_bEnough(c[pick].u64Energy, c[ref].u64Energy, s_u32FactorByPeak(s_u32Peak(c, pick)))) return -1;
  // The head of the list needs only the test by the pick's depth; any other reference must also
  // pass the one by the last tracked depth.
  if (ref == 0) return pick;
  return s_bEnough(c[pick].u64Energy, c[ref].u64Energy, s_u32FactorByLast(u32Last)) ? pick : -1;
}

// Expects at least one candidate, since a locked tracker reads c[0] without looking at n. It picks
// an index only; S_DEPTH_u32MedianFilt raises the lock count and stores accepted peaks.
U8 S_DEPTH_u8DepthAlgorithmsWindowTest2018(TARGETCANDIDATE* c, PING_DESCRIPTOR* pPing, const U32 n,
                                          BottomTracker2018* t) {
  const U32 N = pPing->u32NumberOfSamples;
  for (U32 i = 0; i < n; ++i)
    if (c[i].u32StartIndex >= 17) c[i].u32PeakIndex = S_DEPTH_u32RefinePeakLocation(c, pPing, static_cast<U8>(i));
  U32 L = t->u32LastPeakIndex;

  // Without a lock the choice is the head of the list, or the shallower echo it seems to repeat.
  // Evidence gathered under an earlier lock is dropped.
  if (t->u32LockCount < LOCKED) {
    const S32 r = S_DEPTH_s32FindMultiReturnPattern(c, n, 0, L);
    t->u32PatternInLockCount = 0;
    t->u32ReverseHoldCount = 0;
    return r == -1 ? 0 : static_cast<U8>(r);
  }

  // The strongest candidate within the window (energies compared against the low word).
  S32 best = -1;
  U32 u32BestEnergy = 0;
  for (U32 k = 0; k < n; ++k) {
    if (s_bWithin20(c[k].u32PeakIndex, L) && c[k].u64Energy > u32BestEnergy) {
      best = static_cast<S32>(k);
      u32BestEnergy = static_cast<U32>(c[k].u64Energy);
    }
  }

  S32 pick = -1;
  if (best == -1) {
    const U32 p0 = c[0].u32PeakIndex;
    // A shallow lock is not held: the head of the list is taken at once.
    if (L <= 150) {
      if (t->u32ReverseHoldCount > 0) --t->u32ReverseHoldCount;
      s_vClearPeakZero(t);
      return 0;
    }
    // The head may replace the lost bottom if it lies at 75 or deeper, at least 100 samples before
    // the end and at most 2.5 times as deep as the last peak; with L = 200 that is up to 500.
    if (p0 > 74 && p0 + 100 <= N && 2 * p0 <= 5 * L) {
      s_vClearPeakZero(t);
      return 0;
    }
    // Other losses are held for 49 pings, and from the 50th on the head is taken. Finding a
    // candidate in the window does not clear this count.
    if (t->u32ReverseHoldCount > 49 || ++t->u32ReverseHoldCount == 50) {
      s_vClearPeakZero(t);
      return 0;
    }
    // While holding, the window is centred on the median of the ring again; pick stays -1, so the
    // result is 255 unless a takeover follows.
    L = S_DEPTH_u32MedianFind(t);
    t->u32LastPeakIndex = L;
  } else {
    const S32 r = S_DEPTH_s32FindMultiReturnPattern(c, n, best, L);
    const bool bPattern = r >= 0 && r != best;
    if (!bPattern) {
      // A ping without the pattern takes back one ping of evidence instead of clearing it.
      if (t->u32PatternInLockCount > 0) --t->u32PatternInLockCount;
    } else if (t->u32PatternInLockCount == 0) {
      t->u32PatternInLockCount = 1;
      t->u32PatternInLockPeakIndex = c[r].u32PeakIndex;
    } else {
      if (s_bWithin20(c[r].u32PeakIndex, t->u32PatternInLockPeakIndex)) {
        if (t->u32PatternInLockCount < LOCK_MAX) ++t->u32PatternInLockCount;
      } else {
        t->u32PatternInLockCount = 1;
      }
      t->u32PatternInLockPeakIndex = c[r].u32PeakIndex;
    }
    pick = best;
    // The count is 20 only directly after a ping with the pattern, as a miss lowers it to 19, so r
    // is a valid index here. The lock falls just below LOCKED.
    if (t->u32PatternInLockCount > 19) {
      t->u32LockCount = 15;
      pick = r;
    }
    if (pick == 0) {
      s_vClearPeakZero(t);
      return 0;
    }
    const U64 u64E = c[pick].u64Energy;
    // A firm lock smooths the energy, so 1,000 followed by 2,000 gives 1,300; a weaker lock starts
    // from a fifth of the current energy.
    t->u32EnergyTrackedPeak = static_cast<U32>(t->u32LockCount > 17 ? (3 * u64E + 7 * U64{t->u32EnergyTrackedPeak}) / 10
                                                                     : u64E / 5);
  }

  // Watch the strongest candidate for a takeover.
  const U32 p0 = c[0].u32PeakIndex;
  if (s_bWithin20(p0, t->u32PeakZeroPeakIndex)) {
    t->u32EnergyPeakZero = static_cast<U32>((3 * c[0].u64Energy + 7 * U64{t->u32EnergyPeakZero}) / 10);
    t->u32PeakZeroPeakIndex = p0;
    // The first sighting sets the count to 0 and the next five raise it to 5, so a takeover is
    // first tested on the seventh sighting in a row.
    if (t->u32PeakZeroPeakCnt <= 4) {
      ++t->u32PeakZeroPeakCnt;
    } else {
      bool bTake = false;
      const U32 u32Tracked = t->u32EnergyTrackedPeak;
      // Between 40 % and 100 % of the tracked depth the head needs 14 times the tracked energy
      // beyond 500, or 20 times beyond 250. A peak at 250 or less in this band, or one deeper than
      // L, does not take over.
      if (4 * L / 10 < p0 && p0 < L) {
        if (p0 > 500) bTake = t->u32EnergyPeakZero > static_cast<U32>(14 * u32Tracked);
        else if (p0 > 250) bTake = t->u32EnergyPeakZero > static_cast<U32>(20 * u32Tracked);
      } else if (p0 <= 4 * L / 10) {
        // A much shallower head needs 100 times the energy and a return of more than 2,000
        // samples.
        bTake = N > 2000 && t->u32EnergyPeakZero > static_cast<U32>(100 * u32Tracked);
      }
      if (bTake) {
        // The next S_DEPTH_u32MedianFilt call then fills the history with the new peak, so old
        // depths cannot outvote it.
        t->u32PeakHistIndex = REFILL;
        t->u32LockCount = 14;
        return 0;
      }
    }
  } else {
    t->u32EnergyPeakZero = static_cast<U32>(c[0].u64Energy / 5);
    t->u32PeakZeroPeakIndex = p0;
    t->u32PeakZeroPeakCnt = 0;
  }
  return pick < 0 ? 255 : static_cast<U8>(pick);
}

U32 S_DEPTH_u32MedianFind(BottomTracker2018* t) {
  // Sorting a copy keeps the ring in order of age, which the median of the latest pings relies on.
  std::copy(std::begin(t->u32PeakHist), std::end(t->u32PeakHist), std::begin(t->u32PeakHistTemp));
  // Partial selection sort up to the 6th smallest.
  for (U32 i = 0; i <= 5; ++i) {
    U32 m = i;
    for (U32 j = i + 1; j < RING; ++j)
      if (t->u32PeakHistTemp[j] < t->u32PeakHistTemp[m]) m = j;
    std::swap(t->u32PeakHistTemp[i], t->u32PeakHistTemp[m]);
  }
  return t->u32PeakHistTemp[5];
}

U32 S_DEPTH_u32MedianFilt(U32 p, BottomTracker2018* t) {
  // A refill reports its peak at once, although the lock starts again from 0.
  if (t->u32PeakHistIndex >= RING) {
    t->u32PeakHistIndex = 0;
    std::fill(std::begin(t->u32PeakHist), std::end(t->u32PeakHist), p);
    t->u32LastPeakIndex = p;
    t->u32LockCount = 0;
    return p;
  }
  const U32 u32Slot = t->u32PeakHistIndex;
  t->u32PeakHist[u32Slot] = p;
  t->u32PeakHistIndex = (u32Slot + 1) % RING;
  U32 M;
  // At full lock the reference is the median of the three pings before p, which follows a changing
  // depth faster than the median of all eleven, p included.
  if (t->u32LockCount == LOCK_MAX) {
    M = s_u32Median3(t->u32PeakHist[(u32Slot + RING - 1) % RING], t->u32PeakHist[(u32Slot + RING - 2) % RING],
                     t->u32PeakHist[(u32Slot + RING - 3) % RING]);
  } else {
    M = S_DEPTH_u32MedianFind(t);
  }
  if (s_bWithin20(p, M)) {
    if (t->u32LockCount > 19) {
      t->u32LastPeakIndex = p;
      return p;
    }
    ++t->u32LockCount;
    t->u32LastPeakIndex = p;
    // The fifth consistent ping is the first one reported after the count has been 0.
    return t->u32LockCount <= 4 ? 1 : p;
  }
  // A miss costs 1 above 16 and 3 below that, so 16 falls to 13; from 3 or less the lock is lost.
  if (t->u32LockCount > 16) {
    --t->u32LockCount;
  } else if (t->u32LockCount <= 3) {
    t->u32LockCount = 0;
    return 1;
  } else {
    t->u32LockCount -= 3;
    if (t->u32LockCount <= 4) return 1;
  }
  // Only the loss of 1 leaves the count above 15, and then the last accepted peak is held; a
  // weaker lock reports the median.
  return t->u32LockCount > 15 ? t->u32LastPeakIndex : M;
}

void S_DEPTH_vDecraseLockCount(PING_DESCRIPTOR* pPing, BOOLEAN bGraceful) {
  BottomTracker2018* t = S_DEPTH_pTracker2018(pPing->Beam);
  if (t == nullptr) return;
  // Without bGraceful even a full lock loses 3, from 20 to 17.
  if (bGraceful && t->u32LockCount > 16) --t->u32LockCount;
  else t->u32LockCount = t->u32LockCount <= 3 ? 0 : t->u32LockCount - 3;
}
