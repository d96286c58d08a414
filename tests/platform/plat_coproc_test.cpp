// The host coprocessor's simulated water column: noise, ring-down, the scene under the
// engine's gain, the side channels of an imaging ping, the no-transducer mode and pacing.
#include "platform/plat_coproc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <vector>

#include "platform/host_root.h"
#include "platform/plat_dev.h"
#include "platform/plat_fs.h"
#include "sonar/s_coproc.h"
#include "sonar/s_synthsim.h"
#include "sonar/s_transducer.h"
#include "sonar/s_tvg.h"
#include "sonar/s_water.h"

namespace {

class CoprocColumn : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    PLAT_COPROC_vSetScene(S_SYNTHSIM_vRenderRawBeam);
    PLAT_COPROC_vSetPaced(false);
    PLAT_COPROC_vRestartScene(42);
    fd = PLAT_devOpen("/dev/sonar0", O_RDWR);
    ASSERT_GT(fd, 0);
  }
  void TearDown() override {
    PLAT_devClose(fd);
    PLAT_COPROC_vSetTransducerTable(nullptr);
    PLAT_COPROC_vPlugTransducer(PLAT_COPROC_DEFAULT_TRANSDUCER);
  }

  // Sends one single-beam command and reads its return; fills the three channels.
  void Ping(U16 kHz, U8 rxEnable, U16 samples, U16 noise = 50) {
    MULTI_TX cmd{};
    cmd.u8NumberOfSequences = 1;
    cmd.MultiSonar[0].TxPulse[0].u16TxFreq = kHz;
    cmd.MultiSonar[0].TxPulse[0].u8TxCycles = 10;
    cmd.MultiSonar[0].u16Samples = samples;
    cmd.MultiSonar[0].u16NoiseSamples = noise;
    cmd.MultiSonar[0].bRxEnable = rxEnable;
    ASSERT_EQ(PLAT_devWrite(fd, &cmd, sizeof cmd), 247);
    std::vector<U8> block(45 + 3 * (samples + noise));
    ASSERT_EQ(PLAT_devRead(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    for (int c = 0; c < 3; ++c) {
      noiseFrames[c].assign(noise, 0);
      channel[c].assign(samples, 0);
      for (U32 i = 0; i < noise; ++i) noiseFrames[c][i] = block[45 + 3 * i + c];
      for (U32 i = 0; i < samples; ++i) channel[c][i] = block[45 + 3 * (noise + i) + c];
    }
  }

  static bool IsNoise(const std::vector<U8>& v) {
    for (U8 b : v)
      if (b < PLAT_COPROC_NOISE_FLOOR || b >= PLAT_COPROC_NOISE_FLOOR + PLAT_COPROC_NOISE_SPREAD) return false;
    return true;
  }

  int fd = -1;
  std::vector<U8> noiseFrames[3], channel[3];
};

U32 SampleAt(float metres) { return static_cast<U32>(metres * 2000000.0f / g_u32SpeedOfSoundInWater / 26.0f); }

}  // namespace

TEST_F(CoprocColumn, DownPingRingsThenShowsTheSceneUnderTheEnginesGain) {
  g_u32SpeedOfSoundInWater = 1463;
  Ping(200, 253, 2000);
  for (int c = 0; c < 3; ++c) {
    EXPECT_TRUE(IsNoise(noiseFrames[c])) << c;
    // every receiver hears the down element, from the ring-down of the transmit pulse on:
    // the three returns of a side-imaging transducer's down ping are all that beam
    EXPECT_GE(channel[c][0], 240) << c;
  }

  // The engine's gain gives the scene's levels back away from the surface.
  std::vector<U8> gained(2000), scene(2000);
  PING_DESCRIPTOR p{};
  p.Beam = 1;
  p.u32TransmitFrequencyHertz = 200000;
  p.u32SamplePeriodMicroSeconds = 26;
  p.u32NumberOfSamples = 2000;
  S_TVG_TvgRawSonar(&p, channel[0].data(), gained.data(), 5, FALSE, WATER_FRESH, 0);
  p.pu8RawSonarData = scene.data();
  SYNTH_RANDOM r{1};
  const float depth = S_SYNTHSIM_fRenderScene(&p, 0, 0, &r);
  const U32 bottom = SampleAt(depth);
  // Down the echo's tail, wherever the raw level was not clipped at 255 (the echo's jitter
  // of up to 9 levels comes from another random state here).
  int compared = 0;
  for (U32 s = bottom; s < bottom + 300; ++s) {
    if (scene[s] >= 100) continue;
    EXPECT_NEAR(gained[s], scene[s], 18) << s;
    ++compared;
  }
  EXPECT_GT(compared, 100);
  for (U32 s = SampleAt(1.5f); s < bottom; ++s) EXPECT_EQ(gained[s], 0) << s;    // clear water
}

