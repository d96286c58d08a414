// Small operations of the navigation module that other modules call on their own thread:
// the busy notice of long waypoint-manager operations, the AIS submenu, the position to
// mark, ending navigation when the travelled route is deleted, and a few flags. None takes
// a lock of its own.
#include <unistd.h>

#include <atomic>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "chart/t_nav_host.h"
#include "chart/t_nav_internal.h"
#include "lang_messages.h"
#include "nav/t_nav_twr_route.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/menu_priority.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/u_dialog.h"
#include "ui/u_menu.h"
#include "util/u_wstring.h"

namespace {

// Atomic because the setter, the start and stop calls and the reader may run on different threads.
// It is separate from the NOTE_LAYER registration: T_NAV_vSetBusyNotice changes this flag alone
// and draws or removes nothing.
std::atomic<BOOLEAN> s_bProcessingData{FALSE};
std::atomic<BOOLEAN> s_bAISMenusRegistered{FALSE};
BOOLEAN s_bOnMarkedWaypoint = FALSE;

void s_vDefaultSleep(U32 u32Microseconds) { usleep(u32Microseconds); }
// Never null: the initial value is the default and T_NAV_vSetSleepHook turns a null argument into
// s_vDefaultSleep, so T_NAV_vSleep can call through it unchecked.
std::atomic<NAV_SLEEP_FUNCTION*> s_pfnSleep{s_vDefaultSleep};

// Shown for the time the busy notice gives the view task to draw it.
constexpr U32 kBusyWaitUs = 1000000;

const MENU_TEXT s_aAisPages[] = {AIS};
const MENU_TEXT s_aOffOn[] = {Off, On};
const MENU_TEXT s_aHiddenVisible[] = {Hidden, Visible};
const U32 s_aZeroOne[] = {0, 1};
const MENU_LIMITS s_aCourseLineLimits[] = {{U_NONE, 0.0f, 3600.0f, 10.0f}};

}  // namespace

void T_NAV_vSetSleepHook(NAV_SLEEP_FUNCTION* pfnSleep) {
  s_pfnSleep.store(pfnSleep != nullptr ? pfnSleep : s_vDefaultSleep);
}

void T_NAV_vSleep(U32 u32Microseconds) { s_pfnSleep.load()(u32Microseconds); }

void T_NAV_vBusyNoticeDisplay(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const FONT_DEF* pFont = U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr
                                                         : myriad_pro_bold_size14_font_def_ptr;
  U_DIALOG_vDrawDialog(pBitmap, Processing_wait[nCurrentLanguage()], pFont, nullptr, nullptr,
                       JUSTIFICATION_CENTER, JUSTIFICATION_CENTER);
}

