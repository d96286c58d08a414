// Datum shifts for display and entry of positions: positions are kept on WGS 84, shown
// in the map datum the user chose and typed positions are shifted back before they are
// projected. Standard Molodensky transformation with the US Defense Mapping Agency's
// datum parameters, at zero height. Stateless; runs on the caller's task.
#include "nav/u_datum.h"

#include <cmath>

// Converts a latitude and longitude between WGS 84 and a local map datum by adding or subtracting
// one small computed shift. Both public functions go through s_vShift, which either copies the
// position or finds the datum's row here, has datum_Molodensky work out the shift at the input
// position and applies it with the caller's sign. Degrees go in and come out; the arithmetic
// between is in radians and metres. The tables are scanned for an identifier, so each must end
// with its terminating row, which stops the scan.
constexpr GEODETIC_DATUM GeodeticDatum[31] = {
    {DATUM_WGS_84, _WGS_84, {0, 0, 0, 0, 0}},
    {DATUM_Chatham_1971, _INTERNATIONAL, {-251, -0.14192702, 175, -38, 113}},
    {DATUM_European_1950_mean, _INTERNATIONAL, {-251, -0.14192702, -87, -98, -121}},
    {DATUM_European_1979_mean, _INTERNATIONAL, {-251, -0.14192702, -86, -98, -119}},
    {DATUM_Ireland_1965, _MODIFIED_AIRY, {796.811, 0.11960023, 506, -122, 611}},
    {DATUM_Ordnance_Survey_of_Great_Britain_36, _AIRY, {573.604, 0.11960023, 375, -111, 431}},
    {DATUM_Rome_1940, _INTERNATIONAL, {-251, -0.14192702, -225, -65, 9}},
    {DATUM_Australian_Geodetic_1966, _AUSTRALIAN_NATIONAL, {-23, -0.00081204, -133, -48, 148}},
    {DATUM_Australian_Geodetic_1984, _AUSTRALIAN_NATIONAL, {-23, -0.00081204, -134, -48, 149}},
    {DATUM_Swiss_CH_1903, _BESSEL_1841, {739.845, 0.10037483, 674, 15, 405}},
    {DATUM_Bermuda_1957, _CLARKE_1866, {-69.4, -0.37264639, -73, 213, 296}},
    {DATUM_Cape_Canaveral_Mean, _CLARKE_1866, {-69.4, -0.37264639, -2, 151, 181}},
    {DATUM_Geodetic_Datum_1949, _INTERNATIONAL, {-251, -0.14192702, 84, -22, 209}},
    {DATUM_LC_5_Astro, _CLARKE_1866, {-69.4, -0.37264639, 42, 124, 147}},
    {DATUM_North_American_1927_Alaska, _CLARKE_1866, {-69.4, -0.37264639, -5, 135, 172}},
    {DATUM_North_American_1927_Bahamas, _CLARKE_1866, {-69.4, -0.37264639, -4, 154, 178}},
    {DATUM_North_American_1927_Canada_Mean, _CLARKE_1866, {-69.4, -0.37264639, -10, 158, 187}},
    {DATUM_North_American_1927_Canal_Zone, _CLARKE_1866, {-69.4, -0.37264639, 0, 125, 201}},
    {DATUM_North_American_1927_Carribean, _CLARKE_1866, {-69.4, -0.37264639, -3, 142, 183}},
    {DATUM_North_American_1927_Central_America, _CLARKE_1866, {-69.4, -0.37264639, 0, 125, 194}},
    {DATUM_North_American_1927_Cuba, _CLARKE_1866, {-69.4, -0.37264639, -9, 152, 178}},
    {DATUM_North_American_1927_Greenland, _CLARKE_1866, {-69.4, -0.37264639, 11, 114, 195}},
    {DATUM_North_American_1927_Mean, _CLARKE_1866, {-69.4, -0.37264639, -8, 160, 176}},
    {DATUM_North_American_1927_Mexico, _CLARKE_1866, {-69.4, -0.37264639, -12, 130, 190}},
    {DATUM_North_American_1927_San_Salvador, _CLARKE_1866, {-69.4, -0.37264639, 1, 140, 165}},
    {DATUM_North_American_1983, _GRS_1980, {0, -1.6e-07, 0, 0, 0}},
    {DATUM_Old_Hawaiian_Mean, _CLARKE_1866, {-69.4, -0.37264639, 61, -285, -181}},
    {DATUM_Puerto_Rico, _CLARKE_1866, {-69.4, -0.37264639, 11, 72, -101}},
    {DATUM_South_American_1969_Mean, _SOUTH_AMERICAN_1969, {-23, -0.00081204, -57, 1, -41}},
    {DATUM_Tokyo_Mean, _BESSEL_1841, {739.845, 0.10037483, -148, 507, 685}},
    {NO_MORE_DATUMS, _WGS_84, {0, 0, 0, 0, 0}},
};

