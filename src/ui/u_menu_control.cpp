// Menu controls: the action arrow of a row, shared by the menu rows and by the screens that
// draw menu-like rows. View task's thread; no state.
#include "ui/u_menu_control.h"

#include "graphics/g_icon.h"
#include "ui/u_menuicons.h"

void U_MENU_vDrawControlAction(BITMAP* pBitmap, POINT anchor, U32, U32 u32MenuWidth, U32) {
  // 2 px in from the row's right end.
  const POINT at{anchor.x + static_cast<S32>(u32MenuWidth) - 30 - 2, anchor.y};
  G_ICON_vPut(pBitmap, &CV_Tarno_Action_Arrow, &at);
}
