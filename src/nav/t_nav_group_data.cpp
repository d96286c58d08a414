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

#include "chart/t_nav.h"
#include "lang_messages.h"
#include "nav/t_nav_data.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_group.h"
#include "nav/t_nav_twr_partition.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_track.h"
#include "nav/t_nav_twr_waypoint.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/version.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "util/language.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group.h"

namespace {

constexpr U32 NAV_WRITER_PRIORITY = 2;
constexpr U16 NONE = NAV_ID_NONE;
constexpr U32 STEP_LIMIT = 100000;       // membership tests give up here
constexpr U32 UNIT_STEP_LIMIT = 99999;   // the unit-id rewrite gives up beyond this
constexpr size_t MARK_ROUTES = NAV_MAX_SLOTS;                   // mark table: slots, then
constexpr size_t MARK_TRACKS = NAV_MAX_SLOTS + NAV_MAX_ROUTES;  // routes, then tracks
constexpr size_t MARK_TABLE_BYTES = NAV_MAX_SLOTS + NAV_MAX_ROUTES + NAV_MAX_TRACKS;

U16 s_IdRootGroup = NONE;
U16 s_DefaultGroupID = NONE;
U16 s_u7UnitID = 64;

// Visited sets of the current walk, one bit per slot: a store holds up to 3,000 group
// slots, so a fixed list of ids could overrun where a bit per slot cannot.
std::bitset<NAV_MAX_SLOTS> s_GroupBodyVisited;
std::bitset<NAV_MAX_SLOTS> s_GroupHeaderVisited;

// Collection state: the mark table exists from the start of a root pass to its end.
U8* s_pMarks = nullptr;
bool s_bForceBreakLink = false;
bool s_bRootSelfLinked = false;
bool s_bDeletedAny = false;  // the declutter table is rebuilt after the collection

U32 s_u32InfiniteLoopDetectCnt = 0;
U32 s_u32VisibleInfiniteLoopDetectCnt = 0;

// Note of the slot writer; referenced (not copied) by the note window, so it stays static.
char s_acSetSlotNote[64];

class NavLock {
 public:
  NavLock() { L_MUTEX_LockWait(RES_NAV_DATA); }
  ~NavLock() { L_MUTEX_Unlock(RES_NAV_DATA); }
  NavLock(const NavLock&) = delete;
  NavLock& operator=(const NavLock&) = delete;
};

// ---- Ids and slots.

bool s_bIsWaypointId(U16 u16Id) { return u16Id < NAV_MAX_SLOTS; }

bool s_bIsRouteId(U16 u16Id) { return u16Id >= ROUTE_ID_BASE && u16Id < ROUTE_ID_BASE + NAV_MAX_ROUTES; }

// A track id of any unit: 0x8000 with the unit bits and an index below 50 (route ids,
// which have bit 11 set, excepted).
bool s_bIsTrackId(U16 u16Id) {
  return (u16Id & 0xC000) == TRACK_ID_BASE && (u16Id & 0x0800) == 0 && (u16Id & 0x3F) < NAV_MAX_TRACKS;
}

bool s_bIsOwnTrackId(U16 u16Id) { return s_bIsTrackId(u16Id) && (u16Id & TRACK_ID_UNIT_MASK) == s_u7UnitID; }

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
  s_GroupBodyVisited.reset();
  const S32 nSlot = s_nGroupSlot(u16First);
  if (nSlot >= 0) s_GroupBodyVisited.set(static_cast<size_t>(nSlot));
}

// May the walk enter the next link? Only a body slot not entered before.
bool s_bIsUniqueLinkedGroupBody(U16 u16Next) {
  if (u16Next == NONE) return true;
  const S32 nSlot = s_nGroupSlot(u16Next);
  if (nSlot < 0 || s_u8Status(nSlot) != WPT_STATUS_GROUP_BODY) return false;
  if (s_GroupBodyVisited.test(static_cast<size_t>(nSlot))) return false;
  s_GroupBodyVisited.set(static_cast<size_t>(nSlot));
  return true;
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

struct Chain {
  U16 u16Group;
  U16 u16First;     // first body id (0xFFFF, or 0xCFFF on the root's shared side: empty)
  bool bLocked;     // the root's locked chain
  bool bRootShared; // the root's shared chain, which ends in 0xCFFF
};

bool s_bChainEnd(const Chain& chain, U16 u16Link) {
  return u16Link == NONE || (chain.bRootShared && u16Link == GROUP_ID_LOCKED_CHAIN);
}

Chain s_ChainFor(U16 u16Group, const GROUP_HEADER& header, bool bLockedItem) {
  const bool bRoot = u16Group == s_IdRootGroup;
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

bool s_bLinkIntoGroup(U16 u16Group, U16 u16Item);
bool s_bRouteAppend(U16 u16Route, U16 u16Waypoint);
U16 s_u16Find(COMPARE_STYLE eStyle, const void* pRecord, U16 u16Group, bool bStopAtLockedLink);

void s_vSetParent(U16 u16Group, U16 u16Parent) {
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Group, &header)) return;
  header.u16ParentIndex = u16Parent;
  s_bWriteHeader(u16Group, header);
}

}  // namespace

// ==== Group slots.

BOOLEAN T_NAV_GROUP_DATA_bIsGroupId(U16 u16Id) {
  return (u16Id & 0xC000) == 0xC000 && (u16Id & 0x0FFF) < NAV_MAX_SLOTS && (u16Id & 0x3FFF) <= NAV_MAX_SLOTS
             ? TRUE
             : FALSE;
}

GROUP_SLOT* T_NAV_pGetGroupSlot(U16 u16Id) {
  const S32 nSlot = s_nGroupSlot(u16Id);
  if (nSlot < 0 || nSlot >= NAV_MAX_SLOTS || !s_bIsGroupStatus(s_u8Status(nSlot))) return nullptr;
  return reinterpret_cast<GROUP_SLOT*>(T_NAV_pGetWaypoint(static_cast<U16>(nSlot)));
}

BOOLEAN T_NAV_bSetGroupSlot(U16 u16Id, const GROUP_SLOT* pSlot) {
  NavLock lock;
  std::strcpy(s_acSetSlotNote, "Set Group Slot ERR: ");
  const S32 nSlot = s_nGroupSlot(u16Id);
  if (nSlot < 0 && ((u16Id & 0xC000) != 0xC000 || (u16Id & 0x0FFF) >= NAV_MAX_SLOTS)) {
    std::strcat(s_acSetSlotNote, "SLOT INDEX INVALID !!!");
    T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(s_acSetSlotNote, 2);
    return FALSE;
  }
  if (nSlot < 0 || nSlot >= NAV_MAX_SLOTS || pSlot == nullptr) return FALSE;
  const U8 u8Status = pSlot->header.u8Status;
  if (u8Status != WPT_STATUS_GROUP_HEADER && u8Status != WPT_STATUS_GROUP_BODY) return FALSE;
  // Only a body's second word is a link; a header keeps its depth there.
  if (u8Status == WPT_STATUS_GROUP_BODY && T_NAV_GROUP_DATA_bIsGroupId(pSlot->body.u16NextIndex) &&
      (pSlot->body.u16NextIndex & 0x3FFF) == nSlot) {
    std::strcat(s_acSetSlotNote, "SLOT LINK ITSELF !!!");
    T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(s_acSetSlotNote, 2);
    return FALSE;
  }
  WAYPOINT* pWp = T_NAV_pGetWaypoint(static_cast<U16>(nSlot));
  std::memcpy(pWp, pSlot, sizeof *pWp);
  T_NAV_TWR_pu16GetWaypointsHash()[nSlot] = 0;
  T_NAV_NVRAM_vSaveWaypoint(pWp, static_cast<U16>(nSlot), FALSE);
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
  WAYPOINT* pWp = T_NAV_pGetWaypoint(static_cast<U16>(nSlot));
  std::memset(pWp, 0, sizeof *pWp);
  pWp->u8Status = WPT_STATUS_GROUP_CLAIMED;
  T_NAV_TWR_pu16GetWaypointsHash()[nSlot] = 0;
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
  std::memset(T_NAV_pGetWaypoint(static_cast<U16>(nSlot)), 0, sizeof(WAYPOINT));
  T_NAV_TWR_pu16GetWaypointsHash()[nSlot] = 0;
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
  WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Slot);
  std::memcpy(pWp, pRecord, sizeof *pWp);
  T_NAV_DATA_vGNDBigEndianToHost(NAV_RECORD_VERSION, NAV_TYPE_SLOT, pWp);
  T_NAV_NVRAM_vSaveWaypoint(pWp, u16Slot, FALSE);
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
  T_NAV_vUpdateCurrentRouteArray(u16Slot);
  std::memset(T_NAV_pGetWaypoint(u16Slot), 0, sizeof(WAYPOINT));
  T_NAV_TWR_pu16GetWaypointsHash()[u16Slot] = 0;
  T_NAV_NVRAM_vDeleteWaypoint(u16Slot, FALSE);
}

