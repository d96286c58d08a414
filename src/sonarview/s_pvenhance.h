// Plumbview enhance dialog: the draw callback of its layer (PV_ENHANCE_LAYER). The dialog's
// keys and items are handled by the history task.
#pragma once

#include "screen/t_view.h"

// Draws the dialog, a 266 x 195 panel at the bottom of the screen centred between the
// data-box column and x = 534: its title and the sensitivity ('SDSS'), contrast ('SDSN') and
// sharpness ('SDSL') rows with their values; the focused row (SonarHistoryState's
// s32PvActiveDialogItem, 1..3) shows a bar or the selection arrows and a focus frame. View
// task; reads the values from the data store at each frame.
void T_N_HISTORY_vRenderPvEnhance(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
