// Start-up task (task 18): runs on its own thread from Main's start to the end of the process.
// Its initialisation starts the display, view, ADC, view-key, settings, key and menu tasks in
// a fixed order, shows the splash, completes the unit header, checks model, version and
// language, restores the factory defaults on first boot and chooses the first run state;
// Main waits for it. Its loop then starts the system (8 s timer, EXIT, or the start-up menu),
// broadcasts CMD_ID_RUN_SYSTEM, sweeps stale data-store items every 2 s, keeps the operating
// time, follows CCST and serves the keys of the system-status state. The draw callbacks of
// its screens run on the view task's thread and read the task's state through atomics.
#include "app/t_startup.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "app/app_main.h"
#include "app/t_startup_menus.h"
#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "nav/u_movinand.h"
#include "sonar/s_detect.h"
#include "system/data_types.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/h_nvram.h"
#include "system/lm_log.h"
#include "system/lm_options.h"
#include "system/model.h"
#include "system/system_state.h"
#include "system/t_nvram.h"
#include "system/u_reset.h"
#include "system/version.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/h_tick.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"
#include "tasklayer/l_timer.h"
#include "ui/t_info.h"
#include "ui/t_info_layer.h"
#include "ui/t_keyboard.h"
#include "ui/u_dialog.h"
#include "screen/u_keyboard.h"
#include "ui/u_menu_control.h"
#include "util/language.h"
#include "util/u_wstring.h"

namespace {

// ---- Constants.

constexpr U32 STARTUP_TIMER_MS = 8000;     // splash time before the system starts by itself
constexpr U32 MENU_IDLE_MS = 5000;         // the start-up menu closes after this idle time
constexpr U32 DBPOLL_MS = 2000;            // stale sweep and operating-time poll
constexpr U32 AGE_POLLS = 300;             // polls per operating-time step (10 minutes)
constexpr U32 AGE_STEP_SECONDS = 600;
constexpr U32 EXIT_EARLIEST_MS = 6000;     // EXIT outside normal run waits for this uptime...
constexpr U32 EXIT_MAX_WAIT_MS = 3000;     // ...but never longer than this
constexpr U32 DEFAULT_MODEL = 593;
constexpr U32 ICE_TRANSDUCER = 27;
constexpr U32 NO_SERIAL_NUMBER = 0xFFFFFFFFu;
constexpr U32 OWNER_TEXT_BYTES = 253;      // one more than the block: always terminated
constexpr U32 OWNER_LINE_BYTES = 241;      // 240 characters and the terminator
constexpr U32 OWNER_LINES = 4;
constexpr U32 BURN_IN_CAP_SECONDS = 359999;  // 99:59:59
constexpr U32 BURN_IN_TEXT_MAX = 55;
constexpr U32 ALL_KEYS = 0xFFFE;             // every key but POWER, for removals
constexpr U32 STARTUP_KEYS = 0xFBFE;         // every key but POWER
constexpr U64 NVR_WAIT_MS = 5000;            // TNVR: how long the settings task may take
constexpr U32 NVR_POLL_MS = 1;

// Unit-header items completed at initialisation: id, default (the domestic default equals
// it and is not read), naming message (none).
struct HeaderItem {
  FOURCHARID item;
  U32 defaultValue;
  U32 defaultValueDomestic;
  LANGUAGE_MESSAGE pName;
};
constexpr HeaderItem s_sMyItems[] = {
    {FCID_SMDL, DEFAULT_MODEL, DEFAULT_MODEL, nullptr},
    {FOURCHARID_MAKE("CREV"), 0, 0, nullptr},
    {FOURCHARID_MAKE("SEDB"), 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr},
    {FOURCHARID_MAKE("SEDU"), 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr},
    {FOURCHARID_MAKE("SEIB"), 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr},
    {FOURCHARID_MAKE("SEIU"), 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr},
    {FOURCHARID_MAKE("SENB"), 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr},
    {FCID_SENU, 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr},
    {FOURCHARID_MAKE("SETB"), 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr},
};
static_assert(sizeof s_sMyItems / sizeof s_sMyItems[0] == 9);

// Lines of the start-up menu; only the first three are shown and selectable.
struct StartupMenuLine {
  LANGUAGE_MESSAGE pString;
  BOOLEAN bIsNormalDefault;
  BOOLEAN bIsSimulatedDefault;
  SYSTEM_STATE state;
};
const StartupMenuLine s_structStartupMenu[4] = {
    {Normal, TRUE, FALSE, STATE_NORMAL_RUN},
    {Simulator, FALSE, TRUE, STATE_SIMULATION},
    {System_Status, FALSE, FALSE, STATE_DIAGNOSTIC},
    {PC_Connect, FALSE, FALSE, STATE_PC_CONNECT},
};
constexpr S32 MENU_LAST_LINE = 2;

// Views that VIEW and EXIT cycle through in the system-status state.
constexpr LAYER_ID layerSequence[2] = {DIAGNOSTIC_SELF_TEST, DIAGNOSTIC_ACCESSORY_CATALOG};

// Mailboxes told CMD_ID_RUN_SYSTEM at the system start, in sending order.
constexpr MBOX mboxTaskMailboxes[25] = {
    M_DISPLAY, M_KEYB, M_MENU, M_NVRAM, M_VIEWKEY, M_VIEW, M_COM1A, M_INLINETEST, M_TONE,
    M_INFO, M_ACCESSORY, M_SPEED, M_CHART, M_NAV, M_NMEA, M_ALARM, M_PCCOM, M_WTEMP,
    M_BATTERY, M_PING, M_PROCESS, M_HISTORY, M_SYSTIME_EDIT, M_MESSAGEBOX, M_BT_REMOTE,
};

// Cursor sequences of the system-status state that set and clear the super-user flag SMSU.
constexpr S32 s_aSuperUserOn[] = {CURSOR_NORTH, CURSOR_NORTH, CURSOR_SOUTH, CURSOR_SOUTH, CURSOR_EAST, CURSOR_WEST};
constexpr S32 s_aSuperUserOff[] = {CURSOR_SOUTH, CURSOR_SOUTH, CURSOR_NORTH, CURSOR_NORTH, CURSOR_WEST, CURSOR_EAST};
constexpr U32 SUPER_USER_PRESSES = sizeof s_aSuperUserOn / sizeof s_aSuperUserOn[0];
static_assert(SUPER_USER_PRESSES == sizeof s_aSuperUserOff / sizeof s_aSuperUserOff[0]);

// ---- State. Written on the start-up task's thread; the atomics are also read by the draw
// callbacks on the view task's thread.

std::atomic<U32> s_eState{STATE_NORMAL_RUN};       // the state the system starts in
std::atomic<BOOLEAN> s_bTransducerConnected{TRUE};
// What the detector answered at the start. A unit in burn-in counts its transducer as not
// connected, but the start-up menu warns only about one that really is missing.
std::atomic<BOOLEAN> s_bTransducerDetected{FALSE};
S32 s_s32TransducerConnectedTimer = 2000;           // ms until the no-transducer notice goes
std::atomic<time_t> s_tBurnInTimerStart{0};
TIMER_INFO* s_pTimer = nullptr;                     // start-up timer, later the 2 s poll
BOOLEAN s_bIceModel = FALSE;
U32 s_eDataBoxOption = 0;
std::atomic<BOOLEAN> s_bDisplayFullSplashScreen{TRUE};
std::atomic<BOOLEAN> s_bSystemStarted{FALSE};
BOOLEAN s_bInMenu = FALSE;
std::atomic<S32> s_s32MenuLine{0};
BOOLEAN s_bIceTranducerConnected = FALSE;
BOOLEAN s_bDiagnosticMode = FALSE;
BOOLEAN s_bInitialState = FALSE;
U32 u32AgeCountdown = AGE_POLLS;
U32 numSequence = 0;
BOOLEAN viewKeyDown = FALSE;
U32 s_u32SuperUserOn = 0;   // presses of the set sequence matched so far
U32 s_u32SuperUserOff = 0;  // presses of the clear sequence matched so far
BOOLEAN bShutdown = FALSE;
// A PC that takes the link before the system start (the PC-link task writes CCST 8) holds the
// start until it lets go (CCST back to start-up); the system then starts in the state chosen
// for it, so every task gets its start in the run it will serve.
BOOLEAN s_bHeldByPc = FALSE;
BOOLEAN s_bNoticeShown = FALSE;  // the no-transducer notice's layer is registered
BOOLEAN s_bNoticeHeld = FALSE;   // it was taken down while the PC holds the start
U32 s_u32StartedState = STATE_STARTUP;  // the run state the system started in
S32 s_s32OldDisplayPriority = -1;  // held back until the end of initialisation
S32 s_s32OldViewPriority = -1;

// The owner text; the lock keeps a draw from reading it half written.
std::mutex s_personalLock;
char s_personalString[OWNER_TEXT_BYTES];

// ---- Small helpers.

[[noreturn]] void s_vFatal(U32 u32Line, const char* pcText) {
  ERROR_error("t_startup", u32Line, pcText);
  U_RESET_vReset(FALSE, FALSE);
}

BOOLEAN s_bFetchU32(FOURCHARID id, U32* pu32Value) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(id, pu32Value, &bValid, nullptr);
}

