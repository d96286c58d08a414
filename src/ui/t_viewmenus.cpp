// The view task's menus and dialogs, on the view task's thread (the view-select menu on the
// view-key task's): what the view task asks of the menu framework and the readouts when panes
// and views come and go, filled into screen/'s hook table at start-up.
#include "ui/t_viewmenus.h"

#include "graphics/g_icons.h"
#include "lang_messages.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "ui/gui_selectview.h"
#include "ui/t_info.h"
#include "ui/u_dialog.h"
#include "ui/u_menu.h"

namespace {

constexpr MENU_PRIORITY kMenuSelectActiveSide = 0;
constexpr MENU_PRIORITY kMenuSetSplitLocation = 16;
constexpr MENU_PRIORITY kMenuSimMsgMode = 195;

// The hot menu of a split pane: the active-pane selector and, but in the vertical ice views,
// the split slider.
void vPaneRegistered(const MSG_REGISTER_LAYER* pMsg) {
  static constexpr MENU_TEXT kUpperLower[2] = {Upper, Lower};
  static constexpr MENU_TEXT kLeftRight[2] = {Left, Right};
  static constexpr U32 kPaneValues[2] = {SPLIT_LEFT_WINDOW, SPLIT_RIGHT_WINDOW};
  static constexpr MENU_LIMITS kSplitLimits = {U_NONE, 20.0f, 80.0f, 10.0f};
  U_MENU_bRegisterExpressMenu(pMsg->layer, pMsg->eLocation);
  const MENU_TEXT* pChoices = pMsg->bHorizontalSplit ? kUpperLower : kLeftRight;
  U_MENU_bRegisterHotSelectorMenu(Active_Pane, &select_active_side, kMenuSelectActiveSide, FCID_CVAS, 2, pChoices,
                                  kPaneValues, M_BASIC, pMsg->layer, pMsg->eLocation);
  if (!pMsg->bHorizontalSplit && (pMsg->layer == CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY ||
                                  pMsg->layer == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY ||
                                  pMsg->layer == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY)) {
    return;
  }
  U_MENU_bRegisterHotSliderMenu(Split_Position, &adjust_screen_size, kMenuSetSplitLocation, pMsg->fcidSplitControl,
                                &kSplitLimits, pChoices[0], pChoices[1], nullptr, M_BASIC, pMsg->layer,
                                pMsg->eLocation);
}

void vPaneRemoved(LAYER_ID layer, SPLIT_WINDOW_TYPE eSplit) {
  U_MENU_bUnregisterHotMenuItem(Split_Position, layer, eSplit);
  U_MENU_bUnregisterHotMenuItem(Active_Pane, layer, eSplit);
}

// A view with a visibility item: a Hidden/Visible row under Views and an entry of the
// view-select menu.
void vViewRegistered(const LAYER_ITEM* pItem) {
  static constexpr MENU_TEXT kVisibility[2] = {Hidden, Visible};
  static constexpr U32 kVisibilityValues[2] = {0, 1};
  U_MENU_bRegisterMainSelectorMenu(pItem->pString, Views, pItem->layer, pItem->fcidDisplay, 2, kVisibility,
                                   kVisibilityValues, M_BASIC);
  GUI_vSetViewRegisteration(static_cast<U32>(pItem->layer), TRUE);
}

void vViewRemoved(const LAYER_ITEM* pHead) {
  if (pHead->pString != nullptr) U_MENU_bUnregisterMainMenuItem(pHead->pString, Views);
  GUI_vSetViewRegisteration(static_cast<U32>(pHead->layer), FALSE);
}

void vRegisterBannerSwitch() {
  static constexpr MENU_TEXT kOffOn[2] = {Off, On};
  static constexpr U32 kOffOnValues[2] = {0, 1};
  U_MENU_bRegisterMainSelectorMenu(Simulation_Playback_Messages, Setup, kMenuSimMsgMode, FCID_SMSG, 2, kOffOn,
                                   kOffOnValues, M_BASIC);
}

// Rebuilt at each opening: the views registered now.
void vOpenViewSelectMenu() {
  GUI_vUnRegisterSelectViewMenu();
  GUI_vRegisterSelectViewMenu();
  U_MENU_vActivateSpecifiedHotMenu(static_cast<U32>(VIRTUAL_DISPLAY_VIEW_LAYER));
}

constexpr VIEW_MENU_HOOKS kHooks = {
    vPaneRegistered,     vPaneRemoved,      vViewRegistered,   vViewRemoved,       vRegisterBannerSwitch,
    U_DIALOG_vDrawDialogGenericNotification, T_MENU_u32GetHotMenuView, T_INFO_u32XOrigin, vOpenViewSelectMenu,
};

}  // namespace

void T_VIEWMENUS_vRegister(void) { T_VIEW_vRegisterMenuHooks(&kHooks); }
