// Waypoint manager: duplicate and move through the clipboard, paste, and the copies that
// keep shared and locked items in their own regions (the store's link operation asks for
// them). Navigation task; the store's operations take RES_NAV_DATA themselves.
#include <cstdio>
#include <cstring>
#include <vector>

#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "system/lm_log.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

// Link requests copy content across regions only in these four modes; in any other mode
// T_NAV_GROUP_u16CopyContentForAddLink hands the id back unchanged.
bool s_bCopyMode(void) {
  return sWindow().eMode == MODE_BROWSE || sWindow().eMode == MODE_EDIT_GROUP || sWindow().eMode == MODE_EDIT_ROUTE ||
         sWindow().eMode == MODE_PASTE;
}

U16 s_u16RouteId(U16 u16Index) { return static_cast<U16>(ROUTE_ID_BASE + u16Index); }

// Copies a group below the parent in region d; sources and copies met before are skipped
// (a group linked into itself, or a copy made inside its own source).
U16 s_u16CopyGroup(U16 u16Source, U16 u16Parent, BOOLEAN d, std::vector<bool>& abMet) {
  const GROUP_HEADER* pSource = pLiveGroupHeader(u16Source);
  // The table is indexed by the low 14 bits of the id, so it needs 0x4000 entries. A source met a
  // second time returns NAV_ID_NONE: if G holds A and B, and B holds A too, A is copied once,
  // where the walk meets it first.
  if (pSource == nullptr || abMet[u16Source & 0x3FFF]) return NAV_ID_NONE;
  abMet[u16Source & 0x3FFF] = true;
  GROUP_HEADER header = {};
  header.u8Status = WPT_STATUS_GROUP_HEADER;
  header.bWpNotShared = d ? 1 : 0;
  header.bHide = pSource->bHide;
  header.u8Icon = pSource->u8Icon;
  header.u32DateTime = pSource->u32DateTime;
  header.u16ParentIndex = u16Parent;
  header.u16FirstBodyIndex = NAV_ID_NONE;
  std::memcpy(header.sName, pSource->sName, sizeof header.sName);
  const U16 u16New = T_NAV_GROUP_DATA_nNewGroup(&header);
  if (u16New == NAV_ID_NONE) return NAV_ID_NONE;
  // The copy is marked as well as the source. When the parent lies inside the source, the link
  // below puts the copy among the very cells that are read next, and without the mark the copy
  // would be copied again, level after level.
  abMet[u16New & 0x3FFF] = true;
  if (u16Source == T_NAV_GROUP_DATA_nGetDefaultGroup()) T_NAV_GROUP_DATA_bSetDefaultGroup(u16New);
  T_NAV_GROUP_DATA_bAddLink(u16Parent, u16New);

  // The cells are read first: the links below change the store's slots.
  std::vector<U16> cells;
  u16WalkBodyChain(pSource->u16FirstBodyIndex, [&](U16, const GROUP_BODY& body) {
    for (U16 u16Item : body.u16Item) {
      if (u16Item != NAV_ID_NONE) cells.push_back(u16Item);
    }
    return true;
  });
  for (U16 u16Item : cells) {
    if (const WAYPOINT* pWp = pLiveWaypoint(u16Item)) {
      const U16 u16Copy = u16RegionCopyOfWaypoint(*pWp, d, nullptr);
      if (u16Copy != NAV_ID_NONE) T_NAV_GROUP_DATA_bAddLink(u16New, u16Copy);
    } else if (T_NAV_GROUP_bIsGroupId(u16Item)) {
      s_u16CopyGroup(u16Item, u16New, d, abMet);
    } else if (const ROUTE* pRoute = pLiveRoute(u16Item)) {
      ROUTE route = {};
      route.bRtNotShared = d ? 1 : 0;
      route.bHide = pRoute->bHide;
      route.nCount = pRoute->nCount;
      route.u32DateTime = pRoute->u32DateTime;
      std::memcpy(route.sName, pRoute->sName, sizeof route.sName);
      std::memcpy(route.anWaypoint, pRoute->anWaypoint, sizeof route.anWaypoint);
      // Points are replaced before the search below, which has to compare the route as it will be
      // stored. A point without a live record, or one that got no copy, keeps its old id; with a
      // count out of range the list is carried over untouched.
      if (route.nCount >= 1 && route.nCount <= NAV_MAX_ROUTE_POINTS) {
        for (U32 i = 0; i < route.nCount; ++i) {
          const WAYPOINT* pPoint = pLiveWaypoint(route.anWaypoint[i]);
          if (pPoint == nullptr) continue;
          const U16 u16Copy = u16RegionCopyOfWaypoint(*pPoint, d, nullptr);
          if (u16Copy != NAV_ID_NONE) route.anWaypoint[i] = u16Copy;
        }
      }
      // An existing route that matches is linked instead of taking another slot. Only a new route
      // is saved, and only after its link succeeded.
      const U16 u16Found = T_NAV_u16FindRoute(&route);
      T_NAV_vActivateUpdateHideStatus();
      if (u16Found != NAV_ID_NONE) {
        T_NAV_GROUP_DATA_bAddLink(u16New, s_u16RouteId(u16Found));
      } else {
        const U16 u16Index = T_NAV_nAddRoute(&route);
        if (u16Index != NAV_ID_NONE && T_NAV_GROUP_DATA_bAddLink(u16New, s_u16RouteId(u16Index))) {
          T_NAV_bSaveRoute(u16Index, &route, FALSE);
        }
      }
    } else if (T_NAV_GROUP_bIsOwnTrackId(u16Item) && T_NAV_pGetTrackHeader(u16Item & 0x3F) != nullptr) {
      T_NAV_GROUP_DATA_bAddLink(u16New, u16Item);
    }
  }
  return u16New;
}

