// Waypoint manager route forms: New Route (which leads into route-edit mode), Edit Route from
// the window and from the chart, and Save as Route. They change a route's name and
// visibility; its points are picked in route-edit mode. Opening on the navigation task;
// taking the rows and saving under RES_NAV_DATA (taken by the form engine).
#include <algorithm>
#include <cstring>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "nav/nav_records.h"
#include "nav/t_nav_defaultname.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

constexpr U16 NAME_CELLS = 19;
constexpr U16 NAME_CELLS_WIDE = 4;
constexpr S16 LABEL_PERCENT = 21;

const void* const s_apVisibility[2] = {Hidden, Visible};

struct ROUTE_FORM {
  POPUP_EDIT_WINDOW form;
  EDIT_FIELD fields[4];
  ROUTE record;
  char acName[2 * sizeof(ROUTE::sName) + 2];
  char cVisibility;
};
ROUTE_FORM s_NewRoute = {};
ROUTE_FORM s_EditRoute = {};
ROUTE_FORM s_SaveAsRoute = {};
ROUTE_FORM s_EditRouteChart = {};

bool s_bWide(void) { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

const ROUTE* s_pStoredRoute(U16 u16Id) {
  if (!T_NAV_GROUP_bIsRouteId(u16Id)) return nullptr;
  const ROUTE* p = T_NAV_pGetRoute(u16Id & 0x37FF);
  // A free entry (no points, no time) is no route.
  return p != nullptr && (p->nCount != 0 || p->u32DateTime != 0) ? p : nullptr;
}

// The name row (and, unless bNameOnly, the Visibility row) and the button; the window and
// its callbacks.
void s_vBuild(ROUTE_FORM& g, LANGUAGE_MESSAGE title, LANGUAGE_MESSAGE button, U16 u16Index, bool bNameOnly,
              bool bFooter) {
  EDIT_FIELD* p = g.fields;
  int n = 0;
  p[n] = {};
  p[n].name = Name;
  p[n].value_string = g.acName;
  p[n].type = s_bWide() ? EDIT_TYPE_CHAR_U : EDIT_TYPE_CHAR;
  p[n].candidate_mask = s_bWide() ? "UUUU" : "CCCCCCCCCCCCCCCCCCC";
  p[n].string_len = s_bWide() ? NAME_CELLS_WIDE : NAME_CELLS;
  p[n].left_part_percent = LABEL_PERCENT;
  ++n;
  if (!bNameOnly) {
    p[n] = {};
    p[n].name = Visibility;
    p[n].type = EDIT_TYPE_STRING_LIST;
    p[n].string_len = 1;
    p[n].candidate_mask = "L";
    p[n].value_string = &g.cVisibility;
    p[n].pDisplayList = s_apVisibility;
    p[n].nDisplayList = 2;
    p[n].left_part_percent = LABEL_PERCENT;
    ++n;
  }
  p[n] = {};
  p[n].name = button;
  p[n].type = EDIT_TYPE_SAVE;
  if (!bNameOnly) p[n].left_part_percent = LABEL_PERCENT;
  ++n;
  p[n] = {};
  vResetFormCursors(p);
  POPUP_EDIT_WINDOW& f = g.form;
  f = {};
  f.pEditFields = p;
  f.parent.strTitle = title;
  f.parent.ppStrFooter = bFooter ? ppCreateFooter() : nullptr;
  vCentreWindow(&f.parent, 420, bNameOnly ? 148 : 241);
  f.parent.pKeyHandleFunc = T_NAV_GROUP_bEditWindowHandleKeys;
  f.pUpdateDataFunc = bNameOnly ? T_NAV_GROUP_bUpdateSaveAsDataRoute : T_NAV_GROUP_bUpdateEditDataRoute;
  f.pSaveFunc = bNameOnly ? T_NAV_GROUP_vSaveAsRouteHeader : T_NAV_GROUP_vSaveRouteHeader;
  f.pData = &g.record;
  f.u32Index = u16Index;
}

// The stored name into the form's name buffer: 8-bit, or wide in a wide language (a stored
// 8-bit name widened, a wide one as it is).
void s_vLoadName(ROUTE_FORM& g, const ROUTE* pRoute) {
  std::memset(g.acName, 0, sizeof g.acName);
  if (s_bWide()) {
    char acNarrow[sizeof pRoute->sName + 1] = {};
    std::memcpy(acNarrow, pRoute->sName, sizeof pRoute->sName);
    if (acNarrow[0] != 0) {
      U_WSTRING_vAscii2Unicode(g.acName, acNarrow, 2 * NAME_CELLS_WIDE, TRUE);
    } else {
      std::memcpy(g.acName, pRoute->sName, 2 * NAME_CELLS_WIDE);
    }
  } else {
    std::memcpy(g.acName, pRoute->sName, strnlen(pRoute->sName, NAME_CELLS));
  }
}

// Edit Route's rows from the stored route.
void s_vLoadEdit(ROUTE_FORM& g, U16 u16Id) {
  std::memset(g.acName, 0, sizeof g.acName);
  std::memset(&g.record, 0, sizeof g.record);
  g.cVisibility = 1;
  const ROUTE* pRoute = s_pStoredRoute(u16Id);
  if (pRoute == nullptr) return;
  s_vLoadName(g, pRoute);
  g.cVisibility = pRoute->bHide ? 0 : 1;
  g.record = *pRoute;
  vMakeCreateFooter(pRoute->u32DateTime);
}

// The name row into a 20-byte name field, trailing blanks removed but never its first
// character.
void s_vTakeName(char* pcDest, size_t nBytes, const char* pcRow) {
  vTakeRowName(pcDest, nBytes, pcRow, NAME_CELLS, NAME_CELLS_WIDE);
}

// A name that is not empty and ends in a blank: after trimming, a name of blanks only.
bool s_bBlankName(const char* pcName, size_t nBytes) {
  const bool bWide = s_bWide();
  const size_t n = nNameUnits(pcName, nBytes, bWide);
  return n > 0 && bBlankNameUnit(pcName, n - 1, bWide);
}

// The record to store: r's count, visibility, region, time, name and points.
ROUTE s_Header(const ROUTE* r) {
  ROUTE route = {};
  route.nCount = r->nCount;
  route.bHide = r->bHide;
  route.bRtNotShared = r->bRtNotShared;
  route.u32DateTime = r->u32DateTime;
  std::memcpy(route.sName, r->sName, sizeof route.sName);
  std::memcpy(route.anWaypoint, r->anWaypoint, sizeof route.anWaypoint);
  return route;
}

bool s_bBoatKnown(void) {
  S32 x = 0, y = 0;
  BOOLEAN bX = FALSE, bY = FALSE;
  return H_DATABASE_bFetchS32(FCID_ILAT, &y, &bY, nullptr) && bY && H_DATABASE_bFetchS32(FCID_ILON, &x, &bX, nullptr) &&
         bX;
}

}  // namespace

