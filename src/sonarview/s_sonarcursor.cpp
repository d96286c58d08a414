// The sonar cursor (history task). Least bodies: the cursor is marked active and published
// in 'ICAC' and EXIT comes to the history task; no read-outs are computed.
#include "sonarview/s_sonarcursor.h"

#include "sonarview/s_historystate.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_tables.h"
#include "ui/u_keyboard.h"

void T_N_HISTORY_vSetCursorActive(void) {
  U_KEYBOARD_bRegisterKeys(M_HISTORY, KEY_BIT_EXIT, KEY_DOWN, TRUE, FALSE, CURSOR_8, REGISTER_VIEW);
  SonarHistoryState.bCursorActive = TRUE;
  H_DATABASE_bUpdateValueBoolean(FCID_ICAC, TRUE, 2);
}

void vUpdateSonarCursorPositionHorizScroll(const POINT*, S32) {}
void vUpdateSonarCursorPositionVerticalScroll(const POINT*, const WINDOW_LOCATION*) {}
void vUpdateCursorDepthHorizScroll(void) {}
