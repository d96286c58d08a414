// Travelling a saved route (forward, reverse, from a middle point, stepping on arrival,
// turning round), the store's removal of a waypoint from the current route, saving the
// current route and track, tracking on and off, deleting all navigation data, and an arrival
// dismissal racing the one-second update.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_track.h"
#include "nav/t_nav_twr_waypoint.h"
#include "nav_menu_fixture.h"

namespace {

constexpr S32 kBoat = 5000;

class NavTravel : public NavMenus {
 protected:
  void SetUp() override {
    NavMenus::SetUp();
    Gps(kBoat, kBoat);
    for (S32 i = 0; i < 3; ++i) w[i] = AddWaypoint(kBoat + 1000 * (i + 1), kBoat + 1000);
    route = Route({w[0], w[1], w[2]});
    ASSERT_NE(route, NAV_ID_NONE);
  }
  static U16 Route(std::vector<U16> points) {
    ROUTE r = {};
    r.u32DateTime = 1700000000;
    std::strncpy(r.sName, "HOME", sizeof r.sName);
    for (U16 p : points) r.anWaypoint[r.nCount++] = p;
    return T_NAV_nAddRoute(&r);
  }
  static U32 Inip() { return U32Item(FCID_INIP, 0); }
  static U32 Count() { return T_NAV_pGetCurrentRoute()->nCount; }
  static U16 Place(U32 i) { return T_NAV_pGetCurrentRoute()->anWaypoint[i]; }
  size_t HostFiles(const char* pcDir) const {
    std::error_code ec;
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(host(pcDir), ec);
         !ec && it != std::filesystem::directory_iterator(); ++it)
      ++n;
    return n;
  }

  // Updates, each with the boat 100 m further east, until the track holds a point: an update
  // skips its point while another task holds the store (a file being written).
  static void DriveUntilRecorded(S32* pnStep) {
    for (int i = 0; i < 100 && TrackCount() == 0; ++i, ++*pnStep) {
      Gps(kBoat + 100 * *pnStep, kBoat, 2.0f, 90.0f, 1700000000 + static_cast<U32>(*pnStep));
      Tick();
    }
  }

  U16 w[3] = {};
  U16 route = NAV_ID_NONE;
};

// Start places and directions: the destination is the stored waypoint u32StartAt in either
// direction; a start past the end is held at the last waypoint.
TEST_F(NavTravel, TravelStartsAtTheAskedWaypointInEitherDirection) {
  const struct {
    U32 start;
    BOOLEAN reverse;
    U32 inip;
    int stored;  // index of the destination in the stored route
  } cases[] = {{0, FALSE, 1, 0}, {2, FALSE, 3, 2}, {0, TRUE, 1, 2}, {1, TRUE, 2, 1}, {7, FALSE, 3, 2}, {7, TRUE, 1, 2}};
  for (const auto& c : cases) {
    T_NAV_vTravelSavedRoute(route, c.start, c.reverse);

    ASSERT_EQ(Count(), 4u) << c.start << " " << int{c.reverse};
    EXPECT_EQ(Inip(), c.inip) << c.start << " " << int{c.reverse};
    EXPECT_EQ(U32Item(FCID_IDWP), w[c.stored]) << c.start << " " << int{c.reverse};
    EXPECT_EQ(Place(1), w[c.reverse ? 2 : 0]);
    EXPECT_EQ(S32Item(FCID_CCRT), static_cast<S32>(route));
  }
  // A missing route leaves navigation ended and no route travelled.
  T_NAV_vTravelSavedRoute(49, 0, FALSE);
  EXPECT_EQ(Inip(), 0u);
  EXPECT_EQ(S32Item(FCID_CCRT), -1);
}

TEST_F(NavTravel, ArrivalStepsThroughTheRouteAndReverseTurnsRound) {
  T_NAV_vTravelSavedRoute(route, 0, FALSE);
  T_NAV_vOnArrival(nullptr);
  T_NAV_vOnArrival(nullptr);
  EXPECT_EQ(Inip(), 3u);
  EXPECT_EQ(U32Item(FCID_IDWP), w[2]);
  // Heading for place 3 forward: "Reverse" heads back to the stored waypoint 1 just left.
  T_NAV_vReverseRoute();
  EXPECT_EQ(Place(1), w[2]);
  EXPECT_EQ(U32Item(FCID_IDWP), w[1]);
  // And round again, in reverse heading for place 2: forward to the stored waypoint 2.
  T_NAV_vReverseRoute();
  EXPECT_EQ(Place(1), w[0]);
  EXPECT_EQ(U32Item(FCID_IDWP), w[2]);
  // Heading for the first waypoint: "Reverse" ends navigation.
  T_NAV_vTravelSavedRoute(route, 0, TRUE);
  T_NAV_vReverseRoute();
  EXPECT_EQ(Inip(), 0u);
  EXPECT_EQ(Count(), 0u);
}

