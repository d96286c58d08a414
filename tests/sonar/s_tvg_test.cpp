// Gain curves, curve choice, the gain pass and its inverse.
#include "sonar/s_tvg.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

struct CurveCase {
  const char* name;
  const RLE_TVG_DESCRIPTOR* curve;
  U32 pairs;
  U8 start;
  U8 end;
};

U32 TotalMicroseconds(const RLE_TVG_DESCRIPTOR* c) {
  U32 total = 0;
  for (U32 i = 0; i < c->u32TableLength; ++i) total += c->pAttDepthTable[i].u32RunLengthMicroSeconds;
  return total;
}

PING_DESCRIPTOR Ping(BEAM beam, U32 hz, std::vector<U8>& raw, U32 period = 26) {
  PING_DESCRIPTOR p{};
  p.Beam = beam;
  p.u32TransmitFrequencyHertz = hz;
  p.u32SamplePeriodMicroSeconds = period;
  p.u32NumberOfSamples = static_cast<U32>(raw.size());
  p.pu8RawSonarData = raw.data();
  return p;
}

}  // namespace

TEST(TvgCurves, EveryCurveHasItsShape) {
  const CurveCase cases[] = {
      {"50 kHz", pTvg50kHzTable, 198, 200, 20},       {"83 kHz", pTvg83kHzTable, 198, 195, 4},
      {"83 kHz ice", pTvg83kHzTableIceMode, 198, 190, 16}, {"200 kHz ice", pTvg200kHzTableIceMode, 198, 190, 13},
      {"200 kHz clear", pTvg200kHzClearTable, 198, 200, 12}, {"455 kHz", pTvg455kHzTable, 121, 210, 5},
      {"800 kHz", pTvg800kHzTable, 121, 210, 5},       {"455 kHz max", pTvg455kHzTableMaxMode, 121, 120, 5},
      {"800 kHz max", pTvg800kHzTableMaxMode, 121, 140, 5},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ATT_DEPTH_PAIR* t = c.curve->pAttDepthTable;
    const U32 n = c.curve->u32TableLength;
    ASSERT_EQ(n, c.pairs);
    EXPECT_EQ(t[0].u8Attenuation, c.start);
    EXPECT_EQ(t[n - 1].u8Attenuation, c.end);
    for (U32 i = 1; i < n; ++i) ASSERT_LE(t[i].u8Attenuation, t[i - 1].u8Attenuation) << "pair " << i;
    if (n == TVG_2D_PAIRS) {
      EXPECT_EQ(t[0].u32RunLengthMicroSeconds, 40u);
      EXPECT_EQ(t[1].u32RunLengthMicroSeconds, 68u);
      EXPECT_EQ(t[2].u32RunLengthMicroSeconds, 34u);
      EXPECT_EQ(t[n - 1].u32RunLengthMicroSeconds, 136000u);
      EXPECT_NEAR(TotalMicroseconds(c.curve), 1010000.0, 10000.0);
    } else {
      EXPECT_EQ(t[0].u32RunLengthMicroSeconds, 408u);
      EXPECT_EQ(t[1].u32RunLengthMicroSeconds, 34u);
      EXPECT_EQ(t[n - 1].u32RunLengthMicroSeconds, 8670u);
      EXPECT_EQ(TotalMicroseconds(c.curve), 55114u);
    }
    // Short runs near the surface, long ones at the end.
    for (U32 i = 3; i < n; ++i) EXPECT_LE(t[2].u32RunLengthMicroSeconds, t[i].u32RunLengthMicroSeconds);
  }
  EXPECT_EQ(pTvg200kHzTable, pTvg83kHzTable);  // the normal 200 kHz curve is the 83 kHz one
}

