// Waypoint declutter table: overlaps, room to the right, waypoints without a time, the
// meridian, and scale steps outside the chart's.
#include "nav/nav_icons.h"
#include "nav/nv_math.h"
#include "nav/t_nav_twr.h"
#include "nav_store_fixture.h"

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
      *T_NAV_pGetWaypoint(static_cast<U16>(r * COLUMNS + c)) = wp;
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
    *T_NAV_pGetWaypoint(i) = waypoint("X", 0, 0);
    T_NAV_pGetWaypoint(i)->pt = extremes[i];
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
  for (U16 i = 0; i < std::size(slots); ++i) *T_NAV_pGetWaypoint(i) = slots[i];
  T_NAV_TWR_vHashWaypoints();
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vInitialScan();
  const S32* pTable = T_NAV_TWR_pGetDeclutterWaypointTable(FALSE);
  const S32 expected[] = {-1, -1, 67 * 32, 0x7FFFFFFF, -1, -1, 0x7FFFFFFF, 0x7FFFFFFF};
  for (U16 i = 0; i < std::size(expected); ++i) EXPECT_EQ(pTable[i], expected[i]) << i;
}

}  // namespace
