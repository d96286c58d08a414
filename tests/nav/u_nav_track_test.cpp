// Track point encoding: steps, splits, gaps, the full ring, walking and cutting back.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "nav/u_nav_track.h"

namespace {

struct Walked {
  POINT pt;
  U16 depth;
  TRACKPOINT_TYPE type;
};

class Track : public ::testing::Test {
 protected:
  std::unique_ptr<TRACK> track_ = std::make_unique<TRACK>();
  TRACK_HEADER &h() { return track_->sHeader; }

  void Add(S32 x, S32 y, U16 depth = 0, BOOLEAN gap = FALSE) {
    U_NAV_vAddTrackPoint(track_.get(), POINT{x, y}, depth, gap);
  }
  const TRACK_DELTA_DEPTH_TRIPLE &Entry(U32 k) {
    return track_->aDelta[(h().u16FirstDelta + k) % TRACK_RING_SIZE];
  }
  std::vector<Walked> Walk() {
    std::vector<Walked> out;
    U16 it = 0, depth = 0;
    POINT pt{};
    for (;;) {
      TRACKPOINT_TYPE t = U_NAV_eScanTrack(track_.get(), &it, &pt, &depth);
      if (t == TRACKPOINT_INVALID) break;
      out.push_back({pt, depth, t});
    }
    EXPECT_EQ(U_NAV_eScanTrack(track_.get(), &it, &pt, &depth), TRACKPOINT_INVALID);
    return out;
  }
};

}  // namespace

TEST_F(Track, FirstPointThenOneStep) {
  Add(100, 200, 55);
  EXPECT_EQ(h().u16Count, 1);
  Add(150, 260, 77);
  EXPECT_EQ(h().u16Count, 2);
  EXPECT_EQ(Entry(0).x, 50);
  EXPECT_EQ(Entry(0).y, 60);
  EXPECT_EQ(Entry(0).u16Depth, 77);
  EXPECT_EQ(h().ptFirst.x, 100);
  EXPECT_EQ(h().ptLast.x, 150);
  EXPECT_EQ(h().ptLast.y, 260);
  auto pts = Walk();
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[0].depth, 0);  // the first point keeps no depth
  EXPECT_EQ(pts[1].depth, 77);
  EXPECT_EQ(pts[1].pt.y, 260);
}

TEST_F(Track, LongStepsAreSplitAtMidpoints) {
  struct Case {
    S32 dx;
    std::vector<S16> steps;
  } cases[] = {
      {40000, {20000, 20000}},
      {100000, {25000, 25000, 25000, 25000}},
      {-32768, {-16384, -16384}},
      {32767, {32767}},
  };
  for (const auto &c : cases) {
    U_NAV_vClearTrack(&h());
    Add(0, 0);
    Add(c.dx, 0, 9);
    ASSERT_EQ(h().u16Count, c.steps.size() + 1) << c.dx;
    for (size_t k = 0; k < c.steps.size(); ++k) {
      EXPECT_EQ(Entry(k).x, c.steps[k]) << c.dx;
      EXPECT_EQ(Entry(k).u16Depth, 9) << c.dx;  // midpoints carry the same depth
    }
    EXPECT_EQ(h().ptLast.x, c.dx);
  }
}

TEST_F(Track, StepsTakeTheShortWayAcrossMeridians) {
  Add(20038000, 0);
  Add(-20038000, 0);
  EXPECT_EQ(Entry(0).x, 600);
  EXPECT_EQ(h().ptLast.x, -20038000);
  Add(-20037000, 10);  // and back again westward-positive
  EXPECT_EQ(Entry(1).x, 1000);
  U_NAV_vClearTrack(&h());
  Add(-5, 0);
  Add(5, 0);
  EXPECT_EQ(Entry(0).x, 10);
  auto pts = Walk();
  EXPECT_EQ(pts.back().pt.x, 5);
}

TEST_F(Track, PointsOutsideTheProjectionAreBroughtIn) {
  Add(0, 15433000);
  Add(0, INT_MAX);  // would never converge if kept as given
  EXPECT_EQ(h().ptLast.y, 15433198);
  Add(20038300 + 100, 15433198);  // wraps to the far side: 100 m west of 180 east
  EXPECT_EQ(h().ptLast.x, -20038200);
}

