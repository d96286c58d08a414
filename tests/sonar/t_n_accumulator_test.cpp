// Beam accumulators: merging returns, pulling columns into a column store and display
// buffers, the double buffer, and clearing.
#include "sonar/t_n_accumulator.h"

#include <gtest/gtest.h>

#include <vector>

#include "sonar/s_fishid.h"
#include "sonar/s_water.h"
#include "system/task_layer_env.h"

namespace {

// Feeds made-up sonar returns into the per-beam accumulators and checks what comes out in the
// column store and the display buffers. Return builds a ping descriptor over a test's own samples,
// vPlaceInAccumulator or vOverwriteAccumulator puts it in, and Pull fetches the column through the
// shared store and noise members. A pull changes state: once new data is taken, an unforced pull
// reports no new data, so the order of calls within a test matters.
class AccumulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    // The expected depths below repeat this 1463 in their own arithmetic, so the two must change
    // together.
    g_u32SpeedOfSoundInWater = 1463;
    vInitializeAccumulators();
    store.au8Data = storeBytes.data();
    // Must match the size of storeBytes, since the store knows its buffer only by pointer and
    // length.
    store.u32TSUDataLength = 2048;
  }
  // A return of n samples of the given level (sample i = level + i % 3 when ramped).
  PING_DESCRIPTOR Return(std::vector<U8>& data, float depth = 10.0f, U32 stamp = 1000) {
    PING_DESCRIPTOR p{};
    p.Beam = BEAM_HIGH_FREQUENCY;
    p.u32NumberOfSamples = U32(data.size());
    // The descriptor only borrows the samples: the vector must outlive it and must not be resized
    // while it is in use.
    p.pu8TvgdData = data.data();
    p.u32SamplePeriodMicroSeconds = 26;
    p.fDepthMetres = depth;
    p.u32TimeStampMilliSeconds = stamp;
    p.Location = {TRUE, 100, 200};
    return p;
  }
  ACCUMULATOR_STATUS Pull(BEAM beam, BOOLEAN force, U8* display = nullptr, U32 offset = 0, U32 count = 0,
                          U32 size = 0, FISH_TARGET_LIST* fish = nullptr) {
    return T_N_PROCESS_eGetDataForDisplay(beam, &store, display, offset, count, nullptr, 0, 0, nullptr, 0, 0,
                                          fish, size, 0, 0, force, &noise, nullptr, 0, nullptr, 0);
  }
  std::vector<U8> storeBytes = std::vector<U8>(2048, 0xEE);
  TSU_STORE_COLUMN store{};
  // Starts as neither TRUE nor FALSE, so a first pull that left the flag unwritten would be
  // noticed.
  BOOLEAN noise = 7;
};

TEST_F(AccumulatorTest, PullsNewDataOnceAndAForcedPullShowsItAgain) {
  EXPECT_EQ(Pull(BEAM_HIGH_FREQUENCY, FALSE), ACCUMULATOR_HAD_NO_DATA);
  EXPECT_EQ(noise, FALSE);
  std::vector<U8> data(100, 50);
  PING_DESCRIPTOR p = Return(data);
  vPlaceInAccumulator(BEAM_HIGH_FREQUENCY, &p, nullptr, nullptr, TRUE);
  EXPECT_EQ(Pull(BEAM_HIGH_FREQUENCY, FALSE), ACCUMULATOR_HAD_NEW_DATA);
  EXPECT_EQ(noise, TRUE);
  EXPECT_EQ(store.u32SamplesInStore, 100u);
  EXPECT_EQ(store.u32TimeStamp, 1000u);
  EXPECT_TRUE(store.Location.bPositionValid);
  // Two-way travel time in microseconds over the 26 us sample period, rounded by adding half a
  // period: 10 m gives 13670 us, and 13683 / 26 = 526 samples.
  EXPECT_EQ(store.u32SmoothedDepthInSamples, (U32(10.0 * 2000000 / 1463) + 13) / 26);
  EXPECT_EQ(Pull(BEAM_HIGH_FREQUENCY, FALSE), ACCUMULATOR_HAD_NO_NEW_DATA);
  EXPECT_EQ(noise, TRUE);  // the shown column's flag
  std::vector<U8> shown(20, 0);
  // Zeroed so that the 100 seen after the forced pull proves the store was filled again.
  store.u32SamplesInStore = 0;
  EXPECT_EQ(Pull(BEAM_HIGH_FREQUENCY, TRUE, shown.data(), 0, 100, 20), ACCUMULATOR_HAD_NEW_DATA);
  EXPECT_EQ(store.u32SamplesInStore, 100u);
  EXPECT_EQ(shown, std::vector<U8>(20, 50));
  // Other beams are untouched.
  EXPECT_EQ(Pull(BEAM_LOW_FREQUENCY, FALSE), ACCUMULATOR_HAD_NO_DATA);
  EXPECT_EQ(Pull(9, FALSE), ACCUMULATOR_HAD_NO_DATA);
}

