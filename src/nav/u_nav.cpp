// Integer geometry for the chart and highway panes: whole-degree sine and cosine from a
// table, rotation and scaling of Mercator-metre offsets into pixels, the perspective of
// the highway view, segment clipping and the Mercator scale lookup. Runs on the view
// task for every drawn vertex, so its projections use integers only and nothing allocates
// (the bound of how near a point falls to a projected one, taken once per drawn point, is
// worked out in floating point).
#include "nav/u_nav.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>

namespace {

// round(sin(i degrees) * 65,536) for i = 0..90.
constexpr S32 anSinTable[91] = {
    0,     1144,  2287,  3430,  4572,  5712,  6850,  7987,  9121,  10252, 11380, 12505, 13626,
    14742, 15855, 16962, 18064, 19161, 20252, 21336, 22415, 23486, 24550, 25607, 26656, 27697,
    28729, 29753, 30767, 31772, 32768, 33754, 34729, 35693, 36647, 37590, 38521, 39441, 40348,
    41243, 42126, 42995, 43852, 44695, 45525, 46341, 47143, 47930, 48703, 49461, 50203, 50931,
    51643, 52339, 53020, 53684, 54332, 54963, 55578, 56175, 56756, 57319, 57865, 58393, 58903,
    59396, 59870, 60326, 60764, 61183, 61584, 61966, 62328, 62672, 62997, 63303, 63589, 63856,
    64104, 64332, 64540, 64729, 64898, 65048, 65177, 65287, 65376, 65446, 65496, 65526, 65536,
};

// Local Mercator scale x 1024 per band of 65,536 m of northing (about 1019 to 1026 times
// the secant of the band's latitude). Entry 235 holds the limit of valid positions.
constexpr U16 au16ScalingMMPerKm[256] = {
    1019, 1019, 1019, 1019, 1019, 1020, 1021, 1021, 1022, 1023, 1024, 1025, 1027, 1028, 1030,
    1031, 1033, 1035, 1037, 1039, 1041, 1043, 1046, 1048, 1051, 1054, 1057, 1060, 1063, 1066,
    1069, 1073, 1076, 1080, 1084, 1087, 1091, 1096, 1100, 1104, 1109, 1113, 1118, 1123, 1128,
    1133, 1138, 1143, 1149, 1154, 1160, 1166, 1172, 1178, 1184, 1190, 1197, 1203, 1210, 1217,
    1224, 1231, 1238, 1246, 1253, 1261, 1268, 1276, 1284, 1292, 1301, 1309, 1318, 1327, 1335,
    1344, 1354, 1363, 1372, 1382, 1392, 1402, 1412, 1422, 1432, 1443, 1453, 1464, 1475, 1486,
    1497, 1509, 1520, 1532, 1544, 1556, 1568, 1581, 1593, 1606, 1619, 1632, 1645, 1659, 1672,
    1686, 1700, 1714, 1728, 1743, 1758, 1773, 1788, 1803, 1818, 1834, 1850, 1866, 1882, 1898,
    1915, 1932, 1949, 1966, 1984, 2001, 2019, 2037, 2055, 2074, 2093, 2112, 2131, 2150, 2170,
    2190, 2210, 2230, 2251, 2272, 2293, 2314, 2336, 2357, 2379, 2402, 2424, 2447, 2470, 2493,
    2517, 2541, 2565, 2589, 2614, 2639, 2664, 2689, 2715, 2741, 2768, 2794, 2821, 2848, 2876,
    2904, 2932, 2960, 2989, 3018, 3047, 3077, 3107, 3137, 3168, 3199, 3231, 3262, 3294, 3327,
    3359, 3393, 3426, 3460, 3494, 3529, 3564, 3599, 3635, 3671, 3707, 3744, 3781, 3819, 3857,
    3895, 3934, 3974, 4013, 4053, 4094, 4135, 4176, 4218, 4261, 4303, 4347, 4390, 4434, 4479,
    4524, 4570, 4616, 4662, 4709, 4757, 4805, 4853, 4902, 4952, 5002, 5053, 5104, 5156, 5208,
    5261, 5314, 5368, 5422, 5477, 5533, 5589, 5646, 5703, 5761, 5820, 5879, 5939, 5999, 6060,
    6122, 6184, 6247, 6311, 6375, 6440, 6506, 6572, 6640, 6707, 6776, 6845, 6915, 6985, 7057,
    7129,
};

constexpr S64 kS32Max = std::numeric_limits<S32>::max();
constexpr S64 kS32Min = std::numeric_limits<S32>::min();

S32 s_nSaturate32(S64 v) { return static_cast<S32>(v > kS32Max ? kS32Max : v < kS32Min ? kS32Min : v); }

S32 s_nSaturate32(double v) {
  if (!(v < static_cast<double>(kS32Max))) return static_cast<S32>(kS32Max);
  if (!(v > static_cast<double>(kS32Min))) return static_cast<S32>(kS32Min);
  return static_cast<S32>(v);
}

S64 s_nAbs(S64 v) { return v < 0 ? -v : v; }

int s_nBitLength(S64 v) { return static_cast<int>(std::bit_width(static_cast<U64>(s_nAbs(v)))); }

S32 s_nSin(S64 nAngle) {
  bool bNegate = nAngle < 0;
  S64 a = s_nAbs(nAngle);
  if (a >= 360) a = a < 720 ? a - 360 : a % 360;
  if (a > 180) {
    a -= 180;
    bNegate = !bNegate;
  }
  if (a > 90) a = 180 - a;
  return bNegate ? -anSinTable[a] : anSinTable[a];
}

// A 64-bit point for the intermediate steps of the projections.
struct Point64 {
  S64 x;
  S64 y;
};

Point64 s_Rotate(const GP_ROTCONTEXT &rot, Point64 p) {
  U_NAV_vTurn(&rot, &p.x, &p.y);
  return p;
}

// (v * scale + 2^19) >> 20 with the product saturated instead of overflowing: pixels of
// points far off the pane then land far off the pane rather than wrapping onto it.
S64 s_nScale(S64 v, S64 nScale) {
  S64 product = 0;
  if (__builtin_mul_overflow(v, nScale, &product)) {
    product = (v < 0) != (nScale < 0) ? std::numeric_limits<S64>::min() / 2
                                       : std::numeric_limits<S64>::max() / 2;
  }
  return (product + 0x80000) >> 20;
}

// Integer division rounding half away from zero: h = D/2 added with the numerator's sign.
S64 s_nDivRound(S64 num, S64 den) {
  S64 h = den / 2;
  return (num + (num < 0 ? -h : h)) / den;
}

// v / 2^s rounded to nearest (halves away from zero).
S64 s_nShiftRound(S64 v, int s) {
  S64 m = (s_nAbs(v) + (S64{1} << (s - 1))) >> s;
  return v < 0 ? -m : m;
}

S64 s_nClamp(S64 v, S64 lo, S64 hi) { return v < lo ? lo : v > hi ? hi : v; }

// Fraction (2.30) along an axis at which the segment reaches nLimit: -1 when the limit
// lies behind the start, 0x40000001 when beyond the end.
S64 s_nBoxFraction(S64 nStart, S64 nEnd, S64 nLimit, bool bZeroReached) {
  bool bUp = nEnd > nStart;
  S64 nLength = bUp ? nEnd - nStart : nStart - nEnd;
  S64 n = bUp ? nLimit - nStart : nStart - nLimit;
  if (n < 0 || (n == 0 && !bZeroReached)) return -1;
  if (n > nLength) return 0x40000001;
  return (n << 30) / nLength;
}

void s_vBoxAxis(S64 nStart, S64 nEnd, S64 nLower, S64 nUpper, bool bZeroReached, S64 *pEnter,
                S64 *pExit) {
  if (nStart == nEnd) return;
  S64 fLower = s_nBoxFraction(nStart, nEnd, nLower, bZeroReached);
  S64 fUpper = s_nBoxFraction(nStart, nEnd, nUpper, bZeroReached);
  S64 fIn = nEnd > nStart ? fLower : fUpper;
  S64 fOut = nEnd > nStart ? fUpper : fLower;
  if (fIn > *pEnter) *pEnter = fIn;
  if (fOut < *pExit) *pExit = fOut;
}

}  // namespace

