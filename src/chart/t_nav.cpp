// Navigation task (task 16, NAVTASK): loads the navigation store at start, keeps the
// navigation defaults, serves its mailbox (settings notices, keys, run-system, factory reset,
// wipe), its one-second update timer, the five-second waypoint visibility tick, the GPS
// detection signal, the auto-zoom restore and the cursor-snap timers. Runs on its own thread;
// the state it shares with the menu and message-box tasks is in t_nav_internal.h.
#include <sys/syscall.h>
#include <algorithm>
#include <atomic>
#include <unistd.h>

#include "chart/t_chart.h"
#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "chart/t_nav_host.h"
#include "chart/t_nav_internal.h"
#include "chart/t_nav_kit.h"
#include "lang_messages.h"
#include "nav/t_nav_notice.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr_waypoint.h"
#include "nav/t_nav_visible.h"
#include "nav/u_nav_track.h"
#include "screen/t_view.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/menu_priority.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"
#include "ui/t_messagebox.h"
#include "ui/u_dialog.h"
#include "screen/u_keyboard.h"
#include "ui/u_menu.h"
#include "ui/u_menudraw.h"
#include "drivers/h_keyboard.h"

namespace tnav {


namespace {
// Other tnav code reads this through the const reference of sTask() and changes it through the
// small setters below, which store the value here and leave the data store as it is.
TASK_STATE s_sTask;
}  // namespace

const TASK_STATE& sTask(void) { return s_sTask; }
void vSetHeadingLine(BOOLEAN bOn) { s_sTask.bHeadingLine = bOn; }
void vSetIceMode(BOOLEAN bIce) { s_sTask.bInIceMode = bIce; }
void vSetMOBWaypoint(U16 u16Slot) { s_sTask.u16MOBWaypoint = u16Slot; }

void vRegisterInNavViews(const char* const* pLabel, const void* pIcon, S32 priority, void (*pfn)(void),
                         BOOLEAN bConfirm) {
  for (const VIEW_AND_SPLIT& pane : s_aNavViews) {
    U_MENU_bRegisterHotActionMenu(pLabel, static_cast<const ICON*>(pIcon), static_cast<MENU_PRIORITY>(priority), pfn,
                                  bConfirm, M_BASIC, pane.view, pane.split);
  }
}

void vUnregisterFromNavViews(const char* const* pLabel) {
  for (const VIEW_AND_SPLIT& pane : s_aNavViews) U_MENU_bUnregisterHotMenuItem(pLabel, pane.view, pane.split);
}

// One shot of five seconds; each call starts the wait again, and the main loop turns IAZR back on
// when it runs out. Does nothing while the task has no timer.
void vRestartAutoZoomTimer(void) {
  if (s_sTask.pAutoZoomTimer != nullptr) L_TIMER_Start(s_sTask.pAutoZoomTimer, 5000, 0, SEMA_NAVI_AUTOZOOM_RESTORE);
}

// Both coordinates must be present and valid. *pBoat is written on success alone, so a caller has
// to test the result before using it.
BOOLEAN bGetBoatPosition(POINT* pBoat) {
  S32 y = 0, x = 0;
  BOOLEAN bValidY = FALSE, bValidX = FALSE;
  if (!H_DATABASE_bFetchS32(FCID_ILAT, &y, &bValidY, nullptr) || !bValidY) return FALSE;
  if (!H_DATABASE_bFetchS32(FCID_ILON, &x, &bValidX, nullptr) || !bValidX) return FALSE;
  *pBoat = POINT{x, y};
  return TRUE;
}

POINT ptWaypoint(U16 u16Slot) {
  POINT pt = {0, 0};
  T_NAV_vCopyWaypointPoint(u16Slot, &pt);
  return pt;
}

void vClickGood(void) { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }
void vClickBad(void) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

}  // namespace tnav

using namespace tnav;