TEST(TvgCurves, ChoiceFollowsFrequencyBeamTransducerAndModes) {
  const TVG_MODES open{FALSE, TRUE, TRUE, 9};         // flankview transducer
  const TVG_MODES ice{TRUE, TRUE, TRUE, 21};
  const TVG_MODES max{FALSE, FALSE, FALSE, 15};       // plumbview transducer, max modes
  struct {
    BEAM beam;
    U32 hz;
    const TVG_MODES* modes;
    const RLE_TVG_DESCRIPTOR* want;
  } cases[] = {
      {0, 50000, &open, pTvg50kHzTable},
      {0, 83000, &open, pTvg83kHzTable},
      {0, 83000, &ice, pTvg83kHzTableIceMode},
      {1, 200000, &open, pTvg200kHzClearTable},
      {1, 200000, &max, pTvg200kHzTable},
      {1, 200000, &ice, pTvg200kHzTableIceMode},
      {2, 455000, &open, pTvg455kHzTable},      // side beam of a flankview transducer
      {3, 800000, &open, pTvg800kHzTable},
      {4, 455000, &max, pTvg455kHzTableMaxMode},  // plumbview beam of a plumbview transducer
      {4, 800000, &max, pTvg800kHzTableMaxMode},
      {4, 800000, &open, pTvg800kHzTable},      // not an imaging return there: by frequency
      {2, 455000, &max, pTvg455kHzTable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(S_TVG_pSelectTvgCurve(c.beam, c.hz, c.modes), c.want) << int(c.beam) << " " << c.hz;
  }
}

TEST(TvgGain, SubtractsTheCurveAndKeepsTheLastAttenuationPastTheEnd) {
  // 33,000 samples of 52 us are 1.7 s: longer than the 2-D curves.
  std::vector<U8> raw(33000, 255), out(33000, 0);
  PING_DESCRIPTOR p = Ping(1, 200000, raw, 52);
  S_TVG_vSetIceMode(FALSE);
  S_TVG_TvgRawSonarSet2DMode(TRUE);
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 5, FALSE, WATER_FRESH, 0);
  EXPECT_EQ(out[0], 255 - 200);
  EXPECT_EQ(out.back(), 255 - 12);
  for (size_t i = 1; i < out.size(); ++i) ASSERT_GE(out[i], out[i - 1]);

  // A scale of 512 halves every attenuation.
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 5, FALSE, WATER_FRESH, 512);
  EXPECT_EQ(out[0], 255 - 100);
  // A raw level at or below the attenuation gives 0.
  std::fill(raw.begin(), raw.end(), 12);
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 5, FALSE, WATER_FRESH, 0);
  EXPECT_EQ(out.back(), 0);
}

TEST(TvgGain, SurfaceSuppressionRampsOverTheFirst8192Microseconds) {
  std::vector<U8> raw(400, 250), out(400, 0), plain(400, 0);
  PING_DESCRIPTOR p = Ping(0, 50000, raw);
  S_TVG_TvgRawSonar(&p, raw.data(), plain.data(), 1, FALSE, WATER_FRESH, 0);
  // Level 1 in fresh water: slope 90, full at the surface, none from 8,192 us (sample 316) on.
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 1, TRUE, WATER_FRESH, 0);
  EXPECT_EQ(out[0], 0);  // 200 + 90 = 290 > 255: blanked
  EXPECT_EQ(out[316], plain[316]);
  EXPECT_LT(out[100], plain[100]);
  // Level 10 in fresh water has a negative slope: more gain near the surface.
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 10, TRUE, WATER_FRESH, 0);
  EXPECT_EQ(out[0], 250 - (200 - 40));
  EXPECT_GT(out[100], plain[100]);
  // Deep salt water takes the second half of the slopes: level 10 there is 0.
  S_TVG_TvgRawSonar(&p, raw.data(), out.data(), 10, TRUE, WATER_SALT_DEEP, 0);
  EXPECT_EQ(out[0], plain[0]);
}

TEST(TvgGain, ReverseGainGivesTheLevelsBack) {
  S_TVG_vSetIceMode(FALSE);
  S_TVG_TvgRawSonarSet2DMode(TRUE);
  for (U32 hz : {50000u, 83000u, 200000u}) {
    std::vector<U8> levels(20000), raw(20000), back(20000);
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<U8>((i * 7) % 50);
    PING_DESCRIPTOR p = Ping(1, hz, raw);
    S_TVG_ReverseTvgSonar(&p, levels.data(), raw.data());
    EXPECT_EQ(raw[0], 0);  // a zero level stays zero
    S_TVG_TvgRawSonar(&p, raw.data(), back.data(), 5, FALSE, WATER_FRESH, 0);
    EXPECT_EQ(back, levels) << hz;
  }
  // Near the surface a strong level is clipped at 255 raw.
  std::vector<U8> level(1, 200), raw(1);
  PING_DESCRIPTOR p = Ping(1, 200000, raw);
  S_TVG_ReverseTvgSonar(&p, level.data(), raw.data());
  EXPECT_EQ(raw[0], 255);
}
