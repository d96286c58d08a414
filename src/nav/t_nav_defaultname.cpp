// Default names of new waypoints and routes, numbered from the store's waypoint counter and
// its free route entries.
#include "nav/t_nav_defaultname.h"

#include <cstdio>
#include <cstring>

#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "util/u_wstring.h"

namespace {

// The getters return these buffers.
char s_acDefaultWaypointName[20];
char s_acDefaultWaypointNameWide[20];
char s_acDefaultRouteName[2 * 20 + 2];
// The highest waypoint number in use at the last default waypoint name.
S32 s_s32OldWaypointCount2Name = 1;

// The highest waypoint number in use, remembered for the New Waypoint form's EXIT, and the
// next one, written to 'SWID'.
S32 s_nNextWaypointNumber(void) {
  const S32 nMax = T_NAV_s32GetMaxWayPointCounter();
  s_s32OldWaypointCount2Name = nMax;
  H_DATABASE_bUpdateEverythingS32(FCID_SWID, nMax + 1, 2, D_UNKNOWN, nullptr, 0xFFFFFFFFu);
  return nMax + 1;
}

}  // namespace

char* T_NAV_GROUP_pGetDefaultWaypointName(void) {
  BOOLEAN bIce = FALSE;
  if (!H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, nullptr, nullptr)) bIce = FALSE;
  std::snprintf(s_acDefaultWaypointName, sizeof s_acDefaultWaypointName, bIce ? "IC%03d" : "WP%03d",
                static_cast<int>(s_nNextWaypointNumber()));
  return s_acDefaultWaypointName;
}

char* T_NAV_GROUP_pGetDefaultWaypointNameForUNICODE(void) {
  char acNarrow[12];
  std::snprintf(acNarrow, sizeof acNarrow, "%03d", static_cast<int>(s_nNextWaypointNumber()));
  std::memset(s_acDefaultWaypointNameWide, 0, sizeof s_acDefaultWaypointNameWide);
  U_WSTRING_vAscii2Unicode(s_acDefaultWaypointNameWide, acNarrow, sizeof s_acDefaultWaypointNameWide - 2, TRUE);
  return s_acDefaultWaypointNameWide;
}

char* T_NAV_GROUP_pGetDefaultRouteName(void) {
  const U16 u16Index = T_NAV_u16FindAvailableRoute(FALSE);
  if (u16Index == NAV_ID_NONE) return nullptr;
  std::memset(s_acDefaultRouteName, 0, sizeof s_acDefaultRouteName);
  if (U_WSTRING_bIsUnicodeLanguage()) {
    char acNarrow[12];
    std::snprintf(acNarrow, sizeof acNarrow, "RT%02d", u16Index + 1);
    U_WSTRING_vAscii2Unicode(s_acDefaultRouteName, acNarrow, 0, TRUE);
  } else {
    std::snprintf(s_acDefaultRouteName, sizeof s_acDefaultRouteName, "RT%03d", u16Index + 1);
  }
  return s_acDefaultRouteName;
}

S32 T_NAV_GROUP_s32OldWaypointCount2Name(void) { return s_s32OldWaypointCount2Name; }
