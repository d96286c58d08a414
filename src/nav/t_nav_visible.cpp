// Waypoint visibility by group: the rebuild walks the group tree from the root and marks the
// waypoints it reaches through visible groups and routes.
#include "nav/t_nav_visible.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "nav/nav_records.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"

namespace {

// Relaxed atomics: the view task reads single flags while the navigation task rebuilds.
std::array<std::atomic<U32>, NAV_MAX_SLOTS> s_bWaypointInVisibleGroup = {};
// A rebuild asked for and not yet made; set at load so the first tick builds the flags.
std::atomic<bool> s_bUpdateHideStatus{true};
// Bumped after every change of the flags (a rebuild done, a waypoint newly marked).
std::atomic<U32> s_u32Changes{0};
// Group header and body slots walked during the current rebuild.
std::array<U32, 3050> s_u8GroupScanFlag = {};

// The slot of a group id, or of the root's link into its locked chain; -1 for other ids.
S32 s_nScanSlot(U16 u16Id) {
  if (u16Id == GROUP_ID_LOCKED_CHAIN) return GROUP_LOCKED_CHAIN_SLOT;
  if (!T_NAV_GROUP_DATA_bIsGroupId(u16Id)) return -1;
  const S32 nSlot = u16Id & 0x3FFF;
  return nSlot < NAV_MAX_SLOTS ? nSlot : -1;
}

// A member that names a waypoint: top bits 00 and id & 0x0FFF at most 2999.
bool s_bIsWaypointMember(U16 u16Id) { return (u16Id & 0xC000) == 0 && (u16Id & 0x0FFF) <= 2999; }
// A member that names a route: id & 0xC800 = 0x8800 and id & 0x07FF at most 49.
bool s_bIsRouteMember(U16 u16Id) { return (u16Id & 0xC800) == 0x8800 && (u16Id & 0x07FF) <= 49; }

}  // namespace

void T_NAV_vActivateUpdateHideStatus(void) { s_bUpdateHideStatus.store(true); }

BOOLEAN T_NAV_GROUP_bUpdateHideStatusIfAsked(void) {
  if (!s_bUpdateHideStatus.exchange(false)) return FALSE;
  T_NAV_GROUP_vCheckWaypointInVisibleGroup();
  return TRUE;
}

void T_NAV_GROUP_vCheckWPVisible(U16 u16Group) {
  const S32 nSlot = s_nScanSlot(u16Group);
  if (nSlot < 0) return;
  s_u8GroupScanFlag[static_cast<size_t>(nSlot)] = TRUE;
  const GROUP_SLOT* pHeader = T_NAV_pGetGroupSlot(u16Group);
  if (pHeader == nullptr || pHeader->header.bHide) return;
  U16 u16Body = pHeader->header.u16FirstBodyIndex;
  while (u16Body != NAV_ID_NONE) {
    const GROUP_SLOT* pBody = T_NAV_pGetGroupSlot(u16Body);
    const S32 nBodySlot = s_nScanSlot(u16Body);
    if (pBody == nullptr || nBodySlot < 0) break;
    // A chain that runs back into a body already walked would never end.
    if (s_u8GroupScanFlag[static_cast<size_t>(nBodySlot)]) break;
    s_u8GroupScanFlag[static_cast<size_t>(nBodySlot)] = TRUE;
    for (const U16 u16Item : pBody->body.u16Item) {
      if (T_NAV_GROUP_DATA_bIsGroupId(u16Item)) {
        const S32 nChild = s_nScanSlot(u16Item);
        if (nChild >= 0 && !s_u8GroupScanFlag[static_cast<size_t>(nChild)]) T_NAV_GROUP_vCheckWPVisible(u16Item);
      } else if (s_bIsWaypointMember(u16Item)) {
        const WAYPOINT* pWaypoint = T_NAV_pGetWaypoint(u16Item);
        if (pWaypoint != nullptr && !pWaypoint->bHide) {
          s_bWaypointInVisibleGroup[u16Item].store(TRUE, std::memory_order_relaxed);
        }
      } else if (s_bIsRouteMember(u16Item)) {
        const ROUTE* pRoute = T_NAV_pGetRoute(static_cast<U16>(u16Item & 0x07FF));
        if (pRoute == nullptr || pRoute->bHide || pRoute->nCount == 0) continue;
        const U32 nCount = std::min<U32>(pRoute->nCount, NAV_MAX_ROUTE_POINTS);
        for (U32 i = 0; i < nCount; ++i) {
          if (pRoute->anWaypoint[i] < NAV_MAX_SLOTS) {
            s_bWaypointInVisibleGroup[pRoute->anWaypoint[i]].store(TRUE, std::memory_order_relaxed);
          }
        }
      }
    }
    u16Body = pBody->body.u16NextIndex;
  }
}

void T_NAV_GROUP_vCheckWaypointInVisibleGroup(void) {
  for (std::atomic<U32>& b : s_bWaypointInVisibleGroup) b.store(FALSE, std::memory_order_relaxed);
  s_u8GroupScanFlag.fill(FALSE);
  T_NAV_GROUP_vCheckWPVisible(T_NAV_GROUP_DATA_nGetRootGroup());
  s_u32Changes.fetch_add(1, std::memory_order_release);
}

void T_NAV_GROUP_vSetWaypointVisible(int nIndex) {
  if (nIndex >= 0 && nIndex < NAV_MAX_SLOTS) {
    if (s_bWaypointInVisibleGroup[static_cast<size_t>(nIndex)].exchange(TRUE, std::memory_order_relaxed) != TRUE) {
      s_u32Changes.fetch_add(1, std::memory_order_release);
    }
  }
}

BOOLEAN T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(U16 u16Index) {
  return u16Index < NAV_MAX_SLOTS && s_bWaypointInVisibleGroup[u16Index].load(std::memory_order_relaxed) ? TRUE
                                                                                                      : FALSE;
}

U32 T_NAV_GROUP_u32VisibilityChanges(void) { return s_u32Changes.load(std::memory_order_acquire); }
