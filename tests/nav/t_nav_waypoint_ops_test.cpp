// Waypoint operations: partition sides and margins, time stamps, temporary and man-overboard
// points, deletion bookkeeping, look-ups across the meridian, wide names, the name counter.
#include "nav/nv_math.h"
#include "t_nav_ops_fixture.h"
#include "util/u_wstring.h"

namespace {

TEST_F(NavOps, AddPutsEachSideAtItsEndStampsTimeAndWritesOnlyStoredPoints) {
  setNow();
  WAYPOINT untimed = waypoint("A", 10, 20);
  untimed.u32DateTime = 0;
  struct {
    WAYPOINT wp;
    U16 u16Slot;
    U32 u32Time;
    bool bFile;
  } const cases[] = {
      {untimed, 0, NOW, true},                                          // shared from the low end
      {waypoint("B", 1, 2), 1, 1700000000, true},                       // a carried time stays
      {locked("C", 1, 2), 2998, 1700000000, true},                      // not shared from 2998 down
      {waypoint("T", 5, 5, WPT_STATUS_TEMPORARY), 2, 1700000000, false},  // never on flash
      {waypoint("M", 5, 5, WPT_STATUS_MOB), 3, 1700000000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wp.sName);
    const U16 u16Slot = T_NAV_nAddWaypoint(&c.wp, FALSE);
    ASSERT_EQ(u16Slot, c.u16Slot);
    EXPECT_EQ(T_NAV_pGetWaypoint(u16Slot)->u32DateTime, c.u32Time);
    EXPECT_EQ(exists(slotPath(u16Slot)), c.bFile);
    EXPECT_EQ(T_NAV_TWR_pu16GetWaypointsHash()[u16Slot], T_NAV_TWR_u16HashWaypoint(T_NAV_pGetWaypoint(u16Slot)));
  }
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), 5);
  EXPECT_EQ(T_NAV_TWR_nGetMaxUsedWaypointIndex(), 2999);
  WAYPOINT group = waypoint("G", 0, 0, WPT_STATUS_GROUP_HEADER);
  EXPECT_EQ(T_NAV_nAddWaypoint(&group, FALSE), NAV_ID_NONE);
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), 5);
}

TEST_F(NavOps, AddGivesAnEmptyNameTheDefaultAndPublishesTheSlotWhenAsked) {
  WAYPOINT wp = waypoint("", 1, 1);
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(TRUE);
  const U16 u16Slot = T_NAV_nAddWaypoint(&wp, FALSE);
  EXPECT_STREQ(T_NAV_pGetWaypoint(u16Slot)->sName, "WP001");
  EXPECT_EQ(fetchU32(FCID_CLWC), u16Slot);
  const U16 u16Imported = T_NAV_nAddWaypoint(&wp, TRUE);  // imports keep what they carry
  EXPECT_STREQ(T_NAV_pGetWaypoint(u16Imported)->sName, "");
}

TEST_F(NavOps, ManOverboardFitsWhereTheMarginRefusesAnOrdinaryWaypoint) {
  // Shared 0..1000, not shared 1010..2998: the separator is 1005, six slots of margin are
  // not left on the shared side, and the sides are too far apart to compact.
  for (U16 n = 0; n <= 1000; ++n) place(n, waypoint("S", n, 0));
  for (U16 n = 1010; n <= 2998; ++n) place(n, locked("L", n, 0));
  settle();
  const WAYPOINT ordinary = waypoint("X", 0, 0);
  EXPECT_EQ(T_NAV_nAddWaypoint(&ordinary, FALSE), NAV_ID_NONE);
  const WAYPOINT mob = waypoint("MOB", 0, 0, WPT_STATUS_MOB);
  EXPECT_EQ(T_NAV_nAddWaypoint(&mob, FALSE), 1001);
}

TEST_F(NavOps, SharedAddsGoOnPastHalfTheTableWhenTheOtherSideIsEmpty) {
  // Adds do not move the separator: once the shared side reaches it, the bounds are
  // recomputed and the separator moves into the empty not-shared side.
  T_NAV_TWR_vSetMultiWaypointFlag(TRUE);
  const WAYPOINT wp = waypoint("S", 0, 0);
  for (int n = 0; n < 2000; ++n) ASSERT_EQ(T_NAV_nAddWaypoint(&wp, TRUE), n);
  S32 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetWaypointBounds(&nMaxShare, &nMinLock, &nSeparator);
  EXPECT_GT(nSeparator, 2000);
}

