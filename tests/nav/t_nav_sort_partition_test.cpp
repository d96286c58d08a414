// Sorted lists over a full slot table (by name, time and distance, man-overboard points
// first), the point lists of each order with route starts and ends, route and track lists,
// counts; partition bounds, compaction with route renumbering, and route conversion.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nav/nv_math.h"
#include "nav/u_nav_track.h"
#include "t_nav_ops_fixture.h"
#include "util/u_wstring.h"

namespace {

// 3,000 slots: waypoints with pseudo-random names, times and positions, three of them
// man-overboard points, a few temporary ones and a few group slots.
class NavSorted : public NavOps {
 protected:
  void SetUp() override {
    NavOps::SetUp();
    std::srand(11);
    for (U16 n = 0; n < NAV_MAX_SLOTS; ++n) {
      char acName[12];
      std::snprintf(acName, sizeof acName, "N%05d", std::rand() % 2000);  // duplicates on purpose
      U8 u8Status = WPT_STATUS_WAYPOINT;
      if (n % 1000 == 999) u8Status = WPT_STATUS_MOB;
      if (n % 500 == 7) u8Status = WPT_STATUS_TEMPORARY;
      if (n % 700 == 3) u8Status = WPT_STATUS_GROUP_HEADER;
      WAYPOINT wp = waypoint(acName, std::rand() % 2000000 - 1000000, std::rand() % 2000000 - 1000000, u8Status);
      wp.u32DateTime = 1600000000 + static_cast<U32>(std::rand() % 100000);
      place(n, wp);
    }
    settle();
  }

  static const WAYPOINT& wp(U16 u16Slot) { return *T_NAV_pGetWaypoint(u16Slot); }

