// Internal header of the group engine (t_nav_group_data*.cpp): the state and the slot,
// chain and compare helpers its files share. Nothing outside src/nav/t_nav_group_data*.cpp
// includes it. Everything here is used under RES_NAV_DATA.
#pragma once

#include <vector>

#include "nav/nav_records.h"
#include "nav/t_nav_group_data.h"
#include "system/types.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"

namespace nav_group_data {

constexpr U32 NAV_WRITER_PRIORITY = 2;
constexpr U16 NONE = NAV_ID_NONE;
constexpr U32 STEP_LIMIT = 100000;       // membership tests give up here
constexpr U32 UNIT_STEP_LIMIT = 99999;   // the unit-id rewrite gives up beyond this
constexpr size_t MARK_ROUTES = NAV_MAX_SLOTS;                   // mark table: slots, then
constexpr size_t MARK_TRACKS = NAV_MAX_SLOTS + NAV_MAX_ROUTES;  // routes, then tracks
constexpr size_t MARK_TABLE_BYTES = NAV_MAX_SLOTS + NAV_MAX_ROUTES + NAV_MAX_TRACKS;

// The root group, the default group and this unit's id (bits 6 to 10 of its track ids).
// Owned by t_nav_group_data_init.cpp, which alone changes them (start-up, the root's
// creation, the default group's and the unit id's setters).
struct GROUP_IDS {
  U16 u16Root;
  U16 u16Default;
  U16 u16Unit;
};
const GROUP_IDS& sGroupIds(void);

class NavLock {
 public:
  NavLock() { L_MUTEX_LockWait(RES_NAV_DATA); }
  ~NavLock() { L_MUTEX_Unlock(RES_NAV_DATA); }
  NavLock(const NavLock&) = delete;
  NavLock& operator=(const NavLock&) = delete;
};

// ---- Ids and slots (t_nav_group_data.cpp).
bool s_bIsWaypointId(U16 u16Id);
bool s_bIsRouteId(U16 u16Id);
bool s_bIsTrackId(U16 u16Id);
bool s_bIsOwnTrackId(U16 u16Id);
U16 s_u16TrackIndex(U16 u16Id);
bool s_bIsGroupStatus(U8 u8Status);
bool s_bIsWaypointStatus(U8 u8Status);
S32 s_nGroupSlot(U16 u16Id);
U8 s_u8Status(S32 nSlot);
bool s_bReadSlot(U16 u16Id, GROUP_SLOT* pSlot);
bool s_bReadHeader(U16 u16Id, GROUP_HEADER* pHeader);
bool s_bReadBody(U16 u16Id, GROUP_BODY* pBody);
bool s_bWriteHeader(U16 u16Id, const GROUP_HEADER& header);
bool s_bWriteBody(U16 u16Id, const GROUP_BODY& body);
GROUP_BODY s_EmptyBody(bool bNotShared, U16 u16Next);
bool s_bIsHeaderSlot(U16 u16Id);
bool s_bLinksItself(U16 u16Id, const GROUP_BODY& body);

// ---- Loop detection of walks (t_nav_group_data.cpp keeps the visited sets of the one walk
// RES_NAV_DATA lets run at a time: one bit per group slot, headers and bodies apart).
void s_vResetBodyWalk(U16 u16First);
bool s_bIsUniqueLinkedGroupBody(U16 u16Next);
void s_vResetHeaderWalk(void);        // no header visited yet
void s_vStartTreeWalk(U16 u16Root);   // nothing visited but the root's header
bool s_bEnterHeader(S32 nSlot);       // TRUE at the first visit of the header slot, which it marks
bool s_bEnterBody(S32 nSlot);         // the same for a body slot

// ---- Text compares.
bool s_bNameEqual(const char* pcStored, const char* pcGiven, size_t nBytes);
bool s_bHeaderEqual(const GROUP_HEADER& a, const GROUP_HEADER& b);
bool s_bWaypointEqual(const WAYPOINT& a, const WAYPOINT& b);
bool s_bRouteEqual(const ROUTE& a, const ROUTE& b);

// ---- Chains. A chain is where a group's members live: the header's first body on, or
// the root's locked chain from slot 2999.
struct Chain {
  U16 u16Group;
  U16 u16First;     // first body id (0xFFFF, or 0xCFFF on the root's shared side: empty)
  bool bLocked;     // the root's locked chain
  bool bRootShared; // the root's shared chain, which ends in 0xCFFF
};

bool s_bChainEnd(const Chain& chain, U16 u16Link);
Chain s_ChainFor(U16 u16Group, const GROUP_HEADER& header, bool bLockedItem);
std::vector<U16> s_ChainBodies(const Chain& chain, U16* pu16End);
bool s_bSetFirstBody(const Chain& chain, U16 u16Body);
bool s_bGroupNotShared(U16 u16Group);
bool s_bAppendBodies(const Chain& chain, const std::vector<U16>& bodies, U16 u16End, const U16* pu16Items,
                     size_t nItems);

// ---- Link helpers.
void s_vSetParent(U16 u16Group, U16 u16Parent);
bool s_bLinkIntoGroup(U16 u16Group, U16 u16Item);                // t_nav_group_data_links.cpp
bool s_bRouteAppend(U16 u16Route, U16 u16Waypoint);              // t_nav_group_data_links.cpp
U16 s_u16Find(COMPARE_STYLE eStyle, const void* pRecord, U16 u16Group, bool bStopAtLockedLink);  // ditto


// ---- Collection and start-up.
bool s_bRouteAlive(const ROUTE& route);  // t_nav_group_data_gc.cpp
GROUP_HEADER s_RootHeader(void);         // t_nav_group_data_init.cpp

}  // namespace nav_group_data
