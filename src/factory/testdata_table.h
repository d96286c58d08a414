// The recorded track's samples, generated at build time by tools/gen_testdata.py: one row per
// sample of latitude (degrees north), longitude (degrees east) and depth.
#pragma once

inline constexpr int TESTDATA_ROWS = 1216;

extern const double g_adTestTrack[TESTDATA_ROWS][3];
