// Key task (task 8): owns the keypad. Every 25 ms while a key is down or a change waits it
// polls the keypad driver (idle, it sleeps until the device reports a change) and gives each
// key event to exactly one client, the head of that key's client list (ordered by key usage,
// highest first, the newest first among equals); it times a held POWER key and runs the
// orderly shutdown, carries out the power-off or reset other tasks ask for, offers
// "Restore Defaults" and hosts the store demo's hooks. Only this task's thread touches the
// client lists and the power-hold state; registrations arrive as messages, so no lock
// guards them. The shutdown notice's draw callback runs on the view task's thread.
#include "ui/t_keyboard.h"

#include <atomic>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "drivers/dd_keyboard.h"
#include "drivers/h_keyboard.h"
#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/h_shutdown.h"
#include "system/layer_id.h"
#include "system/lm_log.h"
#include "system/menu_priority.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "system/u_shutdown.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_timer.h"
#include "ui/t_keyboard_pos.h"
#include "ui/u_dialog.h"
#include "screen/u_keyboard.h"
#include "ui/u_menu.h"
#include "util/u_wstring.h"

namespace {

constexpr TICKS kPollFirst = 10;        // ms to the first poll
constexpr TICKS kPollPeriod = 25;       // ms between polls
constexpr TICKS kFirstNotice = 1000;    // ms of POWER held before "Shutdown in 2 seconds"
constexpr TICKS kSecondNotice = 2000;   // ... before "Shutdown in 1 seconds"
constexpr TICKS kPowerOff = 3000;       // ... before the power-down sequence
constexpr TICKS kDisplayAckWait = 500;  // ms for the display task's acknowledgement
constexpr int kReleaseChecks = 20;      // POWER release checks after the shutdown ...
constexpr TICKS kReleaseCheckGap = 250;  // ... one every 250 ms: at most 5 s
constexpr U32 kBacklightIce = 7;        // SBAK restored in ice mode
constexpr U32 kBacklightNormal = 10;    // SBAK restored otherwise
constexpr size_t kShutdownTextSize = 100;

}  // namespace

// A key's bit and list head, by HKEY_ID.
typedef struct tag_KEY_CROSS_REFERENCE {
  HKEY_ID hKey;
  U32 KeyName;
  KEY_USER** pListHead;
} KEY_CROSS_REFERENCE;

static KEY_USER* s_pKeyPower = nullptr;
static KEY_USER* s_pKeyMenu = nullptr;
static KEY_USER* s_pKeyExit = nullptr;
static KEY_USER* s_pKeyView = nullptr;
static KEY_USER* s_pKeyCursor = nullptr;
// The heads the driver was last configured with (POWER is never configured).
static KEY_USER* s_pKeyMenuOld = nullptr;
static KEY_USER* s_pKeyViewOld = nullptr;
static KEY_USER* s_pKeyExitOld = nullptr;
static KEY_USER* s_pKeyCursorOld = nullptr;

static const KEY_CROSS_REFERENCE s_aKeyCrossReference[HKEY_NUM_KEYS] = {
    {HKEY_POWER, KEY_BIT_POWER, &s_pKeyPower}, {HKEY_MENU, KEY_BIT_MENU, &s_pKeyMenu},
    {HKEY_EXIT, KEY_BIT_EXIT, &s_pKeyExit},    {HKEY_VIEW, KEY_BIT_VIEW, &s_pKeyView},
    {HKEY_CURSOR, KEY_BIT_CURSOR, &s_pKeyCursor},
};

// Power-hold state. s_shutdown_message is written here before semaphore 104 is signalled
// and read by the draw callback on the view task's thread.
static TICKS power_down_timer = 0;
static U32 keypress_time = 0;
static volatile SHUTDOWN_MESSAGE s_shutdown_message = FIRST_SHUTDOWN_MESSAGE;
static char s_byteShutdownMessageBuffer[kShutdownTextSize];

static TIMER_INFO* s_pPollTimer = nullptr;
static BOOLEAN s_bPolling = FALSE;  // the poll timer runs
// Set by T_KEYBOARD_vStopKeys (any thread): no key event is routed any more.
static std::atomic<bool> s_bKeysStopped{false};

// The display task's shutdown record: held by this task, never allocated, so a late
// acknowledgement finds it still there.
static MSG_SHUTDOWN s_displayShutdown;

