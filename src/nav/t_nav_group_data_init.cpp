// Group engine: start-up, the unit id, the root group and linking items no group holds
// into the root. This file owns the root, default group and unit id (GROUP_IDS); the
// engine's other files read them through sGroupIds().
#include "nav/t_nav_group_data.h"

#include <bitset>
#include <cstring>
#include <vector>

#include "lang_messages.h"
#include "nav/t_nav_group_data_internal.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_partition.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/version.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_tables.h"
#include "util/u_wstring.h"

using namespace nav_group_data;

namespace {

// Until start-up has run there is no root and no default group; 64 is the lowest valid unit id.
GROUP_IDS s_sIds = {NONE, NONE, 64};

}  // namespace

// Hands out a reference, so a caller that keeps it sees later changes of the root, default group
// or unit id.
const GROUP_IDS& nav_group_data::sGroupIds(void) { return s_sIds; }

// ==== Start-up.

namespace {

// Unit ids are multiples of 64 from 64 to 1984 (bits 6 to 10 of a track id).
bool s_bValidUnitId(U32 u32Unit) { return u32Unit >= 64 && u32Unit <= 1984 && u32Unit % 64 == 0; }

// A valid stored id wins. Otherwise one is derived from model and serial number and stored, so
// that later starts find it and the unit's track ids stay its own.
void s_vInitUnitId(void) {
  U32 u32Unit = 0;
  if (H_DATABASE_bFetchU32(FCID_SUID, &u32Unit, nullptr, nullptr) && s_bValidUnitId(u32Unit)) {
    s_sIds.u16Unit = static_cast<U16>(u32Unit);
    return;
  }
  U32 u32Model = 0;
  U32 u32Serial = 0;
  if (!H_DATABASE_bFetchU32(FCID_SMDL, &u32Model, nullptr, nullptr)) u32Model = 0;
  if (!H_DATABASE_bFetchU32(FCID_SENU, &u32Serial, nullptr, nullptr)) u32Serial = 0;
  // The remainder of 0 to 30 is raised to 1 to 31 and scaled to 64 to 1984, so the result passes
  // s_bValidUnitId. Model 0 with serial 100 gives 100 % 31 = 7, then 8 * 64 = 512.
  const U64 u64Seed = (static_cast<U64>(u32Model) << 32) | u32Serial;
  s_sIds.u16Unit = static_cast<U16>((u64Seed % 31 + 1) * 64);
  H_DATABASE_bUpdateValueU32(FCID_SUID, s_sIds.u16Unit, NAV_WRITER_PRIORITY);
}

// The first header without parent; 0xFFFF when none.
U16 s_u16FindRoot(void) {
  // If two headers have no parent, the one in the lower slot wins. An orphaned header left in the
  // store could therefore displace the real root.
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    const U16 u16Id = static_cast<U16>(GROUP_ID_BASE | u16Slot);
    GROUP_HEADER header;
    if (s_u8Status(u16Slot) == WPT_STATUS_GROUP_HEADER && s_bReadHeader(u16Id, &header) &&
        header.u16ParentIndex == NONE)
      return u16Id;
  }
  return NONE;
}

}  // namespace

namespace nav_group_data {

GROUP_HEADER s_RootHeader(void) {
  // The zeroed record pads the name, since the copies below bring no terminator. A name that fills
  // the whole field is stored without one.
  GROUP_HEADER header = {};
  header.u8Status = WPT_STATUS_GROUP_HEADER;
  header.u8Icon = 1;
  header.u16ParentIndex = NONE;
  header.u16FirstBodyIndex = NONE;
  const char* pcHome = Home[nCurrentLanguage()];
  if (U_WSTRING_bIsUnicodeLanguage()) {
    // Characters take two bytes, so only a pair of zeros ends the name; one zero byte may be half
    // a character. The bytes 48 00 6F 00 00 00 give n = 4.
    size_t n = 0;
    while (n + 1 < sizeof header.sName && (pcHome[n] != 0 || pcHome[n + 1] != 0)) n += 2;
    std::memcpy(header.sName, pcHome, n);
  } else {
    const size_t n = strnlen(pcHome, sizeof header.sName);
    std::memcpy(header.sName, pcHome, n);
  }
  return header;
}

}  // namespace nav_group_data

