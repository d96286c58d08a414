// Beam numbers of the sonar engine: which element and frequency a return belongs to.
#pragma once

#include "system/types.h"

// A beam of the sonar (per-beam state is kept in arrays indexed by it).
typedef U8 BEAM;

inline constexpr BEAM BEAM_LOW_FREQUENCY = 0;   // low-frequency down beam (50 or 83 kHz)
inline constexpr BEAM BEAM_HIGH_FREQUENCY = 1;  // high-frequency down beam (200 kHz class)
inline constexpr BEAM BEAM_FLANKVIEW_LEFT = 2;
inline constexpr BEAM BEAM_FLANKVIEW_RIGHT = 3;
inline constexpr BEAM BEAM_PLUMBVIEW = 4;       // short-transmit down-looking imaging beam
inline constexpr BEAM BEAM_BLENDED_DOWN = 5;    // sonar history only: both down beams blended
inline constexpr BEAM BEAM_PLUMBVIEW_COMBINED = 6;  // sonar history only: combined plumbview
inline constexpr BEAM BEAM_NONE = 255;