  static double distance(const POINT& from, const POINT& to) {
    POSITION a, b;
    nv_MeterToDegr(&from, &a);
    nv_MeterToDegr(&to, &b);
    double dBearing = 0, d = 0;
    nv_RouteAngle(&from, &to, &dBearing);
    nv_CalcDistance(&a, &b, dBearing, &d);
    return d;
  }
};

TEST_F(NavSorted, EveryOrderPutsManOverboardFirstAndSortsTheRest) {
  const POINT boat = {300000, -200000};
  H_DATABASE_bUpdateValueS32(FCID_ILON, boat.x, 2);
  H_DATABASE_bUpdateValueS32(FCID_ILAT, boat.y, 2);
  std::vector<U16> list(NAV_MAX_SLOTS + 100);
  const auto key = [&](U32 u32Order, U16 u16Slot) -> double {
    if (u32Order == NAV_WPT_SORT_BY_TIME) return -static_cast<double>(wp(u16Slot).u32DateTime);
    return distance(boat, wp(u16Slot).pt);
  };
  for (U32 u32Order : {U32{NAV_WPT_SORT_BY_NAME}, U32{NAV_WPT_SORT_BY_TIME}, U32{NAV_WPT_SORT_BY_DISTANCE}}) {
    SCOPED_TRACE(u32Order);
    for (BOOLEAN bTemporary : {FALSE, TRUE}) {
      S32 nCount = 0;
      T_NAV_vGetSortedWaypoints(u32Order, &nCount, list.data(), bTemporary, FALSE);
      const S32 nExpected = 3000 - 5 /* groups */ - (bTemporary ? 0 : 6);
      ASSERT_EQ(nCount, nExpected);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(wp(list[i]).u8Status, WPT_STATUS_MOB);
      for (S32 i = 4; i < nCount; ++i) {
        const U16 a = list[i - 1], b = list[i];
        ASSERT_NE(wp(b).u8Status, WPT_STATUS_MOB);
        if (u32Order == NAV_WPT_SORT_BY_NAME) {
          ASSERT_LE(std::strncmp(wp(a).sName, wp(b).sName, 12), 0) << i;
        } else {
          ASSERT_LE(key(u32Order, a), key(u32Order, b)) << i;
        }
      }
    }
  }
}

TEST_F(NavSorted, DistanceWithoutABoatPositionIsFromLatitudeAndLongitudeZero) {
  std::vector<U16> list(NAV_MAX_SLOTS);
  S32 nCount = 0;
  T_NAV_vGetSortedWaypoints(NAV_WPT_SORT_BY_DISTANCE, &nCount, list.data(), FALSE, FALSE);
  for (S32 i = 4; i < nCount; ++i) {
    ASSERT_LE(distance({0, 0}, wp(list[i - 1]).pt), distance({0, 0}, wp(list[i]).pt));
  }
}

TEST_F(NavOps, PointListsFollowTheOrderAndPutARoutesStartBeforeItsEnd) {
  place(0, waypoint("B-plain", 0, 0));
  WAYPOINT stay = waypoint("A-stay", 77, 0);
  stay.u8Icon = TROVIK_STAYFIX_ICON;
  place(1, stay);
  place(2, waypoint("Z-mob", 0, 0, WPT_STATUS_MOB));
  WAYPOINT mobStay = waypoint("Y-mob-stay", 0, 0, WPT_STATUS_MOB);
  mobStay.u8Icon = TROVIK_STAYFIX_ICON;
  place(3, mobStay);
  settle();
  const ROUTE r = route("C-route", {0, 1});
  T_NAV_bSaveRoute(4, &r, FALSE);

  auto names = [](U32 u32Order, BOOLEAN bStartEnd) {
    ST_POINT_TYPE_INDEX list[NAV_MAX_SLOTS + 100];
    S32 nCount = -1;
    T_NAV_vGetSortedPointsList(u32Order, &nCount, list, FALSE, FALSE, FALSE, bStartEnd);
    std::vector<std::string> v;
    for (S32 i = 0; i < nCount; ++i) {
      char acName[64];
      T_NAV_vGetTwrPointName(&list[i], acName, sizeof acName, TRUE);
      v.push_back(acName);
    }
    return v;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(NAV_WPT_SORT_BY_NAME, FALSE), (V{"Y-mob-stay", "Z-mob", "A-stay", "B-plain", "C-route"}));
  EXPECT_EQ(names(NAV_WPT_SORT_BY_NAME, TRUE),
            (V{"Y-mob-stay", "Z-mob", "A-stay", "B-plain", "C-route to start", "C-route to end"}));
  EXPECT_EQ(names(NAV_WPT_SORT_BY_WAYPOINTS, TRUE), (V{"Z-mob", "B-plain"}));
  EXPECT_EQ(names(NAV_WPT_SORT_BY_STAYFIXS, TRUE), (V{"A-stay"}));
  EXPECT_EQ(names(NAV_WPT_SORT_BY_ROUTES, TRUE), (V{"C-route to start", "C-route to end"}));
  EXPECT_EQ(names(NAV_WPT_SORT_BY_DROVELS, TRUE), V{});

  ST_POINT_TYPE_INDEX end = {};
  end.nIndex = 4;
  end.nType = POINT_TYPE_ROUTE;
  end.nRouteStartEnd = ROUTE_END;
  U32 u32Time = 0;
  POINT pt = {};
  T_NAV_vGetTwrPointDateTime(&end, &u32Time, &pt);
  EXPECT_EQ(u32Time, r.u32DateTime);
  EXPECT_EQ(pt.x, 77);
}

// Point entries by name compare as the display names do under strcmp, in a narrow and in a
// wide language: names of the full field without a terminator, prefixes, bytes above 0x7F,
// waypoints and routes of one name, a route's start and end, and an entry of no known type
// (an empty name). The names stored as wide text (full-width, katakana, marker and ASCII
// units, and the values either side of those ranges) are shown as stored in a wide language;
// every other name is widened there and so reads as empty under strcmp.
TEST_F(NavOps, PointsByNameCompareAsTheirDisplayNames) {
  using namespace std::string_literals;
  // Waypoint names hold 12 bytes, route names 20.
  const std::string asNames[] = {"", "A", "AB", "AB\xE9", "Ab", "ABCDEFGHIJKL", "ABCDEFGHIJKLMNOPQRST", "\x80",
                                 "\xFF\x01", "a", "\xFF\x21\xFF\x22", "\xFF\x21\xFF\x21\xFF\x21\xFF\x21\xFF\x21\xFF\x21",
                                 "\xFF\x00\x41"s, "\xFE\xFF", "\x30\xA2\x30\xA4", "\x30\xA0", "\x30\x9F", "\x30\xFF\x00\x41"s,
                                 "\xFD\xD0\x00\x41"s, "\xFD\xCF", "\x00\x41\x00\x42"s, "\x00\x42"s};
  // The last route's name has stale bytes after its end, as a name shortened in place.
  const std::string asRouteNames[] = {"A", "ABCDEFGHIJKL", "ABCDEFGHIJKLM", "ABCDEFGHIJKLMNOPQRST",
                                      "ABCDEFGHIJKLMNOPQRSZ", "\xFF\x21\xFF\x21\xFF\x21\xFF\x21\xFF\x21\xFF\x21\xFF\x21",
                                      "\x30\xA2", "AB\0DEFGHIJKLMNOPQRS"s};
  std::vector<ST_POINT_TYPE_INDEX> entries;
  U16 u16Slot = 0;
  for (const std::string& sName : asNames) {
    WAYPOINT wp = waypoint("", 0, 0);
    std::memcpy(wp.sName, sName.data(), std::min(sName.size(), sizeof wp.sName));
    place(u16Slot, wp);
    ST_POINT_TYPE_INDEX e = {};
    e.nIndex = u16Slot++;
    e.nType = POINT_TYPE_WAYPOINT;
    entries.push_back(e);
  }
  settle();
  for (U16 r = 0; r < std::size(asRouteNames); ++r) {
    ROUTE rt = route("", {0, 1});
    std::memcpy(rt.sName, asRouteNames[r].data(), std::min(asRouteNames[r].size(), sizeof rt.sName));
    ASSERT_TRUE(T_NAV_bSaveRoute(r, &rt, FALSE));
    ST_POINT_TYPE_INDEX e = {};
    e.nIndex = r;
    e.nType = POINT_TYPE_ROUTE;
    e.nRouteStartEnd = r == 0 ? ROUTE_WHOLE : ROUTE_START;
    entries.push_back(e);
    if (r != 0) {
      e.nRouteStartEnd = ROUTE_END;
      entries.push_back(e);
    }
  }
  ST_POINT_TYPE_INDEX unknown = {};
  unknown.nType = 9;
  entries.push_back(unknown);
  const auto sign = [](int n) { return n < 0 ? -1 : (n > 0 ? 1 : 0); };
  for (LANGUAGE language : {LANGUAGE_ENGLISH, LANGUAGE_KOREAN}) {
    H_DATABASE_bUpdateValueU32(FCID_SLNG, language, 2);
    U_WSTRING_vUpdateCurrentLanguage();
    ASSERT_EQ(U_WSTRING_bIsUnicodeLanguage(), language == LANGUAGE_KOREAN ? TRUE : FALSE);
    for (const ST_POINT_TYPE_INDEX& a : entries) {
      for (const ST_POINT_TYPE_INDEX& b : entries) {
        char acA[128];
        char acB[128];
        T_NAV_vGetTwrPointName(&a, acA, sizeof acA, FALSE);
        T_NAV_vGetTwrPointName(&b, acB, sizeof acB, FALSE);
        int nExpected = sign(std::strcmp(acA, acB));
        if (a.nType == POINT_TYPE_ROUTE && b.nType == POINT_TYPE_ROUTE && a.nIndex == b.nIndex) {
          nExpected = a.nRouteStartEnd != ROUTE_START ? 1 : -1;
        }
        EXPECT_EQ(sign(T_NAV_nCompareTwrPointsByName(&a, &b)), nExpected)
            << "language " << language << ": entries " << a.nType << "/" << a.nIndex << " and " << b.nType << "/"
            << b.nIndex;
      }
    }
  }
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_ENGLISH, 2);
  U_WSTRING_vUpdateCurrentLanguage();
}