TEST_F(AccumulatorTest, ReturnsMergeAsTheSampleWiseMaximum) {
  std::vector<U8> first = {10, 90, 10, 90};
  std::vector<U8> second = {50, 50, 50, 50, 50, 60};
  std::vector<U8> third = {99, 0};
  PING_DESCRIPTOR p1 = Return(first, 10.0f, 1000), p2 = Return(second, 20.0f, 2000), p3 = Return(third, 0.0f, 3000);
  vPlaceInAccumulator(BEAM_HIGH_FREQUENCY, &p1, nullptr, nullptr, FALSE);
  vPlaceInAccumulator(BEAM_HIGH_FREQUENCY, &p2, nullptr, nullptr, FALSE);
  vPlaceInAccumulator(BEAM_HIGH_FREQUENCY, &p3, nullptr, nullptr, FALSE);
  const U32 d10 = (U32(10.0 * 2000000 / 1463) + 13) / 26, d20 = (U32(20.0 * 2000000 / 1463) + 13) / 26;
  // Smoothing weighs seven parts old to one part new: 526 and 1052 samples give (3682 + 1052) >> 3
  // = 591. The third return has depth 0 and leaves the result alone.
  EXPECT_EQ(T_N_PROCESS_u32GetSmoothedDepthInSamples(BEAM_HIGH_FREQUENCY), (7 * d10 + d20) >> 3);
  std::vector<U8> lpw(2, 0);
  T_N_PROCESS_vGetLpwDataForDisplay(BEAM_HIGH_FREQUENCY, lpw.data(), 0, 2, 2);
  EXPECT_EQ(lpw, third);  // the latest return alone
  std::vector<U8> shown(6, 0);
  EXPECT_EQ(Pull(BEAM_HIGH_FREQUENCY, FALSE, shown.data(), 0, 6, 6), ACCUMULATOR_HAD_NEW_DATA);
  // The column is as long as the longest return, and a shorter one has no say past its end: the 99
  // comes from the third return, the closing 50 and 60 from the second alone.
  EXPECT_EQ(shown, std::vector<U8>({99, 90, 50, 90, 50, 60}));
  EXPECT_EQ(store.u32TimeStamp, 1000u);  // the column's first return
  EXPECT_EQ(noise, FALSE);
}

TEST_F(AccumulatorTest, LongColumnsAreShrunkIntoTheStoreAndWindowsReadFromIt) {
  std::vector<U8> data(5000);
  for (U32 i = 0; i < data.size(); ++i) data[i] = U8(i < 3000 ? 30 : 200);
  PING_DESCRIPTOR p = Return(data);
  vPlaceInAccumulator(BEAM_HIGH_FREQUENCY, &p, nullptr, nullptr, FALSE);
  std::vector<U8> display(10, 0xEE), beyond(10, 0xEE), zoom(4, 0);
  const ACCUMULATOR_STATUS e = T_N_PROCESS_eGetDataForDisplay(
      BEAM_HIGH_FREQUENCY, &store, display.data(), 3000, 1500, zoom.data(), 2998, 4, nullptr, 0, 0, nullptr,
      10, 4, 0, FALSE, &noise, beyond.data(), 10, nullptr, 0);
  EXPECT_EQ(e, ACCUMULATOR_HAD_NEW_DATA);
  // A factor of 2 would still leave 2500 samples for 2048 bytes, so 3 is the smallest that fits;
  // 5000 / 3 = 1666 drops the remainder.
  EXPECT_EQ(store.u8SampleFactor, 3);
  EXPECT_EQ(store.u32SamplesInStore, 1666u);
  // 3000 accumulator samples = stored sample 1000, all deep water at level 200.
  EXPECT_EQ(display, std::vector<U8>(10, 200));
  // Accumulator samples 2998 and 2999 fall in stored sample 999, at level 30; 3000 and 3001 fall
  // in stored sample 1000, at level 200.
  EXPECT_EQ(zoom, std::vector<U8>({30, 30, 200, 200}));
  // An offset beyond the stored samples gives a zero-filled destination.
  std::vector<U8> none(8, 0xEE);
  // 6000 / 3 = 2000 lies past the 1666 stored samples. The column was already pulled, so it takes
  // the force flag to get new data reported.
  EXPECT_EQ(Pull(BEAM_HIGH_FREQUENCY, TRUE, none.data(), 6000, 100, 8), ACCUMULATOR_HAD_NEW_DATA);
  EXPECT_EQ(none, std::vector<U8>(8, 0));
}

