// Waypoint declutter table: overlaps, room to the right, waypoints without a time, the
// meridian, and scale steps outside the chart's.
#include <cstdlib>
#include <vector>

#include "nav/nav_icons.h"
#include "nav/nv_math.h"
#include "nav/t_nav_twr.h"
#include "nav_store_fixture.h"
#include "nav/nav_store_edit.h"

namespace {

TEST_F(NavStore, DeclutterTableMarksOverlapsAndRoomToTheRight) {
  WAYPOINT untimed = waypoint("U", 0, 3000000);
  untimed.u32DateTime = 0;
  const WAYPOINT slots[] = {
      waypoint("L", 0, 0),                                   // 0: 100 pixels left of 1
      waypoint("R", 3200, 0),                                // 1
      waypoint("A", 5000000, 0),                             // 2 and 3 on the same spot
      waypoint("B", 5000000, 0),                             // 3
      waypoint("E", NV_MM_MAX_X - 2000, 1000000),            // 4: east of the meridian
      waypoint("W", -NV_MM_MAX_X + 2000, 1000000),           // 5: 4,000 m further east
      untimed,                                               // 6: never compared
      waypoint("T", 0, 3000000),                             // 7: on top of 6
  };
  for (U16 i = 0; i < std::size(slots); ++i) writeFile("/usr/tessil/wpts/" + std::to_string(i), itemFile(NAV_TYPE_SLOT, 3, i, slots[i]));
  T_NAV_vInitTracksWaypointsRoutes();
  H_DATABASE_bUpdateValueS32(FCID_SNCS, 17, 2);  // 32 m per pixel
  T_NAV_TWR_vInitialScan();
  const S32* pTable = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
  EXPECT_EQ(pTable[0], 3200);
  EXPECT_EQ(pTable[1], 0x7FFFFFFF);
  EXPECT_EQ(pTable[2], -1);
  EXPECT_EQ(pTable[3], -1);
  EXPECT_EQ(pTable[4], 4000);
  EXPECT_EQ(pTable[5], 0x7FFFFFFF);
  EXPECT_EQ(pTable[6], 0x7FFFFFFF);
  EXPECT_EQ(pTable[7], 0x7FFFFFFF);

  // A scale step beyond the chart's is taken as the coarsest: no division by zero, and
  // the near pair now overlaps.
  H_DATABASE_bUpdateValueS32(FCID_SNCS, 40, 2);
  T_NAV_TWR_vInitialScan();
  EXPECT_EQ(pTable[0], -1);
  EXPECT_EQ(pTable[1], -1);
}

}  // namespace

namespace {

TEST_F(NavStore, DenseGridGivesEveryLabelTheRoomToItsNeighbourAndAddsUpdateIt) {
  // 29 rows of 100 waypoints, 100 pixels apart at step 17 (32 m a pixel), rows 200 pixels
  // apart: each label has 3,200 m to the next on its row, the last of a row has none within
  // reach (800 pixels).
  T_NAV_vInitTracksWaypointsRoutes();
  H_DATABASE_bUpdateValueS32(FCID_SNCS, 17, 2);
  constexpr U16 ROWS = 29, COLUMNS = 100;
  for (U16 r = 0; r < ROWS; ++r) {
    for (U16 c = 0; c < COLUMNS; ++c) {
      WAYPOINT wp = waypoint("G", c * 3200, r * 6400);
      PutWaypoint(static_cast<U16>(r * COLUMNS + c), wp);
    }
  }
  T_NAV_TWR_vHashWaypoints();
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vInitialScan();
  const S32* pTable = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
  for (U16 n = 0; n < ROWS * COLUMNS; ++n) {
    ASSERT_EQ(pTable[n], n % COLUMNS == COLUMNS - 1 ? 0x7FFFFFFF : 3200) << n;
  }
  // A waypoint added 75 pixels right of the last of row 0 (clear of its 66-pixel icon box)
  // gives that one 2,400 m of room, and has the rest of the row to its left only.
  const WAYPOINT added = waypoint("N", (COLUMNS - 1) * 3200 + 2400, 0);
  const U16 u16Slot = T_NAV_nAddWaypoint(&added, FALSE);
  ASSERT_EQ(u16Slot, ROWS * COLUMNS);
  EXPECT_EQ(pTable[COLUMNS - 1], 2400);
  EXPECT_EQ(pTable[u16Slot], 0x7FFFFFFF);
  EXPECT_EQ(pTable[COLUMNS - 2], 3200);
  // Deleting it rebuilds the whole table.
  T_NAV_bDeleteWaypoint(u16Slot, FALSE);
  EXPECT_EQ(pTable[COLUMNS - 1], 0x7FFFFFFF);
}

}  // namespace

