// Accessory task (task 24): the list of supported accessories sorted by name, their
// connection states judged from the data store, and the inventory view. The list is built
// on the accessory task's thread and walked by the view task's draw callback: a rebuild makes
// the whole new list first, swaps it in under the list lock and frees the old one after, so
// a draw never walks a released record.
#include "instruments/t_acc.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "drivers/h_board.h"
#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "system/error.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/system_state.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"
#include "ui/t_info_layer.h"
#include "util/u_wstring.h"

namespace {

typedef enum tag_PHASE : U32 {
  PHASE_STARTUP = 1,
  PHASE_SHUTDOWN = 2,
} PHASE;

constexpr U8 kBadUnit = 0xFF;  // a unit number without an entry: never connected
constexpr size_t kNameCompare = 30;

// The order matters: T_ACC_vInitSupportedAccessories takes only the first three entries for
// Unicode languages, which leaves out the two remote entries. The array itself is not linked into
// a list; s_pCopy gives each entry a block of its own, since s_vFreeList releases every record it
// walks.
const SUPPORTED_ACCESSORY sArrayAccessory[5] = {
    {Temperature, FALSE, FCID_ITMP, 0, nullptr, FALSE}, {Speed, FALSE, FCID_ISTW, 0, nullptr, FALSE},
    {GPS_Label, FALSE, FCID_IPFI, 0, nullptr, FALSE},   {Remote_Label, FALSE, FCID_IBTR, 0, nullptr, FALSE},
    {Remote_Dongle, FALSE, FCID_IBTD, 0, nullptr, FALSE},
};

// Indexed directly by unit number, hence the extra element; entry 0 is unused because unit 0 marks
// a record judged from the data store.
UNIT_CONNECT s_unit_status[ACC_MAX_UNIT + 1];
std::mutex s_listLock;  // the list head and the records' states, between task and draw
SUPPORTED_ACCESSORY* s_SupportedAccessoryList = nullptr;
PHASE s_ePhase = PHASE_STARTUP;
BOOLEAN s_bDiagnosticMode = FALSE;
BOOLEAN s_bInitialState = FALSE;
U32 s_eDataBoxOption = 0;

constexpr SEMA s_aWaitList[] = {SEMA_MBOX_ACC, 0};

const char* s_pcName(const SUPPORTED_ACCESSORY* p) { return p->pAccessoryName[nCurrentLanguage()]; }

// Name order: 8-bit languages compare 30-character copies with the first letter capitalised;
// Unicode languages compare the wide texts.
int s_nCompare(const SUPPORTED_ACCESSORY* a, const SUPPORTED_ACCESSORY* b) {
  if (U_WSTRING_bIsUnicodeLanguage()) return U_WSTRING_s32w_strncmp(s_pcName(a), s_pcName(b), 0);
  // The 31st byte stays 0, as strncpy writes no terminator when a name fills all 30. Names that
  // differ only after the 30th character compare equal, and s_vInsert takes them for duplicates.
  char acA[kNameCompare + 1] = {}, acB[kNameCompare + 1] = {};
  std::strncpy(acA, s_pcName(a), kNameCompare);
  std::strncpy(acB, s_pcName(b), kNameCompare);
  // The cast matters where char is signed: toupper is undefined for the negative values that
  // letters outside ASCII would give.
  acA[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(acA[0])));
  acB[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(acB[0])));
  return std::strcmp(acA, acB);
}

// Inserts a record in name order; a record whose name is already listed is released.
void s_vInsert(SUPPORTED_ACCESSORY** ppHead, SUPPORTED_ACCESSORY* pNew) {
  // pp points at the link to change, be it the head or a next field, so inserting at the front, in
  // the middle or at the end takes the same two assignments.
  SUPPORTED_ACCESSORY** pp = ppHead;
  while (*pp != nullptr) {
    const int n = s_nCompare(pNew, *pp);
    if (n == 0) {
      // The record listed first wins and keeps its state. pNew belongs to this function from the
      // call on, so the caller must not use it afterwards.
      H_MEMORY_vFree(pNew);
      return;
    }
    if (n < 0) break;
    pp = &(*pp)->next;
  }
  pNew->next = *pp;
  *pp = pNew;
}

