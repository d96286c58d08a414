// Waypoint manager window: the "Waypoints, Routes, Tracks" window's state, opening and
// closing it, entering groups and routes, its breadcrumb and bar texts, its reaction to
// data-store notices and the deferred yes/no actions of its confirmation boxes; also the
// default group name.
// Runs on the navigation task; the menu task calls T_NAV_GROUP_vShutdown and the
// message-box task the confirmation callbacks. The ordering of the lists is in
// t_nav_group_sort.cpp, the drawing in t_nav_group_draw.cpp.
#include "wptmgr/t_nav_group.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lang_messages.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_notice.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_visible.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/lm_log.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_menu.h"
#include "ui/u_menu.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_internal.h"

namespace nav_group {


}  // namespace nav_group

using namespace nav_group;

namespace {

WINDOW_STATE s_sWin;

// Rows on screen while the window is open.
constexpr U16 SHOW_ROWS = 6;
// Keys of the window: all but the cursor pad, and the cursor pad with repeat.
constexpr U32 KEYS_BUT_CURSOR = 0xFFEF;
constexpr U32 KEYS_CURSOR = 0x0010;
constexpr U32 KEYS_ALL_BUT_POWER = 0xFFFE;
// Limit of the default group's path in the instruction line, in bytes of UI text.
constexpr U32 PATH_TEXT_LIMIT = 127;

// RAII hold of the recursive store resource.
class NavDataLock {
 public:
  NavDataLock() { L_MUTEX_LockWait(RES_NAV_DATA); }
  ~NavDataLock() { L_MUTEX_Unlock(RES_NAV_DATA); }
  NavDataLock(const NavDataLock&) = delete;
  NavDataLock& operator=(const NavDataLock&) = delete;
};

// The default group name: its getter returns this buffer.
char s_acDefaultGroupName[2 * 12 + 2];

}  // namespace

BOOLEAN T_NAV_GROUP_bIsWPMWindowUp(void) { return s_sWin.bWPMWindowUp; }

BOOLEAN T_NAV_GROUP_vWindowExist(void) { return s_sWin.eInputState != STATE_SLEEP ? TRUE : FALSE; }

BOOLEAN T_NAV_GROUP_vKeepInputStateMode(void) { return s_sWin.eInputState == STATE_SLEEP ? TRUE : FALSE; }

namespace {

// What the waypoint manager does on the store's notices and what it answers. Registered
// when the program loads, as the navigation task's notices are.
constexpr NAV_MANAGER_NOTICES s_StoreNotices = {
    .pfnAllWaypointsErased =
        [] {
          if (!T_NAV_GROUP_vKeepInputStateMode()) T_NAV_GROUP_vRefreshData();
        },
    .pfnCopyForLink = T_NAV_GROUP_u16CopyContentForAddLink,
    .pfnTakeExportSelection = T_NAV_GROUP_vExportSelectedDataItems,
    .pfnNote = T_NAV_GROUP_vSetNavUIRawNoteWithTimeout,
};
[[maybe_unused]] const bool s_bStoreNoticesRegistered = (T_NAV_NOTICE_vRegisterManager(&s_StoreNotices), true);

}  // namespace

S32 T_NAV_GROUP_vNavGroup(void) { return 0; }

char* nav_group::pGetDefaultGroupName(void) {
  const S32 nCounter = H_DATABASE_s32FetchOr(FCID_SGID, 1);
  vRememberGroupCounter(nCounter);
  char acNarrow[16];
  std::snprintf(acNarrow, sizeof acNarrow, "GP%03d", static_cast<int>(nCounter));
  std::memset(s_acDefaultGroupName, 0, sizeof s_acDefaultGroupName);
  if (U_WSTRING_bIsUnicodeLanguage()) {
    U_WSTRING_vAscii2Unicode(s_acDefaultGroupName, acNarrow, 0, TRUE);
  } else {
    std::snprintf(s_acDefaultGroupName, sizeof s_acDefaultGroupName, "%s", acNarrow);
  }
  vWriteCounter(FCID_SGID, nCounter + 1);
  return s_acDefaultGroupName;
}

void T_NAV_GROUP_vUpdateGroupNameCounter(void) { vWriteCounter(FCID_SGID, H_DATABASE_s32FetchOr(FCID_SGID, 1) + 1); }

void nav_group::vWriteCounter(FOURCHARID id, S32 nValue) {
  H_DATABASE_bUpdateEverythingS32(id, nValue, 2, D_UNKNOWN, nullptr, 0xFFFFFFFFu);
}

void T_NAV_GROUP_vReset(U32) { T_NAV_GROUP_vExitMainWindow(); }

// ---- Id tests ----------------------------------------------------------------------------

