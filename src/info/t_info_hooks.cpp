// The information layers' view of the features, registered at start-up: the readout layers
// in ui/ call the chart, sonar and waypoint-manager parts through this table.
#include "info/t_info_hooks.h"

#include "chart/ibrf_nav.h"
#include "chart/t_nav.h"
#include "info/t_info_cursor.h"
#include "info/t_info_overlay.h"
#include "services/t_alarm.h"
#include "ui/t_info.h"
#include "ui/t_info_layer.h"
#include "wptmgr/t_nav_group.h"

void T_INFO_HOOKS_vRegister(void) {
  INFO_LAYER_HOOKS sHooks{};
  sHooks.pfnDrawActiveCursor = T_INFO_vDrawInfoLayer_ActiveCursor;
  sHooks.pfnDrawSonarOverlay = T_INFO_vDrawSonarDataBoxOverlay;
  sHooks.pfnDrawChartOverlay = T_INFO_vDrawChartDataBoxOverlay;
  sHooks.pfnDrawIceOverlay = T_INFO_vDrawIceDataBoxOverlay;
  sHooks.pfnManOverboard = T_NAV_bIsMOBInProgress;
  sHooks.pfnWaypointManagerUp = T_NAV_GROUP_bIsWPMWindowUp;
  sHooks.pfnDrawTimeOnlyMegaBox = IBRF_vRenderTimeOnlyMegaInfoBox;
  T_INFO_vRegisterLayerHooks(&sHooks);
  T_INFO_vRegisterSecondTick(T_ALARM_vCheckTimer);
}
