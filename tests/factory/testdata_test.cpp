// Simulated track: its recorded rows, its bounds, its step sizes and its wrap.
#include "factory/testdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Sample {
  double lat, lon, depth;
};

// Position is read before depth because GetDpt() moves the replay on to the next row while
// GetLat() and GetLong() leave it in place. Calling GetDpt() first would pair a depth with the
// following row's position.
Sample Read() {
  const double lat = GetLat();
  const double lon = GetLong();
  return {lat, lon, GetDpt()};
}

// Great-circle distance by the haversine formula on a sphere, ignoring depth. One degree of
// latitude comes to about 111195 m, so the last recorded decimal, 1e-6 degree, is about 0.11 m.
double Metres(const Sample& a, const Sample& b) {
  constexpr double kR = 6371000.0, kRad = M_PI / 180.0;
  const double dLat = (b.lat - a.lat) * kRad, dLon = (b.lon - a.lon) * kRad;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(a.lat * kRad) * std::cos(b.lat * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * kR * std::asin(std::sqrt(h));
}

std::vector<Sample> Track() {
  vInitTestData();
  std::vector<Sample> track;
  // The bound is inclusive: GetTestDataCount() gives the last row's index, 1215, so the loop takes
  // 1216 samples and leaves the replay back at row 0.
  for (int i = 0; i <= GetTestDataCount(); ++i) track.push_back(Read());
  return track;
}

// The track is process-wide and initialised once: the state before that is seen in a process
// of its own.
TEST(TestData, EmptyUntilInitialised) {
  // The threadsafe style runs the test binary anew for the child. A plain fork would inherit a
  // track that an earlier test in this process had already initialised.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const int nBefore = GetTestDataCount();
        const double dLatBefore = GetLat();
        vInitTestData();
        const int nAfter = GetTestDataCount();
        std::fprintf(stderr, "count %d lat %g, then count %d\n", nBefore, dLatBefore, nAfter);
        std::exit(nBefore == 0 && dLatBefore == 0.0 && nAfter == 1215 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "count 0 lat 0, then count 1215");
}

TEST(TestData, RecordedRows) {
  const std::vector<Sample> track = Track();
  // Fatal on mismatch, since the rows below index up to 1215.
  ASSERT_EQ(track.size(), 1216u);
  struct Row {
    int index;
    Sample s;
  };
  const Row rows[] = {
      {0, {57.825268, 11.623562, 19.06}},    {1, {57.825267, 11.623548, 19.09}},
      {2, {57.825265, 11.623531, 19.18}},    {600, {57.825711, 11.623424, 19.05}},
      {601, {57.825697, 11.623408, 19.17}},  {602, {57.825687, 11.623402, 19.17}},
      {1213, {57.825038, 11.623085, 20.37}}, {1214, {57.825023, 11.623093, 20.37}},
      {1215, {57.824998, 11.623105, 20.58}},
  };
  for (const Row& r : rows) {
    EXPECT_DOUBLE_EQ(track[r.index].lat, r.s.lat) << r.index;
    EXPECT_DOUBLE_EQ(track[r.index].lon, r.s.lon) << r.index;
    EXPECT_DOUBLE_EQ(track[r.index].depth, r.s.depth) << r.index;
  }
}

TEST(TestData, BoundsStepsAndWrap) {
  const std::vector<Sample> track = Track();
  Sample lo = track[0], hi = track[0];
  double sum = 0, minStep = 1e9, maxStep = 0;
  for (size_t i = 0; i < track.size(); ++i) {
    const Sample& s = track[i];
    // Each component is bounded separately, so lo and hi need not be rows of the track.
    lo = {std::min(lo.lat, s.lat), std::min(lo.lon, s.lon), std::min(lo.depth, s.depth)};
    hi = {std::max(hi.lat, s.lat), std::max(hi.lon, s.lon), std::max(hi.depth, s.depth)};
    // Six decimals of a degree, two of depth.
    EXPECT_NEAR(s.lat * 1e6, std::round(s.lat * 1e6), 1e-3) << i;
    EXPECT_NEAR(s.depth * 100, std::round(s.depth * 100), 1e-6) << i;
    // The last row has no successor, which leaves 1215 steps in the sum; the jump back to row 0 is
    // measured on its own below.
    if (i + 1 == track.size()) break;
    const double step = Metres(s, track[i + 1]);
    sum += step;
    minStep = std::min(minStep, step);
    maxStep = std::max(maxStep, step);
  }
  EXPECT_DOUBLE_EQ(lo.lat, 57.824338);
  EXPECT_DOUBLE_EQ(hi.lat, 57.826168);
  EXPECT_DOUBLE_EQ(lo.lon, 11.622705);
  EXPECT_DOUBLE_EQ(hi.lon, 11.625493);
  EXPECT_DOUBLE_EQ(lo.depth, 7.69);
  EXPECT_DOUBLE_EQ(hi.depth, 25.45);
  EXPECT_GE(minStep, 0.5);  // so no two consecutive rows are equal
  EXPECT_LE(maxStep, 13.8);
  EXPECT_NEAR(sum / 1215, 2.65, 0.2);
  EXPECT_NEAR(Metres(track.back(), track.front()), 40.0, 2.0) << "the replay jumps a short way at the wrap";
}

TEST(TestData, ReplayIsCyclicAndOnlyDepthAdvances) {
  vInitTestData();
  const double lat = GetLat();
  EXPECT_EQ(GetLat(), lat);
  EXPECT_EQ(GetLong(), GetLong());
  std::vector<double> depths;
  for (int i = 0; i < 1216; ++i) depths.push_back(GetDpt());
  EXPECT_EQ(depths.front(), 19.06);
  EXPECT_EQ(depths.back(), 20.58);
  EXPECT_EQ(GetDpt(), 19.06);  // row 0 again
  EXPECT_EQ(GetDpt(), 19.09);
  // Two reads after the wrap left the replay at row 2, whose depth is 19.18, so reading 19.06 next
  // proves the restart.
  vInitTestData();  // restarts at row 0
  EXPECT_EQ(GetDpt(), 19.06);
}

}  // namespace
