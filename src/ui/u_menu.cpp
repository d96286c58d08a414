// Menu task interface, caller's side. This build carries no menu task (no TMNU item), so
// every registration answers FALSE, as it does on a unit whose menu task is not up, and no
// hot menu is ever open.
#include "ui/u_menu.h"

BOOLEAN U_MENU_bRegisterMainSelectorMenu(MENU_TEXT, MENU_TEXT, MENU_PRIORITY, FOURCHARID, U32, const MENU_TEXT*,
                                         const U32*, MENU_USER_LEVEL) {
  return FALSE;
}

BOOLEAN U_MENU_bUnregisterMainMenuItem(MENU_TEXT, MENU_TEXT) { return FALSE; }

BOOLEAN U_MENU_bRegisterExpressMenu(LAYER_ID, SPLIT_WINDOW_TYPE) { return FALSE; }

BOOLEAN U_MENU_bRegisterHotSelectorMenu(MENU_TEXT, const ICON*, MENU_PRIORITY, FOURCHARID, U32, const MENU_TEXT*,
                                        const U32*, MENU_USER_LEVEL, LAYER_ID, SPLIT_WINDOW_TYPE) {
  return FALSE;
}

BOOLEAN U_MENU_bRegisterHotSliderMenu(MENU_TEXT, const ICON*, MENU_PRIORITY, FOURCHARID, const MENU_LIMITS*, MENU_TEXT,
                                      MENU_TEXT, MENU_TEXT, MENU_USER_LEVEL, LAYER_ID, SPLIT_WINDOW_TYPE) {
  return FALSE;
}

BOOLEAN U_MENU_bRegisterHotSubMenuWithNoArrow(MENU_TEXT, const ICON*, MENU_PRIORITY, const MENU_TEXT*,
                                              const MENU_TEXT*, const ICON* const*, U32, MENU_USER_LEVEL, LAYER_ID,
                                              SPLIT_WINDOW_TYPE) {
  return FALSE;
}

BOOLEAN U_MENU_bRegisterHotSubMenuActionMenu(MENU_TEXT, MENU_TEXT, const ICON*, MENU_PRIORITY, MENU_ACTION*, BOOLEAN,
                                             MENU_USER_LEVEL) {
  return FALSE;
}

BOOLEAN U_MENU_bUnregisterHotMenuItem(MENU_TEXT, LAYER_ID, SPLIT_WINDOW_TYPE) { return FALSE; }

BOOLEAN U_MENU_bUnregisterSubMenuItem(MENU_TEXT, MENU_TEXT) { return FALSE; }

void U_MENU_vActivateSpecifiedHotMenu(U32) {}

void U_MENU_vClearMenus(void) {}

U32 T_MENU_u32GetHotMenuView(void) { return 0; }