static TICKS s_ticksNow() { return static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks()); }

static const KEY_CROSS_REFERENCE* s_pCrossReferenceOfBit(U32 u32Bit) {
  for (const KEY_CROSS_REFERENCE& x : s_aKeyCrossReference)
    if (x.KeyName == u32Bit) return &x;
  return nullptr;
}

// ---- Client lists -------------------------------------------------------------------------

// Before the first record whose usage is less than or equal to the new one's: the newest of
// equal usages stands first.
static void T_KEYBOARD_bInsertKey(KEY_USER** ppHead, KEY_USER* pNew) {
  KEY_USER** ppLink = ppHead;
  while (*ppLink != nullptr && static_cast<U32>((*ppLink)->usage) > static_cast<U32>(pNew->usage))
    ppLink = &(*ppLink)->next;
  pNew->next = *ppLink;
  *ppLink = pNew;
}

static KEY_USER* T_KEYBOARD_pkey_userInitEntry(U32 u32Bit, const MSG_REGISTER_FOR_KEYS* pMsg) {
  auto* pUser = static_cast<KEY_USER*>(H_MEMORY_pvMalloc(sizeof(KEY_USER)));
  pUser->key_ID = u32Bit;
  pUser->usage = pMsg->usage;
  pUser->state = pMsg->state;
  pUser->cursor_mode = pMsg->cursor_mode;
  pUser->repeat = pMsg->repeat;
  pUser->accelerate = pMsg->accelerate;
  pUser->mailbox = pMsg->mailbox;
  pUser->flag = pMsg->flag;
  pUser->next = nullptr;
  return pUser;
}

// Removes the first record of the mailbox from the list, if any.
static void T_KEYBOARD_vDeleteKey(KEY_USER** ppHead, MBOX mailbox) {
  for (KEY_USER** ppLink = ppHead; *ppLink != nullptr; ppLink = &(*ppLink)->next) {
    if ((*ppLink)->mailbox != mailbox) continue;
    KEY_USER* pGone = *ppLink;
    *ppLink = pGone->next;
    H_MEMORY_vFree(pGone);
    return;
  }
}

// Hands the driver the repeat settings of each key whose list head changed.
static void T_KEYBOARD_vReConfigure() {
  struct {
    HKEY_ID hKey;
    KEY_USER* pHead;
    KEY_USER** ppOld;
  } const aKeys[] = {
      {HKEY_MENU, s_pKeyMenu, &s_pKeyMenuOld},
      {HKEY_VIEW, s_pKeyView, &s_pKeyViewOld},
      {HKEY_EXIT, s_pKeyExit, &s_pKeyExitOld},
      {HKEY_CURSOR, s_pKeyCursor, &s_pKeyCursorOld},
  };
  for (const auto& k : aKeys) {
    if (k.pHead == *k.ppOld) continue;
    *k.ppOld = k.pHead;
    if (k.pHead != nullptr) {
      H_KEYBOARD_vSetupKey(k.hKey, k.pHead->repeat, k.pHead->accelerate, k.pHead->cursor_mode);
    } else {
      H_KEYBOARD_vSetupKey(k.hKey, FALSE, FALSE, CURSOR_4);
    }
  }
}

static void s_vInsertFor(U32 u32Bit, MSG_REGISTER_FOR_KEYS* pMsg) {
  const KEY_CROSS_REFERENCE* pX = s_pCrossReferenceOfBit(u32Bit);
  T_KEYBOARD_bInsertKey(pX->pListHead, T_KEYBOARD_pkey_userInitEntry(u32Bit, pMsg));
  pMsg->pass = TRUE;
}

// POWER is registered only by a mask of exactly 0x1; other masks register the other keys.
static void T_KEYBOARD_vRegisterKey(MSG_REGISTER_FOR_KEYS* pMsg) {
  if (pMsg->keys == KEY_BIT_POWER) {
    s_vInsertFor(KEY_BIT_POWER, pMsg);
  } else {
    for (U32 u32Bit : {KEY_BIT_MENU, KEY_BIT_VIEW, KEY_BIT_EXIT, KEY_BIT_CURSOR})
      if ((pMsg->keys & u32Bit) != 0) s_vInsertFor(u32Bit, pMsg);
  }
  T_KEYBOARD_vReConfigure();
}