// The note of a count in decimal for 2 ticks.
void s_vCountNote(const char* const* ppMessage, U32 u32Count) {
  char acCount[16];
  std::snprintf(acCount, sizeof acCount, "%u", static_cast<unsigned>(u32Count));
  T_NAV_vSetNavUINoteWithTimeout(ppMessage, acCount, 2, FALSE);
}

// Paste mode with the clipboard already filled.
void s_vEnterPasteMode(BOOLEAN bCut) {
  vSetWindowMessage(TEXT_LOW_BAR, Paste_here);
  char acInstruction[sizeof sWindow().strInstructionText] = {};
  vAppendText(acInstruction, sizeof acInstruction, pcText(Select_Dir_Paste));
  vSetWindowText(TEXT_INSTRUCTION, acInstruction, sizeof acInstruction);
  vSetHighlightIndex(0);
  vSetCutSelection(bCut);
  vSetMode(MODE_PASTE);
  vSetInputState(STATE_ITEM_LIST);
}

void s_vClipHighlighted(BOOLEAN bCut) {
  const U16 u16Id = u16HighlightedId();
  // A waypoint with this status is refused for cutting and copying alike. The test stands before
  // vSelectOnly, so a refusal leaves the selection and the mode as they were.
  if (const WAYPOINT* pWp = pLiveWaypoint(u16Id); pWp != nullptr && pWp->u8Status == WPT_STATUS_MOB) {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  vSelectOnly(u16Id, sWindow().u16CurrentGroupID);
  s_vEnterPasteMode(bCut);
}

// A move is refused when the target, or a group above it, is a group being moved: the
// moved group would end up inside itself, cut off from the root.
bool s_bMoveIntoItself(U16 u16Target) {
  U16 u16Start = u16Target;
  // The climb follows group headers, and a route has none, so for an open route it starts at the
  // window's parent directory.
  if (T_NAV_GROUP_bIsRouteId(u16Target)) u16Start = sWindow().u16ParentGroupID;
  std::vector<bool> abMet(0x4000, false);
  // Climbs from the target to the top. With A below the root and B in A, moving A into B starts at
  // B, reaches A, finds it selected and refuses; moving B into A meets only A and the root and is
  // allowed. A dead header or a group met twice ends the climb, so a looped tree cannot hang it.
  for (U16 u16Id = u16Start; u16Id != NAV_ID_NONE;) {
    for (U16 i = 0; i < sSelection().u16Count; ++i) {
      if (sSelection().au16IDs[i] == u16Id && T_NAV_GROUP_bIsGroupId(u16Id)) return true;
    }
    const GROUP_HEADER* pHeader = pLiveGroupHeader(u16Id);
    if (pHeader == nullptr || abMet[u16Id & 0x3FFF]) break;
    abMet[u16Id & 0x3FFF] = true;
    u16Id = pHeader->u16ParentIndex;
  }
  return false;
}

// Finds the id a moved item is linked under in the target of region d; copies made are
// flagged. 0xFFFF: nothing to link (skipped or no room). *pbLinked: the copy linked itself.
U16 s_u16MoveId(U16 u16Id, U16 u16Target, BOOLEAN d, bool* pbCopied, bool* pbLinked) {
  *pbLinked = false;
  const bool bRouteTarget = T_NAV_GROUP_bIsRouteId(u16Target);
  const bool bRoot = u16Target == T_NAV_GROUP_DATA_nGetRootGroup();
  // A route takes waypoints only. The id goes out unchanged here even when the regions differ, as
  // the link operation asks for the region copy itself.
  if (bRouteTarget) return T_NAV_GROUP_bIsWaypointId(u16Id) ? u16Id : NAV_ID_NONE;
  if (const WAYPOINT* pWp = pLiveWaypoint(u16Id)) {
    // The root accepts waypoints and routes of both regions as they are. Elsewhere the flag must
    // equal the target's, which is why d is first reduced to 0 or 1.
    if (bRoot || pWp->bWpNotShared == (d ? 1 : 0)) return u16Id;
    bool bAdded = false;
    const U16 u16Copy = u16RegionCopyOfWaypoint(*pWp, d, &bAdded);
    // Only a waypoint that was really added counts as copied; an existing one handed back does
    // not. The flag later decides whether the paste runs garbage collection.
    if (bAdded) *pbCopied = true;
    return u16Copy;
  }
  if (const ROUTE* pRoute = pLiveRoute(u16Id)) {
    if (bRoot || pRoute->bRtNotShared == (d ? 1 : 0)) return u16Id;
    ROUTE route = *pRoute;
    route.bRtNotShared = d ? 1 : 0;
    const U16 u16Found = T_NAV_u16FindRoute(&route);
    T_NAV_vActivateUpdateHideStatus();
    if (u16Found != NAV_ID_NONE) return s_u16RouteId(u16Found);
    const U16 u16Index = T_NAV_nAddRoute(&route);
    // No route slot: the route stays where it was.
    if (u16Index == NAV_ID_NONE) return NAV_ID_NONE;
    *pbCopied = true;
    // Here the slot is taken before the points are copied, the other way round from
    // s_u16CopyGroup. The new route starts with the old points and is saved after each one that is
    // replaced, so a point that gets no copy simply keeps its old id.
    for (U32 i = 0; i < route.nCount && i < NAV_MAX_ROUTE_POINTS; ++i) {
      const WAYPOINT* pPoint = pLiveWaypoint(route.anWaypoint[i]);
      if (pPoint == nullptr || pPoint->bWpNotShared == route.bRtNotShared) continue;
      const U16 u16Copy = u16RegionCopyOfWaypoint(*pPoint, d, nullptr);
      if (u16Copy == NAV_ID_NONE) continue;
      route.anWaypoint[i] = u16Copy;
      T_NAV_bSaveRoute(u16Index, &route, FALSE);
    }
    return s_u16RouteId(u16Index);
  }
  if (const GROUP_HEADER* pHeader = pLiveGroupHeader(u16Id)) {
    if (pHeader->bWpNotShared == (d ? 1 : 0)) return u16Id;
    // One copy, linked into the target by the copy itself.
    const U16 u16Copy = T_NAV_GROUP_u16CopySelectedGroupContent(u16Id, u16Target, d);
    if (u16Copy == NAV_ID_NONE) return NAV_ID_NONE;
    *pbCopied = true;
    *pbLinked = true;
    return u16Copy;
  }
  return u16Id;
}

}  // namespace

