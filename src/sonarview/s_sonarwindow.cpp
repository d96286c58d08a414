// Sonar window layout of the history task: the window records, the beam-to-window links and
// the layout of each view. Set-up runs on the view task (inside a sonar draw callback) or on
// the history task (change handler), always under mutex 28.
#include "sonarview/s_sonarwindow.h"

#include <algorithm>

#include "screen/t_view.h"
#include "system/h_database.h"

SONAR_VIEW_INFO SonarViewInfo = {};

namespace {

BEAM_WINDOW_LINKS s_sBeamInfo[SONAR_HISTORY_BEAMS] = {};
LAYER_ID s_CurrentView = NO_VIEW_PRIORITY;
SPLIT_WINDOW_TYPE s_CurrentSplit = SPLIT_FULL_WINDOW;
U8 s_beamSelect = BEAM_HIGH_FREQUENCY;
BOOLEAN s_bAtLeastOneDataboxOn = FALSE;

constexpr U32 LOOKBACK = 40;              // columns
constexpr U32 ZOOM_LOOKBACK_MAX = 200;    // columns
constexpr U32 DATA_BOX_OPTION_ON = 2;     // 'SDBO'
constexpr U32 SIDE_LEFT = 1;
constexpr U32 SIDE_RIGHT = 2;
constexpr U32 SIDE_BOTH = 3;

U32 s_u32Fetch(FOURCHARID id, U32 u32Default) {
  U32 u32 = u32Default;
  if (!H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr)) return u32Default;
  return u32;
}

SONAR_WINDOW* s_pWindow(int n, BEAM beam, U32 u32Height, U32 u32Lookback = LOOKBACK, BOOLEAN bVertical = FALSE) {
  SONAR_WINDOW* p = &SonarViewInfo.Window[n];
  p->Beam = beam;
  p->u32HistoryHeight = u32Height;
  p->u32DepthRangeLookback = u32Lookback;
  p->bVerticalScroll = bVertical;
  return p;
}

// The 2-D beam's LPW column: the blended selection uses the 200 kHz beam's returns.
BEAM s_LpwOf(BEAM beam) { return beam == BEAM_BLENDED_DOWN ? BEAM_HIGH_FREQUENCY : beam; }

// Data boxes narrow the flankview panes when the option is on and one of them shows.
bool s_bDataBoxesNarrow() {
  return s_u32Fetch(FCID_SDBO, 0) == DATA_BOX_OPTION_ON && s_bAtLeastOneDataboxOn;
}

// One vertical side-beam pane pair (left window nLeft, right window nLeft + 1) for side
// setting s; u32Full is the pane height of a single beam, u32LeftHalf and u32RightHalf those
// of the two panes when both beams show. bLinkAlways links the windows even without a beam.
void s_vSidePair(int nLeft, U32 s, U32 u32Full, U32 u32LeftHalf, U32 u32RightHalf,
                 SONAR_WINDOW* BEAM_WINDOW_LINKS::*pLink, bool bLinkAlways) {
  const bool bLeft = s == SIDE_LEFT || s == SIDE_BOTH;
  const bool bRight = s == SIDE_RIGHT || s == SIDE_BOTH;
  SONAR_WINDOW* pL = s_pWindow(nLeft, bLeft ? BEAM_FLANKVIEW_LEFT : BEAM_NONE, s == SIDE_LEFT ? u32Full : u32LeftHalf,
                               LOOKBACK, TRUE);
  SONAR_WINDOW* pR = s_pWindow(nLeft + 1, bRight ? BEAM_FLANKVIEW_RIGHT : BEAM_NONE,
                               s == SIDE_RIGHT ? u32Full : u32RightHalf, LOOKBACK, TRUE);
  s_sBeamInfo[BEAM_FLANKVIEW_LEFT].*pLink = (bLeft || bLinkAlways) ? pL : nullptr;
  s_sBeamInfo[BEAM_FLANKVIEW_RIGHT].*pLink = (bRight || bLinkAlways) ? pR : nullptr;
}

