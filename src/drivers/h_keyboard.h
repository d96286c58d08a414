// Keypad wrapper layer: polled by the key task every 25 ms, it folds the 13 raw key slots
// into five logical keys, detects presses and releases, repeats held keys (first after
// 500 ms, the cursor pad after 200 ms with no menu open or 400 ms with one, then every
// 125 ms), folds the four cursor switches into one direction and hands out pending events
// one at a time. Every call but H_KEYBOARD_vSetCursorKeyMode belongs to the key task.
#pragma once

#include "system/key_types.h"
#include "system/types.h"

enum HKEY_ID {
  HKEY_POWER = 0,
  HKEY_MENU = 1,
  HKEY_EXIT = 2,
  HKEY_VIEW = 3,
  HKEY_CURSOR = 4,
  HKEY_NUM_KEYS = 5,
};

typedef struct tag_H_KEY_STATE {
  KEY_STATE state;            // sampled at the last poll; 0 before the first poll
  CURSOR_POSITION cursor;     // current direction (the cursor pad only)
  CURSOR_MODE c_mode;         // consulted for the cursor pad only
  BOOLEAN changed;            // an event is pending
  BOOLEAN repeat;             // auto-repeat is on
  BOOLEAN accelerate;         // each repeat raises the repeat count
  S32 count_down;             // ms until the next repeat; 0 = not armed
  U32 acceleration_count;     // repeat count handed out with the key's events
  TICKS elapsed;              // clock reading at the last repeat measurement
} H_KEY_STATE;

// Starts the device layer, sets up the five keys and takes their present state without
// events (a key held at start reports no press, only its release).
void H_KEYBOARD_vInit(void);
// One poll. TRUE when a press, release or repeat of any key was found.
BOOLEAN H_KEYBOARD_bProcessKeys(void);
// Hands out the first pending event in key order (POWER, MENU, EXIT, VIEW, CURSOR) and
// clears it. FALSE when no event is pending.
BOOLEAN H_KEYBOARD_bFetchKeyEvent(U32* phKey, KEY_STATE* pState, U32* pu32RepeatCount,
                                  CURSOR_POSITION* pCursor);
// Sets a key's repeat, acceleration and cursor mode; drops its pending event; arms (bRepeat)
// or disarms the repeat.
void H_KEYBOARD_vSetupKey(HKEY_ID key, BOOLEAN bRepeat, BOOLEAN bAccelerate, CURSOR_MODE cursor_mode);
// TRUE when the key's sampled state is KEY_DOWN.
BOOLEAN H_KEYBOARD_bIsDown(HKEY_ID hKey);
// TRUE when every key is up with no event pending and the device layer is settled: no poll
// finds anything until the device reports a change (DD_KEYBOARD_vSetChangeHook).
BOOLEAN H_KEYBOARD_bIdle(void);
// The raw POWER slot read afresh, without sampling, events or repeat.
BOOLEAN H_KEYBOARD_bIsPowerPressed(void);
// Cursor-key mode word: 3 while no menu is open, 1 with one (the navigation task sets it).
// Only selects the cursor pad's first-repeat delay. Callable from any thread.
void H_KEYBOARD_vSetCursorKeyMode(U32 mode);
