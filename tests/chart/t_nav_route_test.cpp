// Starting, appending, arriving, skipping and ending navigation: the start waypoint, the
// full route, the "Save Current Route" question (navigation goes on while it is pending),
// and the clean-up of temporary waypoints with a target or grid on them.
#include <cstring>

#include "nav_task_fixture.h"

namespace {

// Drives the route logic through its public calls and checks what each one leaves in three places:
// the current route, the database items and the waypoint slots. Each test builds a route by
// handing waypoints to T_NAV_bWaypointToCurrentRoute, then moves it on with arrival, skip or an
// ending call. Place 0 of the route is the start, and FCID_INIP holds the place of the current
// destination, or 0 once navigation has ended. Route length decides the ending: two points end at
// once, while more raise the question outside the demo.
constexpr S32 kBoatX = 5000;
constexpr S32 kBoatY = 5000;

class NavRoute : public NavTask {
 protected:
  // The base SetUp has to run first; the fix then set is what lets a test begin a go-to, since the
  // start waypoint comes from the boat's position.
  void SetUp() override {
    NavTask::SetUp();
    Gps(kBoatX, kBoatY);
  }
  static U32 Inip() { return U32Item(FCID_INIP, 0); }
  static U32 Count() { return T_NAV_pGetCurrentRoute()->nCount; }
  // The index is not checked against nCount, and ending navigation empties the route, so a slot
  // needed afterwards must be read beforehand.
  static U16 Point(U32 i) { return T_NAV_pGetCurrentRoute()->anWaypoint[i]; }
};

TEST_F(NavRoute, GoToMakesATemporaryStartAtTheBoat) {
  const U16 u16Dest = AddWaypoint(kBoatX + 1000, kBoatY + 1000);
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(u16Dest));
  ASSERT_EQ(Count(), 2u);
  EXPECT_EQ(Point(1), u16Dest);
  const U16 u16Start = Point(0);
  EXPECT_EQ(SlotStatus(u16Start), WPT_STATUS_TEMPORARY);
  EXPECT_STREQ(T_NAV_pGetWaypoint(u16Start)->sName, "START");
  EXPECT_EQ(Inip(), 1u);
  EXPECT_EQ(U32Item(FCID_IOWP), u16Start);
  EXPECT_EQ(U32Item(FCID_IDWP), u16Dest);
  // The leg runs 1000 east and 1000 north, hence 45 degrees.
  EXPECT_NEAR(FloatItem(FCID_ITRK), 45.0f, 0.01f);

  // A go-to that ends frees its start waypoint.
  T_NAV_vCancelNavigation();
  EXPECT_EQ(Inip(), 0u);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(SlotStatus(u16Start), WPT_STATUS_FREE);
  EXPECT_EQ(SlotStatus(u16Dest), WPT_STATUS_WAYPOINT);
}

TEST_F(NavRoute, AWaypointAtTheBoatIsTheStart) {
  const U16 u16Here = AddWaypoint(kBoatX, kBoatY);
  const U16 u16Dest = AddWaypoint(kBoatX, kBoatY + 1000);
  // Counted after both waypoints are stored, so a start made by the go-to would show up as one
  // more.
  const S16 nUsed = T_NAV_TWR_nGetWaypointsUsed();
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(u16Dest));
  EXPECT_EQ(Point(0), u16Here);
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), nUsed) << "no temporary waypoint was made";
}

TEST_F(NavRoute, GoToNeedsAFix) {
  const U16 u16Dest = AddWaypoint(kBoatX, kBoatY + 1000);
  // Removing the latitude alone is enough to lose the fix; the destination itself is valid.
  H_DATABASE_vDeleteEntry(FCID_ILAT);
  EXPECT_FALSE(T_NAV_bWaypointToCurrentRoute(u16Dest));
  EXPECT_FALSE(T_NAV_bWaypointToCurrentRoute(NAV_ID_NONE));
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(Inip(), 0u);
}

