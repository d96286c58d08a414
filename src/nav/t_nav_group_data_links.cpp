// Group engine: making, changing and deleting groups, linking items into groups and routes,
// and the membership and find queries over the tree.
#include "nav/t_nav_group_data.h"

#include <bitset>
#include <vector>

#include "lang_messages.h"
#include "nav/t_nav_data.h"
#include "nav/t_nav_group_data_internal.h"
#include "nav/t_nav_notice.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_waypoint.h"
#include "system/h_database.h"
#include "tasklayer/l_tables.h"

using namespace nav_group_data;

// ==== Groups.

U16 T_NAV_GROUP_DATA_nNewGroup(const GROUP_HEADER* pHeader) {
  // NONE is the single failure value here: for a null header, for no slot to be had, and for a
  // header that could not be written.
  if (pHeader == nullptr) return NONE;
  NavLock lock;
  // The allocator gets the header's own not-shared flag, so the slot is asked for in the same
  // region the group will claim to be in.
  const U16 u16Id = T_NAV_nAllocGroupSlot(pHeader->bWpNotShared);
  if (u16Id == NONE) return NONE;
  // A slot that was allocated but not filled has to go back at once, since the caller gets NONE
  // and has no id left to free it by.
  if (!s_bWriteHeader(u16Id, *pHeader)) {
    T_NAV_vFreeGroupSlot(u16Id);
    return NONE;
  }
  return u16Id;
}

// Replaces the whole header, including the parent index and the first body index. Start from a
// header read from the same group and change the fields wanted; a freshly built one would cut the
// group off from its chain of members.
BOOLEAN T_NAV_GROUP_DATA_bModifyGroup(U16 u16Group, const GROUP_HEADER* pHeader) {
  if (pHeader == nullptr) return FALSE;
  GROUP_SLOT slot;
  slot.header = *pHeader;
  return T_NAV_bSetGroupSlot(u16Group, &slot);
}

namespace {

// Depth first: walks the chain of bodies, deletes each subgroup found in a cell, then frees its
// own header slot. The caller must reset the header walk first, because s_bEnterHeader decides
// from that shared state whether a header may be entered, which is what ends the recursion when
// groups link to each other in a ring.
void s_vDeleteGroupTree(U16 u16Group) {
  const S32 nGroupSlot = s_nGroupSlot(u16Group);
  GROUP_HEADER header;
  if (nGroupSlot < 0 || !s_bReadHeader(u16Group, &header) || !s_bEnterHeader(nGroupSlot)) return;
  // Local to this group, unlike the header walk: it catches a chain that runs back into one of its
  // own bodies.
  std::bitset<NAV_MAX_SLOTS> bodiesSeen;
  for (U16 u16Link = header.u16FirstBodyIndex; u16Link != NONE;) {
    const S32 nSlot = s_nGroupSlot(u16Link);
    GROUP_BODY body;
    if (nSlot < 0 || bodiesSeen.test(static_cast<size_t>(nSlot)) || !s_bReadBody(u16Link, &body)) break;
    bodiesSeen.set(static_cast<size_t>(nSlot));
    for (U16 u16Cell : body.u16Item) {
      // Cells with waypoints, routes or tracks are passed over, so deleting a group does not
      // delete those items here. A group id whose slot no longer holds a header is passed over
      // too.
      if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell) && s_bIsHeaderSlot(u16Cell)) s_vDeleteGroupTree(u16Cell);
    }
    u16Link = body.u16NextIndex;
  }
  // The header goes last, after its subgroups. This function frees header slots and leaves the
  // body slots alone.
  T_NAV_vFreeGroupSlot(u16Group);
}

}  // namespace

// TRUE means that the id named a group slot and that slot was dealt with. A header takes its
// subgroups with it, while a slot of another group status, such as a body, is freed by itself.
BOOLEAN T_NAV_GROUP_DATA_bDeleteGroup(U16 u16Group) {
  NavLock lock;
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Group) || T_NAV_pGetGroupSlot(u16Group) == nullptr) return FALSE;
  // Must come before s_vDeleteGroupTree: marks left by an earlier walk could make s_bEnterHeader
  // turn the group away, and nothing would be deleted.
  s_vResetHeaderWalk();
  if (s_bIsHeaderSlot(u16Group)) {
    s_vDeleteGroupTree(u16Group);
  } else {
    T_NAV_vFreeGroupSlot(u16Group);
  }
  return TRUE;
}

S32 T_NAV_GROUP_DATA_nGetGroupChildList(U16, U16*, S32) { return 0; }

// ==== Links.