namespace {

// Positions at the ends of their 32-bit range (as a damaged record could hold before the
// range checks where records come in): the distances are taken without overflow, and the
// far points are out of reach of each other.
TEST_F(NavStore, DeclutterOfPositionsAtTheEndsOfTheirRangeDoesNotOverflow) {
  T_NAV_vInitTracksWaypointsRoutes();
  H_DATABASE_bUpdateValueS32(FCID_SNCS, 17, 2);
  const POINT extremes[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}, {0, 0}};
  for (U16 i = 0; i < std::size(extremes); ++i) {
    WAYPOINT wp = waypoint("X", 0, 0);
    wp.pt = extremes[i];
    PutWaypoint(i, wp);
  }
  T_NAV_TWR_vHashWaypoints();
  T_NAV_TWR_vInitialScan();
  for (U16 i = 0; i < std::size(extremes); ++i) T_NAV_TWR_vSetDeclutterFlag(i, 0, 17);
  const S32* pTable = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
  for (U16 i = 0; i < std::size(extremes); ++i) EXPECT_EQ(pTable[i], 0x7FFFFFFF) << i;
}

}  // namespace

namespace {

// The overlap box is the first waypoint icon's, half as large again (66 x 66 pixels for the
// 44-pixel icon): at step 17 (32 m a pixel) neighbours 65 pixels apart overlap, 67 apart
// keep their room; the same across rows.
TEST_F(NavStore, DeclutterBoxIsTheFirstIconsBox) {
  ASSERT_NE(g_NAV_Icons_Large[0], nullptr);
  ASSERT_EQ(g_NAV_Icons_Large[0]->nWidth, 44);
  T_NAV_vInitTracksWaypointsRoutes();
  H_DATABASE_bUpdateValueS32(FCID_SNCS, 17, 2);
  const WAYPOINT slots[] = {
      waypoint("A", 0, 0), waypoint("B", 65 * 32, 0),                      // overlap sideways
      waypoint("C", 0, 1000000), waypoint("D", 67 * 32, 1000000),          // room to the right
      waypoint("E", 0, 2000000), waypoint("F", 3 * 32, 2000000 + 65 * 32),  // overlap upward
      waypoint("G", 0, 3000000), waypoint("H", 3 * 32, 3000000 + 67 * 32),  // rows apart
  };
  for (U16 i = 0; i < std::size(slots); ++i) PutWaypoint(i, slots[i]);
  T_NAV_TWR_vHashWaypoints();
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vInitialScan();
  const S32* pTable = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
  const S32 expected[] = {-1, -1, 67 * 32, 0x7FFFFFFF, -1, -1, 0x7FFFFFFF, 0x7FFFFFFF};
  for (U16 i = 0; i < std::size(expected); ++i) EXPECT_EQ(pTable[i], expected[i]) << i;
}

}  // namespace

