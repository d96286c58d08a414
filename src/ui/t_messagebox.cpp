// Message-box task: queues the system's modal boxes from any task, draws the head of each
// queue on two layers of the view task, holds the key registration while a box waits for an
// answer and runs the chosen answer on its own thread (task 64). The set-up and removal
// operations run on the caller's thread; the draw callbacks on the view task.
#include "ui/t_messagebox.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "system/error.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/h_tick.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "ui/t_info.h"
#include "screen/u_keyboard.h"
#include "util/u_wstring.h"

namespace {

// Size of a box's line array as well as the cut-off for lines copied into it, so both change
// together.
constexpr U32 kMaxImageLines = 5;
// With the terminator taken off, this leaves 511 bytes of narrow text, or 510 bytes (255 two-byte
// units) of wide text.
constexpr size_t kMaxLineBytes = 512;  // a fixed-image statement line with its terminator
constexpr TICKS kDrawLockWait = 100;   // ms a draw callback waits for the queues
// Mask for giving the keys back: every bit of the low 16 except bit 0.
constexpr U32 kAllButPower = 0xFFFE;
constexpr U32 kDialogKeys = 0xFF6F;  // every key bit but the cursor pad and 0x80
constexpr S32 kScreenWidth = 800;
constexpr S32 kDefaultSplitPercent = 50;  // split position when the split item is absent

// One queued confirmation. The node owns pStatement and the lines in apMultiLineStatement, which
// are copies; titles, choices and the icon are stored as the caller's pointers and must stay valid
// until the box is gone. pNo belongs to the left choice and pYes to the right one, whatever their
// labels say.
struct MESSAGEBOX_CONF_NODE {
  MESSAGEBOX_CONF_NODE* pNext;
  char* pStatement;
  MESSAGEBOX_ACTION* pYes;
  MESSAGEBOX_ACTION* pNo;
  const char* pTitle;
  const char* pLeftChoice;
  const char* pRightChoice;
  // 0 means the box has no time limit and stays until it is answered or removed.
  U32 u32Timer;        // s
  U32 u32TimerExpire;  // ms on the free-running clock, 0 until first drawn
  MESSAGE_BOX_TYPE eType;
  const ICON* pIcon;
  U32 u32NumberOfInputLines;
  char* apMultiLineStatement[kMaxImageLines];
};

// One queued notice. It has no answers and takes no keys, so it ends through its timer or through
// removal by its text; with a timer of 0 only the removal is left.
struct MESSAGEBOX_INFO_NODE {
  MESSAGEBOX_INFO_NODE* pNext;
  char* pStatement;
  INFO_ICON_TYPE eIcon;
  U32 u32Timer;
  U32 u32TimerExpire;
};

// One queued box of a view pane. As with the confirmation node, only pStatement is an owned copy.
// A choice can be a label, an icon or both.
struct MESSAGEBOX_LOCAL_CONF_NODE {
  MESSAGEBOX_LOCAL_CONF_NODE* pNext;
  char* pStatement;  // none: a box of icons only
  MESSAGEBOX_ACTION* pYes;
  MESSAGEBOX_ACTION* pNo;
  const char* pTitle;
  const char* pLeftChoice;
  const char* pRightChoice;
  U32 u32Timer;
  U32 u32TimerExpire;
  MESSAGE_BOX_TYPE eType;
  // Data store item holding the split position in percent; 0 lets the box use the full width right
  // of the data-box column.
  FOURCHARID u32SplitSizeFcid;
  // Pane the box belongs to. Unless it is the full window, the box holds the cursor keys only
  // while this pane is the current one.
  SPLIT_WINDOW_TYPE eViewSplit;
  const ICON* pStatementIcon;
  const ICON* pLeftIcon;
  const ICON* pRightIcon;
};

// The base-map box's fixed text in both text forms.
constexpr char kBaseMapNarrow[] = "IBMU";
// Two bytes per character with the zero byte first. The terminator is two bytes as well, and both
// are written out because a braced array gets none of its own.
constexpr char kBaseMapWide[] = {0, 'I', 0, 'B', 0, 'M', 0, 'U', 0, 0};

}  // namespace

// Guarded by RES_MESSAGEBOX_CONF.
static MESSAGEBOX_CONF_NODE* s_pConf = nullptr;
static MESSAGEBOX_INFO_NODE* s_pInfo = nullptr;
// Its head answers keys only while s_pConf is empty, but it is drawn on its own layer in either
// case.
static MESSAGEBOX_LOCAL_CONF_NODE* s_pLocalConf = nullptr;
// TRUE while any registration made here is held. Which of the two kinds it is depends on
// s_bLocalKeysRegistered.
static BOOLEAN s_bKeysRegistered = FALSE;
// TRUE only together with s_bKeysRegistered: both TRUE means the cursor pad for a pane box, the
// first alone means the full dialog key set.
static BOOLEAN s_bLocalKeysRegistered = FALSE;

// ---- Helpers ---------------------------------------------------------------------------

namespace {

// Holds RES_MESSAGEBOX_CONF for a scope, waiting without limit.
class QueueLock {
 public:
  // Do not wait here for another resource that ranks before RES_MESSAGEBOX_CONF, such as RES_MENU;
  // the lock order puts this one after it.
  QueueLock() { L_MUTEX_LockWait(RES_MESSAGEBOX_CONF); }
  ~QueueLock() { L_MUTEX_Unlock(RES_MESSAGEBOX_CONF); }
  QueueLock(const QueueLock&) = delete;
  QueueLock& operator=(const QueueLock&) = delete;
};

// The draw callbacks' lock: at most 100 ms; owning it already counts as taken.
bool s_bDrawLock() {
  const ERC erc = L_MUTEX_LockTime(RES_MESSAGEBOX_CONF, kDrawLockWait);
  return erc == 0 || erc == -lsMUTEX_NESTED;
}

// The language is looked up at the call, so a label fetched during set-up keeps that language for
// as long as the box is queued.
const char* s_text(const char* const* pMessage) { return pMessage[nCurrentLanguage()]; }

const FONT_DEF* s_font() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}

