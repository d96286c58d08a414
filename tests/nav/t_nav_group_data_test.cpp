// Group engine: group slots and their allocator, the tree's links, the garbage collection,
// the start-up (root found, flat store upgraded) and the queries; a random store that must
// survive a collection and a restart.
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "nav/t_nav_group_data.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_group.h"
#include "nav/t_nav_twr_partition.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_track.h"
#include "nav/t_nav_twr_waypoint.h"
#include "nav/u_nav_track.h"
#include "nav/nav_store_edit.h"
#include "nav_store_fixture.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/version.h"

namespace {

constexpr U16 NONE = 0xFFFF;

class Groups : public NavStore {
 protected:
  void SetUp() override {
    NavStore::SetUp();
    T_NAV_vInitTracksWaypointsRoutes();  // a fresh unit: the root is built
    root = T_NAV_GROUP_DATA_nGetRootGroup();
  }

  static U16 addWaypoint(const char* pcName, bool bLocked = false, S32 x = 0) {
    WAYPOINT wp = waypoint(pcName, x, 100);
    wp.bWpNotShared = bLocked ? 1 : 0;
    return T_NAV_nAddWaypoint(&wp, FALSE);
  }

  static GROUP_HEADER header(U16 u16Id) {
    GROUP_HEADER h = {};
    if (T_NAV_pGetGroupSlot(u16Id) != nullptr) std::memcpy(&h, T_NAV_pGetGroupSlot(u16Id), sizeof h);
    return h;
  }

  static GROUP_BODY body(U16 u16Id) {
    GROUP_BODY b = {};
    if (T_NAV_pGetGroupSlot(u16Id) != nullptr) std::memcpy(&b, T_NAV_pGetGroupSlot(u16Id), sizeof b);
    return b;
  }

  // The bodies of a chain from its first link, up to 0xFFFF or (bStopAtLocked) 0xCFFF.
  static std::vector<U16> chain(U16 u16First, bool bStopAtLocked = true) {
    std::vector<U16> v;
    for (U16 u16Link = u16First; u16Link != NONE && !(bStopAtLocked && u16Link == 0xCFFF && !v.empty());) {
      if (v.size() > 3000 || T_NAV_pGetGroupSlot(u16Link) == nullptr) break;
      v.push_back(u16Link);
      u16Link = body(u16Link).u16NextIndex;
    }
    return v;
  }

  static std::vector<U16> members(const std::vector<U16>& bodies) {
    std::vector<U16> v;
    for (U16 u16Body : bodies) {
      for (U16 u16Cell : body(u16Body).u16Item) {
        if (u16Cell != NONE) v.push_back(u16Cell);
      }
    }
    return v;
  }

  // Members of a group (for the root: its shared chain).
  static std::vector<U16> membersOf(U16 u16Group) { return members(chain(header(u16Group).u16FirstBodyIndex)); }
  static std::vector<U16> lockedMembersOfRoot() { return members(chain(0xCFFF, false)); }

  static U16 newGroup(const char* pcName, U16 u16Parent, bool bLocked = false, bool bHide = false) {
    GROUP_HEADER h = {};
    h.u8Status = WPT_STATUS_GROUP_HEADER;
    h.bWpNotShared = bLocked ? 1 : 0;
    h.bHide = bHide ? 1 : 0;
    h.u8Icon = 3;
    h.u32DateTime = 1700000000;
    h.u16ParentIndex = NONE;
    h.u16FirstBodyIndex = NONE;
    std::strncpy(h.sName, pcName, sizeof h.sName - 1);
    const U16 u16Id = T_NAV_GROUP_DATA_nNewGroup(&h);
    if (u16Id != NONE && u16Parent != NONE) {
      EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Parent, u16Id));
    }
    return u16Id;
  }

  static U16 newRoute(const char* pcName, std::initializer_list<U16> points, bool bLocked = false) {
    ROUTE r = {};
    r.u32DateTime = 1700000000;
    r.bRtNotShared = bLocked ? 1 : 0;
    std::strncpy(r.sName, pcName, sizeof r.sName - 1);
    const U16 u16Index = T_NAV_nAddRoute(&r);
    if (u16Index == NONE) return NONE;
    for (U16 p : points) T_NAV_GROUP_DATA_bRouteAddLink(0x8800 + u16Index, p);
    return 0x8800 + u16Index;
  }

  static void collect() { T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup()); }
  static void restart() { T_NAV_vInitTracksWaypointsRoutes(); }

  static U8 status(U16 u16Slot) { return T_NAV_pGetWaypoint(u16Slot)->u8Status; }

  U16 root = NONE;
};

// ---- Slots.

TEST_F(Groups, AFreshUnitBuildsTheRootInSlotsZeroOneAnd2999) {
  EXPECT_EQ(root, 0xC000);
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), 0xC000);
  U32 u32Default = 0;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SNDG, &u32Default, nullptr, nullptr));
  EXPECT_EQ(u32Default, 0xC000u);
  const GROUP_HEADER h = header(0xC000);
  EXPECT_EQ(h.u8Status, WPT_STATUS_GROUP_HEADER);
  EXPECT_EQ(h.u16ParentIndex, NONE);
  EXPECT_EQ(h.u8Icon, 1);
  EXPECT_STREQ(std::string(h.sName, 4).c_str(), "Home");
  EXPECT_EQ(h.u16FirstBodyIndex, 0xC001);
  EXPECT_EQ(body(0xC001).u16NextIndex, 0xCFFF);
  EXPECT_EQ(*reinterpret_cast<const U8*>(T_NAV_pGetWaypoint(2999)), 145);  // locked body
  EXPECT_EQ(body(0xCFFF).u16NextIndex, NONE);
  // On flash: the header, the shared body and the locked body.
  EXPECT_EQ(readFile("/usr/tessil/wpts/2999").size(), 36u);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsGroupNavDataIntegral(root));
}

// The slot table emptied: the tables are module state, and an earlier test of the binary may
// have left items in them.
class EmptySlots : public NavStore {
 protected:
  void SetUp() override {
    NavStore::SetUp();
    empty();
  }
  // These tests move the partition bounds by hand: the next test must not inherit them.
  void TearDown() override {
    T_NAV_TWR_bDisableShareLockSeperator(FALSE);
    empty();
  }
  static void empty() {
    for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) ClearWaypointEntry(i);
    T_NAV_TWR_vHashWaypoints();
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
  }
};

TEST_F(EmptySlots, AllocatorOnAnEmptyTable) {
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  L_MUTEX_LockWait(RES_NAV_DATA);
  EXPECT_EQ(T_NAV_nAllocGroupSlot(FALSE), 0xC000);
  EXPECT_EQ(T_NAV_nAllocGroupSlot(FALSE), 0xC001);
  EXPECT_EQ(T_NAV_nAllocGroupSlot(TRUE), 0xCBB7);
  L_MUTEX_Unlock(RES_NAV_DATA);
  // 0xCFFF and 0xCBB7 both name slot 2999; ids past the table name nothing.
  EXPECT_EQ(T_NAV_pGetGroupSlot(0xCFFF), T_NAV_pGetGroupSlot(0xCBB7));
  EXPECT_NE(T_NAV_pGetGroupSlot(0xCFFF), nullptr);
  for (U16 u16Bad : {0xCBB8, 0xCFFE, 0xD000, 0x0000, 0x8800}) EXPECT_EQ(T_NAV_pGetGroupSlot(u16Bad), nullptr) << u16Bad;
  // A claimed slot is visible but cannot be written back as claimed.
  GROUP_SLOT claimed = *T_NAV_pGetGroupSlot(0xC000);
  EXPECT_EQ(claimed.header.u8Status, WPT_STATUS_GROUP_CLAIMED);
  EXPECT_FALSE(T_NAV_bSetGroupSlot(0xC000, &claimed));
}

