// Navigation edit page engine: which page is open, the common opening and closing, the one
// draw callback of NAV_EDIT_LAYER, the one key entry of the navigation task, the reset of
// the pages' setting and the drawing elements several pages share. The pages themselves
// live in t_nav_edit_select.cpp (pick lists) and t_nav_edit_track.cpp (track pages).
// Setups and keys run on the navigation task, the drawing on the view task.
#include "wptmgr/t_nav_edit.h"

#include <algorithm>
#include <cstring>

#include "graphics/g_box.h"
#include "graphics/g_icon.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/u_menudraw.h"
#include "ui/u_menuicons.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_edit_internal.h"

using namespace menudraw;

namespace {

// The pick pages' sorted lists (see NAV_EDIT_nSortWaypoints).
U16 s_au16SortedWaypoints[NAV_EDIT_MAX_LIST];
ST_POINT_TYPE_INDEX s_atSortedPoints[NAV_EDIT_MAX_LIST];

// The open page and the page the point-action fly-out returns to; the title the opener gave.
NAV_EDIT_STATE s_eNavEditState = NAV_EDIT_NONE;
NAV_EDIT_STATE s_eNavEditStateSaved = NAV_EDIT_NONE;
LANGUAGE_MESSAGE s_pNavEditTitle = nullptr;

// Every key but the cursor pad, and the cursor pad, for the navigation task's mailbox.
constexpr U32 kKeysButCursor = 0xFFEF;
// The close withdraws every key but POWER, so POWER's registration stays in place.
constexpr U32 kKeysButPower = 0xFFFE;

void s_vUnregister(void) {
  U_KEYBOARD_bUnregisterKeys(M_NAV, kKeysButPower);
  U_VIEW_bUnRegisterLayer(NAV_EDIT_LAYER);
}

}  // namespace

// ---- Opening, closing, clicks and texts ------------------------------------------------------