TEST_F(Track, GapMarkersAndWalk) {
  for (int i = 0; i < 10; ++i) Add(i * 10, 0, static_cast<U16>(i));
  ASSERT_EQ(h().u16Count, 10);
  Add(5000, 5000, 123, TRUE);
  EXPECT_EQ(h().u16Count, 13);
  EXPECT_EQ(Entry(9).x, 0x7FFF);
  EXPECT_EQ(Entry(10).x, -0x8000);
  EXPECT_EQ(Entry(11).x, 5000 - 90);  // measured from the last point before the gap
  EXPECT_TRUE(U_NAV_bTrackDeltaIsGapPoint(track_.get(), 9));
  EXPECT_FALSE(U_NAV_bTrackDeltaIsGapPoint(track_.get(), 10));
  EXPECT_FALSE(U_NAV_bTrackDeltaIsGapPoint(track_.get(), 8));
  EXPECT_FALSE(U_NAV_bTrackDeltaIsGapPoint(track_.get(), 0xFFFF));

  auto pts = Walk();
  ASSERT_EQ(pts.size(), 11u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(pts[i].type, TRACKPOINT_NORMAL);
    EXPECT_EQ(pts[i].pt.x, i * 10);
  }
  EXPECT_EQ(pts[10].type, TRACKPOINT_GAP);
  EXPECT_EQ(pts[10].pt.x, 5000);
  EXPECT_EQ(pts[10].depth, 123);
}

// The walk taken several points at a time gives the points, kinds, depths and iterator of
// the walk taken one point at a time, whatever the batch: across gaps, the ring's wrap and
// a pair of markers with no point after it, and the 180 degree meridian.
TEST_F(Track, WalkInBatchesEqualsTheWalkPointByPoint) {
  for (int i = 0; i < TRACK_MAX_COUNT + 40; ++i) Add(i * 3, -i, static_cast<U16>(i), i % 97 == 96 ? TRUE : FALSE);
  auto tracks = std::vector<TRACK>{*track_};
  Add(h().ptLast.x + 5000, 0, 7, TRUE);
  h().u16Count = static_cast<U16>(h().u16Count - 1);  // the markers' step left out
  tracks.push_back(*track_);
  U_NAV_vClearTrack(&h());
  tracks.push_back(*track_);
  // East across the meridian and back west.
  for (int i = 0; i < 400; ++i) {
    const S32 x = 20038300 - 3000000 + (i < 200 ? i : 400 - i) * 30000;
    Add(x > 20038300 ? x - 40076600 : x, i * 7, static_cast<U16>(i));
  }
  tracks.push_back(*track_);
  for (const TRACK &t : tracks) {
    for (const U16 nMax : {U16{1}, U16{3}, U16{128}, U16{60000}}) {
      SCOPED_TRACE(testing::Message() << "count " << t.sHeader.u16Count << " batch " << nMax);
      U16 it = 0, depth = 0, itBatch = 0, depthBatch = 0;
      POINT pt{}, ptBatch{};
      std::vector<POINT> points(nMax);
      std::vector<TRACKPOINT_TYPE> types(nMax);
      for (bool bEnd = false; !bEnd;) {
        const U16 n = U_NAV_u16ScanTrackPoints(&t, &itBatch, &ptBatch, &depthBatch, points.data(), types.data(), nMax);
        for (U16 k = 0; k <= n && !bEnd; ++k) {
          const TRACKPOINT_TYPE e = U_NAV_eScanTrack(&t, &it, &pt, &depth);
          if (k == n) {
            ASSERT_LT(n, nMax);
            ASSERT_EQ(e, TRACKPOINT_INVALID);
            bEnd = true;
            break;
          }
          ASSERT_EQ(types[k], e);
          ASSERT_EQ(points[k].x, pt.x);
          ASSERT_EQ(points[k].y, pt.y);
          if (k + 1 == n && n == nMax) break;
        }
        ASSERT_EQ(itBatch, it);
        ASSERT_EQ(ptBatch.x, pt.x);
        ASSERT_EQ(ptBatch.y, pt.y);
        ASSERT_EQ(depthBatch, depth);
      }
    }
  }
}

TEST_F(Track, SinglePointWalk) {
  Add(7, 8, 99);
  auto pts = Walk();
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_EQ(pts[0].pt.x, 7);
  EXPECT_EQ(pts[0].depth, 0);
}

