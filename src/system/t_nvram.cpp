// Settings task (task 14): owns the settings files. At start it checks their format and
// loads the unit header and every stored setting into the data store at writer priority 2,
// then publishes TNVR; afterwards it saves changed settings every 600 s, on semaphore 102
// and at shutdown, writes header items as soon as they change, and serves requests.
#include "system/t_nvram.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "lang_messages.h"
#include "system/data_types.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "system/u_setting_check.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"
#include "util/u_wstring.h"

namespace {

constexpr FOURCHARID s_4chSaveAlways[] = {
    FOURCHARID_MAKE("SCUO"), FOURCHARID_MAKE("CREV"), FOURCHARID_MAKE("SCFO"), FOURCHARID_MAKE("SFVR"),
    FOURCHARID_MAKE("SMDL"), FOURCHARID_MAKE("SENB"), FOURCHARID_MAKE("SENU"), FOURCHARID_MAKE("SEDB"),
    FOURCHARID_MAKE("SEDU"), FOURCHARID_MAKE("SEIB"), FOURCHARID_MAKE("SEIU"), FOURCHARID_MAKE("SETB"),
    FOURCHARID_MAKE("SLNG"), FOURCHARID_MAKE("SIMT"), FOURCHARID_MAKE("SCOM"), FOURCHARID_MAKE("SCOP"),
    FOURCHARID_MAKE("SNNS"), FOURCHARID_MAKE("SFID"), FOURCHARID_MAKE("SFSR"), FOURCHARID_MAKE("STMD"),
    FOURCHARID_MAKE("SDBV"), FOURCHARID_MAKE("SDEN"), FOURCHARID_MAKE("SNNT"), FOURCHARID_MAKE("SMAC"),
    FOURCHARID_MAKE("SNMV"), 0};

constexpr U32 SAVE_PERIOD_MS = 600000;
// Seconds a storage notice stays on screen.
constexpr U32 NOTICE_SECONDS = 30;

TIMER_INFO* s_pSaveSettings = nullptr;
// Set by the start-up root before the task starts; read on the task.
T_NVRAM_HOOKS s_hooks = {nullptr, nullptr};
// A failed save has been told to the owner; cleared by the next save that succeeds, so one
// fault gives one notice however often the saves fail.
bool s_bSaveFaultShown = false;

[[noreturn]] void vFatal(U32 u32Line, const char* pcText) {
  ERROR_error(__FILE__, u32Line, pcText);
  U_RESET_vReset(FALSE, FALSE);
}

// Logs a storage fault with its errno text and tells the owner on screen. The unit goes on
// running: settings that cannot be stored are kept in memory.
void vStorageFault(const char* pcWhat, const char* const* message) {
  const int nFault = H_NVRAM_nFault();
  log_me("NVRAM - %s: %s (%s)", pcWhat, H_NVRAM_sFaultText().c_str(), std::strerror(nFault != 0 ? nFault : EIO));
  if (s_hooks.pfShowNotice != nullptr) s_hooks.pfShowNotice(message[nCurrentLanguage()], NOTICE_SECONDS);
}

// Writes the pending changes out; a failure is logged and told once until a save succeeds.
bool bWriteBack() {
  if (H_NVRAM_bFlashWriteBack()) {
    s_bSaveFaultShown = false;
    return true;
  }
  if (s_bSaveFaultShown) return false;
  s_bSaveFaultShown = true;
  vStorageFault("settings not saved", Storage_Save_Fault);
  return false;
}

void vWriteBack() { (void)bWriteBack(); }

// Saves asked for through T_NVRAM_bSaveNow: each request takes a number; a save covers every
// request numbered before it began, and reports the last number it covered and its result.
std::mutex s_saveLock;
std::condition_variable s_saveDone;
U64 s_u64SaveRequested = 0;
U64 s_u64SaveCovered = 0;
bool s_bLastSaveOk = true;

BOOLEAN bSaveAlways(FOURCHARID id) {
  for (const FOURCHARID* p = s_4chSaveAlways; *p != 0; ++p)
    if (*p == id) return TRUE;
  return FALSE;
}

// New data-store items the settings load leaves to the rest of the program.
constexpr U32 ITEMS_KEPT_FOR_THE_PROGRAM = 300;
// Stored settings not loaded for want of room; logged once per load.
U32 s_u32NotLoaded = 0;
// Stored ids that are no setting of this program: the first few are logged by name, the
// rest counted (a damaged bitmap can mark thousands of slots).
constexpr U32 UNKNOWN_IDS_LOGGED = 8;
U32 s_u32UnknownIds = 0;

// TRUE when a stored entry may be loaded: a setting this program defines with a value of its
// kind, or a unit-header item. Anything else stays in the file but is not loaded: an unknown
// id is dropped, a value outside its setting's kind leaves the owner's default in place.
bool bLoadable(const NVR_ENTRY& entry) {
  if (H_NVRAM_bIsHeaderId(entry.id) && (entry.id & 0xFF) != 'S') return true;
  const char acId[5] = {FOURCHARID_CHAR(entry.id, 0), FOURCHARID_CHAR(entry.id, 1), FOURCHARID_CHAR(entry.id, 2),
                        FOURCHARID_CHAR(entry.id, 3), '\0'};
  if (U_SETTING_bIsSetting(entry.id)) {
    // The unit's own file, read once a start: every refusal is named (the registry's limit
    // is for peers that can send bad values over and over).
    const SETTING_CHECK eCheck = U_SETTING_eCheck(entry.id, entry.data);
    if (eCheck == SETTING_OK) return true;
    log_me("settings load: %s = 0x%X refused, %s", acId, static_cast<unsigned>(entry.data.RawData),
           U_SETTING_pcCheckText(eCheck));
    return false;
  }
  if (s_u32UnknownIds++ < UNKNOWN_IDS_LOGGED) {
    log_me("settings load: %s (slot %u) is no setting of this program, dropped", acId, H_NVRAM_u32XlatID(entry.id));
  }
  return false;
}

// Writes a loaded value into the data store at priority 2, creating the item when missing;
// an entry that is not loadable is left out, and so is a new item once the store's room is
// down to what the program needs.
void vLoad(const NVR_ENTRY& entry) {
  if (!bLoadable(entry)) return;
  DB_DATA_TYPE value{};
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetch(entry.id, &value, &bValid, nullptr)) {
    H_DATABASE_bUpdateValue(entry.id, entry.data, P_NORMAL);
  } else if (H_DATABASE_u32RoomForItems() <= ITEMS_KEPT_FOR_THE_PROGRAM) {
    if (s_u32NotLoaded++ == 0) log_me("NVRAM - too many stored settings: %08X and later ones not loaded", entry.id);
  } else {
    H_DATABASE_bUpdateEverything(entry.id, entry.data, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
}

BOOLEAN bWriteItem(FOURCHARID id, DB_DATA_TYPE value) {
  NVR_ENTRY entry{id, value};
  return H_NVRAM_bWriteFCID(&entry);
}

// Writes a header item's current data-store value to the file when it exists and is valid.
void vWriteHeaderFromStore(FOURCHARID id, U32 u32Line) {
  DB_DATA_TYPE value{};
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetch(id, &value, &bValid, nullptr) && bValid && !bWriteItem(id, value)) {
    log_me("[%u] NVRAM - error writing header item %08X", u32Line, id);
  }
  vWriteBack();
}

void vLoadHeader() {
  for (U32 n = 0; n < NVRAM_HEADER_ROWS; ++n) {
    UNIT_HEADER_CONTROL& row = s_4chHeader[n];
    if (row.id == NVRAM_HEADER_EMPTY || row.id == FOURCHARID_MAKE("NVER")) continue;
    NVR_ENTRY entry{row.id, {}};
    if (H_NVRAM_bReadUnitHeaderEntry(n, &entry)) {
      vLoad(entry);
      if (!row.bRegistered) {
        if (!H_DATABASE_bRegisterForDataWithConditions(row.id, M_NVRAM, TRUE, FALSE, FALSE))
          vFatal(__LINE__, "Database: problem registering");
        row.bRegistered = TRUE;
      }
    } else if (!row.bRegistered && H_DATABASE_bRegisterForDataWithConditions(row.id, M_NVRAM, TRUE, FALSE, FALSE)) {
      vWriteHeaderFromStore(row.id, __LINE__);
      row.bRegistered = TRUE;
    }
  }
}

void vHandleMessage(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN:
      if (s_pSaveSettings != nullptr) {
        L_TIMER_Stop(s_pSaveSettings);
        L_TIMER_Release(s_pSaveSettings);
        s_pSaveSettings = nullptr;
      }
      T_NVRAM_vHandleDataSave();
      break;
    case CMD_ID_NEW_DATA: {
      auto* pNew = reinterpret_cast<MESSAGE_NEW_DATA*>(pMsg);
      if (H_NVRAM_bIsHeaderId(pNew->FourCharId)) {
        bWriteItem(pNew->FourCharId, pNew->dbValue);
        vWriteBack();
      }
      break;
    }
    case CMD_ID_RESET_POS: {
      NVR_ENTRY entry{FOURCHARID_MAKE("SLNG"), {}};
      if (H_NVRAM_bGetItemByID(&entry)) H_DATABASE_bUpdateValue(FOURCHARID_MAKE("SLNG"), entry.data, P_NORMAL);
      break;
    }
    case CMD_ID_WRITE_TO_HEADER: {
      FOURCHARID id = reinterpret_cast<MSG_NVR_ID*>(pMsg)->id;
      U32 u32Row = T_NVRAM_u32FetchItemNumber(id);
      if (u32Row == 0xFFFFFFFFu) break;
      if (s_4chHeader[u32Row].bRegistered) {
        // A row registered at load time whose item was created later (the start-up task
        // completes the header on first boot): store it once, while its slot is empty.
        NVR_ENTRY stored{id, {}};
        if (!H_NVRAM_bGetItemByID(&stored)) vWriteHeaderFromStore(id, __LINE__);
        break;
      }
      if (H_DATABASE_bRegisterForDataWithConditions(id, M_NVRAM, TRUE, FALSE, FALSE)) {
        vWriteHeaderFromStore(id, __LINE__);
      }
      s_4chHeader[u32Row].bRegistered = TRUE;
      break;
    }
    case CMD_ID_WRITE_TO_NVR: {
      FOURCHARID id = reinterpret_cast<MSG_NVR_ID*>(pMsg)->id;
      DB_DATA_TYPE value{};
      BOOLEAN bValid = FALSE;
      if ((id & 0xFF) == 'S' && H_DATABASE_bFetch(id, &value, &bValid, nullptr)) {
        bWriteItem(id, value);
        vWriteBack();
      }
      break;
    }
    case CMD_ID_SCRATCH_NVR:
      H_NVRAM_bScratchNVR(NVRAM_SCRATCH_CODE1, NVRAM_SCRATCH_CODE2);
      break;
    case CMD_ID_READ_SONAR_DATA: {
      auto* p = reinterpret_cast<MSG_SONAR_DATA*>(pMsg);
      p->bSuccess = p->pSonarData != nullptr ? H_NVRAM_bReadSonarData(p->pSonarData) : FALSE;
      break;
    }
    case CMD_ID_WRITE_SONAR_DATA: {
      auto* p = reinterpret_cast<MSG_SONAR_DATA*>(pMsg);
      p->bSuccess = p->pSonarData != nullptr ? H_NVRAM_bWriteSonarData(p->pSonarData) : FALSE;
      break;
    }
    case CMD_ID_READ_PERSONALIZED: {
      auto* p = reinterpret_cast<MSG_READ_PERSONALIZED*>(pMsg);
      p->bSuccess = p->pPersonData != nullptr ? H_NVRAM_bReadPersonalizationData(p->pPersonData) : FALSE;
      break;
    }
    case CMD_ID_WRITE_PERSONALIZED: {
      auto* p = reinterpret_cast<MSG_READ_PERSONALIZED*>(pMsg);
      p->bSuccess = p->pPersonData != nullptr ? H_NVRAM_bWritePersonalizationData(p->pPersonData) : FALSE;
      break;
    }
    default:
      break;
  }
}

}  // namespace