void NAV_EDIT_vOpen(NAV_EDIT_STATE eState, LANGUAGE_MESSAGE pTitle,
                    void (*pfRender)(BITMAP*, WINDOW_SPECIFICATION_POINTER)) {
  // A page that replaces an open one takes over its keys and layer: the key task keeps one
  // record per registration and a close withdraws one, so the old page's registrations go
  // first, or the keys would stay with the navigation task after the close.
  if (s_eNavEditState != NAV_EDIT_NONE) s_vUnregister();
  s_pNavEditTitle = pTitle;
  s_eNavEditState = eState;
  // A failed request (key or view task not reachable) leaves the state set regardless.
  U_KEYBOARD_bRegisterKeys(M_NAV, kKeysButCursor, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_DIALOG_BOX);
  U_KEYBOARD_bRegisterKeys(M_NAV, KEY_BIT_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
  U_VIEW_bRegisterLayer(pfRender, NAV_EDIT_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
}

void NAV_EDIT_vClick(bool bGood) { L_SEMA_Signal(bGood ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD); }

bool NAV_EDIT_bListKeySettled(const MSG_KEY_CHANGE* pKey, BOOLEAN* pbTaken) {
  if (pKey->key == KEY_BIT_EXIT) {
    T_NAV_EDIT_vResetState();
    NAV_EDIT_vClick(true);
    *pbTaken = TRUE;
    return true;
  }
  *pbTaken = FALSE;
  return pKey->key != KEY_BIT_CURSOR;
}

bool NAV_EDIT_bStepList(S32* pnPosition, S32* pnTop, S32 nFirst, U32 u32Count, S32 nRows, const MSG_KEY_CHANGE* pKey) {
  if (pKey->cursor == CURSOR_NORTH) {
    if (*pnPosition <= nFirst) {
      NAV_EDIT_vClick(false);
      return false;
    }
    if (--*pnPosition < *pnTop) --*pnTop;
  } else {
    if (*pnPosition >= static_cast<S32>(u32Count) - 1) {
      NAV_EDIT_vClick(false);
      return false;
    }
    if (*pnTop + nRows - 1 < ++*pnPosition) ++*pnTop;
  }
  if (pKey->count <= 1) NAV_EDIT_vClick(true);
  return true;
}

const char* NAV_EDIT_pcText(LANGUAGE_MESSAGE pMessage, U32 u32Lang) {
  if (pMessage == nullptr) return U_WSTRING_acEmpty;
  return pMessage[u32Lang < static_cast<U32>(NUMBER_OF_LANGUAGES) ? u32Lang : static_cast<U32>(LANGUAGE_ENGLISH)];
}

void NAV_EDIT_vCat(char* pcDest, U32 u32Size, const char* pcAdd) {
  const U32 u32Used = U_WSTRING_u32w_strlen(pcDest, FALSE);
  const U32 u32End = U_WSTRING_bIsUnicodeLanguage() ? 2 : 1;  // room for the terminator
  if (u32Used + u32End >= u32Size) return;
  // A limit of 0 would mean no limit at all: with no whole character of room, nothing goes.
  const U32 u32Room = (u32Size - u32Used - u32End) & ~(u32End - 1);
  if (u32Room == 0) return;
  U_WSTRING_vw_strncat(pcDest, pcAdd, u32Room, FALSE);
  // A cut wide text gets no terminator of its own.
  if (u32End == 2) pcDest[u32Size - 1] = pcDest[u32Size - 2] = 0;
}

void NAV_EDIT_vCatAscii(char* pcDest, U32 u32Size, const char* pcAscii) {
  char acWide[64] = {};
  U_WSTRING_vAscii2Unicode(acWide, pcAscii, sizeof acWide - 2, FALSE);
  NAV_EDIT_vCat(pcDest, u32Size, acWide);
}

void T_NAV_EDIT_vResetState(void) {
  if (s_eNavEditState == NAV_EDIT_NONE) return;
  s_eNavEditState = NAV_EDIT_NONE;
  s_vUnregister();
}

void T_NAV_EDIT_vResetState_PointAction(void) {
  if (s_eNavEditState == NAV_EDIT_SELECT_TWR_POINT_ACTION) s_eNavEditState = s_eNavEditStateSaved;
  s_eNavEditStateSaved = NAV_EDIT_NONE;
}

NAV_EDIT_STATE T_NAV_EDIT_eGetState(void) { return s_eNavEditState; }

LANGUAGE_MESSAGE NAV_EDIT_pTitle(void) { return s_pNavEditTitle; }

S32 NAV_EDIT_nSortWaypoints(U32 u32Sort, BOOLEAN bIncludeTemporary, BOOLEAN bIncludeNetworked) {
  S32 nCount = 0;
  T_NAV_vGetSortedWaypoints(u32Sort, &nCount, s_au16SortedWaypoints, bIncludeTemporary, bIncludeNetworked);
  return nCount;
}

const U16* NAV_EDIT_pu16SortedWaypoints(void) { return s_au16SortedWaypoints; }

S32 NAV_EDIT_nSortPoints(U32 u32Sort, BOOLEAN bIncludeNetworked) {
  S32 nCount = 0;
  T_NAV_vGetSortedPointsList(u32Sort, &nCount, s_atSortedPoints, TRUE, bIncludeNetworked, FALSE, TRUE);
  return nCount;
}

const ST_POINT_TYPE_INDEX* NAV_EDIT_ptSortedPoints(void) { return s_atSortedPoints; }

void T_NAV_EDIT_vReset(U32 u32Priority) {
  L_MUTEX_LockWait(RES_NAV_EDIT);
  T_NAV_EDIT_vResetState();
  H_DATABASE_bUpdateEverythingU32(FCID_SNWS, 0, u32Priority, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  L_MUTEX_Unlock(RES_NAV_EDIT);
}

// ---- Drawing and keys --------------------------------------------------------------------------

void T_NAV_EDIT_vRender(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  L_MUTEX_LockWait(RES_NAV_EDIT);
  switch (s_eNavEditState) {
    case NAV_EDIT_CURRENT_TRACK_APPEARANCE:
      NAV_EDIT_vTrackAppearanceRender(pBitmap, false);
      break;
    case NAV_EDIT_TRACK:
      T_NAV_vEditTrackRender(pBitmap);
      break;
    case NAV_EDIT_TRACK_DEFAULT:
      NAV_EDIT_vTrackAppearanceRender(pBitmap, true);
      break;
    case NAV_EDIT_SELECT_WAYPOINT:
      T_NAV_vSelectWaypointRender(pBitmap);
      break;
    case NAV_EDIT_SELECT_TWR_POINT:
    case NAV_EDIT_SELECT_TWR_POINT_ACTION:
      T_NAV_vSelectTWRPointRender(pBitmap);
      break;
    case NAV_EDIT_AIS_CPA_LIMIT:
      T_NAV_vAisLimitsRender(pBitmap);
      break;
    case NAV_EDIT_WAYPOINT:
      T_NAV_vEditWaypointRender(pBitmap);
      break;
    case NAV_EDIT_ROUTE:
      T_NAV_vEditRouteRender(pBitmap);
      break;
    case NAV_EDIT_ROUTE_INFO:
      T_NAV_vRouteInfoRender(pBitmap);
      break;
    case NAV_EDIT_SELECT_ROUTE:
      T_NAV_vSelectRouteRender(pBitmap);
      break;
    case NAV_EDIT_SELECT_TRACK:
      T_NAV_vSelectTrackRender(pBitmap);
      break;
    default:
      // The pages of the other states are not part of this program yet; the AIS target
      // list draws on a layer of its own.
      break;
  }
  L_MUTEX_Unlock(RES_NAV_EDIT);
}

BOOLEAN T_NAV_EDIT_bHandleKeys(const MSG_KEY_CHANGE* pKey) {
  if (pKey == nullptr) return FALSE;
  L_MUTEX_LockWait(RES_NAV_EDIT);
  BOOLEAN bConsumed = FALSE;
  switch (s_eNavEditState) {
    case NAV_EDIT_CURRENT_TRACK_APPEARANCE:
      bConsumed = NAV_EDIT_bTrackAppearanceKeys(pKey, false);
      break;
    case NAV_EDIT_TRACK:
      bConsumed = NAV_EDIT_bEditTrackKeys(pKey);
      break;
    case NAV_EDIT_TRACK_DEFAULT:
      bConsumed = NAV_EDIT_bTrackAppearanceKeys(pKey, true);
      break;
    case NAV_EDIT_SELECT_WAYPOINT:
      bConsumed = NAV_EDIT_bSelectWaypointKeys(pKey);
      break;
    case NAV_EDIT_SELECT_TWR_POINT:
      bConsumed = NAV_EDIT_bSelectPointKeys(pKey);
      break;
    case NAV_EDIT_SELECT_TWR_POINT_ACTION:
      bConsumed = NAV_EDIT_bPointActionKeys(pKey);
      break;
    case NAV_EDIT_AIS_CPA_LIMIT:
      bConsumed = T_NAV_EDIT_bEditAisCPALimitsHandleKeys(pKey);
      break;
    case NAV_AIS_LIST:
      bConsumed = T_NAV_EDIT_bEditAisListHandleKeys(pKey);
      break;
    case NAV_EDIT_WAYPOINT:
      bConsumed = T_NAV_vEditWaypointHandleKeys(pKey);
      break;
    case NAV_EDIT_ROUTE:
      bConsumed = T_NAV_vEditRouteHandleKeys(pKey);
      break;
    case NAV_EDIT_ROUTE_INFO:
      bConsumed = T_NAV_vRouteInfoHandleKeys(pKey);
      break;
    case NAV_EDIT_SELECT_ROUTE:
      bConsumed = T_NAV_vSelectRouteHandleKeys(pKey);
      break;
    case NAV_EDIT_SELECT_TRACK:
      bConsumed = T_NAV_vSelectTrackHandleKeys(pKey);
      break;
    default:
      // No page open, or a page this program has no handler for: the key goes on.
      break;
  }
  L_MUTEX_Unlock(RES_NAV_EDIT);
  if (bConsumed) L_SEMA_Signal(SEMA_VIEW_UPDATE);
  return bConsumed;
}

// ---- Shared drawing ------------------------------------------------------------------------------

void T_NAV_vDrawTitleBoxString(BITMAP* pBitmap, const char* pcTitle) {
  if (pcTitle == nullptr) pcTitle = U_WSTRING_acEmpty;
  const S32 W = pBitmap->pixels_wide;
  const FONT_DEF* pFont = Bold17();
  S32 w = Width(pFont, pcTitle);
  S32 yText = 423;
  if (w >= W - 38) {
    pFont = Bold14();
    w = Width(pFont, pcTitle);
    yText = 425;
  }
  S32 B = 0;
  if (w + 38 < W) {
    B = w > 344 ? w + 39 : 384;
  } else {
    B = W >= 384 ? W : 384;
  }
  const S32 x = (W - 160 - B) / 2 + 160;
  Outline(pBitmap, 32, x, 410, B, 50);
  Fill(pBitmap, 238, x + 1, 411, B - 2, 48);
  Text(pBitmap, 35, (W - 160 - w) / 2 + 160, yText, pFont, pcTitle);
}

void T_NAV_vDrawTitleBox(BITMAP* pBitmap, LANGUAGE_MESSAGE pTitle, U32 u32Language) {
  T_NAV_vDrawTitleBoxString(pBitmap, NAV_EDIT_pcText(pTitle, u32Language));
}

void T_NAV_EDIT_vDrawBoldBox(BITMAP* pBitmap, COLOR color, const POINT* pptAnchor, U32 u32Width, U32 u32Height,
                             U32 u32LineWidth) {
  for (U32 i = 0; i < u32LineWidth && 2 * i < u32Width && 2 * i < u32Height; ++i) {
    const POINT pt{pptAnchor->x + static_cast<S32>(i), pptAnchor->y + static_cast<S32>(i)};
    G_BOX_vDraw(pBitmap, color, &pt, u32Width - 2 * i, u32Height - 2 * i);
  }
}

void T_NAV_vDrawScrollTab(BITMAP* pBitmap, const POINT* pptAnchor, U32 u32Width, BOOLEAN bMoreAbove,
                          BOOLEAN bMoreBelow) {
  if (!bMoreAbove && !bMoreBelow) return;
  Line(pBitmap, 236, pptAnchor->x, pptAnchor->y, pptAnchor->x + static_cast<S32>(u32Width), pptAnchor->y);
  const ICON* pIcon = bMoreAbove && bMoreBelow ? &CV_Tarno_Footer_Both
                      : bMoreAbove             ? &CV_Tarno_Footer_Up
                                               : &CV_Tarno_Footer_Down;
  // Centred on the line; on a line narrower than the arrow the arrow overhangs both ends.
  const S32 s32Left = (static_cast<S32>(u32Width) - IconWidth(pIcon)) / 2;
  Icon(pBitmap, pIcon, pptAnchor->x + s32Left, pptAnchor->y - IconHeight(pIcon));
}

void T_NAV_vDrawMoreDownTab(BITMAP* pBitmap, const POINT* pptAnchor, BOOLEAN bMoreAbove, BOOLEAN bMoreBelow) {
  const S32 x = pptAnchor->x, y = pptAnchor->y;
  RoundedFill(pBitmap, 128, x - 1, y - 1, 61, 17, 3);
  Fill(pBitmap, 128, x + 59, y + 14, 1, 1);
  RoundedFill(pBitmap, 131, x, y, 59, 19, 3);
  RoundedFill(pBitmap, 129, x + 2, y + 2, 55, 15, 2);
  for (S32 i = 0; i < 6; ++i) {
    if (bMoreAbove) Line(pBitmap, 130, x + 5 + 2 * i, y + 5 + i, x + 27 - 2 * i, y + 5 + i);
    if (bMoreBelow) Line(pBitmap, 130, x + 31 + 2 * i, y + 10 - i, x + 53 - 2 * i, y + 10 - i);
  }
}

BOOLEAN NAV_EDIT_bLoadName(const char* pcStored, size_t nStoredSize, char* pcUnits, S32 nUnits, char* pcTail) {
  std::memset(pcUnits, 0, static_cast<size_t>(2 * nUnits));
  std::memset(pcTail, 0, nStoredSize + 1);
  auto setUnit = [&](S32 nAt, U16 u) {
    pcUnits[2 * nAt] = static_cast<char>(u >> 8);
    pcUnits[2 * nAt + 1] = static_cast<char>(u & 0xFF);
  };
  if (U_WSTRING_bIsUnicodeLanguage()) {
    for (S32 i = 0; i < nUnits && static_cast<size_t>(2 * i + 1) < nStoredSize; ++i) {
      const U16 u = static_cast<U16>((static_cast<U8>(pcStored[2 * i]) << 8) | static_cast<U8>(pcStored[2 * i + 1]));
      if (u == 0) break;
      setUnit(i, u);
    }
    return FALSE;
  }
  const size_t nLength = strnlen(pcStored, nStoredSize);
  for (size_t i = 0; i < nLength && i < static_cast<size_t>(nUnits); ++i) setUnit(static_cast<S32>(i), static_cast<U8>(pcStored[i]));
  if (nLength > static_cast<size_t>(nUnits)) std::memcpy(pcTail, pcStored + nUnits, nLength - static_cast<size_t>(nUnits));
  return TRUE;
}

void NAV_EDIT_vStoreName(const char* pcUnits, S32 nUnits, const char* pcTail, BOOLEAN bNarrow, char* pcStored,
                         size_t nStoredSize) {
  std::memset(pcStored, 0, nStoredSize);
  if (!bNarrow) {
    std::memcpy(pcStored, pcUnits, std::min(static_cast<size_t>(2 * nUnits), nStoredSize));
    return;
  }
  size_t n = 0;
  bool bFull = true;
  for (S32 i = 0; i < nUnits && n < nStoredSize; ++i) {
    const U16 u = static_cast<U16>((static_cast<U8>(pcUnits[2 * i]) << 8) | static_cast<U8>(pcUnits[2 * i + 1]));
    if (u == 0) {
      bFull = false;
      break;
    }
    pcStored[n++] = u <= 0xFF ? static_cast<char>(u) : '_';
  }
  if (bFull) {
    for (size_t i = 0; pcTail[i] != 0 && n < nStoredSize; ++i) pcStored[n++] = pcTail[i];
  }
}
