// The speed of sound shared by the sonar modules; the history task sets it from the water
// type, every task reads it.
#include "sonar/s_water.h"

U32 g_u32SpeedOfSoundInWater = 1463;