BOOLEAN T_NAV_GROUP_bIsGroupId(U16 u16Id) {
  return (u16Id & 0xC000) == 0xC000 && (u16Id & 0x0FFF) <= 2999 ? TRUE : FALSE;
}

BOOLEAN T_NAV_GROUP_bIsRouteId(U16 u16Id) {
  return (u16Id & 0xC800) == 0x8800 && (u16Id & 0x07FF) <= 49 ? TRUE : FALSE;
}

BOOLEAN T_NAV_GROUP_bIsWaypointId(U16 u16Id) {
  return (u16Id & 0xC000) == 0 && (u16Id & 0x0FFF) <= 2999 ? TRUE : FALSE;
}

BOOLEAN T_NAV_GROUP_bIsOwnTrackId(U16 u16Id) {
  return (u16Id & 0xC800) == 0x8000 && (u16Id & 0x3F) <= 49 &&
                 (u16Id & TRACK_ID_UNIT_MASK) == T_NAV_GROUP_DATA_u16Getu7UnitID()
             ? TRUE
             : FALSE;
}

// ---- Helpers shared by the window's files -------------------------------------------------

namespace nav_group {

const char* pcText(const char* const* ppMessage) { return ppMessage[nCurrentLanguage()]; }

U16 u16HighlightedId(void) {
  if (s_sWin.u16HighlightIndex >= s_sWin.u16ShowItemsCount || s_sWin.u16HighlightIndex >= s_sWin.au16ShowItemIDs.size()) {
    return NAV_ID_NONE;
  }
  return s_sWin.au16ShowItemIDs[s_sWin.u16HighlightIndex];
}

void vFillShowRows(void) {
  s_sWin.au16ShowItemIDs.fill(NAV_ID_NONE);
  const U16 u16Rows = std::min<U16>(s_sWin.u16MaxShowItems, NAV_GROUP_SHOW_ROWS_MAX);
  s_sWin.u16ShowItemsCount = 0;
  if (s_sWin.u16FirstShowItemIndexInList < s_sWin.u16ListCount) {
    s_sWin.u16ShowItemsCount = std::min<U16>(s_sWin.u16ListCount - s_sWin.u16FirstShowItemIndexInList, u16Rows);
  }
  // Search results carry their containers: each row takes its result's with it.
  for (U16 r = 0; r < u16Rows; ++r) {
    const bool bShown = r < s_sWin.u16ShowItemsCount;
    s_sWin.au16ShowItemIDs[r] = bShown ? s_sWin.au16ListIDs[s_sWin.u16FirstShowItemIndexInList + r] : NAV_ID_NONE;
  }
  if (s_sWin.eMode == MODE_SEARCH) vFillShowSearchParents(s_sWin.u16FirstShowItemIndexInList, s_sWin.u16ShowItemsCount, u16Rows);
}

ITEM_NAME sItemName(U16 u16Id) {
  ITEM_NAME name = {};
  const char* pcName = nullptr;
  size_t nBytes = 0;
  if (T_NAV_GROUP_bIsWaypointId(u16Id)) {
    const WAYPOINT* p = T_NAV_pGetWaypoint(u16Id);
    if (p != nullptr && p->u8Status != WPT_STATUS_FREE && p->u8Status < WPT_STATUS_GROUP_HEADER) {
      pcName = p->sName;
      nBytes = sizeof p->sName;
    }
  } else if (T_NAV_GROUP_bIsGroupId(u16Id)) {
    const GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Id);
    if (p != nullptr && p->header.u8Status == WPT_STATUS_GROUP_HEADER) {
      pcName = p->header.sName;
      nBytes = sizeof p->header.sName;
    }
  } else if (T_NAV_GROUP_bIsRouteId(u16Id)) {
    const ROUTE* p = T_NAV_pGetRoute(u16Id & 0x37FF);
    if (p != nullptr) {
      pcName = p->sName;
      nBytes = sizeof p->sName;
    }
  } else if (T_NAV_GROUP_bIsOwnTrackId(u16Id)) {
    const TRACK_HEADER* p = T_NAV_pGetTrackHeader(u16Id & 0x3F);
    if (p != nullptr) {
      pcName = p->sName;
      nBytes = sizeof p->sName;
    }
  }
  if (pcName != nullptr) std::memcpy(name.ac, pcName, nBytes);
  return name;
}

BOOLEAN bGroupHangsBelowRoot(U16 u16Group) {
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  std::vector<bool> abMet(0x4000, false);
  U16 u16Id = u16Group;
  while (T_NAV_GROUP_bIsGroupId(u16Id) && !abMet[u16Id & 0x3FFF]) {
    const GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Id);
    if (p == nullptr || p->header.u8Status != WPT_STATUS_GROUP_HEADER) return FALSE;
    if (u16Id == u16Root) return TRUE;
    abMet[u16Id & 0x3FFF] = true;
    u16Id = p->header.u16ParentIndex;
  }
  return FALSE;
}