// A copy of a text in the current text form, from the partitions without waiting; none when
// no block is free. A null text copies as an empty one. u32Limit (bytes with the terminator)
// cuts longer texts; 0 for none.
char* s_copyText(const char* pText, size_t nLimit = 0) {
  // The text form decides both the length count and the terminator, so a wide text is closed by
  // two zero bytes.
  const bool bWide = U_WSTRING_bIsUnicodeLanguage();
  const size_t nTerm = bWide ? 2 : 1;
  size_t nLen = pText == nullptr ? 0 : U_WSTRING_u32w_strlen(pText, FALSE);
  // Leaves room for the terminator inside the limit. With a limit of 512, a 600-byte narrow text
  // is cut to 511 bytes plus 1, a wide one to 510 plus 2; the mask keeps the wide length even so
  // that no character is split.
  if (nLimit != 0 && nLen + nTerm > nLimit) nLen = bWide ? (nLimit - nTerm) & ~size_t{1} : nLimit - nTerm;
  auto* pCopy = static_cast<char*>(H_MEMORY_pvMallocNoWait(nLen + nTerm));
  if (pCopy == nullptr) return nullptr;
  if (nLen != 0) std::memcpy(pCopy, pText, nLen);
  std::memset(pCopy + nLen, 0, nTerm);
  return pCopy;
}

// A missing text equals nothing, not even another missing text. Pane boxes made of icons only are
// therefore not found by a removal by statement.
bool s_bSameText(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  return U_WSTRING_s32w_strncmp(a, b, 0) == 0;
}

// Walks the whole line array, not just u32NumberOfInputLines, so it also serves a node whose lines
// were copied only in part. It relies on the node having been zeroed before filling. The node must
// already be off the queue, or never have been on it.
void s_vFreeConf(MESSAGEBOX_CONF_NODE* p) {
  for (char* pLine : p->apMultiLineStatement) H_MEMORY_vFree(pLine);
  H_MEMORY_vFree(p->pStatement);
  H_MEMORY_vFree(p);
}

void s_vFreeInfo(MESSAGEBOX_INFO_NODE* p) {
  H_MEMORY_vFree(p->pStatement);
  H_MEMORY_vFree(p);
}

void s_vFreeLocal(MESSAGEBOX_LOCAL_CONF_NODE* p) {
  H_MEMORY_vFree(p->pStatement);
  H_MEMORY_vFree(p);
}

// Adds at the tail, so boxes are shown in the order they were added. Following the link fields
// rather than the nodes makes the empty queue no special case. pNode->pNext must already be null,
// which the memset in the add functions provides.
template <typename Node>
void s_vAppend(Node** ppHead, Node* pNode) {
  while (*ppHead != nullptr) ppHead = &(*ppHead)->pNext;
  *ppHead = pNode;
}

// Unlinks pNode when it is still queued; FALSE when something else already took it.
template <typename Node>
bool s_bUnlink(Node** ppHead, const Node* pNode) {
  // Searches by address and reads pNode only after finding it in the queue, so a node that an
  // action has already removed and freed is not touched.
  for (; *ppHead != nullptr; ppHead = &(*ppHead)->pNext) {
    if (*ppHead == pNode) {
      *ppHead = pNode->pNext;
      return true;
    }
  }
  return false;
}

// Removes every node that matches, keeping the order of the others. onFront is called for
// each match taken from the front of the queue.
template <typename Node, typename Match, typename Free, typename Front>
void s_vRemoveMatching(Node** ppHead, Match match, Free release, Front onFront) {
  // Stays true until the first node that is kept. For a queue A A B A with A matching, onFront
  // runs for the first two; B ends the front run, and the last A is released without it.
  bool bFront = true;
  Node** pp = ppHead;
  while (*pp != nullptr) {
    Node* p = *pp;
    if (match(p)) {
      if (bFront) onFront();
      *pp = p->pNext;
      // pp stays where it is: it already points at the link to the next node, which is tested in
      // the following round.
      release(p);
    } else {
      bFront = false;
      pp = &p->pNext;
    }
  }
}

// ---- Keys (callers hold the resource) --------------------------------------------------

void s_vDropKeys() {
  // The flags are cleared in any case, so a second call in a row makes no further request to the
  // keyboard.
  if (s_bKeysRegistered) U_KEYBOARD_bUnregisterKeys(M_MESSAGEBOX, kAllButPower);
  s_bKeysRegistered = FALSE;
  s_bLocalKeysRegistered = FALSE;
}

// Called at each draw of a confirmation that takes keys, so it must cost nothing when the dialog
// keys are already held. If a pane box holds the cursor pad, that registration is given back first
// and replaced by the dialog one.
void s_vRegisterDialogKeys() {
  if (s_bKeysRegistered && !s_bLocalKeysRegistered) return;
  if (s_bKeysRegistered) U_KEYBOARD_bUnregisterKeys(M_MESSAGEBOX, kAllButPower);
  // A refused request (no key task yet) still counts: the flags say what was asked for.
  U_KEYBOARD_bRegisterKeys(M_MESSAGEBOX, kDialogKeys, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY,
                           REGISTER_DIALOG_BOX);
  // The cursor pad is missing from kDialogKeys because it is asked for separately, with its own
  // repeat and cursor settings.
  U_KEYBOARD_bRegisterKeys(M_MESSAGEBOX, KEY_BIT_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
  s_bKeysRegistered = TRUE;
  s_bLocalKeysRegistered = FALSE;
}

// Asks for the cursor pad alone and at view level, so EXIT and the other keys are not claimed for
// a pane box. Callers make sure that no registration is held at this point.
void s_vRegisterLocalKeys() {
  U_KEYBOARD_bRegisterKeys(M_MESSAGEBOX, KEY_BIT_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_VIEW);
  s_bKeysRegistered = TRUE;
  s_bLocalKeysRegistered = TRUE;
}

// After a removal by statement or icon: with no confirmation box left, the keys follow the
// pane boxes.
void s_vAlignKeysAfterRemoval() {
  // The confirmation now at the head sorts out the keys itself when it is next drawn.
  if (s_pConf != nullptr) return;
  if (s_pLocalConf != nullptr) {
    // A dialog registration left over from a removed confirmation is too wide for a pane box: give
    // it back, then ask for the cursor pad only.
    if (!s_bLocalKeysRegistered) {
      s_vDropKeys();
      s_vRegisterLocalKeys();
    }
  } else {
    s_vDropKeys();
  }
}

// The three types named here are drawn without asking for keys; a registration that already exists
// is left as it is.
bool s_bTakesDialogKeys(MESSAGE_BOX_TYPE e) {
  return e != MESSAGE_BOX_TYPE_BASIC && e != MESSAGE_BOX_TYPE_BT_MSG_POPUP &&
         e != MESSAGE_BOX_TYPE_UPDATE_BASE_MAP;
}

// These kinds are drawn from the line array instead of pStatement, show the caller's title, and
// refuse a choice that has no action.
bool s_bImageKind(MESSAGE_BOX_TYPE e) {
  return e == MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE ||
         e == MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED ||
         e == MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED_SCREEN_WIDE;
}

// Starts a box's time at its first draw; TRUE once it has run out.
bool s_bExpired(U32 u32Timer, U32* pu32Expire) {
  const U32 u32Now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  // The clock starts at the first draw, so a box waiting behind others loses none of its time.
  // Example: a timer of 5 first drawn at 20000 ms expires at 25000, and the first draw after that
  // moment reports it. With a timer of 0 the expiry stays 0 and the box never runs out.
  if (u32Timer != 0 && *pu32Expire == 0) *pu32Expire = u32Now + 1000u * u32Timer;
  return *pu32Expire != 0 && *pu32Expire < u32Now;
}

void s_vRemoveConfHead() {
  // With an empty queue the keys stay untouched, since a pane box may be holding them.
  if (s_pConf == nullptr) return;
  MESSAGEBOX_CONF_NODE* p = s_pConf;
  s_pConf = p->pNext;
  s_vFreeConf(p);
  // The next confirmation, if there is one, registers again when it is drawn. Neither answer of
  // the removed box is run.
  s_vDropKeys();
}

}  // namespace

