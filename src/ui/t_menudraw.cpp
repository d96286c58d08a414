// Menu layers, least body: the callbacks the menu task registers for its layers draw
// nothing yet; the menus' state is complete without them. The menu drawing replaces this
// module.
#include "ui/t_menudraw.h"

void T_MENU_vDrawQuickMenuLayer(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}
void T_MENU_vDrawHotMenuLayer(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}
void T_MENU_vDrawMainMenuLayer(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}
void T_MENU_vDrawSubMenuLayer(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}