TEST_F(CoprocColumn, ImagingPingGivesTheSideElementsOnChannelsOneAndTwo) {
  g_u32SpeedOfSoundInWater = 1463;
  Ping(455, 239, 1500);
  U8 hardness;
  float slope;
  const float left = fGetCurrentDepthAndHardness(2, 0, &hardness, &slope);
  const float right = fGetCurrentDepthAndHardness(3, 0, &hardness, &slope);
  EXPECT_GT(channel[1][SampleAt(left) + 8], 150);
  EXPECT_GT(channel[2][SampleAt(right) + 8], 150);
  EXPECT_GT(channel[0][SampleAt(4.8f) + 8], 150);  // the plumbview element
}

// Share of the strong samples of a beam's scene (raw level 200 or more, past the ring-down)
// that are strong (150 or more) in a channel.
double Strong(const std::vector<U8>& channel, const std::vector<U8>& scene) {
  size_t n = 0, hit = 0;
  for (size_t s = 60; s < scene.size() && s < channel.size(); ++s) {
    if (scene[s] < 200) continue;
    ++n;
    hit += channel[s] >= 150;
  }
  return n != 0 ? static_cast<double>(hit) / static_cast<double>(n) : 0.0;
}

// An imaging ping reaches the element its receive enable routes, as the engine classifies
// its returns: a side-imaging transducer's left (2) or right (3) side on every receiver; a
// down-imaging one its plumbview (4); one with both hears its sides
// on receivers 1 and 2 while its down element pings. Each channel is compared with the scene
// of each imaging beam at the ping's scene time: it carries the expected beam's echoes and
// not those of a beam whose echoes lie elsewhere.
TEST_F(CoprocColumn, ImagingPingReachesTheElementItsReceiveEnableRoutes) {
  g_u32SpeedOfSoundInWater = 1463;
  PLAT_COPROC_vSetTransducerTable(S_TRANSDUCER_u32GetBeamsForTransducer);
  constexpr U32 kSamples = 1500;
  std::vector<U8> scene[5];
  for (U8 b : {0, 2, 3, 4}) {
    scene[b].resize(kSamples);
    U32 random = 7;
    S_SYNTHSIM_vRenderRawBeam(b, 462000, 0, kSamples, scene[b].data(), &random);
  }
  struct Case {
    U8 u8Transducer, u8RxEnable;
    int aBeams[3];  // -1: water noise
  };
  const Case kCases[] = {
      {10, 251, {2, 2, 2}}, {10, 239, {3, 3, 3}}, {15, 239, {4, 4, 4}},
      {26, 239, {4, 2, 3}}, {1, 239, {-1, -1, -1}},
  };
  for (const Case& c : kCases) {
    PLAT_COPROC_vPlugTransducer(c.u8Transducer);
    PLAT_COPROC_vRestartScene(42);
    Ping(462, c.u8RxEnable, kSamples);
    for (int ch = 0; ch < 3; ++ch) {
      SCOPED_TRACE(::testing::Message() << "transducer " << int(c.u8Transducer) << " rx " << int(c.u8RxEnable)
                                        << " channel " << ch);
      const int want = c.aBeams[ch];
      if (want < 0) {
        EXPECT_TRUE(IsNoise(channel[ch]));
        continue;
      }
      EXPECT_GT(Strong(channel[ch], scene[want]), 0.8);
      for (int other : {0, 2, 3, 4}) {
        if (Strong(scene[other], scene[want]) < 0.5) {
          EXPECT_LT(Strong(channel[ch], scene[other]), 0.5) << other;
        }
      }
    }
  }
}