TEST_F(NavOps, RouteAndTrackListsAreByNameAndCountsByStatus) {
  const char* routeNames[] = {"delta", "alpha", "charlie"};
  for (U16 n = 0; n < 3; ++n) {
    const ROUTE r = route(routeNames[n], {1}, 5);
    T_NAV_bSaveRoute(static_cast<U16>(n * 10), &r, FALSE);
  }
  U16 list[NAV_MAX_SLOTS];
  S32 nCount = 0;
  T_NAV_vGetRoutes(&nCount, list);
  EXPECT_EQ(std::vector<U16>(list, list + nCount), (std::vector<U16>{10, 20, 0}));

  auto pTrack = std::make_unique<TRACK>();
  U_NAV_vClearTrack(&pTrack->sHeader);
  U_NAV_vAddTrackPoint(pTrack.get(), {1, 1}, 0, FALSE);
  for (const char* pcName : {"Tb", "Ta", "Tc"}) T_NAV_nAddTrack(pTrack.get(), 1, pcName, FALSE);
  T_NAV_vDeleteTrack(2, FALSE);
  T_NAV_vGetTracks(&nCount, list);
  EXPECT_EQ(std::vector<U16>(list, list + nCount), (std::vector<U16>{1, 0}));

  place(0, waypoint("A", 0, 0));
  place(1, waypoint("M", 0, 0, WPT_STATUS_MOB));
  place(2, waypoint("T", 0, 0, WPT_STATUS_TEMPORARY));
  place(3, waypoint("H", 0, 0, WPT_STATUS_GROUP_HEADER));
  place(4, waypoint("B", 0, 0, WPT_STATUS_GROUP_BODY));
  place(5, waypoint("C", 0, 0, WPT_STATUS_GROUP_CLAIMED));
  EXPECT_EQ(T_NAV_TWR_nGetWaypointCount(), 2);
  EXPECT_EQ(T_NAV_TWR_nGetGroupVisibleCount(), 1);
  EXPECT_EQ(T_NAV_TWR_nGetGroupTotalCount(), 2);
}

