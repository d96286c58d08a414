// Yes/no questions of the navigation task: one handed to the message-box task, and a queue of
// two-choice boxes of its own on the layer NAV_CONF_LAYER, answered with the cursor pad.
// Entries run on the navigation task, the draw callback on the view task. RES_NAV_CONF (11)
// guards the queue; it is recursive, so an action may queue another box.
#pragma once

#include "graphics/g_bitmap.h"
#include "graphics/g_icon.h"
#include "screen/t_view.h"
#include "system/types.h"
#include "screen/u_keyboard.h"

// An answer of a box: no arguments, no result.
typedef void NAV_CONF_ACTION(void);

// A "Confirm:" box of the message-box task: left "No" runs pNo, right "Yes" runs pYes (on the
// message-box task); no time-out. pStatement is copied.
void T_NAV_CONF_vSetup(const char* pStatement, NAV_CONF_ACTION* pYes, NAV_CONF_ACTION* pNo);
// Queues a box of this module. The texts are kept by reference and must outlive the box; the
// statement is wrapped at once (17-pixel face, 533 pixels, at most 10 lines). The first box
// of an empty queue takes the keys and registers the layer. A box that cannot get memory is
// dropped.
void T_NAV_CONF_vShowOptions(const char* pTitle, const ICON* pTitleIcon, const char* pStatement,
                             const char* pLeftChoice, const char* pRightChoice, NAV_CONF_ACTION* pfLeftAction,
                             NAV_CONF_ACTION* pfRightAction);
// The head box takes EXIT and the cursor pad: EXIT and left run the left action, right the
// right action (the good click stands in for a missing one), up and down are refused. TRUE
// when the key was taken (then a redraw is asked for); FALSE on an empty queue or other keys.
BOOLEAN T_NAV_CONF_bHandleKeys(const MSG_KEY_CHANGE* pMsg);
// Draw callback of NAV_CONF_LAYER: the head box. Skips the frame when the queue's lock is not
// had within 100 ms.
void T_NAV_CONF_vRender(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
// Removes every queued box whose statement is this pointer (identity, not text).
void T_NAV_CONF_vRemoveAllMatching(const char* pStatement);
// Empties the queue. The priority is not used.
void T_NAV_CONF_vReset(U32 u32Priority);
// Boxes queued (tests and diagnostics).
U32 T_NAV_CONF_u32Count(void);
