// Waypoint manager: deleting. The window removes links only; the store's garbage
// collection from the root deletes what no group reaches any more. Menu handlers run on the
// navigation task under RES_NAV_DATA; the deferred actions run from the confirmation
// answers, under RES_NAV_DATA too.
#include <vector>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr_waypoint.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_messagebox.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

// Holds RES_NAV_DATA for a scope, so an early return gives it back too. The yes functions below
// take it and then call T_NAV_GROUP_vDeleteAllInstancesFromGroup, which takes it again, so the
// resource has to allow its holder a second lock.
class NavDataLock {
 public:
  NavDataLock() { L_MUTEX_LockWait(RES_NAV_DATA); }
  ~NavDataLock() { L_MUTEX_Unlock(RES_NAV_DATA); }
  NavDataLock(const NavDataLock&) = delete;
  NavDataLock& operator=(const NavDataLock&) = delete;
};

// The item the asked question is about, kept until the answer.
U16 s_u16PendingItem = NAV_ID_NONE;

// Run this after the links are gone: the scan starts at the root and deletes what it no longer
// reaches.
void s_vCollect(void) { T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup()); }

// Asks through the window's deferred yes/no pair.
void s_vAsk(const char* const* ppQuestion, NAV_CONF_FUNCTION pfnYes) {
  // The id is kept now because the highlight may stand on another row when the answer comes.
  s_u16PendingItem = u16HighlightedId();
  vSetNavConfYes(pfnYes);
  vSetNavConfNo(nullptr);
  T_MESSAGEBOX_vSetupConfMessageWithTitle(pcText(ppQuestion), []() { T_NAV_GROUP_vNavConfNo(0); },
                                          []() { T_NAV_GROUP_vNavConfYes(0); }, TRUE, 0);
}

bool s_bWaypointInUse(U16 u16Waypoint) {
  return T_NAV_bWaypointUsedInRoute(u16Waypoint, T_NAV_pGetCurrentRoute()) ? true : false;
}

// Only the low byte of the entry counts: 0x0100 gives false, 0x0101 true. An entry that cannot be
// fetched reads as not navigating.
bool s_bNavigating(void) {
  U32 u32Inip = 0;
  return H_DATABASE_bFetchU32(FCID_INIP, &u32Inip, nullptr, nullptr) && (u32Inip & 0xFF) != 0;
}

// The default group goes back to the root with the note.
void s_vResetDefaultGroup(void) {
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  T_NAV_vSetNavUINoteWithTimeout(Default_group_reset, nullptr, 2, FALSE);
  T_NAV_GROUP_DATA_bSetDefaultGroup(u16Root);
  H_DATABASE_bUpdateValueU32(FCID_SNDG, u16Root, 2);
}

// Both a cancelled question and a selection in use end here, back in selecting for deletion with
// the confirmation set again as the action that follows.
void s_vBackToSelecting(void) {
  vSetMultiSelectDone(T_NAV_GROUP_vDeleteSelectedConfirm);
  vSetMultiSelectMode(GROUP_MULTI_SELECT_DELETE);
}

}  // namespace

namespace nav_group {

void vDeleteAllInstances(U16 u16Group, U16 u16Item, std::vector<bool>& abVisited) {
  // Groups are not removed by this walk, only searched. The visited table must have 0x4000 entries
  // and be clear at the first call; it stops groups that contain each other from recursing without
  // end.
  if (!T_NAV_GROUP_bIsGroupId(u16Group) || T_NAV_GROUP_bIsGroupId(u16Item) || abVisited[u16Group & 0x3FFF]) return;
  abVisited[u16Group & 0x3FFF] = true;
  // Each removal may free a body: the chain is walked again from its start after one.
  for (bool bAgain = true; bAgain;) {
    bAgain = false;
    const GROUP_HEADER* pHeader = pLiveGroupHeader(u16Group);
    if (pHeader == nullptr) break;
    std::vector<U16> cells;
    u16WalkBodyChain(pHeader->u16FirstBodyIndex, [&](U16, const GROUP_BODY& body) {
      for (U16 u16Cell : body.u16Item) {
        if (u16Cell != NAV_ID_NONE) cells.push_back(u16Cell);
      }
      return true;
    });
    for (U16 u16Cell : cells) {
      if (u16Cell == u16Item) {
        // Take a group with cells W, A, W, removing W. The first pass unlinks one W and starts
        // over, the next searches A and unlinks the other, and the last finds A already visited
        // and no W left. A removal that fails asks for no new pass, so the loop cannot spin on it.
        if (T_NAV_GROUP_DATA_bRemoveLink(u16Group, u16Item)) {
          bAgain = true;
          break;
        }
      } else if (T_NAV_GROUP_bIsGroupId(u16Cell)) {
        vDeleteAllInstances(u16Cell, u16Item, abVisited);
      } else if (const ROUTE* pRoute = pLiveRoute(u16Cell)) {
        // A waypoint can stand in a route more than once, and the count is read afresh from the
        // live record, so the loop ends correctly as the route shrinks.
        for (U32 i = 0; i < pRoute->nCount && i < NAV_MAX_ROUTE_POINTS;) {
          if (pRoute->anWaypoint[i] == u16Item && T_NAV_GROUP_DATA_bRemoveLink(u16Cell, u16Item)) {
            i = 0;  // the points closed up: start again
            continue;
          }
          ++i;
        }
      }
    }
  }
  T_NAV_vActivateUpdateHideStatus();
}

}  // namespace nav_group

