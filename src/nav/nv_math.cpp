// Navigation math on the Mercator-metre sphere (radius 6,378,388 m, latitude limited to
// +-80 degrees): the projection both ways, rhumb-line bearing and distance, dead
// reckoning and the small conversions built on them. Pure functions without state,
// called on whatever task needs them (navigation, view, NMEA, waypoint manager).
#include "nav/nv_math.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Constants of the projection, used exactly as the unit has always used them (several
// are rounded values, not the exact mathematical constants).
constexpr double kRadius = 6378388.0;
constexpr double kDegToRad = 0.017453292519944003;
constexpr double kRadToDeg = 57.29577951308;
constexpr double kHalfPi = 1.570796327;
constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185308;
constexpr double kHalfDegToRad = 0.008726646259972002;  // for the mean of two latitudes
// Reciprocal of kInvLatFactor to within rounding. nv_DegrToMeter multiplies the tangent of the
// latitude by this one and nv_MeterToDegr by the other, so the two must change together or
// positions drift on each round trip.
constexpr double kLatFactor = 0.9932811555305968;
constexpr double kInvLatFactor = 1.0067642927;
constexpr double kMetresPerDegLon = 111323.8715697006;
constexpr double kDegLonPerMetre = 8.982799339438115e-06;
constexpr double kInvRadius = 1.5677942451917318e-07;
constexpr double kZero = 2.220446049250313e-16;
constexpr double kPerMinute = 0.016666666666666666;
constexpr double kPerSecond = 0.0002777777777777778;
constexpr double kPerQuadrant = 0.011111111111111112;

// Distance-correction factor per whole degree of latitude 0..87 (close to the cosine).
constexpr double KlatTable[88] = {
    1.0015, 1.0013, 1.0008, 0.9999, 0.9988, 0.9974, 0.9957, 0.9936, 0.9913, 0.9886,
    0.9857, 0.9824, 0.9789, 0.975,  0.9708, 0.9664, 0.9616, 0.9566, 0.9513, 0.9456,
    0.9397, 0.9335, 0.9271, 0.9203, 0.9133, 0.9059, 0.8984, 0.8905, 0.8824, 0.874,
    0.8653, 0.8563, 0.8471, 0.8376, 0.8279, 0.8179, 0.8077, 0.7972, 0.7865, 0.7755,
    0.7644, 0.7529, 0.7413, 0.7294, 0.7174, 0.7051, 0.6926, 0.6798, 0.6669, 0.6538,
    0.6405, 0.627,  0.6132, 0.5993, 0.5852, 0.5709, 0.5565, 0.5419, 0.5272, 0.5123,
    0.4972, 0.4818, 0.4663, 0.4507, 0.4349, 0.419,  0.4031, 0.387,  0.3708, 0.3545,
    0.3382, 0.3217, 0.3052, 0.2886, 0.2719, 0.2552, 0.2384, 0.2215, 0.2046, 0.1877,
    0.1707, 0.1529, 0.1352, 0.1177, 0.1003, 0.0831, 0.0661, 0.0493,
};

// Range tests written so that a NaN counts as out of range.
bool s_bLatOk(double dLat) { return std::fabs(dLat) <= 80.0; }
bool s_bLonOk(double dLon) { return std::fabs(dLon) <= 180.0; }
bool s_bAngleOk(double dAngle) { return std::fabs(dAngle) <= 360.0; }
bool s_bNearZero(double d) { return std::fabs(d) < kZero; }

// std::llabs works in 64 bits, so even the most negative 32-bit coordinate gets a valid magnitude.
bool s_bPointOk(const POINT &pt) {
  return std::llabs(pt.y) <= NV_MM_MAX_Y_BEARING && std::llabs(pt.x) <= NV_MM_MAX_X;
}

