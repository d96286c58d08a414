// Yes/no questions of the navigation task. T_NAV_CONF_vSetup hands the question to the
// message-box task; the rest is a first-in first-out queue of two-choice boxes of this module,
// of which the head is drawn on NAV_CONF_LAYER and answered with the cursor pad. Entries run
// on the navigation task (key handling included), the draw callback on the view task; the
// queue, its head and the line buffer are touched only with RES_NAV_CONF held.
#include "wptmgr/t_nav_conf.h"

#include <algorithm>
#include <cstring>

#include "system/layer_id.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "tasklayer/l_tables.h"
#include "ui/t_messagebox.h"
#include "ui/u_dialog.h"
#include "ui/u_menucontrol.h"
#include "ui/u_menudraw.h"
#include "util/u_wstring.h"

using namespace menudraw;

namespace {

constexpr int kMaxLines = 10;
constexpr U16 kWrapWidth = 533;
constexpr S32 kLinePitch = 24;
constexpr S32 kHeader = 36;

typedef struct tag_CONF_INFO_TAG {
  struct tag_CONF_INFO_TAG* pNext;
  const char* pStatement;
  U32 nLang;
  int nLines;
  LINEOFTEXT lines[kMaxLines];
  NAV_CONF_ACTION* pYes;  // right choice
  NAV_CONF_ACTION* pNo;   // left choice and EXIT
  const char* pTitle;
  const ICON* pTitleIcon;
  const char* pLeftChoice;
  const char* pRightChoice;
} CONF_INFO_TAG;

CONF_INFO_TAG* s_pConf = nullptr;
char cBuffer[102];

// The boxes' face: bold Latin in the 8-bit languages, the Unicode face in the wide ones.
const FONT_DEF* s_pFont(void) { return Bold17(); }

void s_vRegister(void) {
  U_KEYBOARD_bRegisterKeys(M_NAV, 0xFFEF, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_DIALOG_BOX);
  U_KEYBOARD_bRegisterKeys(M_NAV, KEY_BIT_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
  U_VIEW_bRegisterLayer(T_NAV_CONF_vRender, NAV_CONF_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
}

void s_vUnregister(void) {
  U_KEYBOARD_bUnregisterKeys(M_NAV, 0xFFFE);
  U_VIEW_bUnRegisterLayer(NAV_CONF_LAYER);
}

// Frees the head; the keys and the layer go with the last box. Lock held.
void s_vDropHead(void) {
  CONF_INFO_TAG* p = s_pConf;
  if (p == nullptr) return;
  s_pConf = p->pNext;
  H_MEMORY_vFree(p);
  if (s_pConf == nullptr) s_vUnregister();
}

// Runs the action, or the good click for a box without one.
void s_vRun(NAV_CONF_ACTION* pAction) {
  if (pAction != nullptr) {
    pAction();
  } else {
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  }
}

// The wrap keeps at most kMaxLines lines of the up to 20 the dialog helper makes: the rest of
// a longer statement is not shown.
int s_nWrap(const char* pStatement, LINEOFTEXT (&lines)[kMaxLines]) {
  LINEOFTEXT all[U_DIALOG_MAX_LINES] = {};
  const U16 u16Lines = U_DIALOG_u16ExtractTextIntoLines(pStatement, all, s_pFont(), kWrapWidth, FALSE);
  const int n = std::min<int>(u16Lines, kMaxLines);
  std::copy(all, all + n, lines);
  return n;
}

}  // namespace

void T_NAV_CONF_vSetup(const char* pStatement, NAV_CONF_ACTION* pYes, NAV_CONF_ACTION* pNo) {
  T_MESSAGEBOX_vSetupConfMessageWithTitle(pStatement, pNo, pYes, TRUE, 0);
}

void T_NAV_CONF_vShowOptions(const char* pTitle, const ICON* pTitleIcon, const char* pStatement,
                             const char* pLeftChoice, const char* pRightChoice, NAV_CONF_ACTION* pfLeftAction,
                             NAV_CONF_ACTION* pfRightAction) {
  auto* pNew = static_cast<CONF_INFO_TAG*>(H_MEMORY_pvCalloc(1, sizeof(CONF_INFO_TAG)));
  if (pNew == nullptr) return;
  L_MUTEX_LockWait(RES_NAV_CONF);
  pNew->pNext = nullptr;
  pNew->pStatement = pStatement;
  pNew->nLang = nCurrentLanguage();
  pNew->nLines = pStatement != nullptr ? s_nWrap(pStatement, pNew->lines) : 0;
  pNew->pYes = pfRightAction;
  pNew->pNo = pfLeftAction;
  pNew->pTitle = pTitle;
  pNew->pTitleIcon = pTitleIcon;
  pNew->pLeftChoice = pLeftChoice;
  pNew->pRightChoice = pRightChoice;
  if (s_pConf == nullptr) {
    s_pConf = pNew;
    s_vRegister();
  } else {
    CONF_INFO_TAG* p = s_pConf;
    while (p->pNext != nullptr) p = p->pNext;
    p->pNext = pNew;
  }
  L_MUTEX_Unlock(RES_NAV_CONF);
}

BOOLEAN T_NAV_CONF_bHandleKeys(const MSG_KEY_CHANGE* pMsg) {
  if (pMsg == nullptr) return FALSE;
  L_MUTEX_LockWait(RES_NAV_CONF);
  if (s_pConf == nullptr) {
    L_MUTEX_Unlock(RES_NAV_CONF);
    return FALSE;
  }
  if (pMsg->key == KEY_BIT_EXIT) {
    // The action runs while the lock is held and before the box goes: it may queue another.
    s_vRun(s_pConf->pNo);
    s_vDropHead();
  } else if (pMsg->key == KEY_BIT_CURSOR && (pMsg->cursor == CURSOR_EAST || pMsg->cursor == CURSOR_WEST)) {
    NAV_CONF_ACTION* pAction = pMsg->cursor == CURSOR_EAST ? s_pConf->pYes : s_pConf->pNo;
    s_vDropHead();
    s_vRun(pAction);
  } else if (pMsg->key == KEY_BIT_CURSOR) {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  } else {
    L_MUTEX_Unlock(RES_NAV_CONF);
    return FALSE;
  }
  L_MUTEX_Unlock(RES_NAV_CONF);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  return TRUE;
}

void T_NAV_CONF_vRender(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const ERC erc = L_MUTEX_LockTime(RES_NAV_CONF, 100);
  if (erc != 0 && erc != -lsMUTEX_NESTED) return;
  const CONF_INFO_TAG* p = s_pConf;
  if (p != nullptr) {
    const FONT_DEF* pFont = s_pFont();
    const bool bHeader = p->pTitle != nullptr || p->pTitleIcon != nullptr;
    const S32 wTitle = Width(pFont, p->pTitle);
    const S32 wIcon = IconWidth(p->pTitleIcon);
    const S32 wHeader = bHeader ? wTitle + 2 * wIcon : 0;
    const S32 H = p->nLines * kLinePitch + 42 + (bHeader ? kHeader : 0);
    S32 L = 0;
    for (int i = 0; i < p->nLines; ++i) L = std::max<S32>(L, p->lines[i].u16WidthOfLine);
    S32 W = L + 4 < wHeader ? wHeader + 16 : L + 20;
    W = std::max(W, Width(pFont, p->pLeftChoice) + Width(pFont, p->pRightChoice));
    const S32 x = (pBitmap->pixels_wide - 160 - W) / 2 + 160;
    const S32 y = (pBitmap->pixels_high - H) / 2;
    const S32 top = y + H - 1;

    RoundedOutline(pBitmap, 67, x, y, W, H, 5);
    RoundedOutline(pBitmap, 67, x + 1, y + 1, W - 2, H - 2, 3);
    RoundedFill(pBitmap, 71, x + 2, y + 2, W - 4, H - 4, 3);
    S32 yLines = top;
    if (bHeader) {
      Line(pBitmap, 67, x, top - kHeader, x + W - 1, top - kHeader);
      const S32 xTitle = x + (W - wTitle) / 2;
      Text(pBitmap, 68, xTitle, top - 28, pFont, p->pTitle);
      Icon(pBitmap, p->pTitleIcon, xTitle - 6 - wIcon, top - 29);
      yLines = top - kHeader;
    }
    for (int i = 0; i < p->nLines; ++i) {
      const LINEOFTEXT& line = p->lines[i];
      const size_t n = std::min<size_t>(line.u8NumberOfCharsInLine, 100);
      std::memset(cBuffer, 0, sizeof cBuffer);
      if (line.pcStartOfText != nullptr) std::memcpy(cBuffer, line.pcStartOfText, n);
      Text(pBitmap, 68, x + 10, yLines - kLinePitch * (i + 1), pFont, cBuffer);
    }
    U_MENU_vDrawArrowLeft(pBitmap, x + 23, y + 5, 26, 68);
    Text(pBitmap, 68, x + 23 + 8, y + 6, pFont, p->pLeftChoice);
    U_MENU_vDrawArrowRight(pBitmap, x + W - 24, y + 5, 26, 68);
    Text(pBitmap, 68, x + W - 24 - 4 - Width(pFont, p->pRightChoice), y + 6, pFont, p->pRightChoice);
  }
  L_MUTEX_Unlock(RES_NAV_CONF);
}

void T_NAV_CONF_vRemoveAllMatching(const char* pStatement) {
  L_MUTEX_LockWait(RES_NAV_CONF);
  while (s_pConf != nullptr && s_pConf->pStatement == pStatement) s_vDropHead();
  for (CONF_INFO_TAG* p = s_pConf; p != nullptr;) {
    CONF_INFO_TAG* pNext = p->pNext;
    if (pNext != nullptr && pNext->pStatement == pStatement) {
      p->pNext = pNext->pNext;
      H_MEMORY_vFree(pNext);
    } else {
      p = pNext;
    }
  }
  L_MUTEX_Unlock(RES_NAV_CONF);
}

void T_NAV_CONF_vReset(U32) {
  L_MUTEX_LockWait(RES_NAV_CONF);
  while (s_pConf != nullptr) s_vDropHead();
  L_MUTEX_Unlock(RES_NAV_CONF);
}

U32 T_NAV_CONF_u32Count(void) {
  L_MUTEX_LockWait(RES_NAV_CONF);
  U32 n = 0;
  for (const CONF_INFO_TAG* p = s_pConf; p != nullptr; p = p->pNext) ++n;
  L_MUTEX_Unlock(RES_NAV_CONF);
  return n;
}