TEST_F(NavOps, SavingMakesTemporaryPointsStoredAndKeepsManOverboard) {
  const struct {
    U8 u8In, u8Out;
  } cases[] = {{WPT_STATUS_TEMPORARY, WPT_STATUS_WAYPOINT}, {WPT_STATUS_MOB, WPT_STATUS_MOB}};
  U16 u16Slot = 40;
  for (const auto& c : cases) {
    WAYPOINT wp = waypoint("T", 1, 2, c.u8In);
    wp.bHide = 1;
    T_NAV_vSaveWaypoint(u16Slot, &wp, FALSE, FALSE);
    EXPECT_EQ(T_NAV_pGetWaypoint(u16Slot)->u8Status, c.u8Out);
    EXPECT_EQ(T_NAV_pGetWaypoint(u16Slot)->bHide, 1);
    EXPECT_EQ(readFile(slotPath(u16Slot))[8] & 0x3F, c.u8Out);
    ++u16Slot;
  }
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), 2);
  EXPECT_EQ(T_NAV_TWR_nGetMaxUsedWaypointIndex(), 42);
}

TEST_F(NavOps, DeletingLowersTheHighestSlotOneStepAndTellsStoredFromOthers) {
  const WAYPOINT a = waypoint("A", 1, 1);
  const WAYPOINT t = waypoint("T", 2, 2, WPT_STATUS_TEMPORARY);
  const U16 u16A = T_NAV_nAddWaypoint(&a, FALSE);
  const U16 u16T = T_NAV_nAddWaypoint(&t, FALSE);
  T_NAV_vSaveWaypoint(9, &a, FALSE, FALSE);
  ASSERT_EQ(T_NAV_TWR_nGetMaxUsedWaypointIndex(), 10);

  EXPECT_TRUE(T_NAV_bDeleteWaypoint(9, FALSE));
  EXPECT_FALSE(exists(slotPath(9)));
  EXPECT_EQ(T_NAV_TWR_nGetMaxUsedWaypointIndex(), 9);  // slots 2..8 are free, yet one step only
  EXPECT_EQ(T_NAV_TWR_pu16GetWaypointsHash()[9], 0);
  EXPECT_FALSE(T_NAV_bDeleteWaypoint(9, FALSE));        // now free
  EXPECT_FALSE(T_NAV_bDeleteWaypoint(NAV_ID_NONE, FALSE));
  EXPECT_FALSE(T_NAV_bDeleteWaypoint(u16T, FALSE));     // a temporary one is cleared all the same
  EXPECT_EQ(T_NAV_pGetWaypoint(u16T)->u8Status, WPT_STATUS_FREE);
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), 1);
  EXPECT_TRUE(T_NAV_bWaypointsExist());
  EXPECT_TRUE(T_NAV_bDeleteWaypoint(u16A, FALSE));
  EXPECT_FALSE(T_NAV_bWaypointsExist());
}

TEST_F(NavOps, TemporaryPointsArePromotedOrFreedOnlyWhileTemporary) {
  const WAYPOINT t = waypoint("T", 2, 2, WPT_STATUS_TEMPORARY);
  const WAYPOINT a = waypoint("A", 1, 1);
  const U16 u16T = T_NAV_nAddWaypoint(&t, FALSE);
  const U16 u16A = T_NAV_nAddWaypoint(&a, FALSE);
  EXPECT_FALSE(T_NAV_bDeleteTemporaryWaypoint(u16A));
  T_NAV_vMakeWaypointPermanent(u16T);
  EXPECT_EQ(T_NAV_pGetWaypoint(u16T)->u8Status, WPT_STATUS_WAYPOINT);
  EXPECT_TRUE(exists(slotPath(u16T)));
  EXPECT_FALSE(T_NAV_bDeleteTemporaryWaypoint(u16T));

  const U16 u16T2 = T_NAV_nAddWaypoint(&t, FALSE);
  EXPECT_TRUE(T_NAV_bClearTemporaryWaypoint(u16T2));
  const WAYPOINT zero = {};
  EXPECT_EQ(std::memcmp(T_NAV_pGetWaypoint(u16T2), &zero, sizeof zero), 0);
  EXPECT_EQ(T_NAV_TWR_nGetWaypointsUsed(), 2);
}