// The rhumb-line distance of step 4 of the bearing/distance pair, without range checks.
double s_dRhumbDistance(const POSITION &from, const POSITION &to, double dBearing) {
  // For a bearing in [0, 360) the nested absolute values give the angle to the east-west line: 84
  // gives 6 and uses the latitude form, 86 gives 4 and does not. This keeps the cosine well away
  // from zero in the division. One degree of latitude on bearing 60 is 60 / 0.5 = 120 nm.
  if (std::fabs(std::fabs(dBearing - 180.0) - 90.0) > 5.0) {
    return std::fabs((to.lat - from.lat) * 60.0 / std::cos(dBearing * kDegToRad));
  }
  // Within 5 degrees of east or west the latitude difference says too little: use the
  // departure along the mean parallel.
  double dLon1 = std::fmod(from.lon, 360.0);
  // std::fmod keeps the sign of its argument, so a west longitude needs the extra turn: -170
  // becomes 190.
  if (dLon1 < 0) dLon1 += 360.0;
  double dLon2 = std::fmod(to.lon, 360.0);
  if (dLon2 < 0) dLon2 += 360.0;
  double dDelta = std::fmod(dLon2 - dLon1, 360.0);
  // Folds the difference to the short way round. From 10 to -10 degrees it is 350 - 10 = 340,
  // which becomes -20; the sign is dropped at the end.
  if (dDelta > 180.0) {
    dDelta -= 360.0;
  } else if (dDelta < -180.0) {
    dDelta += 360.0;
  }
  // The cosine of the mean latitude shrinks the longitude difference to a true departure. For 20
  // degrees due east along 60 N this gives 20 * 60 * 0.5 = 600 nm.
  return std::fabs(dDelta * 60.0 / std::sin(dBearing * kDegToRad) *
                   std::cos((from.lat + to.lat) * kHalfDegToRad));
}

}  // namespace

U32 nv_DegrToMeter(const POSITION *pPos, POINT *pPoint) {
  // This accepts up to 80 degrees, slightly more than the 79.9 that nv_MeterToDegr takes back, so
  // a point in that narrow band does not convert back.
  if (!s_bLatOk(pPos->lat)) {
    pPoint->y = 0;
    return NV_ERR_LATITUDE;
  }
  // The latitude is first reduced by the factor k, then projected on the sphere.
  double dPhi = std::atan(std::tan(pPos->lat * kDegToRad) * kLatFactor);
  // Half of the latitude plus 90 degrees stays between about 5 and 85 degrees here, so the tangent
  // is positive and finite and the logarithm is defined. The latitude test above guarantees this.
  pPoint->y = static_cast<S32>(std::lrint(kRadius * std::log(std::tan((dPhi + kHalfPi) * 0.5))));
  if (!s_bLonOk(pPos->lon)) {
    pPoint->x = 0;
    return NV_ERR_LONGITUDE;
  }
  long x = std::lrint(pPos->lon * kMetresPerDegLon);
  if (x > NV_MM_MAX_X) x = NV_MM_MAX_X;
  if (x < -NV_MM_MAX_X) x = -NV_MM_MAX_X;
  pPoint->x = static_cast<S32>(x);
  return NV_OK;
}

U32 nv_MeterToDegr(const POINT *pPoint, POSITION *pPos) {
  if (std::llabs(pPoint->y) > NV_MM_MAX_Y) {
    pPos->lat = 0.0;
    return NV_ERR_LATITUDE;
  }
  // The equator is handled apart because kHalfPi is rounded: the formula would return about -2e-10
  // radians instead of exactly 0.
  if (pPoint->y == 0) {
    pPos->lat = 0.0;
  } else {
    // Undoes the logarithm and tangent of nv_DegrToMeter to get the latitude on the sphere; the
    // next step then takes the latitude factor out again.
    double dSphere = 2.0 * std::atan(std::exp(pPoint->y * kInvRadius)) - kHalfPi;
    pPos->lat = std::atan(std::tan(dSphere) * kInvLatFactor) * kRadToDeg;
  }
  if (std::llabs(pPoint->x) > NV_MM_MAX_X) {
    pPos->lon = 0.0;
    return NV_ERR_LONGITUDE;
  }
  double dLon = pPoint->x * kDegLonPerMetre;
  // The largest x accepted, 20,038,300, comes to about 180.00003 degrees. Without the clamp,
  // functions that test the longitude, such as nv_CalcDistance, would refuse the result.
  if (dLon > 180.0) dLon = 180.0;
  if (dLon < -180.0) dLon = -180.0;
  pPos->lon = dLon;
  return NV_OK;
}

