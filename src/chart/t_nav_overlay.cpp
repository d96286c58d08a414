// The navigation overlay of the chart panes. Its renderers are not built yet: the panes show
// their background only.
#include "chart/t_nav_overlay.h"

void T_NAV_vDrawChartOverlay(NAV_VIEW_INFO*, BOOLEAN, BOOLEAN) {}