void vEnterDefaultDirectory(void) {
  const U16 u16Default = T_NAV_GROUP_DATA_nGetDefaultGroup();
  T_NAV_GROUP_bEnterDirectory(u16Default, NAV_ID_NONE);
  if (!T_NAV_GROUP_bIsRouteId(u16Default)) T_NAV_GROUP_vGenerateGroupPath(u16Default);
}

}  // namespace nav_group

namespace {

const GROUP_HEADER* s_pHeader(U16 u16Group) {
  if (!T_NAV_GROUP_bIsGroupId(u16Group)) return nullptr;
  const GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Group);
  return p != nullptr && p->header.u8Status == WPT_STATUS_GROUP_HEADER ? &p->header : nullptr;
}

void s_vRedraw(void) { L_SEMA_Signal(SEMA_VIEW_UPDATE); }

// Copies a name field into a breadcrumb entry (zero-filled; a full 20-byte route name
// fills the entry without a terminator, which the drawing allows for).
void s_vSetPathEntry(U16 u16Entry, const char* pcName, size_t nBytes) {
  if (u16Entry >= NAV_GROUP_PATH_DEPTH) return;
  std::memset(s_sWin.astrGroupPath[u16Entry], 0, NAV_GROUP_PATH_BYTES);
  std::memcpy(s_sWin.astrGroupPath[u16Entry], pcName, std::min<size_t>(nBytes, NAV_GROUP_PATH_BYTES));
}

// The entry of the current directory: depth - 1, the first entry at depth 0.
U16 s_u16CurrentPathEntry(void) {
  return s_sWin.u16CurrentGroupPathDepth == 0 ? 0 : static_cast<U16>(s_sWin.u16CurrentGroupPathDepth - 1);
}

// Nothing listed: no row, no highlight, and the options bar takes the input when open.
void s_vNoRows(void) {
  s_sWin.au16ShowItemIDs[0] = NAV_ID_NONE;
  s_sWin.u16HighlightIndex = NAV_ID_NONE;
  if (s_sWin.eInputState != STATE_SLEEP) s_sWin.eInputState = STATE_OPTIONS_MENU;
}

// Highlight and first row: the child's page when it is listed, else the first row.
void s_vHighlightChild(U16 u16Child) {
  const U16 u16Rows = s_sWin.u16MaxShowItems == 0 ? 1 : s_sWin.u16MaxShowItems;
  s_sWin.u16HighlightIndex = 0;
  s_sWin.u16FirstShowItemIndexInList = 0;
  if (u16Child == NAV_ID_NONE) return;
  for (U16 i = 0; i < s_sWin.u16ListCount; ++i) {
    if (s_sWin.au16ListIDs[i] != u16Child) continue;
    s_sWin.u16HighlightIndex = i % u16Rows;
    s_sWin.u16FirstShowItemIndexInList = static_cast<U16>(i - s_sWin.u16HighlightIndex);
    return;
  }
}

// A member the window lists: a live item that is a waypoint, a group, a route or one of
// this unit's tracks.
bool s_bListable(U16 u16Id) {
  if (!T_NAV_GROUP_DATA_bIsValidGroupNavData(u16Id)) return false;
  return T_NAV_GROUP_bIsWaypointId(u16Id) || T_NAV_GROUP_bIsGroupId(u16Id) || T_NAV_GROUP_bIsRouteId(u16Id) ||
         T_NAV_GROUP_bIsOwnTrackId(u16Id);
}

// Lists the members of a group's body chain once each, at most the list's size.
void s_vListGroup(const GROUP_HEADER* pHeader) {
  s_sWin.au16ListIDs.fill(NAV_ID_NONE);
  s_sWin.u16ListCount = 0;
  std::vector<bool> abListed(0x10000, false);
  u16WalkBodyChain(pHeader->u16FirstBodyIndex, [&](U16, const GROUP_BODY& body) {
    for (U16 u16Item : body.u16Item) {
      if (u16Item == NAV_ID_NONE) continue;
      if (abListed[u16Item]) {
        T_NAV_GROUP_DATA_vDisplayGroupNavDataError("t_nav_group.cpp", __LINE__);
        continue;
      }
      if (!s_bListable(u16Item)) continue;
      abListed[u16Item] = true;
      s_sWin.au16ListIDs[s_sWin.u16ListCount++] = u16Item;
      if (s_sWin.u16ListCount >= NAV_GROUP_LIST_MAX) return false;
    }
    return true;
  });
}

