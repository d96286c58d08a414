// Group engine of the navigation store. Groups are chains of 28-byte slots in the waypoint
// slot table; the tree of groups from the root "Home" owns every waypoint, route and track,
// and the garbage collection deletes what it no longer reaches. No task of its own: the
// operations run on the caller's thread (navigation task, waypoint manager, PC-link task)
// under the recursive RES_NAV_DATA, which also keeps the module-wide walk state to one walk
// at a time.
#include "nav/t_nav_group_data.h"

#include <bitset>
#include <cstring>
#include <vector>

#include "lang_messages.h"
#include "nav/t_nav_data.h"
#include "nav/t_nav_group_data_internal.h"
#include "nav/t_nav_notice.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_group.h"
#include "nav/t_nav_twr_partition.h"
#include "nav/t_nav_twr_route.h"
#include "tasklayer/l_tables.h"
#include "util/u_wstring.h"


namespace nav_group_data {

namespace {

// Visited sets of the current walk, one bit per slot: a store holds up to 3,000 group
// slots, so a fixed list of ids could overrun where a bit per slot cannot.
struct WALK_STATE {
  std::bitset<NAV_MAX_SLOTS> bodies;
  std::bitset<NAV_MAX_SLOTS> headers;
};
WALK_STATE s_sWalk;

bool s_bEnter(std::bitset<NAV_MAX_SLOTS>* pVisited, S32 nSlot) {
  if (nSlot < 0 || pVisited->test(static_cast<size_t>(nSlot))) return false;
  pVisited->set(static_cast<size_t>(nSlot));
  return true;
}

}  // namespace

// ---- Ids and slots.

bool s_bIsWaypointId(U16 u16Id) { return u16Id < NAV_MAX_SLOTS; }

bool s_bIsRouteId(U16 u16Id) { return u16Id >= ROUTE_ID_BASE && u16Id < ROUTE_ID_BASE + NAV_MAX_ROUTES; }

// A track id of any unit: 0x8000 with the unit bits and an index below 50 (route ids,
// which have bit 11 set, excepted).
bool s_bIsTrackId(U16 u16Id) {
  return (u16Id & 0xC000) == TRACK_ID_BASE && (u16Id & 0x0800) == 0 && (u16Id & 0x3F) < NAV_MAX_TRACKS;
}

bool s_bIsOwnTrackId(U16 u16Id) { return s_bIsTrackId(u16Id) && (u16Id & TRACK_ID_UNIT_MASK) == sGroupIds().u16Unit; }

U16 s_u16TrackIndex(U16 u16Id) { return u16Id & 0x3F; }

bool s_bIsGroupStatus(U8 u8Status) {
  return u8Status == WPT_STATUS_GROUP_HEADER || u8Status == WPT_STATUS_GROUP_BODY ||
         u8Status == WPT_STATUS_GROUP_CLAIMED;
}

bool s_bIsWaypointStatus(U8 u8Status) {
  return u8Status == WPT_STATUS_WAYPOINT || u8Status == WPT_STATUS_TEMPORARY || u8Status == WPT_STATUS_MOB;
}

// Slot of a group id or of 0xCFFF; -1 for anything else. 0xCFFF is resolved before the
// range test so that the root's locked chain survives a save and a restart.
S32 s_nGroupSlot(U16 u16Id) {
  if (u16Id == GROUP_ID_LOCKED_CHAIN) return GROUP_LOCKED_CHAIN_SLOT;
  return T_NAV_GROUP_DATA_bIsGroupId(u16Id) ? (u16Id & 0x3FFF) : -1;
}

U8 s_u8Status(S32 nSlot) { return T_NAV_pGetWaypoint(static_cast<U16>(nSlot))->u8Status; }

// Copies of slots: the table holds WAYPOINT objects, so group records are read and written
// by value.
bool s_bReadSlot(U16 u16Id, GROUP_SLOT* pSlot) {
  const S32 nSlot = s_nGroupSlot(u16Id);
  if (nSlot < 0) return false;
  const WAYPOINT* pWp = T_NAV_pGetWaypoint(static_cast<U16>(nSlot));
  std::memcpy(pSlot, pWp, sizeof *pSlot);
  return true;
}

bool s_bReadHeader(U16 u16Id, GROUP_HEADER* pHeader) {
  GROUP_SLOT slot;
  if (!s_bReadSlot(u16Id, &slot) || slot.header.u8Status != WPT_STATUS_GROUP_HEADER) return false;
  *pHeader = slot.header;
  return true;
}

bool s_bReadBody(U16 u16Id, GROUP_BODY* pBody) {
  GROUP_SLOT slot;
  if (!s_bReadSlot(u16Id, &slot) || slot.body.u8Status != WPT_STATUS_GROUP_BODY) return false;
  *pBody = slot.body;
  return true;
}

bool s_bWriteHeader(U16 u16Id, const GROUP_HEADER& header) {
  GROUP_SLOT slot;
  slot.header = header;
  return T_NAV_bSetGroupSlot(u16Id, &slot) == TRUE;
}

bool s_bWriteBody(U16 u16Id, const GROUP_BODY& body) {
  GROUP_SLOT slot;
  slot.body = body;
  return T_NAV_bSetGroupSlot(u16Id, &slot) == TRUE;
}

GROUP_BODY s_EmptyBody(bool bNotShared, U16 u16Next) {
  GROUP_BODY body = {};
  body.u8Status = WPT_STATUS_GROUP_BODY;
  body.bWpNotShared = bNotShared ? 1 : 0;
  body.u16NextIndex = u16Next;
  for (U16& u16Cell : body.u16Item) u16Cell = NONE;
  return body;
}

bool s_bIsHeaderSlot(U16 u16Id) {
  const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlot(u16Id);
  return pSlot != nullptr && s_u8Status(s_nGroupSlot(u16Id)) == WPT_STATUS_GROUP_HEADER;
}

// A body whose next link names its own slot.
bool s_bLinksItself(U16 u16Id, const GROUP_BODY& body) {
  return body.u16NextIndex != NONE && s_nGroupSlot(body.u16NextIndex) == s_nGroupSlot(u16Id);
}

// ---- Loop detection of chain walks.

void s_vResetBodyWalk(U16 u16First) {
  s_sWalk.bodies.reset();
  s_bEnter(&s_sWalk.bodies, s_nGroupSlot(u16First));
}

void s_vResetHeaderWalk(void) { s_sWalk.headers.reset(); }

void s_vStartTreeWalk(U16 u16Root) {
  s_sWalk.headers.reset();
  s_bEnter(&s_sWalk.headers, s_nGroupSlot(u16Root));
  s_sWalk.bodies.reset();
}

bool s_bEnterHeader(S32 nSlot) { return s_bEnter(&s_sWalk.headers, nSlot); }

bool s_bEnterBody(S32 nSlot) { return s_bEnter(&s_sWalk.bodies, nSlot); }

// May the walk enter the next link? Only a body slot not entered before.
bool s_bIsUniqueLinkedGroupBody(U16 u16Next) {
  if (u16Next == NONE) return true;
  const S32 nSlot = s_nGroupSlot(u16Next);
  if (nSlot < 0 || s_u8Status(nSlot) != WPT_STATUS_GROUP_BODY) return false;
  return s_bEnterBody(nSlot);
}

// ---- Text compares.

// Names as UI text over nBytes: byte text in the 8-bit languages, big-endian units (the
// stored form widened first) in the wide ones.
bool s_bNameEqual(const char* pcStored, const char* pcGiven, size_t nBytes) {
  if (!U_WSTRING_bIsUnicodeLanguage()) return std::strncmp(pcStored, pcGiven, nBytes) == 0;
  char acA[2 * 20 + 2] = {};
  char acB[2 * 20 + 2] = {};
  std::memcpy(acA, pcStored, nBytes);
  std::memcpy(acB, pcGiven, nBytes);
  U_WSTRING_vReplaceNarrowWithWide(acA);
  U_WSTRING_vReplaceNarrowWithWide(acB);
  return U_WSTRING_s32w_strncmp(acA, acB, static_cast<U32>(nBytes)) == 0;
}

bool s_bHeaderEqual(const GROUP_HEADER& a, const GROUP_HEADER& b) {
  return std::memcmp(&a, &b, 1) == 0 && a.u8Icon == b.u8Icon && a.u16Depth == b.u16Depth &&
         a.u32DateTime == b.u32DateTime && s_bNameEqual(a.sName, b.sName, sizeof a.sName);
}

bool s_bWaypointEqual(const WAYPOINT& a, const WAYPOINT& b) {
  return a.u8Icon == b.u8Icon && a.u16Depth == b.u16Depth && a.u32DateTime == b.u32DateTime && a.pt.x == b.pt.x &&
         a.pt.y == b.pt.y && s_bNameEqual(a.sName, b.sName, sizeof a.sName);
}

bool s_bRouteEqual(const ROUTE& a, const ROUTE& b) {
  if (a.nCount != b.nCount || a.bRtNotShared != b.bRtNotShared || a.u32DateTime != b.u32DateTime) return false;
  const U32 nCount = a.nCount < NAV_MAX_ROUTE_POINTS ? a.nCount : NAV_MAX_ROUTE_POINTS;
  for (U32 i = 0; i < nCount; ++i) {
    if (a.anWaypoint[i] != b.anWaypoint[i]) return false;
  }
  return s_bNameEqual(a.sName, b.sName, sizeof a.sName);
}

// ---- Chains. A chain is where a group's members live: the header's first body on, or
// the root's locked chain from slot 2999.

bool s_bChainEnd(const Chain& chain, U16 u16Link) {
  return u16Link == NONE || (chain.bRootShared && u16Link == GROUP_ID_LOCKED_CHAIN);
}

Chain s_ChainFor(U16 u16Group, const GROUP_HEADER& header, bool bLockedItem) {
  const bool bRoot = u16Group == sGroupIds().u16Root;
  if (bRoot && bLockedItem) return {u16Group, GROUP_ID_LOCKED_CHAIN, true, false};
  return {u16Group, header.u16FirstBodyIndex, false, bRoot};
}

// The bodies of a chain in order, walked with loop detection; *pu16End receives the link
// that ended the walk (0xFFFF or 0xCFFF at a clean end).
std::vector<U16> s_ChainBodies(const Chain& chain, U16* pu16End) {
  std::vector<U16> bodies;
  U16 u16Link = chain.u16First;
  s_vResetBodyWalk(u16Link);
  bool bFirst = true;
  while (!s_bChainEnd(chain, u16Link)) {
    GROUP_BODY body;
    if (!s_bReadBody(u16Link, &body)) break;
    if (!bFirst && !s_bIsUniqueLinkedGroupBody(u16Link)) break;
    bFirst = false;
    bodies.push_back(u16Link);
    const bool bSelf = s_bLinksItself(u16Link, body);
    u16Link = body.u16NextIndex;
    if (bSelf) break;
  }
  *pu16End = u16Link;
  return bodies;
}

// Sets the link to the chain's first body: the header's first body, or (locked chain)
// nothing, since slot 2999 is always its first body.
bool s_bSetFirstBody(const Chain& chain, U16 u16Body) {
  if (chain.bLocked) return false;
  GROUP_HEADER header;
  if (!s_bReadHeader(chain.u16Group, &header)) return false;
  header.u16FirstBodyIndex = u16Body;
  return s_bWriteHeader(chain.u16Group, header);
}

bool s_bGroupNotShared(U16 u16Group) { return T_NAV_bIsNotSharedLink(u16Group) == TRUE; }

// Appends new bodies after the chain's last body (or as its first) holding the items;
// twelve per body, in the region of the last body (of the header when there is none).
// FALSE when a slot runs out; what was placed stays.
bool s_bAppendBodies(const Chain& chain, const std::vector<U16>& bodies, U16 u16End, const U16* pu16Items,
                     size_t nItems) {
  bool bNotShared;
  U16 u16Last = bodies.empty() ? NONE : bodies.back();
  GROUP_BODY last = {};
  if (u16Last != NONE) {
    if (!s_bReadBody(u16Last, &last) || !(last.u16NextIndex == NONE || last.u16NextIndex == GROUP_ID_LOCKED_CHAIN))
      return false;
    bNotShared = last.bWpNotShared;
  } else {
    if (chain.bLocked) return false;
    bNotShared = s_bGroupNotShared(chain.u16Group);
  }
  const U16 u16Next = (chain.bRootShared && (u16Last == NONE ? u16End : last.u16NextIndex) == GROUP_ID_LOCKED_CHAIN)
                          ? GROUP_ID_LOCKED_CHAIN
                          : NONE;
  for (size_t nDone = 0; nDone < nItems;) {
    const U16 u16New = T_NAV_nAllocGroupSlot(bNotShared ? TRUE : FALSE);
    if (u16New == NONE) return false;
    GROUP_BODY body = s_EmptyBody(bNotShared, u16Next);
    for (int i = 0; i < GROUP_BODY_CELLS && nDone < nItems; ++i) body.u16Item[i] = pu16Items[nDone++];
    s_bWriteBody(u16New, body);
    if (u16Last == NONE) {
      s_bSetFirstBody(chain, u16New);
    } else {
      last.u16NextIndex = u16New;
      s_bWriteBody(u16Last, last);
    }
    u16Last = u16New;
    last = body;
  }
  return true;
}

// ---- Link helpers.

void s_vSetParent(U16 u16Group, U16 u16Parent) {
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Group, &header)) return;
  header.u16ParentIndex = u16Parent;
  s_bWriteHeader(u16Group, header);
}
}  // namespace nav_group_data

