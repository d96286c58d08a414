// Key task (task 8, "KBDTASK", mailbox 10, published under TKBD): polls the keypad every
// 25 ms and gives each key event to the head of that key's client list, times a held POWER
// key and runs the orderly shutdown, and offers the "Restore Defaults" action.
#pragma once

#include "screen/t_view.h"
#include "system/message.h"
#include "system/types.h"
#include "screen/u_keyboard.h"

// CMD_ID_INITIATE_SHUTDOWN: exactly one flag set asks for a power-off or a reset; both or
// neither do nothing.
typedef struct tag_MSG_INITIATE_SHUTDOWN {
  GENERIC_MESSAGE Header;
  BOOLEAN bReset;
  BOOLEAN bPowerOff;
} MSG_INITIATE_SHUTDOWN;

// CMD_ID_RESET_POS: tells a task to restore its default settings.
typedef GENERIC_MESSAGE MSG_POS_RESET;

// Stage of the shutdown notice shown while POWER is held.
typedef enum tag_SHUTDOWN_MESSAGE {
  FIRST_SHUTDOWN_MESSAGE = 1,   // "Shutdown in 2 seconds"
  SECOND_SHUTDOWN_MESSAGE = 2,  // "Shutdown in 1 seconds"
  LAST_SHUTDOWN_MESSAGE = 3,    // "Shutting Down..."
} SHUTDOWN_MESSAGE;

typedef enum tag_SHUTDOWN_TYPE {
  POWER_DOWN = 1,
  RESET = 2,
} SHUTDOWN_TYPE;

// One client of one key, allocated from the partitions and owned by its list.
typedef struct tag_KEY_USER {
  U32 key_ID;  // the key bit
  KEY_USAGE usage;
  KEY_STATE state;  // events wanted: KEY_UP, KEY_DOWN or KEY_CHANGE
  CURSOR_MODE cursor_mode;
  BOOLEAN repeat;
  BOOLEAN accelerate;
  MBOX mailbox;
  U32 flag;  // copied into every event for this client
  struct tag_KEY_USER* next;
} KEY_USER;

// The head of the client list of one key bit (POWER, VIEW, MENU, EXIT or CURSOR); NULL when
// the key has no client or the bit is none of the five. Key task's thread only (the store
// demo's simulated keys): only that thread changes the lists.
const KEY_USER* T_KEYBOARD_psKeyClients(U32 u32KeyBit);

// The task body. Never returns: the process ends in its shutdown sequence.
void T_KEYBOARD_vMain(void);

// "Restore Defaults": writes SDBV, SBAK, SRDF, SCDW and SCIW at priority 2, sends
// CMD_ID_RESET_POS to every task mailbox but the key task's, and gives the good-key click.
// Runs on the caller's thread (menu task, start-up task, PC link); touches only data-store
// items and posts messages.
void T_KEYBOARD_vRestoreFactoryDefaults(void);

// Sends CMD_ID_RESET_POS to the mailbox of every T item of the data store but the key
// task's (10). Any thread.
void T_KEYBOARD_vSendResetMessages(void);

// Draw callback of the shutdown notice layer (347); runs on the view task's thread.
void T_KEYBOARD_vDrawShutdownMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);

// The notice's current text, as drawn (for tests; the key task writes it before it asks
// for a redraw).
const char* T_KEYBOARD_pcShutdownMessageText(void);

// Stops routing key events for the rest of the run (the navigation wipe, which ends the
// process, calls it so that no key or menu action follows). Any thread; never blocks.
void T_KEYBOARD_vStopKeys(void);