// "Default Group" + ": " + the default group's path from the top ("/" between names),
// keeping the lower part of a path too long for the line.
void s_vDefaultGroupInstruction(void) {
  const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
  char acSlash[4];
  char acColon[8];
  U_WSTRING_vAscii2Unicode(acSlash, "/", 0, bWide);
  U_WSTRING_vAscii2Unicode(acColon, ": ", 0, bWide);
  char acPath[2 * PATH_TEXT_LIMIT + 4] = {};
  std::vector<bool> abMet(0x4000, false);
  U16 u16Id = T_NAV_GROUP_DATA_nGetDefaultGroup();
  while (u16Id != NAV_ID_NONE) {
    const GROUP_HEADER* pHeader = s_pHeader(u16Id);
    if (pHeader == nullptr || abMet[u16Id & 0x3FFF]) break;
    abMet[u16Id & 0x3FFF] = true;
    const ITEM_NAME name = sItemName(u16Id);
    const U32 u32Path = U_WSTRING_u32w_strlen(acPath, bWide);
    const U32 u32Name = U_WSTRING_u32w_strlen(name.ac, bWide);
    if ((u32Path + u32Name + 1) * 2 > PATH_TEXT_LIMIT) break;
    char acNew[sizeof acPath] = {};
    U_WSTRING_vw_strncpy(acNew, name.ac, 0, bWide);
    if (u32Path > 0) {
      U_WSTRING_vw_strncat(acNew, acSlash, 0, bWide);
      U_WSTRING_vw_strncat(acNew, acPath, 0, bWide);
    }
    std::memcpy(acPath, acNew, sizeof acPath);
    u16Id = pHeader->u16ParentIndex;
  }
  std::memset(s_sWin.strInstructionText, 0, sizeof s_sWin.strInstructionText);
  U_WSTRING_vw_strncpy(s_sWin.strInstructionText, pcText(Default_Group), 100, bWide);
  U_WSTRING_vw_strncat(s_sWin.strInstructionText, acColon, 0, bWide);
  U_WSTRING_vw_strncat(s_sWin.strInstructionText, acPath, 0, bWide);
}

void s_vSetBarText(char* pcBar, const char* const* ppMessage) {
  std::memset(pcBar, 0, 64);
  U_WSTRING_vw_strncpy(pcBar, pcText(ppMessage), 62, U_WSTRING_bIsUnicodeLanguage());
}

}  // namespace

// ---- Entering directories ----------------------------------------------------------------

BOOLEAN T_NAV_GROUP_bEnterGroup(U16 u16Group, U16 u16ChildToHighlight) {
  const GROUP_HEADER* pHeader = s_pHeader(u16Group);
  if (pHeader == nullptr) {
    if (s_sWin.u16ShowItemsCount == 0) {
      s_vNoRows();
    } else {
      T_NAV_GROUP_vComputeChartScale();
    }
  } else {
    s_sWin.u16CurrentGroupID = u16Group;
    s_sWin.u16ParentGroupID = pHeader->u16ParentIndex;
    s_vSetPathEntry(s_u16CurrentPathEntry(), pHeader->sName, sizeof pHeader->sName);
    s_vListGroup(pHeader);
    T_NAV_GROUP_vSortByOrder(T_NAV_GROUP_eGetSortByOrder());
    s_vHighlightChild(u16ChildToHighlight);
    vFillShowRows();
    if (s_sWin.u16ShowItemsCount == 0) {
      s_vNoRows();
    } else {
      T_NAV_GROUP_vComputeChartScale();
    }
  }
  s_vSetBarText(s_sWin.strHighSelectionBarText, Sort_By);
  if (!T_NAV_GROUP_bIsRouteId(s_sWin.u16CurrentGroupID)) T_NAV_GROUP_vGenerateGroupPath(s_sWin.u16CurrentGroupID);
  return TRUE;
}