namespace {

// A new root also becomes the default group, in memory and in the settings, so the default does
// not go on naming a group of an earlier tree.
void s_vSetRoot(U16 u16Root) {
  s_sIds.u16Root = u16Root;
  s_sIds.u16Default = u16Root;
  H_DATABASE_bUpdateValueU32(FCID_SNDG, u16Root, NAV_WRITER_PRIORITY);
}

// Drops the group slots only; waypoints, routes and tracks stay and are linked into the new root.
// The old group slots must go first, or their headers and bodies would remain beside the new tree.
void s_vRebuildFlat(void) {
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    if (s_bIsGroupStatus(s_u8Status(u16Slot))) T_NAV_vDeleteGpWpSlot(u16Slot);
  }
  T_NAV_TWR_vStatisticWaypointStore(FALSE);
  T_NAV_TWR_vStatisticRouteStore(FALSE);
  T_NAV_GROUP_DATA_bBuildRootGroup();
  T_NAV_GROUP_DATA_vLinkAllTwrIntoRootGroup();
}

}  // namespace

void T_NAV_GROUP_DATA_vInitGroups(void) {
  NavLock lock;
  s_vInitUnitId();
  // Creates the setting only where it is absent; a value already stored is left alone.
  if (!H_DATABASE_bFetch(FCID_CGRP, nullptr, nullptr, nullptr)) {
    H_DATABASE_bUpdateValueU32(FCID_CGRP, 1, NAV_WRITER_PRIORITY);
  }
  s_sIds.u16Root = NONE;
  // The settings lack the grouped marker also on a grouped store whose unit lost power before
  // its first settings save; the upgrade therefore rebuilds only a store without a root. A
  // store that has its root keeps its groups, and on the upgrade path the items no group
  // holds (a flat store's) join the root instead of being collected.
  const U16 u16Root = s_u16FindRoot();
  if (u16Root != NONE) {
    // Has to be set before the collection, which starts only for the id held here.
    s_sIds.u16Root = u16Root;
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
    if (VERSION_bIsUpgradingToGroupedWaypointManagement()) T_NAV_GROUP_DATA_vLinkUnheldTwrIntoRootGroup();
    T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(u16Root);
    // Counted a second time because the collection may have merged or deleted waypoints and
    // routes.
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
  } else {
    s_vRebuildFlat();
  }
  U32 u32Default = NONE;
  const bool bStored = H_DATABASE_bFetchU32(FCID_SNDG, &u32Default, nullptr, nullptr) == TRUE;
  // The range is tested before the cast, which would cut 0x10005 down to 5. The header test comes
  // after the collection, so a default group that was just swept falls back to the root.
  if (!bStored || u32Default > 0xFFFF || !s_bIsHeaderSlot(static_cast<U16>(u32Default))) {
    u32Default = s_sIds.u16Root;
    H_DATABASE_bUpdateValueU32(FCID_SNDG, u32Default, NAV_WRITER_PRIORITY);
  }
  s_sIds.u16Default = static_cast<U16>(u32Default);
}

GROUP_HEADER T_NAV_GROUP_DATA_sRootHeader(void) { return s_RootHeader(); }

// Returns FALSE when no slot is free. If only a body slot is lacking, the header is already
// written and set as the root.
BOOLEAN T_NAV_GROUP_DATA_bBuildRootGroup(void) {
  NavLock lock;
  const U16 u16Root = T_NAV_nAllocGroupSlot(FALSE);
  if (u16Root == NONE) return FALSE;
  s_bWriteHeader(u16Root, s_RootHeader());
  s_vSetRoot(u16Root);
  return T_NAV_GROUP_DATA_bAddShareLockBody(u16Root);
}