TEST_F(NavRoute, AppendingMakesARouteOfAtMostFiftyWaypoints) {
  const U16 u16First = AddWaypoint(kBoatX, kBoatY + 1000);
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(u16First));
  // The same last waypoint again changes nothing.
  EXPECT_TRUE(T_NAV_bWaypointToCurrentRoute(u16First));
  EXPECT_EQ(Count(), 2u);
  // The route already holds the start and u16First, so i is the count expected after each append:
  // the first makes 3, the last 50. The x offset grows with i, which keeps every waypoint
  // different from the last one, as a repeat would not be appended.
  for (int i = 3; i <= 50; ++i) {
    const U16 u16Slot = AddWaypoint(kBoatX + 100 * i, kBoatY + 1000);
    ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(u16Slot)) << i;
    ASSERT_EQ(Count(), static_cast<U32>(i));
  }
  const U16 u16Extra = AddWaypoint(kBoatX - 100, kBoatY);
  EXPECT_FALSE(T_NAV_bWaypointToCurrentRoute(u16Extra)) << "the 51st waypoint is refused";
  EXPECT_EQ(Count(), 50u);
  EXPECT_EQ(Inip(), 1u) << "appending does not move the leg";
}

TEST_F(NavRoute, ArrivalAdvancesThenAsksAtTheEndOfALongerRoute) {
  const U16 a = AddWaypoint(kBoatX, kBoatY + 1000);
  const U16 b = AddWaypoint(kBoatX + 1000, kBoatY + 1000);
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(a));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(b));
  ASSERT_EQ(Count(), 3u);

  Gps(kBoatX, kBoatY + 1000);
  // Calling the handler directly stands in for the alarm, so no updates are needed. The new leg
  // starts at a (5000, 6000) and ends at b (6000, 6000), due east.
  T_NAV_vOnArrival(nullptr);
  EXPECT_EQ(Inip(), 2u);
  EXPECT_EQ(U32Item(FCID_IOWP), a);
  EXPECT_EQ(U32Item(FCID_IDWP), b);
  EXPECT_NEAR(FloatItem(FCID_ITRK), 90.0f, 0.01f);

  // The last waypoint of a three-waypoint route: "Save Current Route" is asked and
  // navigation goes on until it is answered.
  T_NAV_vOnArrival(nullptr);
  EXPECT_EQ(Inip(), 2u);
  EXPECT_EQ(Count(), 3u);
  T_NAV_vEndNavigationOnly();  // the "No" answer
  EXPECT_EQ(Inip(), 0u);
  EXPECT_EQ(Count(), 0u);
}

TEST_F(NavRoute, AGoToEndsAtOnceOnArrivalAndOnSkip) {
  const U16 a = AddWaypoint(kBoatX, kBoatY + 1000);
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(a));
  // The boat is still 1000 short of a: the handler does not check the distance itself.
  T_NAV_vOnArrival(nullptr);
  EXPECT_EQ(Inip(), 0u);
  EXPECT_EQ(Count(), 0u);

  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(a));
  T_NAV_vSkipNextWaypoint();
  EXPECT_EQ(Inip(), 0u);
}

TEST_F(NavRoute, SkipDropsTheDestinationOrAsksOnTheLastLeg) {
  const U16 a = AddWaypoint(kBoatX, kBoatY + 1000);
  const U16 b = AddWaypoint(kBoatX + 1000, kBoatY + 1000);
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(a));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(b));
  // Removing a shifts b from place 2 to place 1, so FCID_INIP stays 1 though the destination
  // changes. From the boat (5000, 5000) to b (6000, 6000) the course is 45 degrees; from a it
  // would have been 90.
  T_NAV_vSkipNextWaypoint();
  ASSERT_EQ(Count(), 2u);
  EXPECT_EQ(Point(1), b);
  EXPECT_EQ(U32Item(FCID_IDWP), b);
  EXPECT_EQ(Inip(), 1u);
  EXPECT_NEAR(FloatItem(FCID_ITRK), 45.0f, 0.01f) << "the course is recomputed from the boat";

  // Now the last leg of a route that was longer than a go-to: still a two-point route, so
  // it ends at once.
  T_NAV_vSkipNextWaypoint();
  EXPECT_EQ(Inip(), 0u);

  const U16 c = AddWaypoint(kBoatX + 2000, kBoatY);
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(a));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(b));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(c));
  // Two arrivals take FCID_INIP from 1 to 3, the last place of start, a, b, c.
  T_NAV_vOnArrival(nullptr);
  T_NAV_vOnArrival(nullptr);
  ASSERT_EQ(Inip(), 3u);
  T_NAV_vSkipNextWaypoint();  // last leg of a four-point route: the question is pending
  EXPECT_EQ(Inip(), 3u);
  T_NAV_vSaveRouteAndEndNavigation();  // the "Yes" answer
  EXPECT_EQ(Inip(), 0u);
}