U32 T_NVRAM_u32FetchItemNumber(FOURCHARID id) {
  for (U32 n = 0; n < NVRAM_HEADER_ROWS; ++n) {
    if (s_4chHeader[n].id == NVRAM_HEADER_EMPTY) break;
    if (s_4chHeader[n].id == id) return n;
  }
  return 0xFFFFFFFFu;
}

namespace {

// Starts fresh files that keep the model and the configuration through the data store:
// for a file set of another format, and for one without a format mark.
void vStartFreshFiles(const DB_DATA_TYPE& version) {
  H_NVRAM_vVersionChangeFindAndSave(FCID_SMDL);
  H_NVRAM_vVersionChangeFindAndSave(FOURCHARID_MAKE("SCFO"));
  H_NVRAM_bScratchNVR(NVRAM_SCRATCH_CODE1, NVRAM_SCRATCH_CODE2);
  H_NVRAM_vCloseAll();
  H_NVRAM_eInit();
  bWriteItem(FCID_NVER, version);
  vWriteBack();
}

}  // namespace

void T_NVRAM_vInitHardware() {
  // Storage that cannot be read or written never stops the unit: it starts on the defaults
  // (in memory only while the files cannot be used) or on what a damaged file still held,
  // says why in the log and on screen, and the next start after the fault is gone is a
  // normal one.
  NVR_STATE eState = H_NVRAM_eInit();
  H_DATABASE_bUpdateValueBoolean(FCID_CNVR, TRUE, P_NORMAL);
  if (eState == STATE_HARDWARE_FAILURE) {
    vStorageFault("settings files cannot be used, running on defaults", Storage_Settings_Fault);
    s_bSaveFaultShown = true;
    return;
  }
  if (H_NVRAM_nFault() != 0) {
    vStorageFault("damaged settings files kept aside, running on the settings they still held",
                  Storage_Settings_Fault);
  }
  DB_DATA_TYPE version{};
  version.RawData = NVRAM_VERSION;
  NVR_ENTRY entry{};
  if (H_NVRAM_bReadUnitHeaderEntry(0, &entry) && entry.id == FCID_NVER) {
    if (entry.data.RawData == NVRAM_VERSION) return;
    // A file set of another format: erase everything and start fresh files.
    vStartFreshFiles(version);
    return;
  }
  // No format mark: a first start, or files whose mark was lost with a damaged part; what
  // they still hold is of this format.
  if (eState != STATE_VIRGIN) log_me("NVRAM - no NVR version number: format mark written again");
  bWriteItem(FCID_NVER, version);
  vWriteBack();
}