namespace {

// Note of the slot writer; referenced (not copied) by the note window, so it stays static.
char s_acSetSlotNote[64];

}  // namespace

using namespace nav_group_data;

// ==== Group slots.

BOOLEAN T_NAV_GROUP_DATA_bIsGroupId(U16 u16Id) {
  return (u16Id & 0xC000) == 0xC000 && (u16Id & 0x0FFF) < NAV_MAX_SLOTS && (u16Id & 0x3FFF) <= NAV_MAX_SLOTS
             ? TRUE
             : FALSE;
}

const GROUP_SLOT* T_NAV_pGetGroupSlot(U16 u16Id) {
  const S32 nSlot = s_nGroupSlot(u16Id);
  if (nSlot < 0 || nSlot >= NAV_MAX_SLOTS || !s_bIsGroupStatus(s_u8Status(nSlot))) return nullptr;
  return reinterpret_cast<const GROUP_SLOT*>(T_NAV_pGetWaypoint(static_cast<U16>(nSlot)));
}

BOOLEAN T_NAV_bSetGroupSlot(U16 u16Id, const GROUP_SLOT* pSlot) {
  NavLock lock;
  std::strcpy(s_acSetSlotNote, "Set Group Slot ERR: ");
  const S32 nSlot = s_nGroupSlot(u16Id);
  if (nSlot < 0 && ((u16Id & 0xC000) != 0xC000 || (u16Id & 0x0FFF) >= NAV_MAX_SLOTS)) {
    std::strcat(s_acSetSlotNote, "SLOT INDEX INVALID !!!");
    T_NAV_NOTICE_vNote(s_acSetSlotNote, 2);
    return FALSE;
  }
  if (nSlot < 0 || nSlot >= NAV_MAX_SLOTS || pSlot == nullptr) return FALSE;
  const U8 u8Status = pSlot->header.u8Status;
  if (u8Status != WPT_STATUS_GROUP_HEADER && u8Status != WPT_STATUS_GROUP_BODY) return FALSE;
  // Only a body's second word is a link; a header keeps its depth there.
  if (u8Status == WPT_STATUS_GROUP_BODY && T_NAV_GROUP_DATA_bIsGroupId(pSlot->body.u16NextIndex) &&
      (pSlot->body.u16NextIndex & 0x3FFF) == nSlot) {
    std::strcat(s_acSetSlotNote, "SLOT LINK ITSELF !!!");
    T_NAV_NOTICE_vNote(s_acSetSlotNote, 2);
    return FALSE;
  }
  WAYPOINT wp;
  std::memcpy(&wp, pSlot, sizeof wp);
  T_NAV_TWR_vSetWaypointEntry(static_cast<U16>(nSlot), &wp);
  T_NAV_TWR_vForgetWaypointHash(static_cast<U16>(nSlot));
  T_NAV_NVRAM_vSaveWaypoint(&wp, static_cast<U16>(nSlot), FALSE);
  return TRUE;
}

