// View-key task (task 6, "VIEWKEYTASK", mailbox 6): turns the VIEW and EXIT keys into view
// changes by writing CVEW, opens the view-select menu on a VIEW key held for one second,
// chooses the first view at start, saves the current view at shutdown and returns to the
// default view on a factory reset. The view task follows CVEW.
#include "screen/t_viewkey.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "screen/t_view.h"
#include "screen/u_keyboard.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/lm_log.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_timer.h"

namespace {
constexpr TICKS kHoldTime = 1000;  // ms of VIEW held that opens the view-select menu
constexpr TICKS kRegisterRetry = 1;  // ms between key registration attempts
}  // namespace

static KEY_STATE s_eViewKeyState = KEY_UP;
static TIMER_INFO* s_pQuickViewMenuTimer = nullptr;
static BOOLEAN s_bHoldTimerRunning = FALSE;
static BOOLEAN s_bFirstRunSystem = TRUE;

static BOOLEAN s_bRunState(U32* pu32State) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(FCID_CCST, pu32State, &bValid, nullptr);
}

// Written under RES_VIEW_LIST, as the view task steps CVEW: at start the view task may be
// stepping away from the splash screen just removed, and the saved view written here must
// not fall between that step's read and its write (it would be overwritten and lost).
static void s_vWriteView(LAYER_ID view) {
  L_MUTEX_LockWait(RES_VIEW_LIST);
  log_me("[%d]%s: update CVEW to %d", __LINE__, __func__, view);
  H_DATABASE_bUpdateValueS32(FCID_CVEW, view, P_NORMAL);
  L_MUTEX_Unlock(RES_VIEW_LIST);
}

// CVEW exists from the view task's start on; its absence is a broken system.
static LAYER_ID s_eFetchCurrentView() {
  S32 s32View = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchS32(FCID_CVEW, &s32View, &bValid, nullptr)) {
    ERROR_error(__FILE__, __LINE__, "T_VIEW, no CVEW item");
    U_RESET_vReset(FALSE, FALSE);
  }
  if (!bValid) {
    ERROR_error(__FILE__, __LINE__, "T_VIEW, CVEW invalid");
    U_RESET_vReset(FALSE, FALSE);
  }
  return s32View;
}

static void s_vShutdown() {
  U32 u32State = 0;
  if (!s_bRunState(&u32State)) return;
  if (u32State != STATE_NORMAL_RUN && u32State != STATE_PLAYBACK && u32State != STATE_SIMULATION) return;
  const LAYER_ID view = s_eFetchCurrentView();
  if (view != NO_VIEW_PRIORITY) H_DATABASE_bUpdateValueS32(FCID_SVEW, view, P_NORMAL);
}

// The test station's screen and the PC-connect screen stay while their owner holds the unit
// (a software update restores the defaults before it hands over, with its notice on screen).
static void s_vFactoryReset() {
  U32 u32State = 0;
  if (s_bRunState(&u32State) && (u32State == STATE_INLINE_TEST || u32State == STATE_PC_CONNECT)) return;
  s_vWriteView(VIEWKEY_DEFAULT_VIEW);
}

// The first view when no view was saved. Until the owner has said which transducer is
// plugged in (the quick set-up of a new or reset unit, SRDF set), the selected transducer is
// only the unit's default, and the plugged one may lack its imaging elements: a live run then
// starts in the 2-D sonar view, which every transducer feeds.
static LAYER_ID s_eUnsavedFirstView(U32 u32State) {
  if (u32State == STATE_NORMAL_RUN && H_DATABASE_bFetchBooleanOr(FCID_SRDF, FALSE)) return SONAR_VIEW_PRIORITY;
  return VIEWKEY_DEFAULT_VIEW;
}

static void s_vRunSystem() {
  if (!s_bFirstRunSystem) return;
  s_bFirstRunSystem = FALSE;
  U32 u32State = 0;
  LAYER_ID first = VIEWKEY_DEFAULT_VIEW;
  BOOLEAN bChange = TRUE;
  if (s_bRunState(&u32State)) {
    if (u32State == STATE_INLINE_TEST || u32State == STATE_DIAGNOSTIC) {
      bChange = FALSE;
    } else if (u32State != STATE_POINT_OF_SALE) {
      S32 s32Saved = 0;
      BOOLEAN bValid = FALSE;
      first = H_DATABASE_bFetchS32(FCID_SVEW, &s32Saved, &bValid, nullptr) ? s32Saved : s_eUnsavedFirstView(u32State);
    }
  }
  if (bChange) s_vWriteView(first);
  while (!U_KEYBOARD_bRegisterKeys(M_VIEWKEY, KEY_BIT_VIEW | KEY_BIT_EXIT, KEY_CHANGE, FALSE, FALSE, NOT_CURSOR_KEY,
                                   REGISTER_EXCLUSIVE)) {
    L_CLOCK_Sleep(kRegisterRetry);
  }
}

static void s_vStopHoldTimer() {
  if (s_bHoldTimerRunning) L_TIMER_Stop(s_pQuickViewMenuTimer);
  s_bHoldTimerRunning = FALSE;
}