TEST_F(NavTravel, AClearedSlotLeavesTheCurrentRouteOnce) {
  const U16 twice = Route({w[0], w[1], w[0]});
  T_NAV_vTravelSavedRoute(twice, 0, FALSE);
  ASSERT_EQ(Count(), 4u);
  const U16 start = Place(0);
  T_NAV_vUpdateCurrentRouteArray(w[0]);
  ASSERT_EQ(Count(), 3u);
  EXPECT_EQ(Place(0), start);
  EXPECT_EQ(Place(1), w[1]);
  EXPECT_EQ(Place(2), w[0]);
  T_NAV_vUpdateCurrentRouteArray(start);  // the start point stays
  EXPECT_EQ(Count(), 3u);
}

TEST_F(NavTravel, SavingTheCurrentRouteStoresItsDestinations) {
  const U16 temp = AddWaypoint(kBoat + 7000, kBoat, WPT_STATUS_TEMPORARY);
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(w[0]));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(temp));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(w[2]));
  ASSERT_EQ(Count(), 4u);
  T_NAV_vSaveCurrentRoute();
  const S32 saved = S32Item(FCID_CLRT);
  ASSERT_GE(saved, 0);
  ASSERT_NE(saved, static_cast<S32>(route));
  L_MUTEX_LockWait(RES_NAV_DATA);
  const ROUTE* p = T_NAV_pGetRoute(static_cast<U16>(saved));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->nCount, 3u);
  EXPECT_EQ(p->anWaypoint[0], w[0]);
  EXPECT_EQ(p->anWaypoint[1], temp);
  EXPECT_EQ(p->anWaypoint[2], w[2]);
  EXPECT_STRNE(p->sName, "");
  EXPECT_EQ(std::string(p->sName, strnlen(p->sName, sizeof p->sName)),
            std::string(T_NAV_pGetCurrentRoute()->sName, strnlen(T_NAV_pGetCurrentRoute()->sName, 20)));
  L_MUTEX_Unlock(RES_NAV_DATA);
  EXPECT_EQ(SlotStatus(temp), WPT_STATUS_WAYPOINT) << "the saved route's waypoints are permanent";
  EXPECT_TRUE(TEST_bWaitFor([&] { return HostFiles(NAV_DIR_ROUTES) > 0; }, 30000)) << "no route file";
  // The last-saved-route menu follows the store's notice.
  Sync();
  EXPECT_EQ(Added(Drain(M_MENU), ::Route), 14);
}

TEST_F(NavTravel, SavingClearingAndStoppingTheTrack) {
  S32 nStep = 0;
  DriveUntilRecorded(&nStep);
  ASSERT_GT(TrackCount(), 0);
  T_NAV_vSaveCurrentTrack();
  EXPECT_EQ(TrackCount(), 0);
  char acName[48] = {};
  U16 u16Points = 0;
  U32 u32Time = 0;
  T_NAV_vCopyTrackInfo(0, acName, sizeof acName, &u16Points, &u32Time);
  EXPECT_GT(u16Points, 0);
  EXPECT_EQ(u32Time, 1700000000u + static_cast<U32>(nStep - 1));
  EXPECT_NE(std::string(acName).find(' '), std::string::npos) << acName << ": date, a blank and the time";
  EXPECT_TRUE(TEST_bWaitFor([&] { return HostFiles(NAV_DIR_TRACKS) > 0; }, 30000)) << "no track file";

  // Stopping discards the track and stops recording; starting brings the items back.
  Tick();
  Drain(M_MENU);
  T_NAV_vStopTrack();
  EXPECT_EQ(TrackCount(), 0);
  EXPECT_FALSE(H_DATABASE_bFetchBooleanOr(FCID_CTRE, TRUE));
  std::vector<Message> v = Drain(M_MENU);
  EXPECT_EQ(Removed(v, Save_Current_Track), 14);
  EXPECT_EQ(Removed(v, Clear_Current_Track), 14);
  Gps(kBoat + 900, kBoat, 2.0f, 90.0f, 1700000010);
  Tick();
  EXPECT_EQ(TrackCount(), 0);
  T_NAV_vStartTrack();
  EXPECT_TRUE(H_DATABASE_bFetchBooleanOr(FCID_CTRE, FALSE));
  v = Drain(M_MENU);
  EXPECT_EQ(Added(v, Save_Current_Track), 14);
  EXPECT_EQ(Added(v, Clear_Current_Track), 14);
  nStep += 10;
  DriveUntilRecorded(&nStep);
  EXPECT_GT(TrackCount(), 0);
  T_NAV_vClearCurrentTrack();
  EXPECT_EQ(TrackCount(), 0);
}

