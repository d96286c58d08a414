// Key bits, key event values and the key event message, shared by the keypad driver, the key
// task and its clients.
#pragma once

#include "system/message.h"
#include "system/types.h"

// Key bits of registration masks and key events. Higher bits name no key of this keypad;
// the key task accepts and ignores them.
inline constexpr U32 KEY_BIT_POWER = 0x1;
inline constexpr U32 KEY_BIT_VIEW = 0x2;
inline constexpr U32 KEY_BIT_MENU = 0x4;
inline constexpr U32 KEY_BIT_EXIT = 0x8;
inline constexpr U32 KEY_BIT_CURSOR = 0x10;

// State of a logical key; KEY_CHANGE only in key registrations (both press and release).
enum KEY_STATE {
  KEY_UP = 1,
  KEY_DOWN = 2,
  KEY_CHANGE = 3,
};

// Direction of the cursor pad.
enum CURSOR_POSITION {
  CURSOR_NORTH = 1,
  CURSOR_NORTH_EAST = 2,
  CURSOR_EAST = 3,
  CURSOR_SOUTH_EAST = 4,
  CURSOR_SOUTH = 5,
  CURSOR_SOUTH_WEST = 6,
  CURSOR_WEST = 7,
  CURSOR_NORTH_WEST = 8,
  CURSOR_UP = 9,       // no cursor switch pressed
  CURSOR_ILLEGAL = 10, // a combination that is no direction
};

// How the cursor pad's switches fold into directions.
enum CURSOR_MODE {
  CURSOR_4 = 1,        // four directions only
  CURSOR_8 = 2,        // diagonals too
  NOT_CURSOR_KEY = 3,
};

// CMD_ID_KEY_CHANGE: one key event, posted by the key task at message priority 1.
typedef struct tag_MSG_KEY_CHANGE {
  GENERIC_MESSAGE Header;
  U32 key;                 // key bit
  KEY_STATE state;         // KEY_UP or KEY_DOWN
  U32 count;               // repeat count: 1 on a press of a repeating key, rising with
                           // accelerated repeats; 0 for keys without repeat
  CURSOR_POSITION cursor;  // direction of the cursor pad (CURSOR_UP when released)
  U32 flag;                // the client's flag word from its registration
} MSG_KEY_CHANGE;
