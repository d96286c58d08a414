// Beam numbers of the sonar engine: which element and frequency a return belongs to.
#pragma once

#include "system/types.h"

// A beam of the sonar (per-beam state is kept in arrays indexed by it).
typedef U8 BEAM;

enum : BEAM {
  BEAM_LOW_FREQUENCY = 0,   // low-frequency down beam (50 or 83 kHz)
  BEAM_HIGH_FREQUENCY = 1,  // high-frequency down beam (200 kHz class)
  BEAM_FLANKVIEW_LEFT = 2,
  BEAM_FLANKVIEW_RIGHT = 3,
  BEAM_PLUMBVIEW = 4,       // short-transmit down-looking imaging beam
  BEAM_BLENDED_DOWN = 5,    // sonar history only: both down beams blended
  BEAM_PLUMBVIEW_COMBINED = 6,  // sonar history only: the combined plumbview picture
  BEAM_NONE = 255,
};
