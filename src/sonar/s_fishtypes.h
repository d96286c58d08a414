// Fish target records: what fish identification finds in one return and what a return's
// descriptor carries for the simulator's fish.
#pragma once

#include "sonar/s_beam.h"
#include "system/types.h"

// Most fish kept for one return (one history column).
inline constexpr U8 FISH_TARGETS_PER_LIST = 6;

typedef struct tag_FISH_CRITERIA {
  U8 u8MinPeakAmplitude;
  U8 u8MaxPeakAmplitude;
  BOOLEAN bRemovedFish;
  U32 u32MinElongationUs;
  U32 u32MaxElongationUs;
  U32 u32ElongationUs;  // the echo's own length
} FISH_CRITERIA;

typedef struct tag_FISH_TARGET {
  U32 u32DepthInSamples;  // index of the echo's peak in the return (26 us samples)
  U8 u8Size;              // 0 small, 1 medium, 2 large
  U8 u8Peak;              // peak level after gain
  BEAM beam;
  BOOLEAN bIgnoreThisFish;     // not drawn, not alarmed
  BOOLEAN bGlyphPlusThisFish;  // draw the depth label
  FISH_CRITERIA criteria;
  struct tag_FISH_TARGET* pPreviousInstance;  // the same fish in an earlier column, or null
} FISH_TARGET;

typedef struct tag_FISH_TARGET_LIST {
  U8 u8NumberOfTargets;  // 0..6
  BOOLEAN bSimulatedFishList;
  FISH_TARGET target[FISH_TARGETS_PER_LIST];
} FISH_TARGET_LIST;
