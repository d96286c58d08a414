// Key task interface, caller's side: registering a mailbox for key events.
#pragma once

#include "system/key_types.h"
#include "system/message.h"
#include "system/types.h"

// Key bits of key messages.
inline constexpr U32 KEY_BIT_POWER = 0x1;
inline constexpr U32 KEY_BIT_VIEW = 0x2;
inline constexpr U32 KEY_BIT_MENU = 0x4;
inline constexpr U32 KEY_BIT_EXIT = 0x8;
inline constexpr U32 KEY_BIT_CURSOR = 0x10;

// CMD_ID_KEY_CHANGE as the key task posts it (message priority 1).
typedef struct tag_MSG_KEY_CHANGE {
  GENERIC_MESSAGE Header;
  U32 key;    // key bit
  S32 state;  // KEY_STATE
  U32 repeat;
  S32 cursor;  // CURSOR_POSITION
  U32 flags;
} MSG_KEY_CHANGE;

// Rank of a key registration (highest first in a key's client list).
typedef enum tag_KEY_USAGE : S32 {
  REGISTER_BASIC = 1,
  REGISTER_EXCLUSIVE = 2,
  REGISTER_DIAGNOSTIC = 15,
} KEY_USAGE;

// Asks the key task to send the mailbox the events of the keys in u32Keys. FALSE, nothing
// sent, when the key task's item TKBD is missing or invalid; TRUE otherwise.
BOOLEAN U_KEYBOARD_bRegisterKeys(MBOX mboxOwner, U32 u32Keys, KEY_STATE state, BOOLEAN bRepeat, BOOLEAN bAccelerate,
                                 CURSOR_MODE cursorMode, KEY_USAGE usage);