TEST_F(EmptySlots, SlotWriterRefusesBadIdsAndSelfLinks) {
  T_NAV_NVRAM_vInit();
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  L_MUTEX_LockWait(RES_NAV_DATA);
  const U16 u16Id = T_NAV_nAllocGroupSlot(FALSE);
  T_NAV_nAllocGroupSlot(TRUE);
  L_MUTEX_Unlock(RES_NAV_DATA);
  GROUP_SLOT s = {};
  s.body.u8Status = WPT_STATUS_GROUP_BODY;
  for (U16& c : s.body.u16Item) c = NONE;
  s.body.u16NextIndex = u16Id;
  EXPECT_FALSE(T_NAV_bSetGroupSlot(u16Id, &s));  // linked to itself
  s.body.u16NextIndex = 0xCFFF;
  EXPECT_TRUE(T_NAV_bSetGroupSlot(0xCFFF, &s));  // the root's locked body may end in 0xCFFF
  s.body.u16NextIndex = NONE;
  EXPECT_FALSE(T_NAV_bSetGroupSlot(0xD000, &s));
  EXPECT_FALSE(T_NAV_bSetGroupSlot(0x0005, &s));
  EXPECT_TRUE(T_NAV_bSetGroupSlot(u16Id, &s));
  EXPECT_TRUE(exists("/usr/tessil/wpts/0"));
  // Freeing: a waypoint slot stays, a group slot goes with its file.
  PutWaypoint(7, waypoint("KEEP", 1, 1));
  L_MUTEX_LockWait(RES_NAV_DATA);
  T_NAV_vFreeGroupSlot(7);
  T_NAV_vFreeGroupSlot(u16Id);
  L_MUTEX_Unlock(RES_NAV_DATA);
  EXPECT_EQ(T_NAV_pGetWaypoint(7)->u8Status, WPT_STATUS_WAYPOINT);
  EXPECT_EQ(T_NAV_pGetWaypoint(0)->u8Status, WPT_STATUS_FREE);
  EXPECT_FALSE(exists("/usr/tessil/wpts/0"));
}

TEST_F(EmptySlots, AllocatorAndRoomTestStopAtTheSeparator) {
  // Shared slots filled up to the one below the separator.
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  S32 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetWaypointBounds(&nMaxShare, &nMinLock, &nSeparator);
  ASSERT_EQ(nSeparator, 1499);
  for (U16 i = 0; i < nSeparator; ++i) PutWaypoint(i, waypoint("W", i, 0));
  T_NAV_TWR_vSetWaypointBounds(nSeparator - 1, nMinLock, nSeparator);
  L_MUTEX_LockWait(RES_NAV_DATA);
  EXPECT_EQ(T_NAV_nAllocGroupSlot(FALSE), NONE);
  L_MUTEX_Unlock(RES_NAV_DATA);
  // Room for a shared waypoint: none when the lowest free slot is six below the separator.
  ClearWaypointEntry(static_cast<U16>(nSeparator - 6));
  EXPECT_FALSE(T_NAV_vRoomForWptOrGroup(FALSE));
  ClearWaypointEntry(static_cast<U16>(nSeparator - 7));
  EXPECT_TRUE(T_NAV_vRoomForWptOrGroup(FALSE));
  EXPECT_TRUE(T_NAV_vRoomForWptOrGroup(TRUE));
  // A locked claim still finds room.
  L_MUTEX_LockWait(RES_NAV_DATA);
  EXPECT_EQ(T_NAV_nAllocGroupSlot(TRUE), 0xCBB7);
  L_MUTEX_Unlock(RES_NAV_DATA);
  // With the separator off a shared claim never takes slot 0.
  ClearWaypointEntry(0);
  T_NAV_TWR_bDisableShareLockSeperator(TRUE);
  L_MUTEX_LockWait(RES_NAV_DATA);
  EXPECT_EQ(T_NAV_nAllocGroupSlot(FALSE), NONE);
  L_MUTEX_Unlock(RES_NAV_DATA);
}

TEST_F(Groups, RegionBitsOfIds) {
  const U16 u16Shared = addWaypoint("S");
  const U16 u16Locked = addWaypoint("L", true);
  const U16 u16Group = newGroup("LG", root, true);
  const U16 u16Route = newRoute("LR", {}, true);
  struct {
    U16 u16Id;
    BOOLEAN bLocked;
  } const cases[] = {{u16Shared, FALSE}, {u16Locked, TRUE}, {u16Group, TRUE}, {u16Route, TRUE},
                     {static_cast<U16>(0x8000 | 64), FALSE}, {0xCFFF, FALSE}, {NONE, FALSE}};
  for (const auto& c : cases) EXPECT_EQ(T_NAV_bIsNotSharedLink(c.u16Id), c.bLocked) << std::hex << c.u16Id;
}

// ---- Links.

TEST_F(Groups, LinkingRefusesTheRootDuplicatesAndDeadItems) {
  const U16 u16Group = newGroup("G", root);
  EXPECT_EQ(header(u16Group).u16ParentIndex, root);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bAddLink(u16Group, root));
  const U16 u16Wp = addWaypoint("A");
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Wp));
  const GROUP_BODY before = body(header(u16Group).u16FirstBodyIndex);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Wp));
  EXPECT_EQ(std::memcmp(&before, T_NAV_pGetGroupSlot(header(u16Group).u16FirstBodyIndex), 28), 0);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bAddLink(u16Group, 2500));  // a free slot
  // Mixed regions are never linked: a locked waypoint stays out of a shared group.
  const U16 u16Locked = addWaypoint("L", true);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, u16Locked));
  EXPECT_EQ(membersOf(u16Group), std::vector<U16>{u16Wp});
}

TEST_F(Groups, LockedItemsOfTheRootLiveInTheChainFromSlot2999) {
  const U16 u16Locked = addWaypoint("L", true);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(root, u16Locked));
  EXPECT_EQ(body(0xCFFF).u16Item[0], u16Locked);
  EXPECT_TRUE(membersOf(root).empty());
  EXPECT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(root, u16Locked));
  EXPECT_TRUE(lockedMembersOfRoot().empty());
  EXPECT_EQ(status(2999), WPT_STATUS_GROUP_BODY);  // the locked body stays
}