namespace {

// A setting the program made but the registry does not know would be saved and then dropped
// at the next start: it is saved all the same, and the first few are logged once each so
// that the omission is found.
constexpr U32 UNREGISTERED_LOGGED = 8;
FOURCHARID s_aUnregistered[UNREGISTERED_LOGGED] = {};
U32 s_u32Unregistered = 0;

void vNoteUnregistered(FOURCHARID id) {
  if (U_SETTING_bIsSetting(id) || s_u32Unregistered >= UNREGISTERED_LOGGED) return;
  for (U32 n = 0; n < s_u32Unregistered; ++n)
    if (s_aUnregistered[n] == id) return;
  s_aUnregistered[s_u32Unregistered++] = id;
  log_me("settings save: %08X is no registered setting and will not load at the next start", id);
}

}  // namespace

namespace {

// TRUE when the files hold what was saved.
bool bSave() {
  U32 u32State = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_CCST, &u32State, &bValid, nullptr)) return true;
  BOOLEAN bRestricted = (u32State == STATE_BURN_IN || u32State == STATE_POINT_OF_SALE) ? TRUE : FALSE;
  MULTI_FETCH_CONTROL_STRUCTURE control{};
  control.cMatch = 'S';
  while (H_DATABASE_bFetchNextBeginningWith(&control)) {
    if (bRestricted && !bSaveAlways(control.id)) continue;
    vNoteUnregistered(control.id);
    if (!H_NVRAM_bIsHeaderId(control.id)) {
      NVR_ENTRY stored{control.id, {}};
      if (H_NVRAM_bGetItemByID(&stored) && stored.data.RawData == control.data.RawData) continue;
    }
    bWriteItem(control.id, control.data);
  }
  return bWriteBack();
}

}  // namespace

