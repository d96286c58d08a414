// The navigation store's side of group slots: the counters and bounds that claiming and
// freeing a group slot change, and the switch of the share/lock separator. Runs on the
// caller's thread under RES_NAV_DATA.
#include "nav/t_nav_twr_group.h"

#include "nav/t_nav_twr_state.h"

using namespace nav_twr;

void T_NAV_TWR_vSetWaypointBounds(S32 nMaxShare, S32 nMinLock, S32 nSeparator) {
  s_nMaxShareWaypointIndex = nMaxShare;
  s_nMinLockWaypointIndex = nMinLock;
  s_nSeperateWaypointIndex = nSeparator;
}

void T_NAV_TWR_vCountGroupSlot(U16 u16Slot, BOOLEAN bClaimed) {
  if (bClaimed) {
    ++s_nWaypointsUsed;
    if (s_nMaxUsedWaypointIndex < u16Slot) s_nMaxUsedWaypointIndex = u16Slot;
    return;
  }
  if (s_nWaypointsUsed > 0) --s_nWaypointsUsed;
  if (s_nMaxUsedWaypointIndex == u16Slot + 1) s_nMaxUsedWaypointIndex = u16Slot;
}

BOOLEAN T_NAV_TWR_bDisableShareLockSeperator(BOOLEAN bDisable) {
  s_bDisableShareLockSeperator = bDisable;
  return TRUE;
}

BOOLEAN T_NAV_TWR_bIsShareLockSeperatorDisabled(void) { return s_bDisableShareLockSeperator; }
