// Sonar window layout of the history task: the window records, the beam-to-window links and
// the layout of each view. Set-up runs on the view task (inside a sonar draw callback) or on
// the history task (change handler), always under mutex 28.
#include "sonarview/s_sonarwindow.h"

#include <algorithm>
#include <initializer_list>

#include "screen/t_view.h"
#include "sonarview/s_circularflasher.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_pingmode.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarmenus.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_sonarranges.h"
#include "sonarview/s_totalupdate.h"
#include "sonarview/t_n_history.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "screen/u_keyboard.h"
#include "system/h_database.h"

SONAR_VIEW_INFO SonarViewInfo = {};

namespace {

BEAM_INFO s_sBeamInfo[SONAR_HISTORY_BEAMS] = {};

LAYER_ID s_CurrentView = NO_VIEW_PRIORITY;
SPLIT_WINDOW_TYPE s_CurrentSplit = SPLIT_FULL_WINDOW;
U8 s_beamSelect = BEAM_HIGH_FREQUENCY;
BOOLEAN s_bAtLeastOneDataboxOn = FALSE;

}  // namespace

void S_SONARWINDOW_vResetForTests(void) {
  SonarViewInfo = {};
  for (BEAM_INFO& b : s_sBeamInfo) b = {};
  s_CurrentView = NO_VIEW_PRIORITY;
  s_CurrentSplit = SPLIT_FULL_WINDOW;
  s_beamSelect = BEAM_HIGH_FREQUENCY;
  s_bAtLeastOneDataboxOn = FALSE;
}

namespace {

constexpr U32 LOOKBACK = 40;              // columns
constexpr U32 ZOOM_LOOKBACK_MAX = 200;    // columns
constexpr U32 DATA_BOX_OPTION_ON = 2;     // 'SDBO'
constexpr U32 SIDE_LEFT = 1;
constexpr U32 SIDE_RIGHT = 2;
constexpr U32 SIDE_BOTH = 3;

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
  return H_DATABASE_u32FetchOr(FCID_SDBO, 0) == DATA_BOX_OPTION_ON && s_bAtLeastOneDataboxOn;
}

// One vertical side-beam pane pair (left window nLeft, right window nLeft + 1) for side
// setting s; u32Full is the pane height of a single beam, u32LeftHalf and u32RightHalf those
// of the two panes when both beams show. bLinkAlways links the windows even without a beam.
void s_vSidePair(int nLeft, U32 s, U32 u32Full, U32 u32LeftHalf, U32 u32RightHalf,
                 SONAR_WINDOW* BEAM_INFO::*pLink, bool bLinkAlways) {
  const bool bLeft = s == SIDE_LEFT || s == SIDE_BOTH;
  const bool bRight = s == SIDE_RIGHT || s == SIDE_BOTH;
  SONAR_WINDOW* pL = s_pWindow(nLeft, bLeft ? BEAM_FLANKVIEW_LEFT : BEAM_NONE, s == SIDE_LEFT ? u32Full : u32LeftHalf,
                               LOOKBACK, TRUE);
  SONAR_WINDOW* pR = s_pWindow(nLeft + 1, bRight ? BEAM_FLANKVIEW_RIGHT : BEAM_NONE,
                               s == SIDE_RIGHT ? u32Full : u32RightHalf, LOOKBACK, TRUE);
  S_SONARWINDOW_pBeamLinks(BEAM_FLANKVIEW_LEFT)->*pLink = (bLeft || bLinkAlways) ? pL : nullptr;
  S_SONARWINDOW_pBeamLinks(BEAM_FLANKVIEW_RIGHT)->*pLink = (bRight || bLinkAlways) ? pR : nullptr;
}