// TRUE when the item exists and holds TRUE (its low byte).
BOOLEAN s_bIsTrue(FOURCHARID id) {
  U32 u32 = 0;
  return s_bFetchU32(id, &u32) && (u32 & 0xFF) != 0 ? TRUE : FALSE;
}

// TRUE when the item exists and holds FALSE.
BOOLEAN s_bIsFalse(FOURCHARID id) {
  U32 u32 = 0;
  return s_bFetchU32(id, &u32) && (u32 & 0xFF) == 0 ? TRUE : FALSE;
}

void s_vWriteNever(FOURCHARID id, U32 u32Value) {
  H_DATABASE_bUpdateEverythingU32(id, u32Value, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

void s_vClick(BOOLEAN bGood) { L_SEMA_Signal(bGood ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD); }

void s_vRedraw() { L_SEMA_Signal(SEMA_VIEW_UPDATE); }

// The settings task's mailbox, 0 when it has not published one.
MBOX s_mboxSettings() {
  U32 u32 = 0;
  return s_bFetchU32(FCID_TNVR, &u32) ? static_cast<MBOX>(u32) : 0;
}

// Posts a request naming one item to the settings task (when it is up).
void s_vSendToSettings(CMD_ID cmd, FOURCHARID id) {
  const MBOX mbox = s_mboxSettings();
  if (mbox == 0) return;
  auto* pMsg = static_cast<MSG_NVR_ID*>(H_MEMORY_pvCalloc(1, sizeof(MSG_NVR_ID)));
  pMsg->Header.Cmd = cmd;
  pMsg->id = id;
  L_MBOX_Send(mbox, pMsg, NORMAL_PRIORITY, 0);
}

// Starts a task at a raised priority (no scheduling effect here; the order of starts is what
// counts). TRUE when the task runs: a slot disabled on the command line or without a linked
// body is not started, and nobody must wait for it. With bHold the old priority is returned
// in *ps32Old and restored at the end of initialisation.
BOOLEAN T_STARTUP_vExecWithHighPriority(TASK task, S32* ps32Old = nullptr) {
  const S32 s32Old = L_TASK_GetPriority(task);
  L_TASK_SetPriority(task, 2);
  const BOOLEAN bStarted = !task_disabled[task - 1] && L_TASK_Start(task) == 0 ? TRUE : FALSE;
  usleep(100);
  if (ps32Old != nullptr) {
    *ps32Old = s32Old;
  } else {
    L_TASK_SetPriority(task, static_cast<PRIORITY>(s32Old));
  }
  return bStarted;
}

// Waits without limit until a task's mailbox item exists.
void s_vWaitForMailbox(FOURCHARID id) {
  H_DATABASE_vWaitForItem(id);
}

}  // namespace

// TNVR within 5 s; TRUE when it exists, is valid and is not 0. Looked at every millisecond:
// the settings task publishes it after loading, within a few milliseconds on most starts,
// and everything after the splash waits for it.
BOOLEAN T_STARTUP_mboxFetchMailbox(void) {
  const U64 qwDeadline = L_CLOCK_qwGetTimeInMillis() + NVR_WAIT_MS;
  for (;;) {
    U32 u32 = 0;
    BOOLEAN bValid = FALSE;
    if (H_DATABASE_bFetchU32(FCID_TNVR, &u32, &bValid, nullptr) && bValid && u32 != 0) return TRUE;
    if (L_CLOCK_qwGetTimeInMillis() >= qwDeadline) return FALSE;
    L_CLOCK_Sleep(NVR_POLL_MS);
  }
}

namespace {

// ---- Layers.

BOOLEAN s_bRegisterLayer(DRAW_FUNCTION* pfn, LAYER_ID layer, LAYER_ID whereUsed, FOURCHARID fcidControl,
                         BOOLEAN bDefault, LANGUAGE_MESSAGE pPlayback = nullptr, LANGUAGE_MESSAGE pSim = nullptr,
                         LANGUAGE_MESSAGE pPOS = nullptr) {
  return U_VIEW_bRegisterLayer(pfn, layer, whereUsed, 0, fcidControl, bDefault, pPlayback, pSim, pPOS);
}

void s_vRegisterTransducerNotice() {
  s_bRegisterLayer(T_STARTUP_vDrawTransducerNotDetected, TRANSDUCER_NOT_DETECTED_LAYER, USED_BY_ALL, 0, TRUE);
  s_bNoticeShown = TRUE;
}

void s_vRemoveTransducerNotice() {
  U_VIEW_bUnRegisterLayer(TRANSDUCER_NOT_DETECTED_LAYER);
  s_bNoticeShown = FALSE;
  s_vWriteNever(FCID_HACH, 0);
}

// ---- Initialisation.

// Step 10: completes the unit header and has the settings task store what was added.
void T_STARTUP_vNVRVirginSetup(BOOLEAN bWaitForSettings) {
  if (bWaitForSettings && !T_STARTUP_mboxFetchMailbox()) s_vFatal(__LINE__, "STARTUP: Where's tNVRAM");
  for (const HeaderItem& row : s_sMyItems) {
    U32 u32 = 0;
    if (s_bFetchU32(row.item, &u32)) {
      if (row.item != FCID_SMDL || u32 != 0) continue;
      H_DATABASE_bUpdateEverythingU32(row.item, row.defaultValue, P_NORMAL, D_UNKNOWN, row.pName, DB_NEVER_STALE);
    } else {
      DB_DATA_TYPE value{};
      value.u32Val = row.defaultValue;
      const DB_ATTRIBUTES attributes{D_UNKNOWN, row.pName, DB_NEVER_STALE};
      H_DATABASE_vReadOrSetDefault(row.item, &value, P_NORMAL, &attributes);
    }
    s_vSendToSettings(CMD_ID_WRITE_TO_HEADER, row.item);
  }
}

// Step 11: the owner text, read synchronously from the settings task.
void T_STARTUP_bReadPersonalizationData() {
  {
    std::lock_guard<std::mutex> lock(s_personalLock);
    std::memset(s_personalString, 0, sizeof s_personalString);
  }
  const MBOX mbox = s_mboxSettings();
  if (mbox == 0) return;
  PERSONALIZATION_DATA_BLOCK block{};
  auto* pMsg = static_cast<MSG_READ_PERSONALIZED*>(H_MEMORY_pvCalloc(1, sizeof(MSG_READ_PERSONALIZED)));
  pMsg->Header.Cmd = CMD_ID_READ_PERSONALIZED;
  pMsg->pPersonData = &block;
  L_MBOX_SendWait(mbox, pMsg, NORMAL_PRIORITY, SEMA_PERSONAL_DATA);
  const BOOLEAN bSuccess = pMsg->bSuccess;
  H_MEMORY_vFree(pMsg);
  if (!bSuccess) return;
  {
    std::lock_guard<std::mutex> lock(s_personalLock);
    std::memcpy(s_personalString, &block, sizeof block);
  }
  s_vRedraw();
}

void T_STARTUP_vResetRegion() { s_vSendToSettings(CMD_ID_WRITE_TO_NVR, FOURCHARID_MAKE("SLNS")); }

void T_STARTUP_vResetLanguage() {
  U32 u32Region = 0;
  const BOOLEAN bAsian = s_bFetchU32(FOURCHARID_MAKE("SLNS"), &u32Region) && u32Region == 1;
  H_DATABASE_bUpdateValueU32(FCID_SLNG, bAsian ? LANGUAGE_ENGLISH_UNICODE : LANGUAGE_ENGLISH, P_NORMAL);
  s_vSendToSettings(CMD_ID_WRITE_TO_NVR, FCID_SLNG);
}

// Step 20: the stored language must belong to the unit's region (and, on a domestic model,
// be English or Spanish). A region above 1 is saved unchanged and checked as Western.
void T_STARTUP_vFixLanguage() {
  U32 u32Region = 0;
  if (!s_bFetchU32(FOURCHARID_MAKE("SLNS"), &u32Region) || u32Region > 1) {
    T_STARTUP_vResetRegion();
    u32Region = 0;
  }
  U32 u32Language = 0;
  if (!s_bFetchU32(FCID_SLNG, &u32Language)) {
    T_STARTUP_vResetLanguage();
    return;
  }
  if (MODEL_bDomesticModel()) {
    T_STARTUP_vResetRegion();
    if (u32Language != LANGUAGE_ENGLISH && u32Language != LANGUAGE_SPANISH) T_STARTUP_vResetLanguage();
    return;
  }
  if (!T_STARTUP_bIsRegionLanguage(u32Region, u32Language)) T_STARTUP_vResetLanguage();
}

// Step 24: the state the system will start in, and whether a transducer counts as connected.
void T_STARTUP_vChooseFirstRunState() {
  U32 u32Transducer = 0;
  if (!s_bFetchU32(FCID_SSTS, &u32Transducer)) u32Transducer = 0;
  SYSTEM_STATE eState = static_cast<SYSTEM_STATE>(s_eState.load());
  if (u32Transducer == ICE_TRANSDUCER) {
    s_bTransducerConnected = FALSE;
    s_s32TransducerConnectedTimer = 0;
    eState = s_bIsTrue(FCID_SDEN) ? STATE_PRE_POINT_OF_SALE : STATE_NORMAL_RUN;
  }
  BOOLEAN bConnected = S_DETECT_bTransducerConnected();
  s_bTransducerDetected = bConnected;
  if (s_bIsFalse(FCID_SDEN)) bConnected = TRUE;  // with the demo off the unit acts as if connected
  s_bTransducerConnected = bConnected;
  H_DATABASE_bUpdateValueU32(FCID_ITXD, bConnected, P_NORMAL);

  U32 u32Serial = 0;
  const BOOLEAN bNoSerial = !s_bFetchU32(FCID_SENU, &u32Serial) || u32Serial == NO_SERIAL_NUMBER;
  if (s_bIsFalse(FCID_SSEN) || s_bIsFalse(FCID_SDEN)) {
    eState = STATE_NORMAL_RUN;
    s_s32TransducerConnectedTimer = 0;
  } else if (u32Transducer == ICE_TRANSDUCER) {
    // the state chosen for the ice transducer stands
  } else if (!bNoSerial && bConnected) {
    s_s32TransducerConnectedTimer = 0;
    eState = STATE_NORMAL_RUN;
  } else {
    s_bTransducerConnected = FALSE;
    s_vRegisterTransducerNotice();
    if (bNoSerial) {
      eState = STATE_BURN_IN;
      H_DATABASE_bUpdateValueU32(FCID_ITXD, 1, P_NORMAL);
      s_tBurnInTimerStart = std::time(nullptr);
    } else {
      eState = STATE_POINT_OF_SALE;
      if (!s_bIceModel) H_DATABASE_bUpdateValueBoolean(FCID_SICE, FALSE, P_NORMAL);
      s_s32TransducerConnectedTimer = 0;
    }
  }
  s_eState = eState;
}

namespace {

// Puts the task's state back to its load values: every start of the task begins as the
// first one did (the timer of an earlier start is gone with that start's task).
void s_vResetTaskState() {
  s_eState = STATE_NORMAL_RUN;
  s_bTransducerConnected = TRUE;
  s_bTransducerDetected = FALSE;
  s_s32TransducerConnectedTimer = 2000;
  s_tBurnInTimerStart = 0;
  s_pTimer = nullptr;
  s_bIceModel = FALSE;
  s_eDataBoxOption = 0;
  s_bDisplayFullSplashScreen = TRUE;
  s_bSystemStarted = FALSE;
  s_bInMenu = FALSE;
  s_s32MenuLine = 0;
  s_bIceTranducerConnected = FALSE;
  s_bDiagnosticMode = FALSE;
  s_bInitialState = FALSE;
  u32AgeCountdown = AGE_POLLS;
  numSequence = 0;
  viewKeyDown = FALSE;
  s_u32SuperUserOn = 0;
  s_u32SuperUserOff = 0;
  bShutdown = FALSE;
  s_bHeldByPc = FALSE;
  s_bNoticeShown = FALSE;
  s_bNoticeHeld = FALSE;
  s_u32StartedState = STATE_STARTUP;
  s_s32OldDisplayPriority = -1;
  s_s32OldViewPriority = -1;
  std::lock_guard<std::mutex> guard(s_personalLock);
  std::memset(s_personalString, 0, sizeof s_personalString);
}

}  // namespace

void T_STARTUP_vInit() {
  s_vResetTaskState();
  // 1-3: the task's mailbox, the run state "start-up" and its notices.
  if (H_DATABASE_bUpdateEverythingU32(FCID_TTAR, M_STARTUP, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE))
    s_vFatal(__LINE__, "Somebody else registered the Startup Task Mailbox");
  s_bTransducerConnected = FALSE;
  H_DATABASE_bUpdateEverythingU32(FCID_ITXD, 0xFFFFFFFFu, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  for (FOURCHARID id : {FOURCHARID_MAKE("ECPM"), FOURCHARID_MAKE("ELPM"), FOURCHARID_MAKE("ENPM")}) s_vWriteNever(id, 0);
  H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_ENGLISH, P_DEFAULT_SETTING);
  H_DATABASE_bUpdateValueU32(FOURCHARID_MAKE("SLNS"), 0, P_DEFAULT_SETTING);
  s_vWriteNever(FCID_CCST, STATE_STARTUP);
  H_DATABASE_bRegisterForDataWithConditions(FCID_CCST, M_STARTUP, TRUE, FALSE, FALSE);

  // 4-5: fonts and the 8 s start-up timer.
  G_TRUETYPE_bInit();
  U_FONTS_vSelectFontSet(LANGUAGE_ENGLISH);
  s_pTimer = L_TIMER_Allocate();
  if (s_pTimer == nullptr) s_vFatal(__LINE__, "NO TIMER");
  L_SEMA_SetPending(SEMA_TIMER_STARTUP);
  L_TIMER_Start(s_pTimer, STARTUP_TIMER_MS, 0, SEMA_TIMER_STARTUP);

  // 6-8: display and view tasks, then the splash. The settings task, the unit header and the
  // owner text come first (of steps 9-11), a few milliseconds: the splash shows its prompt and
  // the owner text only for a known model, and its first frame is the whole splash, not the
  // bare picture a frame later covered.
  if (T_STARTUP_vExecWithHighPriority(DISPTASK, &s_s32OldDisplayPriority)) L_SEMA_Wait(SEMA_DISPINIT_COMPLETE);
  if (T_STARTUP_vExecWithHighPriority(VIEWTASK, &s_s32OldViewPriority)) s_vWaitForMailbox(FCID_TVUE);
  const BOOLEAN bSettings = T_STARTUP_vExecWithHighPriority(NVRTASK);
  T_STARTUP_vNVRVirginSetup(bSettings);
  T_STARTUP_bReadPersonalizationData();
  T_STARTUP_bRegisterSplashScreen();
  H_DATABASE_bUpdateValueS32(FCID_CVEW, STARTUP_SPLASH_VIEW_PRIORITY, P_NORMAL);

  // 9-11: ADC and view-key tasks.
  T_STARTUP_vExecWithHighPriority(ADCTASK);
  T_STARTUP_vExecWithHighPriority(VIEWKEYTASK);

  // 12: the key task; the start-up task takes every key but POWER while the splash shows.
  if (T_STARTUP_vExecWithHighPriority(KBDTASK)) s_vWaitForMailbox(FCID_TKBD);
  U_KEYBOARD_bRegisterKeys(M_STARTUP, STARTUP_KEYS, KEY_DOWN, FALSE, FALSE, CURSOR_4, REGISTER_STARTUP);

  // 13-15: model, version and operating time.
  U32 u32Model = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_SMDL, &u32Model, &bValid, nullptr) || !bValid)
    s_vFatal(__LINE__, "Registering for SMDL");
  MODEL_bRegisterModel(static_cast<MODEL_TYPE>(u32Model));
  H_DATABASE_bRegisterForDataWithConditions(FCID_SMDL, M_STARTUP, TRUE, FALSE, FALSE);
  s_vRedraw();
  VERSION_bDetectVersionChange();
  DB_DATA_TYPE age{};
  const DB_ATTRIBUTES ageAttributes{D_TIME, Time_of_Operation, 18000};
  H_DATABASE_vReadOrSetDefault(FCID_SAGE, &age, P_NORMAL, &ageAttributes);
  s_vWriteNever(FCID_SAGS, age.u32Val);

  // 16-19: model class, demo and sonar defaults, the menu task and the first menus.
  s_bIceModel = MODEL_bIceModel();
  H_DATABASE_bUpdateValueBoolean(FCID_SDEN, TRUE, P_UNOWNED);
  H_DATABASE_bUpdateValueBoolean(FCID_SSEN, TRUE, P_UNOWNED);
  if (T_STARTUP_vExecWithHighPriority(MENUTASK)) s_vWaitForMailbox(FCID_TMNU);
  T_STARTUP_vSetupMenuTabs();
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    U32 u32Language = 0;
    s_bFetchU32(FCID_SLNG, &u32Language);
    const BOOLEAN bSecondSet = u32Language == LANGUAGE_CROATIAN || u32Language == LANGUAGE_RUSSIAN ||
                               u32Language == LANGUAGE_BULGARIAN;
    G_TRUETYPE_vSelectFontSet(bSecondSet ? 1 : 0);
  }
  DB_DATA_TYPE selfTest{};
  const DB_ATTRIBUTES selfTestAttributes{D_UNKNOWN, Self_Test_LC, DB_NEVER_STALE};
  H_DATABASE_vReadOrSetDefault(FCID_SVST, &selfTest, P_NORMAL, &selfTestAttributes);
  s_bRegisterLayer(T_STARTUP_vDrawSelfTestView, DIAGNOSTIC_SELF_TEST, USED_BY_NONE, FCID_SVST, FALSE, Playback,
                   Simulation, Simulation);
  s_bRegisterLayer(T_INFO_vDrawInfoLayer_Instrumentation_SonarView, INFO_SELF_TEST_LAYER, DIAGNOSTIC_SELF_TEST, 0,
                   TRUE);

  // 20-23: language, data boxes, first boot and the quick configuration.
  T_STARTUP_vFixLanguage();
  s_bFetchU32(FCID_SDBO, &s_eDataBoxOption);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SDBO, M_STARTUP, TRUE, FALSE, FALSE);
  U32 u32Done = 0;
  if (!s_bFetchU32(FCID_SQCD, &u32Done)) {
    log_me("STARTUP: first boot, restoring the factory defaults");
    H_DATABASE_bUpdateEverythingBoolean(FCID_SQCD, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingBoolean(FCID_SSRD, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    T_KEYBOARD_vRestoreFactoryDefaults();
  }
  if (s_bIsTrue(FCID_SRDF)) T_STARTUP_vRegisterQuickConfigMenus(s_bIceModel);

  // 24-26.
  T_STARTUP_vChooseFirstRunState();
  if (s_s32OldDisplayPriority >= 0) L_TASK_SetPriority(DISPTASK, static_cast<PRIORITY>(s_s32OldDisplayPriority));
  if (s_s32OldViewPriority >= 0) L_TASK_SetPriority(VIEWTASK, static_cast<PRIORITY>(s_s32OldViewPriority));
  s_vRedraw();
}

// ---- System start.

void T_STARTUP_vCheckDiagnosticModeAtStart() {
  U32 u32State = 0;
  if (!s_bFetchU32(FCID_CCST, &u32State) || u32State != STATE_DIAGNOSTIC) return;
  s_bDiagnosticMode = TRUE;
  s_bInitialState = s_bIsTrue(FCID_SVST);
  H_DATABASE_bUpdateValueBoolean(FCID_SVST, TRUE, P_NORMAL);
}

// The restore asked for by SSRD waits for a start into a run: in the system-status state the
// tasks' factory resets would put the current view and SVST back to their defaults and take the
// status view away. SSRD stays set, so the next start restores.
void T_STARTUP_vResetDefaultConfigAfterMMCUpdate(U32 u32State) {
  if (!s_bIsTrue(FCID_SSRD)) return;
  if (u32State == STATE_DIAGNOSTIC) {
    log_me("STARTUP: factory defaults left for the next start (system status)");
    return;
  }
  T_KEYBOARD_vRestoreFactoryDefaults();
  H_DATABASE_bUpdateValueBoolean(FCID_SSRD, FALSE, P_NORMAL);
}

void T_STARTUP_vSendMailboxAllItemsBeginningWith() {
  for (MBOX mbox : mboxTaskMailboxes) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_RUN_SYSTEM;
    L_MBOX_Send(mbox, pMsg, NORMAL_PRIORITY, 0);
  }
}

