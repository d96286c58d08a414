// Route and track pick lists of the navigation edit pages: the stored routes (with an
// optional Direction row, forward or reverse) or the saved tracks, sorted by name. The
// choice goes to the opener's callback after the page closed, directly or after a Yes to
// the opener's question. Keys and setups on the navigation task, drawing on the view task,
// both under RES_NAV_EDIT; names are read under RES_NAV_DATA.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "lang_messages.h"
#include "nav/nav_records.h"
#include "nav/t_nav_name.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_sort.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info_format.h"
#include "ui/t_messagebox.h"
#include "ui/u_menu.h"
#include "ui/u_menucontrol.h"
#include "ui/u_menudraw.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_edit_internal.h"

using namespace menudraw;

namespace {

// State of the open route list. Rows count from 0 into au16SortedIndexes, so a row number must go
// through that array before it names a route; row -1 has no entry there.
struct RTE_SEL {
  S32 nPosition;  // -1: the Direction row
  S32 nTop;
  // T_NAV_vGetRoutes fills this without being told a length, so the array has to keep room for
  // NAV_MAX_ROUTES entries.
  U16 au16SortedIndexes[NAV_MAX_ROUTES];
  U32 nCount;
  U32 nLang;
  BOOLEAN bAskDirection;
  // Passed to pSelect with the route. Keys change it on the Direction row alone, so it stays FALSE
  // when that row is not offered.
  BOOLEAN bReverse;
  NAV_EDIT_SELECT_ROUTE_FUNCTION* pSelect;
  // Null means that the choice is taken at once, without a question; otherwise it is indexed by
  // language.
  LANGUAGE_MESSAGE pConfirmation;
};

struct TRK_SEL {
  S32 nPosition;
  S32 nTop;
  U16 au16SortedIndexes[NAV_MAX_TRACKS];
  U32 nCount;
  U32 nLang;
  NAV_EDIT_SELECT_TRACK_FUNCTION* pSelect;
  LANGUAGE_MESSAGE pConfirmation;
};

RTE_SEL s_RteSel = {};
TRK_SEL s_TrkSel = {};

const MENU_TEXT aDirectionChoices[] = {Forward, Reverse};
// Parallel to aDirectionChoices; the drawing passes bReverse as 0 or 1 to pick from these values.
const U32 aDirectionValues[] = {0, 1};

// y is the y of the row's text. The outline starts 3 below it and the fill lies one pixel inside,
// so the text has to be drawn after this call.
void s_vSelectedRow(BITMAP* pBitmap, S32 x, S32 y, S32 w, S32 xArrow) {
  RoundedOutline(pBitmap, 130, x, y - 3, w, 29, 2);
  RoundedFill(pBitmap, 128, x + 1, y - 2, w - 2, 27, 2);
  U_MENU_vDrawArrowRight(pBitmap, xArrow, y, 23, 131);
}

// Takes at most 22 bytes into a cleared buffer of 24. Two zero bytes always remain, which ends the
// text in both narrow and 16-bit form even when the stored name fills its field.
void s_vName(BITMAP* pBitmap, S32 x, S32 y, const char* pcName, size_t nSize) {
  char ac[24] = {};
  std::memcpy(ac, pcName, nSize < sizeof ac - 2 ? nSize : sizeof ac - 2);
  POINT pt{x, y};
  T_NAV_EDIT_vRenderWyptRteTrkName(pBitmap, Color(131), &pt, Bold17(), ac);
}

// The footer: creation time and date, then the count and its word.
void s_vFooter(BITMAP* pBitmap, S32 x, U32 u32Time, U32 u32Count, LANGUAGE_MESSAGE pWord, U32 nLang, bool bBlank) {
  RoundedFill(pBitmap, 128, 289, 7, 382, 78, 6);
  RoundedOutline(pBitmap, 131, 290, 8, 380, 76, 5);
  RoundedOutline(pBitmap, 131, 291, 9, 378, 74, 3);
  char acLine[96] = {};
  char acDate[20] = {};
  // The first pass formats the time with seconds. If time line and date together exceed 348
  // pixels, the second pass rebuilds both without seconds, and that result is drawn whatever its
  // width. For example, 250 + 110 = 360 leads to the second pass.
  for (const BOOLEAN bSeconds : {TRUE, FALSE}) {
    char acTime[64] = {};
    std::memset(acDate, 0, sizeof acDate);
    T_INFO_vFormatTime(static_cast<S32>(u32Time), bSeconds, TRUE, acTime, acDate, nullptr);
    std::memset(acLine, 0, sizeof acLine);
    U_WSTRING_vw_strncpy(acLine, NAV_EDIT_pcText(Created, nLang), sizeof acLine - 2, FALSE);
    NAV_EDIT_vCatAscii(acLine, sizeof acLine, ": ");
    NAV_EDIT_vCat(acLine, sizeof acLine, acTime);
    // The blank counts in the width test below, so it can tip a line that just fits into the form
    // without seconds.
    if (bBlank && bSeconds) NAV_EDIT_vCatAscii(acLine, sizeof acLine, " ");
    if (Width(Bold17(), acLine) + Width(Bold17(), acDate) <= 348) break;
  }
  Text(pBitmap, 131, x, 22, Bold17(), acLine);
  Text(pBitmap, 131, 654 - Width(Bold17(), acDate), 22, Bold17(), acDate);
  char acCount[16];
  std::snprintf(acCount, sizeof acCount, "%u ", static_cast<unsigned>(u32Count));
  char acSecond[96] = {};
  // snprintf yields narrow digits, so they go in through the ASCII append, while the word is
  // already in the language's text form.
  NAV_EDIT_vCatAscii(acSecond, sizeof acSecond, acCount);
  NAV_EDIT_vCat(acSecond, sizeof acSecond, NAV_EDIT_pcText(pWord, nLang));
  Text(pBitmap, 131, x, 52, Bold17(), acSecond);
}

}  // namespace

