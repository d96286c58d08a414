// Ping mode of the sonar views: the ping list for the current layout. Runs on the history task
// and on the view task under mutex 28; the ping list itself is guarded by resource 29.
#include "sonarview/s_pingmode.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>

#include "sonar/s_transducer.h"
#include "sonar/t_n_pingpool.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarwindow.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"

namespace {

constexpr int PINGED_BEAMS = 5;           // the physical beams 0..4
constexpr U32 RUN_STATE_SHOP_DEMO = 6;
constexpr U32 PV_PINGS_SOURCE_IMAGING = 1;  // 'SPVP': the plumbview views ping no 2-D beam

std::atomic<bool> s_abPinging[PINGED_BEAMS];
std::atomic<bool> s_bCompositePVMode{false};

// A beam shows when a window has it, or has its blend partner.
bool s_bShown(BEAM beam) {
  const BEAM partner = S_SONARHISTORY_pBeamBlend(beam)->beamBlend;
  return std::any_of(std::begin(SonarViewInfo.Window), std::end(SonarViewInfo.Window), [&](const SONAR_WINDOW& w) {
    return w.Beam == beam || (partner != BEAM_NONE && w.Beam == partner);
  });
}

void s_vAdd(BEAM beam) {
  L_MUTEX_LockWait(RES_PINGLIST);
  T_N_PING_bAddBeamToPingList(beam, FALSE);
  L_MUTEX_Unlock(RES_PINGLIST);
  s_abPinging[beam] = true;
}

}  // namespace

void vSelectPingMode(void) {
  const bool bShopDemo = H_DATABASE_u32FetchOr(FCID_CCST, 0) == RUN_STATE_SHOP_DEMO;
  T_N_PING_vClearPingList(FALSE);
  for (auto& b : s_abPinging) b = false;

  const U8 u8Select = S_SONARWINDOW_u8BeamSelect();
  const LAYER_ID view = S_SONARWINDOW_eCurrentView();
  const bool bImagingOnly =
      H_DATABASE_u32FetchOr(FCID_SPVP, 0) == PV_PINGS_SOURCE_IMAGING && (view == 23 || view == 59);
  const bool bWanted0 = u8Select == BEAM_LOW_FREQUENCY || u8Select == BEAM_BLENDED_DOWN || s_bShown(BEAM_LOW_FREQUENCY);
  const bool bWanted1 = u8Select == BEAM_HIGH_FREQUENCY || s_bShown(BEAM_HIGH_FREQUENCY);
  if (bWanted0 && !bImagingOnly) s_vAdd(BEAM_LOW_FREQUENCY);
  if (bWanted1 && !bImagingOnly) s_vAdd(BEAM_HIGH_FREQUENCY);

  const bool bFlankview = S_TRANSDUCER_bIsFlankview();
  for (BEAM beam : {BEAM_FLANKVIEW_LEFT, BEAM_FLANKVIEW_RIGHT})
    if (bShopDemo || s_bShown(beam) || bFlankview) s_vAdd(beam);
  if (bShopDemo || s_bShown(BEAM_PLUMBVIEW) || S_TRANSDUCER_bIsPlumbview()) s_vAdd(BEAM_PLUMBVIEW);
}

BOOLEAN S_PINGMODE_bPinging(BEAM beam) { return beam < PINGED_BEAMS && s_abPinging[beam] ? TRUE : FALSE; }

void T_N_HISTORY_vSetCompositePVMode(void) {
  const U32 t = H_DATABASE_u32FetchOr(FCID_SSTS, 0);
  s_bCompositePVMode = t == 5 || t == 9 || t == 10 || t == 16 || t == 25 || t == 34;
}

BOOLEAN T_N_HISTORY_bGetCompositePVMode(void) { return s_bCompositePVMode ? TRUE : FALSE; }