// A rhumb line is straight on the Mercator plane, so the bearing is simply the arctangent of the x
// difference over the y difference, once x has been taken the short way round.
U32 nv_RouteAngle(const POINT *pFrom, const POINT *pTo, double *pdBearing) {
  if (!s_bPointOk(*pFrom) || !s_bPointOk(*pTo)) {
    *pdBearing = 0.0;
    return NV_ERR_POSITION;
  }
  S32 dx = pTo->x - pFrom->x;  // both within +-20,038,300: no overflow
  double dDx = dx;
  // From x = 19,000,000 to x = -19,000,000 the plain difference is -38,000,000; the second branch
  // turns it into 2,076,600 eastward across the 180 degree meridian.
  if (dx > NV_MM_MAX_X) {
    dDx = static_cast<double>(dx) - NV_MM_CIRCUMFERENCE;  // shorter westward
  } else if (dx < -NV_MM_MAX_X) {
    dDx = NV_MM_CIRCUMFERENCE - static_cast<double>(-dx);  // shorter eastward
  }
  double dDy = static_cast<double>(pTo->y) - pFrom->y;
  // Equal y would divide by zero below, so due east, due west and coinciding points are settled
  // here. Points at x = 20,038,300 and x = -20,038,300 with equal y also count as the same point,
  // because their wrapped difference is 0.
  if (std::fabs(dDy) < kZero) {
    if (std::fabs(dDx) < kZero) {
      *pdBearing = 0.0;
      return NV_WARN_SAME_POINT;
    }
    *pdBearing = dDx > 0 ? 90.0 : 270.0;
    return NV_OK;
  }
  // The arctangent covers only -90 to 90 degrees, so the signs pick the quadrant. With dDx = 1 and
  // dDy = -1 it gives -45, and adding 180 makes 135; with dDx = -1 and dDy = 1 it gives -45, and
  // adding 360 makes 315.
  double a = std::atan(dDx / dDy);
  if (dDy < 0) {
    a += kPi;
  } else if (a < 0) {
    a += kTwoPi;
  }
  *pdBearing = nv_RoundTo360(a * kRadToDeg);
  return NV_OK;
}

U32 nv_GeoRouteAngle(const POSITION *pFrom, const POSITION *pTo, double *pdBearing) {
  POINT ptFrom{0, 0}, ptTo{0, 0};
  U32 rc = nv_DegrToMeter(pFrom, &ptFrom);
  // The second position is converted only if the first one succeeded, so the code returned belongs
  // to the first failure.
  if (rc == NV_OK) rc = nv_DegrToMeter(pTo, &ptTo);
  if (rc != NV_OK) {
    *pdBearing = 0.0;
    return rc;
  }
  return nv_RouteAngle(&ptFrom, &ptTo, pdBearing);
}

U32 nv_CalcDistance(const POSITION *pFrom, const POSITION *pTo, double dBearing,
                    double *pdDistance) {
  U32 rc = NV_OK;
  // Latitudes are tested before longitudes and the bearing last, so with several bad inputs only
  // the first kind is reported.
  if (!s_bLatOk(pFrom->lat) || !s_bLatOk(pTo->lat)) {
    rc = NV_ERR_LATITUDE;
  } else if (!s_bLonOk(pFrom->lon) || !s_bLonOk(pTo->lon)) {
    rc = NV_ERR_LONGITUDE;
  } else if (!s_bAngleOk(dBearing)) {
    rc = NV_ERR_ANGLE;
  }
  *pdDistance = rc == NV_OK ? s_dRhumbDistance(*pFrom, *pTo, dBearing) : 0.0;
  return rc;
}

