// Navigation task: what the screen composition and the information layer ask of the chart
// views and of the navigation store.
#pragma once

#include "system/layer_id.h"
#include "system/types.h"

// TRUE when the view is one of the navigation task's instrument views (55 and 57).
BOOLEAN T_NAV_bIsMyInstrumentView(LAYER_ID view);
// TRUE when the pane (view, split side) is a chart pane in which the chart cursor works.
BOOLEAN T_NAV_bIsMyChartCursorView(LAYER_ID view, S32 nSplitSide);
// TRUE when the pane is a bird's-eye pane with a cursor (-3 for the current ones).
BOOLEAN T_NAV_bIsMyBirdsEyeCursorView(LAYER_ID view, S32 nSplitSide);
// TRUE while a man-overboard waypoint is navigated to.
BOOLEAN T_NAV_bIsMOBInProgress(void);
// Copies the name (a UI string) of waypoint u32Index, at most u32Limit bytes, under the
// store's lock; an unknown waypoint gives the empty name.
void T_NAV_vCopyWaypointName(U32 u32Index, char* pcDest, U32 u32Limit);
// The icon number of waypoint u32Index, read under the store's lock.
U8 T_NAV_u8GetWaypointIcon(U32 u32Index);
// Clears the navigation task's go-to-menu-open flag (none is ever open in this build).
void T_NAV_vClearGoToMenu(void);
// Starts go-to navigation to the waypoint under the cursor (ICWP), closing the menus first;
// nothing in this build.
void T_NAV_vGoToWaypointInMenu(void);