// Unlike registration, POWER is removed whenever bit 0x1 is set.
static void T_KEYBOARD_vUnRegisterKey(const MSG_UNREGISTER_FOR_KEYS* pMsg) {
  for (U32 u32Bit : {KEY_BIT_POWER, KEY_BIT_VIEW, KEY_BIT_MENU, KEY_BIT_EXIT, KEY_BIT_CURSOR})
    if ((pMsg->keys & u32Bit) != 0) T_KEYBOARD_vDeleteKey(s_pCrossReferenceOfBit(u32Bit)->pListHead, pMsg->mailbox);
  T_KEYBOARD_vReConfigure();
}

// ---- Key events ---------------------------------------------------------------------------

static void T_KEYBOARD_vSendKeyMail(const KEY_USER* pHead, KEY_STATE state, U32 u32Count, CURSOR_POSITION cursor) {
  auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
  pMsg->Header.Cmd = CMD_ID_KEY_CHANGE;
  pMsg->key = pHead->key_ID;
  pMsg->state = state;
  pMsg->count = u32Count;
  pMsg->cursor = cursor;
  pMsg->flag = pHead->flag;
  if (L_MBOX_Send(pHead->mailbox, pMsg, EXTREMELY_HIGH_PRIORITY, 0) != 0) H_MEMORY_vFree(pMsg);
}

static BOOLEAN s_bWants(KEY_STATE wanted, KEY_STATE event) {
  if (event == KEY_UP) return wanted == KEY_UP || wanted == KEY_CHANGE;
  if (event == KEY_DOWN) return wanted == KEY_DOWN || wanted == KEY_CHANGE;
  return FALSE;
}