// Dead reckoning by the mean latitude: the origin goes to degrees, is moved there and is projected
// back. The origin is passed by value, so pResult may point at the caller's own origin.
U32 nv_PolarToGeographic(POINT ptOrigin, double dDistance, double dBearing, POINT *pResult) {
  if (std::llabs(ptOrigin.y) > NV_MM_MAX_Y_BEARING) return NV_ERR_LATITUDE;
  if (std::llabs(ptOrigin.x) > NV_MM_MAX_X) return NV_ERR_LONGITUDE;
  if (!s_bAngleOk(dBearing)) return NV_ERR_ANGLE;
  // Written as a negated range so that a NaN distance is refused too.
  if (!(dDistance >= 0.0 && dDistance <= NV_MAX_DISTANCE_NM)) return NV_ERR_DISTANCE;

  POSITION origin{0.0, 0.0};
  U32 rc = nv_MeterToDegr(&ptOrigin, &origin);
  // The y limit tested above is one metre wider than that of nv_MeterToDegr, so y = 15,433,199 is
  // turned away only here.
  if (rc != NV_OK) return rc;

  double dBrg = nv_RoundTo360(dBearing);
  // A tiny negative bearing such as -1e-20 rounds to exactly 360.0 when nv_RoundTo360 adds a full
  // turn, and would otherwise fall outside the four quadrants.
  if (dBrg >= 360.0) dBrg = 0.0;  // a bearing of 360 is north
  int nQuadrant = static_cast<int>(std::floor(dBrg * kPerQuadrant));
  if (nQuadrant > 3) nQuadrant = 3;
  // Angle between the bearing and the east-west line, 0 to 90 degrees. Bearing 30 gives 60, whose
  // sine is the north part and whose cosine is the east part; the quadrant supplies the signs.
  double a = std::fabs(std::fabs(dBrg - 180.0) - 90.0) * kDegToRad;
  double s = std::sin(a);  // |cos bearing|
  double c = std::cos(a);  // |sin bearing|
  double dArc = dDistance * kPerMinute;

  // Sixty nautical miles make one degree of arc: 120 nm on bearing 30 is 2 degrees, of which 1.73
  // go north and 1 goes east.
  double dDeltaLat = s * dArc;
  POSITION target;
  target.lat = (nQuadrant == 0 || nQuadrant == 3) ? origin.lat + dDeltaLat : origin.lat - dDeltaLat;
  // Needs target.lat from the line above, as the departure is divided by the cosine of the mean
  // latitude. At a mean latitude of 60 one degree of departure becomes two degrees of longitude.
  double dDeltaLon = c * dArc / std::cos((origin.lat + target.lat) * kHalfDegToRad);
  target.lon = (nQuadrant <= 1) ? origin.lon + dDeltaLon : origin.lon - dDeltaLon;
  // Brings a track across the 180 degree meridian back into range, for instance 182 to -178;
  // nv_DegrToMeter would refuse 182.
  target.lon = nv_Coangle(target.lon);
  // A target beyond 80 degrees fails in this conversion, which sets the result's y to 0, whereas
  // the checks at the top leave the result alone.
  return nv_DegrToMeter(&target, pResult);
}

// -370 gives -10 from std::fmod and then 350; 725 gives 5.
double nv_RoundTo360(double dAngle) {
  double d = std::fmod(dAngle, 360.0);
  if (d < 0) d += 360.0;
  return d;
}

// 190 becomes -170 and 540 becomes 180. Both 180 and -180 are left as they are, so the same
// meridian can come out with either sign.
double nv_Coangle(double dAngle) {
  double d = std::fmod(dAngle, 360.0);
  if (d > 180.0) {
    d -= 360.0;
  } else if (d < -180.0) {
    d += 360.0;
  }
  return d;
}

