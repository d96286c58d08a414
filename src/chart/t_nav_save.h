// Saving and clearing the current route and track, and wiping the navigation directories:
// the draw callbacks of their notices (the operations are declared in chart/t_nav.h).
#pragma once

#include "screen/t_view.h"

// "The track will record for 10 more minutes ..." (layer 268, the one-second update).
void T_NAV_vTrackMemoryWarning(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
// "Formatting. This may take a while. ..." (layer 308, the wipe).
void T_NAV_vBusyFormatNoticeDisplay(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