// ---- Copies for the store's link operation ------------------------------------------------

U16 T_NAV_GROUP_u16CopyContentForAddLink(BOOLEAN bDestinationNotShared, U16 u16DestinationGroup, U16 u16Item) {
  if (!s_bCopyMode()) return u16Item;
  const U8 d = bDestinationNotShared ? 1 : 0;
  if (T_NAV_GROUP_bIsWaypointId(u16Item)) {
    const WAYPOINT* pWp = pLiveWaypoint(u16Item);
    if (pWp == nullptr) return NAV_ID_NONE;
    if (pWp->bWpNotShared == d) return u16Item;
    return u16RegionCopyOfWaypoint(*pWp, d, nullptr);
  }
  if (T_NAV_GROUP_bIsRouteId(u16Item)) {
    const ROUTE* pRoute = pLiveRoute(u16Item);
    if (pRoute == nullptr) return NAV_ID_NONE;
    if (pRoute->bRtNotShared == d) return u16Item;
    ROUTE route = {};
    route.bHide = pRoute->bHide;
    route.bRtNotShared = d;
    route.nCount = pRoute->nCount;
    route.u32DateTime = pRoute->u32DateTime;
    std::memcpy(route.sName, pRoute->sName, sizeof route.sName);
    std::memcpy(route.anWaypoint, pRoute->anWaypoint, sizeof route.anWaypoint);
    return T_NAV_GROUP_u16CopyRouteContent(&route);
  }
  if (const GROUP_HEADER* pHeader = pLiveGroupHeader(u16Item)) {
    if (pHeader->bWpNotShared != d) {
      return T_NAV_GROUP_u16CopySelectedGroupContent(u16Item, u16DestinationGroup, bDestinationNotShared);
    }
  }
  return u16Item;
}

