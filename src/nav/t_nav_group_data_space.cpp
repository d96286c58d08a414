// Group engine over another data space (a loaded file's), and merging such a space's
// groups into the live tree.
#include "nav/t_nav_group_data.h"

#include <bitset>
#include <cstring>
#include <vector>

#include "lang_messages.h"
#include "nav/t_nav_group_data_internal.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_waypoint.h"
#include "tasklayer/l_tables.h"

using namespace nav_group_data;

// ==== Another data space.

namespace {

// The one range check for slots of a space. It also takes the negative number that s_nGroupSlot
// gives for an id that is no group, so callers can pass that result on untested.
WAYPOINT* s_pSpaceSlot(const NAV_DATA_SPACE* pData, S32 nSlot) {
  return nSlot >= 0 && nSlot < pData->u16WaypointCount ? &pData->pWaypoint[nSlot] : nullptr;
}

// A group slot (status 16, 17 or 63) of the space named by a group id, to change; else null.
GROUP_SLOT* s_pSpaceGroupSlot(const NAV_DATA_SPACE* pData, U16 u16Id) {
  // Groups are kept in the waypoint array, so the id is turned into a slot and the status tells
  // whether a group record or a waypoint is there.
  WAYPOINT* pWp = s_pSpaceSlot(pData, s_nGroupSlot(u16Id));
  if (pWp == nullptr || !s_bIsGroupStatus(pWp->u8Status)) return nullptr;
  return reinterpret_cast<GROUP_SLOT*>(pWp);
}

ROUTE* s_pSpaceRoute(const NAV_DATA_SPACE* pData, U16 u16Id) {
  // The id range is tested first, so the subtraction cannot go below zero; the second test is
  // against the routes this space really has.
  if (!s_bIsRouteId(u16Id) || u16Id - ROUTE_ID_BASE >= pData->u16RouteCount) return nullptr;
  return &pData->pRoute[u16Id - ROUTE_ID_BASE];
}

// Gives a copy, not a pointer into the space: changes to it have no effect until s_vWriteBodyEX
// puts it back. Headers and claimed slots are refused, so a wrong link cannot be read as a list of
// members.
bool s_bReadBodyEX(const NAV_DATA_SPACE* pData, U16 u16Id, GROUP_BODY* pBody) {
  const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlotEX(pData, u16Id);
  if (pSlot == nullptr || pSlot->body.u8Status != WPT_STATUS_GROUP_BODY) return false;
  std::memcpy(pBody, pSlot, sizeof *pBody);
  return true;
}

// The header twin of s_bReadBodyEX. A false result is how the walks below notice that a cell with
// a group id does not lead to a group.
bool s_bReadHeaderEX(const NAV_DATA_SPACE* pData, U16 u16Id, GROUP_HEADER* pHeader) {
  const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlotEX(pData, u16Id);
  if (pSlot == nullptr || pSlot->header.u8Status != WPT_STATUS_GROUP_HEADER) return false;
  std::memcpy(pHeader, pSlot, sizeof *pHeader);
  return true;
}

// The setter takes a full slot and reads its status, so the body must carry WPT_STATUS_GROUP_BODY.
// A refusal is not passed on; callers write to ids they have just read or allocated.
void s_vWriteBodyEX(const NAV_DATA_SPACE* pData, U16 u16Id, const GROUP_BODY& body) {
  GROUP_SLOT slot;
  slot.body = body;
  T_NAV_bSetGroupSlotEX(pData, u16Id, &slot);
}

void s_vWriteHeaderEX(const NAV_DATA_SPACE* pData, U16 u16Id, const GROUP_HEADER& header) {
  GROUP_SLOT slot;
  slot.header = header;
  T_NAV_bSetGroupSlotEX(pData, u16Id, &slot);
}

// The bodies of a chain of the space in order (loop-tested); *pu16End the link that ended it.
std::vector<U16> s_ChainBodiesEX(const NAV_DATA_SPACE* pData, U16 u16First, bool bEndAtLockedLink, U16* pu16End) {
  std::vector<U16> bodies;
  // The loop test uses one shared walk state, so a chain must be collected completely before
  // another walk starts. Callers get a finished list and can recurse while going through it.
  s_vResetBodyWalk(u16First);
  U16 u16Link = u16First;
  while (u16Link != NONE && !(bEndAtLockedLink && u16Link == GROUP_ID_LOCKED_CHAIN)) {
    GROUP_BODY body;
    if (!s_bReadBodyEX(pData, u16Link, &body)) break;
    // The first body skips the test because the reset above was already given its id.
    if (!bodies.empty() && !T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(pData, u16Link)) break;
    bodies.push_back(u16Link);
    const bool bSelf = s_bLinksItself(u16Link, body);
    u16Link = body.u16NextIndex;
    // For a body linked to itself, *pu16End is its own id. A normal end gives NONE, or 0xCFFF when
    // the walk was told to stop there; another value is a link that could not be followed.
    if (bSelf) break;
  }
  *pu16End = u16Link;
  return bodies;
}

// Reference counts of one space walk: slots, then routes, then this unit's tracks.
struct SpaceCounts {
  // One table for three kinds: a waypoint slot n is entry n, route i is MARK_ROUTES + i, and own
  // track i is MARK_TRACKS + i.
  std::vector<U16> counts = std::vector<U16>(MARK_TABLE_BYTES, 0);
  std::bitset<NAV_MAX_SLOTS> groupsSeen;
  void count(size_t n) {
    // The count stops at 0xFFFF. Wrapping round to 0 would make a much used item look unused, and
    // the collection would wipe it.
    if (n < counts.size() && counts[n] < 0xFFFF) ++counts[n];
  }
};

// Counts what can be reached from a group: its header, its bodies, its members and the points of
// its routes. A group is entered once however often it is linked, which also ends rings. A broken
// chain ends the count there, so what lies behind the break stays at zero.
void s_vCountGroupEX(const NAV_DATA_SPACE* pData, U16 u16Group, SpaceCounts* pCounts) {
  GROUP_HEADER header;
  const S32 nGroupSlot = s_nGroupSlot(u16Group);
  if (nGroupSlot < 0 || pCounts->groupsSeen.test(static_cast<size_t>(nGroupSlot)) ||
      !s_bReadHeaderEX(pData, u16Group, &header))
    return;
  pCounts->groupsSeen.set(static_cast<size_t>(nGroupSlot));
  pCounts->count(static_cast<size_t>(nGroupSlot));
  const bool bRoot = u16Group == T_NAV_vGetRootGroupIDEx(pData);
  std::bitset<NAV_MAX_SLOTS> seen;
  for (U16 u16Link = header.u16FirstBodyIndex; u16Link != NONE;) {
    // The locked chain belongs to the root; another group that links to it must not count its
    // members.
    if (u16Link == GROUP_ID_LOCKED_CHAIN && !bRoot) break;
    const S32 nSlot = s_nGroupSlot(u16Link);
    GROUP_BODY body;
    if (nSlot < 0 || seen.test(static_cast<size_t>(nSlot)) || !s_bReadBodyEX(pData, u16Link, &body)) break;
    seen.set(static_cast<size_t>(nSlot));
    pCounts->count(static_cast<size_t>(nSlot));
    for (U16 u16Cell : body.u16Item) {
      if (s_bIsWaypointId(u16Cell)) {
        pCounts->count(u16Cell);
      } else if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell)) {
        s_vCountGroupEX(pData, u16Cell, pCounts);
      } else if (const ROUTE* pRoute = s_pSpaceRoute(pData, u16Cell)) {
        pCounts->count(MARK_ROUTES + (u16Cell - ROUTE_ID_BASE));
        for (U32 i = 0; i < pRoute->nCount && i < NAV_MAX_ROUTE_POINTS; ++i) {
          // Points are counted through their route, so a waypoint that is in no group but lies on
          // a linked route is still in use.
          if (pRoute->anWaypoint[i] < NAV_MAX_SLOTS) pCounts->count(pRoute->anWaypoint[i]);
        }
      } else if (s_bIsOwnTrackId(u16Cell)) {
        pCounts->count(MARK_TRACKS + s_u16TrackIndex(u16Cell));
      }
    }
    if (s_bLinksItself(u16Link, body)) break;
    u16Link = body.u16NextIndex;
  }
}

