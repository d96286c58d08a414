// Plumbview enhance dialog: the draw callback of its layer (PV_ENHANCE_LAYER). The dialog's
// keys and items are handled by the history task.
#pragma once

#include "screen/t_view.h"

// Draws the dialog: its title and the sensitivity, contrast and filter items with their
// values, the highlighted one marked. View task.
void T_N_HISTORY_vRenderPvEnhance(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