TEST_F(NavOps, NearestWaypointWrapsTheMeridianAndKeepsTheLowerSlotOnTies) {
  place(0, waypoint("FAR", 0, 0));
  place(1, waypoint("E1", NV_MM_MAX_X - 100, 500));
  place(2, waypoint("E2", NV_MM_MAX_X - 100, 500));     // same distance as 1
  place(3, waypoint("W", -NV_MM_MAX_X + 50, 560));      // 110 m away across the meridian
  settle();
  const POINT pt = {NV_MM_MAX_X, 500};
  EXPECT_EQ(T_NAV_nFindNearbyWaypoint(pt, 200, 10), 1);
  EXPECT_EQ(T_NAV_nFindNearbyWaypoint(pt, 80, 80), 3);  // only the wrapped one is within 80
  EXPECT_EQ(T_NAV_nFindNearbyWaypoint({1000, 1000}, 10, 10), NAV_ID_NONE);
  EXPECT_EQ(T_NAV_nFindWaypointAtPosition(NV_MM_MAX_X - 100, 500, FALSE), 1);
  EXPECT_EQ(T_NAV_nFindWaypointAtPosition(1, 1, FALSE), NAV_ID_NONE);
}

TEST_F(NavOps, WideLanguagesGetTheirNameFormBoundToTheField) {
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_KOREAN, 2);
  U_WSTRING_vUpdateCurrentLanguage();
  // Six wide units fill the field: the marker takes the first and the last unit is dropped.
  WAYPOINT wp = waypoint("", 1, 1);
  const char acWide[12] = {0, 'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0, 'F'};
  std::memcpy(wp.sName, acWide, 12);
  const U16 u16Slot = T_NAV_nAddWaypoint(&wp, FALSE);
  const char acExpected[12] = {'\xFD', '\xFF', 0, 'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E'};
  EXPECT_EQ(std::memcmp(T_NAV_pGetWaypoint(u16Slot)->sName, acExpected, 12), 0);
  // A name that already carries the marker is left alone.
  std::memcpy(wp.sName, acExpected, 12);
  EXPECT_EQ(std::memcmp(T_NAV_pGetWaypoint(T_NAV_nAddWaypoint(&wp, FALSE))->sName, acExpected, 12), 0);
}

TEST_F(NavOps, ComparisonsIgnoreStatusBitsAndRouteUseCountsOnlyListedPoints) {
  WAYPOINT a = waypoint("SAME", 1, 2);
  WAYPOINT b = a;
  b.u8Status = WPT_STATUS_MOB;
  b.bHide = 1;
  b.bWpNotShared = 1;
  b.sName[6] = 'x';  // after the terminator: not part of the text
  EXPECT_TRUE(T_NAV_bWaypointCompare(&a, &b));
  b.u16Depth++;
  EXPECT_FALSE(T_NAV_bWaypointCompare(&a, &b));

  ROUTE r = route("R", {4, 7});
  r.anWaypoint[2] = 9;  // beyond the count
  EXPECT_TRUE(T_NAV_bWaypointUsedInRoute(7, &r));
  EXPECT_FALSE(T_NAV_bWaypointUsedInRoute(9, &r));
  EXPECT_FALSE(T_NAV_bWaypointUsedInSavedRoute(7));
  T_NAV_bSaveRoute(3, &r, FALSE);
  EXPECT_TRUE(T_NAV_bWaypointUsedInSavedRoute(7));

  place(4, a);
  place(8, a);
  settle();
  EXPECT_FALSE(T_NAV_bHasSameContentLinkInTargetRoute(0x8800 + 3, 8));  // route 3 ends at free slot 7
  place(7, a);
  EXPECT_TRUE(T_NAV_bHasSameContentLinkInTargetRoute(0x8800 + 3, 8));
  EXPECT_FALSE(T_NAV_bHasSameContentLinkInTargetRoute(0x8000 + 3, 8));  // a track id
}

TEST_F(NavOps, WaypointCounterFollowsNumberedNamesWithinTheModelLimit) {
  place(5, waypoint("WP042", 0, 0));
  place(6, waypoint("IC1234567", 0, 0));  // above 9999 counts as 1
  settle();
  H_DATABASE_bUpdateEverythingS32(FCID_SWID, 10, 2, D_UNKNOWN, nullptr, 0xFFFFFFFF);
  T_NAV_vUpdateWaypointCounter(5);
  EXPECT_EQ(fetchU32(FCID_SWID), 42u);
  T_NAV_vUpdateWaypointCounter(6);
  EXPECT_EQ(fetchU32(FCID_SWID), 42u);
  T_NAV_vCancelWaypointCounterIncrease();
  EXPECT_EQ(fetchU32(FCID_SWID), 41u);
}

}  // namespace