// True when the group and the tree below it can be followed without a bad link: members exist with
// the right status, and neither a body nor a subgroup is met twice. It marks headers and bodies in
// the shared walk state and does not reset it, because it calls itself.
bool s_bIntegralEX(const NAV_DATA_SPACE* pData, U16 u16Group) {
  GROUP_HEADER header;
  if (!s_bReadHeaderEX(pData, u16Group, &header)) return false;
  const bool bRoot = u16Group == T_NAV_vGetRootGroupIDEx(pData);
  U16 u16Link = header.u16FirstBodyIndex;
  bool bFirst = true;
  while (u16Link != NONE && !(u16Link == GROUP_ID_LOCKED_CHAIN && !bRoot)) {
    GROUP_BODY body;
    if (!s_bReadBodyEX(pData, u16Link, &body)) return false;
    // The first body is entered here; the later ones are entered below, before the step to them.
    // Each body is thus marked once, and a second arrival means a loop or two groups sharing a
    // chain.
    if (bFirst && !T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(pData, u16Link)) return false;
    bFirst = false;
    if (s_bLinksItself(u16Link, body)) return false;
    for (U16 u16Cell : body.u16Item) {
      if (s_bIsWaypointId(u16Cell)) {
        const WAYPOINT* pWp = s_pSpaceSlot(pData, u16Cell);
        if (pWp == nullptr || !s_bIsWaypointStatus(pWp->u8Status)) return false;
      } else if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell)) {
        const S32 nSlot = s_nGroupSlot(u16Cell);
        GROUP_HEADER member;
        // The subgroup is marked before going down, so a group linked from two places fails the
        // test as well as one that contains itself.
        if (!s_bReadHeaderEX(pData, u16Cell, &member) || !s_bEnterHeader(nSlot)) return false;
        if (!s_bIntegralEX(pData, u16Cell)) return false;
      } else if (s_bIsRouteId(u16Cell)) {
        const ROUTE* pRoute = s_pSpaceRoute(pData, u16Cell);
        // A route is checked with its points: one point that is missing or has no waypoint status
        // makes the whole tree fail.
        if (pRoute == nullptr || !s_bRouteAlive(*pRoute)) return false;
        for (U32 i = 0; i < pRoute->nCount; ++i) {
          const WAYPOINT* pWp = s_pSpaceSlot(pData, pRoute->anWaypoint[i]);
          if (pWp == nullptr || !s_bIsWaypointStatus(pWp->u8Status)) return false;
        }
      }
    }
    const U16 u16Next = body.u16NextIndex;
    if (u16Next == GROUP_ID_LOCKED_CHAIN && !bRoot) break;
    // NONE passes this test, and the loop condition then ends the chain as complete.
    if (!T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(pData, u16Next)) return false;
    u16Link = u16Next;
  }
  return true;
}

