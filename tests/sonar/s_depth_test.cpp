// Candidate list, thresholds, the two trackers and the bottom detector on simulated returns.
#include "sonar/s_depth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sonar/s_depthalgorithms.h"
#include "sonar/s_synthsim.h"
#include "sonar/s_threshold.h"
#include "sonar/s_tracker2d.h"
#include "sonar/s_tvg.h"
#include "sonar/s_water.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"

namespace {

TARGETCANDIDATE Cand(U32 peak, U64 energy, U8 raw = 100) {
  TARGETCANDIDATE c{};
  c.u32StartIndex = peak > 3 ? peak - 3 : 0;
  c.u32StopIndex = peak + 3;
  c.u32PeakIndex = peak;
  c.u8RawPeak = raw;
  c.u64Energy = energy;
  c.u64EnergyTotal = energy;
  return c;
}

}  // namespace

TEST(DepthBlocks, CandidateListKeepsTheTenStrongestEqualsAhead) {
  TARGETCANDIDATE list[10];
  U32 n = 0;
  for (U64 e = 10; e >= 1; --e) {
    TARGETCANDIDATE c = Cand(static_cast<U32>(e), e * 100);
    S_DEPTH_vAddCandidateToList(list, &n, &c, 10);
  }
  ASSERT_EQ(n, 10u);
  TARGETCANDIDATE weak = Cand(77, 50);
  S_DEPTH_vAddCandidateToList(list, &n, &weak, 10);
  EXPECT_EQ(list[9].u64Energy, 100u);  // weaker than all: discarded
  TARGETCANDIDATE equal = Cand(88, 100);
  S_DEPTH_vAddCandidateToList(list, &n, &equal, 10);
  EXPECT_EQ(list[9].u32PeakIndex, 88u);  // goes ahead of its equal, which drops out
  EXPECT_EQ(list[0].u64Energy, 1000u);
  EXPECT_EQ(n, 10u);
}

TEST(DepthBlocks, SlopesAndAntiLogTables) {
  U32 next = 0;
  EXPECT_EQ(S_DEPTH_u8GetMinimumSlopeValue(&next, 240, g_BottomSlopeTestValues, 26), 5);
  EXPECT_EQ(next, 241u);
  EXPECT_EQ(S_DEPTH_u8GetMinimumSlopeValue(&next, 241, g_BottomSlopeTestValues, 26), 4);
  EXPECT_EQ(next, 801u);
  EXPECT_EQ(S_DEPTH_u8GetMinimumSlopeValue(&next, 120, g_BottomSlopeTestValues, 52), 5);
  EXPECT_EQ(next, 121u);
  EXPECT_EQ(PU32_ANTI_LOG_TABLE_AMP[0], 16u);
  EXPECT_EQ(PU32_ANTI_LOG_TABLE_AMP[255], 524288u);
  EXPECT_EQ(g_pu32AntiLogTable[0], 4u);
  EXPECT_EQ(g_pu32AntiLogTable[255], 4294967295u);
  U8 values[5] = {9, 1, 7, 3, 5};
  EXPECT_EQ(S_DEPTH_u8GetKthSmallest(values, 5, 1), 3);
}

TEST(DepthBlocks, ThresholdNearFieldStartsBelowTheBaseByTheSaturation) {
  for (int saturated : {10, 11}) {
    std::vector<U8> data(400, 50), raw(400, 60), thr(33000, 0);
    for (int i = 0; i < saturated; ++i) raw[40 + i] = 255;
    PING_DESCRIPTOR p{};
    p.u32NumberOfSamples = 400;
    p.pu8RawSonarData = raw.data();
    S_DEPTH_vMedianThresholdDepthDep2018b(&p, thr.data(), data.data());
    EXPECT_EQ(thr[0], saturated > 10 ? 20 : 35) << saturated;
    EXPECT_EQ(thr[300], 50);
  }
}

TEST(DepthTracker2018, ReportsAfterFivePingsAndLowersTheLockGracefully) {
  BottomTracker2018 t{};
  t.u32PeakHistIndex = 22;
  std::vector<U32> reported;
  for (int i = 0; i < 7; ++i) reported.push_back(S_DEPTH_u32MedianFilt(500, &t));
  EXPECT_EQ(reported, (std::vector<U32>{500, 1, 1, 1, 1, 500, 500}));
  PING_DESCRIPTOR p{};
  p.Beam = 1;
  BottomTracker2018* pT = S_DEPTH_pTracker2018(1);
  for (auto [from, to] : {std::pair<U32, U32>{20, 19}, {16, 13}, {3, 0}}) {
    pT->u32LockCount = from;
    S_DEPTH_vDecraseLockCount(&p, TRUE);
    EXPECT_EQ(pT->u32LockCount, to);
  }
}

