// The host coprocessor's simulated water column: noise, ring-down, the scene under the
// engine's gain, the side channels of an imaging ping, the no-transducer mode and pacing.
#include "platform/plat_coproc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <vector>

#include "platform/host_root.h"
#include "platform/plat_dev.h"
#include "sonar/s_coproc.h"
#include "sonar/s_synthsim.h"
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
  void TearDown() override { PLAT_devClose(fd); }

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
  for (int c = 0; c < 3; ++c) EXPECT_TRUE(IsNoise(noiseFrames[c])) << c;
  EXPECT_TRUE(IsNoise(channel[1]));
  EXPECT_TRUE(IsNoise(channel[2]));
  EXPECT_GE(channel[0][0], 240);  // the ring-down of the transmit pulse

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