BOOLEAN T_NAV_GROUP_DATA_bIsValidGroupNavData(U16 u16Item) {
  if (u16Item == NONE) return FALSE;
  if (T_NAV_GROUP_DATA_bIsGroupId(u16Item)) {
    const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlot(u16Item);
    // A missing slot gives status 0, which matches neither group status below. Headers and bodies
    // both pass; a slot that is claimed but not yet written does not.
    const U8 u8Status = pSlot != nullptr ? s_u8Status(s_nGroupSlot(u16Item)) : 0;
    return u8Status == WPT_STATUS_GROUP_HEADER || u8Status == WPT_STATUS_GROUP_BODY ? TRUE : FALSE;
  }
  if (s_bIsWaypointId(u16Item)) {
    const WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Item);
    // The date doubles as a sign of real content: a waypoint with a proper status but a zero date
    // is not accepted as a member.
    return s_bIsWaypointStatus(pWp->u8Status) && pWp->u32DateTime != 0 ? TRUE : FALSE;
  }
  if (s_bIsRouteId(u16Item)) {
    const ROUTE* pRoute = T_NAV_pGetRoute(u16Item - ROUTE_ID_BASE);
    // A route without points passes as long as it has a date, so a new route can be linked first
    // and get its points later, as the merge of another data space does.
    return pRoute->nCount <= NAV_MAX_ROUTE_POINTS && pRoute->u32DateTime != 0 ? TRUE : FALSE;
  }
  if (s_bIsOwnTrackId(u16Item)) {
    const TRACK_HEADER* pHeader = T_NAV_pGetTrackHeader(s_u16TrackIndex(u16Item));
    // For the unit's own tracks a date is not enough; one of the first two name elements must be
    // set as well.
    return pHeader->u32DateTime != 0 && (pHeader->sName[0] != 0 || pHeader->sName[1] != 0) ? TRUE : FALSE;
  }
  // What remains are track ids that are not the unit's own. They have no header to look at here,
  // so the id range alone decides.
  return s_bIsTrackId(u16Item) ? TRUE : FALSE;
}

// Compares by content, not by id: a waypoint with another id but equal data counts as already
// linked. Just the group's own chain is searched, not its subgroups. FALSE also covers an invalid
// item or group, so it does not prove that the item may be added.
BOOLEAN T_NAV_bHasSameContentLinkInTargetGroup(U16 u16Group, U16 u16Item) {
  if (u16Item == NONE || T_NAV_pGetGroupSlot(u16Group) == nullptr) return FALSE;
  NavLock lock;
  // The root's shared members stand before 0xCFFF, its locked ones from there on.
  const bool bRoot = u16Group == sGroupIds().u16Root;
  // Shared and not-shared members of the root form two chains, and an item is compared with the
  // chain it would join. A shared and a locked item of equal content can therefore both be linked
  // to the root.
  const bool bLockedRoot = bRoot && T_NAV_bIsNotSharedLink(u16Item);
  const U16 u16Start = bLockedRoot ? GROUP_ID_LOCKED_CHAIN : u16Group;
  COMPARE_STYLE eStyle;
  const void* pRecord = nullptr;
  GROUP_HEADER header;
  if (s_bIsWaypointId(u16Item)) {
    eStyle = FIND_WAYPOINT_IN_GROUP;
    pRecord = T_NAV_pGetWaypoint(u16Item);
  } else if (T_NAV_GROUP_DATA_bIsGroupId(u16Item)) {
    eStyle = FIND_GROUPHEADER_IN_GROUP;
    // If the header cannot be read, pRecord stays null, s_u16Find answers NONE and the result is
    // FALSE.
    if (s_bReadHeader(u16Item, &header)) pRecord = &header;
  } else if (s_bIsRouteId(u16Item)) {
    eStyle = FIND_ROUTE_IN_GROUP;
    pRecord = T_NAV_pGetRoute(u16Item - ROUTE_ID_BASE);
  } else if (s_bIsOwnTrackId(u16Item)) {
    eStyle = FIND_TRACK_IN_GROUP;
    pRecord = T_NAV_pGetTrackHeader(s_u16TrackIndex(u16Item));
  } else {
    // Tracks that are not the unit's own have no record to compare. A repeat of such a link is
    // caught later by id, in s_bLinkIntoGroup.
    return FALSE;
  }
  // The stop flag is set just for a shared item in the root, so that the walk does not run on from
  // the shared chain into the locked one.
  return s_u16Find(eStyle, pRecord, u16Start, bRoot && !bLockedRoot) != NONE ? TRUE : FALSE;
}

