// Display task (task 4, "DISPTASK", mailbox 4): opens the LCD before any other task draws,
// publishes its mailbox and the frame-buffer pointer, creates the display items and tells
// the start-up task (semaphore 170) that the display is ready. It then sets the palette and
// backlight each run state needs, follows backlight changes, hands a short POWER press and
// the keys that follow to the registered power-key menu, runs standby, and blanks the LCD at
// shutdown.
#include "screen/t_display.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>


#include "drivers/h_backlight.h"
#include "drivers/h_display.h"
#include "graphics/g_color.h"
#include "screen/u_keyboard.h"
#include "screen/u_palette.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/lm_log.h"
#include "system/model.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"
#include "screen/u_keyboard.h"

namespace {
constexpr U32 kCaptureKeys = 0xFF8E;  // every key but POWER, the cursor pad and bits 32, 64
constexpr U32 kSideKeys = 96;         // bits 32 and 64
constexpr U32 kReleaseKeys = 0xFFFE;  // all but POWER
constexpr TICKS kRetryPeriod = 100;   // ms between key-registration retries
}  // namespace

static const char* const s_pcPaletteText = "Color Palette";
static const char* const s_pcZoomText = "Zoom Level";
static const char* const s_pcIceText = "Ice Fishing Mode";

static U32 s_eCurrentState = STATE_STARTUP;
static BOOLEAN s_bPowerKeyRegistered = FALSE;
static BOOLEAN s_bRunStateSubscribed = FALSE;
static TIMER_INFO* s_pA2DTimer = nullptr;

BOOLEAN T_DISPLAY_bShopDemo(void) { return s_eCurrentState == STATE_POINT_OF_SALE ? TRUE : FALSE; }

// The power-key menu, registered at start-up (none: a POWER press only clicks).
static const DISPLAY_MENU_HOOKS s_sNoMenu{};
static std::atomic<const DISPLAY_MENU_HOOKS*> s_psMenu{&s_sNoMenu};

void T_DISPLAY_vRegisterMenuHooks(const DISPLAY_MENU_HOOKS* pHooks) { s_psMenu = pHooks != nullptr ? pHooks : &s_sNoMenu; }

static BOOLEAN s_bMenuShown() {
  const DISPLAY_MENU_HOOKS* pMenu = s_psMenu.load();
  return pMenu->pfnShown != nullptr && pMenu->pfnShown();
}

static void s_vCloseMenu() {
  const DISPLAY_MENU_HOOKS* pMenu = s_psMenu.load();
  if (pMenu->pfnClose != nullptr) pMenu->pfnClose();
}

static BOOLEAN s_bFetchFlag(FOURCHARID id) {
  BOOLEAN b = FALSE;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchBoolean(id, &b, &bValid, nullptr) && b;
}

// A key click: a press sounds it (clicks switched on first in the shop demo); any other
// state only switches clicks off again in the shop demo.
void T_DISPLAY_vKeyClick(S32 state, BOOLEAN bGood) {
  if (state == KEY_DOWN) {
    if (T_DISPLAY_bShopDemo()) H_DATABASE_bUpdateValueBoolean(FCID_CKCK, TRUE, P_NORMAL);
    L_SEMA_Signal(bGood ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD);
  } else if (T_DISPLAY_bShopDemo()) {
    H_DATABASE_bUpdateValueBoolean(FCID_CKCK, FALSE, P_NORMAL);
  }
}

static void s_vApplyRunState(U32 u32State) {
  s_eCurrentState = u32State;
  if (u32State == STATE_POINT_OF_SALE || u32State == STATE_BURN_IN || u32State == STATE_INLINE_TEST) {
    H_DATABASE_bUpdateValueU32(FCID_SBAK, DISPLAY_BACKLIGHT_MAX, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SPAL, 1, P_NORMAL);
  }
  if (u32State == STATE_POINT_OF_SALE) {
    COLOR_vSetPOSPalette();
  } else {
    COLOR_vSetStandardPalette();
  }
}

void T_DISPLAY_vCaptureKeys(void) {
  U_KEYBOARD_bRegisterKeys(M_DISPLAY, kCaptureKeys, KEY_CHANGE, FALSE, FALSE, CURSOR_4, REGISTER_CONTRAST);
  U_KEYBOARD_bRegisterKeys(M_DISPLAY, kSideKeys, KEY_CHANGE, TRUE, FALSE, CURSOR_4, REGISTER_CONTRAST);
  U_KEYBOARD_bRegisterKeys(M_DISPLAY, KEY_BIT_CURSOR, KEY_CHANGE, TRUE, FALSE, CURSOR_4, REGISTER_CONTRAST);
}