// The PC link has the unit before the start: no start now, no start-up keys or menu, and the
// no-transducer notice (or burn-in box) off the PC-connect screen until the start.
void T_STARTUP_vHoldForPc() {
  if (s_bHeldByPc) return;
  s_bHeldByPc = TRUE;
  L_TIMER_Stop(s_pTimer);
  L_SEMA_SetPending(SEMA_TIMER_STARTUP);
  U_KEYBOARD_bUnregisterKeys(M_STARTUP, ALL_KEYS);
  if (s_bInMenu) {
    s_bInMenu = FALSE;
    U_VIEW_bUnRegisterLayer(STARTUP_MENU_VIEW_PRIORITY);
  }
  s_bNoticeHeld = s_bNoticeShown;
  if (s_bNoticeShown) s_vRemoveTransducerNotice();
  log_me("STARTUP: PC link connected before the start; the system starts when it ends");
}

void T_STARTUP_vStartSystem();

// The PC let go before the start: the system starts as it would have without the PC.
void T_STARTUP_vResumeAfterPc() {
  s_bHeldByPc = FALSE;
  if (s_bNoticeHeld) s_vRegisterTransducerNotice();
  s_bNoticeHeld = FALSE;
  log_me("STARTUP: PC link ended before the start");
  T_STARTUP_vStartSystem();
}