namespace nav_group_data {

// Steps 2 to 8 of adding a member to a group; the caller made the checks of step 1.
bool s_bLinkIntoGroup(U16 u16Group, U16 u16Item) {
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Group, &header)) return false;
  const bool bRoot = u16Group == sGroupIds().u16Root;
  // The root can hold both regions and takes the item as it is. In another group the members must
  // have the group's own not-shared flag, so a copy may have to stand in for the item.
  if (!bRoot) {
    if (!s_bIsTrackId(u16Item)) {
      const U16 u16Copy = T_NAV_NOTICE_u16CopyForLink(header.bWpNotShared, u16Group, u16Item);
      if (u16Copy == NONE) return false;
      // A group that came back under another id is finished at this point: success is reported and
      // no cell is written below. For a waypoint, route or own track the new id simply replaces
      // the old one and the linking goes on.
      if (T_NAV_GROUP_DATA_bIsGroupId(u16Item) && u16Copy != u16Item) return true;
      u16Item = u16Copy;
    }
    // Last guard of the region rule. It also covers the foreign tracks, which skipped the copy
    // step. TRUE from here means that there was nothing to link, not that the item is now a
    // member.
    if ((T_NAV_bIsNotSharedLink(u16Item) ? 1 : 0) != header.bWpNotShared) return true;
  }
  Chain chain = s_ChainFor(u16Group, header, T_NAV_bIsNotSharedLink(u16Item));
  // The root has no shared body yet and its header points straight at the locked chain. A new body
  // is put between them: header to 0xCFFF becomes header to new body to 0xCFFF. Without the link
  // in the new body the locked members could no longer be reached from the header.
  if (chain.bRootShared && chain.u16First == GROUP_ID_LOCKED_CHAIN) {
    const U16 u16Body = T_NAV_nAllocGroupSlot(FALSE);
    if (u16Body == NONE) return false;
    s_bWriteBody(u16Body, s_EmptyBody(false, GROUP_ID_LOCKED_CHAIN));
    header.u16FirstBodyIndex = u16Body;
    s_bWriteHeader(u16Group, header);
    // The chain was worked out before the body existed, so it has to be told of the new start or
    // the walk below would not see the body.
    chain.u16First = u16Body;
  }
  U16 u16End;
  const std::vector<U16> bodies = s_ChainBodies(chain, &u16End);
  U16 u16EmptyBody = NONE;
  int nEmptyCell = -1;
  // The whole chain is read before anything is written, because the same item may stand in a later
  // body than the first free cell. Writing at the first hole would then link it twice.
  for (U16 u16Body : bodies) {
    GROUP_BODY body;
    s_bReadBody(u16Body, &body);
    for (int i = 0; i < GROUP_BODY_CELLS; ++i) {
      if (body.u16Item[i] == u16Item) return false;
      // Removed members leave NONE holes; the first one is reused before the chain is made longer.
      if (body.u16Item[i] == NONE && nEmptyCell < 0) {
        u16EmptyBody = u16Body;
        nEmptyCell = i;
      }
    }
  }
  if (nEmptyCell >= 0) {
    GROUP_BODY body;
    s_bReadBody(u16EmptyBody, &body);
    body.u16Item[nEmptyCell] = u16Item;
    s_bWriteBody(u16EmptyBody, body);
  } else if (!s_bAppendBodies(chain, bodies, u16End, &u16Item, 1)) {
    return false;
  }
  // The header of a linked group names its parent, so it has to follow the new link. The root is
  // left out because it has no parent.
  if (T_NAV_GROUP_DATA_bIsGroupId(u16Item) && u16Item != sGroupIds().u16Root) s_vSetParent(u16Item, u16Group);
  return true;
}

// Steps 3 to 6 of adding a point to a route (the caller made its checks).
bool s_bRouteAppend(U16 u16Route, U16 u16Waypoint) {
  NavLock lock;
  const U16 u16Index = u16Route - ROUTE_ID_BASE;
  ROUTE route;
  // The changes are made in a local copy and reach the store through T_NAV_bSaveRoute, so a
  // refusal below leaves the stored route as it was.
  T_NAV_vCopyRoute(u16Index, &route);
  // No points and no date together mark a route slot that is not in use. With a date, an empty
  // route accepts its first point.
  if ((route.nCount == 0 && route.u32DateTime == 0) || route.nCount >= NAV_MAX_ROUTE_POINTS) return false;
  const WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Waypoint);
  // The points of a route must have the route's own not-shared flag. A waypoint of the other
  // region is added again with the flag changed, and the route refers to that copy from here on.
  if (pWp->bWpNotShared != route.bRtNotShared) {
    WAYPOINT copy = *pWp;
    copy.bWpNotShared = route.bRtNotShared;
    u16Waypoint = T_NAV_nAddWaypoint(&copy, FALSE);
    if (u16Waypoint == NONE) return false;
  }
  // The same place twice in a row is refused by content. With points A, B, adding B fails while
  // adding A gives A, B, A. The range test keeps a stray number in the last cell from being used
  // as a slot.
  if (route.nCount > 0) {
    const U16 u16Last = route.anWaypoint[route.nCount - 1];
    if (u16Last < NAV_MAX_SLOTS && T_NAV_bWaypointCompare(T_NAV_pGetWaypoint(u16Last), T_NAV_pGetWaypoint(u16Waypoint)))
      return false;
  }
  // nCount was tested against NAV_MAX_ROUTE_POINTS above, so this index is inside the array.
  route.anWaypoint[route.nCount] = u16Waypoint;
  route.nCount = route.nCount + 1;
  return T_NAV_bSaveRoute(u16Index, &route, FALSE) == TRUE;
}

