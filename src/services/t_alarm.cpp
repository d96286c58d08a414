// Alarm manager task (task 21, mailbox 20): holds one alarm per seriousness slot, shows the
// most serious on the alarm layer, sends its initial tone and then its reminder tone to the
// tone task until a key acknowledges it, and calls the raiser back. The user countdown timer
// lives here too: its keys run on this task's thread, its menu actions on the menu task's,
// its drawing on the view task's and its second tick on the information task's.
#include "services/t_alarm.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "screen/t_display.h"
#include "screen/t_view.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/lm_log.h"
#include "system/menu_priority.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/h_tick.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"
#include "ui/t_info.h"
#include "ui/u_dialog.h"
#include "screen/u_keyboard.h"
#include "ui/u_menu.h"
#include "util/u_wstring.h"

namespace {
constexpr U32 kAlarmKeys = 0x3FE;       // every key but POWER
// The cursor pad is left out because T_ALARM_vInitTimer registers it separately with KEY_CHANGE,
// so that letting go of the pad is reported as well as pressing it.
constexpr U32 kTimerSetupKeys = 0x3EE;  // every key but POWER and the cursor pad
constexpr TICKS kReminderPause = 1000;  // ms between the initial tone and the first reminder
constexpr U8 kConfirmSeconds = 30;      // run-out dialog dismissed at the tick after this count

// Countdown set-up rows, from the top.
enum TIMER_ITEM : U8 {
  ITEM_HOURS = 0,
  ITEM_MINUTES = 1,
  ITEM_SECONDS = 2,
  ITEM_SAVE_AND_START = 3,
  ITEM_SAVE_AND_CLOSE = 4,
  ITEM_NUM_OF_ITEMS = 5,
};
}  // namespace

// ---- Alarm list (guarded by RES_ALARMLIST).
static ALARM_SET_MESSAGE* pAlarmSetMessageList[NUMBER_OF_SUPPORTED_ALARMS];
static U32 s_u32ActiveAlarmsInList = 0;
// Changed under RES_ALARMLIST, but T_ALARM_eShownAlarm reads it without the lock, hence the atomic
// store in s_vSetShown.
static ALARM_PRIORITY s_CurrentAlarmMessageBeingDisplayed = NO_ALARM_SHOWN;
static TIMER_INFO* s_pReminderToneTimer = nullptr;
static MBOX s_ToneMailbox = 0;
// Set once T_ALARM_vMain has finished its set-up and cleared by the shutdown message. While it is
// FALSE, alarm, clear and key messages are released unread.
static BOOLEAN bTaskRunning = FALSE;

// ---- Countdown timer. Shared by the alarm, menu, view and information tasks; every access
// goes through s_timerLock (taken after RES_ALARMLIST where both are held, never before).
static std::recursive_mutex& s_timerLock = *new std::recursive_mutex;
static U32 s_u32TimerValue = 0;  // seconds
static U32 s_u32TimerValueHours = 0;
static U32 s_u32TimerValueMinutes = 0;
static U32 s_u32TimerValueSeconds = 0;
// The value when the set-up opened. Exit compares against it to decide whether to ask about
// saving, and answering No restores it.
static U32 s_u32TimerValueOld = 0;
static U32 s_u32StartTimer = 0;   // ms of the free-running clock
static U32 s_u32ExceedTimer = 0;  // ms, start + value x 1000, wrapping
static BOOLEAN s_bTimerLaunched = FALSE;
static BOOLEAN s_bTimerDisplayed = FALSE;
static BOOLEAN s_bTimerToConfirm = FALSE;
static U8 ConfirmTimer = 0;
static U8 s_u8TimerHighlightItem = ITEM_HOURS;
// TRUE while the save question covers the set-up; East and West then mean Yes and No instead of
// changing a row.
static BOOLEAN s_bExitWarning = FALSE;
static BOOLEAN s_bCursorPressed = FALSE;
static S32 s_cpCursorPosition = CURSOR_ILLEGAL;
// Consecutive draws with East or West held on a value row; sets the speed of the repeat.
static U8 u8steps = 0;
static U32 (*s_pfnNow)(void) = H_TICK_u32ReadFreeRunningTimerInMilliSeconds;

// Passing nullptr brings back the free-running clock.
void T_ALARM_vSetClock(U32 (*pfnNowMs)(void)) {
  s_pfnNow = pfnNowMs != nullptr ? pfnNowMs : H_TICK_u32ReadFreeRunningTimerInMilliSeconds;
}

// The clock goes back to the free-running one too, so a test with its own clock must call
// T_ALARM_vSetClock again afterwards. The two locks are taken one after the other, not nested.
void T_ALARM_vResetForTests(void) {
  L_MUTEX_LockWait(RES_ALARMLIST);
  for (auto& p : pAlarmSetMessageList) {
    if (p != nullptr) H_MEMORY_vDumpMail(p);
    p = nullptr;
  }
  s_u32ActiveAlarmsInList = 0;
  s_CurrentAlarmMessageBeingDisplayed = NO_ALARM_SHOWN;
  s_pReminderToneTimer = nullptr;  // went back with the task that held it
  s_ToneMailbox = 0;
  bTaskRunning = FALSE;
  L_MUTEX_Unlock(RES_ALARMLIST);
  std::lock_guard<std::recursive_mutex> lock(s_timerLock);
  s_u32TimerValue = s_u32TimerValueHours = s_u32TimerValueMinutes = s_u32TimerValueSeconds = 0;
  s_u32TimerValueOld = s_u32StartTimer = s_u32ExceedTimer = 0;
  s_bTimerLaunched = s_bTimerDisplayed = s_bTimerToConfirm = FALSE;
  ConfirmTimer = 0;
  s_u8TimerHighlightItem = ITEM_HOURS;
  s_bExitWarning = s_bCursorPressed = FALSE;
  s_cpCursorPosition = CURSOR_ILLEGAL;
  u8steps = 0;
  s_pfnNow = H_TICK_u32ReadFreeRunningTimerInMilliSeconds;
}

static void s_vClick(BOOLEAN bGood) { L_SEMA_Signal(bGood ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD); }

// Unicode languages use one font for both weights, so bold text looks the same as regular text
// there.
static const FONT_DEF* s_pRegularFont() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}
static const FONT_DEF* s_pBoldFont() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}
static const char* s_pcText(MENU_TEXT message) { return message[nCurrentLanguage()]; }

// ---- Posting to the alarm task.

static BOOLEAN s_bAlarmMailbox(MBOX* pMbox) {
  // T_ALARM_vMain publishes the mailbox number in the database. Until it has done so the lookup
  // fails, and posting returns FALSE instead of sending to mailbox 0.
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_TALR, &u32, &bValid, nullptr) || !bValid) return FALSE;
  *pMbox = static_cast<MBOX>(u32);
  return TRUE;
}

