// Navigation edit pages: what the navigation task asks of them.
#pragma once

#include "system/types.h"
#include "ui/u_keyboard.h"

// TRUE when an open edit page consumed the key.
BOOLEAN T_NAV_EDIT_bHandleKeys(const MSG_KEY_CHANGE* pKey);
// Resets the settings of the edit pages at the writer priority.
void T_NAV_EDIT_vReset(U32 u32Priority);
// The AIS target list hears that the target with this MMSI left the pool at index: an open
// list whose selected target it was selects the target now at index (the last one beyond
// the end; none at index 0). Takes RES_NAV_EDIT and then RES_AIS_DATA.
void T_NAV_vDeleteTargetListIndex(U32 u32Mmsi, S32 s32Index);