// Blocks the calling thread for the whole notice time. The flag, the layer and the update request
// must come before the wait, or the view task would have nothing to draw during it. The layer
// stays registered until T_NAV_vStopBusy.
void T_NAV_vStartBusy(void) {
  s_bProcessingData = TRUE;
  U_VIEW_bRegisterLayer(T_NAV_vBusyNoticeDisplay, NOTE_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
  T_VIEW_vRequestExpeditedViewUpdate();
  // The view task draws under RES_NAV_DATA: every level the caller holds is released for
  // the wait and taken again after it, so the notice can be drawn.
  U32 u32Levels = 0;
  // Result -23 means one level was given back but the caller still holds the mutex; 0 means it is
  // free. A caller holding three levels sees -23, -23, 0 and u32Levels ends at 3. A caller holding
  // none breaks out at the first unlock with a count of 0, so nothing is taken afterwards.
  for (;;) {
    const ERC erc = L_MUTEX_Unlock(RES_NAV_DATA);
    if (erc != 0 && erc != -23) break;  // not the owner
    ++u32Levels;
    if (erc == 0) break;  // now free
  }
  // The caller's long operation starts only once the notice is on the screen.
  T_NAV_vSleep(kBusyWaitUs);
  // Restores exactly the depth that was released, so the caller's own unlocks still balance. Other
  // tasks can take the mutex during the wait, so anything read under it before this call may have
  // changed.
  for (U32 i = 0; i < u32Levels; ++i) L_MUTEX_LockWait(RES_NAV_DATA);
}

void T_NAV_vStopBusy(void) {
  s_bProcessingData = FALSE;
  U_VIEW_bUnRegisterLayer(NOTE_LAYER);
}

BOOLEAN T_NAV_bIsBusyNotice(void) { return s_bProcessingData.load(); }

void T_NAV_vSetBusyNotice(BOOLEAN bBusy) { s_bProcessingData = bBusy ? TRUE : FALSE; }

void T_NAV_vRefreshBusy(void) {}

// The AIS page goes under Accessories first, because the five entries after it name AIS as their
// parent. In both selectors the text and value tables pair by position: Off or Hidden with 0, On
// or Visible with 1.
void T_NAV_vSetupAISMenuItems(void) {
  U_MENU_bRegisterMainSubMenu(AIS, Accessories, MENU_AIS, s_aAisPages, s_aAisPages, nullptr, 1, M_BASIC);
  U_MENU_bRegisterSubMenuSelectorMenu(Tracking_Target, AIS, nullptr, MENU_AIS_TRACK_OPTION, FCID_SAIS, 2, s_aOffOn,
                                      s_aZeroOne, M_BASIC);
  U_MENU_bRegisterSubMenuActionMenu(CPA_Limits, AIS, nullptr, MENU_AIS_CPA_LIMIT, T_NAV_vAisCPALimit, FALSE, M_BASIC);
  U_MENU_bRegisterSubMenuActionMenu(Target_List, AIS, nullptr, MENU_AIS_TARGET_LIST, T_NAV_vAisTargetList, FALSE,
                                    M_BASIC);
  U_MENU_bRegisterSubMenuSliderMenu(Target_Course_Line, AIS, nullptr, MENU_AIS_COURSE_LINE, FCID_STCL,
                                    s_aCourseLineLimits, Off, AIS_Course_Line_Max, nullptr, M_BASIC);
  U_MENU_bRegisterSubMenuSelectorMenu(MMSI_Label, AIS, nullptr, MENU_AIS_LABEL_OPTION, FCID_SLBL, 2, s_aHiddenVisible,
                                      s_aZeroOne, M_BASIC);
  // Set last, so T_NAV_bIsAISAvailable cannot report TRUE while the entries are still being
  // registered.
  s_bAISMenusRegistered = TRUE;
}

BOOLEAN T_NAV_bIsAISAvailable(void) { return s_bAISMenusRegistered.load(); }

void T_NAV_vAisCPALimit(void) {
  T_NAV_HOST_vAisLimits();
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

void T_NAV_vAisTargetList(void) { L_SEMA_Signal(T_NAV_HOST_bAisTargetList() ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD); }

// Writes ptMark only when it returns TRUE; on every failure the caller's point keeps its old
// value. x takes the longitude item and y the latitude item.
BOOLEAN T_NAV_vGetPosBeforeMark(POINT* ptMark, BOOLEAN bVesselPosition) {
  if (ptMark == nullptr) return FALSE;
  BOOLEAN bCursor = FALSE;
  BOOLEAN bValid = FALSE;
  const BOOLEAN bCursorKnown = H_DATABASE_bFetchBoolean(FCID_ICAC, &bCursor, &bValid, nullptr);
  // The vessel position is used when the caller asks for it, and also when the cursor flag is
  // missing from the store or FALSE.
  if (bVesselPosition || !bCursorKnown || !bCursor) {
    S32 y = 0, x = 0;
    BOOLEAN bValidY = FALSE, bValidX = FALSE;
    // Both coordinates must be present and flagged valid. They are read into locals first, so a
    // good latitude with a bad longitude never leaves a half-written point.
    if (!H_DATABASE_bFetchS32(FCID_ILAT, &y, &bValidY, nullptr) || !bValidY ||
        !H_DATABASE_bFetchS32(FCID_ILON, &x, &bValidX, nullptr) || !bValidX) {
      T_NAV_vSetNavUIError(Fix_Required);
      L_SEMA_Signal(SEMA_KEYCLICK_BAD);
      return FALSE;
    }
    ptMark->x = x;
    ptMark->y = y;
    return TRUE;
  }
  S32 y = 0, x = 0;
  if (T_NAV_bIsMyChartCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT)) {
    if (H_DATABASE_bFetchS32(FCID_ICLT, &y, nullptr, nullptr) && H_DATABASE_bFetchS32(FCID_ICLN, &x, nullptr, nullptr)) {
      ptMark->x = x;
      ptMark->y = y;
      return TRUE;
    }
  } else if (T_N_HISTORY_bIsMyCursorView(UNKNOWN_VIEW, UNKNOWN_SPLIT)) {
    // This view needs more than the chart view: FCID_ICLV must be TRUE and FCID_ICDP must exist.
    // Only the presence of FCID_ICDP is tested; its value is not read.
    BOOLEAN bCursorValid = FALSE;
    if (H_DATABASE_bFetchBoolean(FCID_ICLV, &bCursorValid, nullptr, nullptr) && bCursorValid &&
        H_DATABASE_bFetchS32(FCID_ICLT, &y, nullptr, nullptr) && H_DATABASE_bFetchS32(FCID_ICLN, &x, nullptr, nullptr) &&
        H_DATABASE_bFetch(FCID_ICDP, nullptr, nullptr, nullptr)) {
      ptMark->x = x;
      ptMark->y = y;
      return TRUE;
    }
  }
  // Reached when the cursor is active but belongs to neither view, or when one of its items cannot
  // be fetched. There is no fallback to the vessel position here.
  L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  return FALSE;
}

// Navigation ends only if the given route compares equal to the travelled one; null or a different
// route changes nothing.
void T_NAV_vDeleteRouteMenuInRapidoMenu(ROUTE* pRoute) {
  if (pRoute != nullptr && T_NAV_bCompareRoutes1(T_NAV_pGetCurrentRoute(), pRoute)) T_NAV_vEndNavigationNow();
}

void T_NAV_vOnMarkedWaypoint(BOOLEAN bOnMarked) { s_bOnMarkedWaypoint = bOnMarked; }

void T_NAV_vUpdateChartMenu(void) {}