// Takes over pMsg in either case: it is queued for the alarm task or released here. The caller
// must not touch or free it after the call, even when the result is FALSE.
BOOLEAN T_ALARM_bPostSet(ALARM_SET_MESSAGE* pMsg) {
  MBOX mbox = 0;
  if (!s_bAlarmMailbox(&mbox) || L_MBOX_Send(mbox, pMsg, NORMAL_PRIORITY, 0) != 0) {
    H_MEMORY_vDumpMail(pMsg);
    return FALSE;
  }
  return TRUE;
}

// Only queues the request; the slot is emptied later on the alarm task's thread. That lets code
// holding s_timerLock call it without taking RES_ALARMLIST, which would reverse the lock order.
BOOLEAN T_ALARM_bPostClear(ALARM_PRIORITY slot) {
  MBOX mbox = 0;
  if (!s_bAlarmMailbox(&mbox)) return FALSE;
  auto* pMsg = static_cast<ALARM_CLEAR_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_CLEAR_MESSAGE)));
  if (pMsg == nullptr) return FALSE;
  pMsg->header.Cmd = CMD_ID_CLEAR_ALARM;
  pMsg->Priority = slot;
  if (L_MBOX_Send(mbox, pMsg, NORMAL_PRIORITY, 0) != 0) {
    H_MEMORY_vDumpMail(pMsg);
    return FALSE;
  }
  return TRUE;
}

ALARM_PRIORITY T_ALARM_eShownAlarm(void) {
  return __atomic_load_n(&s_CurrentAlarmMessageBeingDisplayed, __ATOMIC_ACQUIRE);
}

static void s_vSetShown(ALARM_PRIORITY slot) {
  __atomic_store_n(&s_CurrentAlarmMessageBeingDisplayed, slot, __ATOMIC_RELEASE);
}

// ---- The alarm list.

static void s_vPlayTone(TONE_SEQUENCE id, const TONE_BURST* pCustom) {
  auto* pMsg = static_cast<MSG_PLAY_TONE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_PLAY_TONE)));
  // Without memory the tone is skipped, but the callers still arm the reminder, so a later
  // reminder can sound.
  if (pMsg == nullptr) return;
  pMsg->header.Cmd = CMD_ID_PLAY_TONE;
  pMsg->u32Priority = 0;
  pMsg->StandardToneID = id;
  pMsg->pCustomTone = pCustom;
  pMsg->bAlarmTone = TRUE;
  // A successful send passes the message on; after a failed one it still belongs to this function
  // and has to be released here.
  if (L_MBOX_Send(s_ToneMailbox, pMsg, NORMAL_PRIORITY, 0) != 0) H_MEMORY_vDumpMail(pMsg);
}

// Arms a single reminder; s_vReminderDue arms the next one after playing its tone. A length of 0
// is raised to 1 so that the timer gets a nonzero delay.
static void s_vStartReminder(TICKS ticks) {
  L_TIMER_Stop(s_pReminderToneTimer);
  L_TIMER_Start(s_pReminderToneTimer, ticks == 0 ? 1 : ticks, 0, SEMA_TIMER_ALARM);
}

// An alarm has no tone when the ID is TONE_USE_CUSTOM and the custom pointer is null.
// vGetHighestPriorityAlarm writes this same pair to mark an initial tone as used.
static BOOLEAN s_bHasInitialTone(const ALARM_SET_MESSAGE* p) {
  return p->InitialToneID != TONE_USE_CUSTOM || p->pInitialCustomTone != nullptr;
}
static BOOLEAN s_bHasReminderTone(const ALARM_SET_MESSAGE* p) {
  return p->ReminderToneID != TONE_USE_CUSTOM || p->pReminderCustomTone != nullptr;
}

