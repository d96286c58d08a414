// Group engine: the garbage collection that deletes what the tree no longer reaches, the
// merging of duplicate items and the integrity test of a group.
#include "nav/t_nav_group_data.h"

#include <bitset>
#include <cstring>
#include <vector>

#include "lang_messages.h"
#include "nav/t_nav_group_data_internal.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_partition.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_track.h"
#include "nav/t_nav_twr_waypoint.h"
#include "system/h_database.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_tables.h"

using namespace nav_group_data;

namespace {

// Collection state: the mark table exists from the start of a root pass to its end.
U8* s_pMarks = nullptr;
// Set when a pass cuts a link that failed the loop test; the scan then runs one more collection,
// unless the root links to itself.
bool s_bForceBreakLink = false;
// Stops the whole pass. The mark table is then incomplete, so merging and sweeping are skipped and
// nothing is deleted on its word.
bool s_bRootSelfLinked = false;
bool s_bDeletedAny = false;  // the declutter table is rebuilt after the collection

}  // namespace

// ==== Garbage collection.

namespace {

// One byte per item in a single table: slots from 0, routes from MARK_ROUTES, tracks from
// MARK_TRACKS. Route 5, for example, sits at NAV_MAX_SLOTS + 5. The table must be allocated before
// any call.
void s_vMark(size_t nIndex) { s_pMarks[nIndex] = 1; }
bool s_bMarked(size_t nIndex) { return s_pMarks[nIndex] != 0; }

}  // namespace

namespace nav_group_data {

// A route without a date-time counts as dead even if it has points. The limit on nCount also keeps
// the loops over anWaypoint inside the array.
bool s_bRouteAlive(const ROUTE& route) {
  return route.nCount <= NAV_MAX_ROUTE_POINTS && route.u32DateTime != 0;
}

}  // namespace nav_group_data

namespace {

// Marks one member cell; FALSE when the cell is to be emptied.
bool s_bMarkCell(U16 u16Cell, bool* pbRouteBroken);
// Declared ahead because the two functions call each other: a pass marks cells, and a cell naming
// a subgroup starts a pass of its own.
void s_vGroupPass(U16 u16Group);

bool s_bMarkCell(U16 u16Cell, bool* pbRouteBroken) {
  *pbRouteBroken = false;
  if (s_bIsWaypointId(u16Cell)) {
    const WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Cell);
    // Only a live waypoint keeps its cell: a cell naming a group slot by its plain number
    // would otherwise keep a group slot that no chain reaches.
    if (!s_bIsWaypointStatus(pWp->u8Status) || pWp->u32DateTime == 0) return false;
    s_vMark(u16Cell);
    return true;
  }
  // s_bEnterHeader succeeds only at the first visit, so a group named by two cells keeps the first
  // and loses the second. This also ends the recursion when groups contain each other.
  if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell)) {
    const S32 nSlot = s_nGroupSlot(u16Cell);
    if (s_u8Status(nSlot) != WPT_STATUS_GROUP_HEADER || !s_bEnterHeader(nSlot)) return false;
    s_vGroupPass(u16Cell);
    return true;
  }
  if ((u16Cell & 0xF800) == ROUTE_ID_BASE) {
    const U16 u16Index = u16Cell - ROUTE_ID_BASE;
    // An index beyond the route table has no record to read or mark, so the cell is kept as it is.
    if (u16Index >= NAV_MAX_ROUTES) return true;
    const ROUTE* pRoute = T_NAV_pGetRoute(u16Index);
    if (!s_bRouteAlive(*pRoute)) return false;
    s_vMark(MARK_ROUTES + u16Index);
    for (U32 i = 0; i < pRoute->nCount; ++i) {
      const U16 u16Point = pRoute->anWaypoint[i];
      // A point number outside the slot table is passed over and does not break the route; only a
      // free slot or a group slot does.
      if (u16Point >= NAV_MAX_SLOTS) continue;
      const U8 u8Status = s_u8Status(u16Point);
      if (u8Status == WPT_STATUS_FREE || s_bIsGroupStatus(u8Status)) {
        *pbRouteBroken = true;
      } else {
        // A waypoint may be used by a route alone and have no cell in any group. Without this mark
        // the sweep would delete it from under the route.
        s_vMark(u16Point);
      }
    }
    return !*pbRouteBroken;
  }
  // Only this unit's own track ids have a mark. Another track id, or a cell of no known kind,
  // keeps its place and marks nothing.
  if (s_bIsOwnTrackId(u16Cell)) s_vMark(MARK_TRACKS + s_u16TrackIndex(u16Cell));
  return true;
}