BOOLEAN T_NAV_GROUP_bEnterRoute(U16 u16Route, U16 u16ChildToHighlight) {
  const ROUTE* pRoute = T_NAV_GROUP_bIsRouteId(u16Route) ? T_NAV_pGetRoute(u16Route & 0x37FF) : nullptr;
  if (pRoute == nullptr) {
    if (s_sWin.u16ShowItemsCount == 0) {
      s_sWin.u16HighlightIndex = NAV_ID_NONE;
      if (s_sWin.eInputState != STATE_SLEEP) s_sWin.eInputState = STATE_OPTIONS_MENU;
    }
  } else {
    if (!T_NAV_GROUP_bIsRouteId(s_sWin.u16CurrentGroupID)) s_sWin.u16ParentGroupID = s_sWin.u16CurrentGroupID;
    s_sWin.u16CurrentGroupID = u16Route;
    s_vSetPathEntry(s_u16CurrentPathEntry(), pRoute->sName, sizeof pRoute->sName);
    s_sWin.au16ListIDs.fill(NAV_ID_NONE);
    // A route may pass one waypoint twice: its points are listed as they stand.
    s_sWin.u16ListCount = static_cast<U16>(std::min<U32>(pRoute->nCount, NAV_MAX_ROUTE_POINTS));
    for (U16 i = 0; i < s_sWin.u16ListCount; ++i) s_sWin.au16ListIDs[i] = pRoute->anWaypoint[i];
    s_vHighlightChild(u16ChildToHighlight);
    vFillShowRows();
    if (s_sWin.u16ShowItemsCount == 0) {
      s_sWin.u16HighlightIndex = NAV_ID_NONE;
      if (s_sWin.eInputState != STATE_SLEEP) s_sWin.eInputState = STATE_OPTIONS_MENU;
    }
  }
  s_vSetBarText(s_sWin.strHighSelectionBarText, Reverse);
  return TRUE;
}

BOOLEAN T_NAV_GROUP_bEnterDirectory(U16 u16Id, U16 u16ChildToHighlight) {
  if (T_NAV_GROUP_bIsGroupId(u16Id)) return T_NAV_GROUP_bEnterGroup(u16Id, u16ChildToHighlight);
  if (T_NAV_GROUP_bIsRouteId(u16Id)) return T_NAV_GROUP_bEnterRoute(u16Id, u16ChildToHighlight);
  return FALSE;
}

void T_NAV_GROUP_vGenerateGroupPath(U16 u16Group) {
  if (u16Group == NAV_ID_NONE) return;
  // Collected from the group upward into the last entries, then moved to the front: a tree
  // deeper than the breadcrumb keeps the levels nearest the group.
  char acPath[NAV_GROUP_PATH_DEPTH][NAV_GROUP_PATH_BYTES] = {};
  U16 u16Count = 0;
  U16 u16Id = u16Group;
  while (u16Id != NAV_ID_NONE && u16Count < NAV_GROUP_PATH_DEPTH) {
    const GROUP_HEADER* pHeader = s_pHeader(u16Id);
    if (pHeader == nullptr) break;
    std::memcpy(acPath[NAV_GROUP_PATH_DEPTH - 1 - u16Count], pHeader->sName, sizeof pHeader->sName);
    ++u16Count;
    u16Id = pHeader->u16ParentIndex;
  }
  for (U16 i = 0; i < u16Count; ++i) {
    std::memcpy(s_sWin.astrGroupPath[i], acPath[NAV_GROUP_PATH_DEPTH - u16Count + i], NAV_GROUP_PATH_BYTES);
  }
  s_sWin.u16CurrentGroupPathDepth = u16Count;
}

void T_NAV_GROUP_vOpenDirectory(U32) {
  const U16 u16Id = u16HighlightedId();
  // Only groups and routes are directories; the breadcrumb holds at most 16 levels.
  if (!T_NAV_GROUP_bIsGroupId(u16Id) && !T_NAV_GROUP_bIsRouteId(u16Id)) return;
  if (s_sWin.u16CurrentGroupPathDepth < NAV_GROUP_PATH_DEPTH) ++s_sWin.u16CurrentGroupPathDepth;
  T_NAV_GROUP_bEnterDirectory(u16Id, NAV_ID_NONE);
  s_sWin.u16HighlightIndex = s_sWin.u16ShowItemsCount > 0 ? 0 : NAV_ID_NONE;
}

void T_NAV_GROUP_vRefreshDirectory(void) {
  if (s_sWin.eMode == MODE_SEARCH) T_NAV_GROUP_vExitSearch();
  if (s_sWin.eInputState != STATE_SLEEP) s_sWin.eInputState = STATE_ITEM_LIST;
  if (T_NAV_GROUP_bIsGroupId(s_sWin.u16CurrentGroupID) && s_pHeader(s_sWin.u16CurrentGroupID) == nullptr) {
    vEnterDefaultDirectory();
    if (s_sWin.eInputState != STATE_ITEM_LIST) s_sWin.u16HighlightIndex = NAV_ID_NONE;
    s_vRedraw();
    return;
  }
  if (!T_NAV_GROUP_bIsGroupId(s_sWin.u16CurrentGroupID) && !T_NAV_GROUP_bIsRouteId(s_sWin.u16CurrentGroupID)) {
    s_vRedraw();
    return;
  }
  T_NAV_GROUP_bEnterDirectory(s_sWin.u16CurrentGroupID, u16HighlightedId());
  if (s_sWin.eInputState == STATE_OPTIONS_MENU || s_sWin.eInputState == STATE_SORTBY_MENU) s_sWin.u16HighlightIndex = NAV_ID_NONE;
  s_vRedraw();
}