// ---- Setups ------------------------------------------------------------------------------------

BOOLEAN T_NAV_EDIT_bSelectRouteSetup(BOOLEAN bAskDirection, NAV_EDIT_SELECT_ROUTE_FUNCTION* pSelect,
                                     LANGUAGE_MESSAGE pConfirmation, LANGUAGE_MESSAGE pTitle) {
  // Held until the page is open, so that drawing cannot meet a half-filled record. Both ways out
  // have to unlock.
  L_MUTEX_LockWait(RES_NAV_EDIT);
  RTE_SEL& r = s_RteSel;
  S32 nCount = 0;
  T_NAV_vGetRoutes(&nCount, r.au16SortedIndexes);
  // A negative count is taken as none. With no routes the caller gets FALSE and no page opens,
  // although the index array and count were already handed to the fetch.
  r.nCount = nCount > 0 ? static_cast<U32>(nCount) : 0;
  if (r.nCount == 0) {
    L_MUTEX_Unlock(RES_NAV_EDIT);
    return FALSE;
  }
  r.bReverse = FALSE;
  // With the Direction row the list starts on it, at -1, and that row is also the top one shown.
  r.nPosition = r.nTop = bAskDirection ? -1 : 0;
  // The drawing keeps this language while the page is open; the question uses the language current
  // at the key press.
  r.nLang = nCurrentLanguage();
  r.bAskDirection = bAskDirection;
  r.pSelect = pSelect;
  r.pConfirmation = pConfirmation;
  NAV_EDIT_vOpen(NAV_EDIT_SELECT_ROUTE, pTitle);
  L_MUTEX_Unlock(RES_NAV_EDIT);
  return TRUE;
}

BOOLEAN T_NAV_EDIT_bSelectTrackSetup(NAV_EDIT_SELECT_TRACK_FUNCTION* pSelect, LANGUAGE_MESSAGE pConfirmation,
                                     LANGUAGE_MESSAGE pTitle) {
  L_MUTEX_LockWait(RES_NAV_EDIT);
  TRK_SEL& t = s_TrkSel;
  S32 nCount = 0;
  T_NAV_vGetTracks(&nCount, t.au16SortedIndexes);
  t.nCount = nCount > 0 ? static_cast<U32>(nCount) : 0;
  if (t.nCount == 0) {
    L_MUTEX_Unlock(RES_NAV_EDIT);
    return FALSE;
  }
  t.nPosition = t.nTop = 0;
  t.nLang = nCurrentLanguage();
  t.pSelect = pSelect;
  t.pConfirmation = pConfirmation;
  NAV_EDIT_vOpen(NAV_EDIT_SELECT_TRACK, pTitle);
  L_MUTEX_Unlock(RES_NAV_EDIT);
  return TRUE;
}

// ---- Keys ----------------------------------------------------------------------------------------