namespace {

// Lowest (bUp) or highest free slot in [nFrom, nTo] walked in that direction; -1 when none.
S32 s_nFreeSlot(S32 nFrom, S32 nTo, bool bUp) {
  if (bUp) {
    for (S32 n = nFrom < 0 ? 0 : nFrom; n <= nTo && n < NAV_MAX_SLOTS; ++n)
      if (s_u8Status(n) == WPT_STATUS_FREE) return n;
  } else {
    for (S32 n = nFrom >= NAV_MAX_SLOTS ? NAV_MAX_SLOTS - 1 : nFrom; n >= nTo && n >= 0; --n)
      if (s_u8Status(n) == WPT_STATUS_FREE) return n;
  }
  return -1;
}

}  // namespace

U16 T_NAV_nAllocGroupSlot(BOOLEAN bNotShared) {
  const bool bSeparator = !T_NAV_TWR_bIsShareLockSeperatorDisabled();
  S32 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetWaypointBounds(&nMaxShare, &nMinLock, &nSeparator);
  if (bSeparator) {
    if (nMaxShare == nSeparator || nSeparator == nMinLock) {
      T_NAV_TWR_vStatisticWaypointStore(FALSE);
      T_NAV_TWR_vGetWaypointBounds(&nMaxShare, &nMinLock, &nSeparator);
    }
    if (nSeparator != 0 && nMinLock != 0 && (nMaxShare == nSeparator || nMinLock == nSeparator)) return NONE;
  }
  S32 nSlot;
  if (bSeparator) {
    nSlot = bNotShared ? s_nFreeSlot(NAV_MAX_SLOTS - 1, nSeparator, false) : s_nFreeSlot(0, nSeparator, true);
    if (nSlot < 0 || nSlot == nSeparator) return NONE;
  } else if (!bNotShared) {
    nSlot = s_nFreeSlot(0, NAV_MAX_SLOTS - 1, true);
    if (nSlot <= 0 || nSlot >= NAV_MAX_SLOTS - 1) return NONE;
  } else {
    nSlot = s_nFreeSlot(NAV_MAX_SLOTS - 1, 0, false);
    if (nSlot <= 0 || nSlot == NAV_MAX_SLOTS - 1) return NONE;
  }
  WAYPOINT claimed{};
  claimed.u8Status = WPT_STATUS_GROUP_CLAIMED;
  T_NAV_TWR_vSetWaypointEntry(static_cast<U16>(nSlot), &claimed);
  T_NAV_TWR_vForgetWaypointHash(static_cast<U16>(nSlot));
  if (!bNotShared) {
    if (nMaxShare < nSlot) nMaxShare = nSlot;
    T_NAV_TWR_vCountGroupSlot(static_cast<U16>(nSlot), TRUE);
  } else if (!(nMinLock != 0 && nMinLock < nSlot)) {
    nMinLock = nSlot;
  }
  if (bSeparator) nSeparator = (nSeparator == 0 || nMinLock == 0) ? nMaxShare : (nMinLock + nMaxShare) / 2;
  T_NAV_TWR_vSetWaypointBounds(nMaxShare, nMinLock, nSeparator);
  return static_cast<U16>(GROUP_ID_BASE | nSlot);
}