// Rows are matched by Id, not by position, so the order is free except that the
// _NO_MORE_ELLIPSOIDS row stays last: its Id, 27, ends the scan in s_GetDatumInfo.
constexpr ELLIPSOID_PARAM ellipsoid[28] = {
    {_AIRY, {6377563.396, 0.00667054, 0.0033408506414970775}},
    {_MODIFIED_AIRY, {6377340, 0.00667054, 0.0033408506381486926}},
    {_AUSTRALIAN_NATIONAL, {6378160, 0.0069454, 0.003352891869237217}},
    {_BESSEL_1841, {6377397.155, 0.006694541, 0.0033528919423094637}},
    {_BESSEL_1841_NAMBIA, {6377483.865, 0.00667437, 0.003342773182174806}},
    {_CLARKE_1866, {6378206.4, 0.00676866, 0.0033900753040885176}},
    {_CLARKE_1880, {6378249.145, 0.00680351, 0.003407561378699334}},
    {_EVEREST_INDIA_1830, {6377276.345, 0.00663785, 0.003324449296662885}},
    {_EVEREST_INDIA_1956, {6377309.613, 0.00663785, 0.003324449296662885}},
    {_EVEREST_MALAYSIA_1948, {6377304.063, 0.00663785, 0.003324449296662885}},
    {_EVEREST_MALAYSIA_1969, {6377295.664, 0.00663785, 0.003324449296662885}},
    {_EVEREST_BRUNEI, {6377298.556, 0.00663785, 0.003324449296662885}},
    {_EVEREST_PAKISTAN, {6377309.613, 0.00663785, 0.003324449296662885}},
    {_FISCHER_1960, {6378166, 0.006693422, 0.003352330058059487}},
    {_MODIFIED_FISCHER_1960, {6378155, 0.00669342, 0.003352329869259135}},
    {_FISCHER_1968, {6378150, 0.006693422, 0.003352923548041127}},
    {_GRS_1967, {6378160, 0.006694605, 0.003352923548041127}},
    {_GRS_1980, {6378137, 0.00669438, 0.003352810681182319}},
    {_HELMERT_1906, {6378200, 0.006693422, 0.003352329869259135}},
    {_HOUGH, {6378270, 0.00672267, 0.003367003367003367}},
    {_INTERNATIONAL, {6378388, 0.00672267, 0.003367003367003367}},
    {_KRASSOVSKY, {6378245, 0.006693422, 0.003352329869259135}},
    {_SOUTH_AMERICAN_1969, {6378160, 0.006694542, 0.003352891869237217}},
    {_WGS_60, {6378165, 0.006693422, 0.003352330058059487}},
    {_WGS_66, {6378145, 0.006694542, 0.0033528919423094637}},
    {_WGS_72, {6378135, 0.006694318, 0.003352779454167505}},
    {_WGS_84, {6378137, 0.00669437999013, 0.0033528106647474805}},
    {_NO_MORE_ELLIPSOIDS, {0, 0, 0}},
};

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84F = 0.00335281066474748;
// The scan runs on while a row's value is at most this, so the NO_MORE_DATUMS row with 124 stops
// it. A datum value above 123 would need both raised.
constexpr int kLastDatumValue = 123;
constexpr int kLastEllipsoidValue = 26;

// Datums that coincide with WGS 84: their positions are copied, not computed.
bool s_bPassThrough(int nDatum) {
  // Copying also skips the longitude wrap: 200 degrees stays 200 here, whereas a datum served by
  // the zero row goes through the computation and comes back as -160.
  return nDatum == 0 || nDatum == 63 || nDatum == 89 || nDatum == 111;
}

// The datum's row, or the terminating NO_MORE_DATUMS row (zero deltas) for a datum that
// has no parameters.
DATUM_INFO s_GetDatumInfo(int nDatum) {
  // For datum 2 the scan stops at the third row and gives the European 1950 deltas; for 31, which
  // has no row, it runs to NO_MORE_DATUMS and gives zeros. The terminator fails the second
  // condition, so the pointer stays inside the array.
  const GEODETIC_DATUM *pRow = GeodeticDatum;
  while (pRow->datum != nDatum && pRow->datum <= kLastDatumValue) ++pRow;
  const ELLIPSOID_PARAM *pEll = ellipsoid;
  while (pEll->Id != pRow->ellipsoid && pEll->Id <= kLastEllipsoidValue) ++pEll;
  return DATUM_INFO{pRow->deltas, pEll->spec};
}