SUPPORTED_ACCESSORY* s_pCopy(const SUPPORTED_ACCESSORY& entry) {
  auto* p = static_cast<SUPPORTED_ACCESSORY*>(H_MEMORY_pvCalloc(1, sizeof(SUPPORTED_ACCESSORY)));
  *p = entry;
  p->next = nullptr;
  return p;
}

void s_vFreeList(SUPPORTED_ACCESSORY* p) {
  while (p != nullptr) {
    SUPPORTED_ACCESSORY* pNext = p->next;
    H_MEMORY_vFree(p);
    p = pNext;
  }
}

// Puts a complete new list in place of the old and releases the old one.
void s_vPublish(SUPPORTED_ACCESSORY* pNew) {
  SUPPORTED_ACCESSORY* pOld = nullptr;
  {
    // The draw callback holds this lock for its whole walk, so after the swap it can no longer be
    // on the old list, and the release below needs no lock.
    std::lock_guard<std::mutex> lock(s_listLock);
    pOld = s_SupportedAccessoryList;
    s_SupportedAccessoryList = pNew;
  }
  s_vFreeList(pOld);
}

// A copy of the current list (the task adds to a copy and publishes it whole).
SUPPORTED_ACCESSORY* s_pCopyList(void) {
  // The copies keep bConnected and any id and name that s_vJudge has changed, so a rebuild from
  // them does not lose these. Adding at the tail keeps the order.
  std::lock_guard<std::mutex> lock(s_listLock);
  SUPPORTED_ACCESSORY* pHead = nullptr;
  SUPPORTED_ACCESSORY** ppTail = &pHead;
  for (const SUPPORTED_ACCESSORY* p = s_SupportedAccessoryList; p != nullptr; p = p->next) {
    *ppTail = s_pCopy(*p);
    ppTail = &(*ppTail)->next;
  }
  return pHead;
}

// Records with a unit number follow the unit table; the others follow their own item in the data
// store. The record is written to, so one in the published list may be judged only with s_listLock
// held.
void s_vJudge(SUPPORTED_ACCESSORY* p) {
  if (p->unitID != 0) {
    // Tested before the table is read, so an unusable number neither indexes past the end nor
    // turns connected in the point-of-sale state.
    if (p->unitID == kBadUnit || p->unitID > ACC_MAX_UNIT) {
      p->bConnected = FALSE;
    } else if (H_DATABASE_u32FetchOr(FCID_CCST, 0) == STATE_POINT_OF_SALE) {
      p->bConnected = TRUE;
    } else {
      const UNIT_CONNECT e = s_unit_status[p->unitID];
      p->bConnected = e == CONNECT_ONLINE || e == CONNECT_GATEWAY ? TRUE : FALSE;
    }
    return;
  }
  DB_DATA_TYPE value{};
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetch(p->FourCharId, &value, &bValid, nullptr) || !bValid) {
    p->bConnected = FALSE;
    return;
  }
  const FOURCHARID id = p->FourCharId;
  if (id == FCID_ISTW) {
    if (value.fVal != 0.0f) p->bConnected = TRUE;  // a speed of 0 keeps the last state
  } else if (id == FCID_IRDR || id == FCID_IBTR || id == FCID_IBTD) {
    p->bConnected = value.u32Val != 0 ? TRUE : FALSE;
  } else if (id == FCID_IPFI) {
    U32 u32Type = 0;
    BOOLEAN bTypeValid = FALSE;
    // With FCID_GPSC valid and equal to 5, the GPS record turns into the heading-sensor record and
    // is judged by the FCID_GPSC branch from the next pass on. Its place in the list does not
    // change.
    if (H_DATABASE_bFetchU32(FCID_GPSC, &u32Type, &bTypeValid, nullptr) && bTypeValid && u32Type == 5) {
      p->FourCharId = FCID_GPSC;
      p->pAccessoryName = GPS_Heading_Sensor;
      p->bConnected = TRUE;
    } else {
      p->bConnected = value.u32Val != 0 ? TRUE : FALSE;
    }
  } else if (id == FCID_GPSC) {
    if (value.u32Val != 0) {
      p->bConnected = TRUE;
    } else {
      // The way back: with FCID_GPSC at 0, an FCID_IPFI of 2 restores the GPS entry, while 0
      // leaves the heading sensor listed as unconnected.
      const U32 u32Fix = H_DATABASE_u32FetchOr(FCID_IPFI, 0);
      if (u32Fix == 1 || u32Fix == 2) {
        p->FourCharId = FCID_IPFI;
        p->pAccessoryName = GPS_Label;
        p->bConnected = TRUE;
      } else {
        p->bConnected = FALSE;
      }
    }
  } else {
    // The remaining ids, FCID_ITMP among them, count as connected as soon as their item is valid,
    // whatever its value.
    p->bConnected = TRUE;
  }
}