void s_vMain2D(int n, BEAM beam, U32 u32Height, U32 u32Lookback = LOOKBACK) {
  S_SONARWINDOW_pBeamLinks(beam)->pMain = s_pWindow(n, beam, u32Height, u32Lookback);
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
      const U32 u32Lookback = std::min(H_DATABASE_u32FetchOr(FCID_SSZW, 320), ZOOM_LOOKBACK_MAX);
      s_vMain2D(0, B, 480, u32Lookback);
      S_SONARWINDOW_pBeamLinks(B)->pZoom = s_pWindow(1, B, 480);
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
                  &BEAM_INFO::pMain, false);
      break;
    }
    case 29: {
      const U32 W =
          static_cast<U32>(T_VIEW_s32SplitViewRightWidth(800, static_cast<S32>(H_DATABASE_u32FetchOr(FCID_SZS2, 50))));
      s_vMain2D(0, B, 480);
      s_vSidePair(1, S_SONARWINDOW_u32SideBeamView(FCID_SSWV), W, W / 2 - 1, W / 2, &BEAM_INFO::pMain, false);
      SonarViewInfo.LPWBeam = s_LpwOf(B);
      break;
    }
    case 36: {
      const bool bNarrow = s_bDataBoxesNarrow();
      const U32 F = bNarrow ? 640 : 800;
      const U32 H = bNarrow ? 320 : 400;
      s_vMain2D(0, B, 480);
      s_vSidePair(1, S_SONARWINDOW_u32SideBeamView(FCID_SSWV), F, H - 1, H, &BEAM_INFO::pMain, true);
      s_vSidePair(3, S_SONARWINDOW_u32SideBeamView(FCID_SSWL), F, H - 1, H, &BEAM_INFO::pLowerMain, true);
      s_vSidePair(5, S_SONARWINDOW_u32SideBeamView(FCID_SSWU), F, H - 1, H, &BEAM_INFO::pUpperMain, true);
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

// The beams a 2-D window shows, drawn in the 2-D palette.
bool s_bTwoDBeam(BEAM b) { return b == BEAM_LOW_FREQUENCY || b == BEAM_HIGH_FREQUENCY || b == BEAM_BLENDED_DOWN; }

}  // namespace

BEAM_INFO* S_SONARWINDOW_pBeamLinks(BEAM beam) { return beam < SONAR_HISTORY_BEAMS ? &s_sBeamInfo[beam] : nullptr; }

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
  const U32 s = H_DATABASE_u32FetchOr(id, SIDE_BOTH);
  return (s >= SIDE_LEFT && s <= SIDE_BOTH) ? s : SIDE_BOTH;
}

void vSetupSonarWindows(void) {
  for (BEAM b = 0; b < SONAR_HISTORY_BEAMS; ++b) {
    BEAM_INFO* p = S_SONARWINDOW_pBeamLinks(b);
    p->pMain = p->pZoom = p->pLowerMain = p->pUpperMain = nullptr;
  }
  for (SONAR_WINDOW& w : SonarViewInfo.Window) {
    w.Beam = BEAM_NONE;
    w.bVerticalScroll = FALSE;
  }
  SonarViewInfo.LPWBeam = BEAM_NONE;
  // Only sonar views are laid out while the 2-D beam is known.
  if (s_beamSelect < SONAR_HISTORY_BEAMS) s_vLayout(s_CurrentView);
  for (SONAR_WINDOW& w : SonarViewInfo.Window) {
    s_vSetGeometry(w);
    // The histories hold colours. A 2-D window starts as the 2-D palette's empty water (what
    // its columns show below the bottom), so the part not yet filled is not black on a white
    // palette; the imaging windows keep colour 0, their palette's darkest water.
    if (w.ScreenHistory.pBmp != nullptr && w.ScreenHistory.pBmp->pBuffer != nullptr)
      G_BMP_vSet(w.ScreenHistory.pBmp, s_bTwoDBeam(w.Beam) ? S_SONARPALETTE_colorBackGround() : COLOR{0});
  }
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

namespace {

bool s_bIsFlasherPane(LAYER_ID view, SPLIT_WINDOW_TYPE eSplit) {
  if (view == SONAR_FLASHER_ICE_PRIORITY) return true;
  return eSplit == SPLIT_LEFT_WINDOW &&
         (view == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY || view == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY ||
          view == CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY);
}

// The flasher pane takes the cursor pad (and EXIT while its cursor shows) in ice mode.
void s_vMoveFlasherKeys(LAYER_ID view, SPLIT_WINDOW_TYPE eSplit) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  const bool bNew = s_bIsFlasherPane(view, eSplit);
  const bool bOld = s_bIsFlasherPane(s_CurrentView, s_CurrentSplit);
  if (bNew && !bOld) {
    if (s.bFlasherICEOn) {
      if (s.bFlasherCursorOn)
        U_KEYBOARD_bRegisterKeys(M_HISTORY, KEY_BIT_EXIT, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_VIEW);
      U_KEYBOARD_bRegisterKeys(M_HISTORY, KEY_BIT_CURSOR, KEY_CHANGE, FALSE, FALSE, CURSOR_8, REGISTER_VIEW);
      s.bFlasherCursorRegistered = TRUE;
    } else {
      S_TRANSDUCER_vSet2DSonarColorModeMenu(TRUE);
    }
  } else if (bOld && !bNew && s.bFlasherICEOn) {
    if (s.bFlasherCursorOn) U_KEYBOARD_bUnregisterKeys(M_HISTORY, KEY_BIT_EXIT);
    U_KEYBOARD_bUnregisterKeys(M_HISTORY, KEY_BIT_CURSOR);
    s.bFlasherCursorRegistered = FALSE;
    T_N_HISTORY_vSetCursorPadRegistered(T_N_HISTORY_bIsMyCursorView(view, eSplit));
  }
}

// The range and the total-update flag of `from`.
void s_vCopyRange(const SONAR_WINDOW& from, SONAR_WINDOW& to) {
  S_SONARWINDOW_vCopyRange(from, to);
  to.bTriggerTotalScreenUpdate = from.bTriggerTotalScreenUpdate;
}

bool s_bAmong(LAYER_ID view, std::initializer_list<LAYER_ID> views) {
  return std::find(views.begin(), views.end(), view) != views.end();
}

}  // namespace