void T_STARTUP_vStartSystem() {
  if (s_bSystemStarted) {
    L_TASK_SetPriority(0, 100);
    return;
  }
  // The PC link may have taken the unit just now, its notice still on the way.
  U32 u32Before = 0;
  if (s_bFetchU32(FCID_CCST, &u32Before) && u32Before == STATE_PC_CONNECT) {
    T_STARTUP_vHoldForPc();
    return;
  }
  s_bSystemStarted = TRUE;
  L_TIMER_Stop(s_pTimer);
  U32 u32Transducer = 0;
  if (!s_bFetchU32(FCID_SSTS, &u32Transducer)) u32Transducer = 0;
  if (!s_bIceTranducerConnected && u32Transducer == ICE_TRANSDUCER && s_eState == STATE_NORMAL_RUN) {
    s_bTransducerConnected = TRUE;
    s_bIceTranducerConnected = TRUE;
    H_DATABASE_bUpdateValueU32(FCID_ITXD, 1, P_NORMAL);
  }
  if (s_bInMenu) s_eState = s_structStartupMenu[s_s32MenuLine].state;
  const U32 u32State = s_eState;
  s_u32StartedState = u32State;
  s_vWriteNever(FCID_CCST, u32State);
  log_me("STARTUP: system start, run state %u", u32State);
  T_STARTUP_vCheckDiagnosticModeAtStart();

  U_KEYBOARD_bUnregisterKeys(M_STARTUP, ALL_KEYS);
  if (u32State == STATE_DIAGNOSTIC) {
    U_KEYBOARD_bRegisterKeys(M_STARTUP, STARTUP_KEYS, KEY_CHANGE, FALSE, FALSE, CURSOR_4, REGISTER_SYSTEM_STATUS);
    H_DATABASE_bUpdateValueS32(FCID_CVEW, DIAGNOSTIC_SELF_TEST, P_NORMAL);
  }
  U32 u32Current = 0;
  s_bFetchU32(FCID_CCST, &u32Current);
  const BOOLEAN bRunning = u32Current == STATE_NORMAL_RUN || u32Current == STATE_SIMULATION;
  if (bRunning) {
    U32 u32 = 0;
    if (!s_bFetchU32(FCID_SQCD, &u32)) {
      H_DATABASE_bUpdateValueBoolean(FCID_SSRD, TRUE, P_NORMAL);
      T_KEYBOARD_vRestoreFactoryDefaults();
    }
    if (s_bIsTrue(FCID_SRDF)) T_STARTUP_vStartQuickConfig();
  }
  T_STARTUP_vResetDefaultConfigAfterMMCUpdate(u32Current);
  T_STARTUP_vSendMailboxAllItemsBeginningWith();
  if (L_TIMER_Start(s_pTimer, DBPOLL_MS, DBPOLL_MS, SEMA_TIMER_DBPOLL) == nullptr)
    s_vFatal(__LINE__, "Timer Problems");
  T_STARTUP_vUnRegisterSplashScreen();
  U_VIEW_bUnRegisterLayer(STARTUP_MENU_VIEW_PRIORITY);
  U_VIEW_bUnRegisterLayer(STARTUP_CHART_DISCLAIMER);
  if (s_eState == STATE_NORMAL_RUN || s_eState == STATE_SIMULATION) T_STARTUP_vRegisterDemoMenu();
  L_TASK_SetPriority(0, 100);
}

