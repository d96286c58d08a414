// Waypoint manager window. Least body until the waypoint manager is built: the window is
// never open and asleep, so it never has the input, consumes no key, has no note to time out
// and no settings to reset, and every waypoint counts as visible, nothing is refreshed or shut and no
// copy mode is active, no note window shows raw notes and no export selection is ever
// pending; the default names and the search for an equal waypoint are what the navigation
// store needs of it.
#include "wptmgr/t_nav_group.h"

#include <cstdio>
#include <cstring>

#include "nav/t_nav_twr.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "util/u_wstring.h"

namespace {

char s_acDefaultName[2 * 20 + 2];

S32 s_nNextWaypointNumber(void) {
  const S32 nNumber = T_NAV_s32GetMaxWayPointCounter() + 1;
  H_DATABASE_bUpdateEverythingS32(FCID_SWID, nNumber, 2, D_UNKNOWN, nullptr, 0xFFFFFFFFu);
  return nNumber;
}

}  // namespace

BOOLEAN T_NAV_GROUP_bIsWPMWindowUp(void) { return FALSE; }

void T_NAV_GROUP_vShutdown(void) {}

BOOLEAN T_NAV_GROUP_vKeepInputStateMode(void) { return TRUE; }

void T_NAV_GROUP_vRefreshData(void) {}

char* T_NAV_GROUP_pGetDefaultWaypointName(void) {
  BOOLEAN bIce = FALSE;
  if (!H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, nullptr, nullptr)) bIce = FALSE;
  std::snprintf(s_acDefaultName, sizeof s_acDefaultName, bIce ? "IC%03d" : "WP%03d",
                static_cast<int>(s_nNextWaypointNumber()));
  return s_acDefaultName;
}

char* T_NAV_GROUP_pGetDefaultWaypointNameForUNICODE(void) {
  char acNarrow[16];
  std::snprintf(acNarrow, sizeof acNarrow, "%03d", static_cast<int>(s_nNextWaypointNumber()));
  U_WSTRING_vAscii2Unicode(s_acDefaultName, acNarrow, 0, TRUE);
  return s_acDefaultName;
}

char* T_NAV_GROUP_pGetDefaultRouteName(void) {
  for (U16 u16Index = 0; u16Index < NAV_MAX_ROUTES; ++u16Index) {
    const ROUTE* pRoute = T_NAV_pGetRoute(u16Index);
    if (pRoute->nCount != 0 || pRoute->u32DateTime != 0) continue;
    char acNarrow[16];
    if (U_WSTRING_bIsUnicodeLanguage()) {
      std::snprintf(acNarrow, sizeof acNarrow, "RT%02d", u16Index + 1);
      U_WSTRING_vAscii2Unicode(s_acDefaultName, acNarrow, 0, TRUE);
    } else {
      std::snprintf(s_acDefaultName, sizeof s_acDefaultName, "RT%03d", u16Index + 1);
    }
    return s_acDefaultName;
  }
  return nullptr;
}

U16 T_NAV_GROUP_u16FindWaypoint(const WAYPOINT* pWaypoint) {
  if (pWaypoint == nullptr) return NAV_ID_NONE;
  for (U16 u16Slot = 0; u16Slot < NAV_MAX_SLOTS; ++u16Slot) {
    const WAYPOINT* p = T_NAV_pGetWaypoint(u16Slot);
    if (p->u8Status != WPT_STATUS_WAYPOINT && p->u8Status != WPT_STATUS_MOB) continue;
    if (p->u8Status != pWaypoint->u8Status || p->bWpNotShared != pWaypoint->bWpNotShared ||
        p->u8Icon != pWaypoint->u8Icon || p->u16Depth != pWaypoint->u16Depth ||
        p->u32DateTime != pWaypoint->u32DateTime || p->pt.x != pWaypoint->pt.x || p->pt.y != pWaypoint->pt.y) {
      continue;
    }
    if (strncmp(p->sName, pWaypoint->sName, sizeof p->sName) == 0) return u16Slot;
  }
  return NAV_ID_NONE;
}

U16 T_NAV_GROUP_u16CopyContentForAddLink(BOOLEAN, U16, U16 u16Item) { return u16Item; }

void T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(char*, U32) {}

SELECT_EXPORT_DATA* T_NAV_GROUP_vExportSelectedDataItems(SELECT_EXPORT_DATA* pExport) {
  if (pExport != nullptr) pExport->SelectedExportCount = 0;
  return pExport;
}

void T_NAV_GROUP_vHandleNewData(const MESSAGE_NEW_DATA*) {}

BOOLEAN T_NAV_GROUP_bHandleKeys(const MSG_KEY_CHANGE*) { return FALSE; }

void T_NAV_vHandleUpdateNAVUITimer(void) {}

void T_NAV_GROUP_vCheckWaypointInVisibleGroup(void) {}

void T_NAV_GROUP_vReset(U32) {}