void T_DISPLAY_vReleaseKeys(void) { U_KEYBOARD_bUnregisterKeys(M_DISPLAY, kReleaseKeys); }

// The sonar engine's standby notice, registered by the ping task (none: nobody is told).
static std::atomic<T_DISPLAY_STANDBY_NOTICE> s_pfnStandbyNotice{nullptr};

void T_DISPLAY_vRegisterStandbyNotice(T_DISPLAY_STANDBY_NOTICE pfnNotice) { s_pfnStandbyNotice = pfnNotice; }

static void s_vNotifyStandby(BOOLEAN bOn) {
  if (const T_DISPLAY_STANDBY_NOTICE pfn = s_pfnStandbyNotice.load()) pfn(bOn);
}

void T_DISPLAY_vStandbyMode(BOOLEAN bOn) {
  s_vCloseMenu();
  if (bOn) {
    H_BACKLIGHT_vEnableDisableBacklight(FALSE);
    s_vNotifyStandby(TRUE);
    T_DISPLAY_vCaptureKeys();  // nothing else receives keys while the screen is dark
  } else {
    s_vNotifyStandby(FALSE);
    H_BACKLIGHT_vEnableDisableBacklight(TRUE);
    T_DISPLAY_vReleaseKeys();
  }
  H_DATABASE_bUpdateValueBoolean(FCID_CSBM, bOn, P_NORMAL);
}

// ---- Registration at start, retried every 100 ms until the key task and the run state are
// there.

static void s_vStartRetryTimer() {
  if (s_pA2DTimer != nullptr) return;
  s_pA2DTimer = L_TIMER_Allocate();
  if (s_pA2DTimer != nullptr) L_TIMER_Start(s_pA2DTimer, kRetryPeriod, kRetryPeriod, SEMA_TIMER_DISPLAY1);
}

static BOOLEAN s_bRegisterPowerKey() {
  s_bPowerKeyRegistered =
      U_KEYBOARD_bRegisterKeys(M_DISPLAY, KEY_BIT_POWER, KEY_DOWN, FALSE, FALSE, CURSOR_4, REGISTER_CONTRAST);
  return s_bPowerKeyRegistered;
}

static BOOLEAN s_bSubscribeRunState() {
  s_bRunStateSubscribed = H_DATABASE_bRegisterForDataWithConditions(FCID_CCST, M_DISPLAY, TRUE, FALSE, FALSE);
  if (s_bRunStateSubscribed) {
    U32 u32State = 0;
    BOOLEAN bValid = FALSE;
    if (H_DATABASE_bFetchU32(FCID_CCST, &u32State, &bValid, nullptr)) s_vApplyRunState(u32State);
  }
  return s_bRunStateSubscribed;
}

static void s_vRetry() {
  if (s_pA2DTimer == nullptr) return;
  if (!s_bPowerKeyRegistered) s_bRegisterPowerKey();
  if (s_bPowerKeyRegistered && !s_bRunStateSubscribed) s_bSubscribeRunState();
  if (s_bPowerKeyRegistered && s_bRunStateSubscribed) {
    U_VIEW_bUnRegisterLayer(PRESS_POWER_LAYER);
    L_TIMER_Stop(s_pA2DTimer);
    L_TIMER_Release(s_pA2DTimer);
    s_pA2DTimer = nullptr;
  }
}

static void s_vKeyChange(const MSG_KEY_CHANGE* pKey) {
  if (pKey->state == KEY_UP) {
    if (T_DISPLAY_bShopDemo()) H_DATABASE_bUpdateValueBoolean(FCID_CKCK, FALSE, P_NORMAL);
    if (pKey->key != KEY_BIT_CURSOR && pKey->key != 32 && pKey->key != 64) return;
  }
  if (s_bFetchFlag(FCID_CSBM)) {
    if (pKey->key == KEY_BIT_POWER) {
      T_DISPLAY_vStandbyMode(FALSE);
      T_DISPLAY_vKeyClick(pKey->state, TRUE);
    }
    return;
  }
  const DISPLAY_MENU_HOOKS* pMenu = s_psMenu.load();
  if (s_bMenuShown()) {
    if (pMenu->pfnKey != nullptr) pMenu->pfnKey(pKey);
  } else if (pKey->key == KEY_BIT_POWER) {
    T_DISPLAY_vKeyClick(pKey->state, TRUE);
    if (pMenu->pfnPowerPress != nullptr) pMenu->pfnPowerPress();
  }
}

// ---- The task.

static void s_vCreateItems() {
  H_DATABASE_bUpdateEverythingU32(FCID_SPAL, 1, P_DEFAULT_SETTING, D_UNSIGNED32, &s_pcPaletteText, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_CZLV, 1, P_DEFAULT_SETTING, D_UNSIGNED32, &s_pcZoomText, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SICE, MODEL_bIceModel() ? 1 : 0, P_DEFAULT_SETTING, D_UNSIGNED32, &s_pcIceText,
                                  DB_NEVER_STALE);
  H_DATABASE_bUpdateValueBoolean(FCID_CSBM, FALSE, P_NORMAL);
}

