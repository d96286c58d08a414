// Queries and menu actions of the sonar history. The queries run on the calling task (ping,
// navigation, view tasks) and read module state without a lock: each value is one word.
#include "sonarview/s_sonaractions.h"

#include <algorithm>
#include <initializer_list>

#include "screen/t_view.h"
#include "sonar/t_n_pingplan.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_sonarranges.h"
#include "sonarview/s_sonarwindow.h"
#include "sonarview/t_n_history.h"
#include "system/data_types.h"
#include "system/h_database.h"
#include "util/u_convert.h"

namespace {

bool s_bIn(LAYER_ID view, std::initializer_list<S32> views) {
  return std::find(views.begin(), views.end(), static_cast<S32>(view)) != views.end();
}

}  // namespace

U8 T_N_HISTORY_u8CurrentTransducer(void) {
  U32 u32 = 0;
  H_DATABASE_bFetchU32(FCID_SSTS, &u32, nullptr, nullptr);
  return static_cast<U8>(u32 & 0xFF);
}

float T_N_HISTORY_fGetLowerRangeForDisplay(void) {
  float fSetting = 0.0f;
  H_DATABASE_bFetchFloat(FCID_SSLD, &fSetting, nullptr, nullptr);
  if (T_N_PING_bAutoDepthRange(fSetting, SonarViewInfo.unitsDepth)) return S_SONARRANGES_fDisplayedLowerRange();
  return fSetting;
}

U32 T_N_HISTORY_u32GetDisplayedLowerRangeInFeet(void) {
  const double dFeet = dConvertFromInternal(T_N_HISTORY_fGetLowerRangeForDisplay(), D_DEPTH, U_FEET) + 0.5;
  return dFeet > 0 ? static_cast<U32>(dFeet) : 0;
}

BOOLEAN T_N_HISTORY_bIsSideOrDownView(LAYER_ID eView) {
  return s_bIn(eView, {23, 24, 26, 36, 39, 40, 41, 49, 53, 59}) ? TRUE : FALSE;
}

BOOLEAN T_N_HISTORY_bIs2DiewWithoutSplit(LAYER_ID eView) {
  const LAYER_ID view = eView == UNKNOWN_VIEW ? U_VIEW_eCurrentView() : eView;
  return s_bIn(view, {21, 22, 26, 29, 30, 32, 43, 51, 60, 61, 62, 63, 64, 65, 68, 69}) ? TRUE : FALSE;
}

BOOLEAN T_N_HISTORY_bLastVisitedImagingView(void) { return TRUE; }

// Least bodies until the fishing-mode confirmation, the enhance dialog and the zoom view's
// hot actions are built: the two fishing-mode actions ask nothing and change nothing, the
// dialog is marked open with its first item highlighted but is neither drawn nor given keys,
// and no hot action is registered.
void T_N_HISTORY_vChangeToOpenWater(void) { H_DATABASE_bUpdateValueBoolean(FCID_SICE, FALSE, 2); }
void T_N_HISTORY_vChangeToIceFishing(void) { H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, 2); }
void T_N_HISTORY_vFishingModeChangeCancel(void) {}
void T_N_HISTORY_vActionOpenWater(void) {}
void T_N_HISTORY_vActionIceFishing(void) {}

void T_N_HISTORY_vCreatePvEnhanceDialog(void) {
  SonarHistoryState.bPvEnhanceDialogActive = TRUE;
  SonarHistoryState.s32PvActiveDialogItem = 1;
}

void vHandlResetBottomAndShowCursorMenu(BOOLEAN) {}
