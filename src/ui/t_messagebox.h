// Message-box task (task 64, mailbox 72, published as TMBX): the system's modal boxes.
// Confirmation and warning boxes answered with the cursor pad or EXIT, plain boxes and
// notifications that vanish after a time, and boxes bound to one pane of a split view wait in
// three first-in first-out queues; only the head of each queue is drawn and answerable.
//
// Lock order: RES_MESSAGEBOX_CONF (105) guards the queues, the key-registration flags and the
// base-map answer IBMU. The menu task takes it while holding RES_MENU (8), so nothing here
// takes RES_MENU, and an action queued with a box must never take RES_MENU either: actions
// run on the message-box task with RES_MESSAGEBOX_CONF held. An action may queue or remove
// boxes (the resource is recursive) and post messages, but must not wait for a task that
// waits for this resource.
#pragma once

#include "graphics/g_bitmap.h"
#include "graphics/g_icon.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/layer_id.h"
#include "system/types.h"
#include "ui/u_dialog.h"

// What a box is and how it is answered. The values are fixed.
typedef enum tag_MESSAGE_BOX_TYPE : S32 {
  MESSAGE_BOX_TYPE_BASIC = 0,           // no title, no keys; leaves by timer or removal
  MESSAGE_BOX_TYPE_CONF = 1,            // "Confirm:"
  MESSAGE_BOX_TYPE_CONF_CUSTOM = 2,     // the caller's title
  MESSAGE_BOX_TYPE_WARN = 3,            // "Warning"
  MESSAGE_BOX_TYPE_WARN_SPECIAL = 4,    // the caller's title; EXIT runs the right action
  MESSAGE_BOX_TYPE_CANCEL_ONLY = 5,     // one left choice
  MESSAGE_BOX_TYPE_BT_MSG_POPUP = 6,
  MESSAGE_BOX_TYPE_BT_SCAN = 7,
  MESSAGE_BOX_TYPE_UPDATE_BASE_MAP = 8,  // answered through IBMU
  MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE = 9,
  MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED = 10,
  MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED_SCREEN_WIDE = 11,
} MESSAGE_BOX_TYPE;

// The answer of a box: no arguments, no result. Runs on the message-box task with
// RES_MESSAGEBOX_CONF held; must not take RES_MENU.
typedef void MESSAGEBOX_ACTION(void);

// ---- Set-ups. Any task, any time; each waits for RES_MESSAGEBOX_CONF. Texts are in the
// current language's form; the statement is copied, titles and labels are kept by reference
// (language-table texts). u32Timer is in seconds from the box's first draw, 0 for none. The
// left action is stored as the box's "no" and the right one as its "yes". A box that cannot
// get memory is dropped without telling the caller.

// "Confirm:" box; left "No" when bLeftChoiceAllowed, right "Yes".
void T_MESSAGEBOX_vSetupConfMessageWithTitle(const char* pStatement, MESSAGEBOX_ACTION* pNo,
                                             MESSAGEBOX_ACTION* pYes, BOOLEAN bLeftChoiceAllowed,
                                             U32 u32Timer);
// The same box; it too is drawn with the "Confirm:" title.
void T_MESSAGEBOX_vSetupConfMessageNoTitle(const char* pStatement, MESSAGEBOX_ACTION* pNo,
                                           MESSAGEBOX_ACTION* pYes, BOOLEAN bLeftChoiceAllowed,
                                           U32 u32Timer);
// Untitled box with one left choice "Cancel"; the right cursor key is refused.
void T_MESSAGEBOX_vSetupConfMessageNoTitleWithCancel(const char* pStatement,
                                                     MESSAGEBOX_ACTION* pCancel, U32 u32Timer);
// "Warning" box; left "No" when allowed, right "Yes".
void T_MESSAGEBOX_vSetupWarnMessageWithTitle(const char* pStatement, MESSAGEBOX_ACTION* pNo,
                                             MESSAGEBOX_ACTION* pYes, BOOLEAN bLeftChoiceAllowed,
                                             U32 u32Timer);
// Titled warning whose choices are swapped: left "Yes" (pYes) when allowed, right "No"
// (pNo); EXIT runs the right-hand action, pNo.
void T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle(
    const char* pTitle, const char* pStatement, MESSAGEBOX_ACTION* pNo, MESSAGEBOX_ACTION* pYes,
    BOOLEAN bLeftChoiceAllowed, U32 u32Timer);
// Plain box without title, choices or keys.
void T_MESSAGEBOX_vSetupBasicMessage(const char* pStatement, U32 u32Timer);
// The base-map update box (statement and both labels "IBMU"); the versions are not shown.
// Queues nothing while IBMU is not 0 (says so on standard output) or while the head box is a
// Bluetooth popup.
void T_MESSAGEBOX_vSetupUpdateBaseMapDialog(U32 u32CurrentVersion, U32 u32NewVersion,
                                            U32 u32MinorVersion);
// Up to five statement lines beside a picture: kind 9 when bTextCentered, else 10 when
// bBoxCentered, else 11.
void T_MESSAGEBOX_vSetupVariableConfMessageWithFixedImage(
    const char* pTitle, const char* const* apStatement, U32 u32NumberOfInputLines,
    const char* pLeftText, const char* pRightText, MESSAGEBOX_ACTION* pNo,
    MESSAGEBOX_ACTION* pYes, const ICON* pIcon, U32 u32Timer, BOOLEAN bTextCentered,
    BOOLEAN bBoxCentered);
// A notification along the bottom of the view area, without or with a notification icon.
void T_MESSAGEBOX_vSetupInfoMessage(const char* pStatement, U32 u32Timer);
void T_MESSAGEBOX_vSetupInfoMessageWithIcon(const char* pStatement, INFO_ICON_TYPE eIcon,
                                            U32 u32Timer);