// Marks the group and everything its chain reaches. A chain link that fails the loop test
// is cut and makes the collection run once more.
void s_vGroupPass(U16 u16Group) {
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Group, &header)) return;
  // The callers already hold this lock and each level of recursion takes it again, so the code
  // relies on the mutex being re-enterable by its owner.
  NavLock lock;
  const bool bRoot = u16Group == sGroupIds().u16Root;
  s_vMark(static_cast<size_t>(s_nGroupSlot(u16Group)));
  U16 u16Link = header.u16FirstBodyIndex;
  bool bFirst = true;
  while (u16Link != NONE) {
    GROUP_BODY body;
    // Only the root goes on through 0xCFFF; another group's chain ends there.
    if ((u16Link == GROUP_ID_LOCKED_CHAIN && !bRoot) || !s_bReadBody(u16Link, &body)) break;
    if (bFirst) {
      // The first body enters the visited set here; a second entry is a loop.
      if (!s_bIsUniqueLinkedGroupBody(u16Link)) break;
      bFirst = false;
    }
    s_vMark(static_cast<size_t>(s_nGroupSlot(u16Link)));
    // Only the root needs this case. In another group a body that names itself fails the loop test
    // further down and has its link cut there.
    if (bRoot && s_bLinksItself(u16Link, body)) {
      s_bRootSelfLinked = true;
      return;
    }
    bool bChanged = false;
    for (U16& u16Cell : body.u16Item) {
      if (u16Cell == NONE) continue;
      bool bRouteBroken = false;
      if (!s_bMarkCell(u16Cell, &bRouteBroken)) {
        u16Cell = NONE;
        bChanged = true;
      }
      // A subgroup's pass may have set the flag. Returning here unwinds every level, and the
      // changes made so far to this copy of the body are not written.
      if (s_bRootSelfLinked) return;
    }
    U16 u16Next = body.u16NextIndex;
    // A link into the locked chain from a group other than the root is replaced by the end mark,
    // but it is no loop and forces no second collection.
    const bool bEndsHere = u16Next == GROUP_ID_LOCKED_CHAIN && !bRoot;
    if (bEndsHere || !s_bIsUniqueLinkedGroupBody(u16Next)) {
      body.u16NextIndex = NONE;
      bChanged = true;
      if (!bEndsHere) s_bForceBreakLink = true;
      u16Next = NONE;
    }
    if (bChanged) s_bWriteBody(u16Link, body);
    u16Link = u16Next;
  }
}

