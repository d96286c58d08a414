// Sonar history task (task 30, mailbox M_HISTORY, published as 'TSMG'): what the screen
// composition and the sonar engine ask of the sonar views.
#pragma once

#include "screen/u_viewowner.h"  // T_N_HISTORY_bIsMyCursorView, T_N_HISTORY_bInFlankviewView
#include "sonarview/s_historystore.h"
#include "sonarview/s_pvzoom.h"  // T_N_HISTORY_bDrawPvZoomWindow for the cursor layer
#include "system/layer_id.h"
#include "system/types.h"

struct tag_WINDOW_SPECIFICATION;

// The task body: creates the history store, then handles the mailbox M_HISTORY (settings
// notices, keys, factory reset, run-system, shutdown). Never returns.
void T_N_HISTORY_vMain(void);

// Hands the sonar engine what it reads from the sonar views: the intake of new columns and
// the menus' check of the digital depth source (for the processing task), the displayed
// lower range (for the ping task) and the enable table of the transducer switch. Called once at start-up, before the sonar tasks run.
void T_N_HISTORY_vRegisterWithSonar(void);

// Closes the plumbview enhance dialog: releases its keys and removes its layer.
void T_N_HISTORY_vDestroyPvEnhanceDialog(void);

// Makes the sonar cursor inactive when it is active: releases EXIT and the "PV Zoom" hot
// item, clears the cursor flag and writes 'ICAC' FALSE. History task.
void T_N_HISTORY_vSetCursorInactive(void);

// Registers the cursor pad for the sonar cursor (KEY_DOWN, repeat and acceleration, eight
// directions) when bWanted and it is not registered, or releases it when it is and not
// bWanted.
void T_N_HISTORY_vSetCursorPadRegistered(BOOLEAN bWanted);

// (Re)starts the 2 s transducer-selection timer (period 2 s, SEMA_TIMER_TRANSELECTION).
void T_N_HISTORY_vStartTransducerSelectionDelay(void);

// TRUE when the current view shows the down-looking imaging beam in its active pane.
BOOLEAN T_N_HISTORY_bInPlumbviewView(void);

// TRUE for the views that show the down-looking imaging beam in some pane (23, 26, 39, 40,
// 41, 53, 59), whatever the pane; UNKNOWN_VIEW asks about the current view.
BOOLEAN T_N_HISTORY_bIsPlumbviewViewWithoutSplit(LAYER_ID view);

// TRUE for the views that show Flankview in some pane (24, 36, 39, 40, 41); UNKNOWN_VIEW
// asks about the current view.
BOOLEAN T_N_HISTORY_bIsFlankviewViewWithoutSplit(LAYER_ID view);

// The lower range the sonar views show, metres: the automatic range while 'SSLD' means
// automatic, else 'SSLD'. Any task; reads without a lock.
float T_N_HISTORY_fGetLowerRangeForDisplay(void);

// The columns of Beam taken since start; the newest stored column's best depth (metres) and
// the newest fish list that held fish go to the outputs given. Any thread.
U32 T_N_HISTORY_u32ColumnsTaken(BEAM Beam, float* pfDepthMetres, FISH_TARGET_LIST* pFishList);