// Builds the root's chain: header, an empty shared body, the locked link, an empty locked body. An
// id that names no readable group is left alone and gives TRUE.
BOOLEAN T_NAV_GROUP_DATA_bAddShareLockBody(U16 u16Group) {
  NavLock lock;
  GROUP_HEADER header;
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Group) || !s_bReadHeader(u16Group, &header)) return TRUE;
  const U16 u16Shared = T_NAV_nAllocGroupSlot(FALSE);
  if (u16Shared == NONE) return FALSE;
  GROUP_BODY shared = s_EmptyBody(false, NONE);
  s_bWriteBody(u16Shared, shared);
  // The header is pointed at the shared body only after that body is written. If the locked slot
  // cannot be had, the group still has a complete shared chain ending in 0xFFFF.
  header.u16FirstBodyIndex = u16Shared;
  s_bWriteHeader(u16Group, header);
  const U16 u16Locked = T_NAV_nAllocGroupSlot(TRUE);
  if (u16Locked == NONE) return FALSE;
  // The link carries the fixed id by which the walks recognise the border between the shared and
  // the locked part.
  shared.u16NextIndex = GROUP_ID_LOCKED_CHAIN;
  s_bWriteBody(u16Shared, shared);
  s_bWriteBody(u16Locked, s_EmptyBody(true, NONE));
  return TRUE;
}

void T_NAV_GROUP_DATA_vLinkAllTwrIntoRootGroup(void) {
  NavLock lock;
  // Room for 3100 two-byte ids. The list is refilled for each batch, so it has to hold the largest
  // batch, not all items together.
  auto* pu16List = static_cast<U16*>(H_MEMORY_pvMalloc(6200));
  if (pu16List == nullptr) return;
  const U16 u16Root = s_sIds.u16Root;
  // Each region is taken by its bit over the whole table, so that no waypoint outside its
  // region's bounds is left unlinked (and then collected).
  for (int nRegion = 0; nRegion < 2; ++nRegion) {
    U16 u16Count = 0;
    for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
      const WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Slot);
      if (s_bIsWaypointStatus(pWp->u8Status) && pWp->bWpNotShared == nRegion) pu16List[u16Count++] = u16Slot;
    }
    if (u16Count > 0) T_NAV_GROUP_DATA_bAddLinks(u16Root, pu16List, u16Count);
  }
  for (int nRegion = 0; nRegion < 2; ++nRegion) {
    U16 u16Count = 0;
    for (U16 u16Index = 0; u16Index < NAV_MAX_ROUTES; ++u16Index) {
      const ROUTE* pRoute = T_NAV_pGetRoute(u16Index);
      // Either points or a date-time will do: an empty route with a date-time is in use, while one
      // with a count above the limit and no date-time is not.
      const bool bInUse = (pRoute->nCount >= 1 && pRoute->nCount <= NAV_MAX_ROUTE_POINTS) || pRoute->u32DateTime != 0;
      if (bInUse && static_cast<int>(pRoute->bRtNotShared) == nRegion)
        pu16List[u16Count++] = static_cast<U16>(ROUTE_ID_BASE + u16Index);
    }
    if (u16Count > 0) T_NAV_GROUP_DATA_bAddLinks(u16Root, pu16List, u16Count);
  }
  U16 u16Count = 0;
  for (U16 u16Index = 0; u16Index < NAV_MAX_TRACKS; ++u16Index) {
    // The id joins the kind, the unit and the table index. For unit 128 and index 3 the lower bits
    // are 128 | 3 = 131.
    if (T_NAV_pGetTrackHeader(u16Index)->u16Count != 0)
      pu16List[u16Count++] = static_cast<U16>(TRACK_ID_BASE | s_sIds.u16Unit | u16Index);
  }
  if (u16Count > 0) T_NAV_GROUP_DATA_bAddLinks(u16Root, pu16List, u16Count);
  H_MEMORY_vFree(pu16List);
}