TEST_F(Groups, AThirteenthMemberOpensABodyAndLeavingFreesIt) {
  const U16 u16Group = newGroup("G", root);
  std::vector<U16> wps;
  for (int i = 0; i < 13; ++i) {
    char ac[8];
    std::snprintf(ac, sizeof ac, "W%02d", i);
    wps.push_back(addWaypoint(ac, false, i));
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Group, wps.back()));
  }
  const std::vector<U16> bodies = chain(header(u16Group).u16FirstBodyIndex);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(members(bodies), wps);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(u16Group, wps[12]));
  EXPECT_EQ(chain(header(u16Group).u16FirstBodyIndex).size(), 1u);
  EXPECT_EQ(status(bodies[1] & 0x3FFF), WPT_STATUS_FREE);
  // The root's shared body that ends in 0xCFFF stays when it empties.
  const U16 u16Wp = addWaypoint("R");
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root, u16Wp));
  EXPECT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(root, u16Wp));
  EXPECT_EQ(header(root).u16FirstBodyIndex, 0xC001);
  EXPECT_EQ(body(0xC001).u16NextIndex, 0xCFFF);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRemoveLink(root, u16Wp));
}

TEST_F(Groups, BulkAddFillsTheRootsSharedChainAndKeepsItsLink) {
  std::vector<U16> list;
  for (int i = 0; i < 24; ++i) list.push_back(addWaypoint(("B" + std::to_string(i)).c_str(), false, i));
  std::vector<U16> copy = list;
  copy.push_back(list[0]);  // already there once the first is placed: placed once
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLinks(root, list.data(), static_cast<U16>(list.size())));
  const std::vector<U16> bodies = chain(header(root).u16FirstBodyIndex);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(body(bodies[1]).u16NextIndex, 0xCFFF);
  EXPECT_EQ(members(bodies), list);
  // Entries already members come back blanked.
  U16 again[2] = {list[3], list[7]};
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLinks(root, again, 2));
  EXPECT_EQ(again[0], NONE);
  EXPECT_EQ(again[1], NONE);
  EXPECT_EQ(members(chain(header(root).u16FirstBodyIndex)).size(), 24u);
}

TEST_F(Groups, RoutePoints) {
  const U16 a = addWaypoint("A", false, 1), b = addWaypoint("B", false, 2);
  const U16 u16Route = newRoute("R", {});
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Route, a));
  EXPECT_FALSE(T_NAV_GROUP_DATA_bAddLink(u16Route, a));  // the same point twice in a row
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Route, b));
  EXPECT_TRUE(T_NAV_GROUP_DATA_bAddLink(u16Route, a));
  EXPECT_FALSE(T_NAV_GROUP_DATA_bAddLink(u16Route, root));  // not a waypoint
  const ROUTE* pRoute = T_NAV_pGetRoute(u16Route - 0x8800);
  EXPECT_EQ(pRoute->nCount, 3u);
  while (pRoute->nCount < 50) T_NAV_GROUP_DATA_bAddLink(u16Route, pRoute->nCount % 2 ? b : a);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bAddLink(u16Route, pRoute->anWaypoint[48]));  // full
  // Removing moves the later points down.
  EXPECT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(u16Route, b));
  EXPECT_EQ(pRoute->nCount, 49u);
  EXPECT_EQ(pRoute->anWaypoint[1], a);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRouteRemoveLink(u16Route, 2900));
}

TEST_F(Groups, ValidItems) {
  const U16 u16Unit = T_NAV_GROUP_DATA_u16Getu7UnitID();
  const U16 u16Other = u16Unit == 64 ? 128 : 64;
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsValidGroupNavData(static_cast<U16>(0x8000 | u16Other | 3)));  // another unit's
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsValidGroupNavData(static_cast<U16>(0x8000 | u16Unit | 3)));  // no such track
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsValidGroupNavData(root));
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsValidGroupNavData(addWaypoint("A")));
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsValidGroupNavData(2000));
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsValidGroupNavData(0x8800 + 9));
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsValidGroupNavData(NONE));
}

TEST_F(Groups, DeletingAGroupFreesItsHeadersBelowAndLeavesTheRest) {
  const U16 g = newGroup("G", root), h = newGroup("H", g);
  const U16 a = addWaypoint("A");
  T_NAV_GROUP_DATA_bAddLink(h, a);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bDeleteGroup(g));
  EXPECT_EQ(T_NAV_pGetGroupSlot(g), nullptr);
  EXPECT_EQ(T_NAV_pGetGroupSlot(h), nullptr);
  EXPECT_EQ(status(a), WPT_STATUS_WAYPOINT);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bDeleteGroup(g));
  // The root's link to the gone group: every occurrence goes, and the result is FALSE.
  EXPECT_FALSE(T_NAV_GROUP_DATA_bRemoveLink(root, g));
  EXPECT_TRUE(membersOf(root).empty());
}

TEST_F(Groups, UnitIdRewriteReachesTracksInSubgroups) {
  const U16 u16Unit = T_NAV_GROUP_DATA_u16Getu7UnitID();
  const U16 g = newGroup("G", root);
  const U16 u16Track = static_cast<U16>(0x8000 | u16Unit | 4);
  // Linked by hand: no such track record exists here.
  U16 list[1] = {u16Track};
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLinks(g, list, 1));
  const U16 u16New = u16Unit == 1984 ? 64 : 1984;
  EXPECT_TRUE(T_NAV_GROUP_DATA_bChangeu7UnitID(u16New));
  EXPECT_EQ(membersOf(g), std::vector<U16>{static_cast<U16>(0x8000 | u16New | 4)});
  U32 u32Stored = 0;
  H_DATABASE_bFetchU32(FCID_SUID, &u32Stored, nullptr, nullptr);
  EXPECT_EQ(u32Stored, u16New);
}

// ---- Garbage collection.

TEST_F(Groups, CollectionDeletesWhatNoGroupReaches) {
  const U16 g = newGroup("G", root);
  const U16 a = addWaypoint("A", false, 1);
  WAYPOINT temp = waypoint("T", 5, 5, WPT_STATUS_TEMPORARY);
  const U16 t = T_NAV_nAddWaypoint(&temp, FALSE);
  T_NAV_GROUP_DATA_bAddLink(g, a);
  collect();
  EXPECT_EQ(status(a), WPT_STATUS_WAYPOINT);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(root, g));
  collect();
  EXPECT_EQ(status(a), WPT_STATUS_FREE);
  EXPECT_FALSE(exists("/usr/tessil/wpts/" + std::to_string(a)));
  EXPECT_EQ(T_NAV_pGetGroupSlot(g), nullptr);
  EXPECT_FALSE(exists("/usr/tessil/wpts/" + std::to_string(g & 0x3FFF)));
  EXPECT_EQ(status(t), WPT_STATUS_TEMPORARY);
  EXPECT_EQ(status(0), WPT_STATUS_GROUP_HEADER);
  EXPECT_EQ(status(2999), WPT_STATUS_GROUP_BODY);
}

