// The scene generator and the recording playback of the sonar simulator.
#include "sonar/s_synthsim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_root.h"
#include "sonar/s_coproc.h"
#include "sonar/s_water.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_options.h"
#include "system/task_layer_env.h"

namespace {

U32 SampleAt(float metres) { return static_cast<U32>(metres * 2000000.0f / g_u32SpeedOfSoundInWater / 26.0f); }

struct Rendered {
  std::vector<U8> levels;
  PING_DESCRIPTOR ping{};
  float depth = 0;
};

Rendered Render(BEAM beam, U32 prev, U32 count, U32 samples = 1000, U32 seed = 7) {
  Rendered r;
  r.levels.assign(samples, 0xAA);
  r.ping.Beam = beam;
  r.ping.u32SamplePeriodMicroSeconds = 26;
  r.ping.u32NumberOfSamples = samples;
  r.ping.pu8RawSonarData = r.levels.data();
  SYNTH_RANDOM rnd{seed};
  r.depth = S_SYNTHSIM_fRenderScene(&r.ping, prev, count, &rnd);
  return r;
}

}  // namespace

TEST(SynthScene, BottomFollowsTheSectionsWithAHalfCosine) {
  struct {
    BEAM beam;
    U32 count;
    float depth;
    U8 hardness;
  } cases[] = {
      {1, 0, 4.8f, 64},   {1, 1100, 5.5f, 48}, {1, 550, (4.8f + 5.5f) / 2, 56},
      {2, 1400, 3.0f + 1.0f, 255},  // the left beam adds the left offsets
      {3, 1100, 5.5f + 1.0f, 48},   // the right beam the right ones
      {1, 7200, 4.8f, 64},
  };
  for (const auto& c : cases) {
    U8 hardness = 0;
    float slope = 1.0f;
    EXPECT_NEAR(fGetCurrentDepthAndHardness(c.beam, c.count, &hardness, &slope), c.depth, 1e-4) << c.count;
    EXPECT_EQ(hardness, c.hardness) << c.count;
  }
  // The slope is largest half way between two ends and 0 at an end.
  float slope = 0;
  fGetCurrentDepthAndHardness(1, 1250, nullptr, &slope);
  EXPECT_NEAR(slope, 5.5f - 3.0f, 1e-4);
  fGetCurrentDepthAndHardness(1, 1400, nullptr, &slope);
  EXPECT_NEAR(slope, 0.0f, 1e-4);
}

TEST(SynthScene, BottomEchoAndItsMultiple) {
  g_u32SpeedOfSoundInWater = 1463;
  Rendered r = Render(1, 0, 100);  // 4.8 m, hardness 64
  const U32 bottom = SampleAt(r.depth);
  EXPECT_NEAR(r.depth, 4.8f, 0.05f);
  EXPECT_NEAR(r.ping.fDepthMetres, r.depth, 1e-6);
  // The echo rises over 7 samples to the 200 kHz beam's level and fades from there.
  EXPECT_GE(r.levels[bottom + 7], 150);
  EXPECT_LT(r.levels[bottom + 7 + 200], r.levels[bottom + 7 + 10]);
  // The second echo at twice the depth is weaker; the water above the bottom is clear
  // (no fish near count 100) below the surface clutter.
  EXPECT_GT(r.levels[2 * bottom + 7], 0);
  EXPECT_LT(r.levels[2 * bottom + 7], r.levels[bottom + 7]);
  for (U32 s = SampleAt(1.5f); s < bottom; ++s) ASSERT_EQ(r.levels[s], 0) << s;
  // Surface clutter in the first metre.
  int clutter = 0;
  for (U32 s = 0; s < SampleAt(0.8f); ++s) clutter += r.levels[s] > 0;
  EXPECT_GT(clutter, 0);
}