// True when adding the waypoint would make a copy of it. Callers then look for equal content in
// the route first. Both ids must already be known to be a route and a waypoint, as they are used
// as indexes without a further test.
bool s_bRegionsDifferRoute(U16 u16Route, U16 u16Waypoint) {
  return T_NAV_pGetRoute(u16Route - ROUTE_ID_BASE)->bRtNotShared != T_NAV_pGetWaypoint(u16Waypoint)->bWpNotShared;
}

}  // namespace nav_group_data

// The kind of target decides the rules. A route takes waypoints only; a group takes whatever
// passes T_NAV_GROUP_DATA_bIsValidGroupNavData, except the root and content it already holds.
BOOLEAN T_NAV_GROUP_DATA_bAddLink(U16 u16Target, U16 u16Item) {
  if (s_bIsRouteId(u16Target)) {
    if (!s_bIsWaypointId(u16Item)) return FALSE;
    // Group headers and bodies live in the same slots as waypoints, so a number in the waypoint
    // range can name a slot that is free or belongs to the tree.
    const U8 u8Status = T_NAV_pGetWaypoint(u16Item)->u8Status;
    if (u8Status == WPT_STATUS_FREE || s_bIsGroupStatus(u8Status)) return FALSE;
    // With equal flags this search is skipped, which lets a route pass one waypoint more than
    // once; just the direct repeat is stopped, in s_bRouteAppend.
    if (s_bRegionsDifferRoute(u16Target, u16Item) && T_NAV_bHasSameContentLinkInTargetRoute(u16Target, u16Item))
      return FALSE;
    return s_bRouteAppend(u16Target, u16Item) ? TRUE : FALSE;
  }
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Target)) return FALSE;
  // The root must not become a member, or the tree would contain itself.
  if (!T_NAV_GROUP_DATA_bIsValidGroupNavData(u16Item) || u16Item == sGroupIds().u16Root ||
      T_NAV_bHasSameContentLinkInTargetGroup(u16Target, u16Item))
    return FALSE;
  NavLock lock;
  return s_bLinkIntoGroup(u16Target, u16Item) ? TRUE : FALSE;
}

// The route branch of T_NAV_GROUP_DATA_bAddLink without its slot status test: the caller must pass
// a waypoint that is in use.
BOOLEAN T_NAV_GROUP_DATA_bRouteAddLink(U16 u16Route, U16 u16Waypoint) {
  if (!s_bIsRouteId(u16Route) || !s_bIsWaypointId(u16Waypoint)) return FALSE;
  if (s_bRegionsDifferRoute(u16Route, u16Waypoint) && T_NAV_bHasSameContentLinkInTargetRoute(u16Route, u16Waypoint))
    return FALSE;
  return s_bRouteAppend(u16Route, u16Waypoint) ? TRUE : FALSE;
}