void vVerifyAndUpdateWindowSettings(LAYER_ID LayerId) {
  const SPLIT_WINDOW_TYPE eSplit = U_VIEW_eCurrentSplit();
  if (LayerId == s_CurrentView && eSplit == s_CurrentSplit) return;
  L_MUTEX_LockWait(RES_S_INFO);
  s_vMoveFlasherKeys(LayerId, eSplit);
  T_N_HISTORY_vCircularFlasherSetup(&FlasherDescriptor, SonarHistoryState.bFlasherICEOn);
  s_CurrentView = LayerId;
  s_CurrentSplit = eSplit;
  vSetupSonarWindows();
  SonarHistoryState.bLpwWindowUpdateable =
      s_bAmong(LayerId, {4, 21, 22, 26, 29, 32, 40, 51, 60, 61, 63, 64, 65, 69}) ? TRUE : FALSE;

  SONAR_WINDOW* w = SonarViewInfo.Window;
  const bool bZoom = s_bAmong(LayerId, {32, 61, 64});
  if (bZoom) {
    w[0].fUpperDisplayedMetres = 0;
  } else {
    float fUpper = 0;
    if (H_DATABASE_bFetchFloat(FCID_SSUD, &fUpper, nullptr, nullptr)) w[0].fUpperDisplayedMetres = fUpper;
  }
  vCalculateDisplayedDepthRanges(TRUE);
  if (bZoom)
    vSetupZoomRange(TRUE, 0);
  else if (s_bAmong(LayerId, {24, 28, 29, 30, 36, 39, 40, 41, 49, 50}))
    vSetSideBeamRange();
  if (s_bAmong(LayerId, {26, 33, 66})) s_vCopyRange(w[0], w[1]);
  if (LayerId == 53) s_vCopyRange(w[0], w[3]);

  vTriggerAllTotalScreenUpdate();
  S_SONARHISTORY_vSetForceResample();
  vSelectPingMode();
  L_MUTEX_Unlock(RES_S_INFO);
}

void S_SONARWINDOW_vCopyRange(const SONAR_WINDOW& from, SONAR_WINDOW& to) {
  to.fUpperDisplayedMetres = from.fUpperDisplayedMetres;
  to.fLowerDisplayedMetres = from.fLowerDisplayedMetres;
  to.u32UpperDigits = from.u32UpperDigits;
  to.u32LowerDigits = from.u32LowerDigits;
  to.u32UpperSample = from.u32UpperSample;
  to.u32LowerSample = from.u32LowerSample;
  to.bManualDepthRange = from.bManualDepthRange;
}