TEST(SynthScene, FishShowWithClearWaterAroundAndAreListedWhenPassed) {
  g_u32SpeedOfSoundInWater = 1463;
  // The 200 kHz table's fish at count 2016, 3.0 m, size 0.
  Rendered r = Render(1, 2000, 2016);
  const U32 top = SampleAt(3.0f);
  int lit = 0;
  for (U32 s = top; s < top + 9; ++s) lit += r.levels[s] > 0;
  EXPECT_GE(lit, 7);
  EXPECT_GE(r.levels[top + 4], 100);
  for (U32 s = top - 20; s < top - 1; ++s) EXPECT_EQ(r.levels[s], 0) << s;
  for (U32 s = top + 11; s < top + 40; ++s) EXPECT_EQ(r.levels[s], 0) << s;
  ASSERT_EQ(r.ping.SimulatedFishList.u8NumberOfTargets, 1);
  EXPECT_TRUE(r.ping.SimulatedFishList.bSimulatedFishList);
  const FISH_TARGET& fish = r.ping.SimulatedFishList.target[0];
  EXPECT_NEAR(fish.u32DepthInSamples, top + 4, 2);
  EXPECT_EQ(fish.u8Peak, 120);
  EXPECT_EQ(fish.beam, 1);
  EXPECT_FALSE(fish.bIgnoreThisFish);
  // Seen but not passed: drawn, not listed. Off to the side: weaker and deeper.
  Rendered before = Render(1, 1990, 2000);
  EXPECT_EQ(before.ping.SimulatedFishList.u8NumberOfTargets, 0);
  EXPECT_GT(before.levels[top + 4], 0);
  EXPECT_LT(before.levels[top + 4], r.levels[top + 4]);
}

TEST(SynthScene, SameSeedSameScene) {
  Rendered a = Render(0, 4600, 4700, 3000, 99), b = Render(0, 4600, 4700, 3000, 99), c = Render(0, 4600, 4700, 3000, 5);
  EXPECT_EQ(a.levels, b.levels);
  EXPECT_NE(a.levels, c.levels);
}

// ---- Playback.

namespace {

struct Record {
  U8 beam;
  U32 hz;
  S32 lon, lat;
  U32 samples;
  U8 fill;
};

class SimPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    opt_noadc = TRUE;
    raw.assign(COPROC_MAX_SAMPLES, 0);
    ping.pu8RawSonarData = raw.data();
  }
  void TearDown() override { S_SYNTHSIM_vCloseRecording(); }

  // Writes PVREV2.SON/.IDX with the records; extra index entries may point anywhere.
  void Write(const std::vector<Record>& records, std::vector<U32> extraIndex = {}) {
    const std::string dir = PLAT_sResolve("/usr/tessil/SONARSIM");
    std::filesystem::create_directories(dir);
    FILE* son = std::fopen((dir + "/PVREV2.SON").c_str(), "wb");
    FILE* idx = std::fopen((dir + "/PVREV2.IDX").c_str(), "wb");
    U32 offset = 0;
    auto putIndex = [idx](U32 v) {
      const U8 b[4] = {U8(v >> 24), U8(v >> 16), U8(v >> 8), U8(v)};
      std::fwrite(b, 1, 4, idx);
    };
    for (const Record& r : records) {
      SIM_RECORD_HEADER h{r.beam, r.hz, r.lon, r.lat, 9, 2, r.samples, 26};
      U8 bytes[SIM_RECORD_HEADER_BYTES];
      S_SYNTHSIM_vEncodeRecordHeader(&h, bytes);
      std::fwrite(bytes, 1, sizeof bytes, son);
      std::vector<U8> samples(std::min<U32>(r.samples, 40000), r.fill);
      if (!samples.empty()) std::fwrite(samples.data(), 1, samples.size(), son);
      putIndex(offset);
      offset += static_cast<U32>(sizeof bytes + samples.size());
    }
    for (U32 v : extraIndex) putIndex(v);
    std::fclose(son);
    std::fclose(idx);
  }

  std::vector<U8> raw;
  PING_DESCRIPTOR ping{};
};

}  // namespace

