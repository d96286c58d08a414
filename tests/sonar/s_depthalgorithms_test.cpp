// The window tracker of the imaging beams: the window that widens with the time since the
// last lock, the takeover by a much stronger echo, the 10 ft/s slew limit and the loss of
// lock; then the same behaviours through the bottom detector on scene returns.
#include "sonar/s_depthalgorithms.h"

#include <gtest/gtest.h>

#include <vector>

#include "sonar/s_depth.h"
#include "sonar/s_synthsim.h"
#include "sonar/s_tvg.h"
#include "sonar/s_water.h"
#include "system/task_layer_env.h"

namespace {

// At 1500 m/s and a period of 1 us, positions are two-way microseconds: one foot is 406.4.
constexpr U32 kPeriod = 1;
U32 Ft(double feet) { return static_cast<U32>(feet * 609600.0 / 1500.0); }

TARGETCANDIDATE At(U32 pos, U64 energy, U64 total = 0) {
  TARGETCANDIDATE c{};
  c.u32StartIndex = pos;
  c.u32PeakIndex = pos;
  c.u32StopIndex = pos + 10;
  c.u64Energy = energy;
  c.u64EnergyTotal = total != 0 ? total : energy;
  return c;
}

// Locked (counter 10) at 30 ft, last lock at 1,000 ms, the previous strongest echo at 60 ft.
BOTTOMTRACKER Locked() {
  BOTTOMTRACKER b{};
  b.u8LockedCounter = 10;
  b.u32LastLockedDepthMicroseconds = Ft(30);
  b.u32PrevTallestDepthMicroseconds = Ft(60);
  b.u32LastLockTimeMs = 1000;
  return b;
}

class ImagingTracker : public ::testing::Test {
 protected:
  void SetUp() override { g_u32SpeedOfSoundInWater = 1500; }
};

}  // namespace

TEST_F(ImagingTracker, TheWindowWidensByAFootPerHundredMillisecondsWithoutALock) {
  // Half window at 30 ft: 10 ft + 30 ft / 50, plus one foot per whole 100 ms: 5,932 us after
  // 400 ms, 6,339 us after 500 ms. An echo 6,100 us deeper is outside, then inside.
  BOTTOMTRACKER b = Locked();
  TARGETCANDIDATE c[2] = {At(Ft(120), 10), At(Ft(30) + 6100, 10)};
  EXPECT_EQ(S_DEPTHALGORITHMS_u8WindowTest(c, 2, kPeriod, &b, TRUE, 1400, TRUE), 255);
  EXPECT_EQ(b.u32DepthWindowSizeDividedBy2, 5932u);
  EXPECT_EQ(b.u8LockedCounter, 10);           // a miss keeps the count
  EXPECT_EQ(b.u32LastLockTimeMs, 1000u);      // and the time of the last lock
  EXPECT_EQ(b.u32PrevTallestDepthMicroseconds, Ft(120));
  EXPECT_EQ(S_DEPTHALGORITHMS_u8WindowTest(c, 2, kPeriod, &b, TRUE, 1499, TRUE), 255);  // 4 whole steps
  EXPECT_EQ(S_DEPTHALGORITHMS_u8WindowTest(c, 2, kPeriod, &b, TRUE, 1500, TRUE), 1);
  EXPECT_EQ(b.u32DepthWindowSizeDividedBy2, 6339u);
  EXPECT_EQ(b.u8LockedCounter, 11);
  EXPECT_EQ(b.u32LastLockTimeMs, 1500u);
  // The locked depth follows at 10 ft/s: 4,064 us x 500 / 1000 after half a second.
  EXPECT_EQ(b.u32LastLockedDepthMicroseconds, Ft(30) + 2032);
}

