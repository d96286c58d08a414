// Waypoint manager: sharing and locking (moving items between the store's shared and
// locked regions by copies linked in their place), hiding and showing, for a selection or
// for every item at the top of the tree. Navigation task.
#include <cstring>
#include <vector>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_group.h"
#include "nav/t_nav_twr_partition.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_track.h"
#include "nav/t_nav_twr_waypoint.h"
#include "screen/t_view.h"
#include "system/lm_log.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

// Pause before each top-level item of a share or lock of everything.
constexpr U32 SHARE_LOCK_ITEM_WAIT_US = 3000;

// A group or route directory with a record and the shared bit.
bool s_bSharedContainer(U16 u16Id) {
  // The record stores the bit inverted, so 0 means shared. An id that is neither a live group nor
  // a live route gives false, the same answer as a locked container.
  if (const GROUP_HEADER* p = pLiveGroupHeader(u16Id)) return p->bWpNotShared == 0;
  if (const ROUTE* p = pLiveRoute(u16Id)) return p->bRtNotShared == 0;
  return false;
}

bool s_bIsRoot(U16 u16Id) { return u16Id == T_NAV_GROUP_DATA_vGetRootGroupIndex(); }

void s_vOutOfRoom(void) {
  T_NAV_vSetNavUINoteWithTimeout(Out_of_waypoint_route_memory, nullptr, 5, FALSE);
  T_VIEW_vRequestExpeditedViewUpdate();
}

// Passes d through as the destination: TRUE locks, FALSE shares. The first item that finds no room
// ends the loop, but the items before it stay moved and the clean-up below still runs in full. The
// out-of-room note waits until the busy notice has stopped.
void s_vShareOrLockSelection(BOOLEAN d) {
  log_me("WPM: %s %u selected items\n", d ? "locking" : "sharing", static_cast<unsigned>(sSelection().u16Count));
  vStartBusyNotice();
  bool bOutOfRoom = false;
  for (U16 i = 0; i < sSelection().u16Count; ++i) {
    const U16 u16Id = sSelection().au16IDs[i];
    const U16 u16Parent = sSelection().au16Parents[i];
    if (u16Id == NAV_ID_NONE || u16Parent == NAV_ID_NONE) continue;
    if (T_NAV_GROUP_s32HandleShareLockSelectedItem(u16Id, u16Parent, d) < 0) {
      bOutOfRoom = true;
      break;
    }
  }
  // The worker only unlinks an old group and does not delete it, so the scan comes after the loop,
  // when this pass changes no more links.
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
  vSetInputState(STATE_ITEM_LIST);
  T_NAV_GROUP_vSwitchToBrowseMode();
  T_NAV_GROUP_bEnterGroup(T_NAV_GROUP_DATA_nGetRootGroup(), NAV_ID_NONE);
  // The loop reads ids and parents straight from the selection, so it may be cleared only after
  // the last item has been handled.
  vClearSelection();
  vStopBusyNotice();
  if (bOutOfRoom) s_vOutOfRoom();
}

// Hiding changes a flag and leaves ids and links alone. That is why, unlike sharing, this needs no
// garbage scan and does not go back to the root, and no item can stop the loop.
void s_vHideOrShowSelection(bool bHide) {
  log_me("WPM: %s %u selected items\n", bHide ? "hiding" : "showing", static_cast<unsigned>(sSelection().u16Count));
  vStartBusyNotice();
  for (U16 i = 0; i < sSelection().u16Count; ++i) {
    const U16 u16Id = sSelection().au16IDs[i];
    if (u16Id == NAV_ID_NONE || sSelection().au16Parents[i] == NAV_ID_NONE) continue;
    if (bHide) {
      T_NAV_GROUP_vHideOneItem(u16Id);
    } else {
      T_NAV_GROUP_vShowOneItem(u16Id);
    }
  }
  T_NAV_GROUP_vSwitchToBrowseMode();
  vClearSelection();
  vStopBusyNotice();
  T_NAV_vActivateUpdateHideStatus();
}