// Compaction moves not-shared items to the top of their tables: the groups that hold them
// must follow, or the next collection deletes them as unreached.
TEST_F(Groups, CompactionCarriesGroupMembersToTheirNewPlaces) {
  const U16 g = newGroup("G", root, true);
  // A not-shared waypoint and route in G, with the shared sides grown right up to them.
  WAYPOINT wp = waypoint("L", 110, 0);
  wp.bWpNotShared = 1;
  PutWaypoint(110, wp);
  T_NAV_NVRAM_vSaveWaypoint(&wp, 110, FALSE);
  for (U16 n = 2; n <= 101; ++n) {
    if (status(n) != WPT_STATUS_FREE) continue;
    PutWaypoint(n, waypoint("S", n, 0));
    T_NAV_NVRAM_vSaveWaypoint(T_NAV_pGetWaypoint(n), n, FALSE);
  }
  for (U16 r = 0; r <= 2; ++r) {
    ROUTE shared = {};
    shared.u32DateTime = 1700000000;
    T_NAV_bSaveRoute(r, &shared, FALSE);
  }
  ROUTE locked = {};
  locked.u32DateTime = 1700000000;
  locked.bRtNotShared = 1;
  locked.nCount = 1;
  locked.anWaypoint[0] = 110;
  T_NAV_bSaveRoute(4, &locked, FALSE);
  T_NAV_TWR_vHashWaypoints();
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, 110));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, 0x8804));

  T_NAV_TWR_vStatisticWaypointStore(FALSE);
  T_NAV_TWR_vStatisticRouteStore(FALSE);
  ASSERT_EQ(status(110), WPT_STATUS_FREE);
  U16 u16New = 2998;
  while (u16New > 2900 && !(status(u16New) == WPT_STATUS_WAYPOINT && T_NAV_pGetWaypoint(u16New)->pt.x == 110)) --u16New;
  ASSERT_GT(u16New, 2900);  // the waypoint went to the top of the table
  ASSERT_TRUE(T_NAV_pGetRoute(49)->bRtNotShared);
  const std::vector<U16> moved = {u16New, 0x8800 + 49};
  EXPECT_EQ(membersOf(g), moved);
  EXPECT_EQ(T_NAV_pGetRoute(49)->anWaypoint[0], u16New);

  collect();
  EXPECT_EQ(status(u16New), WPT_STATUS_WAYPOINT);
  EXPECT_EQ(T_NAV_pGetRoute(49)->nCount, 1u);
  restart();
  EXPECT_EQ(membersOf(g), moved);
  EXPECT_EQ(status(u16New), WPT_STATUS_WAYPOINT);
}

// A route given a copy of a point of the other region keeps the copy; the original stays
// while a group still holds it.
TEST_F(Groups, RouteConversionKeepsAReplacedPointThatAGroupHolds) {
  const U16 g = newGroup("G", root, true);
  const U16 held = addWaypoint("HELD", true, 1);
  const U16 loose = addWaypoint("LOOSE", true, 2);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, held));
  ROUTE r = {};
  r.u32DateTime = 1700000000;
  r.nCount = 2;
  r.anWaypoint[0] = held;
  r.anWaypoint[1] = loose;
  T_NAV_bSaveRoute(0, &r, FALSE);  // a shared route with two not-shared points
  T_NAV_TWR_vStatisticRouteStore(FALSE);
  const ROUTE* pRoute = T_NAV_pGetRoute(0);
  EXPECT_EQ(T_NAV_pGetWaypoint(pRoute->anWaypoint[0])->bWpNotShared, 0);
  EXPECT_EQ(T_NAV_pGetWaypoint(pRoute->anWaypoint[1])->bWpNotShared, 0);
  EXPECT_EQ(status(held), WPT_STATUS_WAYPOINT);
  EXPECT_EQ(status(loose), WPT_STATUS_FREE);
  EXPECT_EQ(membersOf(g), std::vector<U16>{held});
}

TEST_F(Groups, CollectionMergesByteEqualWaypointsIntoTheLowerSlot) {
  const U16 g1 = newGroup("G1", root), g2 = newGroup("G2", root);
  const U16 a = addWaypoint("SAME", false, 7);
  WAYPOINT same = *T_NAV_pGetWaypoint(a);
  const U16 b = T_NAV_nAddWaypoint(&same, TRUE);
  ASSERT_GT(b, a);
  // Linked by hand: the content check would refuse the twin in a group holding the first.
  U16 l1[1] = {a}, l2[1] = {b};
  T_NAV_GROUP_DATA_bAddLinks(g1, l1, 1);
  T_NAV_GROUP_DATA_bAddLinks(g2, l2, 1);
  const U16 r = newRoute("R", {b});
  T_NAV_GROUP_DATA_bAddLink(root, r);
  collect();
  EXPECT_EQ(status(b), WPT_STATUS_FREE);
  EXPECT_EQ(membersOf(g1), std::vector<U16>{a});
  EXPECT_EQ(membersOf(g2), std::vector<U16>{a});
  EXPECT_EQ(T_NAV_pGetRoute(r - 0x8800)->anWaypoint[0], a);
}

TEST_F(Groups, CollectionRepairsTwiceLinkedGroupsBrokenRoutesAndClaims) {
  const U16 g1 = newGroup("G1", root), g2 = newGroup("G2", root), x = newGroup("X", g1);
  U16 l[1] = {x};
  T_NAV_GROUP_DATA_bAddLinks(g2, l, 1);
  const U16 p = addWaypoint("P", false, 1), q = addWaypoint("Q", false, 2);
  const U16 r = newRoute("R", {p, q});
  T_NAV_GROUP_DATA_bAddLink(x, r);
  L_MUTEX_LockWait(RES_NAV_DATA);
  const U16 u16Claim = T_NAV_nAllocGroupSlot(FALSE);
  L_MUTEX_Unlock(RES_NAV_DATA);
  const U16 u16Other = static_cast<U16>(0x8000 | (T_NAV_GROUP_DATA_u16Getu7UnitID() == 64 ? 128 : 64) | 2);
  U16 lt[1] = {u16Other};
  T_NAV_GROUP_DATA_bAddLinks(g2, lt, 1);
  collect();
  // The first link in visiting order stays (G1 comes first in the root).
  EXPECT_EQ(membersOf(g1), std::vector<U16>{x});
  EXPECT_EQ(membersOf(g2), std::vector<U16>{u16Other});
  EXPECT_EQ(T_NAV_pGetGroupSlot(u16Claim), nullptr);
  // A point of the route is freed behind the engine's back: the route leaves its group at the
  // next collection and goes at the one after.
  T_NAV_bDeleteWaypoint(q, FALSE);
  collect();
  EXPECT_TRUE(membersOf(x).empty());
  EXPECT_NE(T_NAV_pGetRoute(r - 0x8800)->u32DateTime, 0u);
  collect();
  EXPECT_EQ(T_NAV_pGetRoute(r - 0x8800)->u32DateTime, 0u);
  EXPECT_EQ(status(p), WPT_STATUS_FREE);
  EXPECT_EQ(membersOf(g2), std::vector<U16>{u16Other});
}

