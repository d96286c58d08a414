// Draw callbacks of the large-digit, flankview, plumbview and circular-flasher views (view
// task). Least bodies: these views are not built yet, so each callback blanks its pane to the
// sonar background (the frame page still holds an older frame) and draws nothing else.
#include "sonarview/s_sonarviewsdraw.h"

#include "sonarview/s_sonar2dviews.h"

void T_N_HISTORY_vDrawPlumbview(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  S_SONAR2DVIEWS_vBlankPane(pBitmap, psWindowSpec);
}
void T_N_HISTORY_vDrawPlumbviewSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  S_SONAR2DVIEWS_vBlankPane(pBitmap, psWindowSpec);
}