void T_NAV_GROUP_vRefreshData(void) {
  NavDataLock lock;
  vEnterDefaultDirectory();
  const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
  char acColon[8];
  U_WSTRING_vAscii2Unicode(acColon, ": ", 0, bWide);
  std::memset(s_sWin.strInstructionText, 0, sizeof s_sWin.strInstructionText);
  U_WSTRING_vw_strncpy(s_sWin.strInstructionText, pcText(Default_Group), 100, bWide);
  U_WSTRING_vw_strncat(s_sWin.strInstructionText, acColon, 0, bWide);
  U_WSTRING_vw_strncat(s_sWin.strInstructionText, sItemName(T_NAV_GROUP_DATA_nGetDefaultGroup()).ac, 0, bWide);
  s_sWin.u16HighlightIndex = NAV_ID_NONE;
}

// ---- Modes -------------------------------------------------------------------------------

void T_NAV_GROUP_vSwitchToBrowseMode(void) {
  s_vDefaultGroupInstruction();
  s_vSetBarText(s_sWin.strHighSelectionBarText, T_NAV_GROUP_bIsGroupId(s_sWin.u16CurrentGroupID) ? Sort_By : Reverse);
  s_vSetBarText(s_sWin.strLowSelectionBarText, Options);
  s_sWin.eMode = MODE_BROWSE;
  T_NAV_vActivateUpdateHideStatus();
}

void T_NAV_GROUP_vReturnToBrowseState(void) {
  T_NAV_GROUP_vSwitchToBrowseMode();
  vClearSelection();
  s_sWin.u16HighlightIndex = 0;
  s_sWin.eInputState = STATE_ITEM_LIST;
  T_NAV_GROUP_bEnterDirectory(s_sWin.u16CurrentGroupID, NAV_ID_NONE);
}

// ---- Opening and closing -----------------------------------------------------------------

