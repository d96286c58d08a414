// Keypad device layer: a reader thread queues the changes, pressed (1) or released (0), of 13
// key slots from the keypad's input-event device; each poll takes the oldest change, so no
// press or release is lost or reordered between two polls.
#pragma once

#include "system/types.h"

// Key slots (the input key code of each in dd_keyboard.cpp).
enum DKEY_ID {
  DKEY_POWER = 0,
  DKEY_MENU = 1,
  DKEY_EXIT = 2,
  DKEY_VIEW = 3,
  DKEY_ZOOM_IN = 4,
  DKEY_ZOOM_OUT = 5,
  DKEY_MARK = 6,
  DKEY_GOTO = 7,
  DKEY_INFO = 8,
  DKEY_CURSOR_UP = 9,
  DKEY_CURSOR_DOWN = 10,
  DKEY_CURSOR_LEFT = 11,
  DKEY_CURSOR_RIGHT = 12,
  DKEY_NUM_KEYS = 13,
};

// Clears the slots and starts the reader thread "keyboard". When it already runs, it reads on
// even if its device ends or cannot be opened just then (it tries the device once more).
void DD_KEYBOARD_vInit(void);
// Every slot up and no change pending, as at the first start; the reader thread goes on (the
// start of each case of a test program: a key an earlier case left down is up again).
void DD_KEYBOARD_vForgetKeysForTests(void);
// Takes the oldest queued change, plays the fake_key option (when set), then
// copies the 13 slots into pbList[0..12].
void DD_KEYBOARD_vGetState(U8* pbList);
// Reader thread body: reads the keypad device, opening it again when it ends, until it cannot
// be opened or ends twice in a row without a record.
void* DD_KEYBOARD_vThread(void* pArg);
// Does nothing.
void DD_KEYBOARD_vPhasedScan(void);
// A routine the reader thread calls (on its own thread) each time it queued a change of a
// slot, so the poller can sleep while nothing happens; nullptr for none.
void DD_KEYBOARD_vSetChangeHook(void (*pfnHook)(void));
// TRUE when the poller has taken every queued change and no fake key plays: until the
// device reports a change, a poll finds the slots as they are.
BOOLEAN DD_KEYBOARD_bSettled(void);
// The slot of an input key code, or -1 for a code of no slot.
int DD_KEYBOARD_iSlotOfCode(U16 u16Code);
