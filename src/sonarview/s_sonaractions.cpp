// Queries and menu actions of the sonar history. The queries run on the calling task (ping,
// navigation, view tasks) and read module state without a lock: each value is one word. The
// actions run on the menu task (the answers on the message-box task); they only set flags,
// post registrations and boxes, and signal semaphores.
#include "sonarview/s_sonaractions.h"

#include <algorithm>
#include <initializer_list>

#include <unistd.h>

#include "lang_messages.h"
#include "screen/t_view.h"
#include "sonar/t_n_pingplan.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_pvenhance.h"
#include "sonarview/s_sonarcursor.h"
#include "sonarview/s_sonarranges.h"
#include "sonarview/s_sonarwindow.h"
#include "sonarview/t_n_history.h"
#include "system/data_types.h"
#include "system/h_database.h"
#include "system/menu_priority.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_menu.h"
#include "ui/t_messagebox.h"
#include "screen/u_keyboard.h"
#include "ui/u_menu.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"

namespace {

bool s_bIn(LAYER_ID view, std::initializer_list<S32> views) {
  return std::find(views.begin(), views.end(), static_cast<S32>(view)) != views.end();
}

constexpr U32 PRIORITY_USER = 2;
constexpr U32 ALL_KEYS_BUT_PAD = 0xFFEF;
constexpr U32 FISHING_MODE_TIMEOUT = 30;
constexpr useconds_t FISHING_MODE_PAUSE_US = 100000;

// Queues the untitled fishing-mode confirmation with pYes as its "Yes" answer. The rotating
// imaging unit's prompts that the switch would remove are never queued by this program.
void s_vAskFishingModeChange(MESSAGEBOX_ACTION* pYes) {
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  T_MESSAGEBOX_vSetupConfMessageNoTitle(Fishing_Mode_Changed[nCurrentLanguage()], T_N_HISTORY_vFishingModeChangeCancel,
                                        pYes, TRUE, FISHING_MODE_TIMEOUT);
  usleep(FISHING_MODE_PAUSE_US);
}

}  // namespace

U8 T_N_HISTORY_u8CurrentTransducer(void) {
  U32 u32 = 0;
  H_DATABASE_bFetchU32(FCID_SSTS, &u32, nullptr, nullptr);
  return static_cast<U8>(u32 & 0xFF);
}

float T_N_HISTORY_fGetLowerRangeForDisplay(void) {
  float fSetting = 0.0f;
  H_DATABASE_bFetchFloat(FCID_SSLD, &fSetting, nullptr, nullptr);
  if (T_N_PING_bAutoDepthRange(fSetting, SonarViewInfo.unitsDepth)) return S_SONARRANGES_fDisplayedLowerRange();
  return fSetting;
}

U32 T_N_HISTORY_u32GetDisplayedLowerRangeInFeet(void) {
  const double dFeet = dConvertFromInternal(T_N_HISTORY_fGetLowerRangeForDisplay(), D_DEPTH, U_FEET) + 0.5;
  return dFeet > 0 ? static_cast<U32>(dFeet) : 0;
}

BOOLEAN T_N_HISTORY_bIsSideOrDownView(LAYER_ID eView) {
  return s_bIn(eView, {23, 24, 26, 36, 39, 40, 41, 49, 53, 59}) ? TRUE : FALSE;
}

BOOLEAN T_N_HISTORY_bIs2DiewWithoutSplit(LAYER_ID eView) {
  const LAYER_ID view = eView == UNKNOWN_VIEW ? U_VIEW_eCurrentView() : eView;
  return s_bIn(view, {21, 22, 26, 29, 30, 32, 43, 51, 60, 61, 62, 63, 64, 65, 68, 69}) ? TRUE : FALSE;
}

BOOLEAN T_N_HISTORY_bLastVisitedImagingView(void) { return TRUE; }

// The answers of the fishing-mode confirmation: a new 'SICE' that the history task's change
// handler turns into the mode switch (and a restart outside the shop demo).
void T_N_HISTORY_vChangeToOpenWater(void) { H_DATABASE_bUpdateValueBoolean(FCID_SICE, FALSE, PRIORITY_USER); }
void T_N_HISTORY_vChangeToIceFishing(void) { H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, PRIORITY_USER); }
void T_N_HISTORY_vFishingModeChangeCancel(void) {}

void T_N_HISTORY_vActionOpenWater(void) { s_vAskFishingModeChange(T_N_HISTORY_vChangeToOpenWater); }
void T_N_HISTORY_vActionIceFishing(void) { s_vAskFishingModeChange(T_N_HISTORY_vChangeToIceFishing); }

void T_N_HISTORY_vCreatePvEnhanceDialog(void) {
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  SonarHistoryState.bPvEnhanceDialogActive = TRUE;
  // The dialog takes every key first: all but the pad plain, the pad in four directions.
  U_KEYBOARD_bRegisterKeys(M_HISTORY, ALL_KEYS_BUT_PAD, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_DIALOG_BOX);
  U_KEYBOARD_bRegisterKeys(M_HISTORY, KEY_BIT_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
  U_VIEW_bRegisterLayer(T_N_HISTORY_vRenderPvEnhance, PV_ENHANCE_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr,
                        nullptr);
  T_MENU_vRemoveMenus();
}

void T_N_HISTORY_vResetBottomZoom(void) {
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  S_SONARRANGES_vSetTrackBottomZoom(TRUE);
  T_MENU_vRemoveMenus();
}

void T_N_HISTORY_vShowCursor(void) {
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  SonarHistoryState.bShowCursor = TRUE;
  T_N_HISTORY_vSetCursorActive();
  T_MENU_vRemoveMenus();
  // The history task re-chooses its wait list at once.
  L_SEMA_Signal(SEMA_MBOX_HISTORY);
}

void vHandlResetBottomAndShowCursorMenu(BOOLEAN bEnable) {
  BOOLEAN bIce = FALSE, bBottomLock = FALSE;
  H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, nullptr, nullptr);
  H_DATABASE_bFetchBoolean(FCID_SSBL, &bBottomLock, nullptr, nullptr);
  if (bEnable && bIce && !bBottomLock) {
    U_MENU_bRegisterHotActionMenu(Reset_Bottom_Zoom, nullptr, MENU_SONAR_ACTION_RESET_BOTTOM_ZOOM,
                                  T_N_HISTORY_vResetBottomZoom, FALSE, M_BASIC, SONAR_ZOOM_ICE_VIEW_PRIORITY,
                                  SPLIT_FULL_WINDOW);
    U_MENU_bRegisterHotActionMenu(Show_Cursor, nullptr, MENU_SONAR_ACTION_SHOW_CURSOR, T_N_HISTORY_vShowCursor, FALSE,
                                  M_BASIC, SONAR_ZOOM_ICE_VIEW_PRIORITY, SPLIT_FULL_WINDOW);
    return;
  }
  for (LAYER_ID view : {SONAR_ZOOM_VIEW_PRIORITY, SONAR_ZOOM_ICE_VIEW_PRIORITY}) {
    U_MENU_bUnregisterHotMenuItem(Reset_Bottom_Zoom, view, SPLIT_FULL_WINDOW);
    U_MENU_bUnregisterHotMenuItem(Show_Cursor, view, SPLIT_FULL_WINDOW);
  }
}
