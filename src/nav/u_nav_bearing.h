// Rhumb-line distance and bearing between Mercator-metre points, and the cursor's distance
// and bearing from the boat that the chart and sonar cursors publish. Any task.
#pragma once

#include "system/types.h"

// Rhumb-line distance from A to B in metres, in double precision.
double U_NAV_BEARING_dDistance(const POINT& from, const POINT& to);
// Rhumb-line bearing from A to B in degrees.
double U_NAV_BEARING_dBearing(const POINT& from, const POINT& to);

// Publishes the rhumb-line bearing ('ICBH', degrees) and distance ('ICBD', metres) from the
// boat to the cursor.
void T_NAV_vUpdateCursorDistAndBearing(const POINT* pBoat, const POINT* pCursor);
// Rhumb-line distance from A to B in metres (a double holding a float's precision).
double T_NAV_fDistanceBetweenPoints(const POINT* pA, const POINT* pB);
