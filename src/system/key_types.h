// Key event values shared by the keypad driver, the key task and the key messages.
#pragma once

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