void T_NAV_vFreeGroupSlot(U16 u16Id) {
  const S32 nSlot = s_nGroupSlot(u16Id);
  if (nSlot < 0 || nSlot >= NAV_MAX_SLOTS || !s_bIsGroupStatus(s_u8Status(nSlot))) return;
  const WAYPOINT none{};
  T_NAV_TWR_vSetWaypointEntry(static_cast<U16>(nSlot), &none);
  T_NAV_TWR_vForgetWaypointHash(static_cast<U16>(nSlot));
  T_NAV_TWR_vCountGroupSlot(static_cast<U16>(nSlot), FALSE);
  T_NAV_NVRAM_vDeleteWaypoint(static_cast<U16>(nSlot), TRUE);
}

BOOLEAN T_NAV_vRoomForWptOrGroup(BOOLEAN bWpNotShared) {
  S32 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetWaypointBounds(&nMaxShare, &nMinLock, &nSeparator);
  const bool bSeparator = !T_NAV_TWR_bIsShareLockSeperatorDisabled();
  S32 n;
  if (bSeparator) {
    n = bWpNotShared ? s_nFreeSlot(NAV_MAX_SLOTS - 2, nSeparator + 6, false) : s_nFreeSlot(0, nSeparator - 6, true);
  } else {
    n = bWpNotShared ? s_nFreeSlot(NAV_MAX_SLOTS - 2, 1, false) : s_nFreeSlot(0, NAV_MAX_SLOTS - 3, true);
  }
  if (n < 0 || n == nSeparator || n == nSeparator - 6 || n == nSeparator + 6) return FALSE;
  return TRUE;
}

