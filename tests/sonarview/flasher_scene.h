// The ice flasher's dial as its drawing tests and the frame benchmark draw it: the history
// state of ice mode without zoom or cursor, the settings and data its read-outs show (metres,
// battery at 64 %, 13:05 UTC), and a window fixed at 0-20 m over 1400 high-frequency samples.
#pragma once

#include "screen/t_view.h"
#include "sonarview/s_circularflasher.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_lpwcolumn.h"
#include "sonarview/s_sonarwindow.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"

inline void FLASHER_SCENE_vPut(FOURCHARID id, U32 u32) {
  H_DATABASE_bUpdateEverythingU32(id, u32, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}
inline void FLASHER_SCENE_vPutS32(FOURCHARID id, S32 s32) {
  H_DATABASE_bUpdateEverythingS32(id, s32, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// The history state and the data store as the dial reads them.
inline void FLASHER_SCENE_vSetUp() {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  s.bFlasherICEOn = TRUE;
  s.bFlasherZoomOn = FALSE;
  s.bFlasherCursorOn = FALSE;
  s.bShowCursorData = FALSE;
  s.u32FlasherLPW = LPW_STYLE_COLOR_FULL;
  s.eInterferenceRejection = 0;
  s.eConeAngleSelection = 0;
  FLASHER_SCENE_vPut(FCID_SUDP, U_METRES);
  FLASHER_SCENE_vPut(FCID_SSSV, 0);
  FLASHER_SCENE_vPut(FCID_SUDS, 0);
  FLASHER_SCENE_vPut(FCID_SSS2, 12);
  FLASHER_SCENE_vPut(FCID_SSPL, 3);
  FLASHER_SCENE_vPut(FCID_IBAT, 64);
  FLASHER_SCENE_vPutS32(FCID_IDTM, 1700000000 - 1700000000 % 86400 + 13 * 3600 + 5 * 60);  // 13:05 UTC
  FLASHER_SCENE_vPutS32(FCID_SLTZ, 0);
  FLASHER_SCENE_vPutS32(FCID_SDST, 0);
  FLASHER_SCENE_vPut(FCID_SITF, 3);
  FLASHER_SCENE_vPut(FCID_SIDF, 0);
}

// Makes `layer` the current view, sets its window up and fixes the range, then lays the dial
// out for it (the dial follows the current view).
inline void FLASHER_SCENE_vShowLayer(LAYER_ID layer) {
  FLASHER_SCENE_vPutS32(FCID_CVEW, layer);
  L_MUTEX_LockWait(RES_S_INFO);
  vVerifyAndUpdateWindowSettings(layer);
  SONAR_WINDOW& w = SonarViewInfo.Window[0];
  w.u32UpperDigits = 0;
  w.u32LowerDigits = 20;
  w.u32UpperSample = 0;
  w.u32LowerSample = 1400;
  SonarViewInfo.LPWBeam = BEAM_HIGH_FREQUENCY;
  L_MUTEX_Unlock(RES_S_INFO);
  S_CIRCULARFLASHER_vFill(&FlasherDescriptor, U_VIEW_eCurrentView(), TRUE);
}