U32 nv_MiddlePosition(const POSITION *pPos1, const POSITION *pPos2, POSITION *pMiddle) {
  if (!s_bLatOk(pPos1->lat) || !s_bLatOk(pPos2->lat)) return NV_ERR_LATITUDE;
  if (!s_bLonOk(pPos1->lon) || !s_bLonOk(pPos2->lon)) return NV_ERR_LONGITUDE;
  pMiddle->lat = (pPos1->lat + pPos2->lat) / 2.0;
  bool bBothPositive = pPos1->lon > 0 && pPos2->lon > 0;
  bool bNonePositive = !(pPos1->lon > 0) && !(pPos2->lon > 0);
  // A plain average is right while the short way does not cross 180: 20 and -40 give -10. For 170
  // and -150 the magnitudes add up to 320, so the other branch averages 170 and 210 to 190, which
  // becomes -170.
  if (bBothPositive || bNonePositive || std::fabs(pPos1->lon) + std::fabs(pPos2->lon) <= 180.0) {
    pMiddle->lon = (pPos1->lon + pPos2->lon) / 2.0;
  } else {
    // Opposite signs and more than half the globe apart: the short way crosses 180.
    pMiddle->lon = nv_Coangle((nv_RoundTo360(pPos1->lon) + nv_RoundTo360(pPos2->lon)) / 2.0);
  }
  return NV_OK;
}

// The midpoint is taken in degrees because Mercator y is not linear in latitude; averaging the two
// y values would give a different latitude.
U32 nv_MiddleMMPosition(const POINT *pPt1, const POINT *pPt2, POINT *pMiddle) {
  POSITION pos1{0.0, 0.0}, pos2{0.0, 0.0}, mid{0.0, 0.0};
  U32 rc = nv_MeterToDegr(pPt1, &pos1);
  if (rc == NV_OK) rc = nv_MeterToDegr(pPt2, &pos2);
  if (rc == NV_OK) rc = nv_MiddlePosition(&pos1, &pos2, &mid);
  if (rc == NV_OK) rc = nv_DegrToMeter(&mid, pMiddle);
  return rc;
}

static void s_vToDegMin(double dValue, NV_DMS *pOut) {
  double dWhole = 0.0;
  // std::modf gives both parts the sign of the value: -12.5 becomes -12 degrees and -30 minutes.
  // For -0.5 only the minutes still show the southern or western side in a numeric test.
  double dFraction = std::modf(dValue, &dWhole);
  pOut->dDegrees = dWhole;
  pOut->dMinutes = dFraction * 60.0;
  pOut->dSeconds = 0.0;
  // Minutes that come out as 60 are carried into the degrees, since nv_GeographicToMeters refuses
  // them.
  if (pOut->dMinutes >= 60.0) {
    pOut->dMinutes = 0.0;
    pOut->dDegrees += 1.0;
  } else if (pOut->dMinutes <= -60.0) {
    pOut->dMinutes = 0.0;
    pOut->dDegrees -= 1.0;
  }
}

U32 nv_MetersToGeographic(const POINT *pPoint, NV_DMS *pLat, NV_DMS *pLon) {
  POSITION pos{0.0, 0.0};
  U32 rc = nv_MeterToDegr(pPoint, &pos);
  if (rc != NV_OK) return rc;
  s_vToDegMin(pos.lat, pLat);
  s_vToDegMin(pos.lon, pLon);
  return NV_OK;
}

U32 nv_GeographicToMeters(const NV_DMS *pLat, const NV_DMS *pLon, POINT *pPoint) {
  if (!(std::fabs(pLat->dMinutes) < 60.0) || !(std::fabs(pLat->dSeconds) < 60.0)) {
    return NV_ERR_LATITUDE;
  }
  if (!(std::fabs(pLon->dMinutes) < 60.0) || !(std::fabs(pLon->dSeconds) < 60.0)) {
    return NV_ERR_LONGITUDE;
  }
  POSITION pos;
  // The parts are added with their own signs, so 12 degrees 30 minutes south must arrive as -12
  // and -30; -12 and +30 would give -11.5. The size of the degrees is checked only by
  // nv_DegrToMeter.
  pos.lat = pLat->dDegrees + pLat->dMinutes * kPerMinute + pLat->dSeconds * kPerSecond;
  pos.lon = pLon->dDegrees + pLon->dMinutes * kPerMinute + pLon->dSeconds * kPerSecond;
  return nv_DegrToMeter(&pos, pPoint);
}

