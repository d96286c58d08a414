// The store's bookkeeping of group slots: what the group engine's slot allocator and free
// change in the store's counters and partition bounds. Callers hold RES_NAV_DATA.
#pragma once

#include "system/types.h"

// Sets the slot table's bounds (highest shared slot, lowest not-shared slot, separator).
void T_NAV_TWR_vSetWaypointBounds(S32 nMaxShare, S32 nMinLock, S32 nSeparator);
// Counts a claimed group slot (bClaimed: used count up, highest-used mark at least the
// slot) or a freed one (used count down, the mark lowered when it was slot + 1).
void T_NAV_TWR_vCountGroupSlot(U16 u16Slot, BOOLEAN bClaimed);
// Switches the share/lock separator off (TRUE) while items move between regions in bulk,
// or on again; returns TRUE.
BOOLEAN T_NAV_TWR_bDisableShareLockSeperator(BOOLEAN bDisable);
// TRUE while the separator is switched off.
BOOLEAN T_NAV_TWR_bIsShareLockSeperatorDisabled(void);
