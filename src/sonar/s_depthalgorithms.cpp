// Bottom tracker of the imaging beams (processing task; the trackers are the bottom
// detector's state, one per beam).
#include "sonar/s_depthalgorithms.h"

#include <algorithm>

#include "sonar/s_water.h"

namespace {

// Four hits make a lock. They need not be consecutive, because a miss leaves the counter alone
// until the time-out clears it.
constexpr U8 LOCKED_ABOVE = 3;

// The fallback keeps the divisions by the speed defined while the global is zero.
U32 s_u32Speed() { return g_u32SpeedOfSoundInWater != 0 ? g_u32SpeedOfSoundInWater : 1463; }

// x feet as two-way us at the current speed of sound.
U32 s_u32Feet(U32 u32Feet) { return u32Feet * 609600u / s_u32Speed(); }

U32 s_u32Pos(const TARGETCANDIDATE& c, BOOLEAN bUsePeak) { return bUsePeak ? c.u32PeakIndex : c.u32StartIndex; }

U64 s_u64Energy(const TARGETCANDIDATE& c, BOOLEAN bAbove) { return bAbove ? c.u64Energy : c.u64EnergyTotal; }

// Strictly inside the open interval (low, high).
bool s_bInside(U32 v, U32 low, U32 high) { return v > low && v < high; }

}  // namespace

// Example at 1463 m/s: R = 20000 us lies beyond 20 ft (8333 us), so the base is 10 ft, 4166 us; R
// / 50 adds 400 and t = 250 ms adds two whole feet, 833 us, giving 5399 us.
U32 S_DEPTHALGORITHMS_u32WindowSize(U32 R, U32 t) {
  const U32 c = s_u32Speed();
  U32 u32Base;
  if (R < s_u32Feet(5)) u32Base = static_cast<U32>(914400.0 / c);
  else if (R < s_u32Feet(10)) u32Base = static_cast<U32>(1524000.0 / c);
  else if (R < s_u32Feet(20)) u32Base = s_u32Feet(5);
  else u32Base = s_u32Feet(10);
  return u32Base + R / 50 + (t / 100) * 609600u / c;
}

U8 S_DEPTHALGORITHMS_u8WindowTest(TARGETCANDIDATE* c, const U32 n, const U32 u32Period, BOTTOMTRACKER* b,
                                  BOOLEAN bUsePeak, U32 u32TimeStampMs, BOOLEAN bAbove) {
  const U32 period = std::max<U32>(u32Period, 1);
  const U8 k = b->u8LockedCounter;
  const U32 t = u32TimeStampMs - b->u32LastLockTimeMs;
  // Before the lock the window is centred on the first candidate of the previous return,
  // afterwards on the slew-limited locked depth.
  const U32 R = k > LOCKED_ABOVE ? b->u32LastLockedDepthMicroseconds : b->u32PrevTallestDepthMicroseconds;
  b->u32DepthWindowSizeDividedBy2 = S_DEPTHALGORITHMS_u32WindowSize(R, t);
  const U32 h = b->u32DepthWindowSizeDividedBy2 / period, r = R / period;
  // Without the clamp the unsigned difference would wrap at shallow depths and no candidate could
  // match.
  const U32 low = r > h ? r - h : 0, high = r + h;
  if (k <= LOCKED_ABOVE) b->u64LockedEnergy = 0;
  const U8 k1 = k == 255 ? 255 : static_cast<U8>(k + 1);

  U8 sel = 255;
  if (n > 0 && s_bInside(s_u32Pos(c[0], bUsePeak), low, high)) {
    b->u8LockedCounter = k1;
    b->u64LockedEnergy = s_u64Energy(c[0], bAbove);
    b->u8TallestLockedCounter = 0;
    b->u64TallestEnergy = 0;
    sel = 0;
  } else {
    // List order decides: the first candidate inside the window wins, even if a later one lies
    // nearer its centre.
    for (U32 i = 1; i < n; ++i) {
      if (!s_bInside(s_u32Pos(c[i], bUsePeak), low, high)) continue;
      sel = static_cast<U8>(i);
      b->u8LockedCounter = k1;
      b->u64LockedEnergy = s_u64Energy(c[i], bAbove);
      break;
    }
    // A much stronger echo near the previous strongest one takes over.
    const U32 u32Prev = b->u32PrevTallestDepthMicroseconds / period;
    const U32 u32Ten = s_u32Feet(10) / period;
    // Also reached when the window held nothing; the comparison then uses the energy kept from the
    // last hit.
    if (n > 0 && b->u8LockedCounter > LOCKED_ABOVE && c[0].u64Energy > 100 &&
        s_u64Energy(c[0], bAbove) > 10 * b->u64LockedEnergy &&
        s_bInside(s_u32Pos(c[0], bUsePeak), u32Prev > u32Ten ? u32Prev - u32Ten : 0, u32Prev + u32Ten)) {
      // Exactly this count makes the depth update below jump straight to the new echo instead of
      // slewing towards it.
      b->u8LockedCounter = LOCKED_ABOVE;
      b->u8TallestLockedCounter = 0;
      b->u64LockedEnergy = c[0].u64Energy;
      sel = 0;
    }
  }

  if (sel != 255) {
    b->u32LastLockTimeMs = u32TimeStampMs;
    const U32 u32New = s_u32Pos(c[sel], bUsePeak) * period;
    if (b->u8LockedCounter == LOCKED_ABOVE) {
      b->u32LastLockedDepthMicroseconds = u32New;
    } else if (b->u8LockedCounter > LOCKED_ABOVE) {
      // The locked depth moves at most 10 ft a second.
      const U64 u64Step = U64{s_u32Feet(10)} * t / 1000;
      // Example at 1463 m/s: after 500 ms the step is 2083 us, so a lock at 20000 us with an echo
      // at 30000 us moves to 22083 us.
      const U32 u32Old = b->u32LastLockedDepthMicroseconds;
      const U64 u64Diff = u32New > u32Old ? u32New - u32Old : u32Old - u32New;
      if (u64Diff <= u64Step) b->u32LastLockedDepthMicroseconds = u32New;
      else if (u32New > u32Old) b->u32LastLockedDepthMicroseconds = static_cast<U32>(u32Old + u64Step);
      else b->u32LastLockedDepthMicroseconds = u64Step >= u32Old ? 0 : static_cast<U32>(u32Old - u64Step);
    }
  } else {
    const double dLockedMetres = b->u32LastLockedDepthMicroseconds * static_cast<double>(s_u32Speed()) * 5e-7;
    // Short dropouts keep the lock; it ends after 2.5 s without a hit, or 5 s when deeper than 600
    // m.
    if (t > (dLockedMetres > 600.0 ? 5000u : 2500u)) b->u8LockedCounter = 0;
  }
  // Must come last, since the window and the takeover test above need the previous return's value.
  if (n > 0) b->u32PrevTallestDepthMicroseconds = s_u32Pos(c[0], bUsePeak) * period;
  return sel;
}

