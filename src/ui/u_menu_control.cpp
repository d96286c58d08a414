// Menu controls, least body until the menu controls are built: the action hint draws nothing.
// View task's thread.
#include "ui/u_menu_control.h"

void U_MENU_vDrawControlAction(BITMAP*, POINT, U32, U32, U32) {}