TEST_F(Groups, CollectionCutsAChainLoopAndKeepsWhatItHeld) {
  const U16 g = newGroup("G", root);
  std::vector<U16> wps;
  for (int i = 0; i < 30; ++i) {
    wps.push_back(addWaypoint(("L" + std::to_string(i)).c_str(), false, i));
    T_NAV_GROUP_DATA_bAddLink(g, wps.back());
  }
  const std::vector<U16> bodies = chain(header(g).u16FirstBodyIndex);
  ASSERT_EQ(bodies.size(), 3u);
  // The last body links back to the first (written past the slot writer's checks).
  EditGroupSlot(bodies[2], [&](GROUP_SLOT& s) { s.body.u16NextIndex = bodies[0]; });
  collect();
  EXPECT_EQ(body(bodies[2]).u16NextIndex, NONE);
  EXPECT_EQ(members(chain(header(g).u16FirstBodyIndex)), wps);
  for (U16 w : wps) EXPECT_EQ(status(w), WPT_STATUS_WAYPOINT);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsGroupNavDataIntegral(root));
}

TEST_F(Groups, NoSweepWithoutAUsableRoot) {
  const U16 a = addWaypoint("A");  // in no group
  // The root's shared body linked to itself: the collection stops without sweeping.
  EditGroupSlot(0xC001, [](GROUP_SLOT& s) { s.body.u16NextIndex = 0xC001; });
  collect();
  EXPECT_EQ(status(a), WPT_STATUS_WAYPOINT);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsGroupNavDataIntegral(root));
  EditGroupSlot(0xC001, [](GROUP_SLOT& s) { s.body.u16NextIndex = 0xCFFF; });
  // A root id that names a header with a parent (as after an import overwrote the slot).
  EditGroupSlot(root, [](GROUP_SLOT& s) { s.header.u16ParentIndex = 0xC005; });
  collect();
  EXPECT_EQ(status(a), WPT_STATUS_WAYPOINT);
  EditGroupSlot(root, [](GROUP_SLOT& s) { s.header.u16ParentIndex = NONE; });
  collect();
  EXPECT_EQ(status(a), WPT_STATUS_FREE);
}

// ---- Start-up.

TEST_F(Groups, TheTreeSurvivesARestartWithTheLockedChain) {
  const U16 g = newGroup("G", root);
  const U16 a = addWaypoint("A");
  const U16 l = addWaypoint("L", true);
  T_NAV_GROUP_DATA_bAddLink(g, a);
  T_NAV_GROUP_DATA_bAddLink(root, l);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(g));
  restart();
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetRootGroup(), root);
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), g);
  EXPECT_EQ(membersOf(g), std::vector<U16>{a});
  EXPECT_EQ(lockedMembersOfRoot(), std::vector<U16>{l});
  EXPECT_EQ(status(l), WPT_STATUS_WAYPOINT);
  // A default group whose slot was freed falls back to the root.
  T_NAV_GROUP_DATA_bRemoveLink(root, g);
  collect();
  restart();
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetDefaultGroup(), root);
}

TEST_F(NavStore, TheRootIsFoundBehindWaypointsAndBodies) {
  // Waypoints in slots 0-3, a user group's body in 4, the root in 5.
  auto slotFile = [&](U16 u16Slot, const void* pRecord) {
    WAYPOINT w;
    std::memcpy(&w, pRecord, sizeof w);
    writeFile("/usr/tessil/wpts/" + std::to_string(u16Slot), itemFile(NAV_TYPE_SLOT, 3, u16Slot, w));
  };
  for (U16 i = 0; i < 4; ++i) {
    const WAYPOINT w = waypoint(("W" + std::to_string(i)).c_str(), i, i);
    slotFile(i, &w);
  }
  GROUP_BODY userBody = {};
  userBody.u8Status = WPT_STATUS_GROUP_BODY;
  userBody.u16NextIndex = NONE;
  for (U16& c : userBody.u16Item) c = NONE;
  userBody.u16Item[0] = 2;
  slotFile(4, &userBody);
  GROUP_HEADER rootHeader = {};
  rootHeader.u8Status = WPT_STATUS_GROUP_HEADER;
  rootHeader.u16ParentIndex = NONE;
  rootHeader.u16FirstBodyIndex = 0xC006;
  slotFile(5, &rootHeader);
  GROUP_BODY rootBody = userBody;
  rootBody.u16NextIndex = 0xCFFF;
  rootBody.u16Item[0] = 0xC007;
  rootBody.u16Item[1] = 0;
  slotFile(6, &rootBody);
  GROUP_HEADER user = rootHeader;
  user.u16ParentIndex = 0xC005;
  user.u16FirstBodyIndex = 0xC004;
  user.u32DateTime = 1;
  slotFile(7, &user);
  GROUP_BODY locked = userBody;
  locked.bWpNotShared = 1;
  locked.u16Item[0] = NONE;
  slotFile(2999, &locked);
  T_NAV_vInitTracksWaypointsRoutes();
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetRootGroup(), 0xC005);
  EXPECT_EQ(T_NAV_pGetWaypoint(0)->u8Status, WPT_STATUS_WAYPOINT);
  EXPECT_EQ(T_NAV_pGetWaypoint(2)->u8Status, WPT_STATUS_WAYPOINT);
  EXPECT_EQ(T_NAV_pGetWaypoint(1)->u8Status, WPT_STATUS_FREE);  // in no group
  EXPECT_EQ(T_NAV_pGetWaypoint(7)->u8Status, WPT_STATUS_GROUP_HEADER);
  EXPECT_EQ(T_NAV_pGetWaypoint(4)->u8Status, WPT_STATUS_GROUP_BODY);
}

TEST_F(NavStore, AFlatStoreIsLinkedIntoANewRoot) {
  for (U16 i = 0; i < 30; ++i) {
    const WAYPOINT w = waypoint(("S" + std::to_string(i)).c_str(), i, 0);
    writeFile("/usr/tessil/wpts/" + std::to_string(i), itemFile(NAV_TYPE_SLOT, 3, i, w));
  }
  for (U16 i = 0; i < 15; ++i) {
    WAYPOINT w = waypoint(("L" + std::to_string(i)).c_str(), i, 1);
    w.bWpNotShared = 1;
    const U16 u16Slot = 2998 - i;
    writeFile("/usr/tessil/wpts/" + std::to_string(u16Slot), itemFile(NAV_TYPE_SLOT, 3, u16Slot, w));
  }
  // A stray group body of an older store goes in the rebuild.
  GROUP_BODY stray = {};
  stray.u8Status = WPT_STATUS_GROUP_BODY;
  writeFile("/usr/tessil/wpts/40", itemFile(NAV_TYPE_SLOT, 3, 40, *reinterpret_cast<WAYPOINT*>(&stray)));
  T_NAV_vInitTracksWaypointsRoutes();
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  ASSERT_NE(T_NAV_pGetGroupSlot(u16Root), nullptr);
  std::vector<U16> shared, locked;
  U16 u16Link;
  GROUP_HEADER h;
  std::memcpy(&h, T_NAV_pGetGroupSlot(u16Root), sizeof h);
  int nSharedBodies = 0, nLockedBodies = 0;
  for (u16Link = h.u16FirstBodyIndex; u16Link != 0xCFFF; ++nSharedBodies) {
    const GROUP_BODY* p = &T_NAV_pGetGroupSlot(u16Link)->body;
    for (U16 c : p->u16Item)
      if (c != NONE) shared.push_back(c);
    u16Link = p->u16NextIndex;
    ASSERT_NE(u16Link, NONE);
  }
  for (u16Link = 0xCFFF; u16Link != NONE; ++nLockedBodies) {
    const GROUP_BODY* p = &T_NAV_pGetGroupSlot(u16Link)->body;
    for (U16 c : p->u16Item)
      if (c != NONE) locked.push_back(c);
    u16Link = p->u16NextIndex;
  }
  EXPECT_EQ(shared.size(), 30u);
  EXPECT_EQ(nSharedBodies, 3);
  EXPECT_EQ(locked.size(), 15u);
  EXPECT_EQ(nLockedBodies, 2);
  EXPECT_FALSE(exists("/usr/tessil/wpts/40"));
  U32 u32Flag = 0;
  EXPECT_TRUE(H_DATABASE_bFetchU32(FCID_CGRP, &u32Flag, nullptr, nullptr));
  EXPECT_EQ(u32Flag, 1u);
}

