// Sun and moon almanac. Least body until the almanac is built: no answer is possible, so
// the ice overlay shows only its clock line.
#include "chart/astro.h"

BOOLEAN ASTRO_bGetSunriseSunsetTimes(double, double, S32, S32, S32, double, S32*, S32*, S32*, S32*, S32*, S32*) {
  return FALSE;
}

BOOLEAN ASTRO_bGetNextMoonPhase(double, double, S32, S32, S32, double, S32*, S32*, S32*) { return FALSE; }

BOOLEAN ASTRO_bGetDateTomorrow(S32*, S32*, S32*) { return FALSE; }