U16 T_NAV_GROUP_u16CopyRouteContent(const ROUTE* pRoute) {
  if (pRoute == nullptr) return NAV_ID_NONE;
  // Taken by value, since pRoute may point into the store and the calls below add routes and
  // waypoints there.
  const ROUTE source = *pRoute;
  // The new route starts without points; the count and the point list are left out here because
  // the links in the loop append them one by one.
  ROUTE route = {};
  route.u32DateTime = source.u32DateTime;
  std::memcpy(route.sName, source.sName, sizeof route.sName);
  route.bHide = source.bHide;
  route.bRtNotShared = source.bRtNotShared;
  T_NAV_vActivateUpdateHideStatus();
  const U16 u16Index = T_NAV_nAddRoute(&route);
  if (u16Index == NAV_ID_NONE) return NAV_ID_NONE;
  const U16 u16Route = s_u16RouteId(u16Index);
  for (U32 i = 0; i < source.nCount && i < NAV_MAX_ROUTE_POINTS; ++i) {
    const WAYPOINT* pPoint = pLiveWaypoint(source.anWaypoint[i]);
    if (pPoint == nullptr) continue;
    // A point already of the route's region is kept as it stands.
    U16 u16Point = source.anWaypoint[i];
    if (pPoint->bWpNotShared != source.bRtNotShared) {
      u16Point = u16RegionCopyOfWaypoint(*pPoint, source.bRtNotShared, nullptr);
      if (u16Point == NAV_ID_NONE) return NAV_ID_NONE;
    }
    if (!T_NAV_GROUP_DATA_bAddLink(u16Route, u16Point)) return NAV_ID_NONE;
  }
  // The links changed the store's record, not the local one, which still has no points. The stored
  // record is therefore read back and that one is saved.
  ROUTE stored;
  T_NAV_vCopyRoute(u16Index, &stored);
  T_NAV_bSaveRoute(u16Index, &stored, FALSE);
  return u16Route;
}

U16 T_NAV_GROUP_u16CopySelectedGroupContent(U16 u16Source, U16 u16Parent, BOOLEAN bNotShared) {
  std::vector<bool> abMet(0x4000, false);
  return s_u16CopyGroup(u16Source, u16Parent, bNotShared, abMet);
}

// ---- Clipboard ------------------------------------------------------------------------------

void T_NAV_GROUP_vCutSelectedItems(U32) { s_vEnterPasteMode(TRUE); }

void T_NAV_GROUP_vCopySelectedItems(U32) { s_vEnterPasteMode(FALSE); }