// Fills a route point by point while the caller keeps the running position and the last point
// between calls. The point goes to that position, not to nCount, and nCount is not raised here, so
// it must already cover the points to come.
BOOLEAN T_NAV_GROUP_DATA_bRouteAddLinkOnline(U16 u16Route, U16 u16Waypoint, U16, S32* pnNextPosition,
                                             U16* pu16LastPoint) {
  static char s_acCannotAdd[] = "CANNOT ADD this data!";
  // Just a wrong kind of item raises the notice; the other refusals return FALSE silently.
  if (!s_bIsWaypointId(u16Waypoint)) {
    T_NAV_NOTICE_vNote(s_acCannotAdd, 2);
    return FALSE;
  }
  if (!s_bIsRouteId(u16Route) || pnNextPosition == nullptr || pu16LastPoint == nullptr) return FALSE;
  if (s_bRegionsDifferRoute(u16Route, u16Waypoint) && T_NAV_bHasSameContentLinkInTargetRoute(u16Route, u16Waypoint))
    return FALSE;
  NavLock lock;
  const U16 u16Index = u16Route - ROUTE_ID_BASE;
  ROUTE route;
  T_NAV_vCopyRoute(u16Index, &route);
  if (route.nCount == 0 && route.u32DateTime == 0) return FALSE;
  // The running position stays inside the point array.
  if (*pnNextPosition < 0 || *pnNextPosition >= NAV_MAX_ROUTE_POINTS) return FALSE;
  const WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Waypoint);
  if (pWp->bWpNotShared != route.bRtNotShared) {
    WAYPOINT copy = *pWp;
    copy.bWpNotShared = route.bRtNotShared;
    u16Waypoint = T_NAV_nAddWaypoint(&copy, FALSE);
    if (u16Waypoint == NONE) return FALSE;
  }
  // A last point outside the slot range, such as NONE, skips the comparison, so the first call
  // needs no previous point.
  if (*pu16LastPoint < NAV_MAX_SLOTS &&
      T_NAV_bWaypointCompare(T_NAV_pGetWaypoint(*pu16LastPoint), T_NAV_pGetWaypoint(u16Waypoint))) {
    // A repeated point takes up no place, so the expected total shrinks: with nCount 5 and next
    // position 2, a repeat leaves nCount 4 and position 2. The test for zero keeps the count from
    // wrapping.
    if (route.nCount > 0) route.nCount = route.nCount - 1;
    T_NAV_vRouteStore(u16Index, &route, FALSE);
    return FALSE;
  }
  route.anWaypoint[*pnNextPosition] = u16Waypoint;
  ++*pnNextPosition;
  *pu16LastPoint = u16Waypoint;
  T_NAV_vRouteStore(u16Index, &route, FALSE);
  return TRUE;
}

// Adds a batch in one pass over the chain. For a group the caller's array is changed: ids that are
// already members become NONE. Validity, region copies and parent indexes are not handled on this
// path, so the caller must pass fitting items of one region.
BOOLEAN T_NAV_GROUP_DATA_bAddLinks(U16 u16Target, U16* pu16Items, U16 u16Count) {
  if (u16Count == 0 || pu16Items == nullptr) return FALSE;
  if (s_bIsRouteId(u16Target)) {
    for (U16 i = 0; i < u16Count; ++i) {
      // Stops at the first refused point; the points added before it stay in the route.
      if (!T_NAV_GROUP_DATA_bRouteAddLink(u16Target, pu16Items[i])) return FALSE;
    }
    return TRUE;
  }
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Target)) return FALSE;
  NavLock lock;
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Target, &header)) return FALSE;
  // The first item chooses the chain for the whole batch, which is why shared and not-shared items
  // must not be mixed.
  const bool bLockedFirst = pu16Items[0] != NONE && T_NAV_bIsNotSharedLink(pu16Items[0]);
  const Chain chain = s_ChainFor(u16Target, header, bLockedFirst);
  U16 u16End;
  std::vector<U16> bodies = s_ChainBodies(chain, &u16End);
  // A link that failed the loop test is cut.
  if (!bodies.empty() && !s_bChainEnd(chain, u16End)) {
    GROUP_BODY last;
    s_bReadBody(bodies.back(), &last);
    // Cut only when the last good body really holds the bad link. u16End is then set to match, so
    // that appending starts from a proper end.
    if (last.u16NextIndex == u16End) {
      last.u16NextIndex = NONE;
      s_bWriteBody(bodies.back(), last);
      u16End = NONE;
    }
  }
  // The value bodies.size() means that no body has room; the filling loop then does not run at
  // all.
  size_t nFirstRoom = bodies.size();
  for (size_t b = 0; b < bodies.size(); ++b) {
    GROUP_BODY body;
    s_bReadBody(bodies[b], &body);
    for (U16 u16Cell : body.u16Item) {
      if (u16Cell == NONE) {
        if (nFirstRoom == bodies.size()) nFirstRoom = b;
        continue;
      }
      for (U16 i = 0; i < u16Count; ++i) {
        // Clears each place in the list that holds this member. The list is compared with stored
        // cells and not with itself, so it must not name a new item twice.
        if (pu16Items[i] == u16Cell) pu16Items[i] = NONE;
      }
    }
  }
  std::vector<U16> left;
  for (U16 i = 0; i < u16Count; ++i) {
    if (pu16Items[i] != NONE) left.push_back(pu16Items[i]);
  }
  size_t nPlaced = 0;
  // Bodies before nFirstRoom are full. With five items left and free cells for two in one body and
  // one in a later body, nPlaced reaches 3 and the last two go into appended bodies.
  for (size_t b = nFirstRoom; b < bodies.size() && nPlaced < left.size(); ++b) {
    GROUP_BODY body;
    s_bReadBody(bodies[b], &body);
    bool bChanged = false;
    for (U16& u16Cell : body.u16Item) {
      if (u16Cell == NONE && nPlaced < left.size()) {
        u16Cell = left[nPlaced++];
        bChanged = true;
      }
    }
    if (bChanged) s_bWriteBody(bodies[b], body);
  }
  // Also the way out when the whole batch was linked before: nothing is left to place and that is
  // a success.
  if (nPlaced == left.size()) return TRUE;
  return s_bAppendBodies(chain, bodies, u16End, left.data() + nPlaced, left.size() - nPlaced) ? TRUE : FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bRouteRemoveLink(U16 u16Route, U16 u16Waypoint) {
  if (!s_bIsRouteId(u16Route)) return FALSE;
  NavLock lock;
  const U16 u16Index = u16Route - ROUTE_ID_BASE;
  ROUTE route;
  T_NAV_vCopyRoute(u16Index, &route);
  // A stored count beyond the array is cut to its size, so the search and the shift stay inside
  // it.
  const U32 nCount = route.nCount < NAV_MAX_ROUTE_POINTS ? route.nCount : NAV_MAX_ROUTE_POINTS;
  for (U32 i = 0; i < nCount; ++i) {
    if (route.anWaypoint[i] != u16Waypoint) continue;
    // Closes the gap and keeps the order. Just the first match goes: A, B, C, B without B becomes
    // A, C, B.
    for (U32 k = i; k + 1 < nCount; ++k) route.anWaypoint[k] = route.anWaypoint[k + 1];
    route.anWaypoint[nCount - 1] = 0;
    route.nCount = nCount - 1;
    return T_NAV_bSaveRoute(u16Index, &route, FALSE);
  }
  return FALSE;
}