TEST_F(NavRoute, EndingFreesTemporaryWaypointsAndTheirTargetAndGrid) {
  // Made temporary on purpose: an ordinary destination keeps its slot when navigation ends.
  const U16 t = AddWaypoint(kBoatX, kBoatY + 1000, WPT_STATUS_TEMPORARY);
  ASSERT_NE(t, NAV_ID_NONE);
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(t));
  const U16 u16Start = Point(0);
  // The target sits on the destination and the grid on the start, so the clean-up is checked at
  // both ends of the route.
  H_DATABASE_bUpdateValueU32(FCID_ITWP, t, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_IGWP, u16Start, P_NORMAL);
  T_NAV_vEndNavigationNow();
  EXPECT_EQ(SlotStatus(t), WPT_STATUS_FREE);
  EXPECT_EQ(SlotStatus(u16Start), WPT_STATUS_FREE);
  EXPECT_EQ(U32Item(FCID_ITWP), NAV_ID_NONE);
  EXPECT_EQ(U32Item(FCID_IGWP), NAV_ID_NONE);
  // The fallback is the opposite of the expected value, so a missing entry fails as well.
  EXPECT_EQ(H_DATABASE_bFetchBooleanOr(FCID_CCNC, TRUE), FALSE);
  EXPECT_EQ(S32Item(FCID_CCRT), -1);
}

TEST_F(NavRoute, TheCompletionFunctionRunsOnce) {
  // Static, so the lambda can use it without a capture and still convert to a plain function
  // pointer; the reset below is needed when the test is repeated in one process.
  static int s_nCalls = 0;
  s_nCalls = 0;
  const U16 a = AddWaypoint(kBoatX, kBoatY + 1000);
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(a));
  T_NAV_vStopNavigating(TRUE, [] { ++s_nCalls; });
  EXPECT_EQ(s_nCalls, 1);
  // A second navigation ended without a function shows that the first one was not kept.
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(a));
  T_NAV_vEndNavigationNow();
  EXPECT_EQ(s_nCalls, 1);
}

TEST_F(NavRoute, RouteIsActiveWhenItSharesAWaypoint) {
  const U16 a = AddWaypoint(kBoatX, kBoatY + 1000);
  const U16 b = AddWaypoint(kBoatX + 1000, kBoatY + 1000);
  ROUTE route = {};
  route.nCount = 1;
  route.anWaypoint[0] = b;
  std::strcpy(route.sName, "R");
  const U16 u16Route = T_NAV_nAddRoute(&route);
  ASSERT_NE(u16Route, NAV_ID_NONE);
  EXPECT_FALSE(T_NAV_bIsRouteActive(u16Route));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(a));
  EXPECT_FALSE(T_NAV_bIsRouteActive(u16Route));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(b));
  EXPECT_TRUE(T_NAV_bIsRouteActive(u16Route));
  // Indices with no stored route give FALSE even while navigation is running.
  EXPECT_FALSE(T_NAV_bIsRouteActive(49));
  EXPECT_FALSE(T_NAV_bIsRouteActive(0xFFFF));
}

// In the shop demo the end of a longer route asks nothing.
class NavRouteDemo : public NavRoute {
 protected:
  void BeforeStart() override { SetRunState(STATE_DEMO); }
};

TEST_F(NavRouteDemo, ArrivalAtTheEndAsksNothing) {
  const U16 a = AddWaypoint(kBoatX, kBoatY + 1000);
  const U16 b = AddWaypoint(kBoatX + 1000, kBoatY + 1000);
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(a));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(b));
  // The first arrival moves to the last leg and the second ends navigation, with no answering call
  // in between.
  T_NAV_vOnArrival(nullptr);
  T_NAV_vOnArrival(nullptr);
  EXPECT_EQ(Inip(), 0u);
  EXPECT_EQ(Count(), 0u);
}

}  // namespace
