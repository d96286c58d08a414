// The navigation store's side of group slots: the counters and bounds that claiming and
// freeing a group slot change, and the switch of the share/lock separator. Runs on the
// caller's thread under RES_NAV_DATA.
#include "nav/t_nav_twr_group.h"

#include "nav/t_nav_twr_state.h"

using namespace nav_twr;

void T_NAV_TWR_vSetWaypointBounds(S32 nMaxShare, S32 nMinLock, S32 nSeparator) {
  vSetWaypointBounds(nMaxShare, nMinLock, nSeparator);
}

void T_NAV_TWR_vCountGroupSlot(U16 u16Slot, BOOLEAN bClaimed) {
  if (bClaimed) {
    vCountWaypoint(true);
    vRaiseMaxUsedWaypoint(u16Slot);
    return;
  }
  vCountWaypoint(false);
  vLowerMaxUsedWaypoint(u16Slot);
}

BOOLEAN T_NAV_TWR_bDisableShareLockSeperator(BOOLEAN bDisable) {
  vSetSeparatorOff(bDisable);
  return TRUE;
}

BOOLEAN T_NAV_TWR_bIsShareLockSeperatorDisabled(void) { return sBounds().bSeparatorOff; }