// The event goes to the head of the key's list only; a head that did not ask for this kind
// of event drops it, it is never offered to the next client.
static void s_vRouteEvent(U32 hKey, KEY_STATE state, U32 u32Count, CURSOR_POSITION cursor) {
  if (hKey >= HKEY_NUM_KEYS || s_bKeysStopped.load()) return;
  if (hKey == HKEY_POWER) {
    if (state == KEY_DOWN) power_down_timer = s_ticksNow();
    if (state == KEY_UP && U_VIEW_bUnRegisterLayer(SHUTDOWN_LAYER)) L_SEMA_Signal(SEMA_VIEW_UPDATE);
  }
  const KEY_USER* pHead = *s_aKeyCrossReference[hKey].pListHead;
  if (pHead == nullptr) {
    if (state == KEY_DOWN) L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  if (s_bWants(pHead->state, state)) T_KEYBOARD_vSendKeyMail(pHead, state, u32Count, cursor);
}

// ---- Shutdown -----------------------------------------------------------------------------

static void T_KEYBOARD_vShutdown(SHUTDOWN_TYPE type) {
  static constexpr FOURCHARID s_aNoKill[] = {FCID_TDSP, FCID_TKBD, FCID_TSND, 0};
  U_SHUTDOWN_vShutdown(s_aNoKill);
  U32 u32Display = 0;
  if (H_DATABASE_bFetchU32(FCID_TDSP, &u32Display, nullptr, nullptr)) {
    std::memset(&s_displayShutdown, 0, sizeof s_displayShutdown);
    s_displayShutdown.Cmd = CMD_ID_SHUTDOWN;
    L_MBOX_SendWaitTicks(static_cast<MBOX>(u32Display), &s_displayShutdown, SHUTDOWN_PRIORITY, SEMA_SHUTDOWN_KEYB,
                         kDisplayAckWait);
  }
  if (type == RESET) U_RESET_vReset(TRUE, FALSE);
  for (int i = 0; i < kReleaseChecks && H_KEYBOARD_bIsPowerPressed(); ++i) L_CLOCK_Sleep(kReleaseCheckGap);
  H_SHUTDOWN_vShutdown();
}

static void T_KEYBOARD_vHandleShutdown() { T_KEYBOARD_vShutdown(POWER_DOWN); }

static void s_vInitiateShutdown(const MSG_INITIATE_SHUTDOWN* pMsg) {
  if (pMsg->bPowerOff && !pMsg->bReset) T_KEYBOARD_vShutdown(POWER_DOWN);
  if (pMsg->bReset && !pMsg->bPowerOff) T_KEYBOARD_vShutdown(RESET);
}

// The view task composes frames only when asked, so the notice's arrival (and, on the
// release, its removal) asks for one.
static void s_vShowShutdownLayer() {
  if (U_VIEW_bRegisterLayer(T_KEYBOARD_vDrawShutdownMessage, SHUTDOWN_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                            nullptr, nullptr))
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// POWER held: notices at 1 s and 2 s, the power-down sequence at 3 s.
static void T_KEYBOARD_vProcessPowerDown() {
  if (!H_KEYBOARD_bIsDown(HKEY_POWER)) return;
  const TICKS held = s_ticksNow() - power_down_timer;
  if (held < kFirstNotice) {
    keypress_time = 0;
  } else if (keypress_time == 0) {
    keypress_time = 1;
    s_shutdown_message = FIRST_SHUTDOWN_MESSAGE;
    s_vShowShutdownLayer();
  } else if (held >= kSecondNotice && keypress_time == 1) {
    keypress_time = 2;
    s_shutdown_message = SECOND_SHUTDOWN_MESSAGE;
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
  } else if (held >= kPowerOff && keypress_time == 2) {
    s_shutdown_message = LAST_SHUTDOWN_MESSAGE;
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    T_KEYBOARD_vHandleShutdown();
  }
}

static void T_KEYBOARD_vPollKeys() {
  if (H_KEYBOARD_bProcessKeys()) {
    T_KEYBOARD_vPOSKeyPress();
    U32 hKey = 0;
    KEY_STATE state = KEY_UP;
    U32 u32Count = 0;
    CURSOR_POSITION cursor = CURSOR_UP;
    while (H_KEYBOARD_bFetchKeyEvent(&hKey, &state, &u32Count, &cursor)) s_vRouteEvent(hKey, state, u32Count, cursor);
  }
  T_KEYBOARD_vProcessPowerDown();
}

// The keypad's reader thread queued a change: a poll takes it at once.
static void s_vKeypadChanged() { L_SEMA_Signal(SEMA_TIMER_KEYB); }

// One poll, then the poll timer paced to the keys: it runs every 25 ms while a key is down
// (repeats, the POWER hold) or a change waits, and stops once every key is up with nothing
// queued; the reader thread's next change wakes the task (s_vKeypadChanged). A change that
// comes between the idle check and the stop leaves the semaphore pending, so it is polled.
static void s_vPollPaced() {
  T_KEYBOARD_vPollKeys();
  const BOOLEAN bIdle = H_KEYBOARD_bIdle();
  if (bIdle && s_bPolling) {
    L_TIMER_Stop(s_pPollTimer);
    s_bPolling = FALSE;
  } else if (!bIdle && !s_bPolling) {
    s_pPollTimer = L_TIMER_Start(s_pPollTimer, kPollPeriod, kPollPeriod, SEMA_TIMER_KEYB);
    s_bPolling = s_pPollTimer != nullptr;
  }
}

// ---- Shutdown notice ----------------------------------------------------------------------

// "Shutdown in {#} seconds" with the count in place of the braces (8-bit texts) or of the
// bracketed '#' (wide texts), or "Shutting Down...", into the 100-byte buffer.
static void s_vBuildShutdownText(char* pcOut) {
  std::memset(pcOut, 0, kShutdownTextSize);
  const LANGUAGE language = nCurrentLanguage();
  const BOOLEAN bWide = language >= FIRST_UNICODE_LANGUAGE;
  const SHUTDOWN_MESSAGE stage = s_shutdown_message;
  if (stage == LAST_SHUTDOWN_MESSAGE) {
    U_WSTRING_vw_strncpy(pcOut, Shutting_Down[language], kShutdownTextSize - 2, bWide);
    return;
  }
  const char* const pcCount = stage == FIRST_SHUTDOWN_MESSAGE ? "2" : "1";
  const char* pcTemplate = Shutdown_in_seconds[language];
  if (bWide) {
    char acWide[4 * kShutdownTextSize] = {};
    U_WSTRING_vReplaceCrossHatchWithNString(pcTemplate, acWide, &pcCount, 1, FALSE, TRUE);
    U_WSTRING_vw_strncpy(pcOut, acWide, kShutdownTextSize - 2, TRUE);
    return;
  }
  size_t n = 0;
  for (const char* p = pcTemplate; *p != '\0' && n < kShutdownTextSize - 1; ++p) {
    if (*p != '{') {
      pcOut[n++] = *p;
      continue;
    }
    pcOut[n++] = *pcCount;
    while (*p != '\0' && *p != '}') ++p;
    if (*p == '\0') break;
  }
}

const char* T_KEYBOARD_pcShutdownMessageText(void) {
  s_vBuildShutdownText(s_byteShutdownMessageBuffer);
  return s_byteShutdownMessageBuffer;
}

void T_KEYBOARD_vDrawShutdownMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  s_vBuildShutdownText(s_byteShutdownMessageBuffer);
  const FONT_DEF* pFont = nCurrentLanguage() >= FIRST_UNICODE_LANGUAGE ? arialuni_size17_font_def_ptr
                                                                       : myriad_pro_bold_size17_font_def_ptr;
  U_DIALOG_vDrawDialog(pBitmap, s_byteShutdownMessageBuffer, pFont, nullptr, nullptr, JUSTIFICATION_CENTER,
                       JUSTIFICATION_CENTER);
}

// ---- Defaults and system start ------------------------------------------------------------

void T_KEYBOARD_vSendResetMessages(void) {
  MULTI_FETCH_CONTROL_STRUCTURE control{};
  control.cMatch = 'T';
  while (H_DATABASE_bFetchNextBeginningWith(&control)) {
    if (control.data.u32Val == M_KEYB) continue;
    auto* pMsg = static_cast<MSG_POS_RESET*>(H_MEMORY_pvCalloc(1, sizeof(MSG_POS_RESET)));
    pMsg->Cmd = CMD_ID_RESET_POS;
    // an item whose value is no mailbox takes nothing
    if (L_MBOX_Send(static_cast<MBOX>(control.data.u32Val), pMsg, NORMAL_PRIORITY, 0) != 0) H_MEMORY_vFree(pMsg);
  }
}

static BOOLEAN s_bIceMode() {
  BOOLEAN bIce = FALSE;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, &bValid, nullptr) && bIce;
}