// Waypoints, groups and routes are changed in a local copy that goes back through the store's own
// save call, never by writing to the live record. For a group only the header's flag changes; its
// members keep theirs. An id that matches no live item changes nothing.
void s_vSetHidden(U16 u16Id, bool bHide) {
  if (const WAYPOINT* pWp = pLiveWaypoint(u16Id)) {
    WAYPOINT copy = *pWp;
    copy.bHide = bHide ? 1 : 0;
    T_NAV_vSaveWaypoint(u16Id, &copy, FALSE, FALSE);
  } else if (const GROUP_HEADER* pHeader = pLiveGroupHeader(u16Id)) {
    GROUP_HEADER header = *pHeader;
    header.bHide = bHide ? 1 : 0;
    T_NAV_GROUP_DATA_bModifyGroup(u16Id, &header);
  } else if (const ROUTE* pRoute = pLiveRoute(u16Id)) {
    ROUTE route = *pRoute;
    route.bHide = bHide ? 1 : 0;
    // The route calls take an index, not an id. The mask clears bits 11, 14 and 15 to get it; the
    // share worker goes the other way by adding ROUTE_ID_BASE.
    T_NAV_bSaveRoute(u16Id & 0x37FF, &route, FALSE);
  } else if (T_NAV_GROUP_bIsOwnTrackId(u16Id) && T_NAV_pGetTrackHeader(u16Id & 0x3F) != nullptr) {
    const U16 u16Index = u16Id & 0x3F;
    const bool bVisible = T_NAV_bGetTrackVisibility(u16Index) != FALSE;
    // Visibility is the opposite of hidden, so equal flags mean a change is due. A visible track
    // to be hidden has true == true and is set to FALSE; a visible track to be shown has true !=
    // false and is left alone.
    if (bVisible == bHide) T_NAV_vSetTrackVisibility(u16Index, bHide ? FALSE : TRUE);
  }
  T_NAV_vActivateUpdateHideStatus();
}

// The multi-waypoint flag and the disabled separator bracket the bulk change. There is no early
// return, so both are put back even when the store runs out of room; keep it that way when adding
// steps.
void s_vShareOrLockAll(BOOLEAN d) {
  T_NAV_TWR_vSetMultiWaypointFlag(TRUE);
  vStartBusyNotice();
  T_NAV_TWR_bDisableShareLockSeperator(TRUE);
  const S32 s32Result = T_NAV_GROUP_s32ChangeAllItemShareOrHide(T_NAV_GROUP_DATA_nGetRootGroup(),
                                                                d ? CHANGE_ITEM_TO_LOCK : CHANGE_ITEM_TO_SHARE);
  vStopBusyNotice();
  T_NAV_TWR_bDisableShareLockSeperator(FALSE);
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vStatisticRouteStore(TRUE);
  if (s32Result < 0) s_vOutOfRoom();
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
  // Counted a second time because the garbage scan ran after the first count.
  T_NAV_TWR_vStatisticWaypointStore(TRUE);
  T_NAV_TWR_vStatisticRouteStore(TRUE);
  T_NAV_TWR_vSetMultiWaypointFlag(FALSE);
  vSetInputState(STATE_ITEM_LIST);
  T_NAV_GROUP_vSwitchToBrowseMode();
  T_NAV_GROUP_bEnterGroup(T_NAV_GROUP_DATA_nGetRootGroup(), NAV_ID_NONE);
}

void s_vHideOrShowAll(bool bHide) {
  log_me("WPM: %s every item of the root\n", bHide ? "hiding" : "showing");
  vStartBusyNotice();
  // The result can be ignored: the worker returns -1 only when sharing or locking. Each item's
  // hide or show also requests the hide status update itself.
  T_NAV_GROUP_s32ChangeAllItemShareOrHide(T_NAV_GROUP_DATA_nGetRootGroup(),
                                          bHide ? CHANGE_ITEM_TO_HIDE : CHANGE_ITEM_TO_SHOW);
  vStopBusyNotice();
  T_NAV_GROUP_vSwitchToBrowseMode();
}

}  // namespace

// ---- Starting a selection ------------------------------------------------------------------

void T_NAV_GROUP_vSelectMultipleAndShare(U32) {
  const U16 u16Dir = sWindow().u16CurrentGroupID;
  // Inside a locked group or route nothing can be picked for sharing. The root passes whatever its
  // own bit says, since it may hold items of both regions.
  if (!s_bIsRoot(u16Dir) && !s_bSharedContainer(u16Dir)) {
    T_NAV_vSetNavUINote(Can_not_be_shared, nullptr, FALSE);
    return;
  }
  vStartSelection(Done_Bar, Menu_Share, T_NAV_GROUP_vShareSelectedItems, GROUP_MULTI_SELECT_SHARE, false);
}

void T_NAV_GROUP_vSelectMultipleAndLock(U32) {
  const U16 u16Dir = sWindow().u16CurrentGroupID;
  // The mirror of the share check: a shared container refuses locking, while the root and locked
  // containers go on to the selection.
  if (!s_bIsRoot(u16Dir) && s_bSharedContainer(u16Dir)) {
    T_NAV_vSetNavUINote(can_not_be_locked, nullptr, FALSE);
    return;
  }
  vStartSelection(Done_Bar, Menu_Lock, T_NAV_GROUP_vNoShareSelectedItems, GROUP_MULTI_SELECT_LOCK, false);
}