// Removes the first cell with this id and drops the body if that was its last member. FALSE means
// that nothing was found, or that the item is a group that no longer exists, whose links were
// cleared on the way.
BOOLEAN T_NAV_GROUP_DATA_bRemoveLink(U16 u16Target, U16 u16Item) {
  if (s_bIsRouteId(u16Target)) return T_NAV_GROUP_DATA_bRouteRemoveLink(u16Target, u16Item);
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Target) || u16Item == NONE) return FALSE;
  NavLock lock;
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Target, &header)) return FALSE;
  const Chain chain = s_ChainFor(u16Target, header, T_NAV_bIsNotSharedLink(u16Item));
  U16 u16End;
  const std::vector<U16> bodies = s_ChainBodies(chain, &u16End);
  const bool bGone = (T_NAV_GROUP_DATA_bIsGroupId(u16Item) || u16Item == sGroupIds().u16Default) &&
                     T_NAV_pGetGroupSlot(u16Item) == nullptr;
  bool bFound = false;
  for (size_t b = 0; b < bodies.size(); ++b) {
    GROUP_BODY body;
    s_bReadBody(bodies[b], &body);
    bool bChanged = false;
    for (U16& u16Cell : body.u16Item) {
      // After the first hit the other cells are skipped, unless the group is gone and its leftover
      // links are being cleared.
      if (u16Cell != u16Item || (bFound && !bGone)) continue;
      u16Cell = NONE;
      bChanged = true;
      bFound = true;
      if (!bGone) break;
    }
    if (!bChanged) continue;
    if (bGone) {
      // A link to a group that is already gone: every occurrence goes.
      s_bWriteBody(bodies[b], body);
      continue;
    }
    bool bEmpty = true;
    for (U16 u16Cell : body.u16Item) bEmpty = bEmpty && u16Cell == NONE;
    // These bodies stay even when empty: the fixed id 0xCFFF has to keep naming the first locked
    // body, and the last shared body holds the link that leads there.
    const bool bChainCarrier = (chain.bLocked && b == 0) || body.u16NextIndex == GROUP_ID_LOCKED_CHAIN;
    if (bEmpty && !bChainCarrier) {
      // The body is taken out of the chain before its slot is freed, so no link points at a free
      // slot. For A, B, C with B empty, A is linked to C first and then B is freed.
      if (b == 0) {
        s_bSetFirstBody(chain, body.u16NextIndex);
      } else {
        GROUP_BODY previous;
        s_bReadBody(bodies[b - 1], &previous);
        previous.u16NextIndex = body.u16NextIndex;
        s_bWriteBody(bodies[b - 1], previous);
      }
      T_NAV_vFreeGroupSlot(bodies[b]);
    } else {
      s_bWriteBody(bodies[b], body);
    }
    return TRUE;
  }
  return FALSE;
}