S16 T_NAV_s16GetMaxShareWaypointIndex(void) {
  S32 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetWaypointBounds(&nMaxShare, &nMinLock, &nSeparator);
  return static_cast<S16>(nMaxShare);
}

S16 T_NAV_s16GetMinLockWaypointIndex(void) {
  S32 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetWaypointBounds(&nMaxShare, &nMinLock, &nSeparator);
  return static_cast<S16>(nMinLock);
}

S16 T_NAV_s16GetMaxShareRouteIndex(void) {
  S16 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetRouteBounds(&nMaxShare, &nMinLock, &nSeparator);
  return nMaxShare;
}

S16 T_NAV_s16GetMinLockRouteIndex(void) {
  S16 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetRouteBounds(&nMaxShare, &nMinLock, &nSeparator);
  return nMinLock;
}

BOOLEAN T_NAV_bIsNotSharedLink(U16 u16Id) {
  if (s_bIsWaypointId(u16Id)) return T_NAV_pGetWaypoint(u16Id)->bWpNotShared;
  if (T_NAV_GROUP_DATA_bIsGroupId(u16Id) && (u16Id & 0x3FFF) < NAV_MAX_SLOTS)
    return T_NAV_pGetWaypoint(u16Id & 0x3FFF)->bWpNotShared;
  if (s_bIsRouteId(u16Id)) return T_NAV_pGetRoute(u16Id - ROUTE_ID_BASE)->bRtNotShared;
  return FALSE;
}