TEST(DepthTracker2018, RepeatedEchoNeedsEnoughEnergy) {
  TARGETCANDIDATE c[2] = {Cand(100, 1), Cand(400, 800)};
  c[0] = Cand(198, 100);
  EXPECT_EQ(S_DEPTH_s32FindMultiReturnPattern(c, 2, 1, 300), 0);
  c[0] = Cand(198, 88);  // one ninth
  EXPECT_EQ(S_DEPTH_s32FindMultiReturnPattern(c, 2, 1, 300), -1);
}

TEST(DepthTrackerImaging, WindowSlewSaturationAndSecondReturn) {
  g_u32SpeedOfSoundInWater = 1500;
  const U32 ft = 609600 / 1500;  // us of one foot, two-way
  EXPECT_EQ(S_DEPTHALGORITHMS_u32WindowSize(30 * ft, 1000), 10 * 609600 / 1500 + 30 * ft / 50 + 10 * 609600 / 1500);

  BOTTOMTRACKER b{};
  b.u8LockedCounter = 10;
  b.u32LastLockedDepthMicroseconds = 50 * 609600 / 1500;
  b.u32LastLockTimeMs = 1000;
  TARGETCANDIDATE c[1] = {Cand(60 * 609600 / 1500 / 26, 500)};
  EXPECT_EQ(S_DEPTHALGORITHMS_u8WindowTest(c, 1, 26, &b, TRUE, 1200, TRUE), 0);
  EXPECT_NEAR(b.u32LastLockedDepthMicroseconds, 52.0 * 609600 / 1500, 3.0);  // 10 ft/s for 0.2 s

  b.u8LockedCounter = 255;
  S_DEPTHALGORITHMS_u8WindowTest(c, 1, 26, &b, TRUE, 1300, TRUE);
  EXPECT_EQ(b.u8LockedCounter, 255);

  TARGETCANDIDATE two[2] = {Cand(200, 10), Cand(413, 10, 230)};
  EXPECT_EQ(S_DEPTHALGORITHMS_u8SecondReturnTest(two, 2, 26, &b, FALSE, TRUE), 0);
  two[1] = Cand(416, 10, 230);
  EXPECT_EQ(S_DEPTHALGORITHMS_u8SecondReturnTest(two, 2, 26, &b, FALSE, TRUE), 255);
}

TEST(BottomDetector, FindsTheSimulatedBottomOnTheDownBeam) {
  InitTaskLayerAndDatabase();
  S_DEPTH_vReset();  // the trackers and history of an earlier test go
  g_u32SpeedOfSoundInWater = 1463;
  std::vector<U8> raw(1500), gained(1500);
  PING_DESCRIPTOR p{};
  p.Beam = 1;
  p.u32TransmitFrequencyHertz = 200000;
  p.u32SamplePeriodMicroSeconds = 26;
  p.pu8RawSonarData = raw.data();
  p.pu8TvgdData = gained.data();
  SYNTH_RANDOM r{3};
  U32 found = 0;
  float depth = 0;
  for (U32 ping = 0; ping < 30; ++ping) {
    p.u32NumberOfSamples = 1500;
    depth = S_SYNTHSIM_fRenderScene(&p, 0, 100, &r);  // 4.8 m, a steady bottom
    S_TVG_ReverseTvgSonar(&p, raw.data(), raw.data());
    S_TVG_TvgRawSonar(&p, raw.data(), gained.data(), 5, FALSE, WATER_FRESH, 0);
    p.u32TimeStampMilliSeconds = 1000 + 50 * ping;
    found = S_DEPTH_u32FindDepth(&p, 400, 1500 * 26);
  }
  EXPECT_NEAR(found * 1463 * 5e-7, depth, 0.3);

  // A return of nothing but zeros on a side beam gives no bottom.
  std::fill(gained.begin(), gained.end(), 0);
  p.Beam = 2;
  EXPECT_EQ(S_DEPTH_u32FindDepth(&p, 400, 1500 * 26), 0u);
}

