// Base-map state of the unit's internal flash: which factory base-map set it carries.
#pragma once

#include "system/types.h"

typedef enum tag_MOVINAND_STATE : U32 {
  MOVINAND_STATE_BLANK = 1,
  MOVINAND_STATE_INCOMPLETE = 2,
  MOVINAND_STATE_TERROLIN = 3,
  MOVINAND_STATE_ZID = 4,
  MOVINAND_STATE_BATHYRA = 5,
} MOVINAND_STATE;

// The base-map state of flash unit u32DeviceId (callers pass 0).
MOVINAND_STATE U_MOVINAND_eGetMovinandState(U32 u32DeviceId);

// The plain-ASCII text of a state; states outside 2..5 give the text of state 1.
const char* U_MOVINAND_pcGetMovinandStateText(U32 eState);
