// Sonar panes of the combined chart views: chart with 2-D sonar (normal or ice), chart with
// the ice flasher, chart with Plumbview and chart with 2-D sonar and Plumbview, registered
// with the view task for the sonar state, the transducer and ice mode. Navigation task only.
#include "chart/t_chart.h"
#include "chart/t_nav.h"
#include "chart/t_nav_internal.h"
#include "lang_messages.h"
#include "screen/t_view.h"
#include "sonarview/s_plumbviews.h"
#include "sonarview/s_sonar2dviews.h"
#include "sonarview/s_sonarviewsdraw.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/lm_log.h"
#include "system/system_state.h"

using namespace tnav;

namespace {

// Keeps the split-screen chart and sonar layers in step with the sonar state, the transducer and
// ice mode. Four flags remember which left and right pairs are registered with the view task, so a
// repeated call neither registers a pair twice nor removes one that is absent. An enabling call
// adds the pairs that suit the present mode and can also drop Plumbview pairs that no longer fit;
// a disabling call unregisters by the same flags.
BOOLEAN s_bComboViewRegistered = FALSE;
BOOLEAN s_bChartFlasherViewRegistered = FALSE;
BOOLEAN s_bChartPlusFVViewRegistered = FALSE;
BOOLEAN s_bChart2DPVViewRegistered = FALSE;

// Transducers with Flankview or Plumbview beams.
bool s_bImaging(U32 u32Transducer) {
  // Only an exact match counts: 17 gives true, while 19 or 0 falls through to false and so gets no
  // Plumbview pair.
  for (U32 id : {5u, 9u, 10u, 15u, 16u, 17u, 18u, 25u, 26u, 28u, 30u, 31u, 33u, 34u, 35u})
    if (u32Transducer == id) return true;
  return false;
}

// Both halves share one layer, one visibility id and one split id, and differ only in draw
// function and side. That is why removal needs just the layer and the side.
void s_vPair(LAYER_ID layer, DRAW_FUNCTION* pfnLeft, DRAW_FUNCTION* pfnRight, FOURCHARID fcidVisible,
             FOURCHARID fcidSplit) {
  U_VIEW_bRegisterLayerSplit(pfnLeft, layer, USED_BY_NONE, 0, fcidVisible, TRUE, nullptr, nullptr,
                             Optional_Accessory_Required, SPLIT_LEFT_WINDOW, fcidSplit);
  U_VIEW_bRegisterLayerSplit(pfnRight, layer, USED_BY_NONE, 0, fcidVisible, TRUE, nullptr, nullptr,
                             Optional_Accessory_Required, SPLIT_RIGHT_WINDOW, fcidSplit);
}

void s_vRemovePair(LAYER_ID layer) {
  U_VIEW_bUnRegisterLayerSplit(layer, SPLIT_LEFT_WINDOW);
  U_VIEW_bUnRegisterLayerSplit(layer, SPLIT_RIGHT_WINDOW);
}

}  // namespace

// Clears the flags without unregistering anything, so it fits only when the view task holds none
// of these layers; otherwise the next enabling call would register them a second time.
void tnav::vResetSonarPanes(void) {
  s_bComboViewRegistered = FALSE;
  s_bChartFlasherViewRegistered = FALSE;
  s_bChartPlusFVViewRegistered = FALSE;
  s_bChart2DPVViewRegistered = FALSE;
}