// ---- Adding ----------------------------------------------------------------------------

void T_MESSAGEBOX_vAddMessageBox(const char* pTitle, const char* pStatement,
                                 const char* pLeftChoice, const char* pRightChoice,
                                 MESSAGEBOX_ACTION* pfLeftAction, MESSAGEBOX_ACTION* pfRightAction,
                                 U32 u32Timer, MESSAGE_BOX_TYPE eType) {
  // The one-element array may live on the stack, because the text is copied before the call
  // returns. The line count of 0 below means that just the statement is copied and no image lines.
  const char* apLine[1] = {pStatement};
  T_MESSAGEBOX_vAddMessageBoxWithIcon(pTitle, apLine, pLeftChoice, pRightChoice, pfLeftAction,
                                      pfRightAction, u32Timer, nullptr, 0, eType);
}

void T_MESSAGEBOX_vAddMessageBoxWithIcon(const char* pTitle, const char* const* apStatement,
                                         const char* pLeftChoice, const char* pRightChoice,
                                         MESSAGEBOX_ACTION* pfLeftAction,
                                         MESSAGEBOX_ACTION* pfRightAction, U32 u32Timer,
                                         const ICON* pIcon, U32 u32NumberOfInputLines,
                                         MESSAGE_BOX_TYPE eType) {
  // Allocation and copying happen before the lock is taken, so the draw callbacks are not kept
  // waiting by them. When memory is short the box is dropped and the caller is not told.
  auto* pNode = static_cast<MESSAGEBOX_CONF_NODE*>(H_MEMORY_pvMallocNoWait(sizeof(MESSAGEBOX_CONF_NODE)));
  if (pNode == nullptr) return;
  // The zeros matter: a null pNext for s_vAppend, a zero expiry for s_bExpired, and null line
  // slots for s_vFreeConf.
  std::memset(pNode, 0, sizeof *pNode);
  pNode->pStatement = s_copyText(apStatement != nullptr ? apStatement[0] : nullptr);
  if (pNode->pStatement == nullptr) {
    H_MEMORY_vFree(pNode);
    return;
  }
  // Seven lines are cut to the first five, for example. apStatement must hold at least as many
  // entries as are copied here.
  const U32 u32Lines = std::min(u32NumberOfInputLines, kMaxImageLines);
  for (U32 i = 0; i < u32Lines; ++i) {
    pNode->apMultiLineStatement[i] = s_copyText(apStatement[i], kMaxLineBytes);
    if (pNode->apMultiLineStatement[i] == nullptr) {
      // Frees the statement and the lines copied so far along with the node; nothing has been
      // queued yet.
      s_vFreeConf(pNode);
      return;
    }
  }
  pNode->pTitle = pTitle;
  pNode->pLeftChoice = pLeftChoice;
  pNode->pRightChoice = pRightChoice;
  // The left action becomes the no answer (WEST, and EXIT for most types), the right action the
  // yes answer (EAST).
  pNode->pNo = pfLeftAction;
  pNode->pYes = pfRightAction;
  pNode->u32Timer = u32Timer;
  pNode->eType = eType;
  pNode->pIcon = pIcon;
  pNode->u32NumberOfInputLines = u32Lines == 0 ? 1 : u32Lines;
  QueueLock lock;
  s_vAppend(&s_pConf, pNode);
}

// Same pattern as the confirmations: build the node completely, then hold the lock only to link
// it. A failed allocation drops the notice silently.
void T_MESSAGEBOX_vAddInfo(const char* pStatement, U32 u32Timer, INFO_ICON_TYPE eIcon) {
  auto* pNode = static_cast<MESSAGEBOX_INFO_NODE*>(H_MEMORY_pvMallocNoWait(sizeof(MESSAGEBOX_INFO_NODE)));
  if (pNode == nullptr) return;
  std::memset(pNode, 0, sizeof *pNode);
  pNode->pStatement = s_copyText(pStatement);
  if (pNode->pStatement == nullptr) {
    H_MEMORY_vFree(pNode);
    return;
  }
  pNode->eIcon = eIcon;
  pNode->u32Timer = u32Timer;
  QueueLock lock;
  s_vAppend(&s_pInfo, pNode);
}

