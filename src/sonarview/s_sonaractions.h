// Small operations of the sonar history that other tasks call: the current transducer and the
// displayed lower range for the ping and navigation tasks, view-kind queries, and the actions
// behind the sonar views' menu items. The queries read module state and the data store without
// a lock and run on any task; the actions run on the menu task.
#pragma once

#include "system/layer_id.h"
#include "system/types.h"

// The transducer id last set by 'SSTS' (its low byte).
U8 T_N_HISTORY_u8CurrentTransducer(void);

// The displayed lower range in feet: T_N_HISTORY_fGetLowerRangeForDisplay converted, plus 0.5,
// truncated.
U32 T_N_HISTORY_u32GetDisplayedLowerRangeInFeet(void);

// TRUE for the views 23, 24, 26, 36, 39, 40, 41, 49, 53, 59.
BOOLEAN T_N_HISTORY_bIsSideOrDownView(LAYER_ID eView);

// TRUE for the 2-D views 21, 22, 26, 29, 30, 32, 43, 51, 60 to 65, 68 and 69; UNKNOWN_VIEW
// asks about the current view.
BOOLEAN T_N_HISTORY_bIs2DiewWithoutSplit(LAYER_ID eView);

// Whether the last imaging view visited is to be shown again: always TRUE.
BOOLEAN T_N_HISTORY_bLastVisitedImagingView(void);

// Menu actions "Open Water" and "Ice Fishing": ask for a redraw and queue the untitled
// confirmation "Fishing Mode has been changed.  The unit will restart." (No allowed, time-out
// 30) whose "Yes" writes 'SICE'; then pause 100 ms.
void T_N_HISTORY_vActionOpenWater(void);
void T_N_HISTORY_vActionIceFishing(void);

// Confirmation answers: write 'SICE' FALSE or TRUE at writer priority 2; cancel does nothing.
void T_N_HISTORY_vChangeToOpenWater(void);
void T_N_HISTORY_vChangeToIceFishing(void);
void T_N_HISTORY_vFishingModeChangeCancel(void);

// Opens the plumbview enhance dialog: good key click, marks it open, takes every key for the
// history task at dialog-box usage, registers its layer (311) and closes the menus.
void T_N_HISTORY_vCreatePvEnhanceDialog(void);

// "Reset Bottom Zoom": good key click, the zoom window follows the bottom again, menus closed.
void T_N_HISTORY_vResetBottomZoom(void);

// "Show Cursor": good key click, marks the cursor as opened from the menu (the pad then moves
// it), makes the sonar cursor active, closes the menus and wakes the history task.
void T_N_HISTORY_vShowCursor(void);

// In ice mode without bottom lock registers the "Reset Bottom Zoom" and "Show Cursor" hot
// actions of the ice zoom view; otherwise removes them.
void vHandlResetBottomAndShowCursorMenu(BOOLEAN bEnable);