static void s_vNewData(const MESSAGE_NEW_DATA* pNotice) {
  if (pNotice->FourCharId == FCID_CCST) {
    s_vApplyRunState(pNotice->dbValue.u32Val);
  } else if (pNotice->FourCharId == FCID_CREV) {
    H_BACKLIGHT_vProcessRevisionBits(pNotice->dbValue.u32Val);
    H_BACKLIGHT_vChangeIntensity(DISPLAY_BACKLIGHT_MAX);
  } else if (pNotice->FourCharId == FCID_SBAK) {
    H_BACKLIGHT_vChangeIntensity(pNotice->dbValue.u32Val);
  }
}

static void s_vFactoryReset() {
  if (T_DISPLAY_bShopDemo()) H_DATABASE_bUpdateValueU32(FCID_SBAK, DISPLAY_BACKLIGHT_MAX, P_NORMAL);
  s_vCloseMenu();
  H_DATABASE_bUpdateValueU32(FCID_SPAL, 1, P_NORMAL);
}

static void s_vDrainMailbox() {
  while (void* pvMsg = L_MBOX_Receive(M_DISPLAY)) {
    switch (static_cast<GENERIC_MESSAGE*>(pvMsg)->Cmd) {
      case CMD_ID_SHUTDOWN: H_DISPLAY_vPowerDown(); break;
      case CMD_ID_NEW_DATA: s_vNewData(static_cast<const MESSAGE_NEW_DATA*>(pvMsg)); break;
      case CMD_ID_RESET_POS: s_vFactoryReset(); break;
      case CMD_ID_DISPLAY_SCREEN: {
        const auto* pScreen = static_cast<const MSG_DISPLAY_SCREEN*>(pvMsg);
        if (pScreen->pBitmap != nullptr) {
          H_DISPLAY_vDisplayBitmap(pScreen->pBitmap);
          H_MEMORY_vFree(pScreen->pBitmap);
        }
        break;
      }
      case CMD_ID_KEY_CHANGE: s_vKeyChange(static_cast<const MSG_KEY_CHANGE*>(pvMsg)); break;
      case CMD_ID_RUN_SYSTEM:
        U_PALETTE_vRegisterMenuItem();
        H_DATABASE_u32FetchOr(FCID_SMSU, 0);  // read as the unit always has; the value is not used
        break;
      default: break;
    }
    H_MEMORY_vDumpMail(pvMsg);
  }
}

// The task starts from the load state: the power-key menu closed at its first row, no key or
// run-state registration yet, no retry timer (one of an earlier run went back with its task).
static void s_vResetTaskState() {
  const DISPLAY_MENU_HOOKS* pMenu = s_psMenu.load();
  if (pMenu->pfnReset != nullptr) pMenu->pfnReset();
  s_eCurrentState = STATE_STARTUP;
  s_bPowerKeyRegistered = FALSE;
  s_bRunStateSubscribed = FALSE;
  s_pA2DTimer = nullptr;
}

void T_DISPLAY_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  s_vResetTaskState();
  H_DISPLAY_vInitScreen(M_DISPLAY);
  L_MBOX_DefineSema(M_DISPLAY, SEMA_MBOX_DISPLAY);
  if (H_DATABASE_bUpdateEverythingU32(FCID_TDSP, M_DISPLAY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Display Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  if (!s_bRegisterPowerKey()) s_vStartRetryTimer();
  if (!s_bSubscribeRunState()) s_vStartRetryTimer();
  if (H_DATABASE_bUpdateEverythingVoidPointer(FCID_DSFB, H_DISPLAY_psbGetFrameBufferPointer(), P_NORMAL, D_POINTER,
                                              nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Screen Frame Buffer Pointer");
    U_RESET_vReset(FALSE, FALSE);
  }
  s_vCreateItems();
  L_SEMA_Signal(SEMA_DISPINIT_COMPLETE);
  static constexpr SEMA kWaitList[] = {SEMA_MBOX_DISPLAY, SEMA_TIMER_DISPLAY1, SEMA_TIMER_DISPLAY2, 0};
  for (;;) {
    switch (L_SEMA_WaitMultiple(kWaitList)) {
      case SEMA_MBOX_DISPLAY: s_vDrainMailbox(); break;
      case SEMA_TIMER_DISPLAY1: s_vRetry(); break;
      default: break;  // SEMA_TIMER_DISPLAY2 wakes the task without effect
    }
  }
}