S32 nv_AllAround(S32 x) {
  S64 nMagnitude = std::llabs(static_cast<S64>(x));
  if (nMagnitude >= 2LL * NV_MM_CIRCUMFERENCE) {
    nMagnitude %= NV_MM_CIRCUMFERENCE;
  } else if (nMagnitude >= NV_MM_CIRCUMFERENCE) {
    nMagnitude -= NV_MM_CIRCUMFERENCE;
  }
  // A negative x counts back from a full turn: -1 gives 40,076,599. A negative whole number of
  // turns gives 40,076,600 rather than 0, so that value can occur in the result.
  return static_cast<S32>(x >= 0 ? nMagnitude : NV_MM_CIRCUMFERENCE - nMagnitude);
}

U32 nv_CalcTimeToGo(double dDistance, double dSpeed, NV_TIME_TO_GO *pTime) {
  *pTime = NV_TIME_TO_GO{0, 0, 0};
  // The speed is tested before the distance, and by magnitude, so going astern at 5 knots counts
  // like 5 knots ahead.
  if (!(std::fabs(dSpeed) >= 0.1)) return NV_WARN_SPEED_LOW;
  if (!(dDistance >= 0.0)) return NV_ERR_DISTANCE;
  if (s_bNearZero(dDistance)) return NV_OK;

  // 100 nm at 7 knots is 14.2857 hours: 14 hours, then 17.14 minutes, then 8.57 seconds, which are
  // cut to 8.
  double dHours = dDistance / std::fabs(dSpeed);
  double dWhole = std::floor(dHours);
  double dMinutes = (dHours - dWhole) * 60.0;
  double dWholeMinutes = std::floor(dMinutes);
  int nSeconds = static_cast<int>((dMinutes - dWholeMinutes) * 60.0);
  int nMinutes = static_cast<int>(dWholeMinutes);
  if (nSeconds >= 60) {
    nSeconds = 0;
    ++nMinutes;
  }
  if (nMinutes >= 60) {
    nMinutes = 0;
    dWhole += 1.0;
  }
  // A far distance at a crawl would not fit the hours field: saturate it.
  constexpr double kMaxHours = std::numeric_limits<S32>::max();
  // The comparison is made in double before the cast, because converting a double that does not
  // fit into S32 is undefined.
  pTime->s32Hours = dWhole >= kMaxHours ? std::numeric_limits<S32>::max() : static_cast<S32>(dWhole);
  pTime->s8Minutes = static_cast<S8>(nMinutes);
  pTime->s8Seconds = static_cast<S8>(nSeconds);
  return dDistance > NV_MAX_DISTANCE_NM ? NV_WARN_DISTANCE_LONG : NV_OK;
}

U32 nv_CalcRngBrg(const POINT *pFrom, const POINT *pTo, double dVariation, double *pdRange,
                  double *pdBearing) {
  if (!s_bAngleOk(dVariation)) return NV_ERR_ANGLE;
  double dBearing = 0.0;
  U32 rcBearing = nv_RouteAngle(pFrom, pTo, &dBearing);
  // Coinciding points give a usable warning, so the work goes on with bearing 0 and a range of 0,
  // and the warning is returned at the end.
  if (!NV_bUsable(rcBearing)) return rcBearing;
  POSITION from{0.0, 0.0}, to{0.0, 0.0};
  U32 rc = nv_MeterToDegr(pFrom, &from);
  if (rc == NV_OK) rc = nv_MeterToDegr(pTo, &to);
  // The distance needs the true bearing; the variation may be taken off only afterwards, or the
  // range would be wrong.
  if (rc == NV_OK) rc = nv_CalcDistance(&from, &to, dBearing, pdRange);
  if (rc != NV_OK) return rc;
  *pdBearing = nv_RoundTo360(dBearing - dVariation);
  return rcBearing;
}

