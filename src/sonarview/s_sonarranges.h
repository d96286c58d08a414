// Depth ranges of the sonar windows: the automatic lower range that follows the bottom, the
// range in whole display units and in samples, the zoom pane (fixed zoom, bottom tracking,
// bottom lock), the split panes' copies, the flankview panes' ranges, and the hot menu item of
// the zoom view (zoom level or bottom range).
//
// Every routine works on the windows of SonarViewInfo and is called with mutex 28 (RES_S_INFO)
// held: by the history task's change handler, by the view check of a draw callback on the
// view task, and by the column intake on the processing thread. S_SONARRANGES_bMoveZoomWindow
// takes the mutex itself.
#pragma once

#include "sonarview/s_sonarwindow.h"
#include "system/types.h"

// Sets Window[0]'s lower range to the automatic range: the deepest recent depth (kept 5 s,
// then pulled toward the current depth), at least the upper range, rounded up to a standard
// range of the display unit. Writes 'CLDC' = TRUE at priority 2 when the range changed.
void vAutoSelectLowerDepthRange(void);

// Derives Window[0]'s digits and samples from its metres (when forced, or when a range moved
// by more than 1e-4 m), writes 'CSLD', copies the values into the plumbview pane's window (W1
// in view 26, W3 in views 39, 40, 41 and 53) and, after a change, sets the total-update flags
// and the force-resample flag.
void vCalculateDisplayedDepthRanges(BOOLEAN bForceRecalculation);

// Computes the zoom pane Window[1] of the zoom views from the bottom lock, the zoom level and
// the bottom tracking; s32ZoomWindowOffset moves a manually placed zoom window by that many
// display units (settings changes pass 0). Does nothing while the current depth is not above 0.
void vSetupZoomRange(BOOLEAN bForceRecalculation, S32 s32ZoomWindowOffset);

// Installs the zoom view's hot menu item that fits the bottom lock: the "Bottom Range" slider
// on 'SSBR' with bottom lock, else the "Zoom Level" selector on 'SSZL', removing the other;
// view 32 (64 in ice mode, and then also the right pane of 61).
void vSetupZoomLevelOrBottomRangeMenu(void);

// Copies Window[0]'s range (metres, digits, samples, manual flag, total-update flag) into
// Window[1], or Window[3] in views 40, 41 and 53.
void vSetSplitSonarRange(void);

// Ranges of the flankview panes (views 24, 36, 39, 40 and 41 only), and 'CFVR'.
void vSetSideBeamRange(void);

// The cursor-pad move of a manually placed zoom window: -1 up, +1 down. Up needs the zoom
// pane's upper digits above 0; down needs 1.25 x the larger of the current depth and
// Window[0]'s lower digits (display units) to reach the zoom pane's lower digits. Either
// stops bottom tracking and moves the window. Takes mutex 28. TRUE when the move was allowed.
BOOLEAN S_SONARRANGES_bMoveZoomWindow(S32 s32Direction);

// Bottom tracking of the zoom pane: on at start and after "Reset Bottom Zoom".
void S_SONARRANGES_vSetTrackBottomZoom(BOOLEAN bTrack);
BOOLEAN S_SONARRANGES_bTrackBottomZoom(void);

// The current depth in metres ('IDEP'), kept by the history task's setting reactions.
void S_SONARRANGES_vSetCurrentDepth(float fMetres);

// Tests only: the depth, deepest depth, last ranges and zoom tracking as at load.
void S_SONARRANGES_vResetForTests(void);
float S_SONARRANGES_fCurrentDepth(void);

// The automatic lower range last chosen, metres (0 before the first).
float S_SONARRANGES_fDisplayedLowerRange(void);

// Conversions of the ranges: whole display units to metres and to samples of the 26 us
// clock (at the current speed of sound), and metres to whole display units (half up).
double S_SONARRANGES_dDigitsToMetres(U32 u32Digits, UNIT_TYPE eUnits);
U32 S_SONARRANGES_u32DigitsToSamples(U32 u32Digits, UNIT_TYPE eUnits);
U32 S_SONARRANGES_u32MetresToDigits(double dMetres, UNIT_TYPE eUnits);
U32 S_SONARRANGES_u32MetresToSamples(double dMetres);

// Zoom factor of a zoom level 0..3: 2, 4, 6, 8 in open water, 1.5, 3, 4.5, 6 in ice mode
// (levels above 3 read as 3).
float S_SONARRANGES_fZoomFactor(U32 u32ZoomLevel, BOOLEAN bIce);