// ---- Partitions.

TEST_F(NavOps, EmptyTablesHaveTheirSeparatorsInTheMiddle) {
  S32 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetWaypointBounds(&nMaxShare, &nMinLock, &nSeparator);
  EXPECT_EQ(std::vector<S32>({nMaxShare, nMinLock, nSeparator}), (std::vector<S32>{-1, 2999, 1499}));
  S16 nRouteMaxShare, nRouteMinLock, nRouteSeparator;
  T_NAV_TWR_vGetRouteBounds(&nRouteMaxShare, &nRouteMinLock, &nRouteSeparator);
  EXPECT_EQ(std::vector<S16>({nRouteMaxShare, nRouteMinLock, nRouteSeparator}), (std::vector<S16>{-1, 49, 24}));
}

TEST_F(NavOps, CompactionStartsOnlyWhenTheSidesComeCloseAndRenumbersRoutes) {
  for (U16 n = 0; n <= 100; ++n) place(n, waypoint("S", n, 0));
  for (U16 n = 110; n <= 112; ++n) place(n, locked("L", n, 0));
  settle();
  T_NAV_TWR_vStatisticWaypointStore(FALSE);  // 9 slots between 100 and 110: nothing moves
  EXPECT_EQ(T_NAV_pGetWaypoint(110)->bWpNotShared, 1);

  place(101, waypoint("S", 101, 0));
  const ROUTE r = route("R", {5, 110, 112}, 0);  // a route without a time is renumbered too
  T_NAV_bSaveRoute(7, &r, FALSE);
  for (U16 n : {U16{101}, U16{110}, U16{111}, U16{112}}) T_NAV_NVRAM_vSaveWaypoint(T_NAV_pGetWaypoint(n), n, FALSE);
  settle();
  const S16 nUsed = T_NAV_TWR_nGetWaypointsUsed();
  T_NAV_TWR_vStatisticWaypointStore(FALSE);

  // The lowest not-shared point went to the top, its file with it; that made room enough.
  EXPECT_EQ(T_NAV_pGetWaypoint(2998)->pt.x, 110);
  EXPECT_EQ(T_NAV_pGetWaypoint(111)->pt.x, 111);
  EXPECT_EQ(T_NAV_pGetWaypoint(110)->u8Status, WPT_STATUS_FREE);
  EXPECT_FALSE(exists(slotPath(110)));
  EXPECT_TRUE(exists(slotPath(2998)));
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), nUsed);
  EXPECT_EQ(T_NAV_TWR_pu16GetWaypointsHash()[2998], T_NAV_TWR_u16HashWaypoint(T_NAV_pGetWaypoint(2998)));
  S32 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetWaypointBounds(&nMaxShare, &nMinLock, &nSeparator);
  EXPECT_EQ(std::vector<S32>({nMaxShare, nMinLock, nSeparator}), (std::vector<S32>{101, 111, 106}));
  // The route follows its points in memory and on flash.
  EXPECT_EQ(std::vector<U16>(T_NAV_pGetRoute(7)->anWaypoint, T_NAV_pGetRoute(7)->anWaypoint + 3),
            (std::vector<U16>{5, 2998, 112}));
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(T_NAV_pGetRoute(7)->anWaypoint[1], 2998);
}

