// The sonar cursor of the sonar views (history task): switching it on, and publishing what lies
// under it: 'ICPX'/'ICPY' (screen), 'ICCD' (depth or slant range at the cursor), 'ICDP' (depth
// of the ping column under it), 'ICLN'/'ICLT' (Mercator metres), 'ICND'/'ICTD' (datum
// degrees), 'ICLV' and 'ICCV'; each update signals SEMA_VIEW_UPDATE.
#pragma once

#include "screen/t_view.h"
#include "system/types.h"

// Switches the sonar cursor on: places it in CursorWindow (right of the data boxes when they
// are shown), recomputes its data in a cursor pane, registers EXIT, writes 'ICAC' TRUE and
// 'IPVZ' 0, and in a plumbview pane offers the "PV Zoom" hot item of view 23.
void T_N_HISTORY_vSetCursorActive(void);

// Cursor data of a horizontally scrolling picture whose newest column is at s32RightPixel.
// Fatal (reset) when window 0's beam has no column store.
void vUpdateSonarCursorPositionHorizScroll(const POINT* pCursor, S32 s32RightPixel);

// Cursor data of a vertically scrolling side picture in the pane pWindow (top row newest).
// Fatal (reset) without a column store or with a side setting other than 1, 2 or 3.
void vUpdateSonarCursorPositionVerticalScroll(const POINT* pCursor, const WINDOW_LOCATION* pWindow);

// 'ICCD' of a horizontal picture from 'ICPY' and the displayed range; nothing without 'ICPY'.
void vUpdateCursorDepthHorizScroll(void);

// Publishes a cursor position (Mercator metres): 'ICLN'/'ICLT', the distance and bearing from
// the boat, 'ICTD'/'ICND' in degrees of the datum 'SDTM' (WGS 84 without it) and 'ICLV' TRUE.
void vUpdateCursorNavData(const S32* ps32LongitudeMM, const S32* ps32LatitudeMM);

// FALSE while a zoom-view cursor sits over the LPW strip ('ICCV').
BOOLEAN S_SONARCURSOR_bCursorDataValid(void);
