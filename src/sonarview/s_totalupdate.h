// Full re-render of a sonar window from the column stores: when a window's geometry changes
// (view, pane, range, zoom, palette, sensitivity, units, water type) its newest columns are
// drawn again from the raw stored columns of its beam, oldest first, so that the bitmap ring
// ends where the live column feed continues.
//
// Runs on the view task inside a draw callback that holds mutex 28. The column stores are
// read under mutex 27 only while the start columns are taken, the bitmap mutex (4) only while
// the ring's start is read; pixels are written without it.
#pragma once

#include "sonar/s_tsu.h"
#include "sonarview/s_grayscale.h"
#include "sonarview/s_sonarwindow.h"
#include "system/types.h"

// What the re-render reads of the history store, registered by the store's owner when it
// creates the stores (pointers into its own records, read at every re-render). Until a
// registration no window is rebuilt.
typedef struct tag_TOTAL_UPDATE_SOURCES {
  FULL_SCREEN_TSU* apStore[5];      // column stores of beams 0..4
  const S8* aps8Gain[5];            // gain adjustments of beams 0..4 (null: 0)
  const BOOLEAN* pbDrawDepthLine;   // 'SDLN' (null: off)
  const BOOLEAN* pbTerrainMode;     // 'SITM' (null: off)
  const U32* pu32PlumbviewFilter;   // 'SDSL', a FILTER_TYPE (null: none)
} TOTAL_UPDATE_SOURCES;

void S_TOTALUPDATE_vSetSources(const TOTAL_UPDATE_SOURCES* pSources);

// Rebuilds the newest u32Width columns of the window's history bitmap (u32Width at most the
// ring's width) from its beam's store at the window's range: u32ScreenHeight rows of samples
// from the top, background below. Single beams (0..4) skip store columns never filled, which
// keeps the bitmap column; blended windows (5, 6) start every column from the background and
// blend their source beams in. Bottom black and the bottom-lock sample window follow the
// arguments. Every 16 columns it asks whether the view changed while rendering and stops if
// so. Windows with a beam above 6 and a width of 0 are left alone. The write position of the
// ring does not move.
void vTotalScreenUpdate(SONAR_WINDOW* pSonarWindow, U32 u32ScreenHeight, U32 u32Width, POST_PROCESS_MODE BottomView,
                        BOOLEAN bBottomLockZoom);

// Under mutex 28 sets the total-update flag of all seven windows.
void vTriggerAllTotalScreenUpdate(void);