// A start whose settings lack the operating-time copy (a unit that lost power before its
// first settings save) takes the upgrade path. A store that already has its root keeps its
// groups there, at every such start; a waypoint that no group holds joins the root instead
// of being collected.
TEST_F(Groups, AStartWithoutTheGroupedMarkerKeepsAStoreThatHasItsRoot) {
  struct FlagReset {
    ~FlagReset() {
      H_DATABASE_bUpdateValueU32(FCID_SFVR, VERSION_u32Number, 2);
      H_DATABASE_bUpdateValueU32(FCID_SAGE, 600, 2);
      H_DATABASE_bUpdateValueU32(FCID_SAGS, 600, 2);
      VERSION_bDetectVersionChange();
    }
  } const flagReset;
  const U16 g = newGroup("G", root), sub = newGroup("S", g), lockedGroup = newGroup("L", root, true);
  const U16 a = addWaypoint("A", false, 1), b = addWaypoint("B", false, 2), c = addWaypoint("C", false, 3);
  const U16 d = addWaypoint("D", true, 4);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, a));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, b));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(sub, c));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(lockedGroup, d));
  const U16 r = newRoute("R", {a, b});
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, r));
  // An item file that no group names (left by a store written before groups).
  const U16 u16Loose = 1500;
  ASSERT_EQ(status(u16Loose), WPT_STATUS_FREE);
  writeFile("/usr/tessil/wpts/" + std::to_string(u16Loose),
            itemFile(NAV_TYPE_SLOT, 3, u16Loose, waypoint("LOOSE", 9, 9)));
  const std::vector<U16> rootMembers = membersOf(root);
  const std::vector<U16> groupMembers = membersOf(g);
  for (int nStart = 0; nStart < 2; ++nStart) {
    SCOPED_TRACE(nStart);
    H_DATABASE_vDeleteEntry(FCID_SAGS);
    VERSION_bDetectVersionChange();
    ASSERT_TRUE(VERSION_bIsUpgradingToGroupedWaypointManagement());
    restart();
    EXPECT_EQ(T_NAV_GROUP_DATA_nGetRootGroup(), root);
    EXPECT_EQ(header(g).u8Status, WPT_STATUS_GROUP_HEADER);
    EXPECT_EQ(membersOf(g), groupMembers);
    EXPECT_EQ(membersOf(sub), std::vector<U16>{c});
    EXPECT_EQ(membersOf(lockedGroup), std::vector<U16>{d});
    EXPECT_EQ(T_NAV_pGetRoute(r - 0x8800)->nCount, 2u);
    std::vector<U16> expected = rootMembers;
    expected.push_back(u16Loose);
    EXPECT_EQ(membersOf(root), expected);
    EXPECT_EQ(status(u16Loose), WPT_STATUS_WAYPOINT);
  }
}

TEST_F(NavStore, UnitIdFromSettingOrModelAndSerial) {
  struct {
    bool bStored;
    U32 u32Stored;
    U32 u32Expected;
  } const cases[] = {
      {true, 1984, 1984},
      {true, 2048, (((1ull << 32) | 6) % 31 + 1) * 64},  // too large: made again
      {true, 100, (((1ull << 32) | 6) % 31 + 1) * 64},   // not a multiple of 64
      {false, 0, (((1ull << 32) | 6) % 31 + 1) * 64},
  };
  for (const auto& c : cases) {
    H_DATABASE_vDeleteEntry(FCID_SUID);
    if (c.bStored) H_DATABASE_bUpdateValueU32(FCID_SUID, c.u32Stored, 2);
    H_DATABASE_bUpdateValueU32(FCID_SMDL, 1, 2);
    H_DATABASE_bUpdateValueU32(FCID_SENU, 6, 2);
    T_NAV_GROUP_DATA_vInitGroups();
    EXPECT_EQ(T_NAV_GROUP_DATA_u16Getu7UnitID(), c.u32Expected) << c.u32Stored;
    U32 u32 = 0;
    H_DATABASE_bFetchU32(FCID_SUID, &u32, nullptr, nullptr);
    EXPECT_EQ(u32, c.u32Expected);
  }
}

// ---- Queries.

TEST_F(Groups, MembershipThroughGroupsAndRoutes) {
  const U16 g = newGroup("G", root), hidden = newGroup("H", root, false, true);
  const U16 a = addWaypoint("A", false, 1), b = addWaypoint("B", false, 2), c = addWaypoint("C", false, 3);
  T_NAV_GROUP_DATA_bAddLink(g, a);
  T_NAV_GROUP_DATA_bAddLink(hidden, b);
  const U16 r = newRoute("R", {c});
  T_NAV_GROUP_DATA_bAddLink(g, r);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyGroup(a));
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyGroup(b));
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(b));
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyGroup(c));
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(c));
  ROUTE hiddenRoute = *T_NAV_pGetRoute(r - 0x8800);
  hiddenRoute.bHide = 1;
  T_NAV_TWR_vSetRouteEntry(r - 0x8800, &hiddenRoute);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(c));
  EXPECT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(g, a));
  EXPECT_FALSE(T_NAV_GROUP_DATA_bIsInAnyGroup(a));
}

TEST_F(Groups, ContentSearchStaysInTheGroupsOwnChain) {
  const U16 g = newGroup("G", root), sub = newGroup("S", g);
  const U16 a = addWaypoint("A", false, 1), b = addWaypoint("B", false, 2);
  T_NAV_GROUP_DATA_bAddLink(g, a);
  T_NAV_GROUP_DATA_bAddLink(sub, b);
  WAYPOINT probe = *T_NAV_pGetWaypoint(a);
  probe.bWpNotShared = 1;  // region bits are not compared
  EXPECT_EQ(T_NAV_u16FindInGroup(FIND_WAYPOINT_IN_GROUP, &probe, g), a);
  EXPECT_EQ(T_NAV_u16FindInGroup(FIND_WAYPOINT_IN_GROUP, T_NAV_pGetWaypoint(b), g), NONE);
  GROUP_HEADER h = header(sub);
  EXPECT_EQ(T_NAV_u16FindInGroup(FIND_GROUPHEADER_IN_GROUP, &h, g), sub);
  GROUP_HEADER hidden = h;
  hidden.bHide = 1;
  EXPECT_FALSE(T_NAV_bGroupCompare(&h, &hidden));
  EXPECT_EQ(T_NAV_u16FindInGroup(FIND_GROUPHEADER_IN_GROUP, &hidden, g), NONE);
  const U16 r = newRoute("R", {a});
  T_NAV_GROUP_DATA_bAddLink(g, r);
  EXPECT_EQ(T_NAV_u16FindInGroup(FIND_ROUTE_IN_GROUP, T_NAV_pGetRoute(r - 0x8800), g), r);
  EXPECT_TRUE(T_NAV_bFindRouteInGroup(T_NAV_pGetRoute(r - 0x8800), nullptr, g));
  // A group with the same content is refused as a second member.
  const U16 twin = newGroup("S", NONE);
  EXPECT_FALSE(T_NAV_GROUP_DATA_bAddLink(g, twin));
}