void T_NAV_vDeleteRouteSlot(U16 u16Index) {
  if (u16Index >= NAV_MAX_ROUTES) return;
  T_NAV_bDeleteRoute(u16Index, FALSE);
}

// ==== Root, default group and unit id.

U16 T_NAV_GROUP_DATA_nGetRootGroup(void) { return s_IdRootGroup; }
U16 T_NAV_GROUP_DATA_vGetRootGroupIndex(void) { return s_IdRootGroup; }
U16 T_NAV_GROUP_DATA_nGetDefaultGroup(void) { return s_DefaultGroupID; }
U16 T_NAV_GROUP_DATA_u16Getu7UnitID(void) { return s_u7UnitID; }

BOOLEAN T_NAV_GROUP_DATA_bSetDefaultGroup(U16 u16Group) {
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Group) || T_NAV_pGetGroupSlot(u16Group) == nullptr) return FALSE;
  s_DefaultGroupID = u16Group;
  H_DATABASE_bUpdateValueU32(FCID_SNDG, u16Group, NAV_WRITER_PRIORITY);
  return TRUE;
}

namespace {

// Rewrites this unit's track ids below the group; FALSE beyond the step limit.
bool s_bRewriteUnitId(U16 u16Group, U16 u16NewUnit, U32* pu32Steps) {
  if (++*pu32Steps > UNIT_STEP_LIMIT) return false;
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Group, &header)) return true;
  const S32 nGroupSlot = s_nGroupSlot(u16Group);
  if (s_GroupHeaderVisited.test(static_cast<size_t>(nGroupSlot))) return true;
  s_GroupHeaderVisited.set(static_cast<size_t>(nGroupSlot));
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
        u16Cell = static_cast<U16>(TRACK_ID_BASE | u16NewUnit | s_u16TrackIndex(u16Cell));
      } else if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell) && !s_bRewriteUnitId(u16Cell, u16NewUnit, pu32Steps)) {
        return false;
      }
    }
    std::memcpy(T_NAV_pGetWaypoint(static_cast<U16>(nSlot)), &body, sizeof body);
    u16Link = body.u16NextIndex;
  }
  return true;
}

}  // namespace

BOOLEAN T_NAV_GROUP_DATA_bChangeu7UnitID(U16 u16NewUnitId) {
  if (s_IdRootGroup == NONE) return FALSE;
  NavLock lock;
  U32 u32Steps = 0;
  s_GroupHeaderVisited.reset();
  const bool bDone = s_bRewriteUnitId(s_IdRootGroup, u16NewUnitId & TRACK_ID_UNIT_MASK, &u32Steps);
  s_u7UnitID = u16NewUnitId & TRACK_ID_UNIT_MASK;
  H_DATABASE_bUpdateValueU32(FCID_SUID, s_u7UnitID, NAV_WRITER_PRIORITY);
  return bDone ? TRUE : FALSE;
}

// ==== Groups.

U16 T_NAV_GROUP_DATA_nNewGroup(const GROUP_HEADER* pHeader) {
  if (pHeader == nullptr) return NONE;
  NavLock lock;
  const U16 u16Id = T_NAV_nAllocGroupSlot(pHeader->bWpNotShared);
  if (u16Id == NONE) return NONE;
  if (!s_bWriteHeader(u16Id, *pHeader)) {
    T_NAV_vFreeGroupSlot(u16Id);
    return NONE;
  }
  return u16Id;
}

BOOLEAN T_NAV_GROUP_DATA_bModifyGroup(U16 u16Group, const GROUP_HEADER* pHeader) {
  if (pHeader == nullptr) return FALSE;
  GROUP_SLOT slot;
  slot.header = *pHeader;
  return T_NAV_bSetGroupSlot(u16Group, &slot);
}

namespace {

void s_vDeleteGroupTree(U16 u16Group) {
  const S32 nGroupSlot = s_nGroupSlot(u16Group);
  GROUP_HEADER header;
  if (nGroupSlot < 0 || s_GroupHeaderVisited.test(static_cast<size_t>(nGroupSlot)) ||
      !s_bReadHeader(u16Group, &header))
    return;
  s_GroupHeaderVisited.set(static_cast<size_t>(nGroupSlot));
  std::bitset<NAV_MAX_SLOTS> bodiesSeen;
  for (U16 u16Link = header.u16FirstBodyIndex; u16Link != NONE;) {
    const S32 nSlot = s_nGroupSlot(u16Link);
    GROUP_BODY body;
    if (nSlot < 0 || bodiesSeen.test(static_cast<size_t>(nSlot)) || !s_bReadBody(u16Link, &body)) break;
    bodiesSeen.set(static_cast<size_t>(nSlot));
    for (U16 u16Cell : body.u16Item) {
      if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell) && s_bIsHeaderSlot(u16Cell)) s_vDeleteGroupTree(u16Cell);
    }
    u16Link = body.u16NextIndex;
  }
  T_NAV_vFreeGroupSlot(u16Group);
}

}  // namespace

BOOLEAN T_NAV_GROUP_DATA_bDeleteGroup(U16 u16Group) {
  NavLock lock;
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Group) || T_NAV_pGetGroupSlot(u16Group) == nullptr) return FALSE;
  s_GroupHeaderVisited.reset();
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
    const U8 u8Status = pSlot != nullptr ? s_u8Status(s_nGroupSlot(u16Item)) : 0;
    return u8Status == WPT_STATUS_GROUP_HEADER || u8Status == WPT_STATUS_GROUP_BODY ? TRUE : FALSE;
  }
  if (s_bIsWaypointId(u16Item)) {
    const WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Item);
    return s_bIsWaypointStatus(pWp->u8Status) && pWp->u32DateTime != 0 ? TRUE : FALSE;
  }
  if (s_bIsRouteId(u16Item)) {
    const ROUTE* pRoute = T_NAV_pGetRoute(u16Item - ROUTE_ID_BASE);
    return pRoute->nCount <= NAV_MAX_ROUTE_POINTS && pRoute->u32DateTime != 0 ? TRUE : FALSE;
  }
  if (s_bIsOwnTrackId(u16Item)) {
    const TRACK_HEADER* pHeader = T_NAV_pGetTrackHeader(s_u16TrackIndex(u16Item));
    return pHeader->u32DateTime != 0 && (pHeader->sName[0] != 0 || pHeader->sName[1] != 0) ? TRUE : FALSE;
  }
  return s_bIsTrackId(u16Item) ? TRUE : FALSE;
}

BOOLEAN T_NAV_bHasSameContentLinkInTargetGroup(U16 u16Group, U16 u16Item) {
  if (u16Item == NONE || T_NAV_pGetGroupSlot(u16Group) == nullptr) return FALSE;
  NavLock lock;
  // The root's shared members stand before 0xCFFF, its locked ones from there on.
  const bool bRoot = u16Group == s_IdRootGroup;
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
    if (s_bReadHeader(u16Item, &header)) pRecord = &header;
  } else if (s_bIsRouteId(u16Item)) {
    eStyle = FIND_ROUTE_IN_GROUP;
    pRecord = T_NAV_pGetRoute(u16Item - ROUTE_ID_BASE);
  } else if (s_bIsOwnTrackId(u16Item)) {
    eStyle = FIND_TRACK_IN_GROUP;
    pRecord = T_NAV_pGetTrackHeader(s_u16TrackIndex(u16Item));
  } else {
    return FALSE;
  }
  return s_u16Find(eStyle, pRecord, u16Start, bRoot && !bLockedRoot) != NONE ? TRUE : FALSE;
}