// ---- The 2 s poll after the stale sweep: operating time and the no-transducer notice.

void T_STARTUP_vHandleDBPOLLTimer() {
  U32 u32Age = 0;
  if (s_bFetchU32(FCID_SAGE, &u32Age) && --u32AgeCountdown == 0) {
    u32AgeCountdown = AGE_POLLS;
    H_DATABASE_bUpdateValueU32(FCID_SAGE, u32Age + AGE_STEP_SECONDS, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SAGS, u32Age + AGE_STEP_SECONDS, P_NORMAL);
  }
  if (s_bTransducerConnected) return;
  U32 u32State = 0;
  if (s_bFetchU32(FCID_CCST, &u32State) && u32State == STATE_BURN_IN) s_s32TransducerConnectedTimer = 4000;
  if (s_s32TransducerConnectedTimer >= 0) {
    s_s32TransducerConnectedTimer -= static_cast<S32>(DBPOLL_MS);
    if (s_s32TransducerConnectedTimer <= 0) {
      s_vRemoveTransducerNotice();
      s_vRedraw();
      log_me("STARTUP: no-transducer notice removed");
    }
  }
}

// ---- Keys.

void s_vRestartTimer(U32 u32Ms) { L_TIMER_Start(s_pTimer, u32Ms, 0, SEMA_TIMER_STARTUP); }

// MENU during the splash: the start-up menu, registered synchronously. The acknowledgement
// comes on the start-up timer's semaphore, so the timer is stopped and the semaphore cleared
// around the send: neither a tick nor the acknowledgement can pass for the other.
void T_STARTUP_vOpenStartupMenu() {
  s_vClick(TRUE);
  s_s32MenuLine = s_bTransducerConnected ? 0 : 1;
  s_vRemoveTransducerNotice();
  L_TIMER_Stop(s_pTimer);
  L_SEMA_SetPending(SEMA_TIMER_STARTUP);
  U32 u32View = 0;
  if (s_bFetchU32(FCID_TVUE, &u32View)) {
    auto* pMsg = static_cast<MSG_REGISTER_LAYER*>(H_MEMORY_pvCalloc(1, sizeof(MSG_REGISTER_LAYER)));
    pMsg->Header.Cmd = CMD_ID_REGISTER_LAYER;
    pMsg->layer = STARTUP_MENU_VIEW_PRIORITY;
    pMsg->where_used = USED_BY_NONE;
    pMsg->pDrawFunction = T_STARTUP_vDisplayStartupMenu;
    pMsg->bDisplay = TRUE;
    pMsg->eLocation = SPLIT_FULL_WINDOW;
    L_MBOX_SendWait(static_cast<MBOX>(u32View), pMsg, NORMAL_PRIORITY, SEMA_TIMER_STARTUP);
    H_MEMORY_vFree(pMsg);
    L_SEMA_SetPending(SEMA_TIMER_STARTUP);
    s_vRestartTimer(STARTUP_TIMER_MS);
  }
  H_DATABASE_bUpdateValueS32(FCID_CVEW, STARTUP_MENU_VIEW_PRIORITY, P_NORMAL);
  s_bInMenu = TRUE;
  s_vRestartTimer(MENU_IDLE_MS);
}

void T_STARTUP_vHandleCursor(S32 s32Cursor) {
  s_vRestartTimer(MENU_IDLE_MS);
  const S32 s32Line = s_s32MenuLine;
  switch (s32Cursor) {
    case CURSOR_EAST:
      s_vClick(TRUE);
      T_STARTUP_vStartSystem();
      break;
    case CURSOR_SOUTH:
      if (s32Line >= MENU_LAST_LINE) {
        s_vClick(FALSE);
      } else {
        s_s32MenuLine = s32Line + 1;
        s_vClick(TRUE);
        s_vRedraw();
      }
      break;
    case CURSOR_NORTH:
      if (s32Line <= 0) {
        s_vClick(FALSE);
      } else {
        s_s32MenuLine = s32Line - 1;
        s_vClick(TRUE);
        s_vRedraw();
      }
      break;
    default:
      s_vClick(FALSE);
      break;
  }
}

void s_vShowDiagnosticView() {
  H_DATABASE_bUpdateValueS32(FCID_CVEW, layerSequence[numSequence], P_NORMAL);
  s_vClick(TRUE);
}

// One cursor press against a super-user sequence: TRUE when it completes it. A press that
// breaks the sequence starts it again (counting itself when it is the first press).
BOOLEAN s_bStepSequence(const S32* ps32Sequence, U32* pu32Matched, S32 s32Cursor) {
  if (ps32Sequence[*pu32Matched] == s32Cursor) {
    ++*pu32Matched;
  } else {
    *pu32Matched = ps32Sequence[0] == s32Cursor ? 1 : 0;
  }
  if (*pu32Matched < SUPER_USER_PRESSES) return FALSE;
  *pu32Matched = 0;
  return TRUE;
}

void s_vSetSuperUser(BOOLEAN bOn) {
  s_u32SuperUserOn = 0;
  s_u32SuperUserOff = 0;
  H_DATABASE_bUpdateValueBoolean(FCID_SMSU, bOn, P_NORMAL);
  L_SEMA_Signal(SEMA_NVRAM_UPDATE);
  L_CLOCK_Sleep(500);
  L_SEMA_Signal(bOn ? SEMA_FISH_ALARM_LARGE : SEMA_FISH_ALARM_SMALL);
}

