// The sonar cursor of the sonar views: making it active and turning its position into the
// cursor read-outs.
#pragma once

#include "screen/t_view.h"
#include "system/types.h"

// Makes the sonar cursor active: places it, registers EXIT, sets the cursor flag and writes
// 'ICAC' TRUE.
void T_N_HISTORY_vSetCursorActive(void);

// Turns the cursor into depth, range, time and position read-outs for a horizontally
// scrolling pane whose newest column is at s32RightPixel.
void vUpdateSonarCursorPositionHorizScroll(const POINT* pCursor, S32 s32RightPixel);

// The same for a vertically scrolling pane.
void vUpdateSonarCursorPositionVerticalScroll(const POINT* pCursor, const WINDOW_LOCATION* pWindow);

// Updates the cursor depth read-out after a range change.
void vUpdateCursorDepthHorizScroll(void);
