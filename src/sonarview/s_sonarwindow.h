// Sonar windows: the picture model of every sonar and imaging view. Up to seven scrolling
// windows, each with its history bitmap, beam and displayed range, and for every beam the
// windows its new columns go into. The history task lays them out anew when the view or the
// active pane changes; the queries say which kind of sonar pane is showing.
//
// The layout is changed only under mutex 28 (RES_S_INFO): by the draw callbacks on the view
// task and by the history task's change handler.
#pragma once

#include "graphics/g_bitmap.h"
#include "sonar/s_beam.h"
#include "sonar/s_fishid.h"
#include "sonar/s_tsu.h"
#include "sonarview/s_grayscale.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/layer_id.h"
#include "system/types.h"

inline constexpr int SONAR_WINDOWS = 7;
inline constexpr int SONAR_HISTORY_BEAMS = 7;  // physical beams 0..4, 5 both down beams, 6 plumbview image

typedef enum tag_QUAD_LAYOUT : U32 {
  QUAD_LAYOUT_VERTICAL = 0,
  QUAD_LAYOUT_HORIZONTAL = 1,
  QUAD_LAYOUT_3_PANE_FLAT = 2,
  QUAD_LAYOUT_3_PANE_SLANTED = 3,
} QUAD_LAYOUT;

// A window's history bitmap (a column ring) and the mutex (4) that guards it.
typedef struct tag_SONAR_HISTORY {
  BITMAP* pBmp;
  U16 u16NextFreeColumn;
  U32 Resource;
} SONAR_HISTORY;

typedef struct tag_SONAR_WINDOW {
  BEAM Beam;                          // BEAM_NONE: not used by the current view
  SONAR_HISTORY ScreenHistory;
  BOOLEAN bTriggerTotalScreenUpdate;  // next draw rebuilds the whole history
  BOOLEAN bManualDepthRange;
  float fUpperDisplayedMetres;
  float fLowerDisplayedMetres;
  U32 u32UpperDigits;                 // the range in unitsDepth, as printed on the scale
  U32 u32LowerDigits;
  U32 u32UpperSample;                 // the range as indices of the 26 us sample clock
  U32 u32LowerSample;
  U32 u32HistoryHeight;               // pixels across the scrolling direction
  U32 u32DepthRangeLookback;          // columns; carried with the window
  BOOLEAN bVerticalScroll;
} SONAR_WINDOW;

typedef struct tag_SONAR_VIEW_INFO {
  SONAR_WINDOW Window[SONAR_WINDOWS];
  BEAM LPWBeam;                       // published as 'CSRB'; BEAM_NONE none
  U32 u32LPWWidth;
  U32 u32DepthLines;
  U32 u32ZoomLevel;                   // 0..3
  U32 u32ChartSpeed;
  POST_PROCESS_MODE BottomView;
  UNIT_TYPE unitsDepth;               // U_METRES, U_FEET or U_FATHOMS
  float fMinDepthRangeDifference;     // metres
  BOOLEAN bFishID;
  BOOLEAN bColorIntensityBar;
  BOOLEAN bBottomLockZoom;
  float fBottomRange;                 // metres
  QUAD_LAYOUT eQuadLayout;
} SONAR_VIEW_INFO;

// One beam of the history (BEAM values 0..6). The layout fills the four window links; the
// column intake (s_historystore) the rest. Blends are in s_sonarhistory (BEAM_BLEND), the
// pinged beams in s_pingmode.
typedef struct tag_BEAM_INFO {
  BOOLEAN bFishListDirty;           // the blend target's FishList holds this column's fish
  SONAR_WINDOW* pMain;              // full-range window (NULL: none in this view)
  SONAR_WINDOW* pZoom;              // zoomed window (NULL: none)
  FULL_SCREEN_TSU* pTSUStore;       // the beam's column store (beams 0..4; NULL for 5 and 6)
  FISH_TARGET_LIST FishList;        // fish of the current column
  FISH_TARGET_HISTORY FishHistory;  // fish of the displayed columns
  S8 s8Gain;                        // gain adjustment of the gray-scale mapping
  SONAR_WINDOW* pLowerMain;         // the extra windows of the two-flankview view (36)
  SONAR_WINDOW* pUpperMain;
} BEAM_INFO;

extern SONAR_VIEW_INFO SonarViewInfo;

// The record of beam 0..6 (NULL above).
BEAM_INFO* S_SONARWINDOW_pBeamLinks(BEAM beam);

// The view and pane the windows are laid out for (initially NO_VIEW_PRIORITY, full pane).
void S_SONARWINDOW_vSetCurrentView(LAYER_ID view, SPLIT_WINDOW_TYPE eSplit);
LAYER_ID S_SONARWINDOW_eCurrentView(void);
SPLIT_WINDOW_TYPE S_SONARWINDOW_eCurrentSplit(void);

// Gives window `to` the displayed range of `from`: metres, digits, samples and the manual-range
// flag (not the total-update flag). RES_S_INFO is held.
void S_SONARWINDOW_vCopyRange(const SONAR_WINDOW& from, SONAR_WINDOW& to);

// The 2-D beam of the sonar views ('SSSV': 0, 1 or 5; initially 1; 255 = windows not set up).
void S_SONARWINDOW_vSetBeamSelect(U8 u8Beam);
U8 S_SONARWINDOW_u8BeamSelect(void);

// Whether at least one data box shows (kept by the information-layer reactions).
void S_SONARWINDOW_vSetAtLeastOneDataboxOn(BOOLEAN bOn);

// A side-beam view setting ('SSWV', 'SSWL', 'SSWU'): 1 left, 2 right, 3 both. Any value
// outside 1..3 (and a missing item) reads as 3; the stored value is left alone.
U32 S_SONARWINDOW_u32SideBeamView(FOURCHARID id);

// Lays out the windows for the current view: clears every link and window, lays out the
// view's windows and links, sets each bitmap's geometry by its scrolling direction and
// writes 'CSRB' = LPWBeam at priority 2. Call under mutex 28.
void vSetupSonarWindows(void);

// Tests only: the windows, beams, current view, split, 2-D beam and data-box flag back to
// their load values (no history bitmaps attached), as a fresh process has them.
void S_SONARWINDOW_vResetForTests(void);

// TRUE for panes whose windows scroll vertically: view 24, 29 right, 49 left, 36, 39 and
// 40 left, 41 right.
BOOLEAN bVerticalScrollingWindow(LAYER_ID view, SPLIT_WINDOW_TYPE eSplit);

// The check every sonar draw callback makes first (and the history task on a new 'CVEW'):
// when the view or the active pane changed, moves the flasher and cursor keys, sets up the
// circular flasher, lays out the windows anew, marks whether the view has a live LPW column,
// recomputes the displayed ranges and marks every window for a total redraw. Does nothing
// when neither changed. Call under mutex 28.
void vVerifyAndUpdateWindowSettings(LAYER_ID LayerId);
