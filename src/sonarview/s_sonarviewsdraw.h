// Draw callbacks of the large-digit, flankview, plumbview and circular-flasher views, which
// the view registration hands to the view task.
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"

void T_N_HISTORY_vDrawMegaDigitsScreenSonar(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
#include "sonarview/s_flankview.h"  // T_N_HISTORY_vDrawVerticalScrollView
void T_N_HISTORY_vDrawCircularFlasher(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);
