// Store demo: the shop-demo run of the key task. Everything here runs on the key task's
// thread; the key task calls these hooks from its loop.
#pragma once

#include "system/h_database.h"
#include "system/types.h"
#include "ui/u_keyboard.h"

// Demo start at system start: called on CMD_ID_RUN_SYSTEM when CCST is 6 (shop demo).
void T_KEYBOARD_vPOSSystemStart(void);

// A change notice of CCST, SDBV, CSD0 or CSD1 from the key task's mailbox.
void T_KEYBOARD_vPOSHandleNewData(const MESSAGE_NEW_DATA* pMsg);

// One demo step, on each signal of the demo timer's semaphore 74.
void T_KEYBOARD_vPOSTimerStep(void);

// Called by the key poll before it routes the events of a poll that found a key change.
void T_KEYBOARD_vPOSKeyPress(void);

// Key events the key task sent to itself while the tutorial's registration heads the lists.
void T_KEYBOARD_vHandleKeys(const MSG_KEY_CHANGE* pMsg);