BOOLEAN T_NAV_vSelectRouteHandleKeys(const MSG_KEY_CHANGE* pKey) {
  RTE_SEL& r = s_RteSel;
  BOOLEAN bTaken = FALSE;
  // The shared list handling looks at the key first. When it settles the key, bTaken is the answer
  // and the cursor code below must not run.
  if (NAV_EDIT_bListKeySettled(pKey, &bTaken)) return bTaken;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
    case CURSOR_SOUTH:
      // The first row is -1 or 0 and eight rows are visible, which has to match the loop count in
      // T_NAV_vSelectRouteRender.
      NAV_EDIT_bStepList(&r.nPosition, &r.nTop, r.bAskDirection ? -1 : 0, r.nCount, 8, pKey);
      break;
    case CURSOR_EAST:
      if (r.nPosition == -1) {
        // The click is made before the value changes, because it reports whether this press
        // switches from forward to reverse or is refused.
        NAV_EDIT_vClick(!r.bReverse);
        r.bReverse = TRUE;
      } else if (r.pConfirmation != nullptr) {
        // The record stays untouched while the question is open, since T_NAV_vSRSelect reads the
        // row and direction from it when the answer comes.
        T_MESSAGEBOX_vSetupConfMessageWithTitle(r.pConfirmation[nCurrentLanguage()], T_NAV_vSRCancel, T_NAV_vSRSelect,
                                                TRUE, 0);
        NAV_EDIT_vClick(true);
      } else {
        T_NAV_vSRSelect();
      }
      break;
    case CURSOR_WEST:
      if (r.nPosition == -1 && r.bReverse) {
        r.bReverse = FALSE;
        NAV_EDIT_vClick(true);
      } else {
        NAV_EDIT_vClick(false);
      }
      break;
    default:
      break;
  }
  return TRUE;
}

BOOLEAN T_NAV_vSelectTrackHandleKeys(const MSG_KEY_CHANGE* pKey) {
  TRK_SEL& t = s_TrkSel;
  BOOLEAN bTaken = FALSE;
  if (NAV_EDIT_bListKeySettled(pKey, &bTaken)) return bTaken;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
    case CURSOR_SOUTH:
      NAV_EDIT_bStepList(&t.nPosition, &t.nTop, 0, t.nCount, 6, pKey);
      break;
    case CURSOR_EAST:
      if (t.pConfirmation != nullptr) {
        T_MESSAGEBOX_vSetupConfMessageWithTitle(t.pConfirmation[nCurrentLanguage()], T_NAV_vSTCancel, T_NAV_vSTSelect,
                                                TRUE, 0);
        NAV_EDIT_vClick(true);
      } else {
        T_NAV_vSTSelect();
      }
      break;
    case CURSOR_WEST:
      NAV_EDIT_vClick(false);
      break;
    default:
      break;
  }
  return TRUE;
}

// ---- Answers ----------------------------------------------------------------------------------------

void T_NAV_vSRSelect(void) {
  const RTE_SEL& r = s_RteSel;
  // The page closes before the callback runs; the other way round, the reset would close a page
  // that the callback had just opened. The record is read after the reset, so it must survive it.
  T_NAV_EDIT_vResetState();
  // The Direction row (-1) stands for no route, so choosing there closes the page with a click.
  // The negative test comes first because the cast would turn -1 into a huge number.
  if (r.nPosition < 0 || static_cast<U32>(r.nPosition) >= r.nCount || r.pSelect == nullptr) {
    NAV_EDIT_vClick(true);
    return;
  }
  // Hands over the route index, not the row: with sorted indexes 5, 0, 3, row 2 gives 3.
  r.pSelect(r.au16SortedIndexes[r.nPosition], r.bReverse);
}

void T_NAV_vSTSelect(void) {
  const TRK_SEL& t = s_TrkSel;
  T_NAV_EDIT_vResetState();
  if (t.nPosition < 0 || static_cast<U32>(t.nPosition) >= t.nCount || t.pSelect == nullptr) {
    NAV_EDIT_vClick(true);
    return;
  }
  t.pSelect(t.au16SortedIndexes[t.nPosition]);
}

void T_NAV_vSRCancel(void) {
  T_NAV_EDIT_vResetState();
  NAV_EDIT_vClick(true);
}

void T_NAV_vSTCancel(void) {
  T_NAV_EDIT_vResetState();
  NAV_EDIT_vClick(true);
}

// ---- Drawing --------------------------------------------------------------------------------------