// ---- Drawing.

bool s_bWide() { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }
COLOR s_color(U32 u32Index) { return gCOLOR_pcolColorTable[u32Index]; }

void s_vLine(BITMAP* pBitmap, U32 u32Color, S32 x0, S32 y0, S32 x1, S32 y1) {
  const POINT a = {x0, y0}, b = {x1, y1};
  G_LINE_vDraw(pBitmap, s_color(u32Color), &a, &b);
}
void s_vBox(BITMAP* pBitmap, U32 u32Color, S32 x, S32 y, U32 w, U32 h, bool bFilled) {
  const POINT pt = {x, y};
  if (bFilled) {
    G_BOX_vDrawFilled(pBitmap, s_color(u32Color), &pt, w, h);
  } else {
    G_BOX_vDraw(pBitmap, s_color(u32Color), &pt, w, h);
  }
}

bool s_bSkippedInIce(const SUPPORTED_ACCESSORY* p) {
  return p->FourCharId == FCID_IBTD || p->FourCharId == FCID_IBTT || p->FourCharId == FCID_IBTR;
}

// ---- Messages.

void s_vHandleRunSystem(void) {
  if (H_DATABASE_u32FetchOr(FCID_CCST, 0) == STATE_DIAGNOSTIC) {
    s_bDiagnosticMode = TRUE;
    // Read before the update below overwrites it; the shutdown message puts this value back.
    s_bInitialState = H_DATABASE_bFetchBooleanOr(FCID_SVAC, FALSE);
    H_DATABASE_bUpdateValueBoolean(FCID_SVAC, TRUE, P_NORMAL);
  }
  T_ACC_vFindAllSupportedAccessories();
}

void s_vHandleMessage(void* pvMsg) {
  const auto* pHeader = static_cast<const GENERIC_MESSAGE*>(pvMsg);
  switch (pHeader->Cmd) {
    case CMD_ID_SHUTDOWN:
      if (s_bDiagnosticMode) H_DATABASE_bUpdateValueBoolean(FCID_SVAC, s_bInitialState, P_NORMAL);
      H_ACCPOWER_vPowerOff();
      s_ePhase = PHASE_SHUTDOWN;
      break;
    case CMD_ID_NEW_DATA: {
      if (s_ePhase == PHASE_SHUTDOWN) break;
      const auto* pNew = static_cast<const MESSAGE_NEW_DATA*>(pvMsg);
      // The language decides both the sort order and the number of built-in entries, so a new one
      // needs a list built from the start.
      if (pNew->FourCharId == FCID_SLNG) T_ACC_vInitSupportedAccessories();
      if (pNew->FourCharId == FCID_SDBO) s_eDataBoxOption = pNew->dbValue.u32Val;
      break;
    }
    case CMD_ID_RESET_POS:
      // Starting again from the built-in entries drops those found earlier; the search then adds
      // back only what the data store still has.
      T_ACC_vInitSupportedAccessories();
      T_ACC_vFindAllSupportedAccessories();
      break;
    case CMD_ID_RUN_SYSTEM:
      if (s_ePhase != PHASE_SHUTDOWN) s_vHandleRunSystem();
      break;
    default: break;
  }
  // The message is released once, after the switch, so each case must leave by break and not by
  // return; pNew points into the message and is invalid from here on.
  H_MEMORY_vDumpMail(pvMsg);
}