TEST_F(Track, FullRingDropsTheOldestPoint) {
  for (int i = 0; i < TRACK_MAX_COUNT; ++i) Add(i, 0);
  ASSERT_EQ(h().u16Count, TRACK_MAX_COUNT);
  Add(TRACK_MAX_COUNT, 0);
  EXPECT_EQ(h().u16Count, TRACK_MAX_COUNT);
  EXPECT_EQ(h().ptFirst.x, 1);
  EXPECT_EQ(h().u16FirstDelta, 1);
  for (int i = 0; i < 5; ++i) Add(TRACK_MAX_COUNT + 1 + i, 0);
  EXPECT_EQ(h().ptFirst.x, 6);
  auto pts = Walk();
  ASSERT_EQ(pts.size(), static_cast<size_t>(TRACK_MAX_COUNT));
  EXPECT_EQ(pts.front().pt.x, 6);
  EXPECT_EQ(pts.back().pt.x, TRACK_MAX_COUNT + 5);
  // The bounding box is not shrunk when old points drop out.
  EXPECT_EQ(h().ptLowerLeft.x, 0);
}

TEST_F(Track, FullRingDropsAGapWithTheOldestPoint) {
  Add(0, 0);
  Add(1000, 0, 0, TRUE);  // markers at entries 0 and 1, the step at 2
  while (h().u16Count < TRACK_MAX_COUNT) Add(h().ptLast.x + 1, 0);
  Add(h().ptLast.x + 1, 0);
  EXPECT_EQ(h().u16Count, TRACK_MAX_COUNT - 2);  // three entries went, one came
  EXPECT_EQ(h().ptFirst.x, 1000);                // the point after the gap
  auto pts = Walk();
  EXPECT_EQ(pts.front().pt.x, 1000);
  EXPECT_EQ(pts[1].type, TRACKPOINT_NORMAL);

  // A gap appended to a nearly full ring makes room for both markers first.
  U_NAV_vClearTrack(&h());
  for (int i = 0; i < TRACK_MAX_COUNT; ++i) Add(i, 0);
  Add(100000 + TRACK_MAX_COUNT, 0, 0, TRUE);
  EXPECT_LE(h().u16Count, TRACK_MAX_COUNT);
  pts = Walk();
  EXPECT_EQ(pts.back().pt.x, 100000 + TRACK_MAX_COUNT);
  EXPECT_EQ(pts.back().type, TRACKPOINT_GAP);
}

TEST_F(Track, CutBackAtAPointOnTheTrack) {
  for (int i = 0; i <= 5; ++i) Add(i * 100, i * 50);  // (0,0) .. (500,250)
  // (250, 125) lies on the step from (200,100) to (300,150): that step's end and newer go.
  EXPECT_TRUE(U_NAV_bRemoveTrackPoint(track_.get(), POINT{250, 125}));
  EXPECT_EQ(h().u16Count, 3);
  EXPECT_EQ(h().ptLast.x, 200);
  EXPECT_EQ(h().ptUpperRight.x, 200);  // box recomputed over what is left
  EXPECT_EQ(h().ptUpperRight.y, 100);
  // A point exactly on a vertex removes that vertex.
  EXPECT_TRUE(U_NAV_bRemoveTrackPoint(track_.get(), POINT{100, 50}));
  EXPECT_EQ(h().u16Count, 1);
  EXPECT_EQ(h().ptLast.x, 0);
  // Off the track: nothing.
  EXPECT_FALSE(U_NAV_bRemoveTrackPoint(track_.get(), POINT{5000, 5000}));
  // The first point empties the track.
  EXPECT_TRUE(U_NAV_bRemoveTrackPoint(track_.get(), POINT{0, 0}));
  EXPECT_EQ(h().u16Count, 0);
  EXPECT_FALSE(U_NAV_bRemoveTrackPoint(track_.get(), POINT{0, 0}));
}

TEST_F(Track, CutBackAcrossAGap) {
  Add(0, 0);
  Add(100, 0);
  Add(5000, 0, 0, TRUE);
  Add(5100, 0);
  // The point after the gap: its step and the markers before it go.
  EXPECT_TRUE(U_NAV_bRemoveTrackPoint(track_.get(), POINT{5000, 0}));
  EXPECT_EQ(h().u16Count, 2);
  EXPECT_EQ(h().ptLast.x, 100);
  auto pts = Walk();
  ASSERT_EQ(pts.size(), 2u);
  Add(200, 0);
  EXPECT_EQ(Walk().back().type, TRACKPOINT_NORMAL);
}
