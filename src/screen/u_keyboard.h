// Key task interface, caller's side: the key bits, the key event a client receives, and the
// requests by which a task registers its mailbox for keys or withdraws it.
#pragma once

#include "system/key_types.h"
#include "system/message.h"
#include "system/types.h"

// Rank of a key registration: each key event goes to the newest client of the highest rank
// registered for that key.
typedef enum tag_KEY_USAGE : S32 {
  REGISTER_BASIC = 1,
  REGISTER_EXCLUSIVE = 2,
  REGISTER_VIEW = 3,
  REGISTER_POP_UP = 4,
  REGISTER_MENU = 5,
  REGISTER_DIALOG_BOX = 6,
  REGISTER_POS_TUTORIAL = 7,
  REGISTER_SYSTEM_STATUS = 8,
  REGISTER_PC_CONNECT = 9,
  REGISTER_ALARM = 10,
  REGISTER_CONTRAST = 11,
  REGISTER_SCREEN_CAPTURE = 12,
  REGISTER_STARTUP = 13,
  REGISTER_REFLASH = 14,
  REGISTER_DIAGNOSTIC = 15,
} KEY_USAGE;

// CMD_ID_REGISTER_FOR_KEYS.
typedef struct tag_MSG_REGISTER_FOR_KEYS {
  GENERIC_MESSAGE Header;
  U32 keys;                 // key bits; POWER is taken only when the mask is exactly 0x1
  U32 flag;                 // copied into every event for the client (requests leave it 0)
  MBOX mailbox;             // receives the events
  KEY_STATE state;          // events wanted: KEY_UP, KEY_DOWN or KEY_CHANGE (both)
  KEY_USAGE usage;          // rank of the client
  CURSOR_MODE cursor_mode;  // how the cursor pad folds into directions
  BOOLEAN repeat;           // the key repeats while held
  BOOLEAN accelerate;       // the repeat count rises with each repeat
  BOOLEAN pass;             // set by the key task when it made a record
} MSG_REGISTER_FOR_KEYS;

// CMD_ID_UNREGISTER_FOR_KEYS.
typedef struct tag_MSG_UNREGISTER_FOR_KEYS {
  GENERIC_MESSAGE Header;
  U32 keys;      // key bits
  MBOX mailbox;  // the client to remove
} MSG_UNREGISTER_FOR_KEYS;

// Asks the key task to send the mailbox the events of the keys in u32Keys. Runs on the
// caller's thread and posts one message (priority 3, no acknowledgement); the key task
// applies it when it next drains its mailbox. FALSE, nothing sent, when the key task's
// item TKBD is missing or invalid; TRUE otherwise.
BOOLEAN U_KEYBOARD_bRegisterKeys(MBOX mboxOwner, U32 u32Keys, KEY_STATE state, BOOLEAN bRepeat, BOOLEAN bAccelerate,
                                 CURSOR_MODE cursorMode, KEY_USAGE usage);

// Asks the key task to remove the mailbox's registration of each key in u32Keys (the first
// record from the head of each key's list). FALSE, nothing sent, without a valid TKBD.
BOOLEAN U_KEYBOARD_bUnregisterKeys(MBOX mboxOwner, U32 u32Keys);
