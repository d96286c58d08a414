// Tests of the data-space accessors, the selected-export space and the importing buffer.
#include <gtest/gtest.h>

#include "nav/t_nav_data_space.h"
#include "t_nav_ops_fixture.h"

namespace {

class NavSpace : public NavOps {
 protected:
  void SetUp() override {
    NavOps::SetUp();
    T_NAV_vInitializeNavDataBuffer();
    space = T_NAV_nGetSelectNavDataSpace();
    ASSERT_NE(space, nullptr);
  }
  void TearDown() override { T_NAV_vFreeNavDataBuffer(); }
  NAV_DATA_SPACE* space = nullptr;
};

TEST_F(NavSpace, AccessorsStayInsideTheSpace) {
  EXPECT_EQ(space->u16WaypointCount, 3000);
  EXPECT_EQ(T_NAV_pGetWaypointEX(space, 2999), &space->pWaypoint[2999]);
  EXPECT_EQ(T_NAV_pGetWaypointEX(space, 3000), nullptr);
  EXPECT_EQ(T_NAV_pGetWaypointEX(space, NAV_ID_NONE), nullptr);
  EXPECT_EQ(T_NAV_pGetWaypointEX(nullptr, 7), T_NAV_pGetWaypoint(7));
  NAV_DATA_SPACE small = *space;
  small.u16RouteCount = 2;
  small.u16TrackCount = 1;
  EXPECT_NE(T_NAV_pGetRouteEX(&small, 1), nullptr);
  EXPECT_EQ(T_NAV_pGetRouteEX(&small, 2), nullptr);
  EXPECT_EQ(T_NAV_pGetTrackHeaderEX(&small, 1), nullptr);
  EXPECT_TRUE(T_NAV_bGetTrackVisibilityEX(space, 49));
  EXPECT_FALSE(T_NAV_bGetTrackVisibilityEX(space, 50));
}

TEST_F(NavSpace, WaypointsAndRoutesInASpace) {
  EXPECT_FALSE(T_NAV_bWaypointsExistEX(space));
  const WAYPOINT wp = waypoint("A", 1, 2);
  EXPECT_EQ(T_NAV_nAddWaypointEX(space, &wp, TRUE), 0);
  EXPECT_EQ(T_NAV_nAddWaypointEX(space, &wp, TRUE), 1);
  const WAYPOINT group = waypoint("G", 0, 0, WPT_STATUS_GROUP_HEADER);
  EXPECT_EQ(T_NAV_nAddWaypointEX(space, &group, TRUE), NAV_ID_NONE);
  EXPECT_TRUE(T_NAV_bWaypointsExistEX(space));
  // A space's delete answers FALSE whether it cleared a slot or not.
  EXPECT_FALSE(T_NAV_bDeleteWaypointEX(space, 0, FALSE));
  EXPECT_EQ(space->pWaypoint[0].u8Status, WPT_STATUS_FREE);
  EXPECT_FALSE(T_NAV_bDeleteWaypointEX(space, 0, FALSE));
  EXPECT_EQ(T_NAV_nAddWaypointEX(space, &wp, TRUE), 0);  // the lowest free slot again

  const ROUTE r = route("R", {0, 1});
  EXPECT_EQ(T_NAV_nAddRouteEX(space, &r), 0);
  EXPECT_EQ(T_NAV_u16FindAvailableRouteEX(space, FALSE), 1);
  EXPECT_TRUE(T_NAV_bDeleteRouteEX(space, 0, FALSE));
  EXPECT_FALSE(T_NAV_bDeleteRouteEX(space, 0, FALSE));
  EXPECT_FALSE(T_NAV_bDeleteRouteEX(space, 50, FALSE));
  // Nothing of it reached the live store.
  EXPECT_EQ(T_NAV_pGetRoute(0)->nCount, 0u);
}

TEST_F(NavSpace, FullSpaceRefusesAWaypoint) {
  const WAYPOINT wp = waypoint("A", 1, 2);
  for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) space->pWaypoint[i] = wp;
  EXPECT_EQ(T_NAV_nAddWaypointEX(space, &wp, TRUE), NAV_ID_NONE);
}

TEST_F(NavSpace, TracksInASpaceGetTimeAndName) {
  auto pTrack = std::make_unique<TRACK>();
  std::memset(pTrack.get(), 0, sizeof(TRACK));
  pTrack->sHeader.u16Count = 3;
  EXPECT_EQ(T_NAV_nAddTrackEX(space, pTrack.get(), 42, nullptr, FALSE, 6), 6);
  EXPECT_STREQ(space->pTrackHeader[6].sName, "07");
  EXPECT_EQ(space->pTrackHeader[6].u32DateTime, 42u);
  EXPECT_EQ(T_NAV_nAddTrackEX(space, pTrack.get(), 42, "T", FALSE, 50), NAV_ID_NONE);
  T_NAV_vDeleteTrackEX(space, 6, FALSE);
  EXPECT_EQ(space->pTrackHeader[6].u16Count, 0);
}

TEST(NavImportingBuffer, NextSlotAndRoot) {
  EXPECT_EQ(T_NAV_pGetWaypointFromMMC(0), nullptr);  // no buffer yet
  T_NAV_vInitializeImportingBuffer();
  WAYPOINT wp = {};
  wp.u8Status = WPT_STATUS_WAYPOINT;
  T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(4);
  EXPECT_EQ(T_NAV_u16WaypointAddFromMMC(&wp), 4);
  EXPECT_EQ(T_NAV_TWR_s32GetMaxUsedWaypointIndexMMC(), 4);  // the caller advances it
  T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(3000);
  EXPECT_EQ(T_NAV_u16WaypointAddFromMMC(&wp), NAV_ID_NONE);
  EXPECT_EQ(T_NAV_u16ReplaceRootGroup(&wp), NAV_ID_NONE);
  T_NAV_TWR_vSetMaxUsedWaypointIndexMMC(0);
  wp.u8Status = WPT_STATUS_GROUP_HEADER;
  EXPECT_EQ(T_NAV_u16ReplaceRootGroup(&wp), 0);
  EXPECT_EQ(T_NAV_TWR_s32GetMaxUsedWaypointIndexMMC(), 1);
  T_NAV_vFreeImportingBuffer();
}

}  // namespace