void T_NAV_GROUP_vNewRoute(U32) {
  ROUTE_FORM& g = s_NewRoute;
  if (!s_bBoatKnown()) {
    T_NAV_vSetNavUIError(Fix_Required);
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  std::memset(&g.record, 0, sizeof g.record);
  std::memset(g.acName, 0, sizeof g.acName);
  if (T_NAV_u16FindAvailableRoute(FALSE) == NAV_ID_NONE) {
    T_NAV_vSetNavUIError(No_Routes);
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  const char* pcName = T_NAV_GROUP_pGetDefaultRouteName();
  if (pcName != nullptr) {
    std::memcpy(g.acName, pcName, s_bWide() ? 2 * NAME_CELLS_WIDE : strnlen(pcName, NAME_CELLS));
  }
  // Inside a route the window has no group to put a new route in.
  if (!T_NAV_GROUP_bIsGroupId(sWindow().u16CurrentGroupID)) return;
  g.cVisibility = 1;
  g.record.u32DateTime = H_DATABASE_u32FetchOr(FCID_IDTM, 0);
  vMakeCreateFooter(g.record.u32DateTime);
  vSetNewRouteCreated(TRUE);
  s_vBuild(g, New_Route, Plan_Route, NAV_ID_NONE, false, true);
  vOpenForm(&g.form);
}

void T_NAV_GROUP_vEditRoute(U32) {
  ROUTE_FORM& g = s_EditRoute;
  U16 u16Id = u16HighlightedId();
  if (!T_NAV_GROUP_bIsRouteId(u16Id)) u16Id = NAV_ID_NONE;
  if (T_NAV_bIsRouteActive(u16Id == NAV_ID_NONE ? 0xFFFF : (u16Id & 0x37FF))) {
    T_NAV_vSetNavUINote(Edit_Canceled_By_Nav, nullptr, FALSE);
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  s_vLoadEdit(g, u16Id);
  s_vBuild(g, Edit_Route_Title, Save, u16Id, false, s_pStoredRoute(u16Id) != nullptr);
  vOpenForm(&g.form);
}

BOOLEAN T_NAV_GROUP_bVerifyAndEditSpecifiedRoute_Setup(U16 u16Index) {
  const U16 u16Id = static_cast<U16>(u16Index | 0x8800);
  log_me("[%d]%s: route index to edit = %d\n", __LINE__, "T_NAV_GROUP_vEditSpecifiedRoute_Setup",
         static_cast<int>(u16Index));
  log_me("[%d]%s: big index = %d\n", __LINE__, "T_NAV_GROUP_vEditSpecifiedRoute_Setup", static_cast<int>(u16Id));
  ROUTE_FORM& g = s_EditRouteChart;
  const bool bRoute = (u16Index & 0x4000) == 0 && u16Index < NAV_MAX_ROUTES;
  L_MUTEX_LockWait(RES_NAV_DATA);
  s_vLoadEdit(g, bRoute ? u16Id : NAV_ID_NONE);
  s_vBuild(g, Edit_Route_Title, Save, u16Id, false, bRoute && s_pStoredRoute(u16Id) != nullptr);
  g.form.parent.pDestoryFunc = T_NAV_GROUP_vExitDialog;
  // Opened over the chart: the window is not up, so no group is being browsed.
  vSetCurrentGroupID(NAV_ID_NONE);
  vOpenForm(&g.form);
  L_MUTEX_Unlock(RES_NAV_DATA);
  vOutsideWindowSteps();
  return TRUE;
}

void T_NAV_GROUP_vSaveAsRoute(U32) {
  ROUTE_FORM& g = s_SaveAsRoute;
  U16 u16Id = u16HighlightedId();
  if (!T_NAV_GROUP_bIsRouteId(u16Id)) u16Id = NAV_ID_NONE;
  std::memset(g.acName, 0, sizeof g.acName);
  std::memset(&g.record, 0, sizeof g.record);
  if (const ROUTE* pRoute = s_pStoredRoute(u16Id)) s_vLoadName(g, pRoute);
  s_vBuild(g, Save_as_Route, Save, u16Id, true, false);
  vOpenForm(&g.form);
}

BOOLEAN T_NAV_GROUP_bUpdateEditDataRoute(POPUP_EDIT_WINDOW* pForm) {
  if (pForm == nullptr || pForm->pData == nullptr) return TRUE;
  ROUTE* r = static_cast<ROUTE*>(pForm->pData);
  s_vTakeName(r->sName, sizeof r->sName, pForm->pEditFields[0].value_string);
  r->bHide = pForm->pEditFields[1].value_string[0] == 0 ? 1 : 0;
  return TRUE;
}

BOOLEAN T_NAV_GROUP_bUpdateSaveAsDataRoute(POPUP_EDIT_WINDOW* pForm) {
  if (pForm == nullptr || pForm->pData == nullptr) return TRUE;
  ROUTE* r = static_cast<ROUTE*>(pForm->pData);
  s_vTakeName(r->sName, sizeof r->sName, pForm->pEditFields[0].value_string);
  const ROUTE* pOld = s_pStoredRoute(pForm->u32Index);
  if (pOld == nullptr) return TRUE;
  char acOld[sizeof pOld->sName + 2] = {};
  char acNew[sizeof r->sName + 2] = {};
  std::memcpy(acOld, pOld->sName, sizeof pOld->sName);
  std::memcpy(acNew, r->sName, sizeof r->sName);
  if (U_WSTRING_s32w_strncmp(acNew, acOld, 0) == 0) {
    T_NAV_vSetNavUIError(Must_specify_new_name);
    return FALSE;
  }
  r->nCount = pOld->nCount;
  r->bHide = pOld->bHide;
  r->bRtNotShared = pOld->bRtNotShared;
  r->u32DateTime = pOld->u32DateTime;
  std::memcpy(r->anWaypoint, pOld->anWaypoint, sizeof r->anWaypoint);
  return TRUE;
}

void T_NAV_GROUP_vSaveRouteHeader(void* pData, U16 u16Index) {
  if (pData == nullptr) return;
  const ROUTE* r = static_cast<const ROUTE*>(pData);
  if (s_bBlankName(r->sName, sizeof r->sName)) {
    vSetInputState(STATE_ITEM_LIST);
    T_NAV_GROUP_vRefreshDirectory();
    vSetNewRouteCreated(FALSE);
    return;
  }
  const bool bWide = s_bWide();
  if (u16Index == NAV_ID_NONE) {
    vSetNewRouteCreated(FALSE);
    const ROUTE route = s_Header(r);
    T_NAV_vActivateUpdateHideStatus();
    const U16 u16Slot = T_NAV_nAddRoute(&route);
    if (u16Slot == NAV_ID_NONE || u16Slot >= NAV_MAX_ROUTES) return;
    const U16 u16Id = static_cast<U16>(0x8800 + u16Slot);
    // An empty route is kept by the store only once it has points or a time: give it its
    // time now so that the entry stays taken while its points are picked.
    if (route.u32DateTime == 0 && route.nCount == 0) {
      ROUTE stamped = route;
      stamped.u32DateTime = H_DATABASE_u32FetchOr(FCID_IDTM, 1);
      if (stamped.u32DateTime == 0) stamped.u32DateTime = 1;
      T_NAV_bSaveRoute(u16Slot, &stamped, FALSE);
    }
    T_NAV_GROUP_DATA_bAddLink(sWindow().u16CurrentGroupID, u16Id);
    vSetRouteIndexBackupForDelete(u16Id);
    vSetNewAddedItemParentGroupID(sWindow().u16CurrentGroupID);
    T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, u16Id);
    char acInstruction[sizeof sWindow().strInstructionText] = {};
    U_WSTRING_vw_strncpy(acInstruction, pcText(Select_items_and_save), sizeof acInstruction - 2,
                         bWide ? TRUE : FALSE);
    vSetWindowText(TEXT_INSTRUCTION, acInstruction, sizeof acInstruction);
    char acBlank[4];
    U_WSTRING_vAscii2Unicode(acBlank, " ", 0, bWide ? TRUE : FALSE);
    char acName[sizeof route.sName + 2] = {};
    std::memcpy(acName, route.sName, sizeof route.sName);
    char acLowBar[sizeof sWindow().strLowSelectionBarText] = {};
    U_WSTRING_vw_strncpy(acLowBar, pcText(Save), 20, bWide ? TRUE : FALSE);
    U_WSTRING_vw_strncat(acLowBar, acBlank, 0, bWide ? TRUE : FALSE);
    U_WSTRING_vw_strncat(acLowBar, acName, 40, bWide ? TRUE : FALSE);
    vSetWindowText(TEXT_LOW_BAR, acLowBar, sizeof acLowBar);
    vSetCurrentEditGroupID(u16Id);
    // A discard of the new route's edit goes back to the empty route.
    vSetRouteBackupForEdit(*T_NAV_pGetRoute(u16Slot));
    vSetRouteIndexBackupForEdit(u16Id);
    vSetMode(MODE_EDIT_ROUTE);
    vSetInputState(STATE_ITEM_LIST);
    return;
  }
  U16 u16Id = u16Index;
  const ROUTE* pStored = s_pStoredRoute(u16Id);
  if (pStored == nullptr) return;
  if (pStored->bRtNotShared == r->bRtNotShared) {
    ROUTE route = *pStored;
    route.nCount = r->nCount;
    route.bHide = r->bHide;
    std::memcpy(route.sName, r->sName, sizeof route.sName);
    std::memcpy(route.anWaypoint, r->anWaypoint, sizeof route.anWaypoint);
    T_NAV_bSaveRoute(u16Id & 0x37FF, &route, FALSE);
  } else {
    // The route changed region while the form was open: a copy in the form's region
    // replaces it in the current group.
    const U16 u16Copy = T_NAV_GROUP_u16CopyRouteContent(r);
    if (T_NAV_GROUP_bIsRouteId(u16Copy) && T_NAV_GROUP_DATA_bAddLink(sWindow().u16CurrentGroupID, u16Copy)) {
      T_NAV_GROUP_DATA_bRemoveLink(sWindow().u16CurrentGroupID, u16Id);
    }
    T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
    if (T_NAV_GROUP_bIsRouteId(u16Copy)) u16Id = u16Copy;
  }
  vSetRouteBackupForEdit(*r);
  vSetRouteIndexBackupForEdit(u16Id);
  if (T_NAV_GROUP_bIsGroupId(sWindow().u16CurrentGroupID) || T_NAV_GROUP_bIsRouteId(sWindow().u16CurrentGroupID)) {
    T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, u16Id);
  }
  T_NAV_GROUP_vSwitchToBrowseMode();
  vSetCurrentEditGroupID(u16Id);
  vSetInputState(STATE_ITEM_LIST);
}

void T_NAV_GROUP_vSaveAsRouteHeader(void* pData, U16) {
  if (pData == nullptr) return;
  const ROUTE* r = static_cast<const ROUTE*>(pData);
  const ROUTE route = s_Header(r);
  T_NAV_vActivateUpdateHideStatus();
  const U16 u16Slot = T_NAV_nAddRoute(&route);
  if (u16Slot == NAV_ID_NONE || u16Slot >= NAV_MAX_ROUTES) return;
  const U16 u16Id = static_cast<U16>(0x8800 + u16Slot);
  T_NAV_GROUP_DATA_bAddLink(sWindow().u16CurrentGroupID, u16Id);
  T_NAV_bSaveRoute(u16Slot, &route, FALSE);
  vSetRouteBackupForEdit(*r);
  vSetRouteIndexBackupForEdit(u16Id);
  T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, u16Id);
}