void s_vInit(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_ACC_vMain", static_cast<long>(syscall(SYS_gettid)));
  if (H_DATABASE_bUpdateEverythingU32(FCID_TAUX, M_ACCESSORY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Accessory Communications Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  H_ACCPOWER_vPowerOn();
  L_MBOX_DefineSema(M_ACC_REPLY, SEMA_ACC_REPLY);
  DB_DATA_TYPE value{};
  const DB_ATTRIBUTES attributes = {D_UNKNOWN, Accessory_Test, DB_NEVER_STALE};
  H_DATABASE_vReadOrSetDefault(FCID_SVAC, &value, P_NORMAL, &attributes);
  U_VIEW_bRegisterLayer(T_ACC_vDrawInventoryView, DIAGNOSTIC_ACCESSORY_CATALOG, USED_BY_NONE, 0, FCID_SVAC, FALSE,
                        Playback, Simulation, Simulation);
  U_VIEW_bRegisterLayer(T_INFO_vDrawInfoLayer_Instrumentation_SonarView, INFO_ACCESSORY_LAYER,
                        DIAGNOSTIC_ACCESSORY_CATALOG, 0, 0, TRUE, nullptr, nullptr, nullptr);
  T_ACC_vInitSupportedAccessories();
  H_DATABASE_bRegisterForDataWithConditions(FCID_SLNG, M_ACCESSORY, TRUE, FALSE, FALSE);
  s_eDataBoxOption = H_DATABASE_u32FetchOr(FCID_SDBO, 0);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SDBO, M_ACCESSORY, TRUE, FALSE, FALSE);
}

}  // namespace

void T_ACC_vInitSupportedAccessories(void) {
  const size_t n = U_WSTRING_bIsUnicodeLanguage() ? 3 : 5;
  SUPPORTED_ACCESSORY* pNew = nullptr;
  for (size_t i = 0; i < n; ++i) s_vInsert(&pNew, s_pCopy(sArrayAccessory[i]));
  s_vPublish(pNew);
}