namespace {

// The pairwise rebuild: every comparable slot against every later slot, one pair at a time.
void s_vPairwiseRebuild(S32 nScale) {
  T_NAV_TWR_vClearDeclutterTable();
  const S32 nMax = T_NAV_TWR_nGetMaxUsedWaypointIndex();
  for (S32 k = 0; k < nMax; ++k) {
    const WAYPOINT* pWp = T_NAV_pGetWaypoint(static_cast<U16>(k));
    if (pWp->u8Status == WPT_STATUS_FREE || pWp->u8Status == WPT_STATUS_GROUP_HEADER ||
        pWp->u8Status == WPT_STATUS_GROUP_BODY || pWp->u32DateTime == 0) {
      continue;
    }
    T_NAV_TWR_vSetDeclutterFlag(static_cast<U16>(k), static_cast<U16>(k + 1), nScale);
  }
}

// The rebuild compares only neighbours; its table must be the one of comparing every pair,
// over layouts that stress the row bands, the icon box, the reach and the meridian, with
// slots that are free, group slots or without a time mixed in.
TEST_F(NavStore, DeclutterRebuildEqualsComparingEveryPair) {
  std::srand(67);
  const auto rnd = [](S64 nLow, S64 nHigh) {  // inclusive, wide enough for 32-bit ranges
    const U64 u = (static_cast<U64>(std::rand()) << 31) ^ static_cast<U64>(std::rand());
    return static_cast<S32>(nLow + static_cast<S64>(u % static_cast<U64>(nHigh - nLow + 1)));
  };
  enum { DENSE, CLUSTERS, GRID, MERIDIAN, WIDE, EXTREME, LAYOUTS };
  for (int nLayout = 0; nLayout < LAYOUTS; ++nLayout) {
    for (const S32 nScale : {9, 13, 17, 20, 23}) {
      SCOPED_TRACE(testing::Message() << "layout " << nLayout << " scale " << nScale);
      T_NAV_vInitTracksWaypointsRoutes();
      H_DATABASE_bUpdateValueS32(FCID_SNCS, nScale, 2);
      const auto P = [nScale](S64 nPixels) { return static_cast<S32>(nPixels * (1 << nScale) / 4096); };  // in metres
      const U16 nCount = nLayout == EXTREME ? 200 : 1200;
      for (U16 n = 0; n < nCount; ++n) {
        POINT pt = {};
        switch (nLayout) {
          case DENSE:  // 6,000 x 3,000 pixels, both sides of longitude 0
            pt = {rnd(P(-3000), P(3000)), rnd(0, P(3000))};
            break;
          case CLUSTERS: {  // tight groups, many within one icon box
            const S32 nCentre = P((n / 40) * 200);
            pt = {nCentre + rnd(P(-100), P(100)), rnd(P(-100), P(100))};
            break;
          }
          case GRID:  // rows and columns just clear of the icon box, give or take a pixel
            pt = {P(rnd(0, 100) * 67 + rnd(-1, 1)), P(rnd(0, 40) * 67 + rnd(-1, 1))};
            break;
          case MERIDIAN:  // both sides of the wrap
            pt = {rnd(0, 1) != 0 ? NV_MM_MAX_X - rnd(0, P(3000)) : -NV_MM_MAX_X + rnd(0, P(3000)), rnd(0, P(1500))};
            break;
          case WIDE:  // sparse: most neighbours near or past the reach
            pt = {rnd(0, P(40000)), rnd(0, P(4000))};
            break;
          default:  // anywhere in 32 bits, as a damaged record could hold
            pt = {rnd(INT32_MIN, INT32_MAX), rnd(INT32_MIN, INT32_MAX)};
            if (n % 3 == 0) pt.x = rnd(-NV_MM_MAX_X, NV_MM_MAX_X);
            if (n % 5 == 0) pt.y = 0;
            break;
        }
        WAYPOINT wp = waypoint("P", pt.x, pt.y);
        switch (rnd(0, 19)) {
          case 0: wp.u8Status = WPT_STATUS_FREE; break;
          case 1: wp.u32DateTime = 0; break;
          case 2: wp.u8Status = WPT_STATUS_GROUP_BODY; break;
          case 3: wp.u8Status = WPT_STATUS_TEMPORARY; break;
          default: break;
        }
        PutWaypoint(n, wp);
      }
      T_NAV_TWR_vHashWaypoints();
      s_vPairwiseRebuild(nScale);
      const S32* pTable = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
      const std::vector<S32> expected(pTable, pTable + NAV_MAX_SLOTS);
      T_NAV_TWR_vInitialScan();
      S32 nOverlaps = 0;
      for (U16 n = 0; n < NAV_MAX_SLOTS; ++n) {
        ASSERT_EQ(pTable[n], expected[n]) << "slot " << n;
        nOverlaps += pTable[n] == -1;
      }
      if (nLayout == CLUSTERS) {
        EXPECT_GT(nOverlaps, 0);
      }
    }
  }
}

// The last used slot is compared like any other.
TEST_F(NavStore, DeclutterComparesTheLastUsedSlot) {
  T_NAV_vInitTracksWaypointsRoutes();
  H_DATABASE_bUpdateValueS32(FCID_SNCS, 17, 2);
  PutWaypoint(0, waypoint("A", 0, 0));
  PutWaypoint(1, waypoint("B", 5000000, 0));
  PutWaypoint(2, waypoint("C", 3200, 0));  // the last: 100 pixels right of A
  T_NAV_TWR_vHashWaypoints();
  ASSERT_EQ(T_NAV_TWR_nGetMaxUsedWaypointIndex(), 3);
  T_NAV_TWR_vInitialScan();
  const S32* pTable = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
  EXPECT_EQ(pTable[0], 3200);
  // Added after the last, on top of B: both marked, by the addition and by a rebuild.
  const WAYPOINT added = waypoint("D", 5000000, 0);
  const U16 u16Slot = T_NAV_nAddWaypoint(&added, FALSE);
  ASSERT_EQ(u16Slot, 3);
  EXPECT_EQ(pTable[1], -1);
  EXPECT_EQ(pTable[3], -1);
  T_NAV_TWR_vInitialScan();
  EXPECT_EQ(pTable[1], -1);
  EXPECT_EQ(pTable[3], -1);
}

}  // namespace