void T_NAV_vSaveGpWpSlot(U16 u16Slot, const void* pRecord) {
  if (u16Slot >= NAV_MAX_SLOTS || pRecord == nullptr) return;
  WAYPOINT wp;
  std::memcpy(&wp, pRecord, sizeof wp);
  T_NAV_DATA_vGNDBigEndianToHost(NAV_RECORD_VERSION, NAV_TYPE_SLOT, &wp);
  T_NAV_TWR_vSetWaypointEntry(u16Slot, &wp);
  T_NAV_NVRAM_vSaveWaypoint(&wp, u16Slot, FALSE);
}

void T_NAV_vSaveRouteSlot(U16 u16Index, const void* pRecord) {
  if (u16Index >= NAV_MAX_ROUTES || pRecord == nullptr) return;
  ROUTE route;
  std::memcpy(&route, pRecord, sizeof route);
  T_NAV_DATA_vGNDBigEndianToHost(NAV_RECORD_VERSION, NAV_TYPE_ROUTE, &route);
  T_NAV_vRouteStore(u16Index, &route, FALSE);
}

void T_NAV_vDeleteGpWpSlot(U16 u16Slot) {
  if (u16Slot >= NAV_MAX_SLOTS) return;
  T_NAV_NOTICE_vWaypointLeavesCurrentRoute(u16Slot);
  const WAYPOINT none{};
  T_NAV_TWR_vSetWaypointEntry(u16Slot, &none);
  T_NAV_TWR_vForgetWaypointHash(static_cast<U16>(u16Slot));
  T_NAV_NVRAM_vDeleteWaypoint(u16Slot, FALSE);
}

void T_NAV_vDeleteRouteSlot(U16 u16Index) {
  if (u16Index >= NAV_MAX_ROUTES) return;
  T_NAV_bDeleteRoute(u16Index, FALSE);
}