// Removes links only, from the given group and the groups and routes below it. Deleting the record
// is left to a collection run by the caller afterwards.
void T_NAV_GROUP_vDeleteAllInstancesFromGroup(U16 u16Group, U16 u16Item) {
  // The chart's deletes call this too, from the navigation task without the lock.
  NavDataLock lock;
  std::vector<bool> abVisited(0x4000, false);
  vDeleteAllInstances(u16Group, u16Item, abVisited);
}

// ---- One item ---------------------------------------------------------------------------------

void T_NAV_GROUP_vDeleteWaypointEX(U32) {
  const U16 u16Id = u16HighlightedId();
  if (!T_NAV_GROUP_bIsWaypointId(u16Id)) return;
  if (s_bWaypointInUse(u16Id)) {
    T_NAV_vSetNavUIError(Waypoint_used_in_route);
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  s_vAsk(Delete_Waypoint_Question, T_NAV_GROUP_vDeleteWaypoint);
}

// Unlinks the waypoint from the current directory alone; links in other groups stay. The record is
// looked up again, since it may have gone between the question and the answer.
void T_NAV_GROUP_vDeleteWaypoint(void) {
  if (pLiveWaypoint(s_u16PendingItem) != nullptr) {
    T_NAV_GROUP_DATA_bRemoveLink(sWindow().u16CurrentGroupID, s_u16PendingItem);
    vRelist();
  }
  T_NAV_vActivateUpdateHideStatus();
}

void T_NAV_GROUP_vDeleteAllInstancesWaypoint(U32) {
  const U16 u16Id = u16HighlightedId();
  if (!T_NAV_GROUP_bIsWaypointId(u16Id)) return;
  if (s_bWaypointInUse(u16Id)) {
    T_NAV_vSetNavUIError(Waypoint_used_in_route);
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  // This question does not use the window's yes/no pair, so the pending item is stored here and
  // the message box gets the yes function directly. That function takes the lock itself.
  s_u16PendingItem = u16Id;
  T_MESSAGEBOX_vSetupConfMessageWithTitle(pcText(Delete_All_Waypoint_Instances), nullptr,
                                          T_NAV_GROUP_vDeleteAllInstancesWaypointMsgConfirm, TRUE, 0);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

void T_NAV_GROUP_vDeleteAllInstancesWaypointMsgConfirm(void) {
  NavDataLock lock;
  T_NAV_GROUP_vDeleteAllInstancesFromGroup(T_NAV_GROUP_DATA_nGetRootGroup(), s_u16PendingItem);
  s_vCollect();
  vRelist();
}

void T_NAV_GROUP_vDeleteRouteEX(U32) {
  if (!T_NAV_GROUP_bIsRouteId(u16HighlightedId())) return;
  s_vAsk(Delete_Route_Question, T_NAV_GROUP_vDeleteRoute);
}

void T_NAV_GROUP_vDeleteRoute(void) {
  // Tested at the answer and not at the question, as the route may have been activated in between.
  // The mask takes the id bits off and leaves the route index.
  if (T_NAV_bIsRouteActive(s_u16PendingItem & 0x37FF)) {
    T_NAV_vSetNavUINote(Route_in_use_no_delete, nullptr, FALSE);
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  T_NAV_GROUP_DATA_bRemoveLink(sWindow().u16CurrentGroupID, s_u16PendingItem);
  s_vCollect();
  vRelist();
  T_NAV_vActivateUpdateHideStatus();
}

void T_NAV_GROUP_vDeleteAllInstancesRoute(U32) {
  const U16 u16Id = u16HighlightedId();
  if (!T_NAV_GROUP_bIsRouteId(u16Id)) return;
  s_u16PendingItem = u16Id;
  T_MESSAGEBOX_vSetupConfMessageWithTitle(pcText(Delete_All_Route_Instances), nullptr,
                                          T_NAV_GROUP_vDeleteAllInstancesRouteMsgConfirm, TRUE, 0);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

void T_NAV_GROUP_vDeleteAllInstancesRouteMsgConfirm(void) {
  NavDataLock lock;
  if (T_NAV_bIsRouteActive(s_u16PendingItem & 0x37FF)) {
    T_NAV_vSetNavUINote(Route_in_use_no_delete, nullptr, FALSE);
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  T_NAV_GROUP_vDeleteAllInstancesFromGroup(T_NAV_GROUP_DATA_nGetRootGroup(), s_u16PendingItem);
  s_vCollect();
  vRelist();
}

void T_NAV_GROUP_vDeleteTrackEX(U32) {
  if (!T_NAV_GROUP_bIsOwnTrackId(u16HighlightedId())) return;
  s_vAsk(Delete_Track_Question, T_NAV_GROUP_vDeleteTrack);
}

void T_NAV_GROUP_vDeleteTrack(void) {
  T_NAV_GROUP_DATA_bRemoveLink(sWindow().u16CurrentGroupID, s_u16PendingItem);
  vRelist();
  T_NAV_vActivateUpdateHideStatus();
}

// Works at once, without a question, so the pending item is not touched.
void T_NAV_GROUP_vDeleteAllInstancesTrack(U32) {
  const U16 u16Id = u16HighlightedId();
  if (!T_NAV_GROUP_bIsOwnTrackId(u16Id)) return;
  T_NAV_GROUP_vDeleteAllInstancesFromGroup(T_NAV_GROUP_DATA_nGetRootGroup(), u16Id);
  vRelist();
}

void T_NAV_GROUP_vDeleteGroupEX(U32) {
  if (!T_NAV_GROUP_bIsGroupId(u16HighlightedId())) return;
  s_vAsk(Delete_Group_Q, T_NAV_GROUP_vDeleteGroup);
}

void T_NAV_GROUP_vDeleteGroup(void) {
  const U16 u16Group = s_u16PendingItem;
  if (pLiveGroupHeader(u16Group) == nullptr) return;
  const U16 u16Default = T_NAV_GROUP_DATA_nGetDefaultGroup();
  const GROUP_HEADER* pDefault = pLiveGroupHeader(u16Default);
  // The default group goes when it is the deleted group or is found inside it. This has to be
  // settled while the group still exists and before the collection, or the default would name a
  // deleted group.
  bool bDefaultGoes = u16Group == u16Default;
  if (!bDefaultGoes && pDefault != nullptr) {
    const GROUP_HEADER header = *pDefault;
    bDefaultGoes = T_NAV_u16FindInGroup(FIND_GROUPHEADER_IN_GROUP, &header, u16Group) != NAV_ID_NONE;
  }
  if (bDefaultGoes) {
    s_vResetDefaultGroup();
    T_NAV_GROUP_vSwitchToBrowseMode();
  }
  T_NAV_GROUP_DATA_bRemoveLink(sWindow().u16CurrentGroupID, u16Group);
  // The slot is read again after the unlinking. Its parent index must go too, since climbs toward
  // the root follow that index and would still find the old parent.
  if (const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlot(u16Group);
      pSlot != nullptr && pSlot->header.u8Status == WPT_STATUS_GROUP_HEADER) {
    GROUP_HEADER header = pSlot->header;
    header.u16ParentIndex = NAV_ID_NONE;
    T_NAV_GROUP_DATA_bModifyGroup(u16Group, &header);
    T_NAV_GROUP_vUpdateDefaultGroup();
  }
  s_vCollect();
  vRelist();
  T_NAV_vActivateUpdateHideStatus();
}

void T_NAV_GROUP_vRemoveItemConfirm(void) {
  const U16 u16Id = u16HighlightedId();
  // The edit is recorded only if a link really went, with the top bit set on the id: 0x0012 is
  // recorded as 0x80000012.
  if (T_NAV_GROUP_DATA_bRemoveLink(sWindow().u16CurrentEditGroupID, u16Id)) {
    vRecordGroupEdit(0x80000000u | u16Id);
  }
  s_vCollect();
  vRelist();
}

void T_NAV_GROUP_vRouteEditDelete(U32) {
  T_NAV_GROUP_DATA_bRouteRemoveLink(sWindow().u16CurrentGroupID, u16HighlightedId());
  T_NAV_GROUP_bEnterRoute(sWindow().u16CurrentGroupID, NAV_ID_NONE);
}

void T_NAV_GROUP_vSelectAllAndDelete(U32) { T_NAV_vDeleteAllNavData(); }

// ---- A multi-selection ------------------------------------------------------------------------

void T_NAV_GROUP_vDeleteSelectedConfirm(U32) {
  // Unlike a single item's question, this one needs a function for no as well, to bring the
  // selecting mode back.
  vSetNavConfNo(T_NAV_GROUP_vCancelDeleteSelectedItemsEx);
  vSetNavConfYes(T_NAV_GROUP_vDeleteSelectedItemsEx);
  T_MESSAGEBOX_vSetupConfMessageWithTitle(pcText(Confirm_deletion), []() { T_NAV_GROUP_vNavConfNo(0); },
                                          []() { T_NAV_GROUP_vNavConfYes(0); }, TRUE, 0);
}

void T_NAV_GROUP_vCancelDeleteSelectedItemsEx(void) {
  s_vBackToSelecting();
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

namespace {

// Unlinks each entry from its directory, resetting the default group when it goes, then
// collects and returns to browsing.
void s_vDeleteEntries(bool bCollect) {
  log_me("WPM: deleting %u selected items\n", static_cast<unsigned>(sSelection().u16Count));
  for (U16 i = 0; i < sSelection().u16Count; ++i) {
    const U16 u16Id = sSelection().au16IDs[i];
    const U16 u16Parent = sSelection().au16Parents[i];
    if (u16Id != NAV_ID_NONE && u16Id == T_NAV_GROUP_DATA_nGetDefaultGroup()) s_vResetDefaultGroup();
    if (u16Id != NAV_ID_NONE && u16Parent != NAV_ID_NONE) {
      T_NAV_GROUP_DATA_bRemoveLink(u16Parent, u16Id);
      // A removed group no longer hangs below its old parent.
      if (const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlot(u16Id);
          T_NAV_GROUP_bIsGroupId(u16Id) && pSlot != nullptr && pSlot->header.u8Status == WPT_STATUS_GROUP_HEADER &&
          pSlot->header.u16ParentIndex == u16Parent) {
        // Done only when the index names the directory just unlinked; a group whose parent index
        // names another directory keeps it.
        GROUP_HEADER header = pSlot->header;
        header.u16ParentIndex = NAV_ID_NONE;
        T_NAV_GROUP_DATA_bModifyGroup(u16Id, &header);
      }
    }
  }
  // A default group inside a deleted group goes with it: back to the root.
  T_NAV_GROUP_vUpdateDefaultGroup();
  if (bCollect) s_vCollect();
  T_NAV_GROUP_vSwitchToBrowseMode();
  vClearSelection();
  vSetHighlightIndex(0);
  vSetInputState(STATE_ITEM_LIST);
  // The directory on show may itself have been deleted or collected; relisting it would then read
  // a dead record, so the default directory is entered instead.
  if (pLiveGroupHeader(sWindow().u16CurrentGroupID) == nullptr && pLiveRoute(sWindow().u16CurrentGroupID) == nullptr) {
    vEnterDefaultDirectory();
  } else {
    vRelist();
  }
}

}  // namespace

void T_NAV_GROUP_vDeleteSelectedItemsEx(void) {
  if (s_bNavigating()) {
    // The whole selection is checked before anything is unlinked, so one route or waypoint in use
    // leaves all entries in place. Without navigation the check is skipped.
    for (U16 i = 0; i < sSelection().u16Count; ++i) {
      const U16 u16Id = sSelection().au16IDs[i];
      const bool bInUse = (T_NAV_GROUP_bIsRouteId(u16Id) && T_NAV_bIsRouteActive(u16Id & 0x37FF)) ||
                          (T_NAV_GROUP_bIsWaypointId(u16Id) && s_bWaypointInUse(u16Id));
      if (!bInUse) continue;
      T_NAV_vSetNavUINote(Selection_in_use_no_delete, nullptr, FALSE);
      L_SEMA_Signal(SEMA_KEYCLICK_BAD);
      s_vBackToSelecting();
      return;
    }
  }
  vStartBusyNotice();
  s_vDeleteEntries(true);
  vStopBusyNotice();
  T_NAV_vActivateUpdateHideStatus();
}

// The plain variant: no check for items in use, no busy notice and no collection, so unlinked
// records wait for a later one.
void T_NAV_GROUP_vDeleteSelectedItems(U32) { s_vDeleteEntries(false); }