TEST(BottomDetector, PingsWithOneTimeStampCountAlike) {
  InitTaskLayerAndDatabase();
  S_DEPTH_vReset();
  g_u32SpeedOfSoundInWater = 1463;
  std::vector<U8> raw(1500), gained(1500);
  PING_DESCRIPTOR p{};
  p.Beam = 1;
  p.u32TransmitFrequencyHertz = 200000;
  p.u32SamplePeriodMicroSeconds = 26;
  p.pu8RawSonarData = raw.data();
  p.pu8TvgdData = gained.data();
  // Every ping the same stamp, the history weighs nothing by age; also at clock 0, where the
  // unused history slots read as new as well.
  for (U32 u32Stamp : {5000u, 0u}) {
    p.u32TimeStampMilliSeconds = u32Stamp;
    SYNTH_RANDOM r{3};
    U32 found = 0;
    for (int ping = 0; ping < 10; ++ping) {
      p.u32NumberOfSamples = 1500;
      S_SYNTHSIM_fRenderScene(&p, 0, 100, &r);
      S_TVG_ReverseTvgSonar(&p, raw.data(), raw.data());
      S_TVG_TvgRawSonar(&p, raw.data(), gained.data(), 5, FALSE, WATER_FRESH, 0);
      found = S_DEPTH_u32FindDepth(&p, 400, 1500 * 26);
      EXPECT_NEAR(found * 1463 * 5e-7, 4.8, 0.3) << u32Stamp << " ping " << ping;
    }
  }
}

// ---- The detector's plausibility tests on hand-built returns of the 200 kHz beam.

namespace {

// A return of faint noise (levels 10..29) with blocks of echo laid on it. Raw and gained
// samples are the same unless a test sets the raw ones apart. Detect() refills the 2-D
// tracker before each ping, so the report is the strongest candidate that passed the tests
// (its refined peak less one sample); pings are 600 ms apart, so the smoothing keeps only
// the current ping.
class BuiltReturn : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    S_DEPTH_vReset();
    g_u32SpeedOfSoundInWater = 1463;
    S_DEPTH_vSetEnergyCriteriaFlag(FALSE);  // total energy: a long bright block wins
  }
  void Fresh(U32 n, bool bEcho = true) {
    data.assign(33000, 0);
    U32 x = 12345;
    for (U32 i = 0; i < n; ++i) data[i] = static_cast<U8>(10 + (x = x * 1103515245u + 12345u) % 20);
    samples = n;
    if (bEcho) Block(300, 40, 200);  // a solid echo, the report when nothing stronger passes
    raw = data;
  }
  void Block(U32 start, U32 length, U8 level) {
    for (U32 i = start; i < start + length; ++i) data[i] = level;
  }
  U32 Detect(BEAM beam = BEAM_HIGH_FREQUENCY, U32 hertz = 200000) {
    PING_DESCRIPTOR p{};
    p.Beam = beam;
    p.u32TransmitFrequencyHertz = hertz;
    p.u32SamplePeriodMicroSeconds = 26;
    p.u32NumberOfSamples = samples;
    p.u8Transducer = transducer;
    p.pu8RawSonarData = raw.data();
    p.pu8TvgdData = data.data();
    // The same return a few times over, so that the beam's average of raw samples (where
    // the peaks are refined) settles on it whatever came before.
    U32 u32Depth = 0;
    for (int i = 0; i < 8; ++i) {
      p.u32TimeStampMilliSeconds = stamp += 600;
      if (beam <= BEAM_HIGH_FREQUENCY) S_DEPTH_pTracker2018(beam)->u32PeakHistIndex = 22;
      u32Depth = S_DEPTH_u32FindDepth(&p, 400, 0) / 26;
    }
    return u32Depth;
  }
  std::vector<U8> data, raw;
  U32 samples = 0;
  U8 transducer = 0;
  U32 stamp = 1000;
};

}  // namespace

TEST_F(BuiltReturn, TargetsThatCrossTheThresholdTooOftenAreNoise) {
  // A bright block at 800 with one-sample dips every few samples: each dip crosses the
  // threshold twice, entering and leaving the block once each.
  struct {
    U32 length, dips, spacing;
    bool kept;
  } cases[] = {
      {200, 0, 8, true},
      {200, 21, 8, true},    // 44 crossings
      {200, 22, 8, false},   // 46: more than 45
      {60, 6, 4, true},      // 14 crossings in 60 samples
      {60, 12, 4, false},    // 26: fewer than three samples per crossing
  };
  for (const auto& k : cases) {
    Fresh(1500);
    Block(800, k.length, 255);
    for (U32 d = 0; d < k.dips; ++d) data[800 + 4 + d * k.spacing] = 0;
    raw = data;
    const U32 got = Detect();
    EXPECT_NEAR(got, k.kept ? 800 : 300, 12) << k.length << " samples, " << k.dips << " dips";
  }
}