TEST_F(NavTravel, DeleteAllIsRefusedWhileNavigating) {
  T_NAV_vSetSleepHook([](U32) {});
  H_DATABASE_bUpdateEverythingS32(FCID_SWID, 9, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_NAV_vTravelSavedRoute(route, 0, FALSE);
  T_NAV_vDeleteAllNavData();
  EXPECT_EQ(S32Item(FCID_SWID), 0) << "the counters are reset all the same";
  EXPECT_EQ(SlotStatus(w[0]), WPT_STATUS_WAYPOINT);
  T_NAV_vCancelNavigation();
  T_NAV_vDoDeleteAllNavData();
  EXPECT_EQ(SlotStatus(w[0]), WPT_STATUS_FREE);
  EXPECT_EQ(T_NAV_pGetRoute(route)->nCount, 0u);
  T_NAV_vSetSleepHook(nullptr);
}

// A dismissal on another task advances the route while the update still holds arrival flags
// worked out on the leg just left: the alarm is released only on the navigation task, so
// those flags neither raise it again nor advance the route a second time.
TEST_F(NavTravel, ADismissalRacingAnUpdateAdvancesOnce) {
  H_DATABASE_bUpdateValueFloat(FCID_SNAA, 50.0f, P_NORMAL);
  T_NAV_vTravelSavedRoute(route, 0, FALSE);
  Gps(kBoat + 1000, kBoat + 990, 2.0f, 0.0f);  // in the first destination's arrival circle
  Tick();  // the arrival alarm is raised
  ASSERT_TRUE(H_DATABASE_bFetchBooleanOr(FCID_IACE, FALSE)) << "the update never saw the arrival circle";
  ASSERT_EQ(U32Item(FCID_INIP), 1u);
  T_NAV_vArrivalAlarmCancelled();  // the angler dismisses it (alarm task)
  EXPECT_EQ(Inip(), 2u);
  // The racing update's stale flags, for longer than the alarm's expiry.
  for (int i = 0; i < 7; ++i) T_NAV_vUpdateAlarms(FALSE, FALSE, FALSE, TRUE, T_NAV_vOnArrival);
  EXPECT_EQ(Inip(), 2u) << "advanced a second time";
  Tick();
  Tick();
  EXPECT_EQ(Inip(), 2u);
  // The next arrival is raised and handed on as usual.
  Gps(kBoat + 2000, kBoat + 990, 2.0f, 0.0f);
  for (int i = 0; i < 30 && Inip() != 3u; ++i) Tick();
  EXPECT_EQ(Inip(), 3u);
}

// The travel of a given route from a waypoint counted from 1: the current route holds the
// start point and then the waypoints in travel order.
TEST_F(NavTravel, TravelRouteAppendsFromTheAskedWaypoint) {
  const ROUTE* pStored = T_NAV_pGetRoute(route);
  const struct {
    U16 start;
    BOOLEAN reverse;
    std::vector<int> order;  // stored indices of places 1..
  } cases[] = {{0, FALSE, {0, 1, 2}}, {1, FALSE, {0, 1, 2}}, {2, FALSE, {1, 2}}, {9, FALSE, {2}},
               {0, TRUE, {2, 1, 0}},  {1, TRUE, {2, 1, 0}},  {2, TRUE, {1, 0}},  {9, TRUE, {2, 1, 0}}};
  for (const auto& c : cases) {
    T_NAV_vTravelRoute(pStored, route, c.start, c.reverse, nullptr);
    ASSERT_EQ(Count(), c.order.size() + 1) << c.start << " " << int{c.reverse};
    for (size_t i = 0; i < c.order.size(); ++i)
      EXPECT_EQ(Place(static_cast<U32>(i + 1)), w[c.order[i]]) << c.start << " " << int{c.reverse} << " " << i;
    EXPECT_EQ(Inip(), 1u);
    EXPECT_EQ(S32Item(FCID_CCRT), static_cast<S32>(route));
  }
  // A start position of its own: the first leg begins there.
  POINT from = {kBoat - 3000, kBoat - 3000};
  T_NAV_vTravelRoute(pStored, route, 0, FALSE, &from);
  ASSERT_EQ(Count(), 4u);
  EXPECT_EQ(T_NAV_pGetWaypoint(Place(0))->pt.x, from.x);
  EXPECT_EQ(T_NAV_pGetWaypoint(Place(0))->pt.y, from.y);
  // A route that is not stored travels without 'CCRT'; nothing to travel leaves nothing.
  T_NAV_vCancelNavigation();
  ROUTE copy = *pStored;
  T_NAV_vTravelRoute(&copy, NAV_ID_NONE, 0, FALSE, nullptr);
  EXPECT_EQ(Count(), 4u);
  EXPECT_EQ(S32Item(FCID_CCRT), -1);
  ROUTE empty = {};
  T_NAV_vTravelRoute(&empty, NAV_ID_NONE, 0, FALSE, nullptr);
  EXPECT_EQ(Count(), 0u);
  T_NAV_vTravelRoute(nullptr, route, 0, FALSE, nullptr);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(S32Item(FCID_CCRT), -1);
}

// Each call drops the destination just reached; at the end of the route it turns round,
// leaving out the waypoint reached.
TEST_F(NavTravel, UnifiedNextWaypointStepsAndTurnsRound) {
  T_NAV_vUnifiedNextRouteWaypoint(route);  // not navigating: nothing
  EXPECT_EQ(Count(), 0u);
  T_NAV_vTravelRoute(T_NAV_pGetRoute(route), route, 0, FALSE, nullptr);
  ASSERT_EQ(Count(), 4u);
  T_NAV_vUnifiedNextRouteWaypoint(route);
  ASSERT_EQ(Count(), 3u);
  EXPECT_EQ(Inip(), 1u);
  EXPECT_EQ(Place(1), w[1]);
  EXPECT_EQ(U32Item(FCID_IDWP), w[1]);
  T_NAV_vUnifiedNextRouteWaypoint(route);
  ASSERT_EQ(Count(), 2u);
  EXPECT_EQ(U32Item(FCID_IDWP), w[2]);
  // At the last waypoint: back in reverse from the one before it.
  T_NAV_vUnifiedNextRouteWaypoint(route);
  ASSERT_EQ(Count(), 3u);
  EXPECT_EQ(Place(1), w[1]);
  EXPECT_EQ(Place(2), w[0]);
  EXPECT_EQ(U32Item(FCID_IDWP), w[1]);
  EXPECT_EQ(S32Item(FCID_CCRT), static_cast<S32>(route));
  T_NAV_vUnifiedNextRouteWaypoint(route);
  ASSERT_EQ(Count(), 2u);
  EXPECT_EQ(U32Item(FCID_IDWP), w[0]);
  // And forward again from the second waypoint.
  T_NAV_vUnifiedNextRouteWaypoint(route);
  ASSERT_EQ(Count(), 3u);
  EXPECT_EQ(Place(1), w[1]);
  EXPECT_EQ(Place(2), w[2]);
}

// A route of the same length replaces the destinations; the temporary waypoints they held go.
TEST_F(NavTravel, UpdateCurrentRouteReplacesTheDestinations) {
  const U16 t0 = AddWaypoint(kBoat + 7000, kBoat, WPT_STATUS_TEMPORARY);
  const U16 t1 = AddWaypoint(kBoat + 8000, kBoat, WPT_STATUS_TEMPORARY);
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(t0));
  ASSERT_TRUE(T_NAV_bWaypointToCurrentRoute(t1));
  ASSERT_EQ(Count(), 3u);
  const U16 start = Place(0);
  ROUTE longer = *T_NAV_pGetRoute(route);
  T_NAV_vUpdateCurrentRoute(&longer);  // three waypoints for two places: unchanged
  EXPECT_EQ(Place(1), t0);
  ROUTE r = {};
  r.u32DateTime = 1712345678;
  r.anWaypoint[r.nCount++] = w[0];
  r.anWaypoint[r.nCount++] = w[2];
  T_NAV_vUpdateCurrentRoute(&r);
  ASSERT_EQ(Count(), 3u);
  EXPECT_EQ(Place(0), start);
  EXPECT_EQ(Place(1), w[0]);
  EXPECT_EQ(Place(2), w[2]);
  EXPECT_EQ(T_NAV_pGetCurrentRoute()->u32DateTime, 1712345678u);
  EXPECT_EQ(SlotStatus(t0), WPT_STATUS_FREE);
  EXPECT_EQ(SlotStatus(t1), WPT_STATUS_FREE);
  EXPECT_EQ(SlotStatus(w[0]), WPT_STATUS_WAYPOINT);
}

TEST_F(NavTravel, ArrivalAlarmSlidersComeAndGo) {
  Drain(M_MENU);
  T_NAV_vRegisterArrivalAlarms(FALSE);
  std::vector<Message> v = Drain(M_MENU);
  EXPECT_EQ(Added(v, Off_Course_Alarm), 1);
  EXPECT_EQ(Added(v, Arrival_Alarm), 1);
  T_NAV_vRegisterArrivalAlarms(TRUE);
  v = Drain(M_MENU);
  EXPECT_EQ(Removed(v, Off_Course_Alarm), 1);
  EXPECT_EQ(Removed(v, Arrival_Alarm), 1);
}

}  // namespace
