// Store demo, on the key task's thread: while the run state is shop demo (CCST = 6) it plays
// the built-in tutorial script of the current language (ui/t_keyboard_script.h) or, for a
// language without one, a fixed cycle of sonar views; a customer's key press pauses it for
// three minutes. Paced by one one-shot timer on semaphore 74; draws through overlay layer 343.
// Every call but the draw callback runs on the key task's thread (the owner of the timer).
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"
#include "system/h_database.h"
#include "system/types.h"
#include "screen/u_keyboard.h"

// Default-cycle steps and the built-in scripts.
inline constexpr U32 POS_DEFAULT_STEPS = 4;
// How long a customer's key press pauses the demo (ms).
inline constexpr TICKS POS_CUSTOMER_PAUSE_MS = 180000;

// One step of the default cycle.
typedef struct tag_POS_SCRIPT_ITEM {
  LAYER_ID changeView;  // NO_VIEW_PRIORITY (-2): leave the view
  FOURCHARID changeDatabaseItem;  // 0 none
  U32 changeDatabaseItemTo;
  U32 issueKeyStroke;  // key bit, 0 none
  KEY_STATE changeKeyState;
  CURSOR_POSITION changeCursorPosition;
  U32 repeatCount;
  FOURCHARID sendKeyTo;  // mailbox item of the task to get the key
  LANGUAGE_MESSAGE pMessageString;  // none in the built-in rows
  POINT anchor;  // not read
  U32 boxWidth;  // not read
  TICKS delayToNextState;
} POS_SCRIPT_ITEM;

// The four rows of the default cycle (sonar 5 s, sonar 25 s, dual beam 15 s, zoom 15 s).
const POS_SCRIPT_ITEM* T_KEYBOARD_psDefaultCycle(void);

// The demo as at load, at the start of the key task: not in the demo, no run set up, no timer
// (one held by an earlier run went back with its task), no card script, the interpreter at
// the top of the built-in English script.
void T_KEYBOARD_vPOSInit(void);
// Part of the key task's system start (CMD_ID_RUN_SYSTEM) when CCST is 6: enters the demo
// state, turns key clicks off, arms the demo timer (100 ms) for a run not yet set up,
// registers layer 343 and broadcasts a reset.
void T_KEYBOARD_vPOSSystemStart(void);
// The demo's change notices (CCST, SDBV, CSD0, CSD1; others are ignored). The key task
// subscribes to CCST; the demo subscribes to the rest itself.
void T_KEYBOARD_vPOSHandleNewData(const MESSAGE_NEW_DATA* pMsg);
// One tick of the demo timer (semaphore 74): sets a run up, or plays one script or cycle step.
void T_KEYBOARD_vPOSTimerStep(void);
// The key task's poll saw a key change: in the default cycle a customer takes the unit for
// three minutes. Call before the events are routed.
void T_KEYBOARD_vPOSKeyPress(void);
// Key events for the tutorial's own registration (CMD_ID_KEY_CHANGE to mailbox 10): EXIT
// restarts the tutorial after three minutes, cursor-right opens an offered chapter.
void T_KEYBOARD_vHandleKeys(const MSG_KEY_CHANGE* pMsg);
// Puts the demo back to its beginning (the next tick sets a run up). Call with resource 40
// (RES_POS_TUTORIAL) held.
void T_KEYBOARD_vRestartTutorial(void);
// Restarts the demo timer one-shot (allocating it first when needed: none free is a fatal
// record "No POS timer" and a reset).
void T_KEYBOARD_vStartPOSTimer(TICKS ticks);
// The start-up's splash behind the tutorial: shown when a run is set up, ended when the
// tutorial restarts. The start-up root registers them; without them the tutorial runs
// without the splash.
void T_KEYBOARD_vRegisterSplash(BOOLEAN (*pfShow)(void), void (*pfEnd)(void));
// Draw callback of layer 343 (view task's thread): the tutorial's photo, balloon, error and
// exit box under resource 40.
void T_KEYBOARD_vDrawPOSMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);

// State queries, for tests and the key task.
BOOLEAN T_KEYBOARD_bPOSMode(void);
BOOLEAN T_KEYBOARD_bInTutorial(void);
BOOLEAN T_KEYBOARD_bUseDefaultPOS(void);
BOOLEAN T_KEYBOARD_bPOSKeyPressDetected(void);
U32 T_KEYBOARD_u32POSScriptIndex(void);
// The time the demo timer was last armed with (ms).
TICKS T_KEYBOARD_ticksLastPOSDelay(void);
