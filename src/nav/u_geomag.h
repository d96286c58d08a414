// Magnetic variation (declination) from the World Magnetic Model 2015.
#pragma once

#include "system/types.h"

// Declination in degrees, east positive, in [-180, 180], at height dAlt kilometres above
// the WGS 84 ellipsoid, latitude dLat and longitude dLon (degrees), at time u32Time
// (seconds since 1970-01-01 UTC). Times before 2015.0 evaluate the model at 2015.0 and
// times after 2020.0 at 2020.0. Keeps no state between calls: any number of tasks may
// call it at once.
double dMagneticVariation(double dAlt, double dLat, double dLon, U32 u32Time);