void T_NAV_GROUP_vSelectMultipleAndShow(U32) {
  vStartSelection(Done_Bar, Menu_Show, T_NAV_GROUP_vShowSelectedItems, GROUP_MULTI_SELECT_SHOW, false);
}

void T_NAV_GROUP_vSelectMultipleAndHide(U32) {
  vStartSelection(Done_Bar, Menu_Hide, T_NAV_GROUP_vHideSelectedItems, GROUP_MULTI_SELECT_HIDE, false);
}

// ---- Completions ----------------------------------------------------------------------------

void T_NAV_GROUP_vShareSelectedItems(U32) { s_vShareOrLockSelection(FALSE); }

void T_NAV_GROUP_vNoShareSelectedItems(U32) { s_vShareOrLockSelection(TRUE); }

void T_NAV_GROUP_vShowSelectedItems(U32) { s_vHideOrShowSelection(false); }

void T_NAV_GROUP_vHideSelectedItems(U32) { s_vHideOrShowSelection(true); }

void T_NAV_GROUP_vSelectAllAndShare(U32) { s_vShareOrLockAll(FALSE); }

void T_NAV_GROUP_vSelectAllAndLock(U32) { s_vShareOrLockAll(TRUE); }

void T_NAV_GROUP_vSelectAllAndShow(U32) { s_vHideOrShowAll(false); }

void T_NAV_GROUP_vSelectAllAndHide(U32) { s_vHideOrShowAll(true); }

// ---- Workers ----------------------------------------------------------------------------------

S32 T_NAV_GROUP_s32HandleShareLockSelectedItem(U16 u16Item, U16 u16Container, BOOLEAN bDestNotShared) {
  // Reduced to 0 or 1 so that it compares directly with the records' not-shared bits. The result
  // is -1 when no copy could be made and 1 otherwise, which includes dead ids and items already in
  // the wanted region.
  const U8 d = bDestNotShared ? 1 : 0;
  if (T_NAV_GROUP_bIsGroupId(u16Item)) {
    const GROUP_HEADER* pHeader = pLiveGroupHeader(u16Item);
    if (pHeader == nullptr || pHeader->bWpNotShared == d) return 1;
    const bool bDefault = u16Item == T_NAV_GROUP_DATA_nGetDefaultGroup();
    const U16 u16Copy = T_NAV_GROUP_u16CopySelectedGroupContent(u16Item, u16Container, bDestNotShared);
    // Nothing has been unlinked yet, so on failure the old group is still in its container.
    if (u16Copy == NAV_ID_NONE) return -1;
    // The copy has a new id, so the default role must move with it or it would stay on the group
    // unlinked next.
    if (bDefault) T_NAV_GROUP_DATA_bSetDefaultGroup(u16Copy);
    T_NAV_GROUP_DATA_bRemoveLink(u16Container, u16Item);
    return 1;
  }
  if (T_NAV_GROUP_bIsWaypointId(u16Item)) {
    const WAYPOINT* pWp = pLiveWaypoint(u16Item);
    if (pWp == nullptr || pWp->bWpNotShared == d) return 1;
    const U16 u16Copy = u16RegionCopyOfWaypoint(*pWp, bDestNotShared, nullptr);
    if (u16Copy == NAV_ID_NONE) return -1;
    T_NAV_GROUP_DATA_bRemoveLink(u16Container, u16Item);
    T_NAV_GROUP_DATA_bAddLink(u16Container, u16Copy);
    // Another group may still link the old waypoint. It is then kept there in its old region, and
    // only this container gets the copy.
    if (!T_NAV_GROUP_DATA_bIsInAnyGroup(u16Item)) T_NAV_bDeleteWaypoint(u16Item, FALSE);
    return 1;
  }
  if (T_NAV_GROUP_bIsRouteId(u16Item)) {
    const ROUTE* pRoute = pLiveRoute(u16Item);
    if (pRoute == nullptr || pRoute->bRtNotShared == d) return 1;
    // A copy by value, because the loop below adds waypoints to the store while it is still
    // reading the old point list.
    const ROUTE old = *pRoute;
    ROUTE route = {};
    route.nCount = old.nCount;
    route.bHide = old.bHide;
    route.bRtNotShared = d;
    route.u32DateTime = old.u32DateTime;
    std::memcpy(route.sName, old.sName, sizeof route.sName);
    if (old.nCount <= NAV_MAX_ROUTE_POINTS) {
      U32 u32Points = 0;
      // Live points are packed to the front in their old order. With four points of which the
      // second is dead, the copies land in slots 0, 1 and 2 and nCount becomes 3.
      for (U32 i = 0; i < old.nCount; ++i) {
        const WAYPOINT* pPoint = pLiveWaypoint(old.anWaypoint[i]);
        if (pPoint == nullptr) continue;
        const U16 u16Copy = u16RegionCopyOfWaypoint(*pPoint, bDestNotShared, nullptr);
        if (u16Copy == NAV_ID_NONE) return -1;
        route.anWaypoint[u32Points++] = u16Copy;
      }
      // Points that were no waypoints are left out: the count is what the list holds.
      route.nCount = u32Points;
    }
    // A route in the store that already matches is linked instead of adding a second one. Only a
    // newly added route can fail here for lack of room, and the old route is still linked at that
    // point.
    U16 u16Index = T_NAV_u16FindRoute(&route);
    const bool bNew = u16Index == NAV_ID_NONE;
    if (bNew) {
      u16Index = T_NAV_nAddRoute(&route);
      if (u16Index == NAV_ID_NONE) return -1;
    }
    T_NAV_vActivateUpdateHideStatus();
    const U16 u16NewId = static_cast<U16>(ROUTE_ID_BASE + u16Index);
    T_NAV_GROUP_DATA_bRemoveLink(u16Container, u16Item);
    const BOOLEAN bLinked = T_NAV_GROUP_DATA_bAddLink(u16Container, u16NewId);
    // As with waypoints, the old route goes only when no group links it any more.
    if (!T_NAV_GROUP_DATA_bIsInAnyGroup(u16Item)) T_NAV_bDeleteRoute(u16Item & 0x37FF, FALSE);
    if (bNew && bLinked) T_NAV_bSaveRoute(u16Index, &route, FALSE);
    return 1;
  }
  // Tracks and other ids have no region to move between here, so they count as done and do not
  // stop the caller's loop.
  return 1;
}