void T_NAV_GROUP_DATA_vLinkUnheldTwrIntoRootGroup(void) {
  NavLock lock;
  // Looks the root up in the store, so it also works before start-up has set the root id.
  const U16 u16Root = s_u16FindRoot();
  if (u16Root == NONE) return;
  auto* pu16List = static_cast<U16*>(H_MEMORY_pvMalloc(6200));
  if (pu16List == nullptr) return;
  // The membership walk starts at the root; the group start-up that follows sets it again.
  s_sIds.u16Root = u16Root;
  auto unheld = [](U16 u16Item) { return !T_NAV_GROUP_DATA_bIsInAnyGroup(u16Item); };
  // One call per partition: the chain is chosen by the first item's not-shared bit.
  for (int nRegion = 0; nRegion < 2; ++nRegion) {
    U16 u16Count = 0;
    for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
      const WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Slot);
      // The membership test comes last because it walks the tree; the cheap tests on the record
      // spare it for free slots and the other region.
      if (s_bIsWaypointStatus(pWp->u8Status) && pWp->bWpNotShared == nRegion && unheld(u16Slot))
        pu16List[u16Count++] = u16Slot;
    }
    if (u16Count > 0) T_NAV_GROUP_DATA_bAddLinks(u16Root, pu16List, u16Count);
  }
  for (int nRegion = 0; nRegion < 2; ++nRegion) {
    U16 u16Count = 0;
    for (U16 u16Index = 0; u16Index < NAV_MAX_ROUTES; ++u16Index) {
      const ROUTE* pRoute = T_NAV_pGetRoute(u16Index);
      const bool bInUse = (pRoute->nCount >= 1 && pRoute->nCount <= NAV_MAX_ROUTE_POINTS) || pRoute->u32DateTime != 0;
      const U16 u16Id = static_cast<U16>(ROUTE_ID_BASE + u16Index);
      if (bInUse && static_cast<int>(pRoute->bRtNotShared) == nRegion && unheld(u16Id)) pu16List[u16Count++] = u16Id;
    }
    if (u16Count > 0) T_NAV_GROUP_DATA_bAddLinks(u16Root, pu16List, u16Count);
  }
  U16 u16Count = 0;
  for (U16 u16Index = 0; u16Index < NAV_MAX_TRACKS; ++u16Index) {
    // The id is built with the current unit id, which must be set before. With another unit the id
    // would match no cell and a held track would look unheld.
    const U16 u16Id = static_cast<U16>(TRACK_ID_BASE | s_sIds.u16Unit | u16Index);
    if (T_NAV_pGetTrackHeader(u16Index)->u16Count != 0 && unheld(u16Id)) pu16List[u16Count++] = u16Id;
  }
  if (u16Count > 0) T_NAV_GROUP_DATA_bAddLinks(u16Root, pu16List, u16Count);
  H_MEMORY_vFree(pu16List);
}

// Unlike T_NAV_GROUP_DATA_bBuildRootGroup it adds no bodies, so the new root starts with an empty
// chain.
BOOLEAN T_NAV_GROUP_DATA_bCreateRootGroupForLoading(void) {
  NavLock lock;
  const U16 u16Root = T_NAV_nAllocGroupSlot(FALSE);
  if (u16Root == NONE) return FALSE;
  s_bWriteHeader(u16Root, s_RootHeader());
  s_vSetRoot(u16Root);
  return TRUE;
}

// ==== Root, default group and unit id.

U16 T_NAV_GROUP_DATA_nGetRootGroup(void) { return s_sIds.u16Root; }
// Despite the name this is the group id, the same value as above, and not a bare slot number.
U16 T_NAV_GROUP_DATA_vGetRootGroupIndex(void) { return s_sIds.u16Root; }
U16 T_NAV_GROUP_DATA_nGetDefaultGroup(void) { return s_sIds.u16Default; }
// Already in its bit position, a multiple of 64, ready to be combined with a track id without a
// shift.
U16 T_NAV_GROUP_DATA_u16Getu7UnitID(void) { return s_sIds.u16Unit; }

