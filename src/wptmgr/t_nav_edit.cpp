// Navigation edit pages (run on the navigation task). Least body until the pages are built:
// no page is ever open, so no key is consumed, and they have no settings to reset.
#include "wptmgr/t_nav_edit.h"

BOOLEAN T_NAV_EDIT_bHandleKeys(const MSG_KEY_CHANGE*) { return FALSE; }

void T_NAV_EDIT_vReset(U32) {}

// No AIS target list page is built yet: there is no selection to move.
void T_NAV_vDeleteTargetListIndex(U32, S32) {}