void s_vMain2D(int n, BEAM beam, U32 u32Height, U32 u32Lookback = LOOKBACK) {
  s_sBeamInfo[beam].pMain = s_pWindow(n, beam, u32Height, u32Lookback);
}

void s_vLayout(LAYER_ID view) {
  const BEAM B = s_beamSelect;
  switch (view) {
    case 21: case 22: case 43: case 51: case 60: case 62: case 63: case 65: case 68: case 69:
      s_vMain2D(0, B, 480);
      SonarViewInfo.LPWBeam = s_LpwOf(B);
      break;
    case 23:
      s_vMain2D(0, BEAM_PLUMBVIEW_COMBINED, 480);
      SonarViewInfo.LPWBeam = BEAM_PLUMBVIEW_COMBINED;
      break;
    case 59:
      s_vMain2D(0, BEAM_PLUMBVIEW_COMBINED, 480);
      break;
    case 26:
      s_vMain2D(0, B, 480);
      s_vMain2D(1, BEAM_PLUMBVIEW_COMBINED, 480);
      SonarViewInfo.LPWBeam = s_LpwOf(B);
      break;
    case 53:
      s_vMain2D(0, B, 240);
      s_vMain2D(3, BEAM_PLUMBVIEW_COMBINED, 240);
      break;
    case 32: case 61: case 64: {
      const U32 u32Lookback = std::min(s_u32Fetch(FCID_SSZW, 320), ZOOM_LOOKBACK_MAX);
      s_vMain2D(0, B, 480, u32Lookback);
      s_sBeamInfo[B].pZoom = s_pWindow(1, B, 480);
      SonarViewInfo.LPWBeam = s_LpwOf(B);
      break;
    }
    case 33: case 66:
      s_vMain2D(0, BEAM_HIGH_FREQUENCY, 480);
      s_vMain2D(1, BEAM_LOW_FREQUENCY, 480);
      break;
    case 24: {
      BOOLEAN bReadouts = FALSE;
      H_DATABASE_bFetchBoolean(FCID_FVRO, &bReadouts, nullptr, nullptr);
      const bool bNarrow = bReadouts && s_bDataBoxesNarrow();
      s_vMain2D(0, BEAM_HIGH_FREQUENCY, 240);
      s_vSidePair(1, S_SONARWINDOW_u32SideBeamView(FCID_SSWV), bNarrow ? 640 : 800, bNarrow ? 318 : 398, bNarrow ? 320 : 400,
                  &BEAM_WINDOW_LINKS::pMain, false);
      break;
    }
    case 29: {
      const U32 W = static_cast<U32>(T_VIEW_s32SplitViewRightWidth(800, static_cast<S32>(s_u32Fetch(FCID_SZS2, 50))));
      s_vMain2D(0, B, 480);
      s_vSidePair(1, S_SONARWINDOW_u32SideBeamView(FCID_SSWV), W, W / 2 - 1, W / 2, &BEAM_WINDOW_LINKS::pMain, false);
      SonarViewInfo.LPWBeam = s_LpwOf(B);
      break;
    }
    case 36: {
      const bool bNarrow = s_bDataBoxesNarrow();
      const U32 F = bNarrow ? 640 : 800;
      const U32 H = bNarrow ? 320 : 400;
      s_vMain2D(0, B, 480);
      s_vSidePair(1, S_SONARWINDOW_u32SideBeamView(FCID_SSWV), F, H - 1, H, &BEAM_WINDOW_LINKS::pMain, true);
      s_vSidePair(3, S_SONARWINDOW_u32SideBeamView(FCID_SSWL), F, H - 1, H, &BEAM_WINDOW_LINKS::pLowerMain, true);
      s_vSidePair(5, S_SONARWINDOW_u32SideBeamView(FCID_SSWU), F, H - 1, H, &BEAM_WINDOW_LINKS::pUpperMain, true);
      break;
    }
    default:
      break;
  }
}