void T_STARTUP_vHandleDiagnosticModeKeys(const MSG_KEY_CHANGE* pKey) {
  const BOOLEAN bPress = pKey->state == KEY_DOWN ? TRUE : FALSE;
  if (pKey->key == KEY_BIT_VIEW || pKey->key == KEY_BIT_EXIT || pKey->key == KEY_BIT_MENU) {
    s_u32SuperUserOn = 0;
    s_u32SuperUserOff = 0;
  }
  switch (pKey->key) {
    case KEY_BIT_VIEW:
      viewKeyDown = bPress;
      if (bPress) {
        numSequence = (numSequence + 1) % 2;
        s_vShowDiagnosticView();
      }
      break;
    case KEY_BIT_EXIT:
      viewKeyDown = FALSE;
      if (bPress) {
        numSequence = (numSequence + 1) % 2;  // one step back in a list of two
        s_vShowDiagnosticView();
      }
      break;
    case KEY_BIT_MENU:
      if (bPress) s_vClick(TRUE);
      break;
    case KEY_BIT_CURSOR:
      if (!bPress) break;
      if (s_bStepSequence(s_aSuperUserOn, &s_u32SuperUserOn, pKey->cursor)) {
        s_vSetSuperUser(TRUE);
      } else if (s_bStepSequence(s_aSuperUserOff, &s_u32SuperUserOff, pKey->cursor)) {
        s_vSetSuperUser(FALSE);
      } else {
        s_vClick(FALSE);
      }
      break;
    default:
      if (bPress) s_vClick(FALSE);
      break;
  }
}

void T_STARTUP_vHandleKey(const MSG_KEY_CHANGE* pKey) {
  if (s_eState == STATE_DIAGNOSTIC && s_bSystemStarted) {
    T_STARTUP_vHandleDiagnosticModeKeys(pKey);
    return;
  }
  // Before the start the task takes presses only; after it, no keys but the diagnostic ones;
  // none while the PC link holds the start (presses sent before it took the keys).
  if (pKey->state != KEY_DOWN || s_bSystemStarted || s_bHeldByPc) return;
  switch (pKey->key) {
    case KEY_BIT_EXIT: {
      s_vClick(TRUE);
      const U32 u32Now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
      if (s_eState != STATE_NORMAL_RUN && u32Now < EXIT_EARLIEST_MS)
        L_CLOCK_Sleep(std::min(EXIT_EARLIEST_MS - u32Now, EXIT_MAX_WAIT_MS));
      T_STARTUP_vStartSystem();
      break;
    }
    case KEY_BIT_MENU:
      if (!s_bInMenu) {
        T_STARTUP_vOpenStartupMenu();
      } else {
        s_vClick(FALSE);
        s_vRestartTimer(MENU_IDLE_MS);
      }
      break;
    case KEY_BIT_CURSOR:
      if (s_bInMenu) T_STARTUP_vHandleCursor(pKey->cursor);
      break;
    default:
      s_vClick(FALSE);
      break;
  }
}

// ---- Messages.

void T_STARTUP_vHandleNewData(const MESSAGE_NEW_DATA* pNew) {
  if (pNew->FourCharId == FCID_SDBO) {
    s_eDataBoxOption = pNew->dbValue.u32Val;
  } else if (pNew->FourCharId == FCID_CCST) {
    const U32 u32State = pNew->dbValue.u32Val;
    if (!s_bSystemStarted && u32State == STATE_PC_CONNECT) {
      T_STARTUP_vHoldForPc();
      return;
    }
    if (!s_bSystemStarted && s_bHeldByPc && u32State == STATE_STARTUP) {
      T_STARTUP_vResumeAfterPc();
      return;
    }
    if (s_bSystemStarted && u32State == STATE_STARTUP) {
      // A PC session that began as the system started hands back the start-up state; the run
      // never returns there and goes on in the state it started in.
      log_me("STARTUP: run state 1 after the start, back to run state %u", s_u32StartedState);
      s_vWriteNever(FCID_CCST, s_u32StartedState);
      return;
    }
    s_bInMenu = FALSE;
    s_eState = u32State;
    if (pNew->dbValue.u32Val == STATE_INLINE_TEST) {
      U_VIEW_bUnRegisterLayer(TRANSDUCER_NOT_DETECTED_LAYER);
      s_bNoticeShown = FALSE;
      s_vRedraw();
    }
    if (!s_bSystemStarted) T_STARTUP_vStartSystem();
  } else if (pNew->FourCharId == FCID_SMDL) {
    MODEL_bRegisterModel(static_cast<MODEL_TYPE>(pNew->dbValue.u32Val));
    T_STARTUP_vResetLanguage();
  }
}

void T_STARTUP_vHandleShutdown() {
  if (s_pTimer != nullptr) {
    L_TIMER_Stop(s_pTimer);
    L_TIMER_Release(s_pTimer);
    s_pTimer = nullptr;
  }
  U_VIEW_bUnRegisterLayer(TRANSDUCER_NOT_DETECTED_LAYER);
  T_STARTUP_vUnRegisterSplashScreen();
  U_VIEW_bUnRegisterLayer(STARTUP_MENU_VIEW_PRIORITY);
  U_VIEW_bUnRegisterLayer(STARTUP_CHART_DISCLAIMER);
  if (s_bDiagnosticMode) H_DATABASE_bUpdateValueBoolean(FCID_SVST, s_bInitialState, P_NORMAL);
  bShutdown = TRUE;
}

void T_STARTUP_vHandleMessage(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_NEW_DATA:
      T_STARTUP_vHandleNewData(reinterpret_cast<MESSAGE_NEW_DATA*>(pMsg));
      break;
    case CMD_ID_KEY_CHANGE:
      T_STARTUP_vHandleKey(reinterpret_cast<MSG_KEY_CHANGE*>(pMsg));
      break;
    case CMD_ID_SHUTDOWN:
      T_STARTUP_vHandleShutdown();
      break;
    default:
      break;
  }
}

// A timer semaphore after shutdown: the timer is gone, only the signal is cleared.
void s_vQuietAfterShutdown(SEMA sema) {
  if (s_pTimer != nullptr) L_TIMER_Stop(s_pTimer);
  L_SEMA_SetPending(sema);
}

// ---- Drawing helpers (view task's thread).

COLOR s_color(U32 u32Index) { return gCOLOR_pcolColorTable[u32Index]; }

// The face of a text: the Unicode face in the wide languages, else bold or regular.
const FONT_DEF* s_pFont(U32 u32Size, BOOLEAN bRegular = FALSE) {
  const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
  switch (u32Size) {
    case 14:
      return bWide ? arialuni_size14_font_def_ptr
                   : bRegular ? myriad_pro_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
    case 17:
      return bWide ? arialuni_size17_font_def_ptr
                   : bRegular ? myriad_pro_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
    default:
      return bWide ? arialuni_size19_font_def_ptr
                   : bRegular ? myriad_pro_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
  }
}

const char* s_pcText(LANGUAGE_MESSAGE pMessage) { return pMessage[nCurrentLanguage()]; }

void s_vPut(BITMAP* pBitmap, const char* pcText, S32 x, S32 y, COLOR color, const FONT_DEF* pFont) {
  POINT anchor{x, y};
  G_STRING_vPut(pBitmap, color, &anchor, pFont, pcText);
}

// An 8-bit text in the UI encoding of the current language.
void s_vWiden(char* pcOut, const char* pcAscii, U32 u32OutBytes) {
  U_WSTRING_vAscii2Unicode(pcOut, pcAscii, u32OutBytes - 2, FALSE);
  pcOut[u32OutBytes - 1] = 0;
  pcOut[u32OutBytes - 2] = 0;
}

}  // namespace

// ---- Interface.