// Swaps the id in place, so the member keeps its position. The chain is taken for a shared item,
// so the root's locked members are not searched. The new id is not tested for being a repeat, and
// no parent index is changed.
BOOLEAN T_NAV_GROUP_DATA_bReplaceLink(U16 u16Group, U16 u16OldItem, U16 u16NewItem) {
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Group)) return FALSE;
  NavLock lock;
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Group, &header)) return FALSE;
  U16 u16End;
  const std::vector<U16> bodies = s_ChainBodies(s_ChainFor(u16Group, header, false), &u16End);
  for (U16 u16Body : bodies) {
    GROUP_BODY body;
    s_bReadBody(u16Body, &body);
    for (U16& u16Cell : body.u16Item) {
      if (u16Cell != u16OldItem) continue;
      u16Cell = u16NewItem;
      return s_bWriteBody(u16Body, body) ? TRUE : FALSE;
    }
  }
  return FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bRemoveLinks(U16) { return FALSE; }

// ==== Queries.

namespace {

// Searches the group's chain and its subgroups; each group, body, cell and route point
// is a step, and the search gives up at the limit.
bool s_bIsInGroup(U16 u16Group, U16 u16Item, bool bVisibleOnly, U32* pu32Steps) {
  // A hidden group closes the whole branch below it when visibility counts, whatever the flags of
  // its members.
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Group, &header) || (bVisibleOnly && header.bHide)) return false;
  // One counter runs through the entire recursion and is the guard against rings of groups, as no
  // visited set is kept. A search that hits the limit answers false, just like one that found
  // nothing.
  if (++*pu32Steps >= STEP_LIMIT) return false;
  for (U16 u16Link = header.u16FirstBodyIndex; u16Link != NONE;) {
    GROUP_BODY body;
    if (!s_bReadBody(u16Link, &body) || ++*pu32Steps >= STEP_LIMIT) return false;
    for (U16 u16Cell : body.u16Item) {
      if (++*pu32Steps >= STEP_LIMIT) return false;
      if (u16Cell == NONE) continue;
      // The link itself counts before the item's own hide flag is looked at: a hidden route in a
      // visible group is still found, while its points are not.
      if (u16Cell == u16Item) return true;
      if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell)) {
        if (s_bIsInGroup(u16Cell, u16Item, bVisibleOnly, pu32Steps)) return true;
      } else if (s_bIsRouteId(u16Cell) && s_bIsWaypointId(u16Item)) {
        const ROUTE* pRoute = T_NAV_pGetRoute(u16Cell - ROUTE_ID_BASE);
        if (pRoute->nCount == 0 || (bVisibleOnly && pRoute->bHide)) continue;
        for (U32 i = 0; i < pRoute->nCount && i < NAV_MAX_ROUTE_POINTS; ++i) {
          if (++*pu32Steps >= STEP_LIMIT) return false;
          if (pRoute->anWaypoint[i] == u16Item) return true;
        }
      }
    }
    if (s_bLinksItself(u16Link, body)) break;
    u16Link = body.u16NextIndex;
  }
  return false;
}

// The member cells of the group's own chain (the root's with both its chains unless
// bStopAtLockedLink; 0xCFFF names the root's locked chain alone), each body once. An
// invalid or looping link gives no members.
std::vector<U16> s_OwnMembers(U16 u16Group, bool bStopAtLockedLink) {
  std::vector<U16> members;
  U16 u16Link = NONE;
  if (u16Group == GROUP_ID_LOCKED_CHAIN) {
    // The locked chain has no header of its own; its id names the first body directly.
    u16Link = GROUP_ID_LOCKED_CHAIN;
  } else {
    const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlot(u16Group);
    if (pSlot == nullptr) return members;
    GROUP_SLOT slot;
    s_bReadSlot(u16Group, &slot);
    u16Link = slot.header.u16FirstBodyIndex;
  }
  std::bitset<NAV_MAX_SLOTS> seen;
  while (u16Link != NONE) {
    const S32 nSlot = s_nGroupSlot(u16Link);
    // A broken chain gives an empty list, and the members collected so far are dropped with it.
    if (nSlot < 0 || seen.test(static_cast<size_t>(nSlot)) || !s_bIsGroupStatus(s_u8Status(nSlot))) return {};
    seen.set(static_cast<size_t>(nSlot));
    GROUP_SLOT slot;
    s_bReadSlot(u16Link, &slot);
    for (U16 u16Cell : slot.body.u16Item) {
      if (u16Cell != NONE) members.push_back(u16Cell);
    }
    u16Link = slot.body.u16NextIndex;
    if (bStopAtLockedLink && u16Link == GROUP_ID_LOCKED_CHAIN) break;
  }
  return members;
}