// The space's version of the tree deletion: subgroups first, then the own header. It carries its
// own set of visited groups and does not use the shared header walk. The bodies are not freed
// here.
void s_vDeleteGroupTreeEX(const NAV_DATA_SPACE* pData, U16 u16Group, std::bitset<NAV_MAX_SLOTS>* pSeen) {
  const S32 nGroupSlot = s_nGroupSlot(u16Group);
  GROUP_HEADER header;
  if (nGroupSlot < 0 || pSeen->test(static_cast<size_t>(nGroupSlot)) || !s_bReadHeaderEX(pData, u16Group, &header))
    return;
  pSeen->set(static_cast<size_t>(nGroupSlot));
  U16 u16End;
  // The list is complete before the loop starts. That matters because the recursion resets the
  // shared body walk for the subgroup's chain.
  for (U16 u16Body : s_ChainBodiesEX(pData, header.u16FirstBodyIndex, false, &u16End)) {
    GROUP_BODY body;
    s_bReadBodyEX(pData, u16Body, &body);
    for (U16 u16Cell : body.u16Item) {
      if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell)) s_vDeleteGroupTreeEX(pData, u16Cell, pSeen);
    }
  }
  T_NAV_vFreeGroupSlotEX(pData, u16Group);
}

}  // namespace

const GROUP_SLOT* T_NAV_pGetGroupSlotEX(const NAV_DATA_SPACE* pData, U16 u16Id) {
  // In this family a null space mostly means the live store, so callers can use one code path for
  // both.
  if (pData == nullptr) return T_NAV_pGetGroupSlot(u16Id);
  return s_pSpaceGroupSlot(pData, u16Id);
}

// Overwrites the slot whatever it held, which is needed because a newly allocated slot is claimed
// but is not yet a header or body. The caller must therefore be sure of the id.
BOOLEAN T_NAV_bSetGroupSlotEX(const NAV_DATA_SPACE* pData, U16 u16Id, const GROUP_SLOT* pSlot) {
  if (pData == nullptr) return T_NAV_bSetGroupSlot(u16Id, pSlot);
  WAYPOINT* pWp = s_pSpaceSlot(pData, s_nGroupSlot(u16Id));
  if (pWp == nullptr || pSlot == nullptr) return FALSE;
  // Just finished headers and bodies can be stored; a record with another status would be lost to
  // the tree walks, which look for these two.
  if (pSlot->header.u8Status != WPT_STATUS_GROUP_HEADER && pSlot->header.u8Status != WPT_STATUS_GROUP_BODY) return FALSE;
  // A whole waypoint slot is copied, so a group slot must not be smaller than a WAYPOINT.
  std::memcpy(pWp, pSlot, sizeof *pWp);
  return TRUE;
}

// Takes the first free slot and returns its group id: slot 5 gives GROUP_ID_BASE | 5. The space
// has no separate regions, so the flag matters for the live store alone.
U16 T_NAV_nAllocGroupSlotEX(const NAV_DATA_SPACE* pData, BOOLEAN bNotShared) {
  if (pData == nullptr) return T_NAV_nAllocGroupSlot(bNotShared);
  for (U16 u16Slot = 0; u16Slot < pData->u16WaypointCount && u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    WAYPOINT* pWp = &pData->pWaypoint[u16Slot];
    if (pWp->u8Status != WPT_STATUS_FREE) continue;
    std::memset(pWp, 0, sizeof *pWp);
    // The claimed status keeps the next call from taking the same slot before the header or body
    // is written.
    pWp->u8Status = WPT_STATUS_GROUP_CLAIMED;
    return static_cast<U16>(GROUP_ID_BASE | u16Slot);
  }
  // A full space is collected for the benefit of later calls; this one still fails. The collection
  // also wipes slots that are claimed but not linked, so link a new group before allocating the
  // next.
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollectionEX(pData, T_NAV_vGetRootGroupIDEx(pData));
  return NONE;
}

void T_NAV_vFreeGroupSlotEX(const NAV_DATA_SPACE* pData, U16 u16Id) {
  if (pData == nullptr) {
    T_NAV_vFreeGroupSlot(u16Id);
    return;
  }
  // The lookup gives null for a slot without a group status, so a waypoint under that slot number
  // is not wiped and freeing twice does no harm.
  if (GROUP_SLOT* pSlot = s_pSpaceGroupSlot(pData, u16Id)) std::memset(pSlot, 0, sizeof *pSlot);
}

GROUP_SLOT* T_NAV_pGetRootGroupSlotEX(const NAV_DATA_SPACE* pData) {
  const U16 u16Root = T_NAV_vGetRootGroupIDEx(pData);
  return u16Root == NONE ? nullptr : s_pSpaceGroupSlot(pData, u16Root);
}

// A space has no stored root id, so the root is found by content: the first header without a
// parent that has the name of the root header. It is a scan over the slots on each call. Unlike
// its neighbours, this one answers NONE for a null space.
U16 T_NAV_vGetRootGroupIDEx(const NAV_DATA_SPACE* pData) {
  if (pData == nullptr) return NONE;
  const GROUP_HEADER home = s_RootHeader();
  for (U16 u16Slot = 0; u16Slot < pData->u16WaypointCount && u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    GROUP_HEADER header;
    // The slot is declared as a WAYPOINT, so its bytes are copied into a header before its fields
    // are read.
    std::memcpy(&header, &pData->pWaypoint[u16Slot], sizeof header);
    if (header.u8Status == WPT_STATUS_GROUP_HEADER && header.u16ParentIndex == NONE &&
        s_bNameEqual(header.sName, home.sName, sizeof header.sName))
      return static_cast<U16>(GROUP_ID_BASE | u16Slot);
  }
  return NONE;
}