// Boxes of one pane (eSplit) of a split view whose split position is the item u32Fcid (0:
// none); drawn on the sweep-note layer and answered with the cursor pad of the view level.
void T_MESSAGEBOX_vSetupLocalBasicMessage(const char* pStatement, U32 u32Timer, FOURCHARID u32Fcid,
                                          SPLIT_WINDOW_TYPE eSplit);
void T_MESSAGEBOX_vSetupLocalConfMessageWithTitle(const char* pStatement, MESSAGEBOX_ACTION* pNo,
                                                  MESSAGEBOX_ACTION* pYes,
                                                  BOOLEAN bLeftChoiceAllowed, U32 u32Timer,
                                                  FOURCHARID u32Fcid, SPLIT_WINDOW_TYPE eSplit);
void T_MESSAGEBOX_vSetupLocalConfMessageNoTitle(const char* pStatement, MESSAGEBOX_ACTION* pNo,
                                                MESSAGEBOX_ACTION* pYes,
                                                BOOLEAN bLeftChoiceAllowed, U32 u32Timer,
                                                FOURCHARID u32Fcid, SPLIT_WINDOW_TYPE eSplit);
void T_MESSAGEBOX_vSetupLocalConfMessageWithTitleAndLabels(
    const char* pTitle, const char* pStatement, const ICON* pStatementIcon,
    const char* pLeftLabel, const ICON* pLeftIcon, MESSAGEBOX_ACTION* pNo,
    const char* pRightLabel, const ICON* pRightIcon, MESSAGEBOX_ACTION* pYes,
    BOOLEAN bLeftChoiceAllowed, U32 u32Timer, FOURCHARID u32Fcid, SPLIT_WINDOW_TYPE eSplit);

// ---- Primitive adds (the set-ups wrap them).

// Appends a confirmation box with a copy of pStatement.
void T_MESSAGEBOX_vAddMessageBox(const char* pTitle, const char* pStatement,
                                 const char* pLeftChoice, const char* pRightChoice,
                                 MESSAGEBOX_ACTION* pfLeftAction, MESSAGEBOX_ACTION* pfRightAction,
                                 U32 u32Timer, MESSAGE_BOX_TYPE eType);
// Appends a confirmation box with a picture and copies of up to 5 statement lines (each cut
// to 512 bytes with its terminator).
void T_MESSAGEBOX_vAddMessageBoxWithIcon(const char* pTitle, const char* const* apStatement,
                                         const char* pLeftChoice, const char* pRightChoice,
                                         MESSAGEBOX_ACTION* pfLeftAction,
                                         MESSAGEBOX_ACTION* pfRightAction, U32 u32Timer,
                                         const ICON* pIcon, U32 u32NumberOfInputLines,
                                         MESSAGE_BOX_TYPE eType);
// Appends a notification.
void T_MESSAGEBOX_vAddInfo(const char* pStatement, U32 u32Timer, INFO_ICON_TYPE eIcon);
// Appends a pane box; pStatement may be none (icons only).
void T_MESSAGEBOX_vAddLocalConfMessageBox(const char* pTitle, const char* pStatement,
                                          const char* pLeftChoice, const char* pRightChoice,
                                          MESSAGEBOX_ACTION* pfLeftAction,
                                          MESSAGEBOX_ACTION* pfRightAction, U32 u32Timer,
                                          MESSAGE_BOX_TYPE eType, FOURCHARID u32Fcid,
                                          SPLIT_WINDOW_TYPE eSplit, const ICON* pStatementIcon,
                                          const ICON* pLeftIcon, const ICON* pRightIcon);

// ---- Removals. None asks for a redraw.

// Removes the head confirmation box and drops the key registration; nothing on an empty queue.
void T_MESSAGEBOX_vResetConfState(void);
// For tests: drops every box of the three queues without a word to the key task, as at load
// (the queues are the process's, and a test program runs many units' starts in one process).
void T_MESSAGEBOX_vForgetAllForTests(void);
// Removes every confirmation box, then every pane box, whose statement equals pStatement (in
// the current text form); then, when no confirmation box is left, brings the keys in line
// with the pane boxes.
void T_MESSAGEBOX_vRemoveAllMatching(const char* pStatement);
// Removes every notification whose statement equals pStatement.
void T_MESSAGEBOX_vRemoveAllMatchingInfo(const char* pStatement);
// Removes every pane box whose statement icon is pIcon, then aligns the keys as above.
void T_MESSAGEBOX_vRemoveAllMatchingIcon(const ICON* pIcon);
// Removes every base-map update box.
void T_MESSAGEBOX_vRemoveBaseMapUpdate(void);

// ---- Draw callbacks (view task). Each waits at most 100 ms for RES_MESSAGEBOX_CONF and draws
// nothing in that frame otherwise. A box's timer starts at its first draw; a box found expired
// is drawn one last time and removed without running an action.

// MESSAGEBOX_LAYER (307): the head confirmation box, then the head notification over it.
void T_MESSAGEBOX_vDrawMessageBoxLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
// SWEEP_NOTE_LAYER (274): the head pane box within its pane.
void T_MESSAGEBOX_vDrawLocalMessageBoxLayer(BITMAP* pBitmap,
                                            WINDOW_SPECIFICATION_POINTER pWindowSpec);

// Task body: publishes TMBX and registers both layers on CMD_ID_RUN_SYSTEM, removes the layers
// on CMD_ID_SHUTDOWN, answers the head box on CMD_ID_KEY_CHANGE.
void T_MESSAGEBOX_vMain(void);