void T_NAV_GROUP_vCutHighlightedItem(U32) { s_vClipHighlighted(TRUE); }

void T_NAV_GROUP_vCopyHighlightedItem(U32) { s_vClipHighlighted(FALSE); }

void T_NAV_GROUP_vPasteSelectedItems(void) {
  const U16 u16Target = sWindow().u16CurrentGroupID;
  BOOLEAN d = FALSE;
  if (const GROUP_HEADER* pHeader = pLiveGroupHeader(u16Target)) {
    d = pHeader->bWpNotShared;
  } else if (T_NAV_GROUP_bIsRouteId(u16Target)) {
    const ROUTE* pRoute = pLiveRoute(u16Target);
    d = pRoute != nullptr ? pRoute->bRtNotShared : 0;
  } else {
    return;
  }
  const bool bRouteTarget = T_NAV_GROUP_bIsRouteId(u16Target);
  vStartBusyNotice();
  if (!sSelection().bCut) {
    U32 u32Copied = 0;
    bool bGroupMet = false;
    for (U16 i = 0; i < sSelection().u16Count; ++i) {
      const U16 u16Id = sSelection().au16IDs[i];
      if (u16Id == NAV_ID_NONE || sSelection().au16Parents[i] == NAV_ID_NONE) continue;
      if (T_NAV_GROUP_bIsGroupId(u16Id)) {
        if (!bGroupMet) T_NAV_vSetNavUINoteWithTimeout(Groups_will_not_be_bcopied, nullptr, 2, FALSE);
        bGroupMet = true;
        continue;
      }
      if (bRouteTarget && !T_NAV_GROUP_bIsWaypointId(u16Id)) continue;
      // The link operation makes any region copy itself. Within one region no copy arises: the
      // target gets a further link to the same item.
      if (T_NAV_GROUP_DATA_bAddLink(u16Target, u16Id)) ++u32Copied;
    }
    if (!bGroupMet) s_vCountNote(Total_items_copied, u32Copied);
    log_me("WPM: copied %u items into 0x%04X\n", static_cast<unsigned>(u32Copied), u16Target);
  } else if ((sWindow().eMode == MODE_PASTE || sWindow().eMode == MODE_MULTI_SELECT) && sSelection().u16Count > 0 &&
             s_bMoveIntoItself(u16Target)) {
    T_NAV_vSetNavUINoteWithTimeout(Move_cannot_be_performed, nullptr, 2, FALSE);
    log_me("WPM: move into 0x%04X refused\n", u16Target);
  } else {
    U32 u32Moved = 0;
    bool bCopied = false;
    for (U16 i = 0; i < sSelection().u16Count; ++i) {
      const U16 u16Id = sSelection().au16IDs[i];
      const U16 u16Parent = sSelection().au16Parents[i];
      if (u16Id == NAV_ID_NONE || u16Parent == NAV_ID_NONE) continue;
      bool bLinked = false;
      const U16 u16Link = s_u16MoveId(u16Id, u16Target, d, &bCopied, &bLinked);
      if (u16Link == NAV_ID_NONE) continue;
      if (!bLinked && !T_NAV_GROUP_DATA_bAddLink(u16Target, u16Link)) continue;
      // Linking comes first and unlinking last, so an item whose copy or link failed stays where
      // it was and is not counted. The link removed is that of the original id, which differs from
      // u16Link after a region copy.
      T_NAV_GROUP_DATA_bRemoveLink(u16Parent, u16Id);
      ++u32Moved;
    }
    s_vCountNote(Total_items_moved, u32Moved);
    log_me("WPM: moved %u items into 0x%04X\n", static_cast<unsigned>(u32Moved), u16Target);
    // After region copies the originals may have lost their last link; collecting from the root
    // deletes those no group reaches.
    if (bCopied) T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
  }
  // The refused move comes through here too, so the clipboard is emptied and the items must be cut
  // again for another target.
  T_NAV_GROUP_vSwitchToBrowseMode();
  vClearSelection();
  vSetHighlightIndex(0);
  vSetInputState(STATE_ITEM_LIST);
  vRelist();
  vStopBusyNotice();
}