void T_NAV_vSelectRouteRender(BITMAP* pBitmap) {
  const RTE_SEL& r = s_RteSel;
  T_NAV_vDrawTitleBox(pBitmap, NAV_EDIT_pTitle(), r.nLang);
  RoundedOutline(pBitmap, 128, 328, 109, 304, 263, 4);
  RoundedOutline(pBitmap, 131, 329, 110, 302, 261, 4);
  RoundedOutline(pBitmap, 131, 330, 111, 300, 259, 2);
  RoundedFill(pBitmap, 129, 331, 112, 298, 257, 2);
  const S32 nFirst = r.bAskDirection ? -1 : 0;
  const POINT ptTab{630, 110};
  T_NAV_vDrawScrollTab(pBitmap, &ptTab, 40, r.nTop != nFirst ? TRUE : FALSE,
                       r.nTop + 9 < static_cast<S32>(r.nCount) ? TRUE : FALSE);
  // Held while the pointers from T_NAV_pGetRoute are in use.
  L_MUTEX_LockWait(RES_NAV_DATA);
  for (S32 i = 0; i < 8; ++i) {
    const S32 k = r.nTop + i;
    // The count is cast to signed because k may be -1; an unsigned comparison would end the loop
    // on the Direction row.
    if (k >= static_cast<S32>(r.nCount)) break;
    const S32 y = 340 - 32 * i;
    if (k == -1) {
      Text(pBitmap, 131, 341, y, Bold17(), NAV_EDIT_pcText(Direction_Label, r.nLang));
      if (r.nPosition == -1) {
        const M_SELECTION_BOX_PARAMETERS params = {0, aDirectionChoices, nullptr, aDirectionValues, 0, 2};
        U_MENU_vDrawControlSelectionBox(pBitmap, 494, y - 2, r.bReverse ? 1 : 0, &params, 110);
      } else {
        RoundedOutline(pBitmap, 130, 494, y - 3, 111, 26, 2);
        const char* pc = NAV_EDIT_pcText(r.bReverse ? Reverse : Forward, r.nLang);
        // Centres the word in 110 pixels: a word 50 wide starts at 495 + 30 = 525.
        Text(pBitmap, 131, 495 + (110 - Width(Bold14(), pc)) / 2, y + 2, Bold14(), pc);
      }
      continue;
    }
    if (k == r.nPosition) s_vSelectedRow(pBitmap, 335, y, 290, 607);
    if (const ROUTE* p = T_NAV_pGetRoute(r.au16SortedIndexes[k])) s_vName(pBitmap, 341, y, p->sName, sizeof p->sName);
  }
  // The selected route is copied so that the footer can be formatted after the unlock. If the
  // lookup gives null, time and count stay 0.
  ROUTE route = {};
  const bool bFooter = r.nPosition >= 0 && static_cast<U32>(r.nPosition) < r.nCount;
  if (bFooter) {
    if (const ROUTE* p = T_NAV_pGetRoute(r.au16SortedIndexes[r.nPosition])) route = *p;
  }
  L_MUTEX_Unlock(RES_NAV_DATA);
  if (bFooter) s_vFooter(pBitmap, 310, route.u32DateTime, route.nCount, Waypoints, r.nLang, false);
}

void T_NAV_vSelectTrackRender(BITMAP* pBitmap) {
  const TRK_SEL& t = s_TrkSel;
  T_NAV_vDrawTitleBox(pBitmap, NAV_EDIT_pTitle(), t.nLang);
  RoundedOutline(pBitmap, 128, 343, 109, 274, 296, 4);
  RoundedOutline(pBitmap, 131, 344, 110, 272, 294, 4);
  RoundedOutline(pBitmap, 131, 345, 111, 270, 292, 2);
  RoundedFill(pBitmap, 129, 346, 112, 268, 290, 2);
  const POINT ptTab{615, 110};
  // Six rows show: with seven tracks, top 0 gives 6 < 7 and marks more below, while top 1 gives 7
  // < 7 and does not.
  T_NAV_vDrawScrollTab(pBitmap, &ptTab, 40, t.nTop != 0 ? TRUE : FALSE,
                       t.nTop + 6 < static_cast<S32>(t.nCount) ? TRUE : FALSE);
  L_MUTEX_LockWait(RES_NAV_DATA);
  for (S32 i = 0; i < 6; ++i) {
    const S32 k = t.nTop + i;
    if (k >= static_cast<S32>(t.nCount)) break;
    const S32 y = 276 - 32 * i;
    if (k == t.nPosition) s_vSelectedRow(pBitmap, 350, y, 260, 592);
    if (const TRACK_HEADER* p = T_NAV_pGetTrackHeader(t.au16SortedIndexes[k])) {
      s_vName(pBitmap, 356, y, p->sName, sizeof p->sName);
    }
  }
  TRACK_HEADER header = {};
  // Needs no test for a Direction row, as this list starts at 0 and the setup refuses an empty
  // one.
  if (const TRACK_HEADER* p = T_NAV_pGetTrackHeader(t.au16SortedIndexes[t.nPosition])) header = *p;
  L_MUTEX_Unlock(RES_NAV_DATA);
  s_vFooter(pBitmap, 306, header.u32DateTime, header.u16Count, Trackpoints, t.nLang, true);
}
