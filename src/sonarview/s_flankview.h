// The flankview view: the two side-looking beams as a picture that scrolls downward, the boat
// at the top centre, the left beam from the centre out to the left edge and the right beam
// out to the right edge, each new ping added at the top. Drawn by the view task for the
// full-window flankview (layer 24), both panes of the upper/lower flankview (layer 36) and the
// upper pane of the flankview-over-plumbview views (layers 39 and 40).
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"

// Draw callback: copies the side windows' history rings turned a quarter (a stored column
// becomes a frame row, the newest on the pane's top row), then the fish, the centre divider,
// the side labels, the range numbers and lines, the boat icon and the imaging frequency
// label. Takes RES_S_INFO only for the snapshot, then each ring's mutex while it is copied.
// A pane whose shown side has no vertically scrolling history is blanked.
void T_N_HISTORY_vDrawVerticalScrollView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);

// The pane kind and the active pane of the last layer-36 pane drawn, for the sonar cursor
// (SPLIT_LEFT_WINDOW is the upper pane); NO_SPLIT_WINDOW before the first one.
SPLIT_WINDOW_TYPE S_FLANKVIEW_eHorizontalWindowSplit(void);
SPLIT_WINDOW_TYPE S_FLANKVIEW_eHorizontalWindowActive(void);