namespace {

constexpr U32 kKeyExit = 0x08;
constexpr U32 kKeyCursor = 0x10;
constexpr U32 kKeysPlusMinus = 0x20 | 0x40;
constexpr U32 kKeyCheck = 0x200;
// kKeyExit is left out: EXIT is given back when the cursor is dropped or a warning is dismissed,
// not when the pane changes.
constexpr U32 kNavKeys = kKeysPlusMinus | kKeyCursor | kKeyCheck;  // 0x270

// The closing 0 ends the list for L_SEMA_WaitMultiple, and kWaits leaves it out of the count. A
// semaphore added here also needs its case in T_NAV_vMain.
constexpr SEMA s_aWaitList[] = {SEMA_MBOX_NAV,     SEMA_TIMER_NAV,             SEMA_TIMER_WAYPOINT_TIMER,
                                SEMA_GPS_DETECTED, SEMA_NAVI_AUTOZOOM_RESTORE, SEMA_CURSOR_STOP,
                                0};
constexpr size_t kWaits = sizeof s_aWaitList / sizeof s_aWaitList[0] - 1;
// Signals of each semaphore of the wait list handled so far, counted once the handling is done.
std::atomic<U32> s_au32Handled[kWaits] = {};

// These three carry a cursor release across the 600 ms wait before the snap. The key change is
// held as a copy because s_vHandleMessage frees the mail as soon as the key is handled.
BOOLEAN s_bChartSnapEnable = FALSE;
BOOLEAN s_bCursorMoveKeyDown = FALSE;
MSG_KEY_CHANGE s_lastCursorKeyChange = {};

void s_vSubscribe(FOURCHARID id, BOOLEAN bUpdated) {
  H_DATABASE_bRegisterForDataWithConditions(id, M_NAV, TRUE, FALSE, bUpdated);
}

void s_vFatal(int nLine, const char* pcText) {
  ERROR_error(__FILE_NAME__, static_cast<U32>(nLine), pcText);
  U_RESET_vReset(FALSE, FALSE);
}

// The task's state as at program load: a task started again (each test of a test program
// starts its own) begins as the first start does.
void s_vResetTaskState(void) {
  vResetRouteState();
  s_sTask.u16MOBWaypoint = NAV_ID_NONE;
  vResetTripState();
  vResetRouteFlags();
  vResetTrackState();
  vResetCursorRoutes();
  s_sTask.eCurrentMenu = 0;
  s_sTask.u32CurrentLanguage = 0;
  s_sTask.bInIceMode = FALSE;
  s_sTask.bHeadingLine = FALSE;
  s_sTask.bGPSDetected = FALSE;
  T_NAV_vActivateUpdateHideStatus();
  s_sTask.bKeysRegistered = FALSE;
  s_sTask.pUpdateTimer = nullptr;
  s_sTask.pUpdateHideStatusTimer = nullptr;
  s_sTask.pAutoZoomTimer = nullptr;
  s_sTask.pChartSnapTimer = nullptr;
  s_bChartSnapEnable = FALSE;
  s_bCursorMoveKeyDown = FALSE;
  s_lastCursorKeyChange = {};
  T_NAV_NVRAM_vForgetCurrentTrackLog();
  vResetSonarPanes();
  vResetActionMenus();
  vResetNavTab();
}

// The order matters: the state is cleared first, the mailbox is published before the subscriptions
// that send to it, and the defaults are set before the heading-line and ice settings are read.
void s_vStartUp(void) {
  s_vResetTaskState();
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  s_sTask.pAutoZoomTimer = L_TIMER_Allocate();
  // A TRUE result is taken to mean that the entry existed already, so publishing the mailbox
  // doubles as the check that no other task holds it.
  if (H_DATABASE_bUpdateEverythingU32(FCID_TNAV, M_NAV, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Nav Task Mailbox");
  }
  T_NAV_vActivateUpdateHideStatus();
  vRestartTripClock();
  s_sTask.pUpdateHideStatusTimer = L_TIMER_Allocate();
  // Checked here because s_vRunSystem starts this timer without a test; the auto-zoom timer is
  // tested where it is used instead.
  if (s_sTask.pUpdateHideStatusTimer == nullptr)
    s_vFatal(__LINE__, "Could allocate waypoint management hide status timer");

  s_sTask.u32CurrentLanguage = H_DATABASE_u32FetchOr(FCID_SLNG, 0);
  s_vSubscribe(FCID_SLNG, TRUE);

  T_NAV_vSetDefaultSettings(FALSE);
  T_NAV_ALARM_vInit();

  for (FOURCHARID id : {FCID_CVEW, FCID_CNDA, FCID_CVAS, FCID_SCCP}) s_vSubscribe(id, FALSE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_CCNC, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_SCTV, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_IARO, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_IARA, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingBoolean(FCID_IAZR, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);

  s_vSubscribe(FCID_SNHL, FALSE);
  s_sTask.bHeadingLine = H_DATABASE_bFetchBooleanOr(FCID_SNHL, FALSE);
  s_sTask.bInIceMode = H_DATABASE_bFetchBooleanOr(FCID_SICE, FALSE);
  s_vSubscribe(FCID_SICE, FALSE);

  // Held over the clearing and the initialisation together, so that threads which take the mutex
  // do not see an emptied route or track between the two steps.
  L_MUTEX_LockWait(RES_NAV_DATA);
  vClearCurrentTrack();
  vEmptyCurrentRoute();
  T_NAV_vInitTracksWaypointsRoutes();
  L_MUTEX_Unlock(RES_NAV_DATA);

  vForgetTravelledRouteMenu();
  s_vSubscribe(FCID_CLWC, TRUE);
  s_vSubscribe(FCID_CLRT, TRUE);
  H_DATABASE_bUpdateEverythingS32(FCID_CCRT, -1, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
  s_vSubscribe(FCID_CCRT, TRUE);
  for (FOURCHARID id : {FCID_IRT0, FCID_IRT1, FCID_IRT2, FCID_IRT3, FCID_IRT4, FCID_CMNU}) s_vSubscribe(id, TRUE);
  s_sTask.eCurrentMenu = H_DATABASE_u32FetchOr(FCID_CMNU, 0);

  T_NAV_bPrepareChartKit();
}

// ---- Keys.

void s_vUnregisterExit(void) { U_KEYBOARD_bUnregisterKeys(M_NAV, kKeyExit); }

// The navigation keys follow the pane: registered in the navigation panes only.
void s_vUpdateKeyRegistration(LAYER_ID view, S32 nSplit) {
  // Acts when the pane's status changes, with bKeysRegistered as the memory, so repeated view
  // notices neither register the keys twice nor remove keys that were not taken.
  const BOOLEAN bMine = T_NAV_bIsMyView(view, nSplit);
  if (bMine && !s_sTask.bKeysRegistered) {
    U_KEYBOARD_bRegisterKeys(M_NAV, kKeysPlusMinus, KEY_CHANGE, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_VIEW);
    U_KEYBOARD_bRegisterKeys(M_NAV, kKeyCheck, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_VIEW);
    // The cursor needs KEY_CHANGE because its release, not its press, starts the snap timer.
    U_KEYBOARD_bRegisterKeys(M_NAV, kKeyCursor, KEY_CHANGE, TRUE, TRUE, CURSOR_8, REGISTER_VIEW);
    s_sTask.bKeysRegistered = TRUE;
  } else if (!bMine && s_sTask.bKeysRegistered) {
    U_KEYBOARD_bUnregisterKeys(M_NAV, kNavKeys);
    s_sTask.bKeysRegistered = FALSE;
  }
}

// Decides both which scale plus and minus change and whether EXIT clears ICHD. In the view that
// adds instruments just the left split counts; in the plain chart and bird's-eye view either split
// does.
BOOLEAN s_bBirdsEyeContext(LAYER_ID view, S32 nSplit) {
  return view == BIRDS_EYE_VIEW_PRIORITY || view == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY ||
                 (view == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY && nSplit == SPLIT_LEFT_WINDOW)
             ? TRUE
             : FALSE;
}

void s_vDeactivateCursor(void) {
  H_DATABASE_bUpdateValueBoolean(FCID_ICAC, FALSE, P_NORMAL);
  s_vUnregisterExit();
  T_NAV_vUpdateCursorWaypoint(NAV_ID_NONE);
}

// A key passes three stages: a memory warning on screen swallows it, then T_NAV_HOST_bHandleKeys
// may claim it, and what is left is sorted here. The key that dismisses the warning has no other
// effect.
void s_vHandleKey(const MSG_KEY_CHANGE* pKey) {
  if (sTrack().bTrackingMemoryWarningDisplayed) {
    U_VIEW_bUnRegisterLayer(INFO_TRACKING_MEMORY_WARNING_LAYER);
    vForgetTrackingMemoryWarning();
    s_vUnregisterExit();
    return;
  }
  if (T_NAV_HOST_bHandleKeys(pKey)) return;
  if (pKey->key == kKeyExit) {
    // Disarms a pending snap, so a timer signal that arrives after EXIT does not move the cursor
    // again.
    s_bChartSnapEnable = FALSE;
    const LAYER_ID view = U_VIEW_eCurrentView();
    if (s_bBirdsEyeContext(view, U_VIEW_eCurrentSplit())) {
      H_DATABASE_bUpdateValueFloat(FCID_ICHD, 0.0f, P_NORMAL);
    }
    if (H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE)) {
      s_vDeactivateCursor();
      vClickGood();
    } else {
      vClickBad();
    }
  } else if (pKey->key == kKeyCursor) {
    log_me("Get cursor message %d\n", static_cast<int>(L_CLOCK_qwGetTimeInTicks()));
    if (pKey->state == KEY_DOWN) {
      // A new press within the 600 ms cancels the snap: a release at 200 ms would fire at 800 ms,
      // but a press at 700 ms stops it. s_bCursorMoveKeyDown also blocks a signal that was already
      // on its way.
      if (s_sTask.pChartSnapTimer != nullptr) L_TIMER_Stop(s_sTask.pChartSnapTimer);
      T_NAV_vHandleCursor(pKey->cursor, pKey->count, pKey->state);
      s_bCursorMoveKeyDown = TRUE;
    } else if (s_bCursorMoveKeyDown) {
      // Only a release that follows a press handled here arms the snap. Its event goes to
      // T_NAV_vHandleCursor later, from the SEMA_CURSOR_STOP branch of the main loop.
      s_bCursorMoveKeyDown = FALSE;
      s_bChartSnapEnable = TRUE;
      s_lastCursorKeyChange = *pKey;
      // The handle is null until the first release, so the returned one must be kept: the stop
      // above and the main loop both test it.
      s_sTask.pChartSnapTimer = L_TIMER_Start(s_sTask.pChartSnapTimer, 600, 0, SEMA_CURSOR_STOP);
    }
  } else if (pKey->key == 0x20 || pKey->key == 0x40) {
    if (pKey->state == KEY_DOWN) vZoomKey(pKey->key);
  } else {
    vClickBad();
  }
}

// ---- Data-store notices.

void s_vDriftCentre(void) {
  POINT boat;
  // Without a valid position IDLT and IDLN keep their former values and the error is raised
  // instead.
  if (bGetBoatPosition(&boat)) {
    H_DATABASE_bUpdateValueS32(FCID_IDLT, boat.y, P_NORMAL);
    H_DATABASE_bUpdateValueS32(FCID_IDLN, boat.x, P_NORMAL);
  } else {
    T_NAV_vSetNavUIError(Fix_Required);
  }
}

void s_vIceModeChanged(BOOLEAN bIce) {
  s_sTask.bInIceMode = bIce;
  // TRUE forces the defaults, so a change of ice mode also resets the navigation state. SWDI is
  // written afterwards so that the value for the mode has the last word.
  T_NAV_vSetDefaultSettings(TRUE);
  H_DATABASE_bUpdateValueU32(FCID_SWDI, bIce ? 82u : 0u, P_NORMAL);
  L_SEMA_Signal(SEMA_NVRAM_UPDATE);
  log_me("[%d]%s: ice mode change done", __LINE__, __func__);
}

// Chart pane geometry starts afresh in a new view.
void s_vResetChartGeometry(void) {
  for (FOURCHARID id : {FCID_KZMC, FCID_KZLC, FCID_KTMC, FCID_KTLC, FCID_OMCC, FCID_OLCC}) {
    H_DATABASE_bUpdateValueS32(id, 0, P_NORMAL);
  }
  for (FOURCHARID id : {FCID_KSMC, FCID_KSLC, FCID_OLPC, FCID_OMPC}) H_DATABASE_bUpdateValueFloat(id, 0.0f, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_OMLC, -380.0f, P_NORMAL);
  H_DATABASE_bUpdateValueFloat(FCID_OLLC, -380.0f, P_NORMAL);
}

void s_vNewData(const MESSAGE_NEW_DATA* pMsg) {
  // The id decides which member of the value is read. On/off settings are taken from the low byte
  // alone, so 0x0100 counts as FALSE and 0x0001 as TRUE.
  const DB_DATA_TYPE& v = pMsg->dbValue;
  switch (pMsg->FourCharId) {
    case FCID_CNDA: s_vDriftCentre(); break;
    case FCID_CLWC:
      vOnLastWaypointChanged();
      T_NAV_HOST_vNewData(pMsg);
      break;
    case FCID_SICE: s_vIceModeChanged(v.u32Val & 0xFF ? TRUE : FALSE); break;
    case FCID_SLNG: s_sTask.u32CurrentLanguage = v.u32Val; break;
    case FCID_SNHL: s_sTask.bHeadingLine = v.u32Val & 0xFF ? TRUE : FALSE; break;
    case FCID_CVAS:
      // This notice brings the split alone and CVEW the view alone, so each asks U_VIEW for the
      // other half.
      s_vUpdateKeyRegistration(U_VIEW_eCurrentView(), v.s32Val);
      s_vDeactivateCursor();
      break;
    case FCID_CVEW:
      s_vUpdateKeyRegistration(v.s32Val, U_VIEW_eCurrentSplit());
      s_vResetChartGeometry();
      break;
    case FCID_CCRT: vOnTravelledRouteChanged(v.s32Val); break;
    case FCID_CLRT: vOnLastSavedRouteChanged(v.s32Val); break;
    case FCID_CMNU:
      s_sTask.eCurrentMenu = v.u32Val;
      H_KEYBOARD_vSetCursorKeyMode(v.u32Val != 0 ? 1 : 3);
      break;
    case FCID_SSEN:
      T_NAV_vEnableSonarDisplays((v.u32Val & 0xFF) && H_DATABASE_u32FetchOr(FCID_SSTS, 0) != 0 ? TRUE : FALSE,
                                 H_DATABASE_u32FetchOr(FCID_SSTS, 0));
      break;
    case FCID_SSTS: T_NAV_vEnableSonarDisplays(v.u32Val != 0 ? TRUE : FALSE, v.u32Val); break;
    default: break;  // SCCP and IRT0..IRT4: no action
  }
}

// ---- Run system.

void s_vRunSystem(void) {
  if (H_DATABASE_u32FetchOr(FCID_CCST, 0) == STATE_POINT_OF_SALE) vSimulatorStart();
  L_MUTEX_LockWait(RES_NAV_DATA);
  vLoadCurrentTrack();
  L_MUTEX_Unlock(RES_NAV_DATA);
  T_NAV_TWR_vInitialScan();
  // Started here and not at start-up, so that the first visibility tick, half a second later,
  // comes after the scan call has returned.
  L_TIMER_Start(s_sTask.pUpdateHideStatusTimer, 500, 5000, SEMA_TIMER_WAYPOINT_TIMER);
  U_MENU_bRegisterMainActionMenu(Format_Nav_Directories, Setup, MENU_WIPE_NAV_ALL, T_NAV_vWipeNav, FALSE, M_ADVANCED);
}

void s_vHandleMessage(void* pv) {
  auto* pHeader = static_cast<GENERIC_MESSAGE*>(pv);
  switch (pHeader->Cmd) {
    case CMD_ID_SHUTDOWN: T_NAV_HOST_vShutdown(); break;
    case CMD_ID_NEW_DATA: s_vNewData(static_cast<MESSAGE_NEW_DATA*>(pv)); break;
    case CMD_ID_RESET_POS: T_NAV_vSetDefaultSettings(TRUE); break;
    case CMD_ID_KEY_CHANGE: s_vHandleKey(static_cast<MSG_KEY_CHANGE*>(pv)); break;
    case CMD_ID_RUN_SYSTEM: s_vRunSystem(); break;
    case CMD_ID_NAV_WIPE_FLASH:
      // The mail is freed first because T_NAV_bWipeFlash does not come back; the return keeps the
      // common release below from freeing it twice.
      H_MEMORY_vDumpMail(pv);
      T_NAV_bWipeFlash();  // never returns
      return;
    default: break;
  }
  H_MEMORY_vDumpMail(pv);
}

// GPS detected (once): the navigation menus, data boxes and chart layers appear and the
// one-second update starts.
void s_vGpsDetected(void) {
  // The signal may come again; the flag keeps the menus and the timer from being set up twice.
  // s_vResetTaskState clears it, so a restarted task registers anew.
  if (s_sTask.bGPSDetected) return;
  s_sTask.bGPSDetected = TRUE;
  vRegisterOnGpsDetected();
  s_sTask.pUpdateTimer = L_TIMER_Start(s_sTask.pUpdateTimer, 1000, 1000, SEMA_TIMER_NAV);
  log_me("NAV: GPS detected, navigation menus registered");
}

}  // namespace

void T_NAV_vMain(void) {
  s_vStartUp();
  for (;;) {
    const S32 nWoken = L_SEMA_WaitMultiple(s_aWaitList);
    switch (nWoken) {
      // Signals that arrive while one is pending merge into one, so a single wake-up can stand for
      // several messages. The mailbox is therefore emptied before the next wait.
      case SEMA_MBOX_NAV:
        while (void* pv = L_MBOX_Receive(M_NAV)) s_vHandleMessage(pv);
        break;
      case SEMA_TIMER_NAV:
        T_NAV_HOST_vSecondTick();
        T_NAV_vHandleUpdateTimer();
        break;
      case SEMA_TIMER_WAYPOINT_TIMER:
        T_NAV_GROUP_bUpdateHideStatusIfAsked();
        break;
      case SEMA_GPS_DETECTED: s_vGpsDetected(); break;
      case SEMA_NAVI_AUTOZOOM_RESTORE:
        if (s_sTask.pAutoZoomTimer != nullptr) H_DATABASE_bUpdateValueBoolean(FCID_IAZR, TRUE, P_NORMAL);
        break;
      case SEMA_CURSOR_STOP:
        // All three must hold: a release has armed the snap, the timer exists and no press has
        // come since. The flag is cleared before the move so that one release snaps once.
        if (s_bChartSnapEnable && s_sTask.pChartSnapTimer != nullptr && !s_bCursorMoveKeyDown) {
          s_bChartSnapEnable = FALSE;
          T_NAV_vHandleCursor(s_lastCursorKeyChange.cursor, s_lastCursorKeyChange.count,
                              s_lastCursorKeyChange.state);
        }
        break;
      default: break;
    }
    // Must stay after the switch: counted earlier, it would let a waiting thread go on before the
    // work is done.
    for (size_t i = 0; i < kWaits; ++i)
      if (s_aWaitList[i] == nWoken) s_au32Handled[i].fetch_add(1);
  }
}

U32 T_NAV_u32SignalsHandled(SEMA s) {
  // A caller reads the count, signals, then waits until the count changes. Two quick signals may
  // raise 4 to just 5, so it must not wait for one step per signal.
  for (size_t i = 0; i < kWaits; ++i)
    if (s_aWaitList[i] == s) return s_au32Handled[i].load();
  return 0;
}

namespace {

// Seconds the storage fault notice stays on screen.
constexpr U32 STORAGE_NOTICE_SECONDS = 30;

// What the navigation task does on the store's notices. Registered when the program loads,
// so that the store reaches the task from its first write on, before the task runs.
constexpr NAV_TASK_NOTICES s_StoreNotices = {
    .pfnCursorWaypointGone = [] { T_NAV_vUpdateCursorWaypoint(NAV_ID_NONE); },
    .pfnLastWaypointGone = T_NAV_vUnregister_Last_Waypoint_Menu,
    .pfnTargetWaypointGone = T_NAV_vRemoveTargetNow,
    .pfnGridWaypointGone = T_NAV_vRemoveGridNow,
    .pfnWaypointsDeleted = T_NAV_vUpdateCursorToWaypointMenuRegistration,
    .pfnLastSavedRouteGone = T_NAV_vUnregister_Last_Saved_Route_Menu,
    .pfnWaypointLeavesCurrentRoute = T_NAV_vUpdateCurrentRouteArray,
    .pfnCurrentRoute = []() -> const ROUTE* { return T_NAV_pGetCurrentRoute(); },
    .pfnStorageFault =
        [] { T_MESSAGEBOX_vSetupBasicMessage(Storage_Save_Fault[nCurrentLanguage()], STORAGE_NOTICE_SECONDS); },
    .pfnDrawDialog =
        [](BITMAP* pBitmap, const char* pcText) {
          U_DIALOG_vDrawDialog(pBitmap, pcText, menudraw::Bold17(), nullptr, nullptr, JUSTIFICATION_CENTER,
                               JUSTIFICATION_CENTER);
        },
};
// The comma expression exists to run the registration during static initialisation. s_StoreNotices
// is constexpr, so it is complete before such initialisers run, and its static storage keeps the
// registered pointer valid for the life of the program.
[[maybe_unused]] const bool s_bStoreNoticesRegistered = (T_NAV_NOTICE_vRegisterTask(&s_StoreNotices), true);

}  // namespace

BOOLEAN T_NAV_bIsMOBInProgress(void) { return s_sTask.u16MOBWaypoint != NAV_ID_NONE ? TRUE : FALSE; }

U16 T_NAV_u16GetMOBWaypoint(void) { return s_sTask.u16MOBWaypoint; }

// Plus zooms in (a smaller chart scale), minus out, in the chart or bird's-eye scale of
// the pane; the end of the range gives the bad click.
void tnav::vZoomKey(U32 u32Key) {
  const FOURCHARID id = s_bBirdsEyeContext(U_VIEW_eCurrentView(), U_VIEW_eCurrentSplit()) ? FCID_SNBS : FCID_SNCS;
  S32 nScale = 0;
  if (!H_DATABASE_bFetchS32(id, &nScale, nullptr, nullptr)) {
    vClickBad();
    return;
  }
  // Clamping first lets one comparison find the end of the range: at CHART_SCALE_MIN a plus gives
  // one less, is clamped back, equals nScale and ends in the bad click.
  const S32 nNew = std::clamp(nScale + (u32Key == 0x20 ? -1 : 1), CHART_SCALE_MIN, CHART_SCALE_MAX);
  if (nNew == nScale) {
    vClickBad();
    return;
  }
  H_DATABASE_bUpdateValueS32(id, nNew, P_NORMAL);
  // Signalled after the store, so that the redraw finds the new scale.
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  vClickGood();
}

// Opens the reset used at start-up to code that cannot reach the unnamed namespace.
void tnav::vResetTaskState(void) { s_vResetTaskState(); }
