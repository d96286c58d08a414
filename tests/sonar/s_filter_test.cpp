// Return filters, the noise measure and the matched filter.
#include "sonar/s_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sonar/s_matchedfilter.h"
#include "sonar/s_noise.h"

TEST(Filters, TwoPingFilterLetsASampleRiseAQuarterAtMost) {
  struct {
    U8 prev, in;
    BOOLEAN min;
    U8 out;
  } cases[] = {{100, 125, FALSE, 100}, {100, 124, FALSE, 124}, {100, 50, FALSE, 50},
               {100, 125, TRUE, 100},  {100, 124, TRUE, 100},  {100, 50, TRUE, 50}};
  for (const auto& c : cases) {
    U8 prev = c.prev, out = 0;
    S_FILTER_v2of2Filter(1, &c.in, &prev, &out, c.min);
    EXPECT_EQ(out, c.out) << int(c.in) << " " << int(c.min);
    EXPECT_EQ(prev, c.in);  // the new return becomes the previous one
  }
}

TEST(Filters, ExponentialAverageAndNoiseRemoval) {
  S_FILTER_vInitExponentialAverageData();
  U8 raw[2] = {90, 9}, out[2] = {};
  S_FILTER_vGetExponentialAverageData(2, 1, raw, out, 3);
  EXPECT_EQ(out[0], 30);  // 2 x 0 / 3 + 90 / 3
  S_FILTER_vGetExponentialAverageData(2, 1, raw, out, 3);
  EXPECT_EQ(out[0], 50);  // 2 x 30 / 3 + 30
  EXPECT_EQ(out[1], 5);
  S_FILTER_vGetExponentialAverageData(2, 1, raw, out, 1);  // a factor of 1 does nothing
  EXPECT_EQ(out[0], 50);

  U8 noise[3] = {5, 10, 20}, in[3] = {7, 8, 9}, res[3] = {};
  S_FILTER_vNoiseRemoval(3, noise, in, res, 10);
  EXPECT_EQ(std::vector<U8>(res, res + 3), (std::vector<U8>{0, 8, 9}));

  U8 r[3] = {5, 125, 124}, prev[3] = {50, 100, 100}, f[3] = {};
  S_FILTER_vFilterAndNoiseRemoval(3, r, f, prev, TRUE, 10);
  EXPECT_EQ(std::vector<U8>(f, f + 3), (std::vector<U8>{0, 100, 124}));
  EXPECT_EQ(std::vector<U8>(prev, prev + 3), (std::vector<U8>{0, 125, 124}));
}

TEST(Filters, SharpeningIsOneRowBehindAndCopiesOversizedRows) {
  std::vector<U8> ring(3 * 8, 0), out(8, 0);
  S32 line = 0;
  std::vector<U8> flat(8, 40), spike(8, 40);
  spike[4] = 80;
  S_FILTER_v2D_Flankview_Filter(8, flat.data(), out.data(), SHARP_FILTER_1L, &line, ring.data(), 8);
  S_FILTER_v2D_Flankview_Filter(8, spike.data(), out.data(), SHARP_FILTER_1L, &line, ring.data(), 8);
  S_FILTER_v2D_Flankview_Filter(8, flat.data(), out.data(), SHARP_FILTER_1L, &line, ring.data(), 8);
  EXPECT_EQ(line, 0);
  // The middle row is the spike row: (8 x 80 - 3 x 40 - 40 - 40 ... ) >> 2.
  EXPECT_EQ(out[4], (8 * 80 - 40 - 40 - 40 - 40) >> 2);
  EXPECT_EQ(out[3], (8 * 40 - 40 - 80 - 40 - 40) >> 2);
  EXPECT_EQ(out[0], 40);  // the ends are copied from the middle row
  std::vector<U8> big(801, 7), bigOut(801, 0);
  S_FILTER_v2D_Flankview_Filter(801, big.data(), bigOut.data(), SHARP_FILTER_1H, &line, ring.data(), 801);
  EXPECT_EQ(bigOut[799], 7);
  EXPECT_EQ(bigOut[800], 0);  // only the first 800 are copied
}