TEST_F(AccumulatorTest, FishFollowTheColumnAndClearingEmptiesEverything) {
  std::vector<U8> data(100, 20);
  PING_DESCRIPTOR p = Return(data);
  FISH_TARGET_LIST fish{};
  fish.u8NumberOfTargets = 1;
  fish.target[0].u32DepthInSamples = 50;
  fish.target[0].u8Size = 1;
  vPlaceInAccumulator(BEAM_PLUMBVIEW, &p, &fish, nullptr, FALSE);
  FISH_TARGET_LIST pulled{};
  EXPECT_EQ(Pull(BEAM_PLUMBVIEW, FALSE, nullptr, 0, 0, 0, &pulled), ACCUMULATOR_HAD_NEW_DATA);
  EXPECT_EQ(pulled.u8NumberOfTargets, 1);
  EXPECT_EQ(pulled.target[0].u32DepthInSamples, 50u);
  vPlaceInAccumulator(BEAM_PLUMBVIEW, &p, nullptr, nullptr, FALSE);
  EXPECT_EQ(Pull(BEAM_PLUMBVIEW, FALSE, nullptr, 0, 0, 0, &pulled), ACCUMULATOR_HAD_NEW_DATA);
  EXPECT_EQ(pulled.u8NumberOfTargets, 0);  // a fresh column starts without fish
  // Placed but not pulled, and with the noise flag TRUE, so clearing has to discard waiting data
  // and reset the flag as well.
  vPlaceInAccumulator(BEAM_PLUMBVIEW, &p, &fish, nullptr, TRUE);
  T_N_PROCESS_vClearAllAccumulators();
  EXPECT_EQ(T_N_PROCESS_u32GetSmoothedDepthInSamples(BEAM_PLUMBVIEW), 0u);
  EXPECT_EQ(Pull(BEAM_PLUMBVIEW, FALSE, nullptr, 0, 0, 0, &pulled), ACCUMULATOR_HAD_NO_DATA);
  EXPECT_EQ(noise, FALSE);
  // An imaging return replaces the column and its depth outright.
  std::vector<U8> image(4, 77);
  PING_DESCRIPTOR q = Return(image, 20.0f);
  vOverwriteAccumulator(BEAM_FLANKVIEW_LEFT, &q, FALSE);
  vOverwriteAccumulator(BEAM_FLANKVIEW_LEFT, &q, FALSE);
  EXPECT_EQ(T_N_PROCESS_u32GetSmoothedDepthInSamples(BEAM_FLANKVIEW_LEFT), (U32(20.0 * 2000000 / 1463) + 13) / 26);
  std::vector<U8> shown(4, 0);
  EXPECT_EQ(Pull(BEAM_FLANKVIEW_LEFT, FALSE, shown.data(), 0, 4, 4), ACCUMULATOR_HAD_NEW_DATA);
  EXPECT_EQ(shown, image);
}

TEST_F(AccumulatorTest, ColumnStoreResetAndCopyKeepTheirBuffers) {
  std::vector<U8> a(16, 5), b(8, 9);
  TSU_STORE_COLUMN src{}, dst{};
  src.au8Data = a.data(), src.u32TSUDataLength = 16, src.u32SamplesInStore = 16, src.fDepthMetres = 3.0f;
  src.u32SmoothedDepthInSamples = 44, src.Location = {TRUE, 1, 2};
  dst.au8Data = b.data(), dst.u32TSUDataLength = 8;
  // The destination has 8 bytes for 16 source samples, so both the data and the sample count are
  // cut to 8.
  S_TSU_vCopyTsuColumn(&dst, &src);
  EXPECT_EQ(dst.au8Data, b.data());
  EXPECT_EQ(b, std::vector<U8>(8, 5));  // no more than the destination holds
  EXPECT_EQ(dst.u32SamplesInStore, 8u);
  EXPECT_EQ(dst.fDepthMetres, 3.0f);
  // Reset marks the position invalid through its flag alone, so the coordinates mean nothing
  // unless bPositionValid is checked first.
  S_TSU_vResetColumn(&src);
  EXPECT_EQ(a, std::vector<U8>(16, 0));
  EXPECT_EQ(src.u32SamplesInStore, 0u);
  EXPECT_EQ(src.u8SampleFactor, 1);
  EXPECT_FALSE(src.Location.bPositionValid);
  EXPECT_EQ(src.u32SmoothedDepthInSamples, 44u);  // the smoothed depth and coordinates stay
  EXPECT_EQ(src.Location.s32LongitudeMM, 1);
}

}  // namespace