BOOLEAN T_STARTUP_bIsSonarTransducerDetected(void) {
  return s_eState == STATE_BURN_IN ? TRUE : s_bTransducerConnected.load();
}

BOOLEAN T_STARTUP_bRegisterSplashScreen(void) {
  return s_bRegisterLayer(T_STARTUP_vDisplaySplashScreen, STARTUP_SPLASH_VIEW_PRIORITY, USED_BY_NONE, 0, TRUE);
}

void T_STARTUP_vUnRegisterSplashScreen(void) {
  s_bDisplayFullSplashScreen = FALSE;
  U_VIEW_bUnRegisterLayer(STARTUP_SPLASH_VIEW_PRIORITY);
}

U32 T_STARTUP_u32SplitOwnerText(const char* pcOwner, U32 u32Size, char (*apcLines)[OWNER_LINE_BYTES]) {
  U32 u32Lines = 0;
  U32 u32At = 0;
  while (u32Lines < OWNER_LINES && u32At < u32Size && pcOwner[u32At] != 0) {
    U32 u32Length = 0;
    while (u32At < u32Size && pcOwner[u32At] != 0 && pcOwner[u32At] != 0x03) {
      if (u32Length < OWNER_LINE_BYTES - 1) apcLines[u32Lines][u32Length++] = pcOwner[u32At];
      ++u32At;
    }
    apcLines[u32Lines][u32Length] = 0;
    ++u32Lines;
    if (u32At < u32Size && pcOwner[u32At] == 0x03) ++u32At;  // the separator
  }
  return u32Lines;
}

void T_STARTUP_vFormatBurnInText(char* pcText, S32 s32Seconds) {
  char acText[96];
  S32 n = std::snprintf(acText, sizeof acText, "Burn-In %s",
                        U_MOVINAND_pcGetMovinandStateText(U_MOVINAND_eGetMovinandState(0)));
  if (s32Seconds >= 0) {
    const S32 s = std::min<S32>(s32Seconds, BURN_IN_CAP_SECONDS);
    std::snprintf(acText + n, sizeof acText - static_cast<size_t>(n), " %02d:%02d:%02d ", s / 3600, s / 60 % 60,
                  s % 60);
  }
  const size_t u32Length = std::min<size_t>(std::strlen(acText), BURN_IN_TEXT_MAX);
  std::memcpy(pcText, acText, u32Length);
  pcText[u32Length] = 0;
}

void T_STARTUP_vDisplaySplashScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const POINT origin{0, 0};
  G_ICON_vPut(pBitmap, &StartupSplash_icon, &origin);
  U32 u32Language = 0;
  U32 u32Model = 0;
  if (!s_bFetchU32(FCID_SLNG, &u32Language) || !s_bFetchU32(FCID_SMDL, &u32Model)) return;
  if (u32Model != DEFAULT_MODEL) return;
  const POINT badge{(800 - ModelBadge_icon.nWidth) / 2, 221 - ModelBadge_icon.nHeight};
  G_ICON_vPut(pBitmap, &ModelBadge_icon, &badge);
  if (!s_bDisplayFullSplashScreen) return;

  const POINT prompt{0, 30};
  const U32 u32Height =
      U_DIALOG_u32DrawMessageBlock(pBitmap, s_pcText(Press_MENU_for_Startup_Options), s_pFont(14), 0,
                                   JUSTIFICATION_CENTER, JUSTIFICATION_BOTTOM, &prompt, 800, s_color(199), s_color(196));
  char aacLines[OWNER_LINES][OWNER_LINE_BYTES];
  U32 u32Lines = 0;
  {
    std::lock_guard<std::mutex> lock(s_personalLock);
    u32Lines = T_STARTUP_u32SplitOwnerText(s_personalString, sizeof s_personalString, aacLines);
  }
  const FONT_DEF* pFont = s_pFont(17);
  const S32 h = static_cast<S32>(G_STRING_u32GetHeight(pFont));
  // The block is centred on y = 418 - h; the first line is the highest.
  S32 y = 418 - h + (static_cast<S32>(u32Lines) - 1) * h / 2;
  for (U32 n = 0; n < u32Lines; ++n, y -= h) {
    if (aacLines[n][0] == 0) continue;
    char acWide[2 * OWNER_LINE_BYTES + 2];
    s_vWiden(acWide, aacLines[n], sizeof acWide);
    const S32 w = static_cast<S32>(G_STRING_u32GetWidth(pFont, acWide));
    s_vPut(pBitmap, acWide, (800 - w) / 2, y, 0xE600, pFont);
  }
  if (MODEL_bInternationalModel2()) {
    char acB[4];
    s_vWiden(acB, "B", sizeof acB);
    const S32 w = static_cast<S32>(G_STRING_u32GetWidth(pFont, acB));
    s_vPut(pBitmap, acB, pBitmap->s32ClipRight - w + 1, prompt.y + static_cast<S32>(u32Height) + 1, s_color(32),
           pFont);
  }
}

void T_STARTUP_vDisplayStartupMenu(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pSpec) {
  const WINDOW_LOCATION& w = pSpec->drawWindow;
  const POINT corner{w.s32ClipLeft, w.s32ClipBottom};
  G_BOX_vDrawFilled(pBitmap, s_color(77), &corner, static_cast<U32>(w.s32ClipRight - w.s32ClipLeft + 1),
                    static_cast<U32>(w.s32ClipTop - w.s32ClipBottom + 1));
  s_vPut(pBitmap, s_pcText(Press_Right_Cursor_Arrow_to_Select), 272, w.s32ClipBottom + 63, s_color(35), s_pFont(19));
  const POINT key{183, 33};
  G_ICON_vPut(pBitmap, &CursorKey, &key);

  // The title in a double frame, as wide as the widest line label allows.
  const FONT_DEF* pLineFont = s_pFont(17);
  U32 u32Widest = 0;
  for (S32 n = 0; n <= MENU_LAST_LINE; ++n)
    u32Widest = std::max(u32Widest, G_STRING_u32GetWidth(pLineFont, s_pcText(s_structStartupMenu[n].pString)));
  const U32 u32Box = std::min<U32>(u32Widest * 3 / 2 + 72, 800);
  const S32 x = 266;
  const POINT title{x, 301};
  G_BOX_vDraw(pBitmap, s_color(236), &title, u32Box, 40);
  const POINT titleInner{x + 1, 302};
  G_BOX_vDraw(pBitmap, s_color(238), &titleInner, u32Box - 2, 38);
  const POINT lineStart{x + 2, 301 + 40 - 3};
  const POINT lineEnd{x + static_cast<S32>(u32Box) - 3, 301 + 40 - 3};
  G_LINE_vDraw(pBitmap, s_color(239), &lineStart, &lineEnd);
  s_vPut(pBitmap, s_pcText(Startup_Options), x + 10, 301 + 12, s_color(35), s_pFont(19));

  U32 u32Transducer = 0;
  if (!s_bTransducerDetected && !(s_bFetchU32(FCID_SSTS, &u32Transducer) && u32Transducer == ICE_TRANSDUCER))
    s_vPut(pBitmap, s_pcText(Transducer_not_connected), 266, 404, s_color(64), s_pFont(19));

  constexpr S32 s_as32LineY[3] = {247, 193, 139};
  const S32 s32Highlight = s_s32MenuLine;
  for (S32 n = 0; n <= MENU_LAST_LINE; ++n) {
    const S32 y = s_as32LineY[n];
    if (n == s32Highlight) {
      for (S32 k = 0; k < 3; ++k) {
        const POINT frame{x + k, y - 18 + k};
        G_BOX_vDraw(pBitmap, s_color(241), &frame, u32Box - 2 * static_cast<U32>(k), static_cast<U32>(54 - 2 * k));
      }
      const POINT fill{x + 3, y - 15};
      G_BOX_vDrawFilled(pBitmap, s_color(237), &fill, u32Box - 6, 48);
      U_MENU_vDrawControlAction(pBitmap, POINT{x + static_cast<S32>(u32Box) - 40, y - 4}, 0, u32Box, 54);
    } else if (n + 1 != s32Highlight && n < MENU_LAST_LINE) {
      const POINT from{x + 10, y - 27};
      const POINT to{x + static_cast<S32>(u32Box) - 11, y - 27};
      G_LINE_vDraw(pBitmap, s_color(236), &from, &to);
    }
    s_vPut(pBitmap, s_pcText(s_structStartupMenu[n].pString), x + 20, y, s_color(35), pLineFont);
  }
}