TEST(Filters, NoiseMeasureSkipsThePulse) {
  std::vector<U8> raw(100, 10);
  for (int i = 0; i < 32; ++i) raw[i] = 250;  // 832 us at 26 us a sample
  raw[50] = 60;
  PING_DESCRIPTOR p{};
  p.pu8RawSonarData = raw.data();
  p.u32NumberOfSamples = 100;
  p.u32SamplePeriodMicroSeconds = 26;
  U8 max = 0;
  EXPECT_EQ(S_NOISE_u8Measure(&p, &max), (67 * 10 + 60) / 68);
  EXPECT_EQ(max, 60);
  p.u32NumberOfSamples = 0;
  EXPECT_EQ(S_NOISE_u8Measure(&p, &max), 0);
  EXPECT_EQ(max, 0);
}

TEST(Filters, MatchedFilterAveragesOverThePulse) {
  std::vector<U8> in(200, 0), out(200, 0);
  for (int i = 100; i < 110; ++i) in[i] = 200;
  // A one-sample pulse (200 kHz, 2 cycles) is a copy.
  S_MATCHEDFILTER_vFilter(in.data(), out.data(), 200, 200000, 2, 64);
  EXPECT_EQ(out, in);
  // 10 cycles at 50 kHz: 200 us, about 8 samples; the echo spreads and keeps its level.
  S_MATCHEDFILTER_vFilter(in.data(), out.data(), 200, 50000, 10, 64);
  EXPECT_EQ(out[50], 0);
  EXPECT_NEAR(out[100], 200, 10);
  EXPECT_GT(out[95], 0);
  EXPECT_EQ(as8FilterWeights[7][0], 16);
}

TEST(Filters, DampedNoiseCutOffFollowsTheNoiseSpread) {
  struct {
    U32 nf;
    U8 noise, peak;
    float damped;  // before
    U32 want;
    float after;
  } cases[] = {
      {50, 20, 30, 0, 12, 12.0f},     // target 30, step 30 counts as 20, x 0.6
      {125, 20, 30, 0, 18, 18.0f},    // target 45, step 20, x 0.9
      {50, 20, 60, 0, 5, 3.0f},       // spread 40: x 0.15 = 3, below the floor of 5
      {50, 20, 30, 40, 39, 39.6f},    // step -10, x 0.04
      {50, 20, 30, 25, 28, 28.0f},    // step 5, x 0.6
      {0, 20, 30, 40, 5, 0.0f},       // no noise filter: reset, the floor
      {0, 170, 180, 0, 12, 12.0f},    // a noise level of 165 or more filters at 100 at least
  };
  std::vector<U8> raw(100, 50), prev(100, 0), filtered(100), averaged(100);
  for (const auto& k : cases) {
    FILTER_STAGE_STATE st{};
    st.apu8PreviousRaw[1] = prev.data();
    st.pu8Filtered = filtered.data();
    st.pu8Averaged = averaged.data();
    st.afDampedCutoff[1] = k.damped;
    FILTER_STAGE_SETTINGS set{};
    set.u32NoiseFilter = k.nf;
    set.u32StoredNoiseFilter = 50;
    set.u32CutoffFloor = 5;
    set.u32AveragingFactor = 3;
    set.bNoiseCutoff = TRUE;
    PING_DESCRIPTOR p{};
    p.Beam = 1;
    p.u32NumberOfSamples = 100;
    p.pu8RawSonarData = raw.data();
    p.u8NoiseLevel = k.noise;
    p.u8PeakNoiseLevel = k.peak;
    U32 cutoff = 0;
    S_FILTER_vFilterStage(&set, &st, &p, &cutoff);
    EXPECT_EQ(cutoff, k.want) << k.nf << " " << int(k.noise) << " " << int(k.peak) << " from " << k.damped;
    EXPECT_NEAR(st.afDampedCutoff[1], k.after, 1e-4) << k.nf << " " << int(k.peak);
  }
  // With the filter off and nothing stored the raw return passes as it is and the average
  // is switched off.
  FILTER_STAGE_STATE st{};
  st.bExpAverageSelect = TRUE;
  st.apu8PreviousRaw[1] = prev.data();
  st.pu8Filtered = filtered.data();
  FILTER_STAGE_SETTINGS off{};
  PING_DESCRIPTOR p{};
  p.Beam = 1;
  p.u32NumberOfSamples = 100;
  p.pu8RawSonarData = raw.data();
  std::fill(filtered.begin(), filtered.end(), 0);
  S_FILTER_vFilterStage(&off, &st, &p, nullptr);
  EXPECT_FALSE(st.bExpAverageSelect);
  EXPECT_EQ(filtered, raw);
  EXPECT_EQ(prev, raw);
}