// Every chain of the region's groups, with the origin kept at the first occurrence and
// every later occurrence of either id emptied.
void s_vReplaceInChain(U16 u16First, bool bStopAtLockedLink, U16 u16Origin, U16 u16Duplicate) {
  // A visited set of its own ends the walk on a looped chain and leaves the shared sets of the
  // tree walk untouched.
  std::bitset<NAV_MAX_SLOTS> seen;
  bool bKept = false;
  for (U16 u16Link = u16First; u16Link != NONE && !(bStopAtLockedLink && u16Link == GROUP_ID_LOCKED_CHAIN);) {
    const S32 nSlot = s_nGroupSlot(u16Link);
    GROUP_BODY body;
    if (nSlot < 0 || seen.test(static_cast<size_t>(nSlot)) || !s_bReadBody(u16Link, &body)) break;
    seen.set(static_cast<size_t>(nSlot));
    bool bChanged = false;
    for (U16& u16Cell : body.u16Item) {
      if (u16Cell != u16Origin && u16Cell != u16Duplicate) continue;
      // bKept spans the whole chain, not one body. With origin 5 and duplicate 9, the cells 9, 3,
      // 5 become 5, 3, 0xFFFF: the 9 turns into the origin, and the later 5 is a repeat and is
      // emptied.
      if (!bKept) {
        bKept = true;
        if (u16Cell == u16Origin) continue;
        u16Cell = u16Origin;
      } else {
        u16Cell = NONE;
      }
      bChanged = true;
    }
    if (bChanged) s_bWriteBody(u16Link, body);
    u16Link = body.u16NextIndex;
  }
}

void s_vReplaceInGroupAt(S32 nSlot, bool bStopAtLockedLink, U16 u16Origin, U16 u16Duplicate) {
  if (s_u8Status(nSlot) != WPT_STATUS_GROUP_HEADER) return;
  GROUP_HEADER header;
  s_bReadHeader(static_cast<U16>(GROUP_ID_BASE | nSlot), &header);
  s_vReplaceInChain(header.u16FirstBodyIndex, bStopAtLockedLink, u16Origin, u16Duplicate);
}

// The duplicate search of one region over the waypoint slots (bUp: from the lowest slot).
void s_vMergeWaypointDuplicates(bool bNotShared, S32 nFrom, S32 nTo) {
  // The outer slot is the one that survives. Shared waypoints are searched upwards, so the lowest
  // copy stays; not-shared ones are searched downwards, so the highest copy stays.
  const U16* pu16Hash = T_NAV_TWR_pu16GetWaypointsHash();
  const S32 nStep = bNotShared ? -1 : 1;
  for (S32 i = nFrom; bNotShared ? i >= nTo : i <= nTo; i += nStep) {
    const U8 u8Status = s_u8Status(i);
    // The status is read again because marks are not cleared when an earlier merge deletes a slot.
    // Only the survivor needs a mark; the copy found below may be one the tree does not reach.
    if (!s_bMarked(static_cast<size_t>(i)) || u8Status == WPT_STATUS_FREE || s_bIsGroupStatus(u8Status) ||
        pu16Hash[i] == 0)
      continue;
    for (S32 j = i + nStep; bNotShared ? j >= nTo : j <= nTo; j += nStep) {
      const U8 u8Other = s_u8Status(j);
      // The hash only narrows the search. Two different waypoints can share one, so the full
      // record compare decides.
      if (pu16Hash[j] != pu16Hash[i] || u8Other == WPT_STATUS_FREE || s_bIsGroupStatus(u8Other)) continue;
      if (std::memcmp(T_NAV_pGetWaypoint(static_cast<U16>(i)), T_NAV_pGetWaypoint(static_cast<U16>(j)),
                      sizeof(WAYPOINT)) != 0)
        continue;
      T_NAV_GROUP_DATA_bRemoveDuplicateItemReference(bNotShared ? TRUE : FALSE, TRUE, static_cast<U16>(i),
                                                     static_cast<U16>(j));
    }
  }
}