// The frame flags are set before CVEW is written: the frame under way is abandoned, and the
// expedited frame that the view task starts on the CVEW notice clears them at its start. Set
// after the write, they could abandon that new frame too and leave the old view on screen.
static void s_vAbandonFrame() { T_VIEW_vMarkViewChanged(); }

// EXIT: the last visible background view before the current one, wrapping to the last one.
static void s_vPreviousView() {
  // CVEW is read and written under RES_VIEW_LIST, as the view task steps it.
  L_MUTEX_LockWait(RES_VIEW_LIST);
  const LAYER_ID current = s_eFetchCurrentView();
  const LAYER_ITEM* pBefore = nullptr;
  const LAYER_ITEM* pLast = nullptr;
  BOOLEAN bFound = FALSE;
  for (const LAYER_ITEM* p = T_VIEW_psFirstLayer(); p != nullptr; p = p->next) {
    if (p->layer == current && !bFound) {
      bFound = TRUE;
      if (pBefore != nullptr) break;
    }
    const BOOLEAN bEligible = p->where_used == USED_BY_NONE && p->bCurrentDisplayMode;
    if (bEligible && !bFound) pBefore = p;
    if (bEligible) pLast = p;
  }
  const LAYER_ITEM* pChoice = bFound && pBefore != nullptr ? pBefore : pLast;
  const LAYER_ID view = pChoice != nullptr ? pChoice->layer : NO_VIEW_PRIORITY;
  s_vAbandonFrame();
  s_vWriteView(view);
  L_MUTEX_Unlock(RES_VIEW_LIST);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

static void s_vKeyChange(const MSG_KEY_CHANGE* pMsg) {
  if (pMsg->key == KEY_BIT_VIEW) {
    if (pMsg->state == KEY_DOWN) {
      if (!s_bHoldTimerRunning) {
        s_pQuickViewMenuTimer = L_TIMER_Start(s_pQuickViewMenuTimer, kHoldTime, 0, SEMA_TIMER_QUICK_VIEW);
        s_bHoldTimerRunning = s_pQuickViewMenuTimer != nullptr;
      }
      s_eViewKeyState = KEY_DOWN;
    } else if (pMsg->state == KEY_UP) {
      s_vStopHoldTimer();
      s_eViewKeyState = KEY_UP;
      s_vAbandonFrame();
      T_VIEW_vSetNextBackgroundLayer();
      L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    }
  } else if (pMsg->key == KEY_BIT_EXIT) {
    if (pMsg->state == KEY_DOWN) {
      s_vPreviousView();
    } else if (pMsg->state != KEY_UP) {
      L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    }
  } else if (pMsg->state != KEY_UP) {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  }
}

static void s_vHoldExpired() {
  U32 u32State = 0;
  BOOLEAN bClicks = FALSE;
  BOOLEAN bValid = FALSE;
  const BOOLEAN bHaveState = s_bRunState(&u32State);
  H_DATABASE_bFetchBoolean(FCID_CKCK, &bClicks, &bValid, nullptr);
  const BOOLEAN bShopDemo = bHaveState && u32State == STATE_POINT_OF_SALE;
  if (s_eViewKeyState == KEY_DOWN && (!bShopDemo || bClicks)) {
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    const VIEW_MENU_HOOKS* pHooks = T_VIEW_psMenuHooks();
    if (pHooks->pfnOpenViewSelectMenu != nullptr) pHooks->pfnOpenViewSelectMenu();
  }
  s_vStopHoldTimer();
}

static void s_vDrainMailbox() {
  while (void* pvMsg = L_MBOX_Receive(M_VIEWKEY)) {
    switch (static_cast<GENERIC_MESSAGE*>(pvMsg)->Cmd) {
      case CMD_ID_SHUTDOWN: s_vShutdown(); break;
      case CMD_ID_RESET_POS: s_vFactoryReset(); break;
      case CMD_ID_KEY_CHANGE: s_vKeyChange(static_cast<MSG_KEY_CHANGE*>(pvMsg)); break;
      case CMD_ID_RUN_SYSTEM: s_vRunSystem(); break;
      default: break;
    }
    H_MEMORY_vDumpMail(pvMsg);
  }
}

void T_VIEWKEY_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  s_bFirstRunSystem = TRUE;  // the first run-system message of this start chooses the view
  s_eViewKeyState = KEY_UP;  // no VIEW press or hold of an earlier run goes on
  s_bHoldTimerRunning = FALSE;
  s_pQuickViewMenuTimer = L_TIMER_Allocate();
  L_MBOX_DefineSema(M_VIEWKEY, SEMA_MBOX_VIEWKEY);
  if (H_DATABASE_bUpdateEverythingU32(FCID_TVKY, M_VIEWKEY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the View Key Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  static constexpr SEMA kWaitList[] = {SEMA_MBOX_VIEWKEY, SEMA_TIMER_QUICK_VIEW, 0};
  for (;;) {
    if (L_SEMA_WaitMultiple(kWaitList) == SEMA_MBOX_VIEWKEY) {
      s_vDrainMailbox();
    } else {
      s_vHoldExpired();
    }
  }
}