// Ids that lead nowhere in the space, and tracks, count as shared (FALSE).
BOOLEAN T_NAV_bIsNotSharedLinkEX(const NAV_DATA_SPACE* pData, U16 u16Id) {
  if (pData == nullptr) return T_NAV_bIsNotSharedLink(u16Id);
  if (s_bIsWaypointId(u16Id) || T_NAV_GROUP_DATA_bIsGroupId(u16Id)) {
    // Waypoints and group records have the flag in the same place, so one read serves both.
    const WAYPOINT* pWp = s_pSpaceSlot(pData, s_bIsWaypointId(u16Id) ? u16Id : s_nGroupSlot(u16Id));
    return pWp != nullptr ? pWp->bWpNotShared : FALSE;
  }
  const ROUTE* pRoute = s_pSpaceRoute(pData, u16Id);
  return pRoute != nullptr ? pRoute->bRtNotShared : FALSE;
}

// Tests a link and marks its target in the shared walk, so asking twice about one body gives TRUE
// and then FALSE. The walk must have been reset for the chain or tree at hand. NONE is accepted as
// a proper end.
BOOLEAN T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(const NAV_DATA_SPACE* pData, U16 u16Next) {
  if (pData == nullptr) return s_bIsUniqueLinkedGroupBody(u16Next) ? TRUE : FALSE;
  if (u16Next == NONE) return TRUE;
  const S32 nSlot = s_nGroupSlot(u16Next);
  if (nSlot < 0) return FALSE;
  const WAYPOINT* pWp = s_pSpaceSlot(pData, nSlot);
  // A missing body is forgiven for the locked chain's fixed slot alone, as a space may have no
  // body there.
  if (pWp == nullptr || pWp->u8Status != WPT_STATUS_GROUP_BODY) return nSlot == GROUP_LOCKED_CHAIN_SLOT ? TRUE : FALSE;
  return s_bEnterBody(nSlot) ? TRUE : FALSE;
}

// The new group is in the space but not yet in its tree; it still has to be linked with
// T_NAV_GROUP_DATA_bAddLinkEX, or the next collection finds it unused.
U16 T_NAV_GROUP_DATA_nNewGroupEX(const NAV_DATA_SPACE* pData, const GROUP_HEADER* pHeader) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_nNewGroup(pHeader);
  if (pHeader == nullptr) return NONE;
  const U16 u16Id = T_NAV_nAllocGroupSlotEX(pData, pHeader->bWpNotShared);
  if (u16Id != NONE) s_vWriteHeaderEX(pData, u16Id, *pHeader);
  return u16Id;
}

BOOLEAN T_NAV_GROUP_DATA_bModifyGroupEX(const NAV_DATA_SPACE* pData, U16 u16Group, const GROUP_HEADER* pHeader) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bModifyGroup(u16Group, pHeader);
  if (pHeader == nullptr) return FALSE;
  // As with the live store, the header is replaced whole, so the caller must carry over the parent
  // and first body index.
  GROUP_SLOT slot;
  slot.header = *pHeader;
  return T_NAV_bSetGroupSlotEX(pData, u16Group, &slot);
}

BOOLEAN T_NAV_GROUP_DATA_bDeleteGroupEX(const NAV_DATA_SPACE* pData, U16 u16Group) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bDeleteGroup(u16Group);
  if (T_NAV_pGetGroupSlotEX(pData, u16Group) == nullptr) return FALSE;
  std::bitset<NAV_MAX_SLOTS> seen;
  s_vDeleteGroupTreeEX(pData, u16Group, &seen);
  // Needed for an id that names a body or a claimed slot, where the tree walk returns early. After
  // a header was deleted the slot has no group status any more and this does nothing.
  T_NAV_vFreeGroupSlotEX(pData, u16Group);
  return TRUE;
}

BOOLEAN T_NAV_GROUP_DATA_bRouteAddLinkEX(const NAV_DATA_SPACE* pData, U16 u16Route, U16 u16Waypoint) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bRouteAddLink(u16Route, u16Waypoint);
  ROUTE* pRoute = s_pSpaceRoute(pData, u16Route);
  // A route may pass one waypoint twice (a round trip ends where it began); as in the live
  // store, only the same point twice in a row is refused.
  if (pRoute == nullptr || pRoute->nCount >= NAV_MAX_ROUTE_POINTS) return FALSE;
  // Compares ids, not content as the live store does: with points A, B, adding B is refused and
  // adding A is allowed.
  if (pRoute->nCount > 0 && pRoute->anWaypoint[pRoute->nCount - 1] == u16Waypoint) return FALSE;
  pRoute->anWaypoint[pRoute->nCount] = u16Waypoint;
  pRoute->nCount = pRoute->nCount + 1;
  return TRUE;
}