void T_STARTUP_vDrawTransducerNotDetected(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  if (s_eState != STATE_BURN_IN) {
    U_DIALOG_vDrawDialogAlarm(pBitmap, s_pcText(Transducer_not_connected));
    return;
  }
  const time_t tStart = s_tBurnInTimerStart;
  const S32 s32Seconds = tStart != 0 ? static_cast<S32>(std::time(nullptr) - tStart) : -1;
  char acText[2 * (BURN_IN_TEXT_MAX + 1) + 2] = {};
  T_STARTUP_vFormatBurnInText(acText, s32Seconds);
  U_WSTRING_vReplaceNarrowWithWide(acText);
  U_DIALOG_vDrawDialog(pBitmap, acText, s_pFont(19), nullptr, nullptr, JUSTIFICATION_CENTER,
                       s_bSystemStarted ? JUSTIFICATION_CENTER : JUSTIFICATION_SCREEN_CENTER);
}

void T_STARTUP_vDrawSelfTestView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin());
  const U32 u32Width = static_cast<U32>(800 - x0);
  const POINT corner{x0, 0};
  G_BOX_vDrawFilled(pBitmap, s_color(238), &corner, u32Width, 480);
  G_BOX_vDraw(pBitmap, s_color(32), &corner, u32Width, 480);
  const POINT inner{x0 + 1, 1};
  G_BOX_vDraw(pBitmap, s_color(236), &inner, u32Width - 2, 478);
  const POINT band{x0 + 2, 440};
  G_BOX_vDrawFilled(pBitmap, s_color(237), &band, u32Width - 4, 38);

  const FONT_DEF* pTitleFont = s_pFont(19);
  const char* pcTitle = s_pcText(System_Status);
  const S32 s32TitleWidth = static_cast<S32>(G_STRING_u32GetWidth(pTitleFont, pcTitle));
  s_vPut(pBitmap, pcTitle, x0 + (static_cast<S32>(u32Width) - s32TitleWidth) / 2, 452, s_color(35), pTitleFont);

  // Values: 8-bit texts built here, widened for the wide languages.
  char acTotal[64];
  char acVoltage[64];
  char acModel[64] = "";
  char acSerial[64] = "";
  U32 u32 = 0;
  s_bFetchU32(FCID_SAGE, &u32);
  std::snprintf(acTotal, sizeof acTotal, "%d ", static_cast<int>(u32 / 3600));
  float fVolts = 0;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchFloat(FOURCHARID_MAKE("IVLT"), &fVolts, &bValid, nullptr);
  std::snprintf(acVoltage, sizeof acVoltage, "%0.1f ", static_cast<double>(fVolts));
  if (s_bFetchU32(FCID_SMDL, &u32))
    std::snprintf(acModel, sizeof acModel, "%s", MODEL_pcFetchModelText(static_cast<MODEL_TYPE>(u32)));
  U32 u32Mid = 0xFFFFFFFFu;
  U32 u32Low = 0xFFFFFFFFu;
  if (s_bFetchU32(FOURCHARID_MAKE("SEDU"), &u32)) {
    s_bFetchU32(FOURCHARID_MAKE("SEIU"), &u32Mid);
    s_bFetchU32(FCID_SENU, &u32Low);
    T_STARTUP_vFormatSerialNumber(acSerial, u32, u32Mid, u32Low);
  }
  struct Row {
    const char* pcLabel;   // 8-bit label, or null
    LANGUAGE_MESSAGE pLabel;
    const char* pcValue;   // 8-bit value, or null
    LANGUAGE_MESSAGE pSuffix;
    const char* pcUiValue;  // a value already in the UI encoding
  };
  const Row aRows[8] = {
      {"MAC Address", nullptr, "-----", nullptr, nullptr},
      {"IP Address", nullptr, "-----", nullptr, nullptr},
      {nullptr, Total_Time_LC, acTotal, hrs, nullptr},
      {nullptr, Voltage, acVoltage, V, nullptr},
      {nullptr, Software_Version_LC, nullptr, nullptr,
       reinterpret_cast<const char*>(VERSION_pversion_infoGetCurrentVersion()->version)},
      {nullptr, Model_lc, acModel, nullptr, nullptr},
      {nullptr, Mid_Serial_Number, acSerial, nullptr, nullptr},
      {nullptr, Self_Test_LC, nullptr, nullptr, s_pcText(Passed_LC)},
  };
  const FONT_DEF* pFont = s_pFont(17, TRUE);
  S32 y = 27;
  for (const Row& row : aRows) {
    char acLabel[160];
    char acValue[160];
    if (row.pcLabel != nullptr) {
      s_vWiden(acLabel, row.pcLabel, sizeof acLabel);
    } else {
      U_WSTRING_vw_strncpy(acLabel, s_pcText(row.pLabel), sizeof acLabel - 2, FALSE);
      acLabel[sizeof acLabel - 1] = acLabel[sizeof acLabel - 2] = 0;
    }
    POINT anchor{x0 + 21, y};
    G_STRING_vPut(pBitmap, s_color(35), &anchor, pFont, acLabel);
    anchor.x += 12;
    if (row.pcUiValue != nullptr) {
      G_STRING_vPut(pBitmap, s_color(35), &anchor, pFont, row.pcUiValue);
    } else if (row.pcValue != nullptr) {
      s_vWiden(acValue, row.pcValue, sizeof acValue);
      G_STRING_vPut(pBitmap, s_color(35), &anchor, pFont, acValue);
    }
    if (row.pSuffix != nullptr) G_STRING_vPut(pBitmap, s_color(35), &anchor, pFont, s_pcText(row.pSuffix));
    y += 51;
  }
}

void T_STARTUP_vFormatSerialNumber(char* pcText, U32 u32DateCode, U32 u32Line, U32 u32Unit) {
  pcText[0] = '\0';
  if (u32DateCode == 0xFFFFFFFFu || u32Line == 0xFFFFFFFFu || u32Unit == 0xFFFFFFFFu) return;
  std::snprintf(pcText, 32, "%05d%02d%04d", static_cast<int>(u32DateCode), static_cast<int>(u32Line),
                static_cast<int>(u32Unit));
}

void T_STARTUP_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  T_STARTUP_vInit();
  __atomic_store_n(&bStartupTaskInitialized, TRUE, __ATOMIC_RELEASE);
  bShutdown = FALSE;
  const SEMA asWait[] = {SEMA_MBOX_STARTUP, SEMA_TIMER_DBPOLL, SEMA_TIMER_STARTUP, SEMA_PERSONAL_DATA, 0};
  for (;;) {
    const S32 s32Sema = L_SEMA_WaitMultiple(asWait);
    if (s32Sema == SEMA_TIMER_STARTUP) {
      if (bShutdown) {
        s_vQuietAfterShutdown(SEMA_TIMER_STARTUP);
      } else {
        T_STARTUP_vStartSystem();
      }
    } else if (s32Sema == SEMA_TIMER_DBPOLL) {
      if (bShutdown) {
        s_vQuietAfterShutdown(SEMA_TIMER_DBPOLL);
      } else {
        H_DATABASE_vSendAllInvalidData();
        T_STARTUP_vHandleDBPOLLTimer();
      }
    } else if (s32Sema == SEMA_MBOX_STARTUP) {
      while (void* pv = L_MBOX_Receive(M_STARTUP)) {
        if (!bShutdown) T_STARTUP_vHandleMessage(static_cast<GENERIC_MESSAGE*>(pv));
        H_MEMORY_vDumpMail(pv);
      }
    }
  }
}
