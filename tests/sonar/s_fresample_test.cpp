// Column resampling: interpolation, bin averaging, the valid extent, against values worked
// out by hand from the fixed-point rules.
#include "sonar/s_fresample.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

std::vector<U8> Resample(const std::vector<U8>& in, U32 extent, U32 outLength) {
  std::vector<U8> out(outLength, 0xAA);
  S_FRESAMPLE_vFastResample(in.data(), U32(in.size()), extent, out.data(), outLength);
  return out;
}

std::vector<U8> Ramp(U32 n, U32 step) {
  std::vector<U8> v(n);
  for (U32 i = 0; i < n; ++i) v[i] = U8(i * step);
  return v;
}

TEST(Resample, TenOntoTwentyInterpolatesHalfwayOnOddOutputs) {
  const std::vector<U8> in = Ramp(10, 20);  // 0, 20, ..., 180
  const std::vector<U8> out = Resample(in, 10, 20);
  for (U32 i = 0; i < 19; ++i) EXPECT_EQ(out[i], i * 10) << i;
  // The last output sits half-way past the last sample; its right neighbour is that sample.
  EXPECT_EQ(out[19], 180);
}

TEST(Resample, UpSampleStopsAtTheExtent) {
  const std::vector<U8> in = {10, 20, 30, 40, 99, 99, 99, 99};
  // ratio = 8 x 32768 / 16 = 0.5 sample per output; positions 0.5, 1.0, ..., 2.5 fall inside
  // the extent of 3 (2.5 takes the last valid sample as its right neighbour), then the
  // last valid sample once more, then zeros.
  const std::vector<U8> out = Resample(in, 3, 16);
  const std::vector<U8> want = {10, 15, 20, 25, 30, 30, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(out, want);
}

TEST(Resample, UpSampleWithoutValidSamplesIsEmpty) {
  EXPECT_EQ(Resample({7, 8}, 0, 5), std::vector<U8>(5, 0));
  EXPECT_EQ(Resample({}, 0, 4), std::vector<U8>(4, 0));
  EXPECT_EQ(Resample({9}, 1, 1), std::vector<U8>({9}));
}

TEST(Resample, DownSampleBinsOf33000Onto2048AreSixteenOrSeventeen) {
  // Every bin of a constant-per-bin input would hide the bin edges; use a column whose
  // samples are all 1 except a marker, and check the bin sizes through the positions.
  std::vector<U8> in(33000);
  for (U32 i = 0; i < in.size(); ++i) in[i] = U8(i % 2 ? 200 : 0);
  const std::vector<U8> out = Resample(in, 33000, 2048);
  U64 upper = 0, lower = 0;
  const U64 ratio = 33000ull * 32768 / 2048;
  for (U32 k = 0; k < 2048; ++k) {
    upper += ratio;
    const U64 last = std::min<U64>(upper >> 15, 32999);
    const U64 count = last - lower + 1;
    ASSERT_TRUE(count == 16 || count == 17) << k << " " << count;
    // 16 samples average to exactly 100; 17 to 94 or 105 depending on the first parity.
    const U32 odd = U32((last + 1) / 2 - lower / 2);
    EXPECT_EQ(out[k], odd * 200 / count) << k;
    lower = last + 1;
  }
  EXPECT_EQ(lower, 33000u);
}

TEST(Resample, DownSampleWithShortExtentFillsOnlyTheValidBins) {
  std::vector<U8> in(1000, 50);
  for (U32 i = 0; i < 100; ++i) in[i] = U8(i);
  const std::vector<U8> out = Resample(in, 100, 500);
  // First bin 0..2, then pairs (3,4), (5,6), ..., the last one (99 alone) cut at the extent.
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 3);
  EXPECT_EQ(out[48], 97);
  EXPECT_EQ(out[49], 99);
  for (U32 k = 50; k < 500; ++k) ASSERT_EQ(out[k], 0) << k;
}

TEST(Resample, EqualLengthsCopyTheValidSamples) {
  const std::vector<U8> in = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(Resample(in, 6, 6), in);
  EXPECT_EQ(Resample(in, 4, 6), std::vector<U8>({1, 2, 3, 4, 0, 0}));
  // An extent past the input reads nothing past it.
  EXPECT_EQ(Resample(in, 100, 6), in);
}

TEST(Resample, EmptyLengthsGiveZeros) {
  EXPECT_EQ(Resample({1, 2, 3}, 3, 0), std::vector<U8>());
  std::vector<U8> in(10, 9);
  EXPECT_EQ(Resample(in, 0, 5), std::vector<U8>(5, 0));
}

TEST(Resample, MaxAndAverageOfInclusiveRanges) {
  const U8 v[] = {3, 9, 4, 9, 1};
  EXPECT_EQ(S_FRESAMPLE_u8FindMax(v, v + 4), 9);
  EXPECT_EQ(S_FRESAMPLE_u8FindMax(v + 2, v + 2), 4);
  EXPECT_EQ(S_FRESAMPLE_u8FindMax(v + 3, v + 1), 0);
  EXPECT_EQ(S_FRESAMPLE_u8FindAvg(v, v + 4), 26 / 5);
  EXPECT_EQ(S_FRESAMPLE_u8FindAvg(v + 3, v + 1), 0);
  std::vector<U8> wide(1000, 255);  // wider than a 16-bit sum and an 8-bit count hold
  EXPECT_EQ(S_FRESAMPLE_u8FindAvg(wide.data(), wide.data() + 999), 255);
}

}  // namespace