TEST_F(ImagingTracker, TheLockedDepthMovesAtMostTenFeetASecond) {
  struct {
    double to;     // feet, inside the window
    U32 sinceMs;
    U32 want;      // us
  } cases[] = {
      {40, 200, Ft(30) + 812},   // deeper by the step of 0.2 s
      {20, 200, Ft(30) - 812},   // shallower likewise
      {31, 200, Ft(31)},         // within the step: taken as it is
      {40, 1000, Ft(30) + 4064}, // a whole second: ten feet
      {30, 0, Ft(30)},           // the same time stamp: no step at all
  };
  for (const auto& k : cases) {
    BOTTOMTRACKER b = Locked();
    TARGETCANDIDATE c[1] = {At(Ft(k.to), 10)};
    b.u32PrevTallestDepthMicroseconds = Ft(k.to);
    ASSERT_EQ(S_DEPTHALGORITHMS_u8WindowTest(c, 1, kPeriod, &b, TRUE, 1000 + k.sinceMs, TRUE), 0) << k.to;
    EXPECT_EQ(b.u32LastLockedDepthMicroseconds, k.want) << k.to << " ft after " << k.sinceMs;
  }
}

TEST_F(ImagingTracker, AMuchStrongerEchoNearThePreviousStrongestTakesOver) {
  // Candidate 1 lies in the locked window (energy 5, so ten times it is 50); candidate 0 lies
  // far outside it, near the previous strongest echo at 60 ft.
  struct {
    const char* what;
    double at;          // feet
    U64 energy, total;  // candidate 0
    BOOLEAN bAbove;
    U8 want;
  } cases[] = {
      {"energy 101", 65, 101, 101, TRUE, 0},
      {"energy 100 is not enough", 65, 100, 100, TRUE, 1},
      {"9.9 ft from the previous strongest", 69.9, 1000, 1000, TRUE, 0},
      {"10 ft from it", 70, 1000, 1000, TRUE, 1},
      {"10 ft shallower", 50, 1000, 1000, TRUE, 1},
      {"total energy not ten times the locked one", 65, 1000, 50, FALSE, 1},
      {"total energy ten times, energy above threshold 100", 65, 100, 1000, FALSE, 1},
  };
  for (const auto& k : cases) {
    BOTTOMTRACKER b = Locked();
    TARGETCANDIDATE c[2] = {At(Ft(k.at), k.energy, k.total), At(Ft(31), 5)};
    EXPECT_EQ(S_DEPTHALGORITHMS_u8WindowTest(c, 2, kPeriod, &b, TRUE, 1100, k.bAbove), k.want) << k.what;
    if (k.want == 0) {
      // A fresh lock on the strong echo: counter 3 and the locked depth jumps to it.
      EXPECT_EQ(b.u8LockedCounter, 3) << k.what;
      EXPECT_EQ(b.u32LastLockedDepthMicroseconds, Ft(k.at)) << k.what;
      EXPECT_EQ(b.u64LockedEnergy, k.energy) << k.what;
    } else {
      EXPECT_EQ(b.u8LockedCounter, 11) << k.what;
      EXPECT_EQ(b.u32LastLockedDepthMicroseconds, Ft(30) + 406) << k.what;  // 0.1 s of slew towards 31 ft
    }
  }
  // An unlocked tracker is never taken over: the counter must be above 3 after the window.
  BOTTOMTRACKER b = Locked();
  b.u8LockedCounter = 1;
  b.u32PrevTallestDepthMicroseconds = Ft(30);
  TARGETCANDIDATE c[2] = {At(Ft(120), 1000000), At(Ft(31), 5)};
  EXPECT_EQ(S_DEPTHALGORITHMS_u8WindowTest(c, 2, kPeriod, &b, TRUE, 1100, TRUE), 1);
  EXPECT_EQ(b.u8LockedCounter, 2);
}

