// Circular flasher set-up: fills the dial descriptor (centre, ring radii and widths, the ten
// scale label anchors) for the current view and fishing mode. Runs on the sonar history task
// at start, after every view check and after every view change.
#include "sonarview/s_circularflasher.h"

#include "screen/t_view.h"

CIRCULAR_FLASHER_DESCRIPTOR FlasherDescriptor = {};

namespace {

// Label anchors of the full-screen dial, clockwise from 12 o'clock, about 125 pixels out.
constexpr POINT kAnchors[10] = {{400, 358}, {470, 335}, {518, 275}, {517, 189}, {473, 130},
                                {400, 107}, {328, 130}, {281, 189}, {282, 275}, {327, 335}};
constexpr U32 kRadii[3] = {115, 178, 235};
constexpr U8 kRingWidth = 4;
constexpr PIXEL kCenterY = 240;
constexpr PIXEL kHalfShift = 152;

}  // namespace

void S_CIRCULARFLASHER_vFill(CIRCULAR_FLASHER_DESCRIPTOR* pDescriptor, LAYER_ID eView,
                             BOOLEAN bIceMode) {
  if (pDescriptor == nullptr) return;
  const bool bFull = eView == SONAR_FLASHER_ICE_PRIORITY;
  for (int i = 0; i < 3; ++i) {
    pDescriptor->au32CircleRadii[i] = kRadii[i];
    pDescriptor->au8LineThickness[i] = kRingWidth;
  }
  pDescriptor->CenterY = kCenterY;
  pDescriptor->CenterX = bFull ? 400 : (bIceMode ? 247 : 236);
  for (int i = 0; i < 10; ++i) {
    POINT p = kAnchors[i];
    if (!bFull) p.x -= kHalfShift;
    pDescriptor->TickMark[i] = {p, p, 0, 5};
  }
}

void T_N_HISTORY_vCircularFlasherSetup(CIRCULAR_FLASHER_DESCRIPTOR* pDescriptor, BOOLEAN bIceMode) {
  S_CIRCULARFLASHER_vFill(pDescriptor, U_VIEW_eCurrentView(), bIceMode);
}

void T_N_HISTORY_vCircularFlasherSetup(BOOLEAN bIceMode) {
  T_N_HISTORY_vCircularFlasherSetup(&FlasherDescriptor, bIceMode);
}
