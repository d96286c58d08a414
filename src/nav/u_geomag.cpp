// Magnetic variation for showing magnetic headings and bearings: the World Magnetic
// Model 2015 (degree and order 12) evaluated by the model's reference algorithm. Called
// by the NMEA task for each fix and by the navigation task for positions it makes; the
// work arrays live on the caller's stack, so the calls may overlap.
#include "nav/u_geomag.h"

#include <cmath>

#include "../../data/wmm2015.h"

namespace {

constexpr int kMaxOrder = 12;
constexpr int kSize = kMaxOrder + 1;

// WGS 84 semi-axes in kilometres: squared, and to the fourth power.
constexpr double kA2 = 40680631.59076899;
constexpr double kB2 = 40408299.98408706;
constexpr double kC2 = 272331.6066819355;  // a^2 - b^2
constexpr double kA4 = 1654913786623872.2;
constexpr double kC4 = 22083079019902.25;  // a^4 - b^4
constexpr double kRefRadius = 6371.2;      // geomagnetic reference radius, km
constexpr double kDegToRad = 0.017453292519944444;
constexpr double kRadToDeg = 57.29577951307855;
constexpr double kYearsPerSecond = 3.168876464081849e-08;
constexpr double kYearsToEpoch = 45.0;  // 1970.0 to 2015.0

// Recursion factors of the Schmidt functions, k[m][n] = ((n-1)^2 - m^2) / ((2n-1)(2n-3)).
struct RecursionTable {
  double k[kSize][kSize]{};
};

constexpr RecursionTable s_MakeRecursion() {
  RecursionTable t;
  for (int n = 1; n <= kMaxOrder; ++n) {
    for (int m = 0; m <= n; ++m) {
      t.k[m][n] = static_cast<double>((n - 1) * (n - 1) - m * m) /
                  static_cast<double>((2 * n - 1) * (2 * n - 3));
    }
  }
  t.k[1][1] = 0.0;
  return t;
}

constexpr RecursionTable s_Recursion = s_MakeRecursion();

// Years since the epoch, held inside the model's five years of validity.
double s_dYears(U32 u32Time) {
  double dt = u32Time * kYearsPerSecond - kYearsToEpoch;
  if (dt > 5.0) dt = 5.0;
  if (dt < 0.0) dt = 0.0;
  return dt;
}

// The field components of the spherical harmonic synthesis.
struct Field {
  double br = 0.0;  // radial
  double bt = 0.0;  // theta (southward)
  double bp = 0.0;  // phi (eastward)
};

}  // namespace

double dMagneticVariation(double dAlt, double dLat, double dLon, U32 u32Time) {
  const auto &k = s_Recursion.k;
  const double dt = s_dYears(u32Time);

  // Work arrays of one evaluation.
  double p[kSize][kSize] = {};   // Schmidt functions, [m][n]
  double dp[kSize][kSize] = {};  // their derivatives
  double sp[kSize] = {};         // sin(m * lon)
  double cp[kSize] = {};         // cos(m * lon)
  double pp[kSize] = {};         // Schmidt functions for m = 1 at the geographic poles
  p[0][0] = 1.0;
  cp[0] = 1.0;
  pp[0] = 1.0;

  const double rlon = dLon * kDegToRad;
  const double rlat = dLat * kDegToRad;
  const double srlon = std::sin(rlon), crlon = std::cos(rlon);
  const double srlat = std::sin(rlat), crlat = std::cos(rlat);
  const double srlat2 = srlat * srlat, crlat2 = crlat * crlat;
  sp[1] = srlon;
  cp[1] = crlon;
  for (int m = 2; m <= kMaxOrder; ++m) {
    sp[m] = sp[1] * cp[m - 1] + cp[1] * sp[m - 1];
    cp[m] = cp[1] * cp[m - 1] - sp[1] * sp[m - 1];
  }

  // Geodetic to spherical coordinates.
  const double q = std::sqrt(kA2 - kC2 * srlat2);
  const double q1 = dAlt * q;
  const double q2 = ((q1 + kA2) / (q1 + kB2)) * ((q1 + kA2) / (q1 + kB2));
  const double ct = srlat / std::sqrt(q2 * crlat2 + srlat2);
  const double st = std::sqrt(1.0 - ct * ct);
  const double r = std::sqrt(dAlt * dAlt + 2.0 * q1 + (kA4 - kC4 * srlat2) / (q * q));
  const double d = std::sqrt(kA2 * crlat2 + kB2 * srlat2);
  const double ca = (dAlt + d) / r;
  const double sa = kC2 * crlat * srlat / (r * d);

  const double aor = kRefRadius / r;
  double ar = aor * aor;
  Field f;
  double bpp = 0.0;
  for (int n = 1; n <= kMaxOrder; ++n) {
    ar *= aor;  // (a/r)^(n+2)
    for (int m = 0; m <= n; ++m) {
      // Schmidt functions and derivatives by recursion.
      if (n == m) {
        p[m][n] = st * p[m - 1][n - 1];
        dp[m][n] = st * dp[m - 1][n - 1] + ct * p[m - 1][n - 1];
      } else if (n == 1 && m == 0) {
        p[m][n] = ct * p[m][n - 1];
        dp[m][n] = ct * dp[m][n - 1] - st * p[m][n - 1];
      } else {
        if (m > n - 2) {
          p[m][n - 2] = 0.0;
          dp[m][n - 2] = 0.0;
        }
        p[m][n] = ct * p[m][n - 1] - k[m][n] * p[m][n - 2];
        dp[m][n] = ct * dp[m][n - 1] - st * p[m][n - 1] - k[m][n] * dp[m][n - 2];
      }

      // Time-adjusted coefficients: g at [m][n], h at [n][m-1].
      const double g = wmm2015::c[m][n] + dt * wmm2015::cd[m][n];
      const double h = m == 0 ? 0.0 : wmm2015::c[n][m - 1] + dt * wmm2015::cd[n][m - 1];

      const double par = ar * p[m][n];
      const double temp1 = g * cp[m] + h * sp[m];
      const double temp2 = g * sp[m] - h * cp[m];
      f.bt -= ar * temp1 * dp[m][n];
      f.bp += m * temp2 * par;
      f.br += (n + 1) * temp1 * par;

      // At a geographic pole the eastward component needs its own recursion.
      if (st == 0.0 && m == 1) {
        pp[n] = n == 1 ? pp[n - 1] : ct * pp[n - 1] - k[m][n] * pp[n - 2];
        bpp += m * temp2 * ar * pp[n];
      }
    }
  }
  f.bp = st == 0.0 ? bpp : f.bp / st;

  // Rotate back to geodetic axes: north and east components.
  const double bx = -f.bt * ca - f.br * sa;
  const double by = f.bp;
  return std::atan2(by, bx) * kRadToDeg;
}