namespace {

// Steps 2 to 8 of adding a member to a group; the caller made the checks of step 1.
bool s_bLinkIntoGroup(U16 u16Group, U16 u16Item) {
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Group, &header)) return false;
  const bool bRoot = u16Group == s_IdRootGroup;
  if (!bRoot) {
    if (!s_bIsTrackId(u16Item)) {
      const U16 u16Copy = T_NAV_GROUP_u16CopyContentForAddLink(header.bWpNotShared, u16Group, u16Item);
      if (u16Copy == NONE) return false;
      if (T_NAV_GROUP_DATA_bIsGroupId(u16Item) && u16Copy != u16Item) return true;
      u16Item = u16Copy;
    }
    if ((T_NAV_bIsNotSharedLink(u16Item) ? 1 : 0) != header.bWpNotShared) return true;
  }
  Chain chain = s_ChainFor(u16Group, header, T_NAV_bIsNotSharedLink(u16Item));
  if (chain.bRootShared && chain.u16First == GROUP_ID_LOCKED_CHAIN) {
    const U16 u16Body = T_NAV_nAllocGroupSlot(FALSE);
    if (u16Body == NONE) return false;
    s_bWriteBody(u16Body, s_EmptyBody(false, GROUP_ID_LOCKED_CHAIN));
    header.u16FirstBodyIndex = u16Body;
    s_bWriteHeader(u16Group, header);
    chain.u16First = u16Body;
  }
  U16 u16End;
  const std::vector<U16> bodies = s_ChainBodies(chain, &u16End);
  U16 u16EmptyBody = NONE;
  int nEmptyCell = -1;
  for (U16 u16Body : bodies) {
    GROUP_BODY body;
    s_bReadBody(u16Body, &body);
    for (int i = 0; i < GROUP_BODY_CELLS; ++i) {
      if (body.u16Item[i] == u16Item) return false;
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
  if (T_NAV_GROUP_DATA_bIsGroupId(u16Item) && u16Item != s_IdRootGroup) s_vSetParent(u16Item, u16Group);
  return true;
}

// Steps 3 to 6 of adding a point to a route (the caller made its checks).
bool s_bRouteAppend(U16 u16Route, U16 u16Waypoint) {
  NavLock lock;
  const U16 u16Index = u16Route - ROUTE_ID_BASE;
  ROUTE route;
  T_NAV_vCopyRoute(u16Index, &route);
  if ((route.nCount == 0 && route.u32DateTime == 0) || route.nCount >= NAV_MAX_ROUTE_POINTS) return false;
  const WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Waypoint);
  if (pWp->bWpNotShared != route.bRtNotShared) {
    WAYPOINT copy = *pWp;
    copy.bWpNotShared = route.bRtNotShared;
    u16Waypoint = T_NAV_nAddWaypoint(&copy, FALSE);
    if (u16Waypoint == NONE) return false;
  }
  if (route.nCount > 0) {
    const U16 u16Last = route.anWaypoint[route.nCount - 1];
    if (u16Last < NAV_MAX_SLOTS && T_NAV_bWaypointCompare(T_NAV_pGetWaypoint(u16Last), T_NAV_pGetWaypoint(u16Waypoint)))
      return false;
  }
  route.anWaypoint[route.nCount] = u16Waypoint;
  route.nCount = route.nCount + 1;
  return T_NAV_bSaveRoute(u16Index, &route, FALSE) == TRUE;
}

bool s_bRegionsDifferRoute(U16 u16Route, U16 u16Waypoint) {
  return T_NAV_pGetRoute(u16Route - ROUTE_ID_BASE)->bRtNotShared != T_NAV_pGetWaypoint(u16Waypoint)->bWpNotShared;
}

}  // namespace

BOOLEAN T_NAV_GROUP_DATA_bAddLink(U16 u16Target, U16 u16Item) {
  if (s_bIsRouteId(u16Target)) {
    if (!s_bIsWaypointId(u16Item)) return FALSE;
    const U8 u8Status = T_NAV_pGetWaypoint(u16Item)->u8Status;
    if (u8Status == WPT_STATUS_FREE || s_bIsGroupStatus(u8Status)) return FALSE;
    if (s_bRegionsDifferRoute(u16Target, u16Item) && T_NAV_bHasSameContentLinkInTargetRoute(u16Target, u16Item))
      return FALSE;
    return s_bRouteAppend(u16Target, u16Item) ? TRUE : FALSE;
  }
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Target)) return FALSE;
  if (!T_NAV_GROUP_DATA_bIsValidGroupNavData(u16Item) || u16Item == s_IdRootGroup ||
      T_NAV_bHasSameContentLinkInTargetGroup(u16Target, u16Item))
    return FALSE;
  NavLock lock;
  return s_bLinkIntoGroup(u16Target, u16Item) ? TRUE : FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bRouteAddLink(U16 u16Route, U16 u16Waypoint) {
  if (!s_bIsRouteId(u16Route) || !s_bIsWaypointId(u16Waypoint)) return FALSE;
  if (s_bRegionsDifferRoute(u16Route, u16Waypoint) && T_NAV_bHasSameContentLinkInTargetRoute(u16Route, u16Waypoint))
    return FALSE;
  return s_bRouteAppend(u16Route, u16Waypoint) ? TRUE : FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bRouteAddLinkOnline(U16 u16Route, U16 u16Waypoint, U16, S32* pnNextPosition,
                                             U16* pu16LastPoint) {
  static char s_acCannotAdd[] = "CANNOT ADD this data!";
  if (!s_bIsWaypointId(u16Waypoint)) {
    T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(s_acCannotAdd, 2);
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
  if (*pu16LastPoint < NAV_MAX_SLOTS &&
      T_NAV_bWaypointCompare(T_NAV_pGetWaypoint(*pu16LastPoint), T_NAV_pGetWaypoint(u16Waypoint))) {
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

BOOLEAN T_NAV_GROUP_DATA_bAddLinks(U16 u16Target, U16* pu16Items, U16 u16Count) {
  if (u16Count == 0 || pu16Items == nullptr) return FALSE;
  if (s_bIsRouteId(u16Target)) {
    for (U16 i = 0; i < u16Count; ++i) {
      if (!T_NAV_GROUP_DATA_bRouteAddLink(u16Target, pu16Items[i])) return FALSE;
    }
    return TRUE;
  }
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Target)) return FALSE;
  NavLock lock;
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Target, &header)) return FALSE;
  const bool bLockedFirst = pu16Items[0] != NONE && T_NAV_bIsNotSharedLink(pu16Items[0]);
  const Chain chain = s_ChainFor(u16Target, header, bLockedFirst);
  U16 u16End;
  std::vector<U16> bodies = s_ChainBodies(chain, &u16End);
  // A link that failed the loop test is cut.
  if (!bodies.empty() && !s_bChainEnd(chain, u16End)) {
    GROUP_BODY last;
    s_bReadBody(bodies.back(), &last);
    if (last.u16NextIndex == u16End) {
      last.u16NextIndex = NONE;
      s_bWriteBody(bodies.back(), last);
      u16End = NONE;
    }
  }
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
        if (pu16Items[i] == u16Cell) pu16Items[i] = NONE;
      }
    }
  }
  std::vector<U16> left;
  for (U16 i = 0; i < u16Count; ++i) {
    if (pu16Items[i] != NONE) left.push_back(pu16Items[i]);
  }
  size_t nPlaced = 0;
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
  if (nPlaced == left.size()) return TRUE;
  return s_bAppendBodies(chain, bodies, u16End, left.data() + nPlaced, left.size() - nPlaced) ? TRUE : FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bRouteRemoveLink(U16 u16Route, U16 u16Waypoint) {
  if (!s_bIsRouteId(u16Route)) return FALSE;
  NavLock lock;
  const U16 u16Index = u16Route - ROUTE_ID_BASE;
  ROUTE route;
  T_NAV_vCopyRoute(u16Index, &route);
  const U32 nCount = route.nCount < NAV_MAX_ROUTE_POINTS ? route.nCount : NAV_MAX_ROUTE_POINTS;
  for (U32 i = 0; i < nCount; ++i) {
    if (route.anWaypoint[i] != u16Waypoint) continue;
    for (U32 k = i; k + 1 < nCount; ++k) route.anWaypoint[k] = route.anWaypoint[k + 1];
    route.anWaypoint[nCount - 1] = 0;
    route.nCount = nCount - 1;
    return T_NAV_bSaveRoute(u16Index, &route, FALSE);
  }
  return FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bRemoveLink(U16 u16Target, U16 u16Item) {
  if (s_bIsRouteId(u16Target)) return T_NAV_GROUP_DATA_bRouteRemoveLink(u16Target, u16Item);
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Target) || u16Item == NONE) return FALSE;
  NavLock lock;
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Target, &header)) return FALSE;
  const Chain chain = s_ChainFor(u16Target, header, T_NAV_bIsNotSharedLink(u16Item));
  U16 u16End;
  const std::vector<U16> bodies = s_ChainBodies(chain, &u16End);
  const bool bGone = (T_NAV_GROUP_DATA_bIsGroupId(u16Item) || u16Item == s_DefaultGroupID) &&
                     T_NAV_pGetGroupSlot(u16Item) == nullptr;
  bool bFound = false;
  for (size_t b = 0; b < bodies.size(); ++b) {
    GROUP_BODY body;
    s_bReadBody(bodies[b], &body);
    bool bChanged = false;
    for (U16& u16Cell : body.u16Item) {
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
    const bool bChainCarrier = (chain.bLocked && b == 0) || body.u16NextIndex == GROUP_ID_LOCKED_CHAIN;
    if (bEmpty && !bChainCarrier) {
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

// ==== Garbage collection.

namespace {

void s_vMark(size_t nIndex) { s_pMarks[nIndex] = 1; }
bool s_bMarked(size_t nIndex) { return s_pMarks[nIndex] != 0; }

bool s_bRouteAlive(const ROUTE& route) {
  return route.nCount <= NAV_MAX_ROUTE_POINTS && route.u32DateTime != 0;
}

// Marks one member cell; FALSE when the cell is to be emptied.
bool s_bMarkCell(U16 u16Cell, bool* pbRouteBroken);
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
  if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell)) {
    const S32 nSlot = s_nGroupSlot(u16Cell);
    if (s_u8Status(nSlot) != WPT_STATUS_GROUP_HEADER || s_GroupHeaderVisited.test(static_cast<size_t>(nSlot)))
      return false;
    s_GroupHeaderVisited.set(static_cast<size_t>(nSlot));
    s_vGroupPass(u16Cell);
    return true;
  }
  if ((u16Cell & 0xF800) == ROUTE_ID_BASE) {
    const U16 u16Index = u16Cell - ROUTE_ID_BASE;
    if (u16Index >= NAV_MAX_ROUTES) return true;
    const ROUTE* pRoute = T_NAV_pGetRoute(u16Index);
    if (!s_bRouteAlive(*pRoute)) return false;
    s_vMark(MARK_ROUTES + u16Index);
    for (U32 i = 0; i < pRoute->nCount; ++i) {
      const U16 u16Point = pRoute->anWaypoint[i];
      if (u16Point >= NAV_MAX_SLOTS) continue;
      const U8 u8Status = s_u8Status(u16Point);
      if (u8Status == WPT_STATUS_FREE || s_bIsGroupStatus(u8Status)) {
        *pbRouteBroken = true;
      } else {
        s_vMark(u16Point);
      }
    }
    return !*pbRouteBroken;
  }
  if (s_bIsOwnTrackId(u16Cell)) s_vMark(MARK_TRACKS + s_u16TrackIndex(u16Cell));
  return true;
}

// Marks the group and everything its chain reaches. A chain link that fails the loop test
// is cut and makes the collection run once more.
void s_vGroupPass(U16 u16Group) {
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Group, &header)) return;
  NavLock lock;
  const bool bRoot = u16Group == s_IdRootGroup;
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
      if (s_bRootSelfLinked) return;
    }
    U16 u16Next = body.u16NextIndex;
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
  const U16* pu16Hash = T_NAV_TWR_pu16GetWaypointsHash();
  const S32 nStep = bNotShared ? -1 : 1;
  for (S32 i = nFrom; bNotShared ? i >= nTo : i <= nTo; i += nStep) {
    const U8 u8Status = s_u8Status(i);
    if (!s_bMarked(static_cast<size_t>(i)) || u8Status == WPT_STATUS_FREE || s_bIsGroupStatus(u8Status) ||
        pu16Hash[i] == 0)
      continue;
    for (S32 j = i + nStep; bNotShared ? j >= nTo : j <= nTo; j += nStep) {
      const U8 u8Other = s_u8Status(j);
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
    if (i < 0 || i >= NAV_MAX_ROUTES || !s_bMarked(MARK_ROUTES + i)) continue;
    for (S32 j = i + nStep; bNotShared ? j >= nTo : j <= nTo; j += nStep) {
      if (j < 0 || j >= NAV_MAX_ROUTES) continue;
      const ROUTE* pA = T_NAV_pGetRoute(static_cast<U16>(i));
      const ROUTE* pB = T_NAV_pGetRoute(static_cast<U16>(j));
      if ((pB->nCount == 0 && pB->u32DateTime == 0) || std::memcmp(pA, pB, sizeof(ROUTE)) != 0) continue;
      T_NAV_GROUP_DATA_bRemoveDuplicateItemReference(bNotShared ? TRUE : FALSE, FALSE,
                                                     static_cast<U16>(ROUTE_ID_BASE + i),
                                                     static_cast<U16>(ROUTE_ID_BASE + j));
    }
  }
}