void s_vMergeRouteDuplicates(bool bNotShared, S32 nFrom, S32 nTo) {
  const S32 nStep = bNotShared ? -1 : 1;
  for (S32 i = nFrom; bNotShared ? i >= nTo : i <= nTo; i += nStep) {
    // The bounds come from outside and may lie beyond the table, so both indices are checked
    // before a record is read.
    if (i < 0 || i >= NAV_MAX_ROUTES || !s_bMarked(MARK_ROUTES + i)) continue;
    for (S32 j = i + nStep; bNotShared ? j >= nTo : j <= nTo; j += nStep) {
      if (j < 0 || j >= NAV_MAX_ROUTES) continue;
      const ROUTE* pA = T_NAV_pGetRoute(static_cast<U16>(i));
      const ROUTE* pB = T_NAV_pGetRoute(static_cast<U16>(j));
      // Route i may itself have been deleted by an earlier merge while its mark stays set. The
      // test on pB keeps such an emptied record from pairing with other empty ones.
      if ((pB->nCount == 0 && pB->u32DateTime == 0) || std::memcmp(pA, pB, sizeof(ROUTE)) != 0) continue;
      T_NAV_GROUP_DATA_bRemoveDuplicateItemReference(bNotShared ? TRUE : FALSE, FALSE,
                                                     static_cast<U16>(ROUTE_ID_BASE + i),
                                                     static_cast<U16>(ROUTE_ID_BASE + j));
    }
  }
}

// Deletes what the marks do not reach.
void s_vSweep(void) {
  // Routes go first, so the unreached ones are gone before the waypoints they may name are
  // deleted.
  for (U16 i = 0; i < NAV_MAX_ROUTES; ++i) {
    const ROUTE* pRoute = T_NAV_pGetRoute(i);
    if (s_bMarked(MARK_ROUTES + i) || (pRoute->nCount == 0 && pRoute->u32DateTime == 0)) continue;
    T_NAV_bDeleteRoute(i, FALSE);
  }
  for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) {
    const U8 u8Status = s_u8Status(i);
    // A temporary waypoint is spared although nothing marked it; the sweep does not take a missing
    // mark as proof that it is unwanted.
    if (s_bMarked(i) || u8Status == WPT_STATUS_FREE || u8Status == WPT_STATUS_TEMPORARY) continue;
    // Group slots go with their files: an orphaned header left on flash could be taken
    // for the root at the next start.
    if (s_bIsGroupStatus(u8Status)) {
      T_NAV_vFreeGroupSlot(static_cast<U16>(GROUP_ID_BASE | i));
    } else {
      T_NAV_bDeleteWaypoint(i, FALSE);
      s_bDeletedAny = true;
    }
  }
  for (U16 i = 0; i < NAV_MAX_TRACKS; ++i) {
    if (!s_bMarked(MARK_TRACKS + i) && T_NAV_pGetTrackHeader(i)->u16Count != 0) T_NAV_vDeleteTrack(i, FALSE);
  }
}

// TRUE when the root id names a header without parent: a collection from anything else
// would sweep the whole store.
bool s_bRootUsable(void) {
  GROUP_HEADER header;
  const U16 u16Root = sGroupIds().u16Root;
  return u16Root != NONE && s_bReadHeader(u16Root, &header) && header.u16ParentIndex == NONE;
}

// Runs mark, merge and sweep in that order. Merging needs the marks to choose survivors, and
// sweeping comes last so that cells and route points already name the surviving copy. The caller
// has checked the root with s_bRootUsable.
void s_vCollect(void) {
  {
    NavLock lock;
    s_pMarks = static_cast<U8*>(H_MEMORY_pvMalloc(MARK_TABLE_BYTES));
    // Without memory for the table no collection takes place and nothing is deleted.
    if (s_pMarks == nullptr) return;
    std::memset(s_pMarks, 0, MARK_TABLE_BYTES);
    T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan(TRUE);
    s_vMark(static_cast<size_t>(s_nGroupSlot(sGroupIds().u16Root)));
    // The root's header counts as visited from the start, so a cell somewhere below that names the
    // root is refused and emptied.
    s_vStartTreeWalk(sGroupIds().u16Root);
    s_bForceBreakLink = false;
    s_bRootSelfLinked = false;
    s_bDeletedAny = false;
  }
  s_vGroupPass(sGroupIds().u16Root);
  NavLock lock;
  if (!s_bRootSelfLinked) {
    S32 nMaxShare, nMinLock, nSeparator;
    T_NAV_TWR_vGetWaypointBounds(&nMaxShare, &nMinLock, &nSeparator);
    s_vMergeWaypointDuplicates(false, 0, nMaxShare);
    // The not-shared search runs down from the slot before the last one; the last slot itself
    // takes no part in it.
    s_vMergeWaypointDuplicates(true, NAV_MAX_SLOTS - 2, nMinLock);
    const S16 nMaxShareRoute = T_NAV_s16GetMaxShareRouteIndex();
    const S16 nMinLockRoute = T_NAV_s16GetMinLockRouteIndex();
    s_vMergeRouteDuplicates(false, 0, nMaxShareRoute);
    s_vMergeRouteDuplicates(true, NAV_MAX_ROUTES - 1, nMinLockRoute);
    s_vSweep();
  }
  H_MEMORY_vFree(s_pMarks);
  // A null pointer is how the scan entry point knows that no collection is running, so it has to
  // be reset along with the free.
  s_pMarks = nullptr;
  T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan(FALSE);
  if (s_bDeletedAny) T_NAV_TWR_vInitialScan();
}

}  // namespace