void T_NAV_vEnableSonarDisplays(BOOLEAN bEnable, U32 u32Transducer) {
  // A missing state entry counts as normal run, so the transducer check below still applies.
  const U32 u32State = H_DATABASE_u32FetchOr(FCID_CCST, STATE_NORMAL_RUN);
  if ((u32State == STATE_NORMAL_RUN || u32State == STATE_STARTUP) &&
      H_DATABASE_bFetchBooleanOr(FCID_SDEN, FALSE)) {
    U32 u32Detected = 0;
    BOOLEAN bValid = FALSE;
    // Returning here leaves layers and flags untouched, for disabling calls as well. The detected
    // value serves only as this gate; the imaging choice comes from the parameter.
    if (!H_DATABASE_bFetchU32(FCID_ITXD, &u32Detected, &bValid, nullptr) || !bValid || u32Detected == 0 ||
        u32Detected == 0xFFFFFFFFu)
      return;
  }
  const bool bImaging = s_bImaging(u32Transducer);
  if (bEnable) {
    if (!s_bComboViewRegistered) {
      // The mode is looked at only when the pair is first registered; later enabling calls skip
      // this block while the flag is set.
      if (sTask().bInIceMode)
        s_vPair(CHART_PLUS_2D_ICE_VIEW_PRIORITY, T_N_HISTORY_vDrawSonarSplit, T_CHART_vDrawChartView, FCID_SV19,
                FCID_SZCO);
      else
        s_vPair(CHART_PLUS_2D_VIEW_PRIORITY, T_N_HISTORY_vDrawSonarSplit, T_CHART_vDrawChartView, FCID_SVCO,
                FCID_SZCO);
      s_bComboViewRegistered = TRUE;
    }
    if (!s_bChartFlasherViewRegistered && sTask().bInIceMode) {
      s_vPair(CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, T_N_HISTORY_vDrawCircularFlasher, T_CHART_vDrawChartView,
              FCID_SV18, FCID_SZGZ);
      s_bChartFlasherViewRegistered = TRUE;
    }
    // This pair is matched again on each enabling call: transducer 17 outside ice mode registers
    // it, and a later call with 19, or in ice mode, removes it.
    if (s_bChartPlusFVViewRegistered) {
      if (sTask().bInIceMode || !bImaging) {
        s_vRemovePair(CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY);
        s_bChartPlusFVViewRegistered = FALSE;
      }
    } else if (bImaging && !sTask().bInIceMode) {
      s_vPair(CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY, T_N_HISTORY_vDrawPlumbviewSplit, T_CHART_vDrawChartView, FCID_SVCQ,
              FCID_SZCD);
      s_bChartPlusFVViewRegistered = TRUE;
      log_me("[%d]%s: chart with Plumbview registered", __LINE__, __func__);
    }
    if (s_bChart2DPVViewRegistered) {
      if (!bImaging) {
        s_vRemovePair(CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY);
        s_bChart2DPVViewRegistered = FALSE;
        log_me("[%d]%s: chart with 2-D and Plumbview removed", __LINE__, __func__);
      }
    } else if (bImaging && !sTask().bInIceMode) {
      s_vPair(CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, T_CHART_vDrawChartView, T_N_HISTORY_vDrawPlumbviewSonarSplit,
              FCID_SVC1, FCID_SZC1);
      s_bChart2DPVViewRegistered = TRUE;
      log_me("[%d]%s: chart with 2-D and Plumbview registered", __LINE__, __func__);
    }
    return;
  }
  if (s_bComboViewRegistered) {
    // The flag does not record which of the two layers was used, so both are unregistered.
    s_vRemovePair(CHART_PLUS_2D_VIEW_PRIORITY);
    s_vRemovePair(CHART_PLUS_2D_ICE_VIEW_PRIORITY);
    s_bComboViewRegistered = FALSE;
  }
  if (s_bChartFlasherViewRegistered) {
    s_vRemovePair(CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY);
    s_bChartFlasherViewRegistered = FALSE;
  }
  if (s_bChartPlusFVViewRegistered) {
    s_vRemovePair(CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY);
    log_me("[%d]%s: chart with Plumbview removed", __LINE__, __func__);
    s_bChartPlusFVViewRegistered = FALSE;
  }
  if (s_bChart2DPVViewRegistered && !bImaging) {
    s_vRemovePair(CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY);
    log_me("[%d]%s: chart with 2-D and Plumbview removed", __LINE__, __func__);
    s_bChart2DPVViewRegistered = FALSE;
  }
}