// Deletes what the marks do not reach.
void s_vSweep(void) {
  for (U16 i = 0; i < NAV_MAX_ROUTES; ++i) {
    const ROUTE* pRoute = T_NAV_pGetRoute(i);
    if (s_bMarked(MARK_ROUTES + i) || (pRoute->nCount == 0 && pRoute->u32DateTime == 0)) continue;
    T_NAV_bDeleteRoute(i, FALSE);
  }
  for (U16 i = 0; i < NAV_MAX_SLOTS; ++i) {
    const U8 u8Status = s_u8Status(i);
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
  return s_IdRootGroup != NONE && s_bReadHeader(s_IdRootGroup, &header) && header.u16ParentIndex == NONE;
}

void s_vCollect(void) {
  {
    NavLock lock;
    s_pMarks = static_cast<U8*>(H_MEMORY_pvMalloc(MARK_TABLE_BYTES));
    if (s_pMarks == nullptr) return;
    std::memset(s_pMarks, 0, MARK_TABLE_BYTES);
    T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan(TRUE);
    s_vMark(static_cast<size_t>(s_nGroupSlot(s_IdRootGroup)));
    s_GroupHeaderVisited.reset();
    s_GroupHeaderVisited.set(static_cast<size_t>(s_nGroupSlot(s_IdRootGroup)));
    s_GroupBodyVisited.reset();
    s_bForceBreakLink = false;
    s_bRootSelfLinked = false;
    s_bDeletedAny = false;
  }
  s_vGroupPass(s_IdRootGroup);
  NavLock lock;
  if (!s_bRootSelfLinked) {
    S32 nMaxShare, nMinLock, nSeparator;
    T_NAV_TWR_vGetWaypointBounds(&nMaxShare, &nMinLock, &nSeparator);
    s_vMergeWaypointDuplicates(false, 0, nMaxShare);
    s_vMergeWaypointDuplicates(true, NAV_MAX_SLOTS - 2, nMinLock);
    const S16 nMaxShareRoute = T_NAV_s16GetMaxShareRouteIndex();
    const S16 nMinLockRoute = T_NAV_s16GetMinLockRouteIndex();
    s_vMergeRouteDuplicates(false, 0, nMaxShareRoute);
    s_vMergeRouteDuplicates(true, NAV_MAX_ROUTES - 1, nMinLockRoute);
    s_vSweep();
  }
  H_MEMORY_vFree(s_pMarks);
  s_pMarks = nullptr;
  T_NAV_TWR_vTemporarilyDisableDeclutterWaypointsScan(FALSE);
  if (s_bDeletedAny) T_NAV_TWR_vInitialScan();
}

}  // namespace

void T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(U16 u16Group) {
  if (u16Group == NONE) return;
  if (s_pMarks != nullptr) {
    s_vGroupPass(u16Group);
    return;
  }
  if (u16Group != s_IdRootGroup) return;
  NavLock lock;
  if (!s_bRootUsable()) return;
  s_vCollect();
  if (s_bForceBreakLink && !s_bRootSelfLinked) s_vCollect();
}