void T_NAV_GROUP_vSetup(void) {
  // The menu state first, outside the store's lock: the menu task takes RES_MENU before it
  // calls T_NAV_GROUP_vShutdown.
  T_MENU_vUpdateActivateMenu(MAIN_GRP_MENU);
  {
    NavDataLock lock;
    T_NAV_GROUP_vSwitchToBrowseMode();
    s_sWin.pfnMultiSelectDone = nullptr;
    // A menu, form or note left open when the window was last shut down does not come back.
    s_sWin.pPopupWindow = nullptr;
    vForgetNote();
    s_sWin.u16HighlightIndex = 0;
    s_sWin.eMultiSelectMode = GROUP_MULTI_SELECT_INVALID;
    s_sWin.eInputState = STATE_ITEM_LIST;
    s_sWin.u16MaxShowItems = SHOW_ROWS;
    s_sWin.u16CurrentGroupPathDepth = 1;
    const U16 u16Default = T_NAV_GROUP_DATA_nGetDefaultGroup();
    T_NAV_GROUP_bEnterDirectory(u16Default, NAV_ID_NONE);
    T_NAV_GROUP_vComputeChartScale();
    if (!T_NAV_GROUP_bIsRouteId(u16Default)) T_NAV_GROUP_vGenerateGroupPath(u16Default);
    s_sWin.bWPMWindowUp = TRUE;
  }
  U_KEYBOARD_bRegisterKeys(M_NAV, KEYS_BUT_CURSOR, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_DIALOG_BOX);
  U_KEYBOARD_bRegisterKeys(M_NAV, KEYS_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
  U_VIEW_bRegisterLayer(T_NAV_GROUP_vRender, NAV_GROUP_MAIN_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
  T_NAV_GROUP_vEnableChartPreview(TRUE);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

void T_NAV_GROUP_vExitMainWindow(void) {
  if (s_sWin.eInputState == STATE_SLEEP) return;
  s_sWin.eInputState = STATE_SLEEP;
  // Items that lost their last link while the window was open go now.
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
  T_NAV_GROUP_vEnableChartPreview(FALSE);
  U_KEYBOARD_bUnregisterKeys(M_NAV, KEYS_ALL_BUT_POWER);
  U_VIEW_bUnRegisterLayer(NAV_GROUP_MAIN_LAYER);
  s_sWin.bWPMWindowUp = FALSE;
  T_MENU_vUpdateActivateMenu(NO_MENU);
}

// For tests that drive the window's parts without opening it: every list, mode, popup and
// pending answer of the window back to its load value.
void T_NAV_GROUP_vResetForTests(void) {
  NavDataLock lock;
  s_sWin = WINDOW_STATE{};
  vResetSearchState();
  s_sWin.u16CurrentGroupPathDepth = 0;
  vResetSelection();
  vForgetNote();
  vResetDrawState();
}

void T_NAV_GROUP_vShutdown(void) {
  if (s_sWin.eInputState == STATE_SLEEP) return;
  s_sWin.eInputState = STATE_SLEEP;
  U_KEYBOARD_bUnregisterKeys(M_NAV, KEYS_ALL_BUT_POWER);
  U_VIEW_bUnRegisterLayer(NAV_GROUP_MAIN_LAYER);
  T_NAV_GROUP_vEnableChartPreview(FALSE);
}

// ---- Notices and deferred answers --------------------------------------------------------

void T_NAV_GROUP_vHandleNewData(const MESSAGE_NEW_DATA* pMsg) {
  if (pMsg == nullptr) return;
  // Nothing to do for a closed window without a note; no need to wait for the store.
  if (s_sWin.eInputState == STATE_SLEEP && T_NAV_GROUP_pGetAlarmWindow() == nullptr) return;
  // Drawing reads the list, the highlight and the note under the store's lock: change them
  // under it.
  NavDataLock lock;
  // A notice closes the timed note up.
  bool bNoteClosed = false;
  POPUP_ALARMWINDOW* pNote = T_NAV_GROUP_pGetAlarmWindow();
  if (pNote != nullptr && pNote->pExitHandleFunc != nullptr) bNoteClosed = pNote->pExitHandleFunc() != FALSE;
  if (s_sWin.eInputState == STATE_SLEEP) return;
  if (s_sWin.pPopupWindow != nullptr && s_sWin.pPopupWindow->bActive && s_sWin.pPopupWindow->pKeyHandleFunc != nullptr) return;
  if (pMsg->FourCharId == FCID_CLWC) {
    const U16 u16Waypoint = static_cast<U16>(pMsg->dbValue.u32Val);
    s_sWin.eInputState = STATE_ITEM_LIST;
    T_NAV_GROUP_bEnterDirectory(s_sWin.u16CurrentGroupID, u16Waypoint);
    s_vRedraw();
    return;
  }
  if (pMsg->FourCharId == FCID_CLRT) {
    log_me("[%d]%s: last saved route index = %d\n", __LINE__, __func__, static_cast<int>(pMsg->dbValue.s32Val));
  }
  if (bNoteClosed) s_vRedraw();
}

void T_NAV_GROUP_vSetCurrentHighlight(U16 u16Id) { s_sWin.u16NewMarkedWpUid = u16Id; }

void T_NAV_GROUP_vNavConfYes(U32) {
  NavDataLock lock;
  if (s_sWin.pfnNavConfYes == nullptr) return;
  s_sWin.pfnNavConfYes();
  s_sWin.pfnNavConfYes = nullptr;
}

void T_NAV_GROUP_vNavConfNo(U32) {
  NavDataLock lock;
  if (s_sWin.pfnNavConfNo == nullptr) return;
  s_sWin.pfnNavConfNo();
  s_sWin.pfnNavConfNo = nullptr;
}


// ---- Window state ------------------------------------------------------------------------

const WINDOW_STATE& nav_group::sWindow(void) { return s_sWin; }
void nav_group::vSetMode(GROUP_MGR_MODE eMode) { s_sWin.eMode = eMode; }
void nav_group::vSetInputState(GROUP_MGR_INPUT_STATE eState) { s_sWin.eInputState = eState; }
void nav_group::vSetMultiSelectMode(GROUP_MGR_MULTI_SELECT_MODE eMode) { s_sWin.eMultiSelectMode = eMode; }
void nav_group::vSetMultiSelectDone(MULTI_SELECT_DONE_FUNCTION pfn) { s_sWin.pfnMultiSelectDone = pfn; }
void nav_group::vSetNavConfYes(NAV_CONF_FUNCTION pfn) { s_sWin.pfnNavConfYes = pfn; }
void nav_group::vSetNavConfNo(NAV_CONF_FUNCTION pfn) { s_sWin.pfnNavConfNo = pfn; }
void nav_group::vSetCurrentGroupID(U16 u16Id) { s_sWin.u16CurrentGroupID = u16Id; }
void nav_group::vSetParentGroupID(U16 u16Id) { s_sWin.u16ParentGroupID = u16Id; }
void nav_group::vSetCurrentEditGroupID(U16 u16Id) { s_sWin.u16CurrentEditGroupID = u16Id; }
void nav_group::vSetPopupWindow(POPUP_WINDOW* pWindow) { s_sWin.pPopupWindow = pWindow; }
void nav_group::vSetFirstShowItemIndex(U16 u16Index) { s_sWin.u16FirstShowItemIndexInList = u16Index; }
void nav_group::vSetMaxShowItems(U16 u16Rows) { s_sWin.u16MaxShowItems = u16Rows; }
void nav_group::vSetShowItemsCount(U16 u16Rows) { s_sWin.u16ShowItemsCount = u16Rows; }
void nav_group::vSetHighlightIndex(U16 u16Index) { s_sWin.u16HighlightIndex = u16Index; }
void nav_group::vSetGroupPathDepth(U16 u16Depth) { s_sWin.u16CurrentGroupPathDepth = u16Depth; }
void nav_group::vSetGroupEditUndoCount(U32 u32Count) { s_sWin.u32GroupEditUndoListCount = u32Count; }
void nav_group::vRecordGroupEdit(U32 u32Entry) {
  if (s_sWin.u32GroupEditUndoListCount < NAV_GROUP_UNDO_MAX) {
    s_sWin.au32GroupEditUndoList[s_sWin.u32GroupEditUndoListCount++] = u32Entry;
  }
}
void nav_group::vSetRouteBackupForEdit(const ROUTE& route) { s_sWin.sRouteBackupForEdit = route; }
void nav_group::vSetRouteIndexBackupForEdit(U16 u16Id) { s_sWin.u16RouteIndexBackupForEdit = u16Id; }
void nav_group::vSetGroupIndexBackupForDelete(U16 u16Id) { s_sWin.u16GroupIndexBackupForDelete = u16Id; }
void nav_group::vSetRouteIndexBackupForDelete(U16 u16Id) { s_sWin.u16RouteIndexBackupForDelete = u16Id; }
void nav_group::vSetNewAddedItemParentGroupID(U16 u16Id) { s_sWin.u16NewAddedItemParentGroupID = u16Id; }
void nav_group::vSetHighlightSearchResultIndex(U16 u16Index) { s_sWin.u16HighLightSearchResultListIndex = u16Index; }
void nav_group::vSetSearchResultCount(U16 u16Count) { s_sWin.u16SearchResultListCount = u16Count; }
void nav_group::vSetListItem(U16 u16Index, U16 u16Id) {
  if (u16Index < NAV_GROUP_LIST_MAX) s_sWin.au16ListIDs[u16Index] = u16Id;
}
void nav_group::vSetListCount(U16 u16Count) { s_sWin.u16ListCount = u16Count; }
void nav_group::vClearListIDs(void) { s_sWin.au16ListIDs.fill(NAV_ID_NONE); }
void nav_group::vReverseList(void) {
  std::reverse(s_sWin.au16ListIDs.begin(), s_sWin.au16ListIDs.begin() + s_sWin.u16ListCount);
}
void nav_group::vSetShowItem(U16 u16Row, U16 u16Id) {
  if (u16Row < NAV_GROUP_SHOW_ROWS_MAX) s_sWin.au16ShowItemIDs[u16Row] = u16Id;
}
void nav_group::vClearShowItems(void) { s_sWin.au16ShowItemIDs.fill(NAV_ID_NONE); }
void nav_group::vSetPathEntry(U16 u16Entry, const char* pcName, size_t nBytes) { s_vSetPathEntry(u16Entry, pcName, nBytes); }
void nav_group::vClearPathEntry(U16 u16Entry) {
  if (u16Entry < NAV_GROUP_PATH_DEPTH) std::memset(s_sWin.astrGroupPath[u16Entry], 0, NAV_GROUP_PATH_BYTES);
}

namespace {

char* s_pcWindowText(WINDOW_TEXT eText, size_t* pnBytes) {
  switch (eText) {
    case TEXT_HIGH_BAR: *pnBytes = sizeof s_sWin.strHighSelectionBarText; return s_sWin.strHighSelectionBarText;
    case TEXT_LOW_BAR: *pnBytes = sizeof s_sWin.strLowSelectionBarText; return s_sWin.strLowSelectionBarText;
    case TEXT_INSTRUCTION: break;
  }
  *pnBytes = sizeof s_sWin.strInstructionText;
  return s_sWin.strInstructionText;
}

}  // namespace

void nav_group::vSetWindowText(WINDOW_TEXT eText, const char* pcText, size_t nBytes) {
  size_t nSize = 0;
  char* pc = s_pcWindowText(eText, &nSize);
  std::memset(pc, 0, nSize);
  std::memcpy(pc, pcText, std::min(nBytes, nSize));
}

void nav_group::vSetWindowMessage(WINDOW_TEXT eText, const char* const* ppMessage) {
  size_t nSize = 0;
  vSetBarMessage(s_pcWindowText(eText, &nSize), ppMessage);
}
