// History to screen: the copies that bring the newest columns of a history ring into the
// frame (at most two block copies for a horizontally scrolling window; a pixel walk for the
// generic rectangle, turned a quarter for the vertically scrolling imaging windows), and the
// drawing of one complete horizontally scrolling sonar window. View task only.
#pragma once

#include "graphics/g_bitmap.h"
#include "sonarview/s_sonarwindow.h"
#include "system/data_types.h"
#include "system/types.h"

// Which part of a generic copy is drawn: the oldest strip is the 4 destination rows at the
// deep edge of the rectangle.
typedef enum tag_DRAW_HISTORY : U32 {
  DRAW_HISTORY_ONLY_OLDEST_STRIP = 0,
  DRAW_HISTORY_EXCEPT_OLDEST_STRIP = 1,
  DRAW_HISTORY_FULL = 2,
} DRAW_HISTORY;

// Copies the newest u32DestinationWidthInPixels columns of the ring so that the newest lands
// at x = u32XOffset, the whole bitmap height, under the history's mutex. A width of 0 or
// above the ring, or an offset left of width - 1 or right of the frame, is fatal ("Invalid
// Columns/Offset": record and reset).
void vCopyHistoryToBitmap(BITMAP* pBmp, SONAR_HISTORY* pHistory, U32 u32DestinationWidthInPixels, U32 u32XOffset);

// Copies the ring (pSource, write position u16RingPosition) into the rectangle spanned by
// pDeepOldest and pShallowYoungest (deep.y <= shallow.y): in the same orientation, the oldest
// column at the left, or (bVertical) turned, the newest column on the top row. The caller
// holds the history's mutex. Points in the wrong order draw nothing and log a line.
void vCopyHistoryToBitmapGeneric(BITMAP* pBmp, BITMAP* pSource, U16 u16RingPosition, BOOLEAN bVertical,
                                 POINT* pDeepOldest, POINT* pShallowYoungest, DRAW_HISTORY eDrawHistory);

// Draws one horizontally scrolling window whose picture occupies x = u32LeftPixel ..
// u32RightPixel and the top u32Height rows: the history, the fish symbols (bFishID), the
// depth lines (white ones for the combined plumbview) and, with bDrawScale, the depth scale
// ending at u32RightPixel + 3 (at most 799). Nothing of the scale or lines (but the white
// ones) while the scale is switched off.
void vDrawSonarWindow(BITMAP* pBitmap, SONAR_WINDOW* pWindow, U32 u32LeftPixel, U32 u32RightPixel, U32 u32Height,
                      UNIT_TYPE unitsDepth, U32 u32DepthLines, BOOLEAN bFishID, BOOLEAN bDrawScale);

// The fish symbols of the window's beam (both down beams for the blended beam 5) between
// x = u32Left (oldest) and u32Right (newest) over the top u32Height rows, for the window's
// sample range, numbers in entry 35.
void S_HISTORYCOPY_vDrawFish(BITMAP* pBitmap, const SONAR_WINDOW* pWindow, U32 u32Left, U32 u32Right, U32 u32Height,
                             UNIT_TYPE unitsDepth);

// Switches the depth scale and depth lines of vDrawSonarWindow off (the small combination
// insets) or on again.
void S_HISTORYCOPY_vSetDoNotDisplayScale(BOOLEAN bOff);

// The half of the upper/lower flankview view being drawn (2 the upper one), which names the
// side setting the terrain clamp reads: with terrain mode and both sides shown, a turned copy
// reads no row deeper than the middle of the bitmap plus 2.
void S_HISTORYCOPY_vSetHorizontalWindowSplit(U32 u32Split);