TEST_F(SimPlayback, PlaysRecordsInALoopWithTheirBeamsMapped) {
  Write({{0, 83000, 1, 2, 100, 0x10}, {2, 455000, 0, 0, 200, 0x20}, {3, 800000, 0, 0, 300, 0x30},
         {4, 455000, 0, 0, 0, 0}, {1, 200000, 0, 0, 50, 0x50}});
  struct {
    BEAM beam;
    U32 samples;
    U8 fill;
  } want[] = {{0, 100, 0x10}, {0, 200, 0x20}, {4, 300, 0x30}, {4, 0, 0}, {1, 50, 0x50}, {0, 100, 0x10}};
  for (const auto& w : want) {
    S_SYNTHSIM_fSynthesizeReturn(&ping);
    EXPECT_EQ(ping.Beam, w.beam);
    EXPECT_EQ(ping.u32NumberOfSamples, w.samples);
    EXPECT_EQ(ping.u32SamplePeriodMicroSeconds, 26u);
    EXPECT_EQ(ping.u8TransmitCycles, 9);
    EXPECT_EQ(ping.u8TransmitPower, 2);
    EXPECT_FALSE(ping.bSimulated);
    if (w.samples > 0) {
      EXPECT_EQ(raw[w.samples - 1], w.fill);
    }
  }
}

TEST_F(SimPlayback, RecordedPositionGivesWayToTheLiveOne) {
  Write({{1, 200000, 111, 222, 10, 1}});
  S_SYNTHSIM_fSynthesizeReturn(&ping);
  EXPECT_FALSE(ping.Location.bPositionValid);
  EXPECT_EQ(ping.Location.s32LongitudeMM, 0);
  H_DATABASE_bUpdateValueS32(FCID_ILAT, 5000, 2);
  H_DATABASE_bUpdateValueS32(FCID_ILON, -7000, 2);
  S_SYNTHSIM_fSynthesizeReturn(&ping);
  EXPECT_TRUE(ping.Location.bPositionValid);
  EXPECT_EQ(ping.Location.s32LatitudeMM, 5000);
  EXPECT_EQ(ping.Location.s32LongitudeMM, -7000);
}

TEST_F(SimPlayback, BadRecordsAreSkippedNotFatal) {
  // A beam above 4, a sample count above 33,000, an index entry past the data, a record cut
  // short: each is passed over and the good records still play.
  Write({{1, 200000, 0, 0, 10, 1}, {5, 200000, 0, 0, 10, 2}, {0, 83000, 0, 0, 33001, 3}, {0, 83000, 0, 0, 20, 4}},
        {999999});
  std::vector<U32> seen;
  for (int i = 0; i < 4; ++i) {
    S_SYNTHSIM_fSynthesizeReturn(&ping);
    seen.push_back(ping.u32NumberOfSamples);
  }
  EXPECT_EQ(seen, (std::vector<U32>{10, 20, 10, 20}));
}

TEST_F(SimPlayback, MissingRecordingLeavesTheDescriptorAlone) {
  ping.Beam = 3;
  ping.u32NumberOfSamples = 1234;
  S_SYNTHSIM_fSynthesizeReturn(&ping);
  EXPECT_EQ(ping.Beam, 3);
  EXPECT_EQ(ping.u32NumberOfSamples, 1234u);
  // Once the files appear the next call plays them.
  Write({{1, 200000, 0, 0, 10, 1}});
  S_SYNTHSIM_fSynthesizeReturn(&ping);
  EXPECT_EQ(ping.u32NumberOfSamples, 10u);
}

TEST_F(SimPlayback, GeneratorMakesRawSamplesOfTheScene) {
  ping.Beam = 1;
  ping.u32SamplePeriodMicroSeconds = 26;
  const float depth = fSynthesizeReturn(&ping);
  EXPECT_EQ(ping.u32NumberOfSamples, 2048u);
  EXPECT_TRUE(ping.bSimulated);
  EXPECT_GT(depth, 2.0f);
  EXPECT_GT(raw[SampleAt(depth) + 7], 150);  // the bottom, raised by the reverse gain
  EXPECT_EQ(fSynthesizeReturn(nullptr), 0.0f);
}