void T_NVRAM_vHandleDataSave() {
  U64 u64Covered = 0;
  {
    std::lock_guard<std::mutex> guard(s_saveLock);
    u64Covered = s_u64SaveRequested;
  }
  const bool bOk = bSave();
  {
    std::lock_guard<std::mutex> guard(s_saveLock);
    s_u64SaveCovered = u64Covered;
    s_bLastSaveOk = bOk;
  }
  s_saveDone.notify_all();
}

BOOLEAN T_NVRAM_bSaveNow(U32 u32WaitMs) {
  U32 u32Mailbox = 0;
  if (!H_DATABASE_bFetchU32(FCID_TNVR, &u32Mailbox, nullptr, nullptr)) return FALSE;
  std::unique_lock<std::mutex> lock(s_saveLock);
  const U64 u64Mine = ++s_u64SaveRequested;
  L_SEMA_Signal(SEMA_NVRAM_UPDATE);
  if (!s_saveDone.wait_for(lock, std::chrono::milliseconds(u32WaitMs), [&] { return s_u64SaveCovered >= u64Mine; }))
    return FALSE;
  return s_bLastSaveOk ? TRUE : FALSE;
}

void T_NVRAM_vLoadSettings() {
  s_u32UnknownIds = 0;
  s_u32NotLoaded = 0;
  vLoadHeader();
  NVR_ENTRY entry{};
  for (U32 n = 0; H_NVRAM_bReadFEntry(n, &entry); ++n) vLoad(entry);
  for (U32 n = 0; H_NVRAM_bReadSEntry(n, &entry); ++n) vLoad(entry);
  if (s_u32UnknownIds > UNKNOWN_IDS_LOGGED)
    log_me("settings load: %u stored ids in all are no settings of this program, dropped", s_u32UnknownIds);
}

