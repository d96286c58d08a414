// Compass tape and cross-track bar of the chart-instrument views 55 and 57: a heading tape
// across the top with a bearing needle and a red centre mark, and a bar across the bottom
// on which a boat shows the cross-track error against the off-course alarm distance.
// Drawn from the chart-instrument information layer on the view task's thread.
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"
#include "system/types.h"

// Draws both bars for the current x-origin (0 or 160); sets the alpha byte from the
// window's user value.
void T_INFO_vDrawCompassAndCrossTrack(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec);

// The tape's half-span in degrees and pixels per degree for a x-origin (0: 100 and 4;
// 160: 34 and 9).
void T_INFO_vCompassScale(U32 u32XOrigin, S32* ps32Span, S32* ps32PixelsPerDegree);
