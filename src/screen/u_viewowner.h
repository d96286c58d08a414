// View owners (any thread, no lock): which feature a view and pane belong to. The chart and
// the sonar history own panes; the view task, the information layers and the features ask
// here, so that none of them has to reach the other. view and nSplitSide -3 (UNKNOWN_VIEW,
// UNKNOWN_SPLIT) stand for the current view and active pane; the tests without a split
// argument use the current pane.
#pragma once

#include "system/layer_id.h"
#include "system/types.h"

// ---- Navigation panes.

// One of the 14 navigation panes (where the navigation keys and hot menus live).
BOOLEAN T_NAV_bIsMyView(LAYER_ID view, S32 nSplitSide);
// A view that shows a chart (for some views in the current pane only).
BOOLEAN T_NAV_bIsMyChartView(LAYER_ID view);
// One of the 11 chart panes with a chart cursor.
BOOLEAN T_NAV_bIsMyChartCursorView(LAYER_ID view, S32 nSplitSide);
// A chart pane that is the view's main chart (never the left pane, never bird's-eye).
BOOLEAN T_NAV_bIsMyChartMainView(LAYER_ID view, S32 nSplitSide);
// A view that shows a bird's-eye chart (57 only with the current pane left).
BOOLEAN T_NAV_bIsMyBirdsEyeView(LAYER_ID view);
// A bird's-eye pane with a cursor.
BOOLEAN T_NAV_bIsMyBirdsEyeCursorView(LAYER_ID view, S32 nSplitSide);
// One of the instrument views (55 and 57), whatever the pane.
BOOLEAN T_NAV_bIsMyInstrumentView(LAYER_ID view);

// ---- Sonar panes.

// TRUE when the pane is a sonar pane whose cursor the history task owns. View 24 is one
// unless 'YST3' holds 3.
BOOLEAN T_N_HISTORY_bIsMyCursorView(LAYER_ID view, S32 nSplitSide);
// TRUE when the current view shows Flankview in its active pane.
BOOLEAN T_N_HISTORY_bInFlankviewView(void);
