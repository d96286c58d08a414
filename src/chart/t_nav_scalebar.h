// Scale bar lengths for the chart scale steps 9..23 in the four distance-unit families: the
// texts of one, two and three bar lengths, their unit and the ground length in metres. The
// chart scale bar, the waypoint grid and the range rings read them.
#pragma once

#include "screen/t_view.h"
#include "system/types.h"

typedef struct tag_SCALE_BAR_LENGTHS {
  const char* sNumber;    // one length
  const char* sNumber2;   // twice it
  const char* sNumber3;   // three times it
  LANGUAGE_MESSAGE sUnits;
  U32 nMeters;            // ground metres of one length
} SCALE_BAR_LENGTHS;

// The row for the scale (clamped to 9..23) of the table the distance unit SUDS selects:
// kilometres, nautical miles with metres, nautical miles with feet, else statute miles.
const SCALE_BAR_LENGTHS* T_NAV_pGetScaleBarLengths(S32 nChartScale);
