// Speed task (task 9): boat speed ISPD (the GPS speed over ground when valid, else the
// paddle wheel's water speed), water speed ISTW and the trip log (STLD, STLT, ITLS),
// polled once a second; the speed menus and data boxes.
#pragma once

#include "graphics/g_bitmap.h"
#include "system/types.h"
#include "ui/t_info.h"

// Task body of task 9.
void T_SPEED_vMain(void);

// Menu action (menu task's thread): trip distance and time back to 0 (STLD, STLT at
// priority 2) and a good key click; the average follows at the next poll.
void T_SPEED_vResetTripLog(void);

// Draws the trip-log data box (158 x 94, lower-left corner *ppt): elapsed time on top,
// distance and average speed below. Nothing while ISPD does not exist.
void IBRF_vRenderTripLogInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection, U32 nLang);
