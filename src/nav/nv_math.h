// Navigation math on the Mercator-metre sphere: degrees <-> Mercator metres, rhumb-line
// bearing and distance, the point at a bearing and distance, and small helpers that
// share the same result codes. Every function is stateless and may run on any task.
#pragma once

#include "system/types.h"

// A latitude and longitude in degrees, north and east positive.
typedef struct tag_POSITION {
  double lat;
  double lon;
} POSITION;

// Result codes. A code with any of the top four bits set is usable (success or warning);
// any other value is an error.
inline constexpr U32 NV_OK = 0x80000000u;
inline constexpr U32 NV_WARN_SPEED_LOW = 0x10002001u;
inline constexpr U32 NV_WARN_DISTANCE_LONG = 0x10002002u;
inline constexpr U32 NV_WARN_SAME_POINT = 0x10002007u;
inline constexpr U32 NV_ERR_LATITUDE = 0x2001u;
inline constexpr U32 NV_ERR_LONGITUDE = 0x2002u;
inline constexpr U32 NV_ERR_POSITION = 0x2003u;
inline constexpr U32 NV_ERR_DISTANCE = 0x2004u;
inline constexpr U32 NV_ERR_ANGLE = 0x2005u;
inline constexpr U32 NV_ERR_RATE = 0x2006u;

// TRUE when a result code means the outputs may be used.
inline constexpr bool NV_bUsable(U32 u32Code) { return (u32Code & 0xF0000000u) != 0; }

// Limits of the projection, Mercator metres. x wraps at NV_MM_CIRCUMFERENCE.
inline constexpr S32 NV_MM_MAX_X = 20038300;
inline constexpr S32 NV_MM_CIRCUMFERENCE = 40076600;
inline constexpr S32 NV_MM_MAX_Y = 15433198;        // latitude 79.9 degrees
inline constexpr S32 NV_MM_MAX_Y_BEARING = 15433199;  // limit of the bearing and polar operations
// Longest distance (nautical miles) that the distance operations accept without a warning.
inline constexpr double NV_MAX_DISTANCE_NM = 21600.0;

// Degrees to Mercator metres. |lat| > 80: y = 0, x untouched, NV_ERR_LATITUDE.
// |lon| > 180: y written, x = 0, NV_ERR_LONGITUDE. x is clamped to +-20,038,300.
U32 nv_DegrToMeter(const POSITION *pPos, POINT *pPoint);

// Mercator metres to degrees. |y| > 15,433,198: lat = 0, lon untouched, NV_ERR_LATITUDE.
// |x| > 20,038,300: lat written, lon = 0, NV_ERR_LONGITUDE.
U32 nv_MeterToDegr(const POINT *pPoint, POSITION *pPos);

// Rhumb-line bearing (degrees from true north, [0, 360)) from ptFrom to ptTo on the
// Mercator plane, the short way round the globe. Equal points: 0 and NV_WARN_SAME_POINT;
// a point out of range: 0 and NV_ERR_POSITION.
U32 nv_RouteAngle(const POINT *pFrom, const POINT *pTo, double *pdBearing);

// nv_RouteAngle of two positions given in degrees; on a conversion error the bearing is 0
// and that error is returned.
U32 nv_GeoRouteAngle(const POSITION *pFrom, const POSITION *pTo, double *pdBearing);

// Rhumb-line distance in nautical miles along dBearing (as nv_RouteAngle gave it).
// Within 5 degrees of east or west the departure form is used. Errors leave distance 0.
U32 nv_CalcDistance(const POSITION *pFrom, const POSITION *pTo, double dBearing,
                    double *pdDistance);

// The point dDistance nautical miles from ptOrigin along dBearing (dead reckoning).
// Range errors (origin, bearing beyond +-360, distance outside 0..21,600) leave the
// result unwritten.
U32 nv_PolarToGeographic(POINT ptOrigin, double dDistance, double dBearing, POINT *pResult);

// Angle into [0, 360): fmod by 360, plus 360 when negative.
double nv_RoundTo360(double dAngle);

// Angle into [-180, 180]: fmod by 360, then minus 360 above 180, plus 360 below -180.
double nv_Coangle(double dAngle);

// Midpoint of two positions, the short way across the +-180 meridian.
U32 nv_MiddlePosition(const POSITION *pPos1, const POSITION *pPos2, POSITION *pMiddle);

// Midpoint of two Mercator-metre points (through degrees); the first error stops it.
U32 nv_MiddleMMPosition(const POINT *pPt1, const POINT *pPt2, POINT *pMiddle);