// The factor turns a natural logarithm into one of base 2, and the rounding is done on the
// exponent: 5 gives 2.32 and so 2, 6 gives 2.58 and so 3.
U32 nv_ExpOfTwo(S32 n, S32 *pnExponent) {
  *pnExponent = n < 1 ? 0 : static_cast<S32>(std::floor(0.5 + std::log(n) * 1.4426950420544162));
  return NV_OK;
}

// True heading 10 with 15 degrees of east variation gives -5 and so 355; nv_TrueHead turns 355
// back into 10.
double nv_MagHead(double dTrueHeading, double dVariation) {
  return nv_RoundTo360(dTrueHeading - dVariation);
}

double nv_TrueHead(double dMagneticHeading, double dVariation) {
  return nv_RoundTo360(dMagneticHeading + dVariation);
}

U32 nv_SessToDecm(S32 nDegrees, S32 nMinutes, S32 nSeconds, double *pdDegrees) {
  S64 d = std::llabs(static_cast<S64>(nDegrees));
  S64 m = std::llabs(static_cast<S64>(nMinutes));
  S64 s = std::llabs(static_cast<S64>(nSeconds));
  // A full 360 degrees is accepted only with zero minutes and seconds, so the magnitude never
  // exceeds one turn.
  bool bValid = d <= 360 && m <= 59 && s <= 59 && (d < 360 || (m == 0 && s == 0));
  if (!bValid) {
    *pdDegrees = 0.0;
    return NV_ERR_ANGLE;
  }
  // Magnitudes are summed first and the sign is applied to the whole, so -12 and 30 give -12.5,
  // unlike in nv_GeographicToMeters, where each part keeps its own sign.
  double dValue = static_cast<double>(d) + m * kPerMinute + s * kPerSecond;
  *pdDegrees = (nDegrees < 0 || nMinutes < 0 || nSeconds < 0) ? -dValue : dValue;
  return NV_OK;
}

// The limit of 80 degrees also keeps the index inside the 88 entries. North and south share the
// table, and halves round up: 45.5 reads entry 46, which is 0.6926.
U32 nv_DistCorrection(double dLatitude, double *pdFactor) {
  if (!s_bLatOk(dLatitude)) {
    *pdFactor = 0.0;
    return NV_ERR_LATITUDE;
  }
  *pdFactor = KlatTable[std::lround(std::fabs(dLatitude))];
  return NV_OK;
}

static double s_dScale(double dValue, S32 bFlag, double dFactor, double dInverse) {
  return dValue * (bFlag != 0 ? dFactor : dInverse);
}

// A non-zero flag turns feet into metres, zero turns metres into feet: 10 with the flag set gives
// 3.048.
double nv_FeetMeters(double dValue, S32 bFlag) {
  return s_dScale(dValue, bFlag, 0.3048000000012192, 3.280839895);
}
double nv_FathomsMeters(double dValue, S32 bFlag) {
  return s_dScale(dValue, bFlag, 1.8280867578532185, 0.54701999);
}
// Here a non-zero flag goes from kilometres to nautical miles, against the order in the name: 10
// gives about 5.4. Zero goes the other way.
double nv_NMilesKilometers(double dValue, S32 bFlag) {
  return s_dScale(dValue, bFlag, 0.5398780945933315, 1.8522700032);
}
// A non-zero flag turns statute miles into nautical miles, zero turns nautical into statute miles.
double nv_NMilesTMiles(double dValue, S32 bFlag) {
  return s_dScale(dValue, bFlag, 0.8686663045037588, 1.1511900425);
}
// A non-zero flag turns litres into US gallons, zero turns gallons into litres.
double nv_LitersGallons(double dValue, S32 bFlag) {
  return s_dScale(dValue, bFlag, 0.26420009458363386, 3.78501);
}

