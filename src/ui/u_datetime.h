// Date and time editor: a small modal editor of the unit's clock with six two-digit fields
// (hours, minutes, seconds; month, day, year after 2000), three rows (Time, Date, Save) and a
// save confirmation. A task that serves mailbox M_SYSTIME_EDIT (62) opens it, and hands each
// key event of that mailbox to U_DATETIME_bHandleKeys; the view task draws it. Saving sets the
// clock through L_UTILS_vSetSysDate, which ignores a time less than an hour from the last set.
#pragma once

#include "screen/t_view.h"
#include "system/key_types.h"

// Rows and fields of the editor. The values are fixed.
typedef enum tag_DATE_TIME_MENU_STATE : S32 {
  EDIT_SAVE = 0,
  EDIT_DATE = 1,
  EDIT_TIME = 2,
  EDIT_HOURS = 3,
  EDIT_MINUTES = 4,
  EDIT_SECONDS = 5,
  EDIT_MONTH = 6,
  EDIT_DAY = 7,
  EDIT_YEAR = 8,
} DATE_TIME_MENU_STATE;

typedef struct tag_DATE_TIME_MENU_CTRL {
  DATE_TIME_MENU_STATE eMenuState;
  BOOLEAN bConfirm;          // the save confirmation is shown
  BOOLEAN bDateTimeChanged;  // a field was changed
} DATE_TIME_MENU_CTRL;

// Opens the editor at the Time row with every field 0: registers the draw callback on
// DATETIME_MENU_LAYER and the keys of mailbox 62 at the dialog-box level.
void U_DATETIME_vDateTimeSetup(void);

// The draw callback (view task).
void U_DATETIME_vDrawDateTimeMenu(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);

// Applies one key event of mailbox 62 (the serving task's thread). Closing the editor removes
// its layer and both key registrations.
void U_DATETIME_bHandleKeys(const MSG_KEY_CHANGE* pMsg);

// The editor's state and fields, for the serving task and tests: the state record and the
// six fields in the order hours, minutes, seconds, month, day, year.
DATE_TIME_MENU_CTRL U_DATETIME_sGetState(void);
void U_DATETIME_vGetFields(U32 au32Fields[6]);