TEST_F(CoprocColumn, WithoutATransducerEverythingIsNoise) {
  PLAT_COPROC_vSetTransducer(false);
  Ping(200, 245, 32, 256);
  for (int c = 0; c < 3; ++c) {
    EXPECT_TRUE(IsNoise(noiseFrames[c]));
    EXPECT_TRUE(IsNoise(channel[c]));
  }
  PLAT_COPROC_vSetTransducer(true);
  Ping(200, 245, 32, 256);
  EXPECT_FALSE(IsNoise(channel[0]));
}

// Each kind of transducer answers only the pings of the elements it has: whether a 2-D
// low-frequency, a 200 kHz and an imaging ping carry more than water noise.
TEST_F(CoprocColumn, EachTransducerAnswersWithTheBeamsItHas) {
  PLAT_COPROC_vSetTransducerTable(S_TRANSDUCER_u32GetBeamsForTransducer);
  struct Case {
    U8 u8Transducer;
    bool bLow, b200, bImaging;
  };
  const Case kCases[] = {
      {1, true, true, false},    // 2-D 200/83 kHz
      {4, true, true, false},    // 2-D 200/50 kHz
      {10, true, true, true},    // 2-D + side imaging
      {15, false, true, true},   // 2-D 200/455 kHz + down imaging
      {26, true, true, true},    // 2-D + side and down imaging
      {27, false, true, false},  // the ice transducer
  };
  for (const Case& c : kCases) {
    PLAT_COPROC_vPlugTransducer(c.u8Transducer);
    EXPECT_EQ(PLAT_COPROC_u8Transducer(), c.u8Transducer);
    Ping(83, 253, 400);
    EXPECT_EQ(!IsNoise(channel[0]), c.bLow) << int(c.u8Transducer);
    Ping(200, 253, 400);
    EXPECT_EQ(!IsNoise(channel[0]), c.b200) << int(c.u8Transducer);
    Ping(455, 239, 1500);
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(!IsNoise(channel[ch]), c.bImaging) << int(c.u8Transducer) << " " << ch;
  }
}

// The plug file swaps the transducer of a running unit; a file that names none is ignored.
TEST_F(CoprocColumn, PlugFileUnplugsAndPlugsIn) {
  PLAT_COPROC_vSetTransducerTable(S_TRANSDUCER_u32GetBeamsForTransducer);
  const std::string file = PLAT_sRoot() + PLAT_COPROC_TRANSDUCER_FILE;
  PLAT_vMakeParents(file);
  const auto plug = [&](const char* pcText, U8 u8Want) {
    FILE* p = std::fopen(file.c_str(), "w");
    ASSERT_NE(p, nullptr);
    std::fputs(pcText, p);
    std::fclose(p);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (PLAT_COPROC_u8Transducer() != u8Want && std::chrono::steady_clock::now() < deadline) Ping(200, 253, 32);
    EXPECT_EQ(PLAT_COPROC_u8Transducer(), u8Want) << pcText;
  };
  plug("none\n", 0);
  Ping(200, 253, 400);
  EXPECT_TRUE(IsNoise(channel[0]));
  plug("27\n", 27);
  Ping(200, 253, 400);
  EXPECT_FALSE(IsNoise(channel[0]));
  plug("banana\n", 27);
}

TEST(CoprocTransducerText, IdsAndNone) {
  EXPECT_EQ(PLAT_COPROC_iParseTransducer("15"), 15);
  EXPECT_EQ(PLAT_COPROC_iParseTransducer(" 27 \n"), 27);
  EXPECT_EQ(PLAT_COPROC_iParseTransducer("none\n"), 0);
  for (const char* pc : {"", "0", "256", "1x", "-3", "nonex", "99999999999"}) EXPECT_EQ(PLAT_COPROC_iParseTransducer(pc), -1) << pc;
}

TEST_F(CoprocColumn, SameSeedSameReturns) {
  Ping(83, 253, 800);
  const std::vector<U8> first = channel[0];
  PLAT_COPROC_vRestartScene(42);
  Ping(83, 253, 800);
  EXPECT_EQ(channel[0], first);
}

TEST_F(CoprocColumn, PacedReadsTakeThePingsListeningTime) {
  PLAT_COPROC_vSetPaced(true);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) Ping(200, 253, 9950);  // 10,000 frames: 260 ms each
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 0.75);
}
