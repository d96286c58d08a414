// Store demo: the shop-demo run state's tutorial and default cycle, their timer, the
// customer's keys and the demo's overlay layer. Runs on the key task's thread (which owns
// the demo timer); the draw callback runs on the view task's thread and takes resource 40
// (RES_POS_TUTORIAL), which guards the script's state against it.
//
// The tutorial plays a script: "POSDemo.txt" from SD card 0 or 1 when one is there (in any
// language), else the built-in script of the current language; a language without one gets
// the default cycle of sonar views.
#include "ui/t_keyboard_pos.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "lang_messages.h"
#include "platform/plat_fs.h"
#include "system/data_types.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/layer_id.h"
#include "system/lm_log.h"
#include "system/model.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"
#include "ui/t_keyboard.h"
#include "ui/t_keyboard_script.h"
#include "ui/u_dialog.h"
#include "ui/u_menu.h"
#include "util/language.h"
#include "util/u_wstring.h"

namespace {

constexpr POS_SCRIPT_ITEM s_scriptItems[POS_DEFAULT_STEPS] = {
    {SONAR_VIEW_PRIORITY, 0, 0, 0, KEY_UP, CURSOR_UP, 0, 0, nullptr, {0, 0}, 0, 5000},
    {SONAR_VIEW_PRIORITY, 0, 0, 0, KEY_UP, CURSOR_UP, 0, 0, nullptr, {0, 0}, 0, 25000},
    {SONAR_DUAL_BEAM_VIEW_PRIORITY, 0, 0, 0, KEY_UP, CURSOR_UP, 0, 0, nullptr, {0, 0}, 0, 15000},
    {SONAR_ZOOM_VIEW_PRIORITY, 0, 0, 0, KEY_UP, CURSOR_UP, 0, 0, nullptr, {0, 0}, 0, 15000},
};

constexpr U32 kAllKeysButPower = 0xFFFE;
constexpr TICKS kStartMs = 100;
constexpr TICKS kNowMs = 2;
constexpr MENU_PRIORITY MENU_PRIORITY_0 = 2;
constexpr const char* s_apcCardScripts[] = {"/mnt/mmc0/POSDemo.txt", "/mnt/mmc1/POSDemo.txt"};
// A card script larger than this is not a demo script; it is not read.
constexpr off_t kMaxCardScript = 256 * 1024;

BOOLEAN s_bPOSMode = FALSE;
BOOLEAN s_bTutorialStarted = FALSE;
BOOLEAN s_bInTutorial = FALSE;
BOOLEAN s_bUseDefaultPOS = FALSE;
BOOLEAN s_bPOSKeyPressDetected = FALSE;
TIMER_INFO* s_pPOSTimer = nullptr;
TICKS s_ticksLastDelay = 0;  // the demo timer's last one-shot time
BOOLEAN (*s_pfShowSplash)(void) = nullptr;  // the start-up's splash (T_KEYBOARD_vRegisterSplash)
void (*s_pfEndSplash)(void) = nullptr;
U32 s_u32POSScriptIndex = 0;
char* s_pcCardScript = nullptr;  // the card's script while one is played (memory block)

const MENU_TEXT s_apBalloonChoices[] = {Hidden, Visible};
const U32 s_au32BalloonValues[] = {0, 1};

void s_vClicks(BOOLEAN bOn) { H_DATABASE_bUpdateValueBoolean(FCID_CKCK, bOn, P_NORMAL); }

void s_vRegisterLayer() {
  U_VIEW_bRegisterLayer(T_KEYBOARD_vDrawPOSMessage, POS_MESSAGE_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr,
                        nullptr);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void s_vReleaseTimer() {
  if (s_pPOSTimer != nullptr) L_TIMER_Release(s_pPOSTimer);
  s_pPOSTimer = nullptr;
}

BOOLEAN s_bRunState(U32* pu32State) { return H_DATABASE_bFetchU32(FCID_CCST, pu32State, nullptr, nullptr); }

// Reads the card's script into a new memory block (NUL after the text). NULL when neither
// card holds one that can be read.
char* s_pcReadCardScript(U32* pu32Size) {
  for (const char* pcPath : s_apcCardScripts) {
    struct stat st{};
    if (PLAT_stat(pcPath, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_size > kMaxCardScript) {
      log_me("[%d]%s: %s has %lld bytes, more than a demo script", __LINE__, __func__, pcPath,
             static_cast<long long>(st.st_size));
      continue;
    }
    FILE* f = PLAT_fopen(pcPath, "rb");
    if (f == nullptr) continue;
    auto* pc = static_cast<char*>(H_MEMORY_pvMalloc(static_cast<size_t>(st.st_size) + 1));
    const size_t n = std::fread(pc, 1, static_cast<size_t>(st.st_size), f);
    std::fclose(f);
    pc[n] = '\0';
    *pu32Size = static_cast<U32>(n);
    log_me("[%d]%s: POS: playing %s (%u bytes)", __LINE__, __func__, pcPath, static_cast<unsigned>(n));
    return pc;
  }
  return nullptr;
}

// Chooses the script of a new run: the card's, else the built-in one of the language.
BOOLEAN s_bTakeScript() {
  if (s_pcCardScript != nullptr) {
    T_KEYBOARD_vSetPOSScript(nullptr, 0);
    H_MEMORY_vFree(s_pcCardScript);
    s_pcCardScript = nullptr;
  }
  U32 u32Size = 0;
  s_pcCardScript = s_pcReadCardScript(&u32Size);
  if (s_pcCardScript != nullptr) {
    T_KEYBOARD_vSetPOSScript(s_pcCardScript, u32Size);
    return TRUE;
  }
  const TUTORIAL_DATA* pScript = T_KEYBOARD_psInternalScript(static_cast<U32>(nCurrentLanguage()));
  if (pScript->data == nullptr) return FALSE;
  log_me("[%d]%s: POS: playing the built-in script", __LINE__, __func__);
  T_KEYBOARD_vSetPOSScript(pScript->data, pScript->dataSize);
  return TRUE;
}

void s_vHandleTutorialStart() {
  s_bTutorialStarted = TRUE;
  T_KEYBOARD_vSendResetMessages();
  if (!s_bTakeScript()) {
    log_me("[%d]%s: POS: no script in language %d, playing the default cycle", __LINE__, __func__,
           static_cast<int>(nCurrentLanguage()));
    s_bUseDefaultPOS = TRUE;
  } else {
    U_KEYBOARD_bRegisterKeys(M_KEYB, kAllKeysButPower, KEY_CHANGE, FALSE, FALSE, CURSOR_4, REGISTER_POS_TUTORIAL);
    s_vClicks(FALSE);
    H_DATABASE_bUpdateEverythingBoolean(FCID_SDBV, TRUE, P_DEFAULT_SETTING, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bRegisterForDataWithConditions(FCID_SDBV, M_KEYB, TRUE, FALSE, FALSE);
    U_MENU_bRegisterMainSelectorMenu(Demo_Balloons, Setup, MENU_PRIORITY_0, FCID_SDBV, 2, s_apBalloonChoices,
                                     s_au32BalloonValues, M_ADVANCED);
    T_KEYBOARD_vShowExitBox();
  }
  s_vRegisterLayer();
  if (s_pfShowSplash != nullptr) s_pfShowSplash();
  T_KEYBOARD_vStartPOSTimer(kStartMs);
  s_bInTutorial = TRUE;
}

void s_vCycleStep() {
  U32 u32State = 0;
  if (!s_bRunState(&u32State) || u32State != STATE_POINT_OF_SALE) {
    s_vReleaseTimer();
    s_bPOSMode = FALSE;
    U_VIEW_bUnRegisterLayer(POS_MESSAGE_LAYER);
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    return;
  }
  if (s_bPOSKeyPressDetected) {
    T_KEYBOARD_vStartPOSTimer(kNowMs);
    s_bPOSKeyPressDetected = FALSE;
    s_vClicks(FALSE);
    T_KEYBOARD_vSendResetMessages();
    s_u32POSScriptIndex = 0;
    s_vRegisterLayer();
    return;
  }
  const POS_SCRIPT_ITEM& row = s_scriptItems[s_u32POSScriptIndex];
  if (row.changeView != NO_VIEW_PRIORITY) H_DATABASE_bUpdateValueS32(FCID_CVEW, row.changeView, P_NORMAL);
  if (row.changeDatabaseItem != 0) H_DATABASE_bUpdateValueU32(row.changeDatabaseItem, row.changeDatabaseItemTo, P_NORMAL);
  U32 u32Mailbox = 0;
  if (row.issueKeyStroke != 0 && H_DATABASE_bFetchU32(row.sendKeyTo, &u32Mailbox, nullptr, nullptr)) {
    auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
    pMsg->Header.Cmd = CMD_ID_KEY_CHANGE;
    pMsg->key = row.issueKeyStroke;
    pMsg->state = row.changeKeyState;
    pMsg->count = row.repeatCount;
    pMsg->cursor = row.changeCursorPosition;
    L_MBOX_Send(static_cast<MBOX>(u32Mailbox), pMsg, NORMAL_PRIORITY, 0);
  }
  log_me("[%d]%s: POS: default cycle step %u, view %d, next in %u ms", __LINE__, __func__,
         static_cast<unsigned>(s_u32POSScriptIndex), static_cast<int>(row.changeView),
         static_cast<unsigned>(row.delayToNextState));
  T_KEYBOARD_vStartPOSTimer(row.delayToNextState);
  s_u32POSScriptIndex = (s_u32POSScriptIndex + 1) % POS_DEFAULT_STEPS;
}

void s_vProbeCard(const char* pcPath) {
  L_MUTEX_LockWait(RES_POS_TUTORIAL);
  if (FILE* f = PLAT_fopen(pcPath, "r")) {
    std::fclose(f);
    T_KEYBOARD_vRestartTutorial();
  }
  L_MUTEX_Unlock(RES_POS_TUTORIAL);
}

}  // namespace

const POS_SCRIPT_ITEM* T_KEYBOARD_psDefaultCycle(void) { return s_scriptItems; }

void T_KEYBOARD_vStartPOSTimer(TICKS ticks) {
  if (s_pPOSTimer == nullptr) {
    s_pPOSTimer = L_TIMER_Allocate();
    if (s_pPOSTimer == nullptr) {
      ERROR_error(__FILE__, __LINE__, "No POS timer");
      U_RESET_vReset(FALSE, FALSE);
    }
  }
  s_ticksLastDelay = ticks;
  L_TIMER_Start(s_pPOSTimer, ticks, 0, SEMA_TIMER_POS);
}

void T_KEYBOARD_vPOSInit(void) {
  s_bPOSMode = FALSE;
  s_bTutorialStarted = FALSE;
  s_bInTutorial = FALSE;
  s_bUseDefaultPOS = FALSE;
  s_bPOSKeyPressDetected = FALSE;
  s_pPOSTimer = nullptr;
  s_ticksLastDelay = 0;
  s_u32POSScriptIndex = 0;
  L_MUTEX_LockWait(RES_POS_TUTORIAL);
  T_KEYBOARD_vResetPOSScript(6);
  const TUTORIAL_DATA* pScript = T_KEYBOARD_psInternalScript(LANGUAGE_ENGLISH);
  T_KEYBOARD_vSetPOSScript(pScript->data, pScript->dataSize);
  if (s_pcCardScript != nullptr) H_MEMORY_vFree(s_pcCardScript);
  s_pcCardScript = nullptr;
  L_MUTEX_Unlock(RES_POS_TUTORIAL);
}

void T_KEYBOARD_vPOSSystemStart(void) {
  s_bPOSMode = TRUE;
  s_vClicks(FALSE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_CSD0, M_KEYB, TRUE, FALSE, FALSE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_CSD1, M_KEYB, TRUE, FALSE, FALSE);
  if (!s_bTutorialStarted) {
    L_MUTEX_LockWait(RES_POS_TUTORIAL);
    T_KEYBOARD_vHideExitBox();
    L_MUTEX_Unlock(RES_POS_TUTORIAL);
    if (s_pPOSTimer == nullptr) T_KEYBOARD_vStartPOSTimer(kStartMs);  // a running timer goes on
  }
  if (!s_bInTutorial || s_bUseDefaultPOS) s_vRegisterLayer();
  T_KEYBOARD_vSendResetMessages();
}

void T_KEYBOARD_vPOSHandleNewData(const MESSAGE_NEW_DATA* pMsg) {
  if (pMsg->FourCharId == FCID_CCST) {
    if (pMsg->dbValue.u32Val == STATE_POINT_OF_SALE) {
      s_bPOSMode = TRUE;
      s_vClicks(FALSE);
      T_KEYBOARD_vStartPOSTimer(kNowMs);
      s_vRegisterLayer();
      T_KEYBOARD_vSendResetMessages();
    } else {
      s_bPOSMode = FALSE;
      s_vClicks(TRUE);
      U_VIEW_bUnRegisterLayer(POS_MESSAGE_LAYER);
      s_vReleaseTimer();
    }
  } else if (pMsg->FourCharId == FCID_SDBV) {
    if (!(pMsg->dbValue.u32Val & 0xFF))
      H_DATABASE_bUpdateEverythingBoolean(FCID_CDSM, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  } else if (pMsg->FourCharId == FCID_CSD0) {
    s_vProbeCard(s_apcCardScripts[0]);
  } else if (pMsg->FourCharId == FCID_CSD1) {
    s_vProbeCard(s_apcCardScripts[1]);
  }
}

void T_KEYBOARD_vPOSTimerStep(void) {
  BOOLEAN bIce = FALSE;
  if (!H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, nullptr, nullptr)) bIce = FALSE;
  if ((MODEL_bIceModel() != FALSE) != (bIce != FALSE)) return;  // dropped; the timer stays idle
  L_MUTEX_LockWait(RES_POS_TUTORIAL);
  if (!s_bTutorialStarted) {
    s_vHandleTutorialStart();
  } else if (s_bUseDefaultPOS) {
    s_vCycleStep();
  } else if (s_bInTutorial) {
    T_KEYBOARD_vProcessPOSScript();
  }
  L_MUTEX_Unlock(RES_POS_TUTORIAL);
  s_vClicks(FALSE);
}

void T_KEYBOARD_vPOSKeyPress(void) {
  if (!s_bPOSMode || (s_bInTutorial && !s_bUseDefaultPOS)) return;
  if (!s_bPOSKeyPressDetected) {
    log_me("[%d]%s: POS: customer key, demo paused", __LINE__, __func__);
    s_bPOSKeyPressDetected = TRUE;
    s_vClicks(TRUE);
    H_DATABASE_bUpdateValueU32(FCID_SCPP, 0, P_NORMAL);
  }
  T_KEYBOARD_vStartPOSTimer(POS_CUSTOMER_PAUSE_MS);
  U_VIEW_bUnRegisterLayer(POS_MESSAGE_LAYER);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_KEYBOARD_vHandleKeys(const MSG_KEY_CHANGE* pMsg) {
  if (!s_bInTutorial) return;
  const BOOLEAN bDown = pMsg->state == KEY_DOWN;
  if (pMsg->key == KEY_BIT_EXIT) {
    s_vClicks(TRUE);
    if (bDown) {
      log_me("[%d]%s: POS: EXIT, the tutorial starts again in %u s", __LINE__, __func__,
             static_cast<unsigned>(POS_CUSTOMER_PAUSE_MS / 1000));
      L_MUTEX_LockWait(RES_POS_TUTORIAL);
      T_KEYBOARD_vRestartTutorial();
      T_KEYBOARD_vStartPOSTimer(POS_CUSTOMER_PAUSE_MS);
      L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
      L_MUTEX_Unlock(RES_POS_TUTORIAL);
    }
    return;
  }
  if (pMsg->key == KEY_BIT_CURSOR && pMsg->cursor == CURSOR_EAST && bDown) {
    s_vClicks(TRUE);
    L_MUTEX_LockWait(RES_POS_TUTORIAL);
    L_SEMA_Signal(T_KEYBOARD_bOpenMoreInfo() ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD);
    L_MUTEX_Unlock(RES_POS_TUTORIAL);
    return;
  }
  s_vClicks(bDown);
  if (bDown) L_SEMA_Signal(SEMA_KEYCLICK_BAD);
}

void T_KEYBOARD_vRestartTutorial(void) {
  s_bTutorialStarted = FALSE;
  s_bInTutorial = FALSE;
  s_bPOSKeyPressDetected = FALSE;
  T_KEYBOARD_vResetPOSScript(7);
  U_KEYBOARD_bUnregisterKeys(M_KEYB, kAllKeysButPower);
  H_DATABASE_bUpdateValueBoolean(FCID_CDSM, FALSE, P_NORMAL);
  if (s_pfEndSplash != nullptr) s_pfEndSplash();
  T_KEYBOARD_vStartPOSTimer(kStartMs);
}

void T_KEYBOARD_vRegisterSplash(BOOLEAN (*pfShow)(void), void (*pfEnd)(void)) {
  s_pfShowSplash = pfShow;
  s_pfEndSplash = pfEnd;
}

void T_KEYBOARD_vDrawPOSMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER /*psWindowSpec*/) {
  if (s_bUseDefaultPOS) {
    const POS_SCRIPT_ITEM& row = s_scriptItems[s_u32POSScriptIndex == 0 ? POS_DEFAULT_STEPS - 1 : s_u32POSScriptIndex - 1];
    if (row.pMessageString != nullptr) {
      const FONT_DEF* pFont = U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr
                                                             : myriad_pro_bold_size17_font_def_ptr;
      U_DIALOG_vDrawDialog(pBitmap, row.pMessageString[nCurrentLanguage()], pFont, nullptr, nullptr,
                           JUSTIFICATION_CENTER, JUSTIFICATION_BOTTOM);
    }
    return;
  }
  L_MUTEX_LockWait(RES_POS_TUTORIAL);
  T_KEYBOARD_vDrawTutorial(pBitmap);
  L_MUTEX_Unlock(RES_POS_TUTORIAL);
}

BOOLEAN T_KEYBOARD_bPOSMode(void) { return s_bPOSMode; }
BOOLEAN T_KEYBOARD_bInTutorial(void) { return s_bInTutorial; }
BOOLEAN T_KEYBOARD_bUseDefaultPOS(void) { return s_bUseDefaultPOS; }
BOOLEAN T_KEYBOARD_bPOSKeyPressDetected(void) { return s_bPOSKeyPressDetected; }
U32 T_KEYBOARD_u32POSScriptIndex(void) { return s_u32POSScriptIndex; }
TICKS T_KEYBOARD_ticksLastPOSDelay(void) { return s_ticksLastDelay; }