TEST_F(BuiltReturn, BrightDeepTargetsBelowTheLowerRangeAreDropped) {
  // A bright layer from sample 1000 to the end of a 3000-sample return lifts the threshold
  // curve to 255 there. Its raw peak at sample 1500 lies at 28.5 m.
  for (float lower : {40.0f, 20.0f, 0.0f}) {
    Fresh(3000);
    Block(1000, 2000, 255);
    raw = data;
    std::fill(raw.begin() + 1000, raw.begin() + 3000, 200);
    raw[1500] = 255;
    H_DATABASE_bUpdateValueFloat(FCID_SSLD, lower, 2);
    EXPECT_NEAR(Detect(), lower > 28.5f ? 1000 : 300, 12) << lower;
  }
}

TEST_F(BuiltReturn, ShortTargetsNeedTheirMinimumLengthByFrequency) {
  // Two samples of level 110 in a clear gap, at sample 120, above 10 ft (sample 160 at
  // 1463 m/s): the moving average of eight (13 with one of them, 27 with both) reaches the
  // near-field threshold of about 17 only while it holds both, for seven samples, 182 us.
  // Alone in the return: when dropped nothing is reported.
  struct {
    U32 hertz;
    U8 transducer;
    bool kept;
  } cases[] = {
      {200000, 0, false},  // 200 us at least
      {455000, 0, true},   // 100 us
      {455000, 26, false}, // 200 us with the transducers that carry a plumbview beam
      {100000, 0, true},   // exactly 100 kHz: no minimum
      {50000, 0, false},   // 300 us
  };
  for (const auto& k : cases) {
    Fresh(1500, false);
    Block(100, 45, 0);
    Block(120, 2, 110);
    raw = data;
    transducer = k.transducer;
    EXPECT_NEAR(Detect(BEAM_HIGH_FREQUENCY, k.hertz), k.kept ? 120 : 0, 6) << k.hertz << " " << int(k.transducer);
  }
}

TEST_F(BuiltReturn, TargetsNearTheSurfaceNeedAStrongRawPeak) {
  // A bright target at sample 40, above 4 ft (sample 64), that outweighs the echo at 300.
  struct {
    U8 rawPeak;
    U32 samples;
    bool kept;
  } cases[] = {
      {220, 1500, false},  // 230 needed in a long return
      {220, 1499, true},   // 210 is enough in a short one
      {210, 1499, false},
      {231, 1500, true},
  };
  for (const auto& k : cases) {
    Fresh(k.samples);
    Block(40, 20, 255);
    raw = data;
    std::fill(raw.begin() + 40, raw.begin() + 60, k.rawPeak);
    EXPECT_NEAR(Detect(), k.kept ? 40 : 300, 6) << int(k.rawPeak) << " in " << k.samples;
  }
}

TEST_F(BuiltReturn, ThePlumbviewBeamReportsSevenSamplesAboveThePeak) {
  Fresh(1500);
  Block(400, 20, 255);
  raw = data;
  raw[405] = 255;  // the raw peak; the rest of the block lower
  std::fill(raw.begin() + 406, raw.begin() + 420, 240);
  std::fill(raw.begin() + 400, raw.begin() + 405, 240);
  EXPECT_EQ(Detect(BEAM_PLUMBVIEW, 455000), 405u - 7);
}

TEST(BottomDetectorScene, TheFirstPingRefillsThenFourPingsAreSilent) {
  InitTaskLayerAndDatabase();
  S_DEPTH_vReset();
  g_u32SpeedOfSoundInWater = 1463;
  std::vector<U8> raw(33000), gained(33000);
  PING_DESCRIPTOR p{};
  p.Beam = BEAM_HIGH_FREQUENCY;
  p.u32TransmitFrequencyHertz = 200000;
  p.u32SamplePeriodMicroSeconds = 26;
  p.pu8RawSonarData = raw.data();
  p.pu8TvgdData = gained.data();
  SYNTH_RANDOM r{5};
  std::vector<U32> reports;
  float depth = 0;
  for (U32 ping = 0; ping < 8; ++ping) {
    p.u32NumberOfSamples = 1500;
    depth = S_SYNTHSIM_fRenderScene(&p, 0, 0, &r);
    S_TVG_ReverseTvgSonar(&p, raw.data(), raw.data());
    S_TVG_TvgRawSonar(&p, raw.data(), gained.data(), 5, FALSE, WATER_FRESH, 0);
    p.u32TimeStampMilliSeconds = 1000 + 600 * ping;  // no two pings in one smoothing span
    reports.push_back(S_DEPTH_u32FindDepth(&p, 400, 1500 * 26));
  }
  const double bottom = depth * 2000000.0 / 1463;  // us
  for (U32 ping = 0; ping < 8; ++ping) {
    if (ping >= 1 && ping <= 4) EXPECT_EQ(reports[ping], 0u) << ping;
    else EXPECT_NEAR(reports[ping], bottom, 8 * 26) << ping;
  }
}