S32 U_NAV_nIntLog2(S32 nVal) {
  U32 u = nVal < 0 ? 0u - static_cast<U32>(nVal) : static_cast<U32>(nVal);
  return u <= 1 ? 0 : static_cast<S32>(std::bit_width(u)) - 1;
}

S32 U_NAV_nIntSin(S32 nAngle) { return s_nSin(nAngle); }

S32 U_NAV_nIntCos(S32 nAngle) { return s_nSin(static_cast<S64>(nAngle) + 90); }

void U_NAV_vRotatePoint(const GP_ROTCONTEXT *pRot, const POINT *pBefore, POINT *pAfter) {
  Point64 p = s_Rotate(*pRot, Point64{pBefore->x, pBefore->y});
  pAfter->x = s_nSaturate32(p.x);
  pAfter->y = s_nSaturate32(p.y);
}

namespace {

inline void s_vToPixel(POINT *pPoint, const GP_ROTCONTEXT *pRot, const POINT *pCenterOffset, S32 nPixelsPerMMM) {
  Point64 p{pPoint->x, pPoint->y};
  S64 nScale = nPixelsPerMMM;
  // A large scale loses its low bits instead of overflowing the product.
  if (nScale > 0x10000) {
    p.x *= 16;
    p.y *= 16;
    nScale >>= 4;
  }
  // North up (a turn of 0) leaves the point as it is.
  if (pRot != nullptr && (pRot->IntSinAngle != 0 || pRot->IntCosAngle != 1024)) p = s_Rotate(*pRot, p);
  // Written as one word: a caller that reads the point back whole takes it from that store.
  const U64 x = static_cast<U32>(s_nSaturate32(s_nScale(p.x, nScale) + pCenterOffset->x));
  const U64 y = static_cast<U32>(s_nSaturate32(s_nScale(p.y, nScale) + pCenterOffset->y));
  const U64 u64Point = std::endian::native == std::endian::little ? (y << 32 | x) : (x << 32 | y);
  static_assert(sizeof(POINT) == sizeof u64Point);
  std::memcpy(pPoint, &u64Point, sizeof u64Point);
}

}  // namespace