// The bitmap geometry of a window's scrolling direction: 800 x 480 horizontal, 480 x 800
// vertical, with every clip and size field set to match.
void s_vSetGeometry(SONAR_WINDOW& w) {
  BITMAP* p = w.ScreenHistory.pBmp;
  if (p == nullptr) return;
  const S32 wide = w.bVerticalScroll ? 480 : 800;
  const S32 high = w.bVerticalScroll ? 800 : 480;
  p->pixels_wide = p->pixels_wide_full_screen = wide;
  p->pixels_high = p->pixels_high_full_screen = high;
  p->s32ClipLeft = p->s32ClipLeft_full_screen = 0;
  p->s32ClipBottom = p->s32ClipBottom_full_screen = 0;
  p->s32ClipRight = p->s32ClipRight_full_screen = wide - 1;
  p->s32ClipTop = p->s32ClipTop_full_screen = high - 1;
  p->__u32PixelWidthOfBuffer = static_cast<U32>(wide);
  p->__u32PixelHeightOfBuffer = static_cast<U32>(high);
}

}  // namespace

BEAM_WINDOW_LINKS* S_SONARWINDOW_pBeamLinks(BEAM beam) {
  return beam < SONAR_HISTORY_BEAMS ? &s_sBeamInfo[beam] : nullptr;
}

void S_SONARWINDOW_vSetCurrentView(LAYER_ID view, SPLIT_WINDOW_TYPE eSplit) {
  s_CurrentView = view;
  s_CurrentSplit = eSplit;
}
LAYER_ID S_SONARWINDOW_eCurrentView(void) { return s_CurrentView; }
SPLIT_WINDOW_TYPE S_SONARWINDOW_eCurrentSplit(void) { return s_CurrentSplit; }

void S_SONARWINDOW_vSetBeamSelect(U8 u8Beam) { s_beamSelect = u8Beam; }
U8 S_SONARWINDOW_u8BeamSelect(void) { return s_beamSelect; }

void S_SONARWINDOW_vSetAtLeastOneDataboxOn(BOOLEAN bOn) { s_bAtLeastOneDataboxOn = bOn; }

U32 S_SONARWINDOW_u32SideBeamView(FOURCHARID id) {
  const U32 s = s_u32Fetch(id, SIDE_BOTH);
  return (s >= SIDE_LEFT && s <= SIDE_BOTH) ? s : SIDE_BOTH;
}

void vSetupSonarWindows(void) {
  for (BEAM_WINDOW_LINKS& links : s_sBeamInfo) links = {};
  for (SONAR_WINDOW& w : SonarViewInfo.Window) {
    w.Beam = BEAM_NONE;
    w.bVerticalScroll = FALSE;
    if (w.ScreenHistory.pBmp != nullptr && w.ScreenHistory.pBmp->pBuffer != nullptr) G_BMP_vSet(w.ScreenHistory.pBmp, 0);
  }
  SonarViewInfo.LPWBeam = BEAM_NONE;
  // Only sonar views are laid out while the 2-D beam is known.
  if (s_beamSelect < SONAR_HISTORY_BEAMS) s_vLayout(s_CurrentView);
  for (SONAR_WINDOW& w : SonarViewInfo.Window) s_vSetGeometry(w);
  H_DATABASE_bUpdateValueU32(FCID_CSRB, SonarViewInfo.LPWBeam, 2);
}

BOOLEAN bVerticalScrollingWindow(LAYER_ID view, SPLIT_WINDOW_TYPE eSplit) {
  switch (view) {
    case 24: case 36: return TRUE;
    case 29: case 41: return eSplit == SPLIT_RIGHT_WINDOW ? TRUE : FALSE;
    case 49: case 39: case 40: return eSplit == SPLIT_LEFT_WINDOW ? TRUE : FALSE;
    default: return FALSE;
  }
}