// Standard Molodensky deltas at a position given in the local datum's terms. The local
// ellipsoid is derived from WGS 84 and the deltas.
POSITION_DELTAS datum_Molodensky(const DATUM_INFO &info, const GEODETIC_POSITION &pos) {
  const ELLIPSOID_DELTAS &d = info.deltas;
  double da = d.da;
  double df = d.df * 0.0001;
  // The deltas are WGS 84 minus local, so subtracting them gives the local ellipsoid. For the
  // International rows that is 6378137 + 251 = 6378388 m and a flattening of 0.0033528107 +
  // 0.0000141927 = 0.0033670034, as in the ellipsoid table.
  double a = kWgs84A - da;
  double f = kWgs84F - df;
  double e2 = f * (2.0 - f);
  double b = a * (1.0 - f);
  double sinPhi = std::sin(pos.lat), cosPhi = std::cos(pos.lat);
  double sinLam = std::sin(pos.lon), cosLam = std::cos(pos.lon);
  double h = pos.alt;

  double w = std::sqrt(1.0 - e2 * sinPhi * sinPhi);
  double rn = a / w;                       // prime vertical radius
  double rm = a * (1.0 - e2) / (w * w * w);  // meridian radius

  POSITION_DELTAS out;
  // The centre shift is projected on the north direction, the da and df terms correct for the
  // ellipsoid's size and shape, and the meridian radius turns metres into radians. At 0, 0 in
  // datum 2 only dz is left: -121 / 6335508 = -0.0000191 rad, about -0.00109 degrees.
  out.d_phi = (-d.dx * sinPhi * cosLam - d.dy * sinPhi * sinLam + d.dz * cosPhi +
               da * rn * e2 * sinPhi * cosPhi / a +
               df * (rm * a / b + rn * b / a) * sinPhi * cosPhi) /
              (rm + h);
  // A parallel's radius shrinks with cosPhi, so the same eastward distance is a larger longitude
  // shift at high latitudes. Size and shape do not enter, as both ellipsoids are round about the
  // polar axis.
  out.d_lambda = (-d.dx * sinLam + d.dy * cosLam) / ((rn + h) * cosPhi);
  out.dh = d.dx * cosPhi * cosLam + d.dy * cosPhi * sinLam + d.dz * sinPhi - da * a / rn +
           df * (b / a) * rn * sinPhi * sinPhi;
  return out;
}

// Shifts a position by the datum's deltas, subtracted (into the datum) or added (back).
void s_vShift(int nDatum, double dLat, double dLon, double dSign, double *pdLat, double *pdLon) {
  if (s_bPassThrough(nDatum)) {
    *pdLat = dLat;
    *pdLon = dLon;
    return;
  }
  GEODETIC_POSITION pos{dLat * kDegToRad, dLon * kDegToRad, 0.0};
  POSITION_DELTAS delta = datum_Molodensky(s_GetDatumInfo(nDatum), pos);
  double dOutLon = (pos.lon + dSign * delta.d_lambda) * kRadToDeg;
  // One turn is enough for an input within -180 to 180, since the shift is small. 180.001 becomes
  // -179.999, and the <= in the second test reports exactly -180 as 180.
  if (dOutLon > 180.0) dOutLon -= 360.0;
  if (dOutLon <= -180.0) dOutLon += 360.0;
  *pdLat = (pos.lat + dSign * delta.d_phi) * kRadToDeg;
  *pdLon = dOutLon;
}

}  // namespace

void WGS84_2_Datum(double WLatDeg, double WLonDeg, double *pdLatitude, double *pdLongitude,
                   DATUM_PLANE eDatum) {
  // The computed shift leads from the local datum to WGS 84, so this direction takes it off. Each
  // direction evaluates it at its own input, so going there and back returns very nearly, not
  // exactly, the starting position.
  s_vShift(eDatum, WLatDeg, WLonDeg, -1.0, pdLatitude, pdLongitude);
}

void Datum_2_WGS84(DATUM_PLANE eDatum, double dLatitude, double dLongitude, double *pdWLatDeg,
                   double *pdWLonDeg) {
  s_vShift(eDatum, dLatitude, dLongitude, 1.0, pdWLatDeg, pdWLonDeg);
}
