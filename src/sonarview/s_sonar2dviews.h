// Draw callbacks of the 2-D sonar views: the full-screen view (and its ice-flasher pane), the
// 2-D pane of a split, the dual-beam view and the zoom views, with the pieces they share
// (the LPW column, the colour intensity bar, the cursor-pane test). The view task calls them
// on its own thread with the frame bitmap and the pane; each takes a snapshot of the sonar
// view state under RES_S_INFO (28), then draws from the copy.
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"
#include "sonarview/s_sonarwindow.h"
#include "system/types.h"

// Full-screen 2-D view (layers 21 and 63) and the body of the right pane of layer 60.
void T_N_HISTORY_vDrawFullScreenSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
// Right pane of layer 60: the full-screen drawing, then the line at x 0.
void T_N_HISTORY_vDrawSonarFlasherSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
// The 2-D pane of a vertical split (layers 26, 51, 69, left pane).
void T_N_HISTORY_vDrawSonarSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
// Dual-beam view (layers 33 and 66): the low-frequency beam left, the 200 kHz beam right.
void T_N_HISTORY_vDrawDualBeamView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
// Zoom view (layers 32 and 64): the zoom window left, the unzoomed window right.
void T_N_HISTORY_vDrawZoomSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
// Right pane of layer 61: the zoom window alone, then the line at x 0.
void T_N_HISTORY_vDrawZoomSonarFlasherSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);

// The 32 palette swatches (entry 31 at the top), 30 x 15 each, from (769, 465) down, and the
// four frame lines at x 799, 768 (entry 35), 767 (entry 131) and 766 (entry 35).
void T_N_HISTORY_vDrawColorIntensityBar(BITMAP* pBitmap, POINT anchor, S32 s32SwatchWidth, S32 s32SwatchHeight,
                                        U32 u32ScreenHeight);
// The one-pixel line at x 0 between a flasher pane and its sonar pane, in entry 32.
void T_N_HISTORY_vDrawVerticalLine(BITMAP* pBitmap);
// TRUE when the pane holds the sonar cursor: the full window, a left pane while the left
// split is active (or the right one in layer 36), a right pane while the right is active.
BOOLEAN bCursorAppearsInThisWindow(const WINDOW_SPECIFICATION* psWindowSpec);

// Fills the pane's clip window with the sonar background: what a callback draws when it has
// nothing to show yet, since the frame page still holds an older frame.
void S_SONAR2DVIEWS_vBlankPane(BITMAP* pBitmap, const WINDOW_SPECIFICATION* psWindowSpec);

// The LPW column of a 2-D pane: the newest return of the beam over the window's sample range
// (u32UpperSample, u32SampleCount samples) resampled to 480 rows and drawn at x in the style
// (100 mono, 67 colour A-scope, 66 colour full; any other: nothing), u32Width pixels wide.
void S_SONAR2DVIEWS_vDrawLpwColumn(BITMAP* pBitmap, BEAM beam, U32 u32UpperSample, U32 u32SampleCount, U32 u32X,
                                   U32 u32Width, U32 u32Style);