void T_MESSAGEBOX_vAddLocalConfMessageBox(const char* pTitle, const char* pStatement,
                                          const char* pLeftChoice, const char* pRightChoice,
                                          MESSAGEBOX_ACTION* pfLeftAction,
                                          MESSAGEBOX_ACTION* pfRightAction, U32 u32Timer,
                                          MESSAGE_BOX_TYPE eType, FOURCHARID u32Fcid,
                                          SPLIT_WINDOW_TYPE eSplit, const ICON* pStatementIcon,
                                          const ICON* pLeftIcon, const ICON* pRightIcon) {
  auto* pNode =
      static_cast<MESSAGEBOX_LOCAL_CONF_NODE*>(H_MEMORY_pvMallocNoWait(sizeof(MESSAGEBOX_LOCAL_CONF_NODE)));
  if (pNode == nullptr) {
    log_me("[%d]%s: no memory for the box", __LINE__, __func__);
    return;
  }
  std::memset(pNode, 0, sizeof *pNode);
  // A null statement stays null here instead of becoming an empty copy, which is how a box of
  // icons only is told apart.
  if (pStatement != nullptr) {
    pNode->pStatement = s_copyText(pStatement);
    if (pNode->pStatement == nullptr) {
      log_me("[%d]%s: no memory for the statement", __LINE__, __func__);
      H_MEMORY_vFree(pNode);
      return;
    }
  }
  pNode->pTitle = pTitle;
  pNode->pLeftChoice = pLeftChoice;
  pNode->pRightChoice = pRightChoice;
  pNode->pNo = pfLeftAction;
  pNode->pYes = pfRightAction;
  pNode->u32Timer = u32Timer;
  pNode->eType = eType;
  pNode->u32SplitSizeFcid = u32Fcid;
  pNode->eViewSplit = eSplit;
  pNode->pStatementIcon = pStatementIcon;
  pNode->pLeftIcon = pLeftIcon;
  pNode->pRightIcon = pRightIcon;
  QueueLock lock;
  s_vAppend(&s_pLocalConf, pNode);
}

// ---- Set-ups ---------------------------------------------------------------------------

void T_MESSAGEBOX_vSetupConfMessageWithTitle(const char* pStatement, MESSAGEBOX_ACTION* pNo,
                                             MESSAGEBOX_ACTION* pYes, BOOLEAN bLeftChoiceAllowed,
                                             U32 u32Timer) {
  // Without a left choice only the label is missing: pNo is still stored, and EXIT still runs it.
  T_MESSAGEBOX_vAddMessageBox(s_text(Confirm), pStatement, bLeftChoiceAllowed ? s_text(No) : nullptr,
                              s_text(Yes), pNo, pYes, u32Timer, MESSAGE_BOX_TYPE_CONF);
}

void T_MESSAGEBOX_vSetupConfMessageNoTitle(const char* pStatement, MESSAGEBOX_ACTION* pNo,
                                           MESSAGEBOX_ACTION* pYes, BOOLEAN bLeftChoiceAllowed,
                                           U32 u32Timer) {
  T_MESSAGEBOX_vAddMessageBox(nullptr, pStatement, bLeftChoiceAllowed ? s_text(No) : nullptr, s_text(Yes),
                              pNo, pYes, u32Timer, MESSAGE_BOX_TYPE_CONF);
}

void T_MESSAGEBOX_vSetupConfMessageNoTitleWithCancel(const char* pStatement,
                                                     MESSAGEBOX_ACTION* pCancel, U32 u32Timer) {
  // The cancel action sits in the left slot, so both WEST and EXIT run it. EAST is refused for
  // this type in s_eConfKey.
  T_MESSAGEBOX_vAddMessageBox(nullptr, pStatement, s_text(Cancel), nullptr, pCancel, nullptr, u32Timer,
                              MESSAGE_BOX_TYPE_CANCEL_ONLY);
}

void T_MESSAGEBOX_vSetupWarnMessageWithTitle(const char* pStatement, MESSAGEBOX_ACTION* pNo,
                                             MESSAGEBOX_ACTION* pYes, BOOLEAN bLeftChoiceAllowed,
                                             U32 u32Timer) {
  T_MESSAGEBOX_vAddMessageBox(s_text(Warning1), pStatement, bLeftChoiceAllowed ? s_text(No) : nullptr,
                              s_text(Yes), pNo, pYes, u32Timer, MESSAGE_BOX_TYPE_WARN);
}

// The caller's pYes ends up in the node's pNo and the caller's pNo in the node's pYes, because the
// slots follow the sides. That is why s_eConfKey runs the node's pYes on EXIT for this type: it
// reaches the caller's no.
void T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle(
    const char* pTitle, const char* pStatement, MESSAGEBOX_ACTION* pNo, MESSAGEBOX_ACTION* pYes,
    BOOLEAN bLeftChoiceAllowed, U32 u32Timer) {
  // The choices stand the other way round: "Yes" on the left, "No" on the right.
  T_MESSAGEBOX_vAddMessageBox(pTitle, pStatement, bLeftChoiceAllowed ? s_text(Yes) : nullptr, s_text(No), pYes,
                              pNo, u32Timer, MESSAGE_BOX_TYPE_WARN_SPECIAL);
}

// With no labels and no actions there is nothing to choose, and the type asks for no keys when
// drawn. The timer is what normally closes it.
void T_MESSAGEBOX_vSetupBasicMessage(const char* pStatement, U32 u32Timer) {
  T_MESSAGEBOX_vAddMessageBox(nullptr, pStatement, nullptr, nullptr, nullptr, nullptr, u32Timer,
                              MESSAGE_BOX_TYPE_BASIC);
}

void T_MESSAGEBOX_vSetupUpdateBaseMapDialog(U32, U32, U32) {
  U32 u32State = 0;
  // IBMU is the dialog's progress: 0 when idle, raised by s_eBaseMapKey as the user goes on. A
  // non-zero value means an earlier dialog is still being worked through, so no second one is
  // queued.
  H_DATABASE_bFetchU32(FCID_IBMU, &u32State, nullptr, nullptr);
  if (u32State != 0) {
    std::printf("Already popup and during the handle, cannot popup again\n");
    return;
  }
  {
    // The inner scope gives the lock back before the box is added, since adding takes it again.
    // Only the head of the queue is looked at.
    QueueLock lock;
    if (s_pConf != nullptr && s_pConf->eType == MESSAGE_BOX_TYPE_BT_MSG_POPUP) return;
  }
  const char* pText = U_WSTRING_bIsUnicodeLanguage() ? kBaseMapWide : kBaseMapNarrow;
  // The two choices must not be null: their presence is what switches on both options in
  // s_vDrawConfHead. The timer of 0 keeps the box up until it is answered or removed.
  T_MESSAGEBOX_vAddMessageBox(nullptr, pText, pText, pText, nullptr, nullptr, 0,
                              MESSAGE_BOX_TYPE_UPDATE_BASE_MAP);
}