// Links an item into a group of the space as it is: it makes no regional copy and does not search
// for equal content, and refuses a repeat by id alone.
BOOLEAN T_NAV_GROUP_DATA_bAddLinkEX(const NAV_DATA_SPACE* pData, U16 u16Target, U16 u16Item) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bAddLink(u16Target, u16Item);
  if (s_bIsRouteId(u16Target)) return T_NAV_GROUP_DATA_bRouteAddLinkEX(pData, u16Target, u16Item);
  GROUP_HEADER header;
  if (u16Item == NONE || !s_bReadHeaderEX(pData, u16Target, &header)) return FALSE;
  const bool bRoot = u16Target == T_NAV_vGetRootGroupIDEx(pData);
  const bool bLockedChain = bRoot && T_NAV_bIsNotSharedLinkEX(pData, u16Item);
  // The root's not-shared members start at the fixed id; its shared ones start at the header and
  // must stop at that id, hence the flag given to the walk below.
  const U16 u16First = bLockedChain ? GROUP_ID_LOCKED_CHAIN : header.u16FirstBodyIndex;
  U16 u16End;
  const std::vector<U16> bodies = s_ChainBodiesEX(pData, u16First, !bLockedChain, &u16End);
  // The whole chain is checked for the id before a hole is filled, as the item may stand behind
  // the first free cell.
  for (U16 u16Body : bodies) {
    GROUP_BODY body;
    s_bReadBodyEX(pData, u16Body, &body);
    for (U16& u16Cell : body.u16Item) {
      if (u16Cell == u16Item) return FALSE;
    }
  }
  bool bPlaced = false;
  for (size_t b = 0; b < bodies.size() && !bPlaced; ++b) {
    GROUP_BODY body;
    s_bReadBodyEX(pData, bodies[b], &body);
    for (U16& u16Cell : body.u16Item) {
      if (u16Cell != NONE) continue;
      u16Cell = u16Item;
      s_vWriteBodyEX(pData, bodies[b], body);
      bPlaced = true;
      break;
    }
  }
  if (!bPlaced) {
    GROUP_BODY last = {};
    if (!bodies.empty()) s_bReadBodyEX(pData, bodies.back(), &last);
    // The new body takes its not-shared flag from the chain it extends, or from the group when
    // there is no body yet.
    const bool bNotShared = bodies.empty() ? header.bWpNotShared : last.bWpNotShared;
    const U16 u16New = T_NAV_nAllocGroupSlotEX(pData, bNotShared ? TRUE : FALSE);
    if (u16New == NONE) return FALSE;
    // A link to the locked chain moves to the new last body; another leftover end is replaced by
    // NONE. If the last shared body A linked to 0xCFFF, the new body N gets that link and A then
    // points to N.
    const U16 u16Next = (bodies.empty() ? u16End : last.u16NextIndex) == GROUP_ID_LOCKED_CHAIN ? GROUP_ID_LOCKED_CHAIN : NONE;
    GROUP_BODY body = s_EmptyBody(bNotShared, u16Next);
    body.u16Item[0] = u16Item;
    // The body is stored complete before something links to it.
    s_vWriteBodyEX(pData, u16New, body);
    if (bodies.empty()) {
      header.u16FirstBodyIndex = u16New;
      s_vWriteHeaderEX(pData, u16Target, header);
    } else {
      last.u16NextIndex = u16New;
      s_vWriteBodyEX(pData, bodies.back(), last);
    }
  }
  // Keep the tree's parent links as the live add does.
  GROUP_HEADER member;
  if (T_NAV_GROUP_DATA_bIsGroupId(u16Item) && s_bReadHeaderEX(pData, u16Item, &member)) {
    member.u16ParentIndex = u16Target;
    s_vWriteHeaderEX(pData, u16Item, member);
  }
  return TRUE;
}

BOOLEAN T_NAV_GROUP_DATA_bRouteRemoveLinkEX(const NAV_DATA_SPACE* pData, U16 u16Route, U16 u16Waypoint) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bRouteRemoveLink(u16Route, u16Waypoint);
  ROUTE* pRoute = s_pSpaceRoute(pData, u16Route);
  if (pRoute == nullptr) return FALSE;
  // The count from the space may be larger than the array, so it is limited before it is used as a
  // bound.
  const U32 nCount = pRoute->nCount < NAV_MAX_ROUTE_POINTS ? pRoute->nCount : NAV_MAX_ROUTE_POINTS;
  for (U32 i = 0; i < nCount; ++i) {
    if (pRoute->anWaypoint[i] != u16Waypoint) continue;
    // Moves the later points down by one, so their order stays. The first match alone is removed,
    // and nCount marks the new end.
    for (U32 k = i; k + 1 < nCount; ++k) pRoute->anWaypoint[k] = pRoute->anWaypoint[k + 1];
    pRoute->nCount = nCount - 1;
    return TRUE;
  }
  return FALSE;
}