// ---- A random store: nested groups, links shared between groups, routes, tracks and some
// corrupt slots survive a collection and a restart with every reachable item kept.

struct Model {
  std::map<std::string, std::set<std::string>> groups;  // group name -> member names
  std::set<std::string> reachableWaypoints;
  std::set<std::string> unreachableWaypoints;
};

std::string nameOf(U16 u16Id) {
  if (u16Id < 3000) return std::string(T_NAV_pGetWaypoint(u16Id)->sName, strnlen(T_NAV_pGetWaypoint(u16Id)->sName, 12));
  if (u16Id >= 0x8800 && u16Id < 0x8800 + 50) {
    const ROUTE* p = T_NAV_pGetRoute(u16Id - 0x8800);
    return std::string(p->sName, strnlen(p->sName, 20));
  }
  if ((u16Id & 0xC000) == 0xC000) {
    const GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Id);
    return p ? std::string(p->header.sName, strnlen(p->header.sName, 12)) : "?";
  }
  return "T" + std::to_string(u16Id);
}

// ---- Another data space and merging it into the live tree.

struct Space {
  std::vector<WAYPOINT> slots = std::vector<WAYPOINT>(3000);
  std::vector<ROUTE> routes = std::vector<ROUTE>(50);
  std::vector<TRACK_HEADER> tracks = std::vector<TRACK_HEADER>(50);
  NAV_DATA_SPACE space = {slots.data(), routes.data(), tracks.data(), 3000, 50, 50};

  GROUP_HEADER groupHeader(const char* pcName, U16 u16Parent) {
    GROUP_HEADER h = {};
    h.u8Status = WPT_STATUS_GROUP_HEADER;
    h.u8Icon = 1;
    h.u16ParentIndex = u16Parent;
    h.u16FirstBodyIndex = NONE;
    std::strncpy(h.sName, pcName, sizeof h.sName - 1);
    return h;
  }
  U16 waypointAt(U16 u16Slot, const char* pcName) {
    WAYPOINT& wp = slots[u16Slot];
    wp = {};
    wp.u8Status = WPT_STATUS_WAYPOINT;
    wp.u8Icon = 2;
    wp.u32DateTime = 1700000000;
    wp.pt = {u16Slot * 10, 7};
    std::strncpy(wp.sName, pcName, sizeof wp.sName - 1);
    return u16Slot;
  }
};

TEST_F(Groups, DataSpaceTreesAreBuiltCheckedCollectedAndMerged) {
  Space sp;
  NAV_DATA_SPACE* p = &sp.space;
  GROUP_HEADER h = sp.groupHeader("Home", NONE);
  const U16 u16SpaceRoot = T_NAV_GROUP_DATA_nNewGroupEX(p, &h);
  ASSERT_EQ(T_NAV_vGetRootGroupIDEx(p), u16SpaceRoot);
  h = sp.groupHeader("TRIP", NONE);
  const U16 trip = T_NAV_GROUP_DATA_nNewGroupEX(p, &h);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLinkEX(p, u16SpaceRoot, trip));
  EXPECT_EQ(reinterpret_cast<const GROUP_HEADER*>(T_NAV_pGetGroupSlotEX(p, trip))->u16ParentIndex, u16SpaceRoot);
  const U16 a = sp.waypointAt(100, "SA"), b = sp.waypointAt(101, "SB"), lone = sp.waypointAt(102, "LONE");
  sp.waypointAt(103, "JUNK");
  for (int i = 0; i < 13; ++i) ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLinkEX(p, trip, static_cast<U16>(200 + i)));
  for (int i = 0; i < 13; ++i) T_NAV_GROUP_DATA_bRemoveLinkEX(p, trip, static_cast<U16>(200 + i));
  EXPECT_EQ(sp.slots[200].u8Status, WPT_STATUS_FREE);  // never a waypoint: nothing to copy
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLinkEX(p, trip, a));
  EXPECT_FALSE(T_NAV_GROUP_DATA_bAddLinkEX(p, trip, a));
  sp.routes[4].u32DateTime = 1700000000;
  std::strcpy(sp.routes[4].sName, "SR");
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLinkEX(p, 0x8804, a));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLinkEX(p, 0x8804, b));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLinkEX(p, 0x8804, a));   // a round trip back to its start
  EXPECT_FALSE(T_NAV_GROUP_DATA_bAddLinkEX(p, 0x8804, a));  // the same point twice in a row
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLinkEX(p, trip, 0x8804));
  sp.routes[5] = sp.routes[4];
  std::strcpy(sp.routes[5].sName, "LONER");  // in no group
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsGroupNavDataIntegralEX(p, u16SpaceRoot));
  // The space's collection clears what nothing references there.
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollectionEX(p, u16SpaceRoot);
  EXPECT_EQ(sp.slots[103].u8Status, WPT_STATUS_FREE);
  EXPECT_EQ(sp.slots[lone].u8Status, WPT_STATUS_FREE);
  EXPECT_EQ(sp.routes[5].u32DateTime, 0u);
  EXPECT_EQ(sp.slots[a].u8Status, WPT_STATUS_WAYPOINT);
  sp.waypointAt(102, "LONE");
  sp.routes[5] = sp.routes[4];
  std::strcpy(sp.routes[5].sName, "LONER");

  // Merged twice into the live root: the second merge finds everything already there.
  const GROUP_HEADER* pRootHeader = reinterpret_cast<const GROUP_HEADER*>(T_NAV_pGetGroupSlotEX(p, u16SpaceRoot));
  for (int nPass = 0; nPass < 2; ++nPass) {
    ASSERT_TRUE(T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(p, pRootHeader, root));
    std::vector<U16> top = membersOf(root);
    ASSERT_EQ(top.size(), 1u);
    const U16 u16Trip = top[0];
    EXPECT_EQ(std::string(header(u16Trip).sName), "TRIP");
    const std::vector<U16> inTrip = membersOf(u16Trip);
    ASSERT_EQ(inTrip.size(), 2u) << nPass;
    EXPECT_EQ(std::string(T_NAV_pGetWaypoint(inTrip[0])->sName, 2), "SA");
    const ROUTE* pRoute = T_NAV_pGetRoute(inTrip[1] - 0x8800);
    ASSERT_EQ(pRoute->nCount, 3u);
    EXPECT_EQ(pRoute->anWaypoint[0], inTrip[0]);
    EXPECT_EQ(std::string(T_NAV_pGetWaypoint(pRoute->anWaypoint[1])->sName, 2), "SB");
    EXPECT_EQ(pRoute->anWaypoint[2], inTrip[0]);
  }
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsGroupNavDataIntegral(root));
  // Adoption: the unreferenced waypoint and route of the space join the live root, the
  // route's points mapped to live waypoints.
  T_NAV_GROUP_DATA_vScanGroupForAddLinkIndependentNavData(root, p);
  std::set<std::string> names;
  for (U16 m : membersOf(root)) names.insert(nameOf(m));
  EXPECT_TRUE(names.count("LONE"));
  EXPECT_TRUE(names.count("LONER"));
  collect();
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsGroupNavDataIntegral(root));
  for (U16 m : membersOf(root)) {
    if (nameOf(m) != "LONER") continue;
    const ROUTE* pRoute = T_NAV_pGetRoute(m - 0x8800);
    ASSERT_EQ(pRoute->nCount, 3u);
    EXPECT_EQ(nameOf(pRoute->anWaypoint[0]), "SA");
    EXPECT_EQ(nameOf(pRoute->anWaypoint[2]), "SA");
  }
}