S32 T_NAV_GROUP_s32ChangeAllItemShareOrHide(U16 u16Group, CHANGE_ITEM_MODE eMode) {
  const GROUP_HEADER* pHeader = pLiveGroupHeader(u16Group);
  if (pHeader == nullptr) return 1;
  // The members are read first: sharing and locking relink them.
  std::vector<U16> cells;
  u16WalkBodyChain(pHeader->u16FirstBodyIndex, [&](U16, const GROUP_BODY& body) {
    for (U16 u16Cell : body.u16Item) cells.push_back(u16Cell);
    return true;
  });
  for (U16 u16Id : cells) {
    if (u16Id == NAV_ID_NONE) continue;
    const WAYPOINT* pWp = pLiveWaypoint(u16Id);
    // Waypoints with MOB status are left as they are in all four modes; the bad-key signal marks
    // each one skipped.
    if (pWp != nullptr && pWp->u8Status == WPT_STATUS_MOB) {
      L_SEMA_Signal(SEMA_KEYCLICK_BAD);
      continue;
    }
    // A waypoint must be live to count, but groups, routes and tracks pass on their id alone,
    // since the calls below check their records.
    const bool bItem = pWp != nullptr || T_NAV_GROUP_bIsGroupId(u16Id) || T_NAV_GROUP_bIsRouteId(u16Id) ||
                       T_NAV_GROUP_bIsOwnTrackId(u16Id);
    if (!bItem) continue;
    switch (eMode) {
      case CHANGE_ITEM_TO_SHARE:
      case CHANGE_ITEM_TO_LOCK:
        T_NAV_vSleep(SHARE_LOCK_ITEM_WAIT_US);
        // Members moved before the failure stay moved; there is no rollback. A sub-group is handed
        // over as one item.
        if (T_NAV_GROUP_s32HandleShareLockSelectedItem(u16Id, u16Group, eMode == CHANGE_ITEM_TO_LOCK) < 0) return -1;
        break;
      case CHANGE_ITEM_TO_HIDE:
        T_NAV_GROUP_vHideOneItem(u16Id);
        break;
      case CHANGE_ITEM_TO_SHOW:
        T_NAV_GROUP_vShowOneItem(u16Id);
        break;
    }
  }
  return 1;
}

void T_NAV_GROUP_vHideOneItem(U16 u16Item) { s_vSetHidden(u16Item, true); }

void T_NAV_GROUP_vShowOneItem(U16 u16Item) { s_vSetHidden(u16Item, false); }
