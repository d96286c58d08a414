// Water type and speed of sound: the shared state every conversion between depth and
// samples uses.
#pragma once

#include "system/types.h"

// Setting 'SSWA': selects gain slopes, fish tables and depth rules.
typedef enum : U32 {
  WATER_FRESH = 0,
  WATER_SALT_DEEP = 1,
  WATER_SALT_SHALLOW = 2,
} WATER_TYPE;

// Speed of sound in m/s: 1463 in fresh water, 1500 in salt water. Written by the history
// task from 'SSWA', read by every sonar module.
extern U32 g_u32SpeedOfSoundInWater;