void T_MESSAGEBOX_vSetupVariableConfMessageWithFixedImage(
    const char* pTitle, const char* const* apStatement, U32 u32NumberOfInputLines,
    const char* pLeftText, const char* pRightText, MESSAGEBOX_ACTION* pNo,
    MESSAGEBOX_ACTION* pYes, const ICON* pIcon, U32 u32Timer, BOOLEAN bTextCentered,
    BOOLEAN bBoxCentered) {
  // Centred text takes precedence, and bBoxCentered counts only for left-justified text. FALSE and
  // TRUE give the left-justified kind, FALSE and FALSE the screen-wide one.
  const MESSAGE_BOX_TYPE eType =
      bTextCentered  ? MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE
      : bBoxCentered ? MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED
                     : MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED_SCREEN_WIDE;
  T_MESSAGEBOX_vAddMessageBoxWithIcon(pTitle, apStatement, pLeftText, pRightText, pNo, pYes, u32Timer, pIcon,
                                      u32NumberOfInputLines, eType);
}

void T_MESSAGEBOX_vSetupInfoMessage(const char* pStatement, U32 u32Timer) {
  // ICON_NULL also keeps s_vDrawInfoHead from switching the text drawing to ASCII mode.
  T_MESSAGEBOX_vAddInfo(pStatement, u32Timer, ICON_NULL);
}

void T_MESSAGEBOX_vSetupInfoMessageWithIcon(const char* pStatement, INFO_ICON_TYPE eIcon,
                                            U32 u32Timer) {
  T_MESSAGEBOX_vAddInfo(pStatement, u32Timer, eIcon);
}

void T_MESSAGEBOX_vSetupLocalBasicMessage(const char* pStatement, U32 u32Timer, FOURCHARID u32Fcid,
                                          SPLIT_WINDOW_TYPE eSplit) {
  T_MESSAGEBOX_vAddLocalConfMessageBox(nullptr, pStatement, nullptr, nullptr, nullptr, nullptr, u32Timer,
                                       MESSAGE_BOX_TYPE_BASIC, u32Fcid, eSplit, nullptr, nullptr, nullptr);
}

void T_MESSAGEBOX_vSetupLocalConfMessageWithTitle(const char* pStatement, MESSAGEBOX_ACTION* pNo,
                                                  MESSAGEBOX_ACTION* pYes,
                                                  BOOLEAN bLeftChoiceAllowed, U32 u32Timer,
                                                  FOURCHARID u32Fcid, SPLIT_WINDOW_TYPE eSplit) {
  T_MESSAGEBOX_vAddLocalConfMessageBox(s_text(Confirm), pStatement, bLeftChoiceAllowed ? s_text(No) : nullptr,
                                       s_text(Yes), pNo, pYes, u32Timer, MESSAGE_BOX_TYPE_CONF, u32Fcid, eSplit,
                                       nullptr, nullptr, nullptr);
}

void T_MESSAGEBOX_vSetupLocalConfMessageNoTitle(const char* pStatement, MESSAGEBOX_ACTION* pNo,
                                                MESSAGEBOX_ACTION* pYes,
                                                BOOLEAN bLeftChoiceAllowed, U32 u32Timer,
                                                FOURCHARID u32Fcid, SPLIT_WINDOW_TYPE eSplit) {
  T_MESSAGEBOX_vAddLocalConfMessageBox(nullptr, pStatement, bLeftChoiceAllowed ? s_text(No) : nullptr,
                                       s_text(Yes), pNo, pYes, u32Timer, MESSAGE_BOX_TYPE_CONF, u32Fcid, eSplit,
                                       nullptr, nullptr, nullptr);
}

void T_MESSAGEBOX_vSetupLocalConfMessageWithTitleAndLabels(
    const char* pTitle, const char* pStatement, const ICON* pStatementIcon,
    const char* pLeftLabel, const ICON* pLeftIcon, MESSAGEBOX_ACTION* pNo,
    const char* pRightLabel, const ICON* pRightIcon, MESSAGEBOX_ACTION* pYes,
    BOOLEAN bLeftChoiceAllowed, U32 u32Timer, FOURCHARID u32Fcid, SPLIT_WINDOW_TYPE eSplit) {
  T_MESSAGEBOX_vAddLocalConfMessageBox(pTitle, pStatement, bLeftChoiceAllowed ? pLeftLabel : nullptr,
                                       pRightLabel, pNo, pYes, u32Timer, MESSAGE_BOX_TYPE_CONF, u32Fcid, eSplit,
                                       pStatementIcon, pLeftIcon, pRightIcon);
}

// ---- Removing --------------------------------------------------------------------------

void T_MESSAGEBOX_vResetConfState(void) {
  // Takes away only the head confirmation and runs neither answer; the box behind it moves up.
  QueueLock lock;
  s_vRemoveConfHead();
}

void T_MESSAGEBOX_vForgetAllForTests(void) {
  QueueLock lock;
  while (MESSAGEBOX_CONF_NODE* p = s_pConf) {
    s_pConf = p->pNext;
    s_vFreeConf(p);
  }
  while (MESSAGEBOX_INFO_NODE* p = s_pInfo) {
    s_pInfo = p->pNext;
    s_vFreeInfo(p);
  }
  while (MESSAGEBOX_LOCAL_CONF_NODE* p = s_pLocalConf) {
    s_pLocalConf = p->pNext;
    s_vFreeLocal(p);
  }
  // Only the flags are reset here; unlike s_vDropKeys, no request goes to the keyboard.
  s_bKeysRegistered = FALSE;
  s_bLocalKeysRegistered = FALSE;
}

// Covers confirmations and pane boxes; notices have their own removal. The text is compared by
// content, so the caller need not keep the pointer it queued with, and each box with that text
// goes.
void T_MESSAGEBOX_vRemoveAllMatching(const char* pStatement) {
  QueueLock lock;
  s_vRemoveMatching(
      &s_pConf, [&](const MESSAGEBOX_CONF_NODE* p) { return s_bSameText(p->pStatement, pStatement); },
      s_vFreeConf, [] { log_me("msgbox [%d] %s ", __LINE__, "T_MESSAGEBOX_vRemoveAllMatching"); });
  s_vRemoveMatching(
      &s_pLocalConf, [&](const MESSAGEBOX_LOCAL_CONF_NODE* p) { return s_bSameText(p->pStatement, pStatement); },
      s_vFreeLocal, [] {});
  // Has to come after both removals, as it decides from what is left in the two queues.
  s_vAlignKeysAfterRemoval();
}

// No key handling follows, because notices never hold any.
void T_MESSAGEBOX_vRemoveAllMatchingInfo(const char* pStatement) {
  QueueLock lock;
  s_vRemoveMatching(
      &s_pInfo, [&](const MESSAGEBOX_INFO_NODE* p) { return s_bSameText(p->pStatement, pStatement); },
      s_vFreeInfo, [] {});
}

