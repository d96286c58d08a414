// Map datum shifts between WGS 84 and the local datums the user can choose (setting
// 'SDTM'): the standard Molodensky transformation at zero height. Stateless; runs on the
// caller's task.
#pragma once


// Map datums. Only the first 30 have shift parameters; the others are names only and
// shift by zero. Values without a name here exist on the unit but have no parameters.
typedef enum tag_DATUM_PLANE {
  DATUM_WGS_84 = 0,
  DATUM_Chatham_1971 = 1,
  DATUM_European_1950_mean = 2,
  DATUM_European_1979_mean = 3,
  DATUM_Ireland_1965 = 4,
  DATUM_Ordnance_Survey_of_Great_Britain_36 = 5,
  DATUM_Rome_1940 = 6,
  DATUM_Australian_Geodetic_1966 = 7,
  DATUM_Australian_Geodetic_1984 = 8,
  DATUM_Swiss_CH_1903 = 9,
  DATUM_Bermuda_1957 = 10,
  DATUM_Cape_Canaveral_Mean = 11,
  DATUM_Geodetic_Datum_1949 = 12,
  DATUM_LC_5_Astro = 13,
  DATUM_North_American_1927_Alaska = 14,
  DATUM_North_American_1927_Bahamas = 15,
  DATUM_North_American_1927_Canada_Mean = 16,
  DATUM_North_American_1927_Canal_Zone = 17,
  DATUM_North_American_1927_Carribean = 18,
  DATUM_North_American_1927_Central_America = 19,
  DATUM_North_American_1927_Cuba = 20,
  DATUM_North_American_1927_Greenland = 21,
  DATUM_North_American_1927_Mean = 22,
  DATUM_North_American_1927_Mexico = 23,
  DATUM_North_American_1927_San_Salvador = 24,
  DATUM_North_American_1983 = 25,
  DATUM_Old_Hawaiian_Mean = 26,
  DATUM_Puerto_Rico = 27,
  DATUM_South_American_1969_Mean = 28,
  DATUM_Tokyo_Mean = 29,
  DATUM_Custom_Datum = 30,
  DATUM_AFG = 31,
  DATUM_Zanderij = 123,
  NO_MORE_DATUMS = 124,
} DATUM_PLANE;

// Reference ellipsoids.
typedef enum tag_ELLIPSOID {
  _AIRY = 0,
  _MODIFIED_AIRY,
  _AUSTRALIAN_NATIONAL,
  _BESSEL_1841,
  _BESSEL_1841_NAMBIA,
  _CLARKE_1866,
  _CLARKE_1880,
  _EVEREST_INDIA_1830,
  _EVEREST_INDIA_1956,
  _EVEREST_MALAYSIA_1948,
  _EVEREST_MALAYSIA_1969,
  _EVEREST_BRUNEI,
  _EVEREST_PAKISTAN,
  _FISCHER_1960,
  _MODIFIED_FISCHER_1960,
  _FISCHER_1968,
  _GRS_1967,
  _GRS_1980,
  _HELMERT_1906,
  _HOUGH,
  _INTERNATIONAL,
  _KRASSOVSKY,
  _SOUTH_AMERICAN_1969,
  _WGS_60,
  _WGS_66,
  _WGS_72,
  _WGS_84,
  _NO_MORE_ELLIPSOIDS,
} ELLIPSOID;

// WGS 84 minus local: semi-major axis (m), flattening x 1e4; shift of the local datum's
// centre to the WGS 84 centre along the earth-centred axes (m).
typedef struct tag_ELLIPSOID_DELTAS {
  double da;
  double df;
  double dx;
  double dy;
  double dz;
} ELLIPSOID_DELTAS;

typedef struct tag_ELLIPSOID_SPEC {
  double EquatorialRadius;
  double eccentricitySquared;
  double flattening;
} ELLIPSOID_SPEC;

typedef struct tag_GEODETIC_DATUM {
  DATUM_PLANE datum;
  ELLIPSOID ellipsoid;
  ELLIPSOID_DELTAS deltas;
} GEODETIC_DATUM;

typedef struct tag_ELLIPSOID_PARAM {
  ELLIPSOID Id;
  ELLIPSOID_SPEC spec;
} ELLIPSOID_PARAM;

// The parameters handed to the transformation.
typedef struct tag_DATUM_INFO {
  ELLIPSOID_DELTAS deltas;
  ELLIPSOID_SPEC spec;
} DATUM_INFO;

// Latitude and longitude in radians, height in metres.
typedef struct tag_GEODETIC_POSITION {
  double lat;
  double lon;
  double alt;
} GEODETIC_POSITION;

// Shifts in radians, radians and metres.
typedef struct tag_POSITION_DELTAS {
  double d_phi;
  double d_lambda;
  double dh;
} POSITION_DELTAS;

// The datum table (30 datums with parameters, then the NO_MORE_DATUMS row) and the
// ellipsoid table (27 ellipsoids, then _NO_MORE_ELLIPSOIDS).
extern const GEODETIC_DATUM GeodeticDatum[31];
extern const ELLIPSOID_PARAM ellipsoid[28];

// Shifts a WGS 84 position (degrees) into datum eDatum. Datums 0, 63, 89 and 111 copy the
// input unchanged; an unknown datum shifts by zero. The longitude comes back in
// (-180, 180]; the latitude is not normalised.
void WGS84_2_Datum(double WLatDeg, double WLonDeg, double *pdLatitude, double *pdLongitude,
                   DATUM_PLANE eDatum);

// The inverse: a position in datum eDatum (degrees) shifted back to WGS 84, with the
// shift evaluated at the input position (no iteration).
void Datum_2_WGS84(DATUM_PLANE eDatum, double dLatitude, double dLongitude, double *pdWLatDeg,
                   double *pdWLonDeg);
