// Waypoint declutter table: overlaps, room to the right, waypoints without a time, the
// meridian, and scale steps outside the chart's.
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
      waypoint("E", NV_MM_MAX_X - 1000, 1000000),            // 4: east of the meridian
      waypoint("W", -NV_MM_MAX_X + 1000, 1000000),           // 5: 2,000 m further east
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
  EXPECT_EQ(pTable[4], 2000);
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