BOOLEAN T_NAV_GROUP_DATA_bRemoveDuplicateItemReference(BOOLEAN bNotShared, BOOLEAN bWaypoint, U16 u16Origin,
                                                       U16 u16Duplicate) {
  NavLock lock;
  S32 nMaxShare, nMinLock, nSeparator;
  T_NAV_TWR_vGetWaypointBounds(&nMaxShare, &nMinLock, &nSeparator);
  if (bNotShared) {
    if (nMinLock > NAV_MAX_SLOTS) return FALSE;
    s_vReplaceInChain(GROUP_ID_LOCKED_CHAIN, false, u16Origin, u16Duplicate);
    for (S32 n = NAV_MAX_SLOTS - 2; n >= nMinLock && n >= 0; --n) s_vReplaceInGroupAt(n, false, u16Origin, u16Duplicate);
  } else {
    if (nMaxShare > NAV_MAX_SLOTS) return FALSE;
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
  const bool bRoot = u16Group == s_IdRootGroup;
  U16 u16Link = header.u16FirstBodyIndex;
  bool bFirst = true;
  while (u16Link != NONE && !(u16Link == GROUP_ID_LOCKED_CHAIN && !bRoot)) {
    GROUP_BODY body;
    if (!s_bReadBody(u16Link, &body)) return false;
    if (bFirst && !s_bIsUniqueLinkedGroupBody(u16Link)) return false;
    bFirst = false;
    if (s_bLinksItself(u16Link, body)) return false;
    for (U16 u16Cell : body.u16Item) {
      if (s_bIsWaypointId(u16Cell)) {
        if (!s_bIsWaypointStatus(s_u8Status(u16Cell))) return false;
      } else if (T_NAV_GROUP_DATA_bIsGroupId(u16Cell)) {
        const S32 nSlot = s_nGroupSlot(u16Cell);
        if (s_u8Status(nSlot) != WPT_STATUS_GROUP_HEADER || s_GroupHeaderVisited.test(static_cast<size_t>(nSlot)))
          return false;
        s_GroupHeaderVisited.set(static_cast<size_t>(nSlot));
        if (!s_bIntegral(u16Cell)) return false;
      } else if (s_bIsRouteId(u16Cell)) {
        const ROUTE* pRoute = T_NAV_pGetRoute(u16Cell - ROUTE_ID_BASE);
        if (!s_bRouteAlive(*pRoute)) return false;
        for (U32 i = 0; i < pRoute->nCount; ++i) {
          const U16 u16Point = pRoute->anWaypoint[i];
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
  if (u16Group == s_IdRootGroup) {
    if (s_IdRootGroup == NONE) return TRUE;
    s_GroupHeaderVisited.reset();
    s_GroupHeaderVisited.set(static_cast<size_t>(s_nGroupSlot(s_IdRootGroup)));
    s_GroupBodyVisited.reset();
  } else if (u16Group == NONE) {
    return FALSE;
  }
  return s_bIntegral(u16Group) ? TRUE : FALSE;
}

void T_NAV_GROUP_DATA_vDisplayGroupNavDataError(const char*, S32) {}

// ==== Start-up.

namespace {

// Unit ids are multiples of 64 from 64 to 1984 (bits 6 to 10 of a track id).
bool s_bValidUnitId(U32 u32Unit) { return u32Unit >= 64 && u32Unit <= 1984 && u32Unit % 64 == 0; }

void s_vInitUnitId(void) {
  U32 u32Unit = 0;
  if (H_DATABASE_bFetchU32(FCID_SUID, &u32Unit, nullptr, nullptr) && s_bValidUnitId(u32Unit)) {
    s_u7UnitID = static_cast<U16>(u32Unit);
    return;
  }
  U32 u32Model = 0;
  U32 u32Serial = 0;
  if (!H_DATABASE_bFetchU32(FCID_SMDL, &u32Model, nullptr, nullptr)) u32Model = 0;
  if (!H_DATABASE_bFetchU32(FCID_SENU, &u32Serial, nullptr, nullptr)) u32Serial = 0;
  const U64 u64Seed = (static_cast<U64>(u32Model) << 32) | u32Serial;
  s_u7UnitID = static_cast<U16>((u64Seed % 31 + 1) * 64);
  H_DATABASE_bUpdateValueU32(FCID_SUID, s_u7UnitID, NAV_WRITER_PRIORITY);
}

// The first header without parent; 0xFFFF when none.
U16 s_u16FindRoot(void) {
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    const U16 u16Id = static_cast<U16>(GROUP_ID_BASE | u16Slot);
    GROUP_HEADER header;
    if (s_u8Status(u16Slot) == WPT_STATUS_GROUP_HEADER && s_bReadHeader(u16Id, &header) &&
        header.u16ParentIndex == NONE)
      return u16Id;
  }
  return NONE;
}

GROUP_HEADER s_RootHeader(void) {
  GROUP_HEADER header = {};
  header.u8Status = WPT_STATUS_GROUP_HEADER;
  header.u8Icon = 1;
  header.u16ParentIndex = NONE;
  header.u16FirstBodyIndex = NONE;
  const char* pcHome = Home[nCurrentLanguage()];
  if (U_WSTRING_bIsUnicodeLanguage()) {
    size_t n = 0;
    while (n + 1 < sizeof header.sName && (pcHome[n] != 0 || pcHome[n + 1] != 0)) n += 2;
    std::memcpy(header.sName, pcHome, n);
  } else {
    const size_t n = strnlen(pcHome, sizeof header.sName);
    std::memcpy(header.sName, pcHome, n);
  }
  return header;
}

void s_vSetRoot(U16 u16Root) {
  s_IdRootGroup = u16Root;
  s_DefaultGroupID = u16Root;
  H_DATABASE_bUpdateValueU32(FCID_SNDG, u16Root, NAV_WRITER_PRIORITY);
}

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
  if (!H_DATABASE_bFetch(FCID_CGRP, nullptr, nullptr, nullptr)) {
    H_DATABASE_bUpdateValueU32(FCID_CGRP, 1, NAV_WRITER_PRIORITY);
  }
  s_IdRootGroup = NONE;
  const U16 u16Root = VERSION_bIsUpgradingToGroupedWaypointManagement() ? NONE : s_u16FindRoot();
  if (u16Root != NONE) {
    s_IdRootGroup = u16Root;
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
    T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(u16Root);
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
  } else {
    s_vRebuildFlat();
  }
  U32 u32Default = NONE;
  const bool bStored = H_DATABASE_bFetchU32(FCID_SNDG, &u32Default, nullptr, nullptr) == TRUE;
  if (!bStored || u32Default > 0xFFFF || !s_bIsHeaderSlot(static_cast<U16>(u32Default))) {
    u32Default = s_IdRootGroup;
    H_DATABASE_bUpdateValueU32(FCID_SNDG, u32Default, NAV_WRITER_PRIORITY);
  }
  s_DefaultGroupID = static_cast<U16>(u32Default);
}

GROUP_HEADER T_NAV_GROUP_DATA_sRootHeader(void) { return s_RootHeader(); }

BOOLEAN T_NAV_GROUP_DATA_bBuildRootGroup(void) {
  NavLock lock;
  const U16 u16Root = T_NAV_nAllocGroupSlot(FALSE);
  if (u16Root == NONE) return FALSE;
  s_bWriteHeader(u16Root, s_RootHeader());
  s_vSetRoot(u16Root);
  return T_NAV_GROUP_DATA_bAddShareLockBody(u16Root);
}

BOOLEAN T_NAV_GROUP_DATA_bAddShareLockBody(U16 u16Group) {
  NavLock lock;
  GROUP_HEADER header;
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Group) || !s_bReadHeader(u16Group, &header)) return TRUE;
  const U16 u16Shared = T_NAV_nAllocGroupSlot(FALSE);
  if (u16Shared == NONE) return FALSE;
  GROUP_BODY shared = s_EmptyBody(false, NONE);
  s_bWriteBody(u16Shared, shared);
  header.u16FirstBodyIndex = u16Shared;
  s_bWriteHeader(u16Group, header);
  const U16 u16Locked = T_NAV_nAllocGroupSlot(TRUE);
  if (u16Locked == NONE) return FALSE;
  shared.u16NextIndex = GROUP_ID_LOCKED_CHAIN;
  s_bWriteBody(u16Shared, shared);
  s_bWriteBody(u16Locked, s_EmptyBody(true, NONE));
  return TRUE;
}

void T_NAV_GROUP_DATA_vLinkAllTwrIntoRootGroup(void) {
  NavLock lock;
  auto* pu16List = static_cast<U16*>(H_MEMORY_pvMalloc(6200));
  if (pu16List == nullptr) return;
  const U16 u16Root = s_IdRootGroup;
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
      const bool bInUse = (pRoute->nCount >= 1 && pRoute->nCount <= NAV_MAX_ROUTE_POINTS) || pRoute->u32DateTime != 0;
      if (bInUse && static_cast<int>(pRoute->bRtNotShared) == nRegion)
        pu16List[u16Count++] = static_cast<U16>(ROUTE_ID_BASE + u16Index);
    }
    if (u16Count > 0) T_NAV_GROUP_DATA_bAddLinks(u16Root, pu16List, u16Count);
  }
  U16 u16Count = 0;
  for (U16 u16Index = 0; u16Index < NAV_MAX_TRACKS; ++u16Index) {
    if (T_NAV_pGetTrackHeader(u16Index)->u16Count != 0)
      pu16List[u16Count++] = static_cast<U16>(TRACK_ID_BASE | s_u7UnitID | u16Index);
  }
  if (u16Count > 0) T_NAV_GROUP_DATA_bAddLinks(u16Root, pu16List, u16Count);
  H_MEMORY_vFree(pu16List);
}

void T_NAV_GROUP_DATA_vLinkUnheldTwrIntoRootGroup(void) {
  NavLock lock;
  const U16 u16Root = s_u16FindRoot();
  if (u16Root == NONE) return;
  auto* pu16List = static_cast<U16*>(H_MEMORY_pvMalloc(6200));
  if (pu16List == nullptr) return;
  // The membership walk starts at the root; the group start-up that follows sets it again.
  s_IdRootGroup = u16Root;
  auto unheld = [](U16 u16Item) { return !T_NAV_GROUP_DATA_bIsInAnyGroup(u16Item); };
  // One call per partition: the chain is chosen by the first item's not-shared bit.
  for (int nRegion = 0; nRegion < 2; ++nRegion) {
    U16 u16Count = 0;
    for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
      const WAYPOINT* pWp = T_NAV_pGetWaypoint(u16Slot);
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
    const U16 u16Id = static_cast<U16>(TRACK_ID_BASE | s_u7UnitID | u16Index);
    if (T_NAV_pGetTrackHeader(u16Index)->u16Count != 0 && unheld(u16Id)) pu16List[u16Count++] = u16Id;
  }
  if (u16Count > 0) T_NAV_GROUP_DATA_bAddLinks(u16Root, pu16List, u16Count);
  H_MEMORY_vFree(pu16List);
}