namespace {

const std::string kReliability = std::string(UNIT_TEST_DATA) + "/reliability/recordings/";

// Puts a recording pair of tests/data in place of the unit's recording.
void UseRecording(const std::string& name) {
  const std::string dir = PLAT_sResolve("/usr/tessil/SONARSIM");
  std::filesystem::create_directories(dir);
  for (const char* ext : {".SON", ".IDX"})
    std::filesystem::copy_file(kReliability + name + ext, dir + "/PVREV2" + ext,
                               std::filesystem::copy_options::overwrite_existing);
}

size_t CountLines(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(SynthRecordLimits, BeamSamplesAndPeriodAreCheckedToTheirLimits) {
  struct {
    U8 beam;
    U32 samples, period;
    const char* fault;
  } cases[] = {
      {4, 33000, 26, nullptr},
      {0, 0, 1, nullptr},
      {1, 100, SIM_MAX_SAMPLE_PERIOD_US, nullptr},
      {5, 100, 26, "Invalid simulation Beam number"},
      {1, 33001, 26, "Invalid Simulation sample size"},
      {1, 100, 0, "Invalid simulation sample period"},
      {1, 100, SIM_MAX_SAMPLE_PERIOD_US + 1, "Invalid simulation sample period"},
      {1, 1000, 4294967, "Invalid simulation sample period"},
  };
  for (const auto& c : cases) {
    const SIM_RECORD_HEADER h{c.beam, 200000, 0, 0, 8, 1, c.samples, c.period};
    const char* fault = S_SYNTHSIM_pcRecordFault(&h);
    EXPECT_STREQ(fault, c.fault) << int(c.beam) << " " << c.samples << " " << c.period;
  }
}

TEST_F(SimPlayback, ARecordWithAHugePeriodIsSkipped) {
  UseRecording("HUGEPERIOD");  // 1000 samples 4,294,967 us apart, then a good record
  for (int i = 0; i < 3; ++i) {
    S_SYNTHSIM_fSynthesizeReturn(&ping);
    EXPECT_EQ(ping.u32SamplePeriodMicroSeconds, 26u);
    EXPECT_EQ(ping.u32NumberOfSamples, 100u);
  }
}

TEST_F(SimPlayback, SkippedRecordsAreLoggedOncePerPass) {
  UseRecording("MIXED");  // good, beam 7, period 2,000 us, good: two bad records a pass
  testing::internal::CaptureStdout();
  std::vector<U8> fills;
  for (int i = 0; i < 6; ++i) {  // three passes
    S_SYNTHSIM_fSynthesizeReturn(&ping);
    fills.push_back(raw[0]);
  }
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(fills, (std::vector<U8>{0x11, 0x22, 0x11, 0x22, 0x11, 0x22}));
  // The passes ended so far (two) gave one line each, naming the count and the first.
  EXPECT_EQ(CountLines(log, "skipped"), 2u) << log;
  EXPECT_NE(log.find("2 records skipped in this pass of the recording, the first at 123: "
                     "Invalid simulation Beam number"),
            std::string::npos)
      << log;
}

TEST_F(SimPlayback, ARecordingWithoutAPlayableRecordIsLoggedOnceAndHoldsNothing) {
  UseRecording("ALLBAD");  // beam 9, 40,000 samples, period 0
  ping.u32NumberOfSamples = 77;
  testing::internal::CaptureStdout();
  for (int i = 0; i < 20; ++i) S_SYNTHSIM_fSynthesizeReturn(&ping);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ping.u32NumberOfSamples, 77u);  // left as it was
  EXPECT_EQ(CountLines(log, "skipped"), 1u) << log.substr(0, 2000);
  EXPECT_NE(log.find("3 records skipped"), std::string::npos) << log.substr(0, 2000);
}