void T_NVRAM_vRegisterHooks(const T_NVRAM_HOOKS& hooks) { s_hooks = hooks; }

void T_NVRAM_vMain() {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  DB_DATA_TYPE value{};
  if (H_DATABASE_bUpdateEverything(FCID_CNVR, value, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE))
    vFatal(__LINE__, "Somebody else registered the NVR status");
  // The task's start makes its data-store registrations afresh (the store it registers with
  // is new) and has told the owner of no failed save yet.
  for (UNIT_HEADER_CONTROL& row : s_4chHeader) row.bRegistered = FALSE;
  s_bSaveFaultShown = false;
  T_NVRAM_vInitHardware();
  T_NVRAM_vLoadSettings();
  vWriteBack();  // what the load restored or completed, and the identity file, reach the flash now
  if (H_DATABASE_bUpdateEverythingU32(FCID_TNVR, M_NVRAM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE))
    vFatal(__LINE__, "Somebody else registered the NVR Task Maibox");
  s_pSaveSettings = L_TIMER_Allocate();
  if (s_pSaveSettings != nullptr) L_TIMER_Start(s_pSaveSettings, SAVE_PERIOD_MS, SAVE_PERIOD_MS, SEMA_NVRAM_UPDATE);
  if (s_hooks.pfSettingsLoaded != nullptr) s_hooks.pfSettingsLoaded();
  const SEMA asWait[] = {SEMA_MBOX_NVRAM, SEMA_NVRAM_UPDATE, 0};
  for (;;) {
    S32 s32Sema = L_SEMA_WaitMultiple(asWait);
    if (s32Sema == SEMA_NVRAM_UPDATE) {
      T_NVRAM_vHandleDataSave();
      continue;
    }
    while (void* pv = L_MBOX_Receive(M_NVRAM)) {
      vHandleMessage(static_cast<GENERIC_MESSAGE*>(pv));
      H_MEMORY_vDumpMail(pv);
    }
  }
}