BOOLEAN T_NAV_GROUP_DATA_bCreateRootGroupForLoading(void) {
  NavLock lock;
  const U16 u16Root = T_NAV_nAllocGroupSlot(FALSE);
  if (u16Root == NONE) return FALSE;
  s_bWriteHeader(u16Root, s_RootHeader());
  s_vSetRoot(u16Root);
  return TRUE;
}

// ==== Queries.

namespace {

// Searches the group's chain and its subgroups; each group, body, cell and route point
// is a step, and the search gives up at the limit.
bool s_bIsInGroup(U16 u16Group, U16 u16Item, bool bVisibleOnly, U32* pu32Steps) {
  GROUP_HEADER header;
  if (!s_bReadHeader(u16Group, &header) || (bVisibleOnly && header.bHide)) return false;
  if (++*pu32Steps >= STEP_LIMIT) return false;
  for (U16 u16Link = header.u16FirstBodyIndex; u16Link != NONE;) {
    GROUP_BODY body;
    if (!s_bReadBody(u16Link, &body) || ++*pu32Steps >= STEP_LIMIT) return false;
    for (U16 u16Cell : body.u16Item) {
      if (++*pu32Steps >= STEP_LIMIT) return false;
      if (u16Cell == NONE) continue;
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

}  // namespace

BOOLEAN T_NAV_GROUP_DATA_bIsInAnyGroup(U16 u16Item) {
  NavLock lock;
  s_u32InfiniteLoopDetectCnt = 0;
  if (s_IdRootGroup == NONE) return FALSE;
  return s_bIsInGroup(s_IdRootGroup, u16Item, false, &s_u32InfiniteLoopDetectCnt) ? TRUE : FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(U16 u16Item) {
  NavLock lock;
  s_u32VisibleInfiniteLoopDetectCnt = 0;
  if (s_IdRootGroup == NONE) return FALSE;
  return s_bIsInGroup(s_IdRootGroup, u16Item, true, &s_u32VisibleInfiniteLoopDetectCnt) ? TRUE : FALSE;
}

namespace {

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
        if (s_bIsOwnTrackId(u16Cell) &&
            T_NAV_DATA_bTrackCompareEX(T_NAV_pGetTrackHeader(s_u16TrackIndex(u16Cell)),
                                       static_cast<const TRACK_HEADER*>(pRecord)))
          return u16Cell;
        break;
    }
  }
  return NONE;
}

}  // namespace

U16 T_NAV_u16FindInGroup(COMPARE_STYLE eStyle, const void* pRecord, U16 u16Group) {
  return s_u16Find(eStyle, pRecord, u16Group, false);
}

BOOLEAN T_NAV_bFindRouteInGroup(const ROUTE* pRoute, const NAV_DATA_SPACE* pData, U16 u16Group) {
  if (pRoute == nullptr) return FALSE;
  for (U16 u16Cell : s_OwnMembers(u16Group, false)) {
    if (s_bIsRouteId(u16Cell) && T_NAV_bCompareRoutesEX(T_NAV_pGetRoute(u16Cell - ROUTE_ID_BASE), pRoute, pData))
      return TRUE;
  }
  return FALSE;
}

BOOLEAN T_NAV_bGroupCompare(const GROUP_HEADER* pHeader1, const GROUP_HEADER* pHeader2) {
  if (pHeader1 == nullptr || pHeader2 == nullptr) return FALSE;
  return s_bHeaderEqual(*pHeader1, *pHeader2) ? TRUE : FALSE;
}

// ==== Another data space.

namespace {

WAYPOINT* s_pSpaceSlot(const NAV_DATA_SPACE* pData, S32 nSlot) {
  return nSlot >= 0 && nSlot < pData->u16WaypointCount ? &pData->pWaypoint[nSlot] : nullptr;
}

ROUTE* s_pSpaceRoute(const NAV_DATA_SPACE* pData, U16 u16Id) {
  if (!s_bIsRouteId(u16Id) || u16Id - ROUTE_ID_BASE >= pData->u16RouteCount) return nullptr;
  return &pData->pRoute[u16Id - ROUTE_ID_BASE];
}

bool s_bReadBodyEX(const NAV_DATA_SPACE* pData, U16 u16Id, GROUP_BODY* pBody) {
  const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlotEX(pData, u16Id);
  if (pSlot == nullptr || pSlot->body.u8Status != WPT_STATUS_GROUP_BODY) return false;
  std::memcpy(pBody, pSlot, sizeof *pBody);
  return true;
}

bool s_bReadHeaderEX(const NAV_DATA_SPACE* pData, U16 u16Id, GROUP_HEADER* pHeader) {
  const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlotEX(pData, u16Id);
  if (pSlot == nullptr || pSlot->header.u8Status != WPT_STATUS_GROUP_HEADER) return false;
  std::memcpy(pHeader, pSlot, sizeof *pHeader);
  return true;
}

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
  s_vResetBodyWalk(u16First);
  U16 u16Link = u16First;
  while (u16Link != NONE && !(bEndAtLockedLink && u16Link == GROUP_ID_LOCKED_CHAIN)) {
    GROUP_BODY body;
    if (!s_bReadBodyEX(pData, u16Link, &body)) break;
    if (!bodies.empty() && !T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(pData, u16Link)) break;
    bodies.push_back(u16Link);
    const bool bSelf = s_bLinksItself(u16Link, body);
    u16Link = body.u16NextIndex;
    if (bSelf) break;
  }
  *pu16End = u16Link;
  return bodies;
}

// Reference counts of one space walk: slots, then routes, then this unit's tracks.
struct SpaceCounts {
  std::vector<U16> counts = std::vector<U16>(MARK_TABLE_BYTES, 0);
  std::bitset<NAV_MAX_SLOTS> groupsSeen;
  void count(size_t n) {
    if (n < counts.size() && counts[n] < 0xFFFF) ++counts[n];
  }
};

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

bool s_bIntegralEX(const NAV_DATA_SPACE* pData, U16 u16Group) {
  GROUP_HEADER header;
  if (!s_bReadHeaderEX(pData, u16Group, &header)) return false;
  const bool bRoot = u16Group == T_NAV_vGetRootGroupIDEx(pData);
  U16 u16Link = header.u16FirstBodyIndex;
  bool bFirst = true;
  while (u16Link != NONE && !(u16Link == GROUP_ID_LOCKED_CHAIN && !bRoot)) {
    GROUP_BODY body;
    if (!s_bReadBodyEX(pData, u16Link, &body)) return false;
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
        if (!s_bReadHeaderEX(pData, u16Cell, &member) || s_GroupHeaderVisited.test(static_cast<size_t>(nSlot)))
          return false;
        s_GroupHeaderVisited.set(static_cast<size_t>(nSlot));
        if (!s_bIntegralEX(pData, u16Cell)) return false;
      } else if (s_bIsRouteId(u16Cell)) {
        const ROUTE* pRoute = s_pSpaceRoute(pData, u16Cell);
        if (pRoute == nullptr || !s_bRouteAlive(*pRoute)) return false;
        for (U32 i = 0; i < pRoute->nCount; ++i) {
          const WAYPOINT* pWp = s_pSpaceSlot(pData, pRoute->anWaypoint[i]);
          if (pWp == nullptr || !s_bIsWaypointStatus(pWp->u8Status)) return false;
        }
      }
    }
    const U16 u16Next = body.u16NextIndex;
    if (u16Next == GROUP_ID_LOCKED_CHAIN && !bRoot) break;
    if (!T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(pData, u16Next)) return false;
    u16Link = u16Next;
  }
  return true;
}