TEST_F(ImagingTracker, LockIsLostAfterTwoAndAHalfSecondsOrFiveBeyondSixHundredMetres) {
  struct {
    U32 lockedUs;
    U32 sinceMs;
    U8 want;
  } cases[] = {
      {Ft(30), 2500, 10}, {Ft(30), 2501, 0},
      {800000, 2501, 0},  // exactly 600 m is not deeper than 600 m
      {800002, 5000, 10}, {800002, 5001, 0},
  };
  for (const auto& k : cases) {
    BOTTOMTRACKER b = Locked();
    b.u32LastLockedDepthMicroseconds = k.lockedUs;
    b.u32LastLockTimeMs = 0;
    // Nothing in the (by then wide) window, and too weak to take over.
    TARGETCANDIDATE c[1] = {At(k.lockedUs + 3 * S_DEPTHALGORITHMS_u32WindowSize(k.lockedUs, k.sinceMs), 10)};
    EXPECT_EQ(S_DEPTHALGORITHMS_u8WindowTest(c, 1, kPeriod, &b, TRUE, k.sinceMs, TRUE), 255);
    EXPECT_EQ(b.u8LockedCounter, k.want) << k.lockedUs << " us after " << k.sinceMs;
  }
}

// ---- Through the bottom detector, on scene returns of the left imaging beam.

namespace {

class ImagingScene : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    S_DEPTH_vReset();  // the trackers of an earlier test go
    g_u32SpeedOfSoundInWater = 1463;
    p.Beam = BEAM_FLANKVIEW_LEFT;
    p.u32TransmitFrequencyHertz = 455000;
    p.u32SamplePeriodMicroSeconds = 26;
    p.pu8RawSonarData = raw.data();
    p.pu8TvgdData = gained.data();
  }
  // Renders the scene at a scene count and runs the detector on it; returns the reported
  // depth in samples and the scene's bottom in samples through *pBottom.
  U32 Ping(U32 count, U32 stampMs, U32* pBottom = nullptr) {
    p.u32NumberOfSamples = 1500;
    const float depth = S_SYNTHSIM_fRenderScene(&p, count, count, &r);
    S_TVG_ReverseTvgSonar(&p, raw.data(), raw.data());
    S_TVG_TvgRawSonar(&p, raw.data(), gained.data(), 5, FALSE, WATER_FRESH, 0);
    p.u32TimeStampMilliSeconds = stampMs;
    if (pBottom != nullptr) *pBottom = static_cast<U32>(depth * 2000000.0f / 1463 / 26);
    return S_DEPTH_u32FindDepth(&p, 400, 1500 * 26) / 26;
  }
  std::vector<U8> raw = std::vector<U8>(33000), gained = std::vector<U8>(33000);
  PING_DESCRIPTOR p{};
  SYNTH_RANDOM r{11};
};

}  // namespace

// Pings 600 ms apart, so the detector's smoothing holds only the current ping and its
// report is the tracker's own choice. The bottom lies at 3.8 m (scene count 0) and then
// at 8.5 m (count 2300).
TEST_F(ImagingScene, LocksHoldsOnAJumpThenWidensAndSlews) {
  const BOTTOMTRACKER& t = *S_DEPTH_pTrackerImaging(BEAM_FLANKVIEW_LEFT);
  U32 shallow = 0, deep = 0;
  U32 stamp = 10000;
  std::vector<U32> reports;
  for (int i = 0; i < 6; ++i) reports.push_back(Ping(0, stamp += 600, &shallow));
  for (int i = 1; i < 6; ++i) EXPECT_NEAR(reports[i], shallow, 6) << i;
  EXPECT_GT(t.u8LockedCounter, 3);
  const U32 locked = t.u32LastLockedDepthMicroseconds;
  EXPECT_NEAR(locked / 26.0, shallow, 12);  // the peak lies a little below the echo's start

  // The bottom drops 4.7 m (15 ft): outside the 600 ms window, so the locked depth is held.
  EXPECT_EQ(Ping(2300, stamp += 600, &deep), locked / 26);
  EXPECT_EQ(t.u32LastLockedDepthMicroseconds, locked);
  // 1.2 s after the last lock the window reaches it; the echo is reported at once while the
  // locked depth moves 10 ft/s x 1.2 s towards it.
  EXPECT_NEAR(Ping(2300, stamp += 600), deep, 8);
  EXPECT_EQ(t.u32LastLockedDepthMicroseconds, locked + 6096000 / 1463 * 1200 / 1000);
  // Another 0.6 s of slew covers the rest.
  Ping(2300, stamp += 600);
  EXPECT_NEAR(t.u32LastLockedDepthMicroseconds / 26.0, deep, 8);
}