TEST_F(NavOps, MovesKeepSharedPointsOffTheFirstSlotsAndOthersOffTheSlotAboveTheSharedSide) {
  place(0, waypoint("S0", 0, 0));
  place(1, waypoint("S1", 0, 0));
  place(50, waypoint("S50", 0, 0));
  place(60, locked("L60", 0, 0));
  settle();
  // The shared point at 50 goes to the lowest free slot from 2, the not-shared one to the
  // highest free slot from 2998.
  EXPECT_EQ(T_NAV_u16MoveWaypoint(50), 2);
  EXPECT_EQ(T_NAV_u16MoveWaypoint(60), 2998);
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), 4);
  EXPECT_EQ(T_NAV_u16MoveWaypoint(NAV_ID_NONE), NAV_ID_NONE);

  // Not-shared slots from 2998 down are all taken but for the one just above the shared side.
  for (U16 n = 4; n <= 2997; ++n) place(n, locked("L", 0, 0));
  place(3, {});
  settle();  // highest shared 2: slot 3 is free, yet never taken by a not-shared point
  EXPECT_EQ(T_NAV_u16MoveWaypoint(2998), NAV_ID_NONE);
  EXPECT_EQ(T_NAV_pGetWaypoint(2998)->u8Status, WPT_STATUS_WAYPOINT);
}