// Serves two uses. While a mark table exists it only marks the given group's tree; otherwise it
// accepts the root alone and starts a full collection.
void T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(U16 u16Group) {
  if (u16Group == NONE) return;
  if (s_pMarks != nullptr) {
    s_vGroupPass(u16Group);
    return;
  }
  if (u16Group != sGroupIds().u16Root) return;
  NavLock lock;
  if (!s_bRootUsable()) return;
  s_vCollect();
  // At most one repeat. It starts with fresh marks and flags on the chains as the first run left
  // them.
  if (s_bForceBreakLink && !s_bRootSelfLinked) s_vCollect();
}

// Makes one chain after another name the origin instead of the duplicate, then deletes the
// duplicate's record. The result is FALSE on each path, and the merge loops ignore it.
BOOLEAN T_NAV_GROUP_DATA_bRemoveDuplicateItemReference(BOOLEAN bNotShared, BOOLEAN bWaypoint, U16 u16Origin,
                                                       U16 u16Duplicate) {
  NavLock lock;
  S32 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetWaypointBounds(&nMaxShare, &nMinLock, &nSeparator);
  if (bNotShared) {
    if (nMinLock > NAV_MAX_SLOTS) return FALSE;
    // The root's locked chain begins at a fixed id and is walked directly. The loop after it
    // covers the groups whose headers lie in the not-shared slots.
    s_vReplaceInChain(GROUP_ID_LOCKED_CHAIN, false, u16Origin, u16Duplicate);
    for (S32 n = NAV_MAX_SLOTS - 2; n >= nMinLock && n >= 0; --n) s_vReplaceInGroupAt(n, false, u16Origin, u16Duplicate);
  } else {
    if (nMaxShare > NAV_MAX_SLOTS) return FALSE;
    // The walk stops at the locked link, so a shared merge does not touch the root's locked chain.
    for (S32 n = 0; n <= nMaxShare && n < NAV_MAX_SLOTS; ++n) s_vReplaceInGroupAt(n, true, u16Origin, u16Duplicate);
  }
  if (!bWaypoint) {
    if (s_bIsRouteId(u16Duplicate)) T_NAV_bDeleteRoute(u16Duplicate - ROUTE_ID_BASE, FALSE);
    return FALSE;
  }
  S16 nMaxShareRoute, nMinLockRoute, nRouteSeparator;
  T_NAV_TWR_vGetRouteBounds(&nMaxShareRoute, &nMinLockRoute, &nRouteSeparator);
  const S32 nFrom = bNotShared ? nMinLockRoute : 0;
  const S32 nTo = bNotShared ? NAV_MAX_ROUTES - 1 : nMaxShareRoute;
  // Route points must be moved to the origin before the duplicate is deleted, or they would name a
  // deleted slot. Unlike group cells, repeats are kept: with origin 5 and duplicate 9, the points
  // 9, 2, 9 become 5, 2, 5.
  for (S32 r = nFrom < 0 ? 0 : nFrom; r <= nTo && r < NAV_MAX_ROUTES; ++r) {
    ROUTE route;
    T_NAV_vCopyRoute(static_cast<U16>(r), &route);
    bool bChanged = false;
    for (U32 i = 0; i < route.nCount && i < NAV_MAX_ROUTE_POINTS; ++i) {
      if (route.anWaypoint[i] != u16Duplicate) continue;
      route.anWaypoint[i] = u16Origin;
      bChanged = true;
    }
    if (bChanged) T_NAV_bSaveRoute(static_cast<U16>(r), &route, FALSE);
  }
  T_NAV_bDeleteWaypoint(u16Duplicate, FALSE);
  s_bDeletedAny = true;
  return FALSE;
}