// Steps of the last membership test of each kind (under RES_NAV_DATA).
U32 s_u32InfiniteLoopDetectCnt = 0;
U32 s_u32VisibleInfiniteLoopDetectCnt = 0;

}  // namespace

BOOLEAN T_NAV_GROUP_DATA_bIsInAnyGroup(U16 u16Item) {
  NavLock lock;
  // The count has to start at zero for each search, since s_bIsInGroup adds to it and gives up at
  // STEP_LIMIT.
  s_u32InfiniteLoopDetectCnt = 0;
  if (sGroupIds().u16Root == NONE) return FALSE;
  return s_bIsInGroup(sGroupIds().u16Root, u16Item, false, &s_u32InfiniteLoopDetectCnt) ? TRUE : FALSE;
}

// One visible path from the root is enough: an item linked in a hidden and in a visible group is
// reported as visible.
BOOLEAN T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(U16 u16Item) {
  NavLock lock;
  s_u32VisibleInfiniteLoopDetectCnt = 0;
  if (sGroupIds().u16Root == NONE) return FALSE;
  return s_bIsInGroup(sGroupIds().u16Root, u16Item, true, &s_u32VisibleInfiniteLoopDetectCnt) ? TRUE : FALSE;
}

namespace nav_group_data {

// Returns the first own member whose content equals the record. pRecord must point to the type
// that eStyle stands for, as the cast cannot check it. Subgroups are not entered.
U16 s_u16Find(COMPARE_STYLE eStyle, const void* pRecord, U16 u16Group, bool bStopAtLockedLink) {
  if (pRecord == nullptr) return NONE;
  for (U16 u16Cell : s_OwnMembers(u16Group, bStopAtLockedLink)) {
    switch (eStyle) {
      case FIND_GROUPHEADER_IN_GROUP: {
        GROUP_HEADER header;
        if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell) && s_bReadHeader(u16Cell, &header) &&
            s_bHeaderEqual(header, *static_cast<const GROUP_HEADER*>(pRecord)))
          return u16Cell;
        break;
      }
      case FIND_WAYPOINT_IN_GROUP:
        if (s_bIsWaypointId(u16Cell) &&
            s_bWaypointEqual(*T_NAV_pGetWaypoint(u16Cell), *static_cast<const WAYPOINT*>(pRecord)))
          return u16Cell;
        break;
      case FIND_ROUTE_IN_GROUP:
        if (s_bIsRouteId(u16Cell) &&
            s_bRouteEqual(*T_NAV_pGetRoute(u16Cell - ROUTE_ID_BASE), *static_cast<const ROUTE*>(pRecord)))
          return u16Cell;
        break;
      case FIND_TRACK_IN_GROUP:
        // The comparison needs a track header, which is looked up here for the unit's own tracks
        // only.
        if (s_bIsOwnTrackId(u16Cell) &&
            T_NAV_DATA_bTrackCompareEX(T_NAV_pGetTrackHeader(s_u16TrackIndex(u16Cell)),
                                       static_cast<const TRACK_HEADER*>(pRecord)))
          return u16Cell;
        break;
    }
  }
  return NONE;
}

}  // namespace nav_group_data

U16 T_NAV_u16FindInGroup(COMPARE_STYLE eStyle, const void* pRecord, U16 u16Group) {
  // Without the stop flag a search in the root covers its shared and its locked members.
  return s_u16Find(eStyle, pRecord, u16Group, false);
}

// Compares a route of another data space with the group's live routes. The point numbers in pRoute
// belong to pData, so the comparison needs that space to look them up.
BOOLEAN T_NAV_bFindRouteInGroup(const ROUTE* pRoute, const NAV_DATA_SPACE* pData, U16 u16Group) {
  if (pRoute == nullptr) return FALSE;
  for (U16 u16Cell : s_OwnMembers(u16Group, false)) {
    if (s_bIsRouteId(u16Cell) && T_NAV_bCompareRoutesEX(T_NAV_pGetRoute(u16Cell - ROUTE_ID_BASE), pRoute, pData))
      return TRUE;
  }
  return FALSE;
}

BOOLEAN T_NAV_bGroupCompare(const GROUP_HEADER* pHeader1, const GROUP_HEADER* pHeader2) {
  // Two null headers are not equal either; the answer is FALSE.
  if (pHeader1 == nullptr || pHeader2 == nullptr) return FALSE;
  return s_bHeaderEqual(*pHeader1, *pHeader2) ? TRUE : FALSE;
}