TEST_F(NavOps, RouteConversionCopiesPointsAcrossAndKeepsTheOldOneWhenNoCopyFits) {
  place(5, waypoint("SHARED", 50, 50));
  place(2990, locked("LOCKED", 60, 60));
  settle();
  const ROUTE r = route("LR", {5, 2990, 5}, 9, true);
  T_NAV_bSaveRoute(40, &r, FALSE);
  ASSERT_TRUE(T_NAV_bProcessRouteWaypoints(40, NAV_ID_NONE));
  const ROUTE& converted = *T_NAV_pGetRoute(40);
  const U16 u16Copy = converted.anWaypoint[0];
  EXPECT_EQ(u16Copy, 2998);
  EXPECT_EQ(converted.anWaypoint[2], u16Copy);  // one copy for both uses
  EXPECT_EQ(converted.anWaypoint[1], 2990);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16Copy)->bWpNotShared, 1);
  EXPECT_STREQ(T_NAV_pGetWaypoint(u16Copy)->sName, "SHARED");
  EXPECT_EQ(readFile(routePath(40))[8 + 28], u16Copy & 0xFF);

  // Route statistics drop the replaced point once no route uses it.
  T_NAV_TWR_vStatisticRouteStore(FALSE);
  EXPECT_EQ(T_NAV_pGetWaypoint(5)->u8Status, WPT_STATUS_WAYPOINT);  // replaced before this pass
  const ROUTE r2 = route("LR2", {5}, 9, true);
  T_NAV_bSaveRoute(41, &r2, FALSE);
  T_NAV_TWR_vStatisticRouteStore(FALSE);
  EXPECT_NE(T_NAV_pGetRoute(41)->anWaypoint[0], 5);
  EXPECT_EQ(T_NAV_pGetWaypoint(5)->u8Status, WPT_STATUS_FREE);
  EXPECT_FALSE(exists(slotPath(5)));

  // A full slot table leaves no room for a copy: the route keeps its point.
  for (U16 n = 0; n <= 2998; ++n) {
    if (T_NAV_pGetWaypoint(n)->u8Status == WPT_STATUS_FREE) place(n, waypoint("F", n, 0));
  }
  settle();
  const ROUTE r3 = route("LR3", {7}, 9, true);
  T_NAV_bSaveRoute(42, &r3, FALSE);
  ASSERT_TRUE(T_NAV_bProcessRouteWaypoints(42, NAV_ID_NONE));
  EXPECT_EQ(T_NAV_pGetRoute(42)->anWaypoint[0], 7);
}

TEST_F(NavOps, RouteCompactionListsEveryNotSharedRoute) {
  // Shared routes 0..8, not shared 10..49 but 45 and 46: 38 not-shared routes are listed,
  // and the lowest moves up into the highest free entry.
  for (U16 n = 0; n < NAV_MAX_ROUTES; ++n) {
    if (n == 9) continue;
    const ROUTE r = route("R", {}, 100 + n, n >= 10);
    T_NAV_bSaveRoute(n, &r, FALSE);
  }
  T_NAV_bDeleteRoute(45, FALSE);
  T_NAV_bDeleteRoute(46, FALSE);
  T_NAV_TWR_vStatisticRouteStore(FALSE);
  S16 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetRouteBounds(&nMaxShare, &nMinLock, &nSeparator);
  EXPECT_EQ(nMaxShare, 8);
  EXPECT_EQ(nMinLock, 11);
  EXPECT_EQ(nSeparator, 9);
  EXPECT_EQ(T_NAV_pGetRoute(46)->u32DateTime, 110u);
  EXPECT_FALSE(exists(routePath(10)));
  EXPECT_EQ(T_NAV_TWR_nGetRoutesUsed(), 47);
}

}  // namespace

namespace {

TEST_F(NavOps, ARouteBeingConvertedFollowsTheMovesOfACompactionOnTheWay) {
  // The copy of shared point 5 for the not-shared route finds the sides touching: the add
  // compacts, moving not-shared point 6 to the top, and the route must name it there.
  for (U16 n = 0; n <= 5; ++n) place(n, waypoint("S", n, 0));
  place(6, locked("L6", 6, 0));
  settle();
  const ROUTE r = route("LR", {5, 6}, 9, true);
  T_NAV_bSaveRoute(40, &r, FALSE);
  ASSERT_TRUE(T_NAV_bProcessRouteWaypoints(40, NAV_ID_NONE));
  const ROUTE& converted = *T_NAV_pGetRoute(40);
  EXPECT_EQ(T_NAV_pGetWaypoint(converted.anWaypoint[0])->pt.x, 5);
  EXPECT_EQ(T_NAV_pGetWaypoint(converted.anWaypoint[0])->bWpNotShared, 1);
  EXPECT_EQ(converted.anWaypoint[1], 2998);
  EXPECT_STREQ(T_NAV_pGetWaypoint(2998)->sName, "L6");
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(T_NAV_pGetRoute(40)->anWaypoint[1], 2998);
}

}  // namespace