// Unlike the live version it walks from the header through the locked link, so for the root both
// chains are searched in one go. The first cell with the id is cleared, and a body left empty is
// taken out unless it carries a chain.
BOOLEAN T_NAV_GROUP_DATA_bRemoveLinkEX(const NAV_DATA_SPACE* pData, U16 u16Target, U16 u16Item) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bRemoveLink(u16Target, u16Item);
  if (s_bIsRouteId(u16Target)) return T_NAV_GROUP_DATA_bRouteRemoveLinkEX(pData, u16Target, u16Item);
  GROUP_HEADER header;
  if (u16Item == NONE || !s_bReadHeaderEX(pData, u16Target, &header)) return FALSE;
  U16 u16End;
  const std::vector<U16> bodies = s_ChainBodiesEX(pData, header.u16FirstBodyIndex, false, &u16End);
  for (size_t b = 0; b < bodies.size(); ++b) {
    GROUP_BODY body;
    s_bReadBodyEX(pData, bodies[b], &body);
    bool bFound = false;
    bool bEmpty = true;
    for (U16& u16Cell : body.u16Item) {
      if (!bFound && u16Cell == u16Item) {
        u16Cell = NONE;
        bFound = true;
      }
      // Evaluated after the cell was cleared, so in one pass it tells whether other members
      // remain.
      bEmpty = bEmpty && u16Cell == NONE;
    }
    if (!bFound) continue;
    // The bodies that carry the root's two chains stay even when empty.
    const bool bCarrier = s_nGroupSlot(bodies[b]) == GROUP_LOCKED_CHAIN_SLOT || body.u16NextIndex == GROUP_ID_LOCKED_CHAIN;
    if (!bEmpty || bCarrier) {
      s_vWriteBodyEX(pData, bodies[b], body);
    } else {
      // The neighbour is relinked before the slot is freed: the header when the first body goes,
      // otherwise the body before it. For A, B, C without B, A then points to C.
      if (b == 0) {
        header.u16FirstBodyIndex = body.u16NextIndex;
        s_vWriteHeaderEX(pData, u16Target, header);
      } else {
        GROUP_BODY previous;
        s_bReadBodyEX(pData, bodies[b - 1], &previous);
        previous.u16NextIndex = body.u16NextIndex;
        s_vWriteBodyEX(pData, bodies[b - 1], previous);
      }
      T_NAV_vFreeGroupSlotEX(pData, bodies[b]);
    }
    return TRUE;
  }
  return FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bReplaceLinkEX(const NAV_DATA_SPACE* pData, U16 u16Group, U16 u16OldItem, U16 u16NewItem) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bReplaceLink(u16Group, u16OldItem, u16NewItem);
  GROUP_HEADER header;
  if (!s_bReadHeaderEX(pData, u16Group, &header)) return FALSE;
  U16 u16End;
  // Stops at the locked link, so as in the live version the root's locked members are not
  // replaced.
  for (U16 u16Body : s_ChainBodiesEX(pData, header.u16FirstBodyIndex, true, &u16End)) {
    GROUP_BODY body;
    s_bReadBodyEX(pData, u16Body, &body);
    for (U16& u16Cell : body.u16Item) {
      if (u16Cell != u16OldItem) continue;
      u16Cell = u16NewItem;
      s_vWriteBodyEX(pData, u16Body, body);
      return TRUE;
    }
  }
  return FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bIsGroupNavDataIntegralEX(const NAV_DATA_SPACE* pData, U16 u16Group) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bIsGroupNavDataIntegral(u16Group);
  NavLock lock;
  const U16 u16Root = T_NAV_vGetRootGroupIDEx(pData);
  // A space without a root, asked about NONE, has nothing that could be broken and passes. NONE
  // asked of a space that has a root fails.
  if (u16Group == u16Root) {
    if (u16Root == NONE) return TRUE;
    // Just a check from the root starts a fresh walk. A check of another group goes on with the
    // marks as they stand.
    s_vStartTreeWalk(u16Root);
  } else if (u16Group == NONE) {
    return FALSE;
  }
  return s_bIntegralEX(pData, u16Group) ? TRUE : FALSE;
}

// Mark and sweep: counts what the root reaches, then zeroes slots, routes and tracks that were not
// reached. New items must be linked before this runs, and pointers into the space may name wiped
// records afterwards.
void T_NAV_GROUP_DATA_vScanGroupForGarbageCollectionEX(const NAV_DATA_SPACE* pData, U16 u16Group) {
  if (pData == nullptr) {
    T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(u16Group);
    return;
  }
  // Only a whole collection from the space's root; without one nothing is swept.
  if (u16Group == NONE || u16Group != T_NAV_vGetRootGroupIDEx(pData)) return;
  NavLock lock;
  SpaceCounts counts;
  s_vCountGroupEX(pData, u16Group, &counts);
  for (U16 u16Slot = 0; u16Slot < pData->u16WaypointCount && u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    // Covers waypoints as well as group headers and bodies, since they share the array. Bodies of
    // deleted groups are cleared here, as nothing leads to them any more.
    if (counts.counts[u16Slot] == 0 && pData->pWaypoint[u16Slot].u8Status != WPT_STATUS_FREE)
      std::memset(&pData->pWaypoint[u16Slot], 0, sizeof(WAYPOINT));
  }
  for (U16 i = 0; i < pData->u16RouteCount && i < NAV_MAX_ROUTES; ++i) {
    const ROUTE& route = pData->pRoute[i];
    // A route with a date but no points is in use too, so both fields are looked at; a slot with
    // neither is left as it is.
    if (counts.counts[MARK_ROUTES + i] == 0 && (route.nCount != 0 || route.u32DateTime != 0))
      std::memset(&pData->pRoute[i], 0, sizeof(ROUTE));
  }
  for (U16 i = 0; i < pData->u16TrackCount && i < NAV_MAX_TRACKS; ++i) {
    if (counts.counts[MARK_TRACKS + i] == 0 && pData->pTrackHeader[i].u16Count != 0)
      std::memset(&pData->pTrackHeader[i], 0, sizeof(TRACK_HEADER));
  }
}

// ==== Merging another space into the live tree.