U32 nv_DieselConsumption(double dDistance, double dSpeed, double dRate, double *pdFuel) {
  *pdFuel = 0.0;
  if (!(dDistance >= 0.0)) return NV_ERR_DISTANCE;
  // Without speed the time, and so the fuel, is unbounded: report the warning with no
  // figure rather than an infinite or undefined one.
  if (s_bNearZero(dSpeed)) return NV_WARN_SPEED_LOW;
  // The result is rate * 0.19 * hours, rounded to the nearest whole number: rate 100 over 50 nm at
  // 10 knots gives 100 * 0.19 * 5 = 95.
  if (s_bNearZero(dRate)) return NV_ERR_RATE;
  *pdFuel = std::floor(0.5 + dRate * 0.19 * dDistance / std::fabs(dSpeed));
  return dDistance > NV_MAX_DISTANCE_NM ? NV_WARN_DISTANCE_LONG : NV_OK;
}

U32 nv_CenteredSquare(const POINT *pCentre, double dHalfSide, POINT *pLowerLeft,
                      POINT *pUpperRight) {
  if (std::llabs(pCentre->y) > NV_MM_MAX_Y_BEARING) return NV_ERR_LATITUDE;
  if (std::llabs(pCentre->x) > NV_MM_MAX_X) return NV_ERR_LONGITUDE;
  if (!(dHalfSide >= 0.0 && dHalfSide <= NV_MAX_DISTANCE_NM)) return NV_ERR_DISTANCE;
  POSITION centre{0.0, 0.0};
  U32 rc = nv_MeterToDegr(pCentre, &centre);
  if (rc != NV_OK) return rc;
  // Nautical miles to degrees: a half side of 30 nm is 0.5 degrees, used for latitude and
  // longitude alike.
  double h = dHalfSide / 60.0;
  // Each corner longitude is wrapped separately. Around a centre at 179.8 with h = 0.5 the right
  // edge becomes -179.7, so the lower-left x can be larger than the upper-right x.
  POSITION corner{centre.lat - h, nv_Coangle(centre.lon - h)};
  rc = nv_DegrToMeter(&corner, pLowerLeft);
  if (rc != NV_OK) return rc;
  corner = POSITION{centre.lat + h, nv_Coangle(centre.lon + h)};
  return nv_DegrToMeter(&corner, pUpperRight);
}

U32 nv_CalcAppWind(double dTrueWindAngle, double dTrueWindSpeed, double dHeading,
                   double dBoatSpeed, double *pdAppSpeed, double *pdAppAngle,
                   double *pdAppDirection) {
  // The angle is cut to whole degrees and then folded to the port side when above 180, so 270
  // becomes -90.
  double e = std::trunc(dTrueWindAngle);
  if (e > 180.0) e -= 360.0;
  // Without true wind the only wind felt is the boat's own, from dead ahead. This test comes
  // first, so it also covers a boat lying still in a calm.
  if (s_bNearZero(dTrueWindSpeed)) {
    *pdAppSpeed = dBoatSpeed;
    *pdAppAngle = 0.0;
    *pdAppDirection = dHeading;
    return NV_OK;
  }
  if (s_bNearZero(dBoatSpeed)) {
    *pdAppSpeed = dTrueWindSpeed;
    *pdAppAngle = e;
    *pdAppDirection = std::fmod(dHeading + 360.0 + e, 360.0);
    return NV_OK;
  }
  // u is the wind along the bow including the boat's own speed, v the part across it. Boat 6 and
  // true wind 8 at 90 degrees give u = 6, v = 8, speed 10 and an angle of 53; on heading 350 the
  // direction is 43.
  double u = dBoatSpeed + std::cos(e * kDegToRad) * dTrueWindSpeed;
  double v = std::sin(e * kDegToRad) * dTrueWindSpeed;
  *pdAppSpeed = std::sqrt(u * u + v * v);
  double dAngle = e;
  if (u > 0) {
    dAngle = std::trunc(std::atan(v / u) * kRadToDeg);
    if (dAngle <= 0 && e > 0) {
      dAngle += 180.0;
    } else if (dAngle >= 0 && e < 0) {
      dAngle -= 180.0;
    }
  }
  *pdAppAngle = dAngle;
  *pdAppDirection = std::fmod(dHeading + 360.0 + dAngle, 360.0);
  return NV_OK;
}