void T_ACC_vFindAllSupportedAccessories(void) {
  SUPPORTED_ACCESSORY* pNew = s_pCopyList();
  MULTI_FETCH_CONTROL_STRUCTURE walk{};
  walk.cMatch = 'X';
  while (H_DATABASE_bFetchNextBeginningWith(&walk)) {
    if (walk.extras.ppcText == nullptr) continue;
    SUPPORTED_ACCESSORY entry{walk.extras.ppcText, FALSE, walk.id, 0, nullptr, FALSE};
    // Characters 2 and 3 of the id are read as a decimal unit number: "07" gives unit 7. Text that
    // is no number gives 0, and the record is then judged from the data store.
    const char acUnit[3] = {FOURCHARID_CHAR(walk.id, 2), FOURCHARID_CHAR(walk.id, 3), '\0'};
    const long nUnit = std::strtol(acUnit, nullptr, 10);
    // A number outside 1 to ACC_MAX_UNIT still gets its record listed, but s_vJudge will not show
    // it as connected.
    if (nUnit != 0) entry.unitID = nUnit >= 1 && nUnit <= long{ACC_MAX_UNIT} ? static_cast<U8>(nUnit) : kBadUnit;
    s_vInsert(&pNew, s_pCopy(entry));
  }
  s_vPublish(pNew);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_ACC_vUpdateConnectionStatus(SUPPORTED_ACCESSORY* pFirst) {
  for (SUPPORTED_ACCESSORY* p = pFirst; p != nullptr; p = p->next) s_vJudge(p);
}

// The head is handed out without locking: hold T_ACC_vLockList from before this call until the
// last use of the records, because a rebuild frees them.
SUPPORTED_ACCESSORY* T_ACC_pGetAccoryList(void) { return s_SupportedAccessoryList; }

void T_ACC_vUpdateAccessoryStatus(void) {
  std::lock_guard<std::mutex> lock(s_listLock);
  T_ACC_vUpdateConnectionStatus(s_SupportedAccessoryList);
}

// The mutex is not recursive: a thread holding it must not call T_ACC_vUpdateAccessoryStatus, the
// draw callback or either rebuild function, which lock it themselves and would block for good.
void T_ACC_vLockList(void) { s_listLock.lock(); }
void T_ACC_vUnlockList(void) { s_listLock.unlock(); }

void T_ACC_vSetUnitStatus(U32 u32Unit, UNIT_CONNECT eStatus) {
  // Unit 0 and numbers above the table are ignored. A new state shows only when the records are
  // judged next.
  if (u32Unit >= 1 && u32Unit <= ACC_MAX_UNIT) s_unit_status[u32Unit] = eStatus;
}

void T_ACC_vDrawInventoryView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin());
  const U32 nWidth = static_cast<U32>(800 - x0);
  s_vBox(pBitmap, 238, 0, 0, 800, 480, true);
  s_vBox(pBitmap, 32, x0, 0, nWidth, 440, false);
  s_vBox(pBitmap, 237, x0 + 1, 1, nWidth - 2, 438, true);
  s_vBox(pBitmap, 32, x0, 440, nWidth, 40, false);
  s_vBox(pBitmap, 238, x0 + 1, 441, nWidth - 2, 38, true);
  const FONT_DEF* pTitleFont = s_bWide() ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
  const char* pcTitle = Accessory_Test[nCurrentLanguage()];
  // Centres the title between x0 and 800: with x0 = 200 and a text 100 wide it starts at 200 +
  // (600 - 100) / 2 = 450.
  POINT title = {x0 + (static_cast<S32>(nWidth) - static_cast<S32>(G_STRING_u32GetWidth(pTitleFont, pcTitle))) / 2,
                 452};
  G_STRING_vPut(pBitmap, s_color(35), &title, pTitleFont, pcTitle);
  s_vLine(pBitmap, 236, x0, 478, 798, 478);
  s_vLine(pBitmap, 236, x0, 478, x0, 441);
  s_vLine(pBitmap, 239, x0 + 1, 441, 798, 441);
  s_vLine(pBitmap, 239, x0 + 1, 441, x0 + 1, 477);

  const FONT_DEF* pNameFont = s_bWide() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
  const FONT_DEF* pStateFont = s_bWide() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
  const bool bIce = H_DATABASE_bFetchBooleanOr(FCID_SICE, FALSE) != FALSE;
  {
    std::lock_guard<std::mutex> lock(s_listLock);
    // Judged at each draw under the same lock as the walk, so the rows show the states found by
    // this pass.
    T_ACC_vUpdateConnectionStatus(s_SupportedAccessoryList);
    S32 y = 411;
    for (const SUPPORTED_ACCESSORY* p = s_SupportedAccessoryList; p != nullptr; p = p->next) {
      // Left out before y moves, so a skipped record leaves no empty row.
      if (bIce && s_bSkippedInIce(p)) continue;
      POINT name = {x0 + 12, y};
      G_STRING_vPut(pBitmap, s_color(35), &name, pNameFont, s_pcName(p));
      const char* pcState = (p->bConnected ? Connected_Caps : Unconnected_Caps)[nCurrentLanguage()];
      const S32 nStateWidth = static_cast<S32>(G_STRING_u32GetWidth(pStateFont, pcState));
      // The state text ends at x = 788 whatever its width: one 100 wide starts at 688, and the
      // line drawn at the same y stops 10 before it, at 678.
      POINT state = {788 - nStateWidth, y};
      G_STRING_vPut(pBitmap, s_color(p->bConnected ? 241 : 35), &state, pStateFont, pcState);
      s_vLine(pBitmap, 236, x0 + 22, y, 778 - nStateWidth, y);
      y -= 38;
    }
  }
  s_vLine(pBitmap, 236, x0, 439, 798, 439);
  s_vLine(pBitmap, 236, x0, 439, x0, 1);
  s_vLine(pBitmap, 238, x0 + 1, 1, 798, 1);
  s_vLine(pBitmap, 238, 798, 1, 798, 438);
}

void T_ACC_vMain(void) {
  s_vInit();
  for (;;) {
    // One wake-up empties the mailbox before the next wait. The loop has no exit: after the
    // shutdown message the task goes on receiving and releasing mail.
    L_SEMA_WaitMultiple(s_aWaitList);
    while (void* pvMsg = L_MBOX_Receive(M_ACCESSORY)) s_vHandleMessage(pvMsg);
  }
}