void U_NAV_vConvertMMToPixel(POINT *pPoint, const GP_ROTCONTEXT *pRot, const POINT *pCenterOffset,
                             S32 nPixelsPerMMM) {
  s_vToPixel(pPoint, pRot, pCenterOffset, nPixelsPerMMM);
}

void U_NAV_vConvertMMToPixels(POINT *pPoints, size_t n, const GP_ROTCONTEXT *pRot, const POINT *pCenterOffset,
                              S32 nPixelsPerMMM) {
  for (size_t i = 0; i < n; ++i) s_vToPixel(&pPoints[i], pRot, pCenterOffset, nPixelsPerMMM);
}

void U_NAV_vConvertMMToPixelNoRotation(POINT *pPoint, const POINT *pCenterOffset, S32 nPixelsPerMMM) {
  U_NAV_vConvertMMToPixel(pPoint, nullptr, pCenterOffset, nPixelsPerMMM);
}

void U_NAV_vConvertMMToHighwayViewPixel(POINT *pPoint, S32 nAltitude, const GP_ROTCONTEXT *pRot,
                                        const POINT *pCenterOffset, S32 nPixelsPerMMM,
                                        S32 nEyeOffsetMM) {
  Point64 p{pPoint->x, pPoint->y};
  S64 a = nAltitude, e = nEyeOffsetMM, nScale = nPixelsPerMMM;
  if (nScale > 0x40000) {
    p.x *= 16;
    p.y *= 16;
    a *= 16;
    e *= 16;
    nScale >>= 4;
  }
  if (pRot != nullptr) p = s_Rotate(*pRot, p);
  if (p.y <= -e) {  // at or behind the eye: nothing sensible to project
    *pPoint = POINT{0, 0};
    return;
  }
  S64 d = e + p.y;
  S64 x = s_nDivRound(e * p.x, d);
  S64 y = s_nDivRound(e * (a - e / 2), d);
  pPoint->x = s_nSaturate32(pCenterOffset->x + s_nScale(x, nScale));
  pPoint->y = s_nSaturate32(pCenterOffset->y + s_nScale(y, nScale));
}