void s_vDeleteGroupTreeEX(const NAV_DATA_SPACE* pData, U16 u16Group, std::bitset<NAV_MAX_SLOTS>* pSeen) {
  const S32 nGroupSlot = s_nGroupSlot(u16Group);
  GROUP_HEADER header;
  if (nGroupSlot < 0 || pSeen->test(static_cast<size_t>(nGroupSlot)) || !s_bReadHeaderEX(pData, u16Group, &header))
    return;
  pSeen->set(static_cast<size_t>(nGroupSlot));
  U16 u16End;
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

GROUP_SLOT* T_NAV_pGetGroupSlotEX(const NAV_DATA_SPACE* pData, U16 u16Id) {
  if (pData == nullptr) return T_NAV_pGetGroupSlot(u16Id);
  WAYPOINT* pWp = s_pSpaceSlot(pData, s_nGroupSlot(u16Id));
  if (pWp == nullptr || !s_bIsGroupStatus(pWp->u8Status)) return nullptr;
  return reinterpret_cast<GROUP_SLOT*>(pWp);
}

BOOLEAN T_NAV_bSetGroupSlotEX(const NAV_DATA_SPACE* pData, U16 u16Id, const GROUP_SLOT* pSlot) {
  if (pData == nullptr) return T_NAV_bSetGroupSlot(u16Id, pSlot);
  WAYPOINT* pWp = s_pSpaceSlot(pData, s_nGroupSlot(u16Id));
  if (pWp == nullptr || pSlot == nullptr) return FALSE;
  if (pSlot->header.u8Status != WPT_STATUS_GROUP_HEADER && pSlot->header.u8Status != WPT_STATUS_GROUP_BODY) return FALSE;
  std::memcpy(pWp, pSlot, sizeof *pWp);
  return TRUE;
}

U16 T_NAV_nAllocGroupSlotEX(const NAV_DATA_SPACE* pData, BOOLEAN bNotShared) {
  if (pData == nullptr) return T_NAV_nAllocGroupSlot(bNotShared);
  for (U16 u16Slot = 0; u16Slot < pData->u16WaypointCount && u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    WAYPOINT* pWp = &pData->pWaypoint[u16Slot];
    if (pWp->u8Status != WPT_STATUS_FREE) continue;
    std::memset(pWp, 0, sizeof *pWp);
    pWp->u8Status = WPT_STATUS_GROUP_CLAIMED;
    return static_cast<U16>(GROUP_ID_BASE | u16Slot);
  }
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollectionEX(pData, T_NAV_vGetRootGroupIDEx(pData));
  return NONE;
}

void T_NAV_vFreeGroupSlotEX(const NAV_DATA_SPACE* pData, U16 u16Id) {
  if (pData == nullptr) {
    T_NAV_vFreeGroupSlot(u16Id);
    return;
  }
  if (GROUP_SLOT* pSlot = T_NAV_pGetGroupSlotEX(pData, u16Id)) std::memset(pSlot, 0, sizeof *pSlot);
}

GROUP_SLOT* T_NAV_pGetRootGroupSlotEX(const NAV_DATA_SPACE* pData) {
  const U16 u16Root = T_NAV_vGetRootGroupIDEx(pData);
  return u16Root == NONE ? nullptr : T_NAV_pGetGroupSlotEX(pData, u16Root);
}

U16 T_NAV_vGetRootGroupIDEx(const NAV_DATA_SPACE* pData) {
  if (pData == nullptr) return NONE;
  const GROUP_HEADER home = s_RootHeader();
  for (U16 u16Slot = 0; u16Slot < pData->u16WaypointCount && u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    GROUP_HEADER header;
    std::memcpy(&header, &pData->pWaypoint[u16Slot], sizeof header);
    if (header.u8Status == WPT_STATUS_GROUP_HEADER && header.u16ParentIndex == NONE &&
        s_bNameEqual(header.sName, home.sName, sizeof header.sName))
      return static_cast<U16>(GROUP_ID_BASE | u16Slot);
  }
  return NONE;
}

BOOLEAN T_NAV_bIsNotSharedLinkEX(const NAV_DATA_SPACE* pData, U16 u16Id) {
  if (pData == nullptr) return T_NAV_bIsNotSharedLink(u16Id);
  if (s_bIsWaypointId(u16Id) || T_NAV_GROUP_DATA_bIsGroupId(u16Id)) {
    const WAYPOINT* pWp = s_pSpaceSlot(pData, s_bIsWaypointId(u16Id) ? u16Id : s_nGroupSlot(u16Id));
    return pWp != nullptr ? pWp->bWpNotShared : FALSE;
  }
  const ROUTE* pRoute = s_pSpaceRoute(pData, u16Id);
  return pRoute != nullptr ? pRoute->bRtNotShared : FALSE;
}

BOOLEAN T_NAV_GROUP_DATA_bIsUniqueLinkedGroupBodyEX(const NAV_DATA_SPACE* pData, U16 u16Next) {
  if (pData == nullptr) return s_bIsUniqueLinkedGroupBody(u16Next) ? TRUE : FALSE;
  if (u16Next == NONE) return TRUE;
  const S32 nSlot = s_nGroupSlot(u16Next);
  if (nSlot < 0) return FALSE;
  const WAYPOINT* pWp = s_pSpaceSlot(pData, nSlot);
  if (pWp == nullptr || pWp->u8Status != WPT_STATUS_GROUP_BODY) return nSlot == GROUP_LOCKED_CHAIN_SLOT ? TRUE : FALSE;
  if (s_GroupBodyVisited.test(static_cast<size_t>(nSlot))) return FALSE;
  s_GroupBodyVisited.set(static_cast<size_t>(nSlot));
  return TRUE;
}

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
  GROUP_SLOT slot;
  slot.header = *pHeader;
  return T_NAV_bSetGroupSlotEX(pData, u16Group, &slot);
}

BOOLEAN T_NAV_GROUP_DATA_bDeleteGroupEX(const NAV_DATA_SPACE* pData, U16 u16Group) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bDeleteGroup(u16Group);
  if (T_NAV_pGetGroupSlotEX(pData, u16Group) == nullptr) return FALSE;
  std::bitset<NAV_MAX_SLOTS> seen;
  s_vDeleteGroupTreeEX(pData, u16Group, &seen);
  T_NAV_vFreeGroupSlotEX(pData, u16Group);
  return TRUE;
}

BOOLEAN T_NAV_GROUP_DATA_bRouteAddLinkEX(const NAV_DATA_SPACE* pData, U16 u16Route, U16 u16Waypoint) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bRouteAddLink(u16Route, u16Waypoint);
  ROUTE* pRoute = s_pSpaceRoute(pData, u16Route);
  // A route may pass one waypoint twice (a round trip ends where it began); as in the live
  // store, only the same point twice in a row is refused.
  if (pRoute == nullptr || pRoute->nCount >= NAV_MAX_ROUTE_POINTS) return FALSE;
  if (pRoute->nCount > 0 && pRoute->anWaypoint[pRoute->nCount - 1] == u16Waypoint) return FALSE;
  pRoute->anWaypoint[pRoute->nCount] = u16Waypoint;
  pRoute->nCount = pRoute->nCount + 1;
  return TRUE;
}

BOOLEAN T_NAV_GROUP_DATA_bAddLinkEX(const NAV_DATA_SPACE* pData, U16 u16Target, U16 u16Item) {
  if (pData == nullptr) return T_NAV_GROUP_DATA_bAddLink(u16Target, u16Item);
  if (s_bIsRouteId(u16Target)) return T_NAV_GROUP_DATA_bRouteAddLinkEX(pData, u16Target, u16Item);
  GROUP_HEADER header;
  if (u16Item == NONE || !s_bReadHeaderEX(pData, u16Target, &header)) return FALSE;
  const bool bRoot = u16Target == T_NAV_vGetRootGroupIDEx(pData);
  const bool bLockedChain = bRoot && T_NAV_bIsNotSharedLinkEX(pData, u16Item);
  const U16 u16First = bLockedChain ? GROUP_ID_LOCKED_CHAIN : header.u16FirstBodyIndex;
  U16 u16End;
  const std::vector<U16> bodies = s_ChainBodiesEX(pData, u16First, !bLockedChain, &u16End);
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
    const bool bNotShared = bodies.empty() ? header.bWpNotShared : last.bWpNotShared;
    const U16 u16New = T_NAV_nAllocGroupSlotEX(pData, bNotShared ? TRUE : FALSE);
    if (u16New == NONE) return FALSE;
    const U16 u16Next = (bodies.empty() ? u16End : last.u16NextIndex) == GROUP_ID_LOCKED_CHAIN ? GROUP_ID_LOCKED_CHAIN : NONE;
    GROUP_BODY body = s_EmptyBody(bNotShared, u16Next);
    body.u16Item[0] = u16Item;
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
  const U32 nCount = pRoute->nCount < NAV_MAX_ROUTE_POINTS ? pRoute->nCount : NAV_MAX_ROUTE_POINTS;
  for (U32 i = 0; i < nCount; ++i) {
    if (pRoute->anWaypoint[i] != u16Waypoint) continue;
    for (U32 k = i; k + 1 < nCount; ++k) pRoute->anWaypoint[k] = pRoute->anWaypoint[k + 1];
    pRoute->nCount = nCount - 1;
    return TRUE;
  }
  return FALSE;
}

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
      bEmpty = bEmpty && u16Cell == NONE;
    }
    if (!bFound) continue;
    // The bodies that carry the root's two chains stay even when empty.
    const bool bCarrier = s_nGroupSlot(bodies[b]) == GROUP_LOCKED_CHAIN_SLOT || body.u16NextIndex == GROUP_ID_LOCKED_CHAIN;
    if (!bEmpty || bCarrier) {
      s_vWriteBodyEX(pData, bodies[b], body);
    } else {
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
  if (u16Group == u16Root) {
    if (u16Root == NONE) return TRUE;
    s_GroupHeaderVisited.reset();
    s_GroupHeaderVisited.set(static_cast<size_t>(s_nGroupSlot(u16Root)));
    s_GroupBodyVisited.reset();
  } else if (u16Group == NONE) {
    return FALSE;
  }
  return s_bIntegralEX(pData, u16Group) ? TRUE : FALSE;
}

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
    if (counts.counts[u16Slot] == 0 && pData->pWaypoint[u16Slot].u8Status != WPT_STATUS_FREE)
      std::memset(&pData->pWaypoint[u16Slot], 0, sizeof(WAYPOINT));
  }
  for (U16 i = 0; i < pData->u16RouteCount && i < NAV_MAX_ROUTES; ++i) {
    const ROUTE& route = pData->pRoute[i];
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
  WAYPOINT copy = {};
  copy.u8Status = source.u8Status == WPT_STATUS_MOB ? WPT_STATUS_MOB : WPT_STATUS_WAYPOINT;
  copy.bHide = source.bHide;
  copy.bWpNotShared = source.bWpNotShared;
  copy.u8Icon = source.u8Icon;
  copy.u16Depth = source.u16Depth;
  copy.u32DateTime = source.u32DateTime;
  copy.pt = source.pt;
  std::memcpy(copy.sName, source.sName, sizeof copy.sName);
  const U16 u16Found = T_NAV_GROUP_u16FindWaypoint(&copy);
  return u16Found != NONE ? u16Found : T_NAV_nAddWaypoint(&copy, TRUE);
}