// Compares the icon's address, and only that of the statement icon, not those of the two choices.
// A null pIcon matches each pane box that was set up without a statement icon.
void T_MESSAGEBOX_vRemoveAllMatchingIcon(const ICON* pIcon) {
  QueueLock lock;
  s_vRemoveMatching(
      &s_pLocalConf, [&](const MESSAGEBOX_LOCAL_CONF_NODE* p) { return p->pStatementIcon == pIcon; },
      s_vFreeLocal, [] {});
  s_vAlignKeysAfterRemoval();
}

void T_MESSAGEBOX_vRemoveBaseMapUpdate(void) {
  QueueLock lock;
  // Matching by type finds the box whichever text form its text was built in.
  s_vRemoveMatching(
      &s_pConf, [](const MESSAGEBOX_CONF_NODE* p) { return p->eType == MESSAGE_BOX_TYPE_UPDATE_BASE_MAP; },
      s_vFreeConf, [] {});
}

// ---- Drawing ---------------------------------------------------------------------------

namespace {

// The confirm and warning titles are looked up at each draw and so follow a language change,
// whereas a stored title stays as it was queued. Types not listed are drawn without a title.
const char* s_pcConfTitle(const MESSAGEBOX_CONF_NODE* p) {
  switch (p->eType) {
    case MESSAGE_BOX_TYPE_CONF: return s_text(Confirm);
    case MESSAGE_BOX_TYPE_WARN: return s_text(Warning1);
    case MESSAGE_BOX_TYPE_CONF_CUSTOM:
    case MESSAGE_BOX_TYPE_WARN_SPECIAL: return p->pTitle;
    default: return s_bImageKind(p->eType) ? p->pTitle : nullptr;
  }
}

// Needs the lock and a non-empty queue. Besides drawing, it claims the keys and ends the box when
// its time is up, so both depend on the layer being drawn.
void s_vDrawConfHead(BITMAP* pBitmap) {
  MESSAGEBOX_CONF_NODE* p = s_pConf;
  const BOOLEAN NoOption = p->pLeftChoice != nullptr;
  const BOOLEAN YesOption = p->pRightChoice != nullptr;
  const char* pTitle = s_pcConfTitle(p);
  // Claiming the keys here rather than when the box is added means that only the box at the head
  // holds them, and that the next box gets them after an answer has dropped them.
  if (s_bTakesDialogKeys(p->eType)) s_vRegisterDialogKeys();
  const FONT_DEF* pFont = s_font();
  if (s_bImageKind(p->eType)) {
    // Starting values for the left-justified kind; the two tests below change one of them each for
    // the other kinds.
    JUSTIFICATION eText = JUSTIFICATION_LEFT, eBox = JUSTIFICATION_CENTER;
    if (p->eType == MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE) eText = JUSTIFICATION_CENTER;
    if (p->eType == MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED_SCREEN_WIDE) {
      eBox = JUSTIFICATION_SCREEN_CENTER;
    }
    U_DIALOG_vDrawDialogWithFixedImage(pBitmap, pTitle, p->apMultiLineStatement, p->u32NumberOfInputLines, pFont,
                                       p->pLeftChoice, p->pRightChoice, eText, eBox, NoOption, YesOption, FALSE, 0,
                                       p->pIcon);
  } else if (p->eType == MESSAGE_BOX_TYPE_BASIC) {
    // The labels are passed, but both options are FALSE, so neither choice is offered.
    U_DIALOG_vDrawDialogWithConfirm(pBitmap, nullptr, p->pStatement, pFont, s_text(No), s_text(Yes),
                                    JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, FALSE, FALSE, FALSE, 0);
  } else {
    U_DIALOG_vDrawDialogWithConfirm(pBitmap, pTitle, p->pStatement, pFont, p->pLeftChoice, p->pRightChoice,
                                    JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, NoOption, YesOption, FALSE, 0);
  }
  // Must stay the last step, because it may free p. The box is still drawn in the frame in which
  // it expires.
  if (s_bExpired(p->u32Timer, &p->u32TimerExpire)) s_vRemoveConfHead();
}

void s_vDrawInfoHead(BITMAP* pBitmap) {
  MESSAGEBOX_INFO_NODE* p = s_pInfo;
  if (p->eIcon != ICON_NULL) G_TRUETYPE_vSetASCIIMode(TRUE);
  U_DIALOG_vDrawDialogGenericNotificationWithIcon(pBitmap, p->pStatement, p->eIcon);
  // Reset for each notice, with or without an icon, so the mode does not leak into text drawn
  // afterwards.
  G_TRUETYPE_vSetASCIIMode(FALSE);
  if (s_bExpired(p->u32Timer, &p->u32TimerExpire)) {
    s_pInfo = p->pNext;
    s_vFreeInfo(p);
  }
}

// The horizontal extent of a pane box: its pane, right of the data-box column.
void s_vLocalExtent(const MESSAGEBOX_LOCAL_CONF_NODE* p, S32* ps32Left, S32* ps32Right) {
  const S32 X0 = static_cast<S32>(T_INFO_u32XOrigin());
  *ps32Left = X0;
  *ps32Right = kScreenWidth;
  if (p->u32SplitSizeFcid == 0) return;
  // This value stands when the fetch does not write one.
  S32 s32Percent = kDefaultSplitPercent;
  H_DATABASE_bFetchS32(p->u32SplitSizeFcid, &s32Percent, nullptr, nullptr);
  *ps32Left = T_VIEW_s32SplitViewClipLeft(kScreenWidth, s32Percent, p->eViewSplit);
  // The left pane ends at its share of the width beside the data-box column. With X0 at 200 and 50
  // percent that is 200 + 0.5 * 600 = 500. Other panes keep the screen edge as their right side.
  if (p->eViewSplit == SPLIT_LEFT_WINDOW) {
    *ps32Right = X0 + static_cast<S32>(s32Percent * 0.01 * (kScreenWidth - X0));
  }
}

void s_vDrawLocalHead(BITMAP* pBitmap) {
  MESSAGEBOX_LOCAL_CONF_NODE* p = s_pLocalConf;
  const SPLIT_WINDOW_TYPE eCurrent = U_VIEW_eCurrentSplit();
  // The user has moved to the other pane: the box there no longer holds the keys.
  if (s_bLocalKeysRegistered && p->eViewSplit != SPLIT_FULL_WINDOW && eCurrent != p->eViewSplit) s_vDropKeys();
  // An icon alone is enough to offer a choice, unlike in the confirmation queue, where the label
  // decides.
  const BOOLEAN NoOption = p->pLeftChoice != nullptr || p->pLeftIcon != nullptr;
  const BOOLEAN YesOption = p->pRightChoice != nullptr || p->pRightIcon != nullptr;
  const char* pTitle = nullptr;
  if (p->eType == MESSAGE_BOX_TYPE_CONF) {
    pTitle = p->pTitle != nullptr ? p->pTitle : s_text(Confirm);
    // Asks only when no registration is held, so a pane box does not displace the dialog keys of a
    // confirmation. The box must also lie in the current pane or span the full window.
    if (!s_bKeysRegistered && (p->eViewSplit == SPLIT_FULL_WINDOW || p->eViewSplit == eCurrent)) {
      s_vRegisterLocalKeys();
    }
  }
  S32 s32Left = 0, s32Right = 0;
  s_vLocalExtent(p, &s32Left, &s32Right);
  // The label falls back to the standard text even when there is no left choice; NoOption tells
  // the drawing whether to offer it.
  const char* pLeft = p->pLeftChoice != nullptr ? p->pLeftChoice : s_text(No);
  const char* pRight = p->pRightChoice;
  // The standard label stands in only when there is no icon either, so a right choice made of an
  // icon alone stays without text.
  if (pRight == nullptr && p->pRightIcon == nullptr) pRight = s_text(Yes);
  U_DIALOG_vDrawLocalDialogWithConfirm(pBitmap, pTitle, p->pStatement, s_font(), pLeft, pRight,
                                       JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, NoOption, YesOption, FALSE, 0,
                                       s32Left, s32Right, p->pStatementIcon, p->pLeftIcon, p->pRightIcon);
  // Unlink before freeing, and give up the keys last; the next draw asks for them again if a
  // remaining box needs them.
  if (s_bExpired(p->u32Timer, &p->u32TimerExpire)) {
    s_pLocalConf = p->pNext;
    s_vFreeLocal(p);
    s_vDropKeys();
  }
}

}  // namespace