namespace {

// A live waypoint equal to the space's one (status 1 or 3), found or added as a copy;
// 0xFFFF when the store has no room.
U16 s_u16LiveWaypointFor(const WAYPOINT& source) {
  // Built field by field, so fields not named here are zero and do not come over from the other
  // space. The status is reduced to the two kinds a live waypoint may have.
  WAYPOINT copy = {};
  copy.u8Status = source.u8Status == WPT_STATUS_MOB ? WPT_STATUS_MOB : WPT_STATUS_WAYPOINT;
  copy.bHide = source.bHide;
  copy.bWpNotShared = source.bWpNotShared;
  copy.u8Icon = source.u8Icon;
  copy.u16Depth = source.u16Depth;
  copy.u32DateTime = source.u32DateTime;
  copy.pt = source.pt;
  std::memcpy(copy.sName, source.sName, sizeof copy.sName);
  // Searching first keeps a repeated merge from filling the store with equal waypoints.
  const U16 u16Found = T_NAV_GROUP_u16FindWaypoint(&copy);
  return u16Found != NONE ? u16Found : T_NAV_nAddWaypoint(&copy, TRUE);
}

// Null for what cannot be merged as a waypoint: another kind of id, a slot outside the space, or a
// slot with a group or free status.
const WAYPOINT* s_pSpaceWaypoint(const NAV_DATA_SPACE* pData, U16 u16Id) {
  const WAYPOINT* pWp = s_bIsWaypointId(u16Id) ? s_pSpaceSlot(pData, u16Id) : nullptr;
  return pWp != nullptr && (pWp->u8Status == WPT_STATUS_WAYPOINT || pWp->u8Status == WPT_STATUS_MOB) ? pWp : nullptr;
}

// Copies the space's route (its points found or copied live) into the store; the live
// route id, or 0xFFFF when there is no room.
U16 s_u16CopyRoute(const NAV_DATA_SPACE* pData, const ROUTE& source, U16 u16Group) {
  // The route starts without points. The source's point numbers are slots of the other space and
  // must not get into the live store.
  ROUTE route = {};
  route.bHide = source.bHide;
  route.bRtNotShared = source.bRtNotShared;
  route.u32DateTime = source.u32DateTime;
  std::memcpy(route.sName, source.sName, sizeof route.sName);
  const U16 u16Index = T_NAV_nAddRoute(&route);
  if (u16Index == NONE) return NONE;
  const U16 u16Route = static_cast<U16>(ROUTE_ID_BASE + u16Index);
  // A refused link is not treated as lack of room: the id is returned, and no points are copied.
  if (!T_NAV_GROUP_DATA_bAddLink(u16Group, u16Route)) return u16Route;
  for (U32 i = 0; i < source.nCount && i < NAV_MAX_ROUTE_POINTS; ++i) {
    const WAYPOINT* pPoint = s_pSpaceWaypoint(pData, source.anWaypoint[i]);
    // Points that the space does not have are left out and the rest close up: of three points with
    // the second missing, the live route gets the first and the third.
    if (pPoint == nullptr) continue;
    const U16 u16Live = s_u16LiveWaypointFor(*pPoint);
    // No room ends the copy; the route stays with the points it has got so far.
    if (u16Live == NONE) return NONE;
    T_NAV_GROUP_DATA_bAddLink(u16Route, u16Live);
  }
  // Read back on purpose: the points were added to the stored route, and the local one still has
  // none. Saving that one would delete them.
  ROUTE saved;
  T_NAV_vCopyRoute(u16Index, &saved);
  T_NAV_bSaveRoute(u16Index, &saved, FALSE);
  return u16Route;
}

// Declared ahead because merging a cell and merging a group call each other.
bool s_bMergeGroup(const NAV_DATA_SPACE* pData, const GROUP_HEADER& source, U16 u16Local,
                   std::bitset<NAV_MAX_SLOTS>* pSeen);

// False means that the live store has no room, and it ends the whole merge. Members that are not
// to be merged, such as not-shared ones or those already present, are skipped with true.
bool s_bMergeCell(const NAV_DATA_SPACE* pData, U16 u16Cell, U16 u16Local, std::bitset<NAV_MAX_SLOTS>* pSeen) {
  if (const WAYPOINT* pWp = s_pSpaceWaypoint(pData, u16Cell)) {
    // Looked up by content in the local group before a live waypoint is searched or added, so
    // merging the same space again changes nothing here.
    if (pWp->bWpNotShared || T_NAV_u16FindInGroup(FIND_WAYPOINT_IN_GROUP, pWp, u16Local) != NONE) return true;
    const U16 u16Live = s_u16LiveWaypointFor(*pWp);
    if (u16Live == NONE) return false;
    T_NAV_GROUP_DATA_bAddLink(u16Local, u16Live);
    return true;
  }
  if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell)) {
    GROUP_HEADER source;
    const S32 nSlot = s_nGroupSlot(u16Cell);
    if (!s_bReadHeaderEX(pData, u16Cell, &source) || source.bWpNotShared || pSeen->test(static_cast<size_t>(nSlot)))
      return true;
    // Marked before going down, so a space group that contains itself is not followed for ever.
    pSeen->set(static_cast<size_t>(nSlot));
    // A local subgroup with an equal header is reused, and the members are merged into it;
    // otherwise a new one is made.
    U16 u16Target = T_NAV_u16FindInGroup(FIND_GROUPHEADER_IN_GROUP, &source, u16Local);
    if (u16Target == NONE) {
      GROUP_HEADER header = {};
      header.u8Status = WPT_STATUS_GROUP_HEADER;
      header.bWpNotShared = source.bWpNotShared;
      header.bHide = source.bHide;
      header.u8Icon = source.u8Icon;
      header.u16Depth = source.u16Depth;  // so that a second merge finds it by content
      header.u32DateTime = source.u32DateTime;
      header.u16ParentIndex = u16Local;
      // The new group starts without members. The body ids in the source belong to the other
      // space, and the members come one by one through s_bMergeGroup.
      header.u16FirstBodyIndex = NONE;
      std::memcpy(header.sName, source.sName, sizeof header.sName);
      u16Target = T_NAV_nAllocGroupSlot(header.bWpNotShared);
      if (u16Target == NONE) return false;
      // The header must be stored before the link is made, because T_NAV_GROUP_DATA_bAddLink
      // refuses a group slot that is neither header nor body.
      s_bWriteHeader(u16Target, header);
      T_NAV_GROUP_DATA_bAddLink(u16Local, u16Target);
    }
    return s_bMergeGroup(pData, source, u16Target, pSeen);
  }
  if (const ROUTE* pRoute = s_pSpaceRoute(pData, u16Cell)) {
    // Not-shared, undated and overlong routes are left out, as is one the group already holds with
    // the same content.
    if (pRoute->bRtNotShared || pRoute->u32DateTime == 0 || pRoute->nCount > NAV_MAX_ROUTE_POINTS ||
        T_NAV_bFindRouteInGroup(pRoute, pData, u16Local))
      return true;
    return s_u16CopyRoute(pData, *pRoute, u16Local) != NONE;
  }
  // Links by id alone, as there is nothing to copy. An own-track id from another space would name
  // one of this unit's tracks here, so those are left out.
  if (s_bIsTrackId(u16Cell) && !s_bIsOwnTrackId(u16Cell)) T_NAV_GROUP_DATA_bAddLink(u16Local, u16Cell);
  return true;
}

