// The waypoint manager's hand-over at start-up: its key handlers, pages and notices into the
// navigation task's host seam, and the AIS target list as the pool's removal listener.
#include "wptmgr/t_wptmgr.h"

#include "chart/t_nav_host.h"
#include "nav/t_nmea_ais.h"
#include "wptmgr/t_nav_edit.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_form.h"

namespace {

// The task's settings reset: the edit pages' settings, then the manager's.
void s_vReset(U32 u32Priority) {
  T_NAV_EDIT_vReset(u32Priority);
  T_NAV_GROUP_vReset(u32Priority);
}

}  // namespace

void T_WPTMGR_vRegister(void) {
  NAV_HOST sHost{};
  sHost.apfKeys[0] = T_NAV_EDIT_bHandleKeys;
  sHost.apfKeys[1] = T_NAV_GROUP_bHandleKeys;
  sHost.pfSelectWaypoint = T_NAV_EDIT_bSelectWaypointSetup;
  sHost.pfSelectPoint = T_NAV_EDIT_bSelectTWRPointSetup;
  sHost.pfCurrentTrackAppearance = T_NAV_EDIT_vCurrentTrackAppearanceSetup;
  sHost.pfTrackDefaults = T_NAV_EDIT_vTrackDefaultsSetup;
  sHost.pfAisLimits = T_NAV_EDIT_vAisLimitsSetUp;
  sHost.pfAisTargetList = T_NAV_vAisTargetListSetup;
  sHost.pfEditWaypoint = T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup;
  sHost.pfEditRoute = T_NAV_GROUP_bVerifyAndEditSpecifiedRoute_Setup;
  sHost.pfMarkIcon = T_NAV_GROUP_vSelectWaypointIconForMark;
  sHost.pfVesselMarkIcon = T_NAV_GROUP_vSelectWaypointIconForVesselMark;
  sHost.pfWaypointManager = T_NAV_GROUP_vSetup;
  sHost.pfWaypointSettings = T_NAV_GROUP_vWaypointSettings_Setup;
  sHost.pfNewData = T_NAV_GROUP_vHandleNewData;
  sHost.pfShutdown = T_NAV_GROUP_vShutdown;
  sHost.pfSecondTick = T_NAV_vHandleUpdateNAVUITimer;
  sHost.pfReset = s_vReset;
  sHost.pfMarked = T_NAV_GROUP_vSetCurrentHighlight;
  sHost.pfUnlinkEverywhere = T_NAV_GROUP_vDeleteAllInstancesFromGroup;
  T_NAV_HOST_vRegister(&sHost);
  T_NMEA_vAisRegisterRemovalListener(T_NAV_vDeleteTargetListIndex);
}