TEST_F(Groups, ARandomStoreSurvivesCollectionAndRestart) {
  std::mt19937 rng(20261214);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  Model model;
  std::vector<std::pair<std::string, U16>> groups = {{"Home", root}};
  for (int i = 0; i < 40; ++i) {
    const std::string name = "G" + std::to_string(i);
    const U16 u16Parent = groups[pick(groups.size())].second;
    const U16 g = newGroup(name.c_str(), u16Parent);
    ASSERT_NE(g, NONE);
    model.groups[nameOf(u16Parent) == "Home" ? "Home" : nameOf(u16Parent)].insert(name);
    groups.push_back({name, g});
  }
  std::vector<U16> wps;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "W" + std::to_string(i);
    const U16 w = addWaypoint(name.c_str(), false, 1000 + i);
    ASSERT_NE(w, NONE);
    wps.push_back(w);
    const size_t nLinks = 1 + (pick(5) == 0);  // a fifth are linked in two groups
    for (size_t k = 0; k < nLinks; ++k) {
      const auto& g = groups[pick(groups.size())];
      if (T_NAV_GROUP_DATA_bAddLink(g.second, w)) model.groups[g.first].insert(name);
    }
    model.reachableWaypoints.insert(name);
  }
  for (int i = 0; i < 12; ++i) {
    const std::string name = "R" + std::to_string(i);
    const U16 r = newRoute(name.c_str(), {wps[pick(wps.size())], wps[pick(wps.size())], wps[pick(wps.size())]});
    const auto& g = groups[pick(groups.size())];
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g.second, r));
    model.groups[g.first].insert(name);
  }
  // Tracks of this unit and of another.
  auto pTrack = std::make_unique<TRACK>();
  for (int i = 0; i < 3; ++i) {
    U_NAV_vClearTrack(&pTrack->sHeader);
    U_NAV_vAddTrackPoint(pTrack.get(), {i, i}, 0, FALSE);
    const U16 u16Index = T_NAV_nAddTrack(pTrack.get(), 1700000000 + i, nullptr, FALSE);
    const U16 t = static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Index);
    const auto& g = groups[pick(groups.size())];
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g.second, t));
    model.groups[g.first].insert(nameOf(t));
  }
  const U16 u16Foreign = static_cast<U16>(0x8000 | (T_NAV_GROUP_DATA_u16Getu7UnitID() == 64 ? 128 : 64) | 9);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(groups[5].second, u16Foreign));
  model.groups[groups[5].first].insert(nameOf(u16Foreign));

  // Corruption: claims never written, an orphaned group with waypoints of its own, a cell
  // naming a freed waypoint, a chain loop in a group with two bodies.
  L_MUTEX_LockWait(RES_NAV_DATA);
  for (int i = 0; i < 3; ++i) T_NAV_nAllocGroupSlot(FALSE);
  L_MUTEX_Unlock(RES_NAV_DATA);
  const U16 orphan = newGroup("ORPHAN", NONE);
  for (int i = 0; i < 5; ++i) {
    const std::string name = "O" + std::to_string(i);
    const U16 w = addWaypoint(name.c_str(), false, 5000 + i);
    T_NAV_GROUP_DATA_bAddLink(orphan, w);
    model.unreachableWaypoints.insert(name);
  }
  const auto& looped = groups[1 + pick(groups.size() - 1)];
  for (int i = 0; i < 13; ++i) {
    const std::string name = "LP" + std::to_string(i);
    const U16 w = addWaypoint(name.c_str(), false, 7000 + i);
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(looped.second, w));
    model.groups[looped.first].insert(name);
    model.reachableWaypoints.insert(name);
  }
  {
    std::vector<U16> bodies = chain(header(looped.second).u16FirstBodyIndex);
    ASSERT_GE(bodies.size(), 2u);
    EditGroupSlot(bodies.back(), [&](GROUP_SLOT& s) { s.body.u16NextIndex = bodies.front(); });
    T_NAV_NVRAM_vSaveWaypoint(T_NAV_pGetWaypoint(bodies.back() & 0x3FFF), bodies.back() & 0x3FFF, TRUE);
  }
  // Last, so that no later waypoint takes the freed slot.
  const U16 dead = addWaypoint("DEAD", false, 9000);
  T_NAV_GROUP_DATA_bAddLink(groups[7].second, dead);
  T_NAV_bDeleteWaypoint(dead, FALSE);

  auto check = [&](const char* pcWhen) {
    SCOPED_TRACE(pcWhen);
    std::set<std::string> present;
    for (U16 i = 0; i < 3000; ++i) {
      if (status(i) == WPT_STATUS_WAYPOINT) present.insert(nameOf(i));
    }
    EXPECT_EQ(present, model.reachableWaypoints);
    std::map<std::string, U16> byName;
    for (U16 i = 0; i < 3000; ++i) {
      if (status(i) == WPT_STATUS_GROUP_HEADER) byName[nameOf(static_cast<U16>(0xC000 | i))] = 0xC000 | i;
    }
    EXPECT_EQ(byName.count("ORPHAN"), 0u);
    for (const auto& [name, expected] : model.groups) {
      ASSERT_EQ(byName.count(name), 1u) << name;
      std::set<std::string> got;
      for (U16 m : membersOf(byName[name])) got.insert(nameOf(m));
      EXPECT_EQ(got, expected) << name;
    }
    for (const std::string& name : model.reachableWaypoints) {
      for (U16 i = 0; i < 3000; ++i) {
        if (status(i) == WPT_STATUS_WAYPOINT && nameOf(i) == name) {
          EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyGroup(i)) << name;
        }
      }
    }
    EXPECT_TRUE(T_NAV_GROUP_DATA_bIsGroupNavDataIntegral(T_NAV_GROUP_DATA_nGetRootGroup()));
  };
  collect();
  check("after the collection");
  restart();
  EXPECT_EQ(T_NAV_GROUP_DATA_nGetRootGroup(), root);
  check("after a restart");
}

}  // namespace