namespace {

// floor(a / b) and ceil(a / b) for b > 0.
S64 s_nFloorDiv(S64 a, S64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
S64 s_nCeilDiv(S64 a, S64 b) { return a >= 0 ? (a + b - 1) / b : -(-a / b); }

// The smallest numerator n for which s_nDivRound(n, d) >= q (d > 0), as a linear form of
// d: for q >= 1 the quotient rounds up from n + d/2 >= q d, for q <= 0 down from
// -n + d/2 < (1 - q) d.
U_NAV_HIGHWAY_BOUND s_LeastNumerator(S64 q) {
  return q >= 1 ? U_NAV_HIGHWAY_BOUND{q, -1, 0} : U_NAV_HIGHWAY_BOUND{q - 1, 1, 1};
}

struct DepthRange {
  S64 nLow, nHigh;  // empty when nLow > nHigh
};

// The depths d in [1, nDepthMax] at which the numerator n is at least the bound (bAtLeast) or
// below it. The bound a d + h (d >> 1) + k (h = -1 for a >= 1, +1 for a <= -1) steps by a
// and a + h, both of a's sign, so it is monotone in d and the depths form a range ending at
// 1 or at nDepthMax. Its other end lies within a step of where 2 n crosses the line
// (2 a + h) d + 2 k (the bound is within a half of half that line): taken from there and
// settled by the bound itself.
DepthRange s_depthRange(const U_NAV_HIGHWAY_BOUND &b, S64 n, bool bAtLeast, S64 nDepthMax) {
  auto holds = [&](S64 d) { return bAtLeast ? n >= U_NAV_nHighwayBound(&b, d) : n < U_NAV_nHighwayBound(&b, d); };
  const bool bFirst = holds(1), bLast = holds(nDepthMax);
  if (bFirst && bLast) return DepthRange{1, nDepthMax};
  if (!bFirst && !bLast) return DepthRange{1, 0};
  const S64 nSlope = 2 * b.nPerDepth + b.nPerHalfDepth;  // odd, never 0
  S64 d = std::clamp<S64>((2 * n - 2 * b.nConstant) / nSlope, 1, nDepthMax);
  if (bFirst) {  // [1, d]: the last depth that holds
    while (d > 1 && !holds(d)) --d;
    while (d < nDepthMax && holds(d + 1)) ++d;
    return DepthRange{1, d};
  }
  while (d < nDepthMax && !holds(d)) ++d;  // [d, nDepthMax]: the first depth that holds
  while (d > 1 && holds(d - 1)) --d;
  return DepthRange{d, nDepthMax};
}

// The projection's units, as U_NAV_vConvertMMToHighwayViewPixel takes them, for a window
// about pixel coordinate nPixel; FALSE where none is made: the pixel and the centre must lie
// far from the 32-bit bounds, so that no saturated pixel falls in the window.
struct HighwayUnits {
  bool bLarge;
  S64 nScale, e;
};
bool s_bHighwayUnits(HighwayUnits *pUnits, S64 nPixel, S32 nReach, const POINT *pCenterOffset, S32 nPixelsPerMMM,
                     S32 nEyeOffsetMM) {
  constexpr S64 kFar = S64{1} << 30;
  if (nPixelsPerMMM <= 0 || nEyeOffsetMM <= 0 || nReach < 0 || pCenterOffset == nullptr || std::abs(nPixel) >= kFar ||
      std::abs(S64{pCenterOffset->x}) >= kFar || std::abs(S64{pCenterOffset->y}) >= kFar)
    return false;
  pUnits->bLarge = nPixelsPerMMM > 0x40000;
  pUnits->nScale = pUnits->bLarge ? nPixelsPerMMM >> 4 : nPixelsPerMMM;
  pUnits->e = pUnits->bLarge ? S64{nEyeOffsetMM} * 16 : nEyeOffsetMM;
  return pUnits->e <= (S64{1} << 31);  // the y division's numerator, e e / 2, stays within 64 bits
}

// The quotients whose pixels reach t - nReach and pass t + nReach: the pixel is centre +
// (q scale + 2^19) >> 20 for the quotient q, which rises with q: it is at least t from
// q >= ceil((t 2^20 - 2^19) / scale) on, and at most t up to
// q <= floor(((t + 1) 2^20 - 2^19 - 1) / scale).
void s_vQuotientBounds(S64 nScale, S64 t, S32 nReach, S64 *pLow, S64 *pPast) {
  *pLow = s_nCeilDiv((t - nReach) * 1048576 - 524288, nScale);
  *pPast = s_nFloorDiv((t + nReach + 1) * 1048576 - 524288 - 1, nScale) + 1;
}

int s_nBoundBits(S64 a, S64 b) { return s_nBitLength(std::max({S64{1}, s_nAbs(a) + 1, s_nAbs(b) + 1})); }

}  // namespace

void U_NAV_vHighwayRow(U_NAV_HIGHWAY_ROW *pRow, S32 nPixelY, S32 nReach, const POINT *pCenterOffset,
                       S32 nPixelsPerMMM, S32 nEyeOffsetMM) {
  *pRow = U_NAV_HIGHWAY_ROW{};
  HighwayUnits u{};
  if (!s_bHighwayUnits(&u, nPixelY, nReach, pCenterOffset, nPixelsPerMMM, nEyeOffsetMM)) return;
  S64 qLow = 0, qPast = 0;
  s_vQuotientBounds(u.nScale, S64{nPixelY} - pCenterOffset->y, nReach, &qLow, &qPast);
  const int nBits = s_nBoundBits(qLow, qPast);
  if (nBits > 56) return;  // a scale of a few pixels per 2^20 metres, far off any pane
  // The depths up to the row's own limit. A window whose x bounds need more bits lowers the
  // limit; the range's depths below it are those the window would find itself, as the depths
  // whose quotients fall in the row form one range whatever the limit.
  const S64 nDepthMax = S64{1} << (61 - nBits);  // times the largest bound stays below 2^61
  const S64 nY = u.e * (0 - u.e / 2);
  const DepthRange from = s_depthRange(s_LeastNumerator(qLow), nY, true, nDepthMax);
  const DepthRange below = s_depthRange(s_LeastNumerator(qPast), nY, false, nDepthMax);
  pRow->nBits = nBits;
  pRow->nDepthLow = std::max(from.nLow, below.nLow);
  pRow->nDepthHigh = std::min(from.nHigh, below.nHigh);
  pRow->bValid = TRUE;
}

void U_NAV_vHighwayWindowInRow(U_NAV_HIGHWAY_WINDOW *pWindow, const U_NAV_HIGHWAY_ROW *pRow, S32 nPixelX,
                               S32 nReach, const POINT *pCenterOffset, S32 nPixelsPerMMM, S32 nEyeOffsetMM) {
  *pWindow = U_NAV_HIGHWAY_WINDOW{};
  HighwayUnits u{};
  if (pRow == nullptr || !pRow->bValid ||
      !s_bHighwayUnits(&u, nPixelX, nReach, pCenterOffset, nPixelsPerMMM, nEyeOffsetMM))
    return;
  S64 qLow = 0, qPast = 0;
  s_vQuotientBounds(u.nScale, S64{nPixelX} - pCenterOffset->x, nReach, &qLow, &qPast);
  const int nBits = std::max(pRow->nBits, s_nBoundBits(qLow, qPast));
  if (nBits > 56) return;
  pWindow->nUnit = u.bLarge ? 16 : 1;
  pWindow->nEye = u.e;
  pWindow->aBoundX[0] = s_LeastNumerator(qLow);
  pWindow->aBoundX[1] = s_LeastNumerator(qPast);
  // Within the depth limit of the longest bound, the x bounds are computed without overflow.
  pWindow->nDepthLow = pRow->nDepthLow;
  pWindow->nDepthHigh = std::min(pRow->nDepthHigh, S64{1} << (61 - nBits));
  pWindow->bValid = TRUE;
}

void U_NAV_vHighwayWindow(U_NAV_HIGHWAY_WINDOW *pWindow, POINT pixel, S32 nReach, const POINT *pCenterOffset,
                          S32 nPixelsPerMMM, S32 nEyeOffsetMM) {
  U_NAV_HIGHWAY_ROW row;
  U_NAV_vHighwayRow(&row, pixel.y, nReach, pCenterOffset, nPixelsPerMMM, nEyeOffsetMM);
  U_NAV_vHighwayWindowInRow(pWindow, &row, pixel.x, nReach, pCenterOffset, nPixelsPerMMM, nEyeOffsetMM);
}

S32 U_NAV_s32LineSegmentIntersection(POINT pt1, POINT pt2, POINT pt3, POINT pt4,
                                     S32 *ps32CrossProduct) {
  S64 v[6] = {
      S64{pt2.x} - pt1.x, S64{pt2.y} - pt1.y,  // direction of pt1 -> pt2
      S64{pt4.x} - pt3.x, S64{pt4.y} - pt3.y,  // direction of pt3 -> pt4
      S64{pt1.x} - pt3.x, S64{pt1.y} - pt3.y,  // pt1 from pt3
  };
  // Differences of S32 values may need 33 bits, and their products would then overflow
  // 64 bits: such spans (far off any pane) are computed in floating point instead.
  for (S64 d : v) {
    if (d >= (S64{1} << 31) || d < -(S64{1} << 31)) {
      double c = static_cast<double>(v[0]) * v[3] - static_cast<double>(v[1]) * v[2];
      if (ps32CrossProduct != nullptr) *ps32CrossProduct = s_nSaturate32(c);
      if (c == 0.0) return 0x7FFFFFFF;
      double n = static_cast<double>(v[2]) * v[5] - static_cast<double>(v[3]) * v[4];
      return s_nSaturate32(n * 65536.0 / c);
    }
  }
  S64 c = v[0] * v[3] - v[1] * v[2];
  if (ps32CrossProduct != nullptr) *ps32CrossProduct = s_nSaturate32(c);
  if (c == 0) return 0x7FFFFFFF;  // parallel
  S64 n = v[2] * v[5] - v[3] * v[4];

  // n * 65,536 must fit in 64 bits: drop low bits of both terms when it would not.
  int nBitsN = s_nBitLength(n);
  if (nBitsN >= 47) {
    int s = nBitsN - 46;
    if (s_nBitLength(c) < s) {
      return (n < 0) == (c < 0) ? 0x7FFFFFFF : static_cast<S32>(kS32Min);
    }
    n = s_nShiftRound(n, s);
    c = s_nShiftRound(c, s);
  }
  return s_nSaturate32(n * 65536 / c);
}

BOOLEAN U_NAV_bClipLineToHighwayView(POINT *ppt0, POINT *ppt1, const GP_ROTCONTEXT *pRot,
                                     S32 nEyeOffsetMM) {
  POINT r0 = *ppt0, r1 = *ppt1;
  if (pRot != nullptr) {
    U_NAV_vRotatePoint(pRot, ppt0, &r0);
    U_NAV_vRotatePoint(pRot, ppt1, &r1);
  }
  const S64 e = nEyeOffsetMM;
  // The visible pentagon, counter-clockwise: near edge across y = -E/2, side edges on
  // the lines from the eye (0, -E) through the near corners, far edges meeting at (0, 4E).
  const POINT nearLeft{s_nSaturate32(-(e / 4)), s_nSaturate32(-(e / 2))};
  const POINT nearRight{s_nSaturate32(e / 4), s_nSaturate32(-(e / 2))};
  const POINT farRight{s_nSaturate32(2220 * e / 1024), s_nSaturate32(3415 * e / 1024)};
  const POINT apex{0, s_nSaturate32(4 * e)};
  const POINT farLeft{s_nSaturate32(-(2220 * e / 1024)), s_nSaturate32(3415 * e / 1024)};
  const POINT edges[5][2] = {
      {nearRight, farRight},  // right side
      {farLeft, nearLeft},    // left side
      {nearLeft, nearRight},  // near edge
      {apex, farLeft},        // far left
      {farRight, apex},       // far right
  };

  S32 tEnter = 0, tExit = 0x10000;
  for (const auto &edge : edges) {
    S32 nCross = 0;
    S32 t = U_NAV_s32LineSegmentIntersection(r0, r1, edge[0], edge[1], &nCross);
    if (nCross == 0) {
      // Parallel to this edge: wholly outside when the start lies on its outer side.
      double fx = static_cast<double>(edge[1].x) - edge[0].x;
      double fy = static_cast<double>(edge[1].y) - edge[0].y;
      double side = fx * (static_cast<double>(r0.y) - edge[0].y) -
                    fy * (static_cast<double>(r0.x) - edge[0].x);
      if (side < 0) return FALSE;
      continue;
    }
    if (nCross < 0) {
      if (t > tEnter) tEnter = t;  // crossing into the region
    } else if (t < tExit) {
      tExit = t;  // crossing out of it
    }
    if (tEnter >= tExit) return FALSE;
  }

  const POINT p0 = *ppt0;
  const S64 dx = S64{ppt1->x} - p0.x, dy = S64{ppt1->y} - p0.y;
  if (tEnter > 0) {
    ppt0->x = s_nSaturate32(p0.x + ((dx * (tEnter + 1)) >> 16));
    ppt0->y = s_nSaturate32(p0.y + ((dy * (tEnter + 1)) >> 16));
  }
  const S64 t = tExit == 0x10000 ? 0x10000 : tExit - 1;
  ppt1->x = s_nSaturate32(p0.x + ((dx * t) >> 16));
  ppt1->y = s_nSaturate32(p0.y + ((dy * t) >> 16));
  return TRUE;
}

void U_NAV_vClipLineToBox(POINT *ppt0, POINT *ppt1, S32 nLowerLimit, S32 nUpperLimit) {
  S64 tEnter = 0, tExit = 0x40000000;
  s_vBoxAxis(ppt0->x, ppt1->x, nLowerLimit, nUpperLimit, true, &tEnter, &tExit);
  s_vBoxAxis(ppt0->y, ppt1->y, nLowerLimit, nUpperLimit, false, &tEnter, &tExit);

  const POINT p0 = *ppt0;
  const S64 dx = S64{ppt1->x} - p0.x, dy = S64{ppt1->y} - p0.y;
  S64 x0 = p0.x, y0 = p0.y, x1 = ppt1->x, y1 = ppt1->y;
  if (tEnter > 0) {
    x0 = p0.x + ((dx * (tEnter + 1)) >> 30);
    y0 = p0.y + ((dy * (tEnter + 1)) >> 30);
  }
  if (tExit != 0x40000000) {
    x1 = p0.x + ((dx * (tExit - 1)) >> 30);
    y1 = p0.y + ((dy * (tExit - 1)) >> 30);
  }
  const S64 lo = nLowerLimit, hi = nUpperLimit;
  ppt0->x = static_cast<S32>(s_nClamp(x0, lo, hi));
  ppt0->y = static_cast<S32>(s_nClamp(y0, lo, hi));
  ppt1->x = static_cast<S32>(s_nClamp(x1, lo, hi));
  ppt1->y = static_cast<S32>(s_nClamp(y1, lo, hi));
}

BOOLEAN U_NAV_bDistanceLessThanOrEqual(POINT ptMM, S32 nThresholdMM) {
  S64 a = s_nAbs(ptMM.x), b = s_nAbs(ptMM.y), t = nThresholdMM;
  if (a > t || b > t) return FALSE;
  if (a + b <= t) return TRUE;
  if (t >= 0x8000) {
    // Keep the squares within 31 bits.
    int s = U_NAV_nIntLog2(nThresholdMM) - 14;
    a >>= s;
    b >>= s;
    t >>= s;
  }
  return t * t >= a * a + b * b ? TRUE : FALSE;
}

U16 U_NAV_u16ScalingMMPerKm(S32 nLatMM) {
  S64 nIndex = (s_nAbs(nLatMM) + 0x8000) >> 16;
  return au16ScalingMMPerKm[nIndex > 255 ? 255 : nIndex];
}
