// The bottom tracker of the two-dimensional beams once locked: the ±20 % window, the hold
// through misses, the takeover by a persistently stronger shallower echo and the repeated
// echo that drops the lock. The pings name beam 3, which keeps no average of raw samples,
// so the candidates' peaks stay where the fixtures put them.
#include "sonar/s_tracker2d.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sonar/s_depth.h"

namespace {

TARGETCANDIDATE At(U32 peak, U64 energy) {
  TARGETCANDIDATE c{};
  c.u32StartIndex = peak - 3;
  c.u32StopIndex = peak + 3;
  c.u32PeakIndex = peak;
  c.u64Energy = energy;
  c.u64EnergyTotal = energy;
  return c;
}

// Locked at full count on peak L, the ring filled around it.
BottomTracker2018 LockedAt(U32 L) {
  BottomTracker2018 t{};
  t.u32LockCount = 20;
  t.u32LastPeakIndex = L;
  for (U32 i = 0; i < 11; ++i) t.u32PeakHist[i] = L - 25 + 5 * i;  // median L
  return t;
}

PING_DESCRIPTOR Ping(U32 samples = 1500) {
  PING_DESCRIPTOR p{};
  p.Beam = 3;
  p.u32NumberOfSamples = samples;
  return p;
}

}  // namespace

TEST(Tracker2018Locked, TheStrongestCandidateInsideTheWindowIsChosen) {
  // Window around 500: 400 < peak < 600.
  struct {
    const char* what;
    std::vector<TARGETCANDIDATE> list;
    U8 want;
  } cases[] = {
      {"the stronger of two inside, not the strongest outside", {At(300, 9000), At(450, 100), At(560, 300), At(601, 5000)}, 2},
      {"equal energies: the first", {At(300, 9000), At(450, 300), At(560, 300)}, 1},
      {"400 is outside, 599 inside", {At(300, 9000), At(400, 800), At(599, 10)}, 2},
      {"the strongest itself inside", {At(520, 9000), At(450, 300)}, 0},
  };
  for (auto& k : cases) {
    BottomTracker2018 t = LockedAt(500);
    PING_DESCRIPTOR p = Ping();
    EXPECT_EQ(S_DEPTH_u8DepthAlgorithmsWindowTest2018(k.list.data(), &p, U32(k.list.size()), &t), k.want) << k.what;
    if (k.want == 0) {
      EXPECT_EQ(t.u32PeakZeroPeakIndex, 0u) << k.what;  // peak-zero watch cleared
    }
  }
  // The running best of the window is kept in 32 bits: after a candidate of 2^32 + 5 only
  // its low word 5 has to be beaten.
  BottomTracker2018 t = LockedAt(500);
  PING_DESCRIPTOR p = Ping();
  std::vector<TARGETCANDIDATE> big = {At(300, 1ull << 40), At(480, (1ull << 32) + 5), At(520, 10)};
  EXPECT_EQ(S_DEPTH_u8DepthAlgorithmsWindowTest2018(big.data(), &p, 3, &t), 2);
}

TEST(Tracker2018Locked, AnEmptyWindowHoldsTheMedianForFortyNinePings) {
  BottomTracker2018 t = LockedAt(500);
  t.u32LastPeakIndex = 490;  // the ring's median is 500
  PING_DESCRIPTOR p = Ping();
  std::vector<TARGETCANDIDATE> list = {At(60, 1000)};  // too shallow to be the bottom
  for (int miss = 1; miss <= 49; ++miss) {
    ASSERT_EQ(S_DEPTH_u8DepthAlgorithmsWindowTest2018(list.data(), &p, 1, &t), 255) << miss;
    ASSERT_EQ(t.u32LastPeakIndex, 500u);
  }
  EXPECT_EQ(t.u32ReverseHoldCount, 49u);
  EXPECT_EQ(S_DEPTH_u8DepthAlgorithmsWindowTest2018(list.data(), &p, 1, &t), 0);
  EXPECT_EQ(t.u32ReverseHoldCount, 50u);

  // No hold: near the surface, or when the strongest candidate is a plausible bottom.
  struct {
    U32 L, p0;
  } cases[] = {{150, 60}, {500, 75}, {500, 1250}, {600, 1400}};
  for (const auto& k : cases) {
    BottomTracker2018 u = LockedAt(k.L);
    std::vector<TARGETCANDIDATE> one = {At(k.p0, 1000)};
    EXPECT_EQ(S_DEPTH_u8DepthAlgorithmsWindowTest2018(one.data(), &p, 1, &u), 0) << k.L << " " << k.p0;
    EXPECT_EQ(u.u32ReverseHoldCount, 0u);
  }
  // Deeper than 5/2 of the window's centre or within 100 samples of the end it is not.
  for (const auto& k : {std::pair<U32, U32>{500, 1251}, {600, 1401}}) {
    BottomTracker2018 u = LockedAt(k.first);
    std::vector<TARGETCANDIDATE> one = {At(k.second, 1000)};
    EXPECT_EQ(S_DEPTH_u8DepthAlgorithmsWindowTest2018(one.data(), &p, 1, &u), 255) << k.second;
  }
}

