// Navigation edit pages: what the navigation task asks of them.
#pragma once

#include "system/types.h"
#include "ui/u_keyboard.h"

// TRUE when an open edit page consumed the key.
BOOLEAN T_NAV_EDIT_bHandleKeys(const MSG_KEY_CHANGE* pKey);
// Resets the settings of the edit pages at the writer priority.
void T_NAV_EDIT_vReset(U32 u32Priority);