static void s_vReleaseLayerAndKeys() {
  U_VIEW_bUnRegisterLayer(ALARM_LAYER);
  U_KEYBOARD_bUnregisterKeys(M_ALARM, kAlarmKeys);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// Chooses the alarm to show; called with RES_ALARMLIST held.
static void vGetHighestPriorityAlarm() {
  // The search starts at slot 0, so a lower index wins. With slots 2 and 5 filled, 2 is shown and
  // 5 waits.
  int slot = 0;
  while (slot < NUMBER_OF_SUPPORTED_ALARMS && pAlarmSetMessageList[slot] == nullptr) ++slot;
  if (slot == NUMBER_OF_SUPPORTED_ALARMS) {
    s_vSetShown(NO_ALARM_SHOWN);
    s_u32ActiveAlarmsInList = 0;
    s_vReleaseLayerAndKeys();
    L_TIMER_Stop(s_pReminderToneTimer);
    return;
  }
  // The shown alarm is still the most serious, so its tones and running reminder are left alone.
  // If slot 5 is added while 2 is shown, the function returns here and 5 keeps its initial tone
  // until its turn comes.
  if (slot == s_CurrentAlarmMessageBeingDisplayed) return;
  s_vSetShown(static_cast<ALARM_PRIORITY>(slot));
  L_TIMER_Stop(s_pReminderToneTimer);
  ALARM_SET_MESSAGE* p = pAlarmSetMessageList[slot];
  if (s_bHasInitialTone(p)) {
    s_vPlayTone(p->InitialToneID, p->pInitialCustomTone);
    if (s_bHasReminderTone(p)) {
      // The timer alarm's reminder is timed by the reminder tone's own length, with no pause. For
      // the other slots the first reminder waits for the initial tone plus the pause: a 500 ms
      // initial tone gives 500 + 1000 = 1500 ms.
      const U32 u32Length = slot == TIMER_ALARM
                                ? T_TONE_u32CalculateToneLength(p->ReminderToneID, p->pReminderCustomTone)
                                : T_TONE_u32CalculateToneLength(p->InitialToneID, p->pInitialCustomTone) +
                                      kReminderPause;
      s_vStartReminder(u32Length);
    }
    // The initial tone sounds only the first time the alarm is shown.
    p->InitialToneID = TONE_USE_CUSTOM;
    p->pInitialCustomTone = nullptr;
  } else if (s_bHasReminderTone(p)) {
    // Reached by an alarm raised without an initial tone, and by one shown again after a more
    // serious alarm had covered it. It stays silent for one pause and then reminds.
    s_vStartReminder(kReminderPause);
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// Removes one slot; called with RES_ALARMLIST held.
static void s_vRemoveSlot(int slot) {
  // A slot outside the array or already empty is ignored, so a clear message that arrives after
  // the alarm was acknowledged has no effect and does not disturb the count.
  if (slot < 0 || slot >= NUMBER_OF_SUPPORTED_ALARMS || pAlarmSetMessageList[slot] == nullptr) return;
  H_MEMORY_vDumpMail(pAlarmSetMessageList[slot]);
  pAlarmSetMessageList[slot] = nullptr;
  // Removing an alarm that is not shown must leave the shown one's reminder running, so the timer
  // is stopped for the shown slot alone.
  if (slot == s_CurrentAlarmMessageBeingDisplayed) L_TIMER_Stop(s_pReminderToneTimer);
  if (s_u32ActiveAlarmsInList > 0) --s_u32ActiveAlarmsInList;
  if (s_u32ActiveAlarmsInList == 0) {
    s_vSetShown(NO_ALARM_SHOWN);
    s_vReleaseLayerAndKeys();
  } else {
    // If the shown alarm was removed, this picks the next one and starts its tones; if a waiting
    // one was removed, it finds the same slot and returns early.
    vGetHighestPriorityAlarm();
  }
  H_DATABASE_bUpdateValueU32(FCID_HACH, 0, P_NORMAL);
}

// The lock is held for the whole drawing, because the alarm task could otherwise release the
// message while its strings are in use. An alarm without a message string draws nothing here; the
// run-out alarm is one, as its dialog has a layer of its own.
static void vDrawCurrentAlarm(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  L_MUTEX_LockWait(RES_ALARMLIST);
  const ALARM_PRIORITY slot = s_CurrentAlarmMessageBeingDisplayed;
  const ALARM_SET_MESSAGE* p = slot == NO_ALARM_SHOWN ? nullptr : pAlarmSetMessageList[slot];
  if (p != nullptr && p->pMessageString != nullptr) {
    if (!p->bExtended) {
      U_DIALOG_vDrawDialogAlarm(pBitmap, p->pMessageString);
    } else {
      // A side of the dialog is enabled just when the raiser supplied a callback for it.
      U_DIALOG_vDrawDialogWithConfirm(pBitmap, s_pcText(Confirm), p->pMessageString, s_pRegularFont(),
                                      p->pLeftChoice, p->pRightChoice, JUSTIFICATION_CENTER, JUSTIFICATION_CENTER,
                                      p->pFunctionCbLeftKeyAction != nullptr,
                                      p->pFunctionCbRightKeyAction != nullptr, FALSE, 0);
    }
  }
  L_MUTEX_Unlock(RES_ALARMLIST);
}

// Takes ownership of pMsg, which ends up either in the list or released. The caller must therefore
// not release it again.
static void s_vSetAlarm(ALARM_SET_MESSAGE* pMsg) {
  U32 u32State = 0;
  BOOLEAN bValid = FALSE;
  const BOOLEAN bState = H_DATABASE_bFetchU32(FCID_CCST, &u32State, &bValid, nullptr);
  // During the in-line test the alarm is refused, but its raiser is still told through the cancel
  // callback, before the message is released.
  if (bState && u32State == STATE_INLINE_TEST && pMsg->pFunctionAlarmCancel != nullptr) pMsg->pFunctionAlarmCancel();
  // The alarm is also dropped, without a callback, when the system state cannot be read or the
  // priority lies outside the array. The range check has to come before the priority is used as an
  // index.
  if (!bState || u32State == STATE_INLINE_TEST || pMsg->Priority < 0 ||
      pMsg->Priority >= NUMBER_OF_SUPPORTED_ALARMS) {
    H_MEMORY_vDumpMail(pMsg);
    return;
  }
  L_MUTEX_LockWait(RES_ALARMLIST);
  const int slot = pMsg->Priority;
  // Taken before any replacement. Replacing the sole alarm brings the count from 1 to 0 and back
  // to 1, but the layer and keys are still registered and must not be registered again.
  const BOOLEAN bWasEmpty = s_u32ActiveAlarmsInList == 0;
  if (pAlarmSetMessageList[slot] != nullptr) {
    // Replaced in place: the other alarms are not chosen in between (that would consume
    // their initial tone), and the new alarm counts as newly shown.
    if (pAlarmSetMessageList[slot]->pFunctionAlarmCancel != nullptr) pAlarmSetMessageList[slot]->pFunctionAlarmCancel();
    H_MEMORY_vDumpMail(pAlarmSetMessageList[slot]);
    pAlarmSetMessageList[slot] = nullptr;
    --s_u32ActiveAlarmsInList;
    if (slot == s_CurrentAlarmMessageBeingDisplayed) {
      L_TIMER_Stop(s_pReminderToneTimer);
      // Without this, vGetHighestPriorityAlarm would find the same slot number already shown and
      // return before playing the new alarm's tone.
      s_vSetShown(NO_ALARM_SHOWN);
    }
    H_DATABASE_bUpdateValueU32(FCID_HACH, 0, P_NORMAL);
  }
  // A plain alarm gets its choice fields cleared whatever the sender left in them, so the drawing
  // and key code can rely on bExtended alone.
  if (pMsg->header.Cmd == CMD_ID_SET_ALARM) {
    pMsg->bExtended = FALSE;
    pMsg->pLeftChoice = nullptr;
    pMsg->pRightChoice = nullptr;
    pMsg->pFunctionCbLeftKeyAction = nullptr;
    pMsg->pFunctionCbRightKeyAction = nullptr;
  } else {
    pMsg->bExtended = TRUE;
  }
  pAlarmSetMessageList[slot] = pMsg;
  if (bWasEmpty && s_CurrentAlarmMessageBeingDisplayed != TIMER_ALARM) {
    U_VIEW_bRegisterLayer(vDrawCurrentAlarm, ALARM_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
    U_KEYBOARD_bRegisterKeys(M_ALARM, kAlarmKeys, KEY_DOWN, FALSE, FALSE, CURSOR_8, REGISTER_ALARM);
  }
  ++s_u32ActiveAlarmsInList;
  // Runs after the message is stored and counted, since it chooses from the list as it stands.
  vGetHighestPriorityAlarm();
  L_MUTEX_Unlock(RES_ALARMLIST);
}

// Takes the alarm away without calling its callbacks; those run when a key answers it, when it is
// replaced or when it is refused in the in-line test.
static void s_vClearAlarm(const ALARM_CLEAR_MESSAGE* pMsg) {
  L_MUTEX_LockWait(RES_ALARMLIST);
  s_vRemoveSlot(pMsg->Priority);
  L_MUTEX_Unlock(RES_ALARMLIST);
}

static void s_vReminderDue() {
  L_MUTEX_LockWait(RES_ALARMLIST);
  const ALARM_PRIORITY slot = s_CurrentAlarmMessageBeingDisplayed;
  // The slot is looked up afresh, because the list may have changed between the timer's signal and
  // this call.
  const ALARM_SET_MESSAGE* p = slot == NO_ALARM_SHOWN ? nullptr : pAlarmSetMessageList[slot];
  if (p != nullptr && s_bHasReminderTone(p)) {
    BOOLEAN bStandby = FALSE;
    BOOLEAN bValid = FALSE;
    // The display is brought out of standby before the tone, so that the alarm can be seen when it
    // is heard.
    if (H_DATABASE_bFetchBoolean(FCID_CSBM, &bStandby, &bValid, nullptr) && bStandby) T_DISPLAY_vStandbyMode(FALSE);
    s_vPlayTone(p->ReminderToneID, p->pReminderCustomTone);
    // The next reminder is due when this tone ends, so reminders follow each other without a gap:
    // a 2000 ms tone is sent every 2000 ms.
    s_vStartReminder(T_TONE_u32CalculateToneLength(p->ReminderToneID, p->pReminderCustomTone));
  }
  L_MUTEX_Unlock(RES_ALARMLIST);
}

// The raisers are not called back. Removing the last alarm also releases the layer and the keys
// through s_vRemoveSlot.
static void s_vClearAll() {
  L_MUTEX_LockWait(RES_ALARMLIST);
  for (int slot = 0; slot < NUMBER_OF_SUPPORTED_ALARMS; ++slot) s_vRemoveSlot(slot);
  L_MUTEX_Unlock(RES_ALARMLIST);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

static void s_vShutdown() {
  L_MUTEX_LockWait(RES_ALARMLIST);
  for (auto& p : pAlarmSetMessageList) {
    if (p != nullptr) H_MEMORY_vDumpMail(p);
    p = nullptr;
  }
  s_u32ActiveAlarmsInList = 0;
  L_MUTEX_Unlock(RES_ALARMLIST);
  // From here on s_vDrainMailbox releases alarm, clear and key messages without acting on them; a
  // factory reset message is still carried out.
  bTaskRunning = FALSE;
}

// The callbacks run on the alarm task with RES_ALARMLIST held, so they should be short. An alarm
// they post is just queued and is handled after this key.
static void s_vAcknowledge(const MSG_KEY_CHANGE* pKey) {
  s_vClick(TRUE);
  L_MUTEX_LockWait(RES_ALARMLIST);
  const ALARM_PRIORITY slot = s_CurrentAlarmMessageBeingDisplayed;
  const ALARM_SET_MESSAGE* p = slot == NO_ALARM_SHOWN ? nullptr : pAlarmSetMessageList[slot];
  if (p != nullptr) {
    if (p->bExtended) {
      // An extended alarm reports the chosen side and not its cancel callback. It is removed below
      // even if that side has no callback.
      if (pKey->cursor == CURSOR_WEST && p->pFunctionCbLeftKeyAction != nullptr) p->pFunctionCbLeftKeyAction();
      if (pKey->cursor == CURSOR_EAST && p->pFunctionCbRightKeyAction != nullptr) p->pFunctionCbRightKeyAction();
    } else if (p->pFunctionAlarmCancel != nullptr) {
      p->pFunctionAlarmCancel();
    }
  }
  s_vRemoveSlot(s_CurrentAlarmMessageBeingDisplayed);
  L_MUTEX_Unlock(RES_ALARMLIST);
}

static void s_vTimerKey(const MSG_KEY_CHANGE* pKey);

// Decides who gets a key: the run-out dialog or set-up, an alarm, or nobody. An alarm other than
// the timer's takes the keys even while the set-up is open, so it can be acknowledged first.
static void s_vKey(const MSG_KEY_CHANGE* pKey) {
  const ALARM_PRIORITY slot = T_ALARM_eShownAlarm();
  BOOLEAN bSetup = FALSE;
  BOOLEAN bConfirm = FALSE;
  {
    std::lock_guard<std::recursive_mutex> lock(s_timerLock);
    bSetup = s_bTimerDisplayed;
    bConfirm = s_bTimerToConfirm;
  }
  if (slot == TIMER_ALARM || (slot == NO_ALARM_SHOWN && bSetup)) {
    // With the timer alarm shown but neither flag set, the dialog has been answered and its clear
    // message is still queued. Keys arriving in that gap are dropped silently instead of acting
    // twice.
    if (bSetup || bConfirm) s_vTimerKey(pKey);
    return;
  }
  if (slot == NO_ALARM_SHOWN) {
    s_vClick(TRUE);
    return;
  }
  L_MUTEX_LockWait(RES_ALARMLIST);
  const ALARM_SET_MESSAGE* p = pAlarmSetMessageList[slot];
  const BOOLEAN bExtended = p != nullptr && p->bExtended;
  L_MUTEX_Unlock(RES_ALARMLIST);
  // An alarm with choices accepts just left and right, so a stray key cannot answer it. A plain
  // alarm is acknowledged by whichever registered key arrives.
  if (bExtended && !(pKey->key == KEY_BIT_CURSOR && (pKey->cursor == CURSOR_EAST || pKey->cursor == CURSOR_WEST))) {
    s_vClick(FALSE);
    return;
  }
  s_vAcknowledge(pKey);
}

// ---- Countdown timer (all under s_timerLock).

static void s_vSplitValue() {
  // For example 3725 s gives 3725 / 3600 = 1 h, 62 % 60 = 2 min and 3725 % 60 = 5 s.
  s_u32TimerValueHours = s_u32TimerValue / 3600;
  s_u32TimerValueMinutes = s_u32TimerValue / 60 % 60;
  s_u32TimerValueSeconds = s_u32TimerValue % 60;
}

// The reverse of s_vSplitValue: 1 h, 2 min and 5 s give 3600 + 120 + 5 = 3725. It must follow each
// change of a row, or the value started and stored would differ from the one displayed.
static void s_vJoinValue() {
  s_u32TimerValue = s_u32TimerValueHours * 3600 + s_u32TimerValueMinutes * 60 + s_u32TimerValueSeconds;
}

// Start and Stop share one menu position, so the old entry is removed before the other is
// registered there.
static void s_vSwapMenuItem(BOOLEAN bRunning) {
  if (bRunning) {
    U_MENU_bUnregisterMainMenuItem(Start_Timer, Alarms);
    U_MENU_bRegisterMainActionMenu(Stop_Timer, Alarms, MENU_ALARM_TIMER_START, T_ALARM_vClearTimer, FALSE, M_BASIC);
  } else {
    U_MENU_bUnregisterMainMenuItem(Stop_Timer, Alarms);
    U_MENU_bRegisterMainActionMenu(Start_Timer, Alarms, MENU_ALARM_TIMER_START, T_ALARM_vStartTimer, FALSE, M_BASIC);
  }
}

// The caller holds s_timerLock and has checked that the value is not 0. Launching while a
// countdown runs begins again from the full value.
static void s_vLaunch() {
  s_u32StartTimer = s_pfnNow();
  // The sum may wrap past 2^32: a start of 4294960000 with 10 s set ends at 2704. The largest
  // value the rows allow, 86399 s, is 86399000 ms, so the product itself fits.
  s_u32ExceedTimer = s_u32StartTimer + s_u32TimerValue * 1000;
  s_vSwapMenuItem(TRUE);
  s_bTimerLaunched = TRUE;
}

static void s_vCloseSetup() {
  s_bTimerDisplayed = FALSE;
  U_VIEW_bUnRegisterLayer(ALARM_TIMER_LAYER);
  // The mask covers both registrations made by T_ALARM_vInitTimer, the ordinary keys and the
  // cursor pad.
  U_KEYBOARD_bUnregisterKeys(M_ALARM, kAlarmKeys);
}

static void s_vWriteTimeLeft(S32 s32Seconds) {
  H_DATABASE_bUpdateValueS32(FCID_ITAW, s32Seconds, P_NORMAL);
}

// T_ALARM_vMain loads the countdown value from this entry when the task starts.
static void s_vStoreValue() {
  H_DATABASE_bUpdateEverythingU32(FCID_STAW, s_u32TimerValue, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
}

// Stops the countdown timer and takes its warning down: the time left shows the set value
// again, the warning layer and its keys go, the menu offers the start again and an alarm
// waiting for its confirmation is cleared. Caller holds s_timerLock.
static void s_vStopTimerWarning() {
  s_vWriteTimeLeft(static_cast<S32>(s_u32TimerValue));
  U_VIEW_bUnRegisterLayer(ALARM_TIMER_WARNING_LAYER);
  U_KEYBOARD_bUnregisterKeys(M_ALARM, kAlarmKeys);
  s_vSwapMenuItem(FALSE);
  // Posted, not removed directly, because the caller holds s_timerLock and RES_ALARMLIST may not
  // be taken after it.
  if (s_bTimerToConfirm) T_ALARM_bPostClear(TIMER_ALARM);
  s_bTimerToConfirm = FALSE;
  s_bTimerLaunched = FALSE;
}

static void T_ALARM_vDrawTimer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pSpec);
static void T_ALARM_vDrawTimerWarning(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pSpec);

void T_ALARM_vInitTimer(void) {
  U_MENU_vClearMenus();
  std::lock_guard<std::recursive_mutex> lock(s_timerLock);
  s_u8TimerHighlightItem = ITEM_HOURS;
  s_bTimerDisplayed = TRUE;
  s_u32TimerValueOld = s_u32TimerValue;
  U_VIEW_bRegisterLayer(T_ALARM_vDrawTimer, ALARM_TIMER_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
  s_vClick(TRUE);
  U_KEYBOARD_bRegisterKeys(M_ALARM, kTimerSetupKeys, KEY_DOWN, FALSE, FALSE, CURSOR_8, REGISTER_ALARM);
  // KEY_CHANGE also delivers the release, which arrives as CURSOR_UP and ends the hold-to-repeat
  // in s_vHoldToRepeat.
  U_KEYBOARD_bRegisterKeys(M_ALARM, KEY_BIT_CURSOR, KEY_CHANGE, FALSE, FALSE, CURSOR_8, REGISTER_ALARM);
}

void T_ALARM_vStartTimer(void) {
  std::lock_guard<std::recursive_mutex> lock(s_timerLock);
  if (s_u32TimerValue == 0) {
    s_vClick(FALSE);
    return;
  }
  s_vClick(TRUE);
  s_vLaunch();
}

// Both the Stop menu action and the Clear choice of the run-out dialog. In the second case
// s_vTimerKey already holds s_timerLock, which works because the mutex is recursive.
void T_ALARM_vClearTimer(void) {
  std::lock_guard<std::recursive_mutex> lock(s_timerLock);
  s_vClick(TRUE);
  s_vStopTimerWarning();
}

// The end itself still counts as inside. With a start of 4294960000 and an end of 2704, now = 1000
// is inside and now = 5000 is past the end. A time before the start also reads as up, so the check
// has to run regularly, well within the clock's wrap of about 49.7 days.
static BOOLEAN s_bTimeIsUp(U32 now) {
  // The window from start to end; when the end has wrapped past 2^32 it is two pieces.
  const BOOLEAN bInside = s_u32ExceedTimer >= s_u32StartTimer
                              ? (now >= s_u32StartTimer && now <= s_u32ExceedTimer)
                              : (now >= s_u32StartTimer || now <= s_u32ExceedTimer);
  return !bInside;
}

// Runs under s_timerLock on the thread that calls T_ALARM_vCheckTimer. It puts up the dialog
// itself and posts an alarm without text, which serves for the tones and for routing the keys.
static void s_vRunOut() {
  s_bTimerLaunched = FALSE;
  ConfirmTimer = 0;
  U_VIEW_bRegisterLayer(T_ALARM_vDrawTimerWarning, ALARM_TIMER_WARNING_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                        nullptr, nullptr);
  U_KEYBOARD_bRegisterKeys(M_ALARM, kAlarmKeys, KEY_DOWN, FALSE, FALSE, CURSOR_8, REGISTER_ALARM);
  s_bTimerToConfirm = TRUE;
  auto* pMsg = static_cast<ALARM_SET_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_SET_MESSAGE)));
  // Without memory there is no tone, but s_bTimerToConfirm is already set, so the dialog is still
  // dismissed after its count.
  if (pMsg == nullptr) return;
  pMsg->header.Cmd = CMD_ID_SET_ALARM;
  pMsg->Priority = TIMER_ALARM;
  pMsg->InitialToneID = TONE_ALARM_ALERT;
  pMsg->ReminderToneID = TONE_ALARM_ALERT;
  T_ALARM_bPostSet(pMsg);
}

// Takes down a run-out dialog nobody answered. It is called with the confirmation pending, so the
// clear is posted without a test.
static void s_vDismiss() {
  s_vWriteTimeLeft(static_cast<S32>(s_u32TimerValue));
  U_VIEW_bUnRegisterLayer(ALARM_TIMER_WARNING_LAYER);
  U_KEYBOARD_bUnregisterKeys(M_ALARM, kAlarmKeys);
  s_vSwapMenuItem(FALSE);
  T_ALARM_bPostClear(TIMER_ALARM);
  s_bTimerToConfirm = FALSE;
  s_bTimerLaunched = FALSE;
  ConfirmTimer = 0;
}

void T_ALARM_vCheckTimer(void) {
  std::lock_guard<std::recursive_mutex> lock(s_timerLock);
  const U32 now = s_pfnNow();
  if (s_bTimerLaunched && s_bTimeIsUp(now)) {
    s_vRunOut();
    return;  // the seconds of the run-out dialog count from the next tick
  }
  if (s_bTimerLaunched) {
    // Unsigned subtraction gives the right distance across the wrap: an end of 2704 and now =
    // 4294967000 give 3000 ms, so 3 s. Part seconds are cut off, so 1999 ms shows as 1.
    s_vWriteTimeLeft(static_cast<S32>((s_u32ExceedTimer - now) / 1000));
  } else if (s_bTimerToConfirm) {
    // The tick that ran out does not count. The next 30 ticks raise the counter from 0 to 30, and
    // the 31st dismisses the dialog.
    if (ConfirmTimer >= kConfirmSeconds) {
      s_vDismiss();
    } else {
      ++ConfirmTimer;
    }
  }
}

U32 T_ALARM_u32TimerValue(void) {
  std::lock_guard<std::recursive_mutex> lock(s_timerLock);
  return s_u32TimerValue;
}

// TRUE just during the countdown; it is already FALSE while the run-out dialog waits for an
// answer.
BOOLEAN T_ALARM_bTimerRunning(void) {
  std::lock_guard<std::recursive_mutex> lock(s_timerLock);
  return s_bTimerLaunched;
}

// Handles the run-out dialog: East repeats the countdown with the same value, West clears it. Exit
// is ignored without a click, and the other keys give the bad click and leave the dialog up.
static void s_vRunOutKey(const MSG_KEY_CHANGE* pKey) {
  if (pKey->key == KEY_BIT_EXIT) return;
  if (pKey->key == KEY_BIT_CURSOR && pKey->cursor == CURSOR_EAST) {
    U_VIEW_bUnRegisterLayer(ALARM_TIMER_WARNING_LAYER);
    U_KEYBOARD_bUnregisterKeys(M_ALARM, kAlarmKeys);
    T_ALARM_bPostClear(TIMER_ALARM);
    if (s_u32TimerValue != 0) {
      s_vClick(TRUE);
      s_vLaunch();
    } else {
      s_vClick(FALSE);
    }
    s_bTimerToConfirm = FALSE;
  } else if (pKey->key == KEY_BIT_CURSOR && pKey->cursor == CURSOR_WEST) {
    T_ALARM_vClearTimer();
  } else {
    s_vClick(FALSE);
  }
}

// Gives the value behind a row and its highest setting. For the two action rows it returns nullptr
// and leaves the limit unset, so callers must rule those rows out or test the pointer.
static U32* s_pu32Field(U8 item, U32* pu32Limit) {
  switch (item) {
    case ITEM_HOURS: *pu32Limit = 23; return &s_u32TimerValueHours;
    case ITEM_MINUTES: *pu32Limit = 59; return &s_u32TimerValueMinutes;
    case ITEM_SECONDS: *pu32Limit = 59; return &s_u32TimerValueSeconds;
    default: return nullptr;
  }
}

// East means Yes in the save question, carries out an action row and raises a value row by one.
// The action rows are dealt with first, so the field pointer used further down is not null.
static void s_vSetupEast() {
  if (s_bExitWarning || s_u8TimerHighlightItem == ITEM_SAVE_AND_CLOSE) {
    s_vWriteTimeLeft(static_cast<S32>(s_u32TimerValue));
    s_bExitWarning = FALSE;
    s_vStoreValue();
    s_vCloseSetup();
    s_vClick(TRUE);
    return;
  }
  if (s_u8TimerHighlightItem == ITEM_SAVE_AND_START) {
    if (s_u32TimerValue == 0) {
      s_vClick(FALSE);
      return;
    }
    s_vCloseSetup();
    // T_ALARM_vStartTimer gives the click itself, so none is given here. It locks s_timerLock
    // again, which the recursive mutex allows.
    T_ALARM_vStartTimer();
    s_vStoreValue();
    return;
  }
  U32 u32Limit = 0;
  U32* pField = s_pu32Field(s_u8TimerHighlightItem, &u32Limit);
  // A row stops at its limit and does not carry: 59 minutes stays 59 and the hours do not change.
  if (*pField >= u32Limit) {
    s_vClick(FALSE);
    return;
  }
  ++*pField;
  s_vJoinValue();
  s_vClick(TRUE);
}

static void s_vSetupWest() {
  if (s_bExitWarning) {
    s_u32TimerValue = s_u32TimerValueOld;
    // The rows must follow the restored value, or the next set-up would open with the discarded
    // figures. Nothing is stored on this path.
    s_vSplitValue();
    s_bExitWarning = FALSE;
    s_vCloseSetup();
    s_vClick(TRUE);
    return;
  }
  U32 u32Limit = 0;
  U32* pField = s_pu32Field(s_u8TimerHighlightItem, &u32Limit);
  // West has no effect on the action rows, and a value at 0 must not be lowered, as the unsigned
  // field would wrap.
  if (pField == nullptr || *pField == 0) {
    s_vClick(FALSE);
    return;
  }
  --*pField;
  s_vJoinValue();
  s_vClick(TRUE);
}

// Exit closes an unchanged set-up at once. After a change it first raises the save question, which
// East or West must then answer; a second Exit is refused. A value changed and then set back
// counts as unchanged.
static void s_vSetupKey(const MSG_KEY_CHANGE* pKey) {
  if (pKey->key == KEY_BIT_EXIT) {
    if (s_bExitWarning) {
      s_vClick(FALSE);
    } else if (s_u32TimerValue == s_u32TimerValueOld) {
      s_vClick(TRUE);
      s_vCloseSetup();
    } else {
      s_vClick(TRUE);
      s_bExitWarning = TRUE;
    }
  } else if (pKey->key == KEY_BIT_CURSOR) {
    // Remembered for s_vHoldToRepeat, which keeps changing the row from the drawing code while the
    // pad stays pressed.
    s_bCursorPressed = TRUE;
    s_cpCursorPosition = pKey->cursor;
    switch (pKey->cursor) {
      case CURSOR_NORTH:
        // The test for the top row also keeps the unsigned row number from wrapping from 0 to 255.
        if (s_bExitWarning || s_u8TimerHighlightItem == ITEM_HOURS) {
          s_vClick(FALSE);
        } else {
          --s_u8TimerHighlightItem;
          s_vClick(TRUE);
        }
        break;
      case CURSOR_SOUTH:
        if (s_bExitWarning || s_u8TimerHighlightItem == ITEM_SAVE_AND_CLOSE) {
          s_vClick(FALSE);
        } else {
          ++s_u8TimerHighlightItem;
          s_vClick(TRUE);
        }
        break;
      case CURSOR_EAST: s_vSetupEast(); break;
      case CURSOR_WEST: s_vSetupWest(); break;
      // The release of the pad: it stops the repeat, gives no click and asks for no redraw.
      case CURSOR_UP:
        s_cpCursorPosition = CURSOR_ILLEGAL;
        s_bCursorPressed = FALSE;
        return;
      default:
        s_cpCursorPosition = CURSOR_ILLEGAL;
        s_vClick(FALSE);
        break;
    }
  } else {
    s_vClick(FALSE);
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// The flag is read again under the lock, as another task may have changed it since s_vKey looked.
// The run-out dialog takes the key before the set-up if both are up.
static void s_vTimerKey(const MSG_KEY_CHANGE* pKey) {
  std::lock_guard<std::recursive_mutex> lock(s_timerLock);
  if (s_bTimerToConfirm) {
    s_vRunOutKey(pKey);
  } else {
    s_vSetupKey(pKey);
  }
}

static void s_vTimerFactoryReset() {
  H_DATABASE_bUpdateEverythingU32(FCID_STAW, 0, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  // Starts at 1 so that a fetch that leaves it untouched cannot pass for a stored 0. The countdown
  // in memory is reset only after the 0 has been read back.
  U32 u32Stored = 1;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_STAW, &u32Stored, &bValid, nullptr) || u32Stored != 0) return;
  std::lock_guard<std::recursive_mutex> lock(s_timerLock);
  s_vStopTimerWarning();
  s_u32TimerValue = 0;
  s_vSplitValue();
  s_u32TimerValueOld = 0;
  s_u32StartTimer = 0;
  s_u32ExceedTimer = 0;
}

// ---- Countdown drawing (view task's thread).

static void s_vHoldToRepeat() {
  const BOOLEAN bEditing = s_bCursorPressed && (s_cpCursorPosition == CURSOR_EAST || s_cpCursorPosition == CURSOR_WEST) &&
                           s_u8TimerHighlightItem <= ITEM_SECONDS && !s_bExitWarning;
  if (!bEditing) {
    // Letting go, leaving the value rows or raising the save question starts the count again, so
    // each new hold begins slowly.
    u8steps = 0;
    return;
  }
  ++u8steps;
  // The first three draws change nothing, so a short press gives just the single step made by the
  // key handler.
  if (u8steps < 4) return;
  U32 u32Limit = 0;
  U32* pField = s_pu32Field(s_u8TimerHighlightItem, &u32Limit);
  // The longer the hold, the bigger the step per draw: counts 4, 5 and 10 give 1, 2 and 3 units.
  // After 255 the counter wraps to 0 and the speed builds up again.
  const U32 u32Units = u8steps / 5u + 1;
  // The limit is tested for each unit, so a large step stops exactly at 0 or the maximum. The
  // editing test above has already limited the row to one with a field.
  for (U32 i = 0; i < u32Units; ++i) {
    if (s_cpCursorPosition == CURSOR_EAST && *pField < u32Limit) ++*pField;
    if (s_cpCursorPosition == CURSOR_WEST && *pField > 0) --*pField;
  }
  s_vJoinValue();
}

static void s_vPutNumber(BITMAP* pBitmap, COLOR color, POINT at, const FONT_DEF* pFont, U32 u32Value) {
  char ac[16];
  std::snprintf(ac, sizeof ac, "%u", static_cast<unsigned>(u32Value));
  char acWide[34];
  const char* pText = ac;
  // Unicode text is two bytes per character, high byte first, ended by two zero bytes: "12"
  // becomes 00 31 00 32 00 00.
  if (U_WSTRING_bIsUnicodeLanguage()) {
    size_t n = 0;
    for (const char* p = ac; *p != '\0'; ++p) {
      acWide[n++] = 0;
      acWide[n++] = *p;
    }
    acWide[n++] = 0;
    acWide[n] = 0;
    pText = acWide;
  }
  G_STRING_vPut(pBitmap, color, &at, pFont, pText);
}

static U32 s_u32NumberWidth(const FONT_DEF* pFont, U32 u32Value) {
  char ac[16];
  std::snprintf(ac, sizeof ac, "%u", static_cast<unsigned>(u32Value));
  return G_STRING_u32GetWidth(pFont, ac);
}

static void T_ALARM_vDrawTimer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  std::lock_guard<std::recursive_mutex> lock(s_timerLock);
  if (!s_bTimerDisplayed) return;
  // The repeat advances once per draw, so its speed follows the redraw rate. It must run before
  // the values are copied for drawing, or the screen would lag one step behind.
  s_vHoldToRepeat();
  COLOR* const c = gCOLOR_pcolColorTable;
  // Places the box midway between the origin and 390: an origin of 0 gives 195, and an origin of
  // 100 gives 100 + 290 / 2 = 245.
  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin()) + (390 - static_cast<S32>(T_INFO_u32XOrigin())) / 2;
  const POINT box = {x0, 170};
  G_BOX_vDraw(pBitmap, c[32], &box, 410, 310);
  const POINT body = {x0 + 1, 171};
  G_BOX_vDrawFilled(pBitmap, c[237], &body, 408, 308);
  const POINT title = {x0 + 1, 440};
  G_BOX_vDrawFilled(pBitmap, c[238], &title, 408, 38);
  POINT a = {x0 + 1, 477}, b = {x0 + 408, 477};
  G_LINE_vDraw(pBitmap, c[239], &a, &b);
  a = {x0 + 1, 440};
  b = {x0 + 408, 440};
  G_LINE_vDraw(pBitmap, c[236], &a, &b);
  POINT titleText = {x0 + 12, 452};
  G_STRING_vPut(pBitmap, c[35], &titleText, s_pBoldFont(), s_pcText(Timer_Setup));
  static constexpr S32 kSeparators[] = {386, 332, 278, 224};
  for (S32 y : kSeparators) {
    a = {x0 + 1, y};
    b = {x0 + 408, y};
    G_LINE_vDraw(pBitmap, c[236], &a, &b);
  }
  const MENU_TEXT aLabels[ITEM_NUM_OF_ITEMS] = {Mid_hr, Mid_min, Mid_sec, Start, Save};
  const U32 aValues[3] = {s_u32TimerValueHours, s_u32TimerValueMinutes, s_u32TimerValueSeconds};
  // Must match the limits in s_pu32Field, or the arrows would offer steps that the keys refuse.
  static constexpr U32 kLimits[3] = {23, 59, 59};
  for (int row = 0; row < ITEM_NUM_OF_ITEMS; ++row) {
    const S32 base = 386 - 54 * row;  // top edge of the row; rows are 54 px, y up
    const S32 bottom = base - 54;
    POINT label = {x0 + 12, bottom + 20};
    G_STRING_vPut(pBitmap, c[35], &label, s_pRegularFont(), s_pcText(aLabels[row]));
    if (row <= ITEM_SECONDS) {
      const U32 u32Width = s_u32NumberWidth(s_pBoldFont(), aValues[row]);
      if (row == s_u8TimerHighlightItem) {
        // Centres the number on x0 + 205: a width of 30 starts it at x0 + 190, with the arrows at
        // x0 + 230 and x0 + 170. An arrow is left out where the value can go no further.
        const S32 mid = x0 + 205 - static_cast<S32>(u32Width) / 2;
        s_vPutNumber(pBitmap, c[35], {mid, bottom + 20}, s_pBoldFont(), aValues[row]);
        POINT arrow = {mid + static_cast<S32>(u32Width) + 10, bottom + 20};
        if (aValues[row] < kLimits[row]) G_STRING_vPut(pBitmap, c[35], &arrow, s_pBoldFont(), ">");
        arrow = {mid - 20, bottom + 20};
        if (aValues[row] > 0) G_STRING_vPut(pBitmap, c[35], &arrow, s_pBoldFont(), "<");
      } else {
        // Rows without the highlight are right-aligned, each number ending at x0 + 398 whatever
        // its width.
        s_vPutNumber(pBitmap, c[241], {x0 + 398 - static_cast<S32>(u32Width), bottom + 20}, s_pBoldFont(),
                     aValues[row]);
      }
    }
    if (row == s_u8TimerHighlightItem) {
      // Three nested boxes of 408 x 54, 406 x 52 and 404 x 50 make a thick frame.
      for (S32 k = 0; k < 3; ++k) {
        const POINT frame = {x0 + 1 + k, bottom + k};
        G_BOX_vDraw(pBitmap, c[241], &frame, static_cast<U32>(408 - 2 * k), static_cast<U32>(54 - 2 * k));
      }
      if (row >= ITEM_SAVE_AND_START) {
        POINT arrow = {x0 + 385, bottom + 20};
        G_STRING_vPut(pBitmap, c[35], &arrow, s_pBoldFont(), ">");
      }
    }
  }
  // Drawn last so that it lies over the rows. No on the left and Yes on the right match West and
  // East in the set-up keys.
  if (s_bExitWarning) {
    U_DIALOG_vDrawDialogWithConfirm(pBitmap, s_pcText(Confirm), s_pcText(Save_Changes), s_pRegularFont(), s_pcText(No),
                                    s_pcText(Yes), JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE, TRUE, FALSE, 0);
  }
}

// Reads none of the countdown's state, so it takes no lock. Clear on the left and Repeat on the
// right must stay in step with West and East in s_vRunOutKey.
static void T_ALARM_vDrawTimerWarning(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  U_DIALOG_vDrawDialogWithConfirm(pBitmap, s_pcText(Confirm), s_pcText(Timer_Alarm), s_pRegularFont(),
                                  s_pcText(Clear), s_pcText(Repeat), JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE,
                                  TRUE, FALSE, 0);
}

// ---- The task.

static void s_vFactoryReset() {
  s_vTimerFactoryReset();
  static const FOURCHARID kDepth[] = {FCID_SDA1, FCID_SDA2};
  for (FOURCHARID id : kDepth) H_DATABASE_bUpdateEverythingFloat(id, 0.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_SATP, -41.0f, P_NORMAL, D_TEMPERATURE, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_SWTP, 0.0f, P_NORMAL, D_TEMPERATURE, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_SAI1, 0.0f, P_NORMAL, D_PERCENT, nullptr, DB_NEVER_STALE);
  static const FOURCHARID kCounts[] = {FCID_SAI2, FCID_SAI4, FCID_SAI5, FCID_SAI6, FCID_SAI7,
                                       FCID_SAI8, FCID_SAI9, FCID_SAIA, FCID_SAIC};
  for (FOURCHARID id : kCounts) {
    H_DATABASE_bUpdateEverythingU32(id, 0, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  }
}

static void s_vDrainMailbox() {
  // Empties the mailbox on each wake-up, as several messages may have arrived by then.
  while (void* pvMsg = L_MBOX_Receive(M_ALARM)) {
    const CMD_ID cmd = static_cast<GENERIC_MESSAGE*>(pvMsg)->Cmd;
    if (cmd == CMD_ID_SHUTDOWN && bTaskRunning) {
      s_vShutdown();
    } else if (cmd == CMD_ID_RESET_POS) {
      s_vFactoryReset();
    } else if (bTaskRunning && (cmd == CMD_ID_SET_ALARM || cmd == CMD_ID_SET_EXT_ALARM)) {
      s_vSetAlarm(static_cast<ALARM_SET_MESSAGE*>(pvMsg));
      // Skips the release at the end of the loop; releasing here would leave the list with a
      // pointer to freed memory, or free a refused message twice.
      continue;  // the list owns it now, or it was released
    } else if (bTaskRunning && cmd == CMD_ID_CLEAR_ALARM) {
      s_vClearAlarm(static_cast<ALARM_CLEAR_MESSAGE*>(pvMsg));
    } else if (bTaskRunning && cmd == CMD_ID_KEY_CHANGE) {
      s_vKey(static_cast<MSG_KEY_CHANGE*>(pvMsg));
    }
    H_MEMORY_vDumpMail(pvMsg);
  }
}

void T_ALARM_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  L_MBOX_DefineSema(M_ALARM, SEMA_MBOX_ALARM);
  // TRUE means the entry was already there, which is treated as a second alarm task and leads to a
  // reset. Once the entry exists other tasks can post; their messages wait in the mailbox until
  // the loop below starts.
  if (H_DATABASE_bUpdateEverythingU32(FCID_TALR, M_ALARM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Alarm Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  H_DATABASE_bUpdateEverythingU32(FCID_HACH, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  U32 u32Tone = 0;
  BOOLEAN bValid = FALSE;
  // Blocks until the tone task has published its mailbox, because s_vPlayTone sends to it without
  // any further check.
  H_DATABASE_vWaitForItem(FCID_TTON);
  H_DATABASE_bFetchU32(FCID_TTON, &u32Tone, &bValid, nullptr);
  s_ToneMailbox = static_cast<MBOX>(u32Tone);
  U_MENU_bRegisterMainActionMenu(Timer_Setup, Alarms, MENU_ALARM_TIMER_SETUP, T_ALARM_vInitTimer, FALSE, M_BASIC);
  U_MENU_bRegisterMainActionMenu(Start_Timer, Alarms, MENU_ALARM_TIMER_START, T_ALARM_vStartTimer, FALSE, M_BASIC);
  s_pReminderToneTimer = L_TIMER_Allocate();
  if (s_pReminderToneTimer == nullptr) {
    ERROR_error(__FILE__, __LINE__, "Unable to allocate an Alarm Timer");
    U_RESET_vReset(FALSE, FALSE);
  }
  L_SEMA_SetPending(SEMA_CLEAR_ALARMS);
  {
    std::lock_guard<std::recursive_mutex> lock(s_timerLock);
    U32 u32Stored = 0;
    // A missing entry counts as 0, which T_ALARM_vStartTimer refuses to start.
    if (!H_DATABASE_bFetchU32(FCID_STAW, &u32Stored, &bValid, nullptr)) u32Stored = 0;
    s_u32TimerValue = u32Stored;
    s_vSplitValue();
  }
  bTaskRunning = TRUE;
  static constexpr SEMA kWaitList[] = {SEMA_MBOX_ALARM, SEMA_TIMER_ALARM, SEMA_CLEAR_ALARMS, 0};
  for (;;) {
    switch (L_SEMA_WaitMultiple(kWaitList)) {
      case SEMA_MBOX_ALARM: s_vDrainMailbox(); break;
      case SEMA_TIMER_ALARM:
        // A reminder signalled around shutdown is ignored.
        if (bTaskRunning) s_vReminderDue();
        break;
      case SEMA_CLEAR_ALARMS: s_vClearAll(); break;
      default:
        ERROR_error(__FILE__, __LINE__, "Invalid event");
        U_RESET_vReset(FALSE, FALSE);
    }
  }
}
