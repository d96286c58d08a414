// Sonar view registration and the imaging presets. The enable functions post registration
// requests to the view task (they run on the ping or history task during a transducer switch)
// and write only data-store items; the draw callbacks they register run later on the view
// task. Ice mode ('SICE') swaps several views for their ice variants.
#include "sonarview/s_sonarviews.h"

#include "lang_messages.h"
#include "screen/t_view.h"
#include "sonar/s_transducer.h"
#include "sonarview/s_plumbviews.h"
#include "sonarview/s_sonar2dviews.h"
#include "sonarview/s_sonaractions.h"
#include "sonarview/s_sonarmenus.h"
#include "sonarview/s_sonarviewsdraw.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "ui/t_info_layer.h"

// Turns sonar views on and off and writes the beam and chirp settings that go with a transducer.
// On enable, a typical view function picks its layer by mode, registers a draw callback for the
// full window or for each split pane, then adds the information layer that goes with it. On
// disable it removes them again, taking both mode variants where a view has two. Mode and
// supported beams are looked up at each call and no state is kept here, so a mode change reaches
// the views through a disable followed by a new enable.
const std::array<VIEW_AND_SPLIT, 22> All2DViews = {{
    {21, SPLIT_FULL_WINDOW},  {63, SPLIT_FULL_WINDOW},  {62, SPLIT_FULL_WINDOW}, {60, SPLIT_LEFT_WINDOW},
    {60, SPLIT_RIGHT_WINDOW}, {61, SPLIT_RIGHT_WINDOW}, {61, SPLIT_LEFT_WINDOW}, {32, SPLIT_FULL_WINDOW},
    {64, SPLIT_FULL_WINDOW},  {28, SPLIT_FULL_WINDOW},  {22, SPLIT_FULL_WINDOW}, {65, SPLIT_FULL_WINDOW},
    {33, SPLIT_FULL_WINDOW},  {66, SPLIT_FULL_WINDOW},  {29, SPLIT_LEFT_WINDOW}, {51, SPLIT_LEFT_WINDOW},
    {69, SPLIT_LEFT_WINDOW},  {68, SPLIT_LEFT_WINDOW},  {43, SPLIT_LEFT_WINDOW}, {53, SPLIT_RIGHT_WINDOW},
    {26, SPLIT_LEFT_WINDOW},  {40, SPLIT_RIGHT_WINDOW},
}};

// bVerticalScrollingWindow returns TRUE for each pane listed here, so a pane added or moved needs
// a matching change there. The element count is repeated in the header; with fewer entries than
// the count the array still compiles and ends in zeroed panes.
const std::array<VIEW_AND_SPLIT, 6> AllSideViews = {{
    {24, SPLIT_FULL_WINDOW}, {36, SPLIT_LEFT_WINDOW}, {36, SPLIT_RIGHT_WINDOW},
    {39, SPLIT_LEFT_WINDOW}, {40, SPLIT_LEFT_WINDOW}, {41, SPLIT_RIGHT_WINDOW},
}};

// A pane may stand in more than one list: 53 right is also in All2DViews, because its layout gives
// the 2-D beam and the plumbview 240 rows each.
const std::array<VIEW_AND_SPLIT, 7> AllPlumbviewViews = {{
    {23, SPLIT_FULL_WINDOW}, {53, SPLIT_RIGHT_WINDOW}, {26, SPLIT_RIGHT_WINDOW}, {59, SPLIT_LEFT_WINDOW},
    {39, SPLIT_RIGHT_WINDOW}, {40, SPLIT_RIGHT_WINDOW}, {41, SPLIT_RIGHT_WINDOW},
}};

