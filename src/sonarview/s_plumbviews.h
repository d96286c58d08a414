// Draw callbacks of the plumbview (down-looking imaging) views and of the small sonar and
// plumbview insets over a chart. The view task calls them on its own thread with the frame
// bitmap and the pane; each takes a snapshot of the sonar windows under RES_S_INFO (28), then
// draws from the copy and rebuilds the plumbview zoom window for the pane.
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"

// Full-screen plumbview (layer 23): window 0 across the screen with its depth lines and
// scale, fish symbols unless the beam is a true plumbview beam, the zoom window update and the
// imaging frequency label.
void T_N_HISTORY_vDrawPlumbview(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);

// Plumbview pane of a vertical split: window 1 in layer 26 (right pane, with a second depth
// scale at x 799), window 0 otherwise (layer 59, left pane).
void T_N_HISTORY_vDrawPlumbviewSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);

// A pane of 2-D over plumbview (the right pane of layer 53; 39 and 41 alike, 37 with the
// halves swapped): both halves share window 0's range, a divider between them, a depth scale
// for each. Any other current view is refused with a log line.
void T_N_HISTORY_vDrawPlumbviewSonarSplit(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);

// Insets in the lower-right corner, 'CSCW' x 'CSCH' pixels: the plumbview picture, or the
// 2-D picture with its LPW column.
void T_N_HISTORY_vDrawComboViewPVOverlay(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
void T_N_HISTORY_vDrawComboViewSonarOverlay(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