const WAYPOINT* s_pSpaceWaypoint(const NAV_DATA_SPACE* pData, U16 u16Id) {
  const WAYPOINT* pWp = s_bIsWaypointId(u16Id) ? s_pSpaceSlot(pData, u16Id) : nullptr;
  return pWp != nullptr && (pWp->u8Status == WPT_STATUS_WAYPOINT || pWp->u8Status == WPT_STATUS_MOB) ? pWp : nullptr;
}

// Copies the space's route (its points found or copied live) into the store; the live
// route id, or 0xFFFF when there is no room.
U16 s_u16CopyRoute(const NAV_DATA_SPACE* pData, const ROUTE& source, U16 u16Group) {
  ROUTE route = {};
  route.bHide = source.bHide;
  route.bRtNotShared = source.bRtNotShared;
  route.u32DateTime = source.u32DateTime;
  std::memcpy(route.sName, source.sName, sizeof route.sName);
  const U16 u16Index = T_NAV_nAddRoute(&route);
  if (u16Index == NONE) return NONE;
  const U16 u16Route = static_cast<U16>(ROUTE_ID_BASE + u16Index);
  if (!T_NAV_GROUP_DATA_bAddLink(u16Group, u16Route)) return u16Route;
  for (U32 i = 0; i < source.nCount && i < NAV_MAX_ROUTE_POINTS; ++i) {
    const WAYPOINT* pPoint = s_pSpaceWaypoint(pData, source.anWaypoint[i]);
    if (pPoint == nullptr) continue;
    const U16 u16Live = s_u16LiveWaypointFor(*pPoint);
    if (u16Live == NONE) return NONE;
    T_NAV_GROUP_DATA_bAddLink(u16Route, u16Live);
  }
  ROUTE saved;
  T_NAV_vCopyRoute(u16Index, &saved);
  T_NAV_bSaveRoute(u16Index, &saved, FALSE);
  return u16Route;
}

bool s_bMergeGroup(const NAV_DATA_SPACE* pData, const GROUP_HEADER& source, U16 u16Local,
                   std::bitset<NAV_MAX_SLOTS>* pSeen);

bool s_bMergeCell(const NAV_DATA_SPACE* pData, U16 u16Cell, U16 u16Local, std::bitset<NAV_MAX_SLOTS>* pSeen) {
  if (const WAYPOINT* pWp = s_pSpaceWaypoint(pData, u16Cell)) {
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
    pSeen->set(static_cast<size_t>(nSlot));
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
      header.u16FirstBodyIndex = NONE;
      std::memcpy(header.sName, source.sName, sizeof header.sName);
      u16Target = T_NAV_nAllocGroupSlot(header.bWpNotShared);
      if (u16Target == NONE) return false;
      s_bWriteHeader(u16Target, header);
      T_NAV_GROUP_DATA_bAddLink(u16Local, u16Target);
    }
    return s_bMergeGroup(pData, source, u16Target, pSeen);
  }
  if (const ROUTE* pRoute = s_pSpaceRoute(pData, u16Cell)) {
    if (pRoute->bRtNotShared || pRoute->u32DateTime == 0 || pRoute->nCount > NAV_MAX_ROUTE_POINTS ||
        T_NAV_bFindRouteInGroup(pRoute, pData, u16Local))
      return true;
    return s_u16CopyRoute(pData, *pRoute, u16Local) != NONE;
  }
  if (s_bIsTrackId(u16Cell) && !s_bIsOwnTrackId(u16Cell)) T_NAV_GROUP_DATA_bAddLink(u16Local, u16Cell);
  return true;
}

bool s_bMergeGroup(const NAV_DATA_SPACE* pData, const GROUP_HEADER& source, U16 u16Local,
                   std::bitset<NAV_MAX_SLOTS>* pSeen) {
  if (source.bWpNotShared) return true;
  std::bitset<NAV_MAX_SLOTS> bodiesSeen;
  for (U16 u16Link = source.u16FirstBodyIndex; u16Link != NONE && u16Link != GROUP_ID_LOCKED_CHAIN;) {
    const S32 nSlot = s_nGroupSlot(u16Link);
    GROUP_BODY body;
    if (nSlot < 0 || bodiesSeen.test(static_cast<size_t>(nSlot)) || !s_bReadBodyEX(pData, u16Link, &body)) break;
    bodiesSeen.set(static_cast<size_t>(nSlot));
    for (U16 u16Cell : body.u16Item) {
      if (u16Cell != NONE && !s_bMergeCell(pData, u16Cell, u16Local, pSeen)) return false;
    }
    u16Link = body.u16NextIndex;
  }
  return true;
}

}  // namespace

BOOLEAN T_NAV_GROUP_DATA_vMergeGroupedNavDataToLocal(const NAV_DATA_SPACE* pData, const GROUP_HEADER* pHeader,
                                                     U16 u16LocalGroup) {
  NavLock lock;
  return T_NAV_GROUP_DATA_vDoMergeGroupedNavDataToLocal(pData, pHeader, u16LocalGroup);
}

BOOLEAN T_NAV_GROUP_DATA_vDoMergeGroupedNavDataToLocal(const NAV_DATA_SPACE* pData, const GROUP_HEADER* pHeader,
                                                       U16 u16LocalGroup) {
  if (pData == nullptr || pHeader == nullptr) return TRUE;
  NavLock lock;
  std::bitset<NAV_MAX_SLOTS> seen;  // a space group linked twice is merged once
  return s_bMergeGroup(pData, *pHeader, u16LocalGroup, &seen) ? TRUE : FALSE;
}

void T_NAV_GROUP_DATA_vScanGroupForAddLinkIndependentNavData(U16 u16Root, const NAV_DATA_SPACE* pData) {
  if (pData == nullptr || u16Root == NONE || u16Root != s_IdRootGroup) return;
  NavLock lock;
  SpaceCounts counts;
  s_vCountGroupEX(pData, u16Root, &counts);
  for (U16 u16Slot = 0; u16Slot < pData->u16WaypointCount && u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    const WAYPOINT* pWp = s_pSpaceWaypoint(pData, u16Slot);
    if (pWp == nullptr || counts.counts[u16Slot] != 0) continue;
    WAYPOINT copy = *pWp;
    if (copy.u8Status != WPT_STATUS_MOB) copy.u8Status = WPT_STATUS_WAYPOINT;
    const U16 u16Live = T_NAV_nAddWaypoint(&copy, TRUE);
    if (u16Live != NONE) T_NAV_GROUP_DATA_bAddLink(u16Root, u16Live);
  }
  for (U16 i = 0; i < pData->u16RouteCount && i < NAV_MAX_ROUTES; ++i) {
    const ROUTE& route = pData->pRoute[i];
    if (counts.counts[MARK_ROUTES + i] != 0 || route.nCount < 1 || route.nCount > NAV_MAX_ROUTE_POINTS ||
        route.u32DateTime == 0)
      continue;
    // The points are mapped to live waypoints: the space's slot numbers name other
    // waypoints here.
    s_u16CopyRoute(pData, route, u16Root);
  }
}
