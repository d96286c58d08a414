// Large-digit sonar view: the 2-D sonar across the whole screen under the big readouts that
// the information layer draws over its left part; a reduced full-screen 2-D view without the
// colour intensity bar and without a cursor pane. Runs on the view task; RES_S_INFO is held
// only for the snapshot of window 0 and the settings.
#include "sonarview/s_sonarviewsdraw.h"

#include "sonarview/s_depthscale.h"
#include "sonarview/s_historycopy.h"
#include "sonarview/s_sonar2dviews.h"
#include "sonarview/s_sonarwindow.h"
#include "sonarview/s_totalupdate.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"

namespace {

constexpr U32 ROWS = 480;

struct MegaSnapshot {
  SONAR_WINDOW w;
  BEAM LPWBeam;
  U32 u32LPWWidth;
  U32 u32DepthLines;
  POST_PROCESS_MODE BottomView;
  UNIT_TYPE unitsDepth;
  BOOLEAN bFishID;
};

// The view is always set up as layer 22, also when it is drawn for the ice layer 65, whose
// window layout is the same. FALSE when window 0 has no history bitmap yet.
bool s_bSnapshot(const WINDOW_SPECIFICATION* pSpec, MegaSnapshot* pSnap) {
  L_MUTEX_LockWait(RES_S_INFO);
  vVerifyAndUpdateWindowSettings(MEGA_DIGIT_VIEW_PRIORITY);
  SONAR_VIEW_INFO& info = SonarViewInfo;
  pSnap->w = info.Window[0];
  if (pSnap->w.ScreenHistory.pBmp == nullptr) {
    L_MUTEX_Unlock(RES_S_INFO);
    return false;
  }
  if (!pSpec->bExpedited) info.Window[0].bTriggerTotalScreenUpdate = FALSE;
  pSnap->LPWBeam = info.LPWBeam;
  pSnap->u32LPWWidth = info.u32LPWWidth;
  pSnap->u32DepthLines = info.u32DepthLines;
  pSnap->BottomView = info.BottomView;
  pSnap->unitsDepth = info.unitsDepth;
  pSnap->bFishID = info.bFishID;
  L_MUTEX_Unlock(RES_S_INFO);
  return true;
}

// The LPW pixel width: the style value times the 'SSRT' multiplier, truncated.
U32 s_u32LpwWidth(U32 u32Style) {
  float fMultiplier = 1.0f;
  if (!H_DATABASE_bFetchFloat(FCID_SSRT, &fMultiplier, nullptr, nullptr)) fMultiplier = 1.0f;
  const float f = static_cast<float>(u32Style) * fMultiplier;
  return f > 0.0f ? static_cast<U32>(f) : 0;
}

}  // namespace

void T_N_HISTORY_vDrawMegaDigitsScreenSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  MegaSnapshot s;
  if (!s_bSnapshot(psWindowSpec, &s)) {
    S_SONAR2DVIEWS_vBlankPane(pBitmap, psWindowSpec);
    return;
  }
  const U32 w = s_u32LpwWidth(s.u32LPWWidth);
  const U32 u32Right = w != 0 ? 796 - w : 799;
  if (!psWindowSpec->bExpedited && s.w.bTriggerTotalScreenUpdate) {
    vTotalScreenUpdate(&s.w, ROWS, u32Right + 1, s.BottomView, FALSE);
  }
  vDrawSonarWindow(pBitmap, &s.w, 0, u32Right, ROWS, s.unitsDepth, s.u32DepthLines, s.bFishID, TRUE);
  if (w != 0 && s.LPWBeam < BEAM_BLENDED_DOWN) {
    S_SONAR2DVIEWS_vDrawLpwColumn(pBitmap, s.LPWBeam, s.w.u32UpperSample, s.w.u32LowerSample - s.w.u32UpperSample,
                                  800 - w, w, s.u32LPWWidth);
    T_N_HISTORY_vDrawSonar2DFreqency(pBitmap, T_INFO_u32XOrigin(),
                                     static_cast<U32>(psWindowSpec->drawWindow.s32ClipBottom),
                                     S_DEPTHSCALE_u32ScaleBoxLeft(), 0);
  }
}