TEST(Tracker2018Locked, AStrongerShallowerEchoTakesOverOnItsSeventhSighting) {
  // The tracked candidate (energy 1000) sits at the locked peak 1000; the strongest stays
  // put elsewhere ping after ping.
  struct {
    U32 p0;
    U64 e0;
    U32 samples;
    bool takesOver;
  } cases[] = {
      {600, 1000000, 1500, true},   // deeper than 500 samples: more than 14 times
      {600, 10000, 1500, false},    // ten times is not enough
      {450, 1000000, 1500, true},   // 251..500 samples: more than 20 times
      {1300, 1000000, 1500, false}, // deeper than the tracked bottom: never
      {300, 1000000, 1500, false},  // at 4/10 of it or shallower: only in long returns
      {300, 1000000, 3000, true},   //   and above 100 times
  };
  for (const auto& k : cases) {
    BottomTracker2018 t = LockedAt(1000);
    PING_DESCRIPTOR p = Ping(k.samples);
    std::vector<U8> got;
    for (int ping = 0; ping < 10; ++ping) {
      std::vector<TARGETCANDIDATE> list = {At(k.p0, k.e0), At(1000, 1000)};
      got.push_back(S_DEPTH_u8DepthAlgorithmsWindowTest2018(list.data(), &p, 2, &t));
      if (got.back() == 0) break;
    }
    if (k.takesOver) {
      EXPECT_EQ(got, (std::vector<U8>{1, 1, 1, 1, 1, 1, 0})) << k.p0;
      EXPECT_EQ(t.u32LockCount, 14u);
      // The refill shows the new bottom at once.
      EXPECT_EQ(S_DEPTH_u32MedianFilt(k.p0, &t), k.p0);
      EXPECT_EQ(t.u32LastPeakIndex, k.p0);
    } else {
      EXPECT_EQ(got, std::vector<U8>(10, 1)) << k.p0;
      EXPECT_EQ(t.u32LockCount, 20u);
    }
  }
}

TEST(Tracker2018Locked, ARepeatedEchoSeenTwentyTimesDropsTheLock) {
  // The tracked echo at 1000 is the second return of the bottom at 500.
  BottomTracker2018 t = LockedAt(1000);
  PING_DESCRIPTOR p = Ping();
  for (int ping = 1; ping <= 19; ++ping) {
    std::vector<TARGETCANDIDATE> list = {At(500, 2000), At(1000, 1000)};
    ASSERT_EQ(S_DEPTH_u8DepthAlgorithmsWindowTest2018(list.data(), &p, 2, &t), 1) << ping;
    ASSERT_EQ(t.u32PatternInLockCount, U32(ping));
  }
  std::vector<TARGETCANDIDATE> list = {At(500, 2000), At(1000, 1000)};
  EXPECT_EQ(S_DEPTH_u8DepthAlgorithmsWindowTest2018(list.data(), &p, 2, &t), 0);
  EXPECT_EQ(t.u32LockCount, 15u);
  // Unlocked, the shallower echo keeps winning even when the second return is stronger.
  std::vector<TARGETCANDIDATE> swapped = {At(1000, 2000), At(500, 2000)};
  EXPECT_EQ(S_DEPTH_u8DepthAlgorithmsWindowTest2018(swapped.data(), &p, 2, &t), 1);
}