// Does not test for a header; start-up does so when it reads the stored value back and otherwise
// takes the root.
BOOLEAN T_NAV_GROUP_DATA_bSetDefaultGroup(U16 u16Group) {
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Group) || T_NAV_pGetGroupSlot(u16Group) == nullptr) return FALSE;
  s_sIds.u16Default = u16Group;
  H_DATABASE_bUpdateValueU32(FCID_SNDG, u16Group, NAV_WRITER_PRIORITY);
  return TRUE;
}

namespace {

// Rewrites this unit's track ids below the group; FALSE beyond the step limit.
bool s_bRewriteUnitId(U16 u16Group, U16 u16NewUnit, U32* pu32Steps) {
  // One counter runs through the whole recursion and counts groups, bodies and cells together, so
  // the limit bounds the entire walk.
  if (++*pu32Steps > UNIT_STEP_LIMIT) return false;
  GROUP_HEADER header;
  // An unreadable or already visited group counts as done, so the rest of the tree is still
  // rewritten.
  if (!s_bReadHeader(u16Group, &header)) return true;
  if (!s_bEnterHeader(s_nGroupSlot(u16Group))) return true;
  std::bitset<NAV_MAX_SLOTS> bodiesSeen;
  for (U16 u16Link = header.u16FirstBodyIndex; u16Link != NONE;) {
    const S32 nSlot = s_nGroupSlot(u16Link);
    GROUP_BODY body;
    if (nSlot < 0 || bodiesSeen.test(static_cast<size_t>(nSlot)) || !s_bReadBody(u16Link, &body)) break;
    bodiesSeen.set(static_cast<size_t>(nSlot));
    if (++*pu32Steps > UNIT_STEP_LIMIT) return false;
    for (U16& u16Cell : body.u16Item) {
      if (++*pu32Steps > UNIT_STEP_LIMIT) return false;
      if (s_bIsOwnTrackId(u16Cell)) {
        // Only the unit bits change. With old unit 64, new unit 128 and index 3, the lower bits go
        // from 67 to 131.
        u16Cell = static_cast<U16>(TRACK_ID_BASE | u16NewUnit | s_u16TrackIndex(u16Cell));
      } else if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell) && !s_bRewriteUnitId(u16Cell, u16NewUnit, pu32Steps)) {
        return false;
      }
    }
    // Starts from the present entry, so bytes of the record beyond the group body keep their
    // values.
    WAYPOINT rewritten = *T_NAV_pGetWaypoint(static_cast<U16>(nSlot));
    std::memcpy(&rewritten, &body, sizeof body);
    T_NAV_TWR_vSetWaypointEntry(static_cast<U16>(nSlot), &rewritten);
    u16Link = body.u16NextIndex;
  }
  return true;
}

}  // namespace

BOOLEAN T_NAV_GROUP_DATA_bChangeu7UnitID(U16 u16NewUnitId) {
  if (s_sIds.u16Root == NONE) return FALSE;
  NavLock lock;
  U32 u32Steps = 0;
  // No header may be marked yet, not even the root's: the rewrite enters the root itself and would
  // return at once if it found it visited.
  s_vResetHeaderWalk();
  const bool bDone = s_bRewriteUnitId(s_sIds.u16Root, u16NewUnitId & TRACK_ID_UNIT_MASK, &u32Steps);
  // Set only after the walk, which looks for ids of the old unit. The mask keeps bits 6 to 10, so
  // 200 becomes 192. The change stands even if the step limit ended the walk; FALSE then reports
  // that ids may remain unchanged.
  s_sIds.u16Unit = u16NewUnitId & TRACK_ID_UNIT_MASK;
  H_DATABASE_bUpdateValueU32(FCID_SUID, s_sIds.u16Unit, NAV_WRITER_PRIORITY);
  return bDone ? TRUE : FALSE;
}