U8 S_DEPTHALGORITHMS_u8SecondReturnTest(TARGETCANDIDATE* c, const U32 n, const U32 u32Period, BOTTOMTRACKER* b,
                                        BOOLEAN bModified, BOOLEAN bUsePeak) {
  const U32 period = std::max<U32>(u32Period, 1);
  if (bModified) {
    const S64 w = 624 / period;
    U32 strongest = 0;
    for (U32 i = 1; i < n; ++i)
      if (c[i].u64Energy > c[strongest].u64Energy) strongest = i;
    const S64 a = c[strongest].u32PeakIndex;
    // Looks for a candidate with the strongest echo at twice its position and another at three
    // times: peaks 100, 200 (strongest) and 300 with w = 24 select 100. The tracker is not
    // changed.
    for (U32 j = 0; j < n; ++j) {
      const S64 twice = 2 * S64{c[j].u32PeakIndex}, thrice = 3 * S64{c[j].u32PeakIndex};
      if (twice < w || !(a > twice - w && a < twice + w)) continue;
      for (U32 m = 0; m < n; ++m) {
        const S64 p = c[m].u32PeakIndex;
        if (p > thrice - w && p < thrice + w) return static_cast<U8>(j);
      }
    }
    return 255;
  }
  U8 sel = 255;
  for (U32 m = 0; m < n; ++m) {
    const S64 pos = s_u32Pos(c[m], bUsePeak);
    // Example: position 500 gives 37, so the repeat must lie between 963 and 1037.
    const S64 w = std::clamp<S64>(static_cast<S64>(pos * 0.075), 12, 48);
    bool bQualifies = false;
    for (U32 k = 0; k < n && !bQualifies; ++k) {
      const S64 other = s_u32Pos(c[k], bUsePeak);
      bQualifies = c[k].u8RawPeak > 229 && other > 2 * pos - w && other < 2 * pos + w;
    }
    // Of several qualifying candidates the shallowest wins.
    if (bQualifies && (sel == 255 || pos < s_u32Pos(c[sel], bUsePeak))) sel = static_cast<U8>(m);
  }
  // Sets the locked depth at once, past the slew limit, and leaves lock counter and lock time as
  // they were.
  if (sel != 255) b->u32LastLockedDepthMicroseconds = s_u32Pos(c[sel], bUsePeak) * period;
  return sel;
}