namespace {

// Faults stop the check at once; the visited sets see each group and body only once.
bool s_bIntegral(U16 u16Group) {
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Group, &header)) return false;
  const bool bRoot = u16Group == sGroupIds().u16Root;
  U16 u16Link = header.u16FirstBodyIndex;
  bool bFirst = true;
  while (u16Link != NONE && !(u16Link == GROUP_ID_LOCKED_CHAIN && !bRoot)) {
    GROUP_BODY body;
    if (!s_bReadBody(u16Link, &body)) return false;
    if (bFirst && !s_bIsUniqueLinkedGroupBody(u16Link)) return false;
    bFirst = false;
    if (s_bLinksItself(u16Link, body)) return false;
    // Track ids and cells of no known kind pass without a test; only waypoints, groups and routes
    // can fail here.
    for (U16 u16Cell : body.u16Item) {
      if (s_bIsWaypointId(u16Cell)) {
        if (!s_bIsWaypointStatus(s_u8Status(u16Cell))) return false;
      } else if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell)) {
        const S32 nSlot = s_nGroupSlot(u16Cell);
        // A group reached a second time is a fault, so a group held by two cells fails the test as
        // a loop does.
        if (s_u8Status(nSlot) != WPT_STATUS_GROUP_HEADER || !s_bEnterHeader(nSlot)) return false;
        if (!s_bIntegral(u16Cell)) return false;
      } else if (s_bIsRouteId(u16Cell)) {
        const ROUTE* pRoute = T_NAV_pGetRoute(u16Cell - ROUTE_ID_BASE);
        if (!s_bRouteAlive(*pRoute)) return false;
        for (U32 i = 0; i < pRoute->nCount; ++i) {
          const U16 u16Point = pRoute->anWaypoint[i];
          // Stricter than the marking pass, which skips a point number beyond the slot table; here
          // it fails the group.
          if (u16Point >= NAV_MAX_SLOTS || !s_bIsWaypointStatus(s_u8Status(u16Point))) return false;
        }
      }
    }
    const U16 u16Next = body.u16NextIndex;
    if (u16Next == GROUP_ID_LOCKED_CHAIN && !bRoot) break;
    if (!s_bIsUniqueLinkedGroupBody(u16Next)) return false;
    u16Link = u16Next;
  }
  return true;
}

}  // namespace

BOOLEAN T_NAV_GROUP_DATA_bIsGroupNavDataIntegral(U16 u16Group) {
  NavLock lock;
  const U16 u16Root = sGroupIds().u16Root;
  if (u16Group == u16Root) {
    // A store without a root has nothing to test and passes. The same id 0xFFFF fails once a root
    // exists, because then it names no group.
    if (u16Root == NONE) return TRUE;
    s_vStartTreeWalk(u16Root);
  } else if (u16Group == NONE) {
    return FALSE;
  }
  return s_bIntegral(u16Group) ? TRUE : FALSE;
}

void T_NAV_GROUP_DATA_vDisplayGroupNavDataError(const char*, S32) {}