// An angle as degrees, minutes and seconds (each signed as the caller gives it).
typedef struct tag_NV_DMS {
  double dDegrees;
  double dMinutes;
  double dSeconds;
} NV_DMS;

// A Mercator-metre point as whole degrees and decimal minutes (seconds 0) per coordinate.
// A conversion error is returned and leaves the outputs unwritten.
U32 nv_MetersToGeographic(const POINT *pPoint, NV_DMS *pLat, NV_DMS *pLon);

// Degrees, minutes and seconds to Mercator metres. |minutes| or |seconds| >= 60:
// NV_ERR_LATITUDE for the latitude, NV_ERR_LONGITUDE for the longitude.
U32 nv_GeographicToMeters(const NV_DMS *pLat, const NV_DMS *pLon, POINT *pPoint);

// x modulo 40,076,600 as the Mercator x helpers use it (a negative x gives
// 40,076,600 minus its reduced magnitude).
S32 nv_AllAround(S32 x);

// Time to go as hours, minutes and seconds.
typedef struct tag_NV_TIME_TO_GO {
  S32 s32Hours;
  S8 s8Minutes;
  S8 s8Seconds;
} NV_TIME_TO_GO;

// Time to cover dDistance nautical miles at dSpeed knots. The output is cleared first;
// |speed| < 0.1: NV_WARN_SPEED_LOW; negative distance: NV_ERR_DISTANCE; beyond 21,600 nm
// the time is computed and NV_WARN_DISTANCE_LONG returned. Hours saturate at S32 maximum.
U32 nv_CalcTimeToGo(double dDistance, double dSpeed, NV_TIME_TO_GO *pTime);

// Range (nautical miles) and bearing from ptFrom to ptTo, the bearing less dVariation
// and brought into [0, 360). |variation| > 360: NV_ERR_ANGLE.
U32 nv_CalcRngBrg(const POINT *pFrom, const POINT *pTo, double dVariation, double *pdRange,
                  double *pdBearing);

// Nearest power-of-two exponent of n (0 for n < 1); always NV_OK.
U32 nv_ExpOfTwo(S32 n, S32 *pnExponent);

// Magnetic heading from a true heading and the variation (east positive), in [0, 360).
double nv_MagHead(double dTrueHeading, double dVariation);

// True heading from a magnetic heading and the variation (east positive), in [0, 360).
double nv_TrueHead(double dMagneticHeading, double dVariation);

// Degrees, minutes and seconds to decimal degrees (negative when any part is negative).
// Out of range: 0.0 and NV_ERR_ANGLE.
U32 nv_SessToDecm(S32 nDegrees, S32 nMinutes, S32 nSeconds, double *pdDegrees);

// Distance-correction factor for a latitude (KlatTable at the nearest whole degree).
// |lat| > 80: 0 and NV_ERR_LATITUDE.
U32 nv_DistCorrection(double dLatitude, double *pdFactor);

// Unit conversions: multiply by the first factor when bFlag is non-zero, else the second.
double nv_FeetMeters(double dValue, S32 bFlag);
double nv_FathomsMeters(double dValue, S32 bFlag);
double nv_NMilesKilometers(double dValue, S32 bFlag);
double nv_NMilesTMiles(double dValue, S32 bFlag);
double nv_LitersGallons(double dValue, S32 bFlag);

// Fuel used over dDistance nautical miles at dSpeed with dRate per hour, rounded to a
// whole unit. Negative distance: 0 and NV_ERR_DISTANCE; speed ~0: 0 and
// NV_WARN_SPEED_LOW; rate ~0: 0 and NV_ERR_RATE; beyond 21,600 nm: NV_WARN_DISTANCE_LONG.
U32 nv_DieselConsumption(double dDistance, double dSpeed, double dRate, double *pdFuel);

// Corners of a square centred on ptCentre with half side dHalfSide nautical miles (the
// longitude offset is not scaled by latitude). The upper-right corner is written only
// when the lower-left one converted with exactly NV_OK.
U32 nv_CenteredSquare(const POINT *pCentre, double dHalfSide, POINT *pLowerLeft,
                      POINT *pUpperRight);

// Apparent wind from the true wind angle off the bow, the true wind speed, the heading
// and the boat speed. Always NV_OK.
U32 nv_CalcAppWind(double dTrueWindAngle, double dTrueWindSpeed, double dHeading,
                   double dBoatSpeed, double *pdAppSpeed, double *pdAppAngle,
                   double *pdAppDirection);