bool s_bMergeGroup(const NAV_DATA_SPACE* pData, const GROUP_HEADER& source, U16 u16Local,
                   std::bitset<NAV_MAX_SLOTS>* pSeen) {
  if (source.bWpNotShared) return true;
  std::bitset<NAV_MAX_SLOTS> bodiesSeen;
  // Goes through the shared part of the chain and stops at the locked link, so the not-shared
  // members of a space's root are not merged.
  for (U16 u16Link = source.u16FirstBodyIndex; u16Link != NONE && u16Link != GROUP_ID_LOCKED_CHAIN;) {
    const S32 nSlot = s_nGroupSlot(u16Link);
    GROUP_BODY body;
    if (nSlot < 0 || bodiesSeen.test(static_cast<size_t>(nSlot)) || !s_bReadBodyEX(pData, u16Link, &body)) break;
    bodiesSeen.set(static_cast<size_t>(nSlot));
    for (U16 u16Cell : body.u16Item) {
      // Ends at the first lack of room. What was merged up to then stays in the live tree.
      if (u16Cell != NONE && !s_bMergeCell(pData, u16Cell, u16Local, pSeen)) return false;
    }
    u16Link = body.u16NextIndex;
  }
  return true;
}

}  // namespace

BOOLEAN T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(const NAV_DATA_SPACE* pData, const GROUP_HEADER* pHeader,
                                                     U16 u16LocalGroup) {
  // Taken here and again in the function called, so NavLock must allow one task to nest it.
  NavLock lock;
  return T_NAV_GROUP_DATA_vDoMergeGroupedNavDataToLocal(pData, pHeader, u16LocalGroup);
}

BOOLEAN T_NAV_GROUP_DATA_vDoMergeGroupedNavDataToLocal(const NAV_DATA_SPACE* pData, const GROUP_HEADER* pHeader,
                                                       U16 u16LocalGroup) {
  // Nothing to merge counts as success, so FALSE keeps its one meaning: no room.
  if (pData == nullptr || pHeader == nullptr) return TRUE;
  NavLock lock;
  std::bitset<NAV_MAX_SLOTS> seen;  // a space group linked twice is merged once
  // Of the top header just the not-shared flag and the first body index are used. It is not
  // compared with the local group, so the members go where the caller says.
  return s_bMergeGroup(pData, *pHeader, u16LocalGroup, &seen) ? TRUE : FALSE;
}

// Brings in what the group merge cannot see: waypoints and routes of the space that no group there
// refers to. They are linked to the live root, the only target accepted here.
void T_NAV_GROUP_DATA_vScanGroupForAddLinkIndependentNavData(U16 u16Root, const NAV_DATA_SPACE* pData) {
  if (pData == nullptr || u16Root == NONE || u16Root != sGroupIds().u16Root) return;
  NavLock lock;
  SpaceCounts counts;
  s_vCountGroupEX(pData, u16Root, &counts);
  for (U16 u16Slot = 0; u16Slot < pData->u16WaypointCount && u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    const WAYPOINT* pWp = s_pSpaceWaypoint(pData, u16Slot);
    // Points of an unlinked route count zero too, so they become members of the root here before
    // their route is copied below.
    if (pWp == nullptr || counts.counts[u16Slot] != 0) continue;
    WAYPOINT copy = *pWp;
    if (copy.u8Status != WPT_STATUS_MOB) copy.u8Status = WPT_STATUS_WAYPOINT;
    const U16 u16Live = T_NAV_nAddWaypoint(&copy, TRUE);
    // A waypoint that finds no room is dropped and the loop goes on; this function reports no
    // failure to its caller.
    if (u16Live != NONE) T_NAV_GROUP_DATA_bAddLink(u16Root, u16Live);
  }
  for (U16 i = 0; i < pData->u16RouteCount && i < NAV_MAX_ROUTES; ++i) {
    const ROUTE& route = pData->pRoute[i];
    // Routes already counted came in with their group. An empty, overlong or undated one has
    // nothing usable to copy.
    if (counts.counts[MARK_ROUTES + i] != 0 || route.nCount < 1 || route.nCount > NAV_MAX_ROUTE_POINTS ||
        route.u32DateTime == 0)
      continue;
    // The points are mapped to live waypoints: the space's slot numbers name other
    // waypoints here.
    s_u16CopyRoute(pData, route, u16Root);
  }
}
