// The run state of the system, published as the data-store item CCST.
#pragma once

#include "system/types.h"

typedef enum tag_SYSTEM_STATE : U32 {
  STATE_STARTUP = 1,            // initialisation and splash screen
  STATE_BURN_IN = 2,            // new unit without serial number and without transducer
  STATE_NORMAL_RUN = 3,
  STATE_SIMULATION = 4,         // normal use with simulated sonar
  STATE_PRE_POINT_OF_SALE = 5,  // ice transducer selected and the shop demo enabled
  STATE_POINT_OF_SALE = 6,      // shop demo
  STATE_DIAGNOSTIC = 7,         // the system-status view
  STATE_PC_CONNECT = 8,
  STATE_INLINE_TEST = 9,
  STATE_SPECIAL_IN_HOUSE = 10,  // kept for its number; never entered
  STATE_PLAYBACK = 11,          // kept for its number; never entered
  STATE_UPDATING_CODE = 12,     // the base map is being updated
} SYSTEM_STATE;