void T_MESSAGEBOX_vDrawMessageBoxLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  // When the queues stay busy for too long, this frame is drawn without boxes and nothing is
  // changed; the next frame tries again.
  if (!s_bDrawLock()) return;
  if (s_pConf != nullptr) s_vDrawConfHead(pBitmap);
  // Drawn after the confirmation and so over it where the two overlap. Both queues can show their
  // head in the same frame.
  if (s_pInfo != nullptr) s_vDrawInfoHead(pBitmap);
  L_MUTEX_Unlock(RES_MESSAGEBOX_CONF);
}

void T_MESSAGEBOX_vDrawLocalMessageBoxLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  if (!s_bDrawLock()) return;
  if (s_pLocalConf != nullptr) s_vDrawLocalHead(pBitmap);
  L_MUTEX_Unlock(RES_MESSAGEBOX_CONF);
}

// ---- Answering -------------------------------------------------------------------------

namespace {

// What s_vKeyChange does after a key: kIgnored nothing at all, kRefused the bad click, kHandled
// drops the keys and asks for a view update. kClickedOnly means the accept click has been given
// and the box stays with its keys.
enum class Outcome { kIgnored, kRefused, kHandled, kClickedOnly };

void s_vAccept() { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }

// Runs an answer, or gives the accept click when the box has none.
void s_vRun(MESSAGEBOX_ACTION* pAction) {
  // An action gets no click from here, so one that wants a sound has to give it itself.
  if (pAction != nullptr) {
    pAction();
  } else {
    s_vAccept();
  }
}

// Removes a confirmation box if it is still queued (an action may have removed it already).
void s_vRemoveConf(MESSAGEBOX_CONF_NODE* p) {
  // Frees only what it unlinked itself; a box the action has already removed is not freed twice.
  if (s_bUnlink(&s_pConf, p)) s_vFreeConf(p);
}

void s_vWriteBaseMapState(U32 u32State) {
  H_DATABASE_bUpdateEverythingU32(FCID_IBMU, u32State, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// EAST and WEST on the head box of a queue (queued or local confirmations): EAST takes the
// box off its queue and runs its yes answer (the accept click when it has none); WEST runs its
// no answer, or, when it has none but a left choice, closes the box with the accept click.
// pvRemove takes the box off its queue; pvBeforeYes (may be null) runs between that and the
// yes answer. Anything else is refused.
template <typename Node>
Outcome s_eAnswerEastWest(Node* p, CURSOR_POSITION eDir, void (*pvRemove)(Node*), void (*pvBeforeYes)()) {
  if (eDir == CURSOR_EAST) {
    // The action pointer is read out first because pvRemove frees the node. After that call p must
    // not be used.
    MESSAGEBOX_ACTION* pYes = p->pYes;
    pvRemove(p);
    if (pvBeforeYes != nullptr) pvBeforeYes();
    s_vRun(pYes);
    return Outcome::kHandled;
  }
  if (eDir != CURSOR_WEST) return Outcome::kRefused;
  // An action takes precedence over the label: WEST runs it even when pLeftChoice is null.
  // pvBeforeYes is not called on this side; s_vKeyChange drops the keys once the action has
  // returned.
  if (p->pNo != nullptr) {
    MESSAGEBOX_ACTION* pNo = p->pNo;
    pvRemove(p);
    pNo();
    return Outcome::kHandled;
  }
  // With neither an action nor a label on the left, there is nothing WEST could answer.
  if (p->pLeftChoice == nullptr) return Outcome::kRefused;
  pvRemove(p);
  s_vAccept();
  return Outcome::kHandled;
}

Outcome s_eBaseMapKey(const MSG_KEY_CHANGE* pKey) {
  U32 u32State = 0;
  H_DATABASE_bFetchU32(FCID_IBMU, &u32State, nullptr, nullptr);
  const bool bEast = pKey->key == KEY_BIT_CURSOR && pKey->cursor == CURSOR_EAST;
  const bool bWest = pKey->key == KEY_BIT_CURSOR && pKey->cursor == CURSOR_WEST;
  const bool bExit = pKey->key == KEY_BIT_EXIT;
  // Values above 2 are not states of this dialog, so the key passes without a sound. In state 2
  // each key is refused with the bad click, and the box stays.
  if (u32State > 2) return Outcome::kIgnored;
  if (u32State == 2) return Outcome::kRefused;
  // The two steps use opposite keys. EAST takes state 0 to 1, then WEST takes 1 to 2. Pressing
  // EAST twice instead goes to 1 and then leaves, so a repeated key does not get through both
  // steps.
  const bool bAdvance = u32State == 0 ? bEast : bWest;
  const bool bLeave = u32State == 0 ? (bWest || bExit) : (bEast || bExit);
  if (bAdvance) {
    s_vWriteBaseMapState(u32State + 1);
    s_vAccept();
    return Outcome::kClickedOnly;
  }
  if (!bLeave) return Outcome::kRefused;
  // Back to 0, so that T_MESSAGEBOX_vSetupUpdateBaseMapDialog can queue the box again.
  s_vWriteBaseMapState(0);
  s_vAccept();
  // The head is still the base-map box: s_eConfKey tested its type under the lock that is held
  // here.
  s_vRemoveConf(s_pConf);
  return Outcome::kHandled;
}

Outcome s_eConfKey(const MSG_KEY_CHANGE* pKey) {
  MESSAGEBOX_CONF_NODE* p = s_pConf;
  if (p->eType == MESSAGE_BOX_TYPE_UPDATE_BASE_MAP) return s_eBaseMapKey(pKey);
  // Because the answer runs first, it may remove the box itself; s_vRemoveConf then finds nothing
  // to unlink. The type is read before the action for the same reason, and afterwards p serves
  // only as an address.
  if (pKey->key == KEY_BIT_EXIT) {
    // The answer runs while the box is still queued.
    s_vRun(p->eType == MESSAGE_BOX_TYPE_WARN_SPECIAL ? p->pYes : p->pNo);
    s_vRemoveConf(p);
    return Outcome::kHandled;
  }
  // The dialog registration brings in many other keys; they end here with the bad click and do not
  // reach the screen behind the box.
  if (pKey->key != KEY_BIT_CURSOR) return Outcome::kRefused;
  // Boxes with a picture answer only the choices they show; a cancel-only box has no yes.
  const bool bImage = s_bImageKind(p->eType);
  if (pKey->cursor == CURSOR_EAST &&
      (p->eType == MESSAGE_BOX_TYPE_CANCEL_ONLY || (bImage && p->pYes == nullptr)))
    return Outcome::kRefused;
  // For the other kinds a left label without an action still closes the box, in s_eAnswerEastWest.
  if (pKey->cursor == CURSOR_WEST && bImage && p->pNo == nullptr) return Outcome::kRefused;
  return s_eAnswerEastWest(p, pKey->cursor, s_vRemoveConf, nullptr);
}

void s_vRemoveLocal(MESSAGEBOX_LOCAL_CONF_NODE* p) {
  if (s_bUnlink(&s_pLocalConf, p)) s_vFreeLocal(p);
}

Outcome s_eLocalKey(const MSG_KEY_CHANGE* pKey) {
  MESSAGEBOX_LOCAL_CONF_NODE* p = s_pLocalConf;
  // EXIT has no meaning for a pane box and is refused like any other key outside the cursor pad.
  if (pKey->key != KEY_BIT_CURSOR) return Outcome::kRefused;
  // A local box gives up the keys before its yes answer runs.
  return s_eAnswerEastWest(p, pKey->cursor, s_vRemoveLocal, s_vDropKeys);
}

void s_vKeyChange(const MSG_KEY_CHANGE* pKey) {
  // Stays as it is when a key arrives after the last box has gone, for instance through its timer,
  // so such a late key makes no sound.
  Outcome eOutcome = Outcome::kIgnored;
  {
    // The answer is called inside this scope, with the queues' resource held. The two signals
    // below are sent after it has been given back.
    QueueLock lock;
    // Confirmations come first: while one is queued, a pane box gets no key even if it is visible.
    if (s_pConf != nullptr) {
      eOutcome = s_eConfKey(pKey);
    } else if (s_pLocalConf != nullptr) {
      eOutcome = s_eLocalKey(pKey);
    }
    // A handled answer gives up the keys; the next draw registers again if a box is left.
    if (eOutcome == Outcome::kHandled) s_vDropKeys();
  }
  if (eOutcome == Outcome::kRefused) L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  if (eOutcome == Outcome::kHandled) L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void s_vRunSystem() {
  // Publishes the task's mailbox under TMBX. A TRUE result is taken to mean that the item already
  // had an owner, which is treated as fatal.
  if (H_DATABASE_bUpdateEverythingU32(FCID_TMBX, M_MESSAGEBOX, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the MessageBox Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  // Both layers are registered for all views. Confirmations and notices share this one, pane boxes
  // have the next.
  U_VIEW_bRegisterLayer(T_MESSAGEBOX_vDrawMessageBoxLayer, MESSAGEBOX_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                        nullptr, nullptr);
  U_VIEW_bRegisterLayer(T_MESSAGEBOX_vDrawLocalMessageBoxLayer, SWEEP_NOTE_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                        nullptr, nullptr);
}

void s_vDrainMailbox() {
  while (void* pvMsg = L_MBOX_Receive(M_MESSAGEBOX)) {
    switch (static_cast<GENERIC_MESSAGE*>(pvMsg)->Cmd) {
      case CMD_ID_RUN_SYSTEM: s_vRunSystem(); break;
      // Stops the drawing only. The queues keep their boxes, and the task goes on reading its
      // mailbox.
      case CMD_ID_SHUTDOWN:
        U_VIEW_bUnRegisterLayer(MESSAGEBOX_LAYER);
        U_VIEW_bUnRegisterLayer(SWEEP_NOTE_LAYER);
        break;
      case CMD_ID_KEY_CHANGE: s_vKeyChange(static_cast<MSG_KEY_CHANGE*>(pvMsg)); break;
      default: break;
    }
    // Reached for each message, unknown commands included, so handlers must not keep pvMsg or
    // release it themselves.
    H_MEMORY_vDumpMail(pvMsg);
  }
}

}  // namespace

void T_MESSAGEBOX_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  L_MBOX_DefineSema(M_MESSAGEBOX, SEMA_MBOX_MESSAGEBOX);
  // The 0 ends the list.
  static constexpr SEMA kWaitList[] = {SEMA_MBOX_MESSAGEBOX, 0};
  for (;;) {
    s_vDrainMailbox();  // first round: what came before the binding
    // One wake-up may serve several messages, as the drain runs until the mailbox is empty; a
    // later wake-up that finds nothing does no harm.
    L_SEMA_WaitMultiple(kWaitList);
  }
}