namespace {

constexpr U32 ALPHA_LABELS = 0x333333;  // user value of the information layers with label boxes
constexpr U32 BEAM_BIT_83 = 0x2;
constexpr U32 BEAM_BIT_50 = 0x4;
// The mask is 0x2 for 83 kHz, 0x4 for 50 kHz and 0x8 for 455 kHz. A model mask of 0x5 gives 0x5 &
// 0xE = 0x4, so the dual-beam view is allowed; 0x1 gives 0 and it is not.
constexpr U32 BEAMS_SECOND_2D = 0xE;   // 83, 50 or 455 kHz 2-D

// A failed fetch counts as open water.
bool s_bIce() {
  BOOLEAN b = FALSE;
  return H_DATABASE_bFetchBoolean(FCID_SICE, &b, nullptr, nullptr) && b;
}

void s_vBackground(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, FOURCHARID fcidControl, BOOLEAN bDefault) {
  U_VIEW_bRegisterLayer(pfnDraw, layer, USED_BY_NONE, 0, fcidControl, bDefault, Playback, Simulation, Simulation);
}

// Registers one side of a split view. Both sides share the layer, the control item and the split
// item, and differ in eSplit and, as a rule, in the callback.
void s_vPane(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, FOURCHARID fcidControl, BOOLEAN bDefault,
             SPLIT_WINDOW_TYPE eSplit, FOURCHARID fcidSplit) {
  U_VIEW_bRegisterLayerSplit(pfnDraw, layer, USED_BY_NONE, 0, fcidControl, bDefault, Playback, Simulation, Simulation,
                             eSplit, fcidSplit);
}

// The information layer is registered against its view, so the caller must pass the variant it has
// just registered. It has no control item of its own.
void s_vInfo(LAYER_ID infoLayer, LAYER_ID view, U32 u32User) {
  U_VIEW_bRegisterLayer(T_INFO_vDrawInfoLayer_Instrumentation_SonarView, infoLayer, view, u32User, 0, TRUE, nullptr,
                        nullptr, nullptr);
}

// Callers list the open-water and the ice layer together, so a layer that was not registered is an
// ordinary argument here.
void s_vRemove(std::initializer_list<LAYER_ID> layers) {
  for (LAYER_ID layer : layers) U_VIEW_bUnRegisterLayer(layer);
}

void s_vRemovePanes(LAYER_ID layer) {
  U_VIEW_bUnRegisterLayerSplit(layer, SPLIT_LEFT_WINDOW);
  U_VIEW_bUnRegisterLayerSplit(layer, SPLIT_RIGHT_WINDOW);
}

void s_vWriteFloat(FOURCHARID id, float f) {
  H_DATABASE_bUpdateEverythingFloat(id, f, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// One chirp band preset: the flankview band (455 kHz, 800 kHz in kHz, 1.2 MHz in MHz) of
// transducer 31 and the plumbview band of 30, 31 and 35.
struct Band {
  // The values are set by position and are all floats, so a swapped pair compiles unnoticed. Keep
  // low before high, and the last pair in MHz.
  float f455Low, f455High, f800Low, f800High, f1200Low, f1200High;
};

void s_vPreset(const Band& flankview, const Band& plumbview) {
  // Stays 0 when the fetch fails, which matches no transducer below, so nothing is written.
  U32 T = 0;
  H_DATABASE_bFetchU32(FCID_SSTS, &T, nullptr, nullptr);
  if (T == 31) {
    s_vWriteFloat(FCID_SCEL, flankview.f455Low);
    s_vWriteFloat(FCID_SCEU, flankview.f455High);
    s_vWriteFloat(FCID_SCFL, flankview.f800Low);
    s_vWriteFloat(FCID_SCFU, flankview.f800High);
    s_vWriteFloat(FCID_SCAL, flankview.f1200Low);
    s_vWriteFloat(FCID_SCAU, flankview.f1200High);
  }
  // A separate test, not an else: transducer 31 passes both and gets twelve writes, while 30 and
  // 35 get these six.
  if (T == 30 || T == 31 || T == 35) {
    s_vWriteFloat(FCID_SC4L, plumbview.f455Low);
    s_vWriteFloat(FCID_SC4U, plumbview.f455High);
    s_vWriteFloat(FCID_SC8L, plumbview.f800Low);
    s_vWriteFloat(FCID_SC8U, plumbview.f800High);
    s_vWriteFloat(FCID_SC1L, plumbview.f1200Low);
    s_vWriteFloat(FCID_SC1U, plumbview.f1200High);
  }
}

// Unlike the band presets, this is written whatever transducer is selected.
void s_vMaxPv(U32 u32Value) {
  H_DATABASE_bUpdateEverythingU32(FCID_SMPV, u32Value, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

}  // namespace

void vView2D(BOOLEAN bEnable) {
  if (!bEnable) {
    // Both variants go, because the mode may have changed since the view was registered.
    s_vRemove({INFO_SONAR_VIEW_LAYER, SONAR_VIEW_PRIORITY, SONAR_ICE_VIEW_PRIORITY});
    return;
  }
  const LAYER_ID view = s_bIce() ? SONAR_ICE_VIEW_PRIORITY : SONAR_VIEW_PRIORITY;
  s_vBackground(T_N_HISTORY_vDrawFullScreenSonar, view, s_bIce() ? FCID_SV14 : FCID_SVSO, TRUE);
  s_vInfo(INFO_SONAR_VIEW_LAYER, view, ALPHA_LABELS);
}

void vView2DZoom(BOOLEAN bEnable) {
  if (!bEnable) {
    s_vRemove({INFO_SONAR_ZOOM_LAYER, SONAR_ZOOM_VIEW_PRIORITY, SONAR_ZOOM_ICE_VIEW_PRIORITY});
    // Called in either mode, since the menu may have been turned on before ice mode ended.
    vHandlResetBottomAndShowCursorMenu(FALSE);
    return;
  }
  // One read serves the layer, the control item and the menu, so they agree even if the item
  // changes during the call.
  const bool bIce = s_bIce();
  const LAYER_ID view = bIce ? SONAR_ZOOM_ICE_VIEW_PRIORITY : SONAR_ZOOM_VIEW_PRIORITY;
  s_vBackground(T_N_HISTORY_vDrawZoomSonar, view, bIce ? FCID_SV10 : FCID_SVSZ, TRUE);
  if (bIce) vHandlResetBottomAndShowCursorMenu(TRUE);
  s_vInfo(INFO_SONAR_ZOOM_LAYER, view, ALPHA_LABELS);
}

void vViewMegaDigits(BOOLEAN bEnable) {
  if (!bEnable) {
    s_vRemove({INFO_MEGA_DIGIT_LAYER, MEGA_DIGIT_VIEW_PRIORITY, MEGA_DIGIT_ICE_VIEW_PRIORITY});
    return;
  }
  const bool bIce = s_bIce();
  const LAYER_ID view = bIce ? MEGA_DIGIT_ICE_VIEW_PRIORITY : MEGA_DIGIT_VIEW_PRIORITY;
  s_vBackground(T_N_HISTORY_vDrawMegaDigitsScreenSonar, view, bIce ? FCID_SV15 : FCID_SVBD, TRUE);
  s_vInfo(INFO_MEGA_DIGIT_LAYER, view, ALPHA_LABELS);
}

void vViewDualBeamScreen(BOOLEAN bEnable) {
  if (!bEnable) {
    s_vRemove({INFO_DUAL_BEAM_LAYER, SONAR_DUAL_BEAM_VIEW_PRIORITY, SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY});
    return;
  }
  // Tested after the disable branch, so the view can still be removed when the present model lacks
  // a second beam.
  if ((S_TRANSDUCER_u32GetBeamsSupportedByModel() & BEAMS_SECOND_2D) == 0) return;
  const bool bIce = s_bIce();
  const LAYER_ID view = bIce ? SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY : SONAR_DUAL_BEAM_VIEW_PRIORITY;
  // The control defaults to on in ice mode and to off in open water.
  s_vBackground(T_N_HISTORY_vDrawDualBeamView, view, bIce ? FCID_SV16 : FCID_SVSS, bIce ? TRUE : FALSE);
  s_vInfo(INFO_DUAL_BEAM_LAYER, view, 0);
}

void vViewVerticalScroll(BOOLEAN bEnable) {
  if (!bEnable) {
    s_vRemove({INFO_SIDEVIEW_LAYER, SONAR_SIDEVIEW});
    return;
  }
  // An enable in ice mode registers nothing, but it also removes nothing; a view left from open
  // water needs a call with FALSE.
  if (s_bIce()) return;
  s_vBackground(T_N_HISTORY_vDrawVerticalScrollView, SONAR_SIDEVIEW, FCID_SVSV, TRUE);
  s_vInfo(INFO_SIDEVIEW_LAYER, SONAR_SIDEVIEW, 0);
}

void vViewVerticalScroll_HorizontalSplit(BOOLEAN bEnable) {
  if (!bEnable) {
    s_vRemove({INFO_SIDE_PLUS_SIDE_LAYER});
    s_vRemovePanes(SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY);
    return;
  }
  if (s_bIce()) return;
  // The left and right split values stand for the two stacked panes here. Both use the same
  // callback, so it has to tell the panes apart by itself.
  for (SPLIT_WINDOW_TYPE eSplit : {SPLIT_LEFT_WINDOW, SPLIT_RIGHT_WINDOW}) {
    U_VIEW_bRegisterLayerSplitHorizontal(T_N_HISTORY_vDrawVerticalScrollView, SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY,
                                         USED_BY_NONE, 0, FCID_SVSH, FALSE, Playback, Simulation, Simulation, eSplit,
                                         FCID_SZSH);
  }
  s_vInfo(INFO_SIDE_PLUS_SIDE_LAYER, SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, 0);
}

void vViewPlumbview(BOOLEAN bEnable) {
  if (!bEnable) {
    s_vRemove({INFO_PLUMBVIEW_LAYER, PLUMBVIEW_VIEW_PRIORITY});
    return;
  }
  if (s_bIce()) return;
  s_vBackground(T_N_HISTORY_vDrawPlumbview, PLUMBVIEW_VIEW_PRIORITY, FCID_SVDO, TRUE);
  s_vInfo(INFO_PLUMBVIEW_LAYER, PLUMBVIEW_VIEW_PRIORITY, ALPHA_LABELS);
}

void vViewPlumbviewPlus2D(BOOLEAN bEnable) {
  if (!bEnable) {
    s_vRemove({INFO_PLUMBVIEW_PLUS_2D_LAYER});
    s_vRemovePanes(PLUMBVIEW_PLUS_2D_VIEW_PRIORITY);
    return;
  }
  if (s_bIce()) return;
  s_vPane(T_N_HISTORY_vDrawSonarSplit, PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, FCID_SV2D, TRUE, SPLIT_LEFT_WINDOW, FCID_SZD2);
  s_vPane(T_N_HISTORY_vDrawPlumbviewSplit, PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, FCID_SV2D, TRUE, SPLIT_RIGHT_WINDOW,
          FCID_SZD2);
  s_vInfo(INFO_PLUMBVIEW_PLUS_2D_LAYER, PLUMBVIEW_PLUS_2D_VIEW_PRIORITY, ALPHA_LABELS);
}

void vViewCircularFlasher(BOOLEAN bEnable) {
  // The menus are told of the change in both modes, ahead of the ice test below.
  S_SONARMENUS_vCircularFlasherMenus(bEnable);
  if (!bEnable) {
    s_vRemove({SONAR_FLASHER_ICE_PRIORITY});
    s_vRemovePanes(SONAR_2D_PLUS_FLASHER_ICE_PRIORITY);
    s_vRemove({INFO_2D_PLUS_FLASHER_LAYER});
    s_vRemovePanes(SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY);
    s_vRemove({INFO_2D_ZOOM_PLUS_FLASHER_LAYER});
    return;
  }
  if (!s_bIce()) return;
  s_vBackground(T_N_HISTORY_vDrawCircularFlasher, SONAR_FLASHER_ICE_PRIORITY, FCID_SV13, TRUE);
  // The flasher must stay in the left pane of both combined views: s_bIsFlasherPane looks for it
  // there when it hands over the cursor keys.
  s_vPane(T_N_HISTORY_vDrawCircularFlasher, SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, FCID_SV12, TRUE, SPLIT_LEFT_WINDOW,
          FCID_SZFZ);
  s_vPane(T_N_HISTORY_vDrawSonarFlasherSplit, SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, FCID_SV12, TRUE, SPLIT_RIGHT_WINDOW,
          FCID_SZFZ);
  s_vPane(T_N_HISTORY_vDrawCircularFlasher, SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, FCID_SV11, TRUE,
          SPLIT_LEFT_WINDOW, FCID_SZHZ);
  s_vPane(T_N_HISTORY_vDrawZoomSonarFlasherSplit, SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, FCID_SV11, TRUE,
          SPLIT_RIGHT_WINDOW, FCID_SZHZ);
  s_vInfo(INFO_2D_PLUS_FLASHER_LAYER, SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, ALPHA_LABELS);
  s_vInfo(INFO_2D_ZOOM_PLUS_FLASHER_LAYER, SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY, ALPHA_LABELS);
}

void vViewSideScan2DCombo(BOOLEAN) {}
void vViewOverlayCombo(BOOLEAN) {}
void vChartPlusPVView(BOOLEAN) {}

void vSetLFBeamNone(BOOLEAN bEnable) {
  // No beam test here, unlike the two setters below: 83 is written even if the model has no such
  // beam.
  if (bEnable) H_DATABASE_bUpdateValueU32(FCID_CSFL, 83, 2);
}

void vSetLFBeam50kHz(BOOLEAN bEnable) {
  // Without the beam 'CSFL' keeps its value. With a model mask of 0x2 this call does nothing,
  // while vSetLFBeam83kHz writes 83.
  if (!bEnable || (S_TRANSDUCER_u32GetBeamsSupportedByModel() & BEAM_BIT_50) == 0) return;
  H_DATABASE_bUpdateValueU32(FCID_CSFL, 50, 2);
  if (s_bIce()) H_DATABASE_bUpdateValueBoolean(FCID_SCFE, FALSE, 2);
}

void vSetLFBeam83kHz(BOOLEAN bEnable) {
  if (!bEnable || (S_TRANSDUCER_u32GetBeamsSupportedByModel() & BEAM_BIT_83) == 0) return;
  H_DATABASE_bUpdateValueU32(FCID_CSFL, 83, 2);
  if (s_bIce()) H_DATABASE_bUpdateValueBoolean(FCID_SCFE, FALSE, 2);
}

void S_TRANSDUCER_vImagingPresetsIncreasedDetail(void) {
  // The three band presets differ only in the 1.2 MHz pair. Here the flankview band is 1.05 to
  // 1.175 MHz, 125 kHz wide; both range presets use 100 kHz.
  s_vPreset({405, 505, 780, 840, 1.05f, 1.175f}, {420, 520, 800, 860, 1.1f, 1.2f});
}
void S_TRANSDUCER_vImagingPresetsIncreasedRange1(void) {
  s_vPreset({405, 505, 780, 840, 1.05f, 1.15f}, {420, 520, 800, 860, 1.075f, 1.175f});
}
void S_TRANSDUCER_vImagingPresetsIncreasedRange2(void) {
  // The flankview band lies 25 kHz below that of the first range preset. The plumbview values are
  // the same in both, so on transducers 30 and 35 the two presets have the same effect.
  s_vPreset({405, 505, 780, 840, 1.025f, 1.125f}, {420, 520, 800, 860, 1.075f, 1.175f});
}
// The stored value is one less than the number in the name: 3 writes 2, 4 writes 3 and 5 writes 4.
void S_TRANSDUCER_vImagingPresetsMaxPv3(void) { s_vMaxPv(2); }
void S_TRANSDUCER_vImagingPresetsMaxPv4(void) { s_vMaxPv(3); }
void S_TRANSDUCER_vImagingPresetsMaxPv5(void) { s_vMaxPv(4); }
