// Simulated track test data: a recorded slow boat track with depth soundings (1,216 samples
// of latitude, longitude and depth) that a simulator can replay into the position and depth
// items, one sample at a time, in order and cyclically. Nothing in the program calls it yet.
// Not locked: one caller at a time.
#pragma once

#include "system/types.h"

// Fills the table and restarts the replay at sample 0. Before it every sample reads 0.
void vInitTestData(void);

// Latitude and longitude of the current sample; they do not advance.
double GetLat(void);
double GetLong(void);
// Depth of the current sample, then moves to the next one (after the last, back to 0). A
// sample is read as GetLat, GetLong, GetDpt.
double GetDpt(void);

// The index of the last sample: 1215 after vInitTestData, 0 before.
S32 GetTestDataCount(void);