const KEY_USER* T_KEYBOARD_psKeyClients(U32 u32KeyBit) {
  for (const auto& ref : s_aKeyCrossReference)
    if (ref.KeyName == u32KeyBit) return *ref.pListHead;
  return nullptr;
}

void T_KEYBOARD_vRestoreFactoryDefaults(void) {
  H_DATABASE_bUpdateValueBoolean(FCID_SDBV, TRUE, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_SBAK, s_bIceMode() ? kBacklightIce : kBacklightNormal, P_NORMAL);
  T_KEYBOARD_vSendResetMessages();
  H_DATABASE_bUpdateValueBoolean(FCID_SRDF, TRUE, P_NORMAL);
  H_DATABASE_bUpdateValueBoolean(FCID_SCDW, FALSE, P_NORMAL);
  H_DATABASE_bUpdateValueBoolean(FCID_SCIW, FALSE, P_NORMAL);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

static void T_KEYBOARD_vHandleSystemStart() {
  U_MENU_bRegisterMainActionMenu(Restore_Defaults, Setup, MENU_RESTORE_FACTORY_DEFAULTS,
                                 T_KEYBOARD_vRestoreFactoryDefaults, TRUE, M_BASIC);
  H_DATABASE_bRegisterForDataWithConditions(FCID_CCST, M_KEYB, TRUE, FALSE, FALSE);
  U32 u32State = 0;
  if (H_DATABASE_bFetchU32(FCID_CCST, &u32State, nullptr, nullptr) && u32State == STATE_POINT_OF_SALE)
    T_KEYBOARD_vPOSSystemStart();
}

static void s_vNewData(const MESSAGE_NEW_DATA* pMsg) {
  const FOURCHARID id = pMsg->FourCharId;
  if (id == FCID_SMDL) {
    T_KEYBOARD_vSendResetMessages();
  } else if (id == FCID_CCST || id == FCID_SDBV || id == FCID_CSD0 || id == FCID_CSD1) {
    T_KEYBOARD_vPOSHandleNewData(pMsg);
  }
}

static void s_vDrainMailbox() {
  while (void* pvMsg = L_MBOX_Receive(M_KEYB)) {
    switch (static_cast<GENERIC_MESSAGE*>(pvMsg)->Cmd) {
      case CMD_ID_SHUTDOWN: T_KEYBOARD_vHandleShutdown(); break;
      case CMD_ID_NEW_DATA: s_vNewData(static_cast<MESSAGE_NEW_DATA*>(pvMsg)); break;
      case CMD_ID_REGISTER_FOR_KEYS: T_KEYBOARD_vRegisterKey(static_cast<MSG_REGISTER_FOR_KEYS*>(pvMsg)); break;
      case CMD_ID_UNREGISTER_FOR_KEYS: T_KEYBOARD_vUnRegisterKey(static_cast<MSG_UNREGISTER_FOR_KEYS*>(pvMsg)); break;
      case CMD_ID_KEY_CHANGE: T_KEYBOARD_vHandleKeys(static_cast<MSG_KEY_CHANGE*>(pvMsg)); break;
      case CMD_ID_INITIATE_SHUTDOWN: s_vInitiateShutdown(static_cast<MSG_INITIATE_SHUTDOWN*>(pvMsg)); break;
      case CMD_ID_RUN_SYSTEM: T_KEYBOARD_vHandleSystemStart(); break;
      default: break;
    }
    H_MEMORY_vDumpMail(pvMsg);
  }
}

// ---- Task body ----------------------------------------------------------------------------

// The task starts as at load: no client of any key (the records of an earlier run go back),
// the driver configured for none, no POWER hold, routing on.
static void s_vResetClients() {
  for (const KEY_CROSS_REFERENCE& x : s_aKeyCrossReference) {
    while (KEY_USER* pUser = *x.pListHead) {
      *x.pListHead = pUser->next;
      H_MEMORY_vFree(pUser);
    }
  }
  s_pKeyMenuOld = s_pKeyViewOld = s_pKeyExitOld = s_pKeyCursorOld = nullptr;
  keypress_time = 0;
  s_shutdown_message = FIRST_SHUTDOWN_MESSAGE;
  s_pPollTimer = nullptr;  // one of an earlier run went back with its task
  s_bPolling = FALSE;
  s_bKeysStopped.store(false);
}

static void T_KEYBOARD_vInit() {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_KEYBOARD_vMain", static_cast<long>(syscall(SYS_gettid)));
  if (H_DATABASE_bUpdateEverythingU32(FCID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Keyboard Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  H_DATABASE_bRegisterForDataWithConditions(FCID_SMDL, M_KEYB, TRUE, FALSE, FALSE);
  s_vResetClients();
  T_KEYBOARD_vPOSInit();
  DD_KEYBOARD_vSetChangeHook(s_vKeypadChanged);
  H_KEYBOARD_vInit();
  // A POWER key already held when the task starts is timed from now, not from the clock's
  // start, so that it does not reach the power-off stage at the first poll.
  power_down_timer = s_ticksNow();
  H_DATABASE_bUpdateValueBoolean(FCID_CKCK, TRUE, P_NORMAL);
  s_pPollTimer = L_TIMER_Start(L_TIMER_Allocate(), kPollFirst, kPollPeriod, SEMA_TIMER_KEYB);
  s_bPolling = s_pPollTimer != nullptr;
  H_DATABASE_bUpdateValueBoolean(FCID_CDSM, FALSE, P_NORMAL);
}

void T_KEYBOARD_vMain(void) {
  T_KEYBOARD_vInit();
  static constexpr SEMA s_aWaitList[] = {SEMA_MBOX_KEYB, SEMA_TIMER_KEYB, SEMA_TIMER_POS, SEMA_SERIAL_KEYBOARD_DISABLE,
                                         0};
  for (;;) {
    switch (L_SEMA_WaitMultiple(s_aWaitList)) {
      case SEMA_TIMER_KEYB: s_vPollPaced(); break;
      case SEMA_TIMER_POS: T_KEYBOARD_vPOSTimerStep(); break;
      case SEMA_MBOX_KEYB: s_vDrainMailbox(); break;
      default: break;  // 106: the store demo waits on it directly while a picture loads
    }
  }
}

void T_KEYBOARD_vStopKeys(void) { s_bKeysStopped.store(true); }
