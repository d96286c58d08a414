// NMEA task, GPS diagnostic view: the receiver's time, position, source and fix type, a sky
// chart of the satellites in view with a signal bar each, and readouts of course, speed,
// signal averages, position error and HDOP. Drawn by the view task on every frame while the
// view shows; it only reads the data store and keeps nothing between frames.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "graphics/g_bitmap.h"
#include "graphics/g_box.h"
#include "graphics/g_circle.h"
#include "graphics/g_color.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "instruments/t_nmea_internal.h"
#include "lang_messages.h"
#include "nav/u_nav.h"
#include "nav/u_nav_format.h"
#include "ui/t_info.h"
#include "ui/t_info_format.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"

namespace {

// Bounds the scan of each of the two satellite lists and the records kept. s_fcidSatellite has 20
// identifier digits, so a larger value needs more digits there.
constexpr int kMaxSatellites = NMEA_SKY_SATELLITES;
// Outer size of a label box. Drawing starts 43 pixels left of and 12 below the anchor, which puts
// the anchor on the centre pixel of 87 by 25.
constexpr int kLabelWidth = 87;
constexpr int kLabelHeight = 25;

COLOR s_c(U32 index) { return gCOLOR_pcolColorTable[index]; }
bool s_bWide() { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }
// The wide languages have one face per size here, so regular and bold text of size 14 look alike
// in them.
const FONT_DEF* s_pRegular14() { return s_bWide() ? arialuni_size14_font_def_ptr : myriad_pro_size14_font_def_ptr; }
const FONT_DEF* s_pBold14() { return s_bWide() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr; }
const FONT_DEF* s_pBold19() { return s_bWide() ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr; }
const FONT_DEF* s_pPrnFont() { return s_bWide() ? arialuni_size16_font_def_ptr : myriad_pro_bold_size14_font_def_ptr; }

const char* s_pcText(const char* const* ppcMessage, U32 nLang) { return T_INFO_pcMessage(ppcMessage, nLang); }

void s_vText(BITMAP* pBitmap, U32 color, S32 x, S32 y, const FONT_DEF* pFont, const void* pText) {
  POINT pt = {x, y};
  G_STRING_vPut(pBitmap, s_c(color), &pt, pFont, pText);
}
// Measures with the same font it draws with; a different font would shift the right edge.
void s_vTextRight(BITMAP* pBitmap, U32 color, S32 xRight, S32 y, const FONT_DEF* pFont, const void* pText) {
  s_vText(pBitmap, color, xRight - static_cast<S32>(G_STRING_u32GetWidth(pFont, pText)), y, pFont, pText);
}
void s_vFill(BITMAP* pBitmap, U32 color, S32 x, S32 y, S32 w, S32 h) {
  // Width and height become unsigned below, so a negative size would turn into a huge one; empty
  // and negative boxes are dropped first.
  if (w <= 0 || h <= 0) return;
  POINT pt = {x, y};
  G_BOX_vDrawFilled(pBitmap, s_c(color), &pt, static_cast<U32>(w), static_cast<U32>(h));
}
void s_vOutline(BITMAP* pBitmap, U32 color, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  POINT pt = {x, y};
  G_BOX_vDraw(pBitmap, s_c(color), &pt, static_cast<U32>(w), static_cast<U32>(h));
}
void s_vLine(BITMAP* pBitmap, U32 color, S32 x1, S32 y1, S32 x2, S32 y2) {
  POINT a = {x1, y1}, b = {x2, y2};
  G_LINE_vDraw(pBitmap, s_c(color), &a, &b);
}

// A narrow number text, widened in the wide languages (the buffer holds twice it and more).
void s_vWiden(char* pc) {
  // Works in place, so it must run once per text: widening a text that is already wide would spoil
  // it.
  if (s_bWide()) U_WSTRING_vReplaceNarrowWithWide(pc);
}

typedef NMEA_SKY_SATELLITE SATELLITE;

// Label anchor on the label circle for an angle.
POINT s_ptLabel(S32 cx, S32 cy, S32 angle) {
  // Adding 512 before the shift rounds to the nearest unit. With sine and cosine scaled to 65536
  // for 1.0, the unit circle becomes radius 64 and then 64 * 41 / 20 = 131 pixels. The y axis
  // grows upward, so angle 0 lies above the centre.
  const S32 sx = ((U_NAV_nIntSin(angle) + 512) * 64) >> 16;
  const S32 sy = ((U_NAV_nIntCos(angle) + 512) * 64) >> 16;
  return {cx + sx * 41 / 20, cy + sy * 41 / 20};
}

// Two labels collide unless their anchors are 71 pixels apart across or 26 up or down.
bool s_bCollide(S32 a, S32 b) {
  // The centre cancels out of the differences, so both anchors are taken around (0, 0) and the
  // result depends on the two angles alone.
  const POINT pa = s_ptLabel(0, 0, a), pb = s_ptLabel(0, 0, b);
  return std::abs(pa.x - pb.x) < 71 && std::abs(pa.y - pb.y) < 26;
}

// For each whole degree, the nearest angle below and above it at which a second label no longer
// collides with one placed there.
struct LABEL_LIMITS {
  std::array<U16, 360> lower{};
  std::array<U16, 360> upper{};
};

// Built on the first call and kept, because the collision search would otherwise run again for
// each label on every frame.
const LABEL_LIMITS& s_Limits() {
  static const LABEL_LIMITS s_limits = [] {
    LABEL_LIMITS t;
    for (S32 a = 0; a < 360; ++a) {
      // Searches outward one degree at a time, stopping at 180 at the latest. With sines scaled to
      // 65536, a label at 0 needs 33 degrees (lower 327, upper 33), as labels side by side must
      // clear the wide way; at 90 it needs 12 (78 and 102), as stacked labels clear by height.
      S32 k = 1;
      while (k < 180 && s_bCollide(a, (a - k + 360) % 360)) ++k;
      t.lower[a] = static_cast<U16>((a - k + 360) % 360);
      k = 1;
      while (k < 180 && s_bCollide(a, (a + k) % 360)) ++k;
      t.upper[a] = static_cast<U16>((a + k) % 360);
    }
    return t;
  }();
  return s_limits;
}

// The double modulo brings negative angles and angles past 359 into the table's range: -33 reads
// entry 327.
S32 s_nLowerLimit(S32 a) { return s_Limits().lower[static_cast<size_t>((a % 360 + 360) % 360)]; }
S32 s_nUpperLimit(S32 a) { return s_Limits().upper[static_cast<size_t>((a % 360 + 360) % 360)]; }
// Signed turn that leads from b to a; s_vStep adds it back to b with s_sum, so the argument order
// decides the direction of movement.
S32 s_diff(S32 a, S32 b) {
  return U_NAV_nHeadingDiff(static_cast<U16>((a % 360 + 360) % 360), static_cast<U16>((b % 360 + 360) % 360));
}
S32 s_sum(S32 a, S32 d) { return U_NAV_nHeadingSum(static_cast<U16>((a % 360 + 360) % 360), static_cast<S16>(d)); }

// One step of a label toward its satellite, held off its neighbours' labels.
void s_vStep(SATELLITE* s, int n, int i) {
  // Neighbours wrap around the circle: the label after the last is the first. This relies on the
  // records being in azimuth order.
  const int next = i + 1 < n ? i + 1 : 0;
  const int prev = i > 0 ? i - 1 : n - 1;
  const S32 d = s_diff(s[i].s16Azimuth, s[i].u16Angle);
  S32 turn = 0;
  if (d > 0) {
    // Moves up by the smaller of the wish and the room before the next label. With the label at
    // 18, the satellite at 40 and the next label's lower limit at 30, the turn is min(22, 12) =
    // 12. If the limit already lies behind the label, the turn is negative and pushes it back out
    // of the overlap.
    turn = std::min(d, s_diff(s_nLowerLimit(s[next].u16Angle), s[i].u16Angle));
  } else if (d < 0) {
    // The mirror case: both values are normally negative, so max picks the shorter move down, and
    // a positive room value pushes the label up, off its predecessor.
    turn = std::max(d, s_diff(s_nUpperLimit(s[prev].u16Angle), s[i].u16Angle));
  }
  s[i].u16Angle = static_cast<U16>(s_sum(s[i].u16Angle, turn));
}

// Starts from an even spread, which gives the labels the same circular order as the satellites,
// then pulls each toward its azimuth without letting it pass a neighbour. The records must be
// sorted by azimuth beforehand, or leader lines would cross.
void s_vPlaceLabels(SATELLITE* s, int n) {
  for (int i = 0; i < n; ++i) s[i].u16Angle = static_cast<U16>(360 * i / n);
  // Up to four labels keep the even spread, whatever the azimuths: four stand at 0, 90, 180 and
  // 270.
  if (n <= 4) return;
  // Going down lets a label use the room its upper neighbour has just given up; the pass going up
  // does the same for moves the other way.
  for (int i = n - 1; i >= 0; --i) s_vStep(s, n, i);
  for (int i = 0; i < n; ++i) s_vStep(s, n, i);
  // Shares the remaining error between two labels that press against each other, so that one does
  // not sit on its satellite while the other is far off.
  for (int i = n - 1; i >= 0; --i) {
    const int j = i + 1 < n ? i + 1 : 0;
    // Only a pair exactly at the minimum spacing is blocked; with any other spacing there is
    // nothing to share out.
    if (s[i].u16Angle != s_nLowerLimit(s[j].u16Angle)) continue;
    // a is how far label i still wants to go up, b how far label j still wants to go down. A
    // negative value means that label is not pushing toward the other, and the pair is left alone.
    const S32 a = s_diff(s[i].s16Azimuth, s[i].u16Angle);
    const S32 b = s_diff(s[j].u16Angle, s[j].s16Azimuth);
    if (a < 0 || b < 0) continue;
    const int jn = j + 1 < n ? j + 1 : 0;
    const int ip = i > 0 ? i - 1 : n - 1;
    // Label i is worse off, so j gives way by half the difference, as far as its own next
    // neighbour allows, and i follows to j's new lower limit. With a = 20 and b = 4 the turn is 8,
    // leaving both about 12 off. A difference of 1 would halve to 0, hence the + 1.
    if (a > b + 1) {
      const S32 turn = std::min((a - b) / 2, s_diff(s_nLowerLimit(s[jn].u16Angle), s[j].u16Angle));
      s[j].u16Angle = static_cast<U16>(s_sum(s[j].u16Angle, turn));
      s[i].u16Angle = static_cast<U16>(s_nLowerLimit(s[j].u16Angle));
    } else if (b > a + 1) {
      // The same the other way round: the turn is negative, i moves down no further than its
      // predecessor's upper limit, and j closes up behind it.
      const S32 turn = std::max((a - b) / 2, s_diff(s_nUpperLimit(s[ip].u16Angle), s[i].u16Angle));
      s[i].u16Angle = static_cast<U16>(s_sum(s[i].u16Angle, turn));
      s[j].u16Angle = static_cast<U16>(s_nUpperLimit(s[i].u16Angle));
    }
  }
  // The sharing may have opened gaps, so one more pass lets labels move into them.
  for (int i = n - 1; i >= 0; --i) s_vStep(s, n, i);
}

// Builds the data store key with the first character in the lowest byte. Index 0 of group A gives
// ISA1, index 9 gives ISAA and index 19 of group B gives ISBK; i must stay within 0 to 19.
FOURCHARID s_fcidSatellite(char cGroup, int i) {
  static const char s_acDigits[] = "123456789ABCDEFGHIJK";
  const char ac[5] = {'I', 'S', cGroup, s_acDigits[i], '\0'};
  return static_cast<U32>(ac[0]) | (static_cast<U32>(ac[1]) << 8) | (static_cast<U32>(ac[2]) << 16) |
         (static_cast<U32>(ac[3]) << 24);
}

// The satellite list from the data store, sorted by azimuth; the C/N0 sum, count and values.
int s_nReadSatellites(SATELLITE* s, U32* pu32Sum, U32* pu32Count, std::array<U8, 2 * kMaxSatellites>* pCnos) {
  int n = 0;
  // Group A is read first, so where both groups report the same number, the record of group B is
  // the one that stays.
  for (char cGroup : {'A', 'B'}) {
    for (int i = 0; i < kMaxSatellites; ++i) {
      U32 u32 = 0;
      BOOLEAN bValid = FALSE;
      // A word of 0 marks an empty slot and is skipped like an absent or invalid item.
      if (!H_DATABASE_bFetchU32(s_fcidSatellite(cGroup, i), &u32, &bValid, nullptr) || !bValid || u32 == 0) continue;
      SATELLITE sat = {};
      // Bits 0-6 hold the number, 8-14 the elevation, 15-23 the azimuth, 24-30 the C/N0 and 31 the
      // used flag. 0xA83C2D0C reads as number 12, elevation 45, azimuth 120, C/N0 40, used.
      // Clamping the elevation keeps the plot radius from going negative, and the modulo keeps the
      // azimuth valid as an angle.
      sat.u8Prn = static_cast<U8>(u32 & 0x7f);
      sat.u8Elevation = static_cast<U8>(std::min<U32>((u32 >> 8) & 0x7f, 90));
      sat.s16Azimuth = static_cast<S16>(((u32 >> 15) & 0x1ff) % 360);
      sat.u8Cno = static_cast<U8>((u32 >> 24) & 0x7f);
      sat.u8Used = static_cast<U8>(u32 >> 31);
      // Zero means no signal value and would pull the average down. Counting comes before the
      // duplicate check and the limit on drawn satellites, so each report with a signal enters the
      // averages; the array has room for both groups.
      if (sat.u8Cno != 0 && *pu32Count < pCnos->size()) {
        *pu32Sum += sat.u8Cno;
        (*pCnos)[(*pu32Count)++] = sat.u8Cno;
      }
      int same = -1;
      for (int k = 0; k < n; ++k) {
        if (s[k].u8Prn == sat.u8Prn) same = k;
      }
      if (same >= 0) {
        // The later report replaces the record in place.
        s[same] = sat;
        continue;
      }
      if (n >= kMaxSatellites) continue;  // more than 20 satellites: the rest are not drawn
      // Insertion keeps the list ordered by azimuth, as the label placement needs; a new satellite
      // goes before those of equal azimuth.
      int at = 0;
      while (at < n && s[at].s16Azimuth < sat.s16Azimuth) ++at;
      for (int k = n; k > at; --k) s[k] = s[k - 1];
      s[at] = sat;
      ++n;
    }
  }
  return n;
}

void s_vDrawSatellite(BITMAP* pBitmap, S32 cx, S32 cy, const SATELLITE& s) {
  // Distance from the centre in pixels: 0 overhead, 90 at the horizon.
  const S32 r = 90 - s.u8Elevation;
  // Halving, rounding and doubling gives even offsets. With sines scaled to 65536, elevation 30 at
  // azimuth 90 has r = 60, which gives 30 after the shift and 60 pixels to the right, on the
  // middle ring.
  const POINT p = {cx + 2 * (((r * U_NAV_nIntSin(s.s16Azimuth)) / 2 + 32768) >> 16),
                   cy + 2 * (((r * U_NAV_nIntCos(s.s16Azimuth)) / 2 + 32768) >> 16)};
  G_CIRCLE_vDrawFilled(pBitmap, s_c(35), &p, 10);
  const POINT l = s_ptLabel(cx, cy, s.u16Angle);
  // The leader goes down before the label box, which then covers its end at the anchor.
  s_vLine(pBitmap, 35, p.x, p.y, l.x, l.y);
  // A second line one pixel aside thickens the leader. It is shifted across the steeper or flatter
  // run, since a shift along the line would add almost nothing.
  if (std::abs(l.y - p.y) > std::abs(l.x - p.x)) {
    s_vLine(pBitmap, 35, p.x + 1, p.y, l.x + 1, l.y);
  } else {
    s_vLine(pBitmap, 35, p.x, p.y + 1, l.x, l.y + 1);
  }
  const S32 bx = l.x - 43, by = l.y - 12;
  s_vFill(pBitmap, 32, bx, by, kLabelWidth, kLabelHeight);
  s_vFill(pBitmap, 239, bx + 2, by + 2, 83, 21);
  s_vFill(pBitmap, 237, bx + 2, by + 2, 35, 21);
  s_vOutline(pBitmap, 236, bx + 2, by + 2, 35, 21);
  s_vLine(pBitmap, 238, bx + 3, by + 2, bx + 36, by + 2);
  s_vLine(pBitmap, 238, bx + 36, by + 2, bx + 36, by + 22);
  s_vLine(pBitmap, 32, bx + 37, by + 2, bx + 37, by + 23);
  s_vLine(pBitmap, 32, bx + 38, by + 2, bx + 38, by + 23);
  // The bar field is 46 pixels wide and full at a C/N0 of 50: 25 gives 23 pixels, and larger
  // values are cut so that the bar stays in the box.
  const S32 w = std::min<S32>(s.u8Cno * 46 / 50, 46);
  if (w > 0) {
    // Satellites used in the fix get their own set of three colours: body, lower edge and upper
    // edge.
    s_vFill(pBitmap, s.u8Used ? 241 : 236, bx + 39, by + 2, w, 21);
    s_vFill(pBitmap, s.u8Used ? 242 : 238, bx + 39, by + 2, w, 2);
    s_vFill(pBitmap, s.u8Used ? 240 : 243, bx + 39, by + 21, w, 2);
  }
  char ac[16];
  std::snprintf(ac, sizeof ac, "%d", s.u8Prn);
  s_vWiden(ac);
  const FONT_DEF* pFont = s_pPrnFont();
  s_vText(pBitmap, 35, l.x - 21 - static_cast<S32>(G_STRING_u32GetWidth(pFont, ac)) / 2, l.y - 6, pFont, ac);
}

// x is the middle of the letter. The box in the panel's colour, with 3 pixels to spare on each
// side, blanks the ring behind it, so letters must be drawn after the rings.
void s_vDrawCompassLetter(BITMAP* pBitmap, const char* const* ppcLetter, U32 nLang, S32 x, S32 y, S32 h) {
  const FONT_DEF* pFont = s_pBold19();
  const char* pc = s_pcText(ppcLetter, nLang);
  const S32 w = static_cast<S32>(G_STRING_u32GetWidth(pFont, pc)) + 6;
  s_vFill(pBitmap, 237, x - w / 2, y, w, h);
  s_vText(pBitmap, 35, x - w / 2 + 3, y + 3, pFont, pc);
}

// Fetch helpers of the readouts.
bool s_bFetchFloat(FOURCHARID id, float* pf, BOOLEAN* pbValid = nullptr) {
  // The result tells only that the item is present; whether it is valid goes to pbValid, and
  // callers that pass nothing there accept stale values too.
  return H_DATABASE_bFetchFloat(id, pf, pbValid, nullptr) != FALSE;
}

}  // namespace

// ---- Sky chart.

int T_NMEA_nSkyChartLayout(NMEA_SKY_SATELLITE* s, U32* pAvgCNO, U32* pAvgTop4) {
  // The caller's array must have room for kMaxSatellites records. Averages are rounded in whole
  // numbers by way of tenths: a sum of 101 over 3 gives 336, then 341 / 10 = 34. Without any
  // signal both averages are 0.
  U32 u32Sum = 0, u32Count = 0;
  std::array<U8, 2 * kMaxSatellites> cnos{};
  const int n = s_nReadSatellites(s, &u32Sum, &u32Count, &cnos);
  *pAvgCNO = u32Count == 0 ? 0 : (u32Sum * 10 / u32Count + 5) / 10;
  *pAvgTop4 = 0;
  // With fewer than four signals the top-four average stays 0. Otherwise 45, 44, 42 and 40 sum to
  // 171, which gives 427 tenths and, rounded, 43.
  if (u32Count >= 4) {
    std::sort(cnos.begin(), cnos.begin() + u32Count, std::greater<>());
    const U32 top = cnos[0] + cnos[1] + cnos[2] + cnos[3];
    *pAvgTop4 = (top * 5 / 2 + 5) / 10;
  }
  if (n > 0) s_vPlaceLabels(s, n);
  return n;
}

void T_NMEA_vDrawSkyChart(BITMAP* pBitmap, S32 nCenterX, S32 nCenterY, U32 nLang, U32* pAvgCNO, U32* pAvgTop4) {
  SATELLITE s[kMaxSatellites] = {};
  const int n = T_NMEA_nSkyChartLayout(s, pAvgCNO, pAvgTop4);
  const S32 cx = nCenterX, cy = nCenterY;
  // Diameters come in groups of four around 60, 120 and 180 to make thick rings. Their radii of
  // 30, 60 and 90 pixels stand for elevations 60, 30 and 0 on the satellites' scale.
  for (U32 d : {58u, 60u, 59u, 61u, 118u, 120u, 119u, 121u, 178u, 180u, 179u, 181u}) {
    const POINT c = {cx, cy};
    G_CIRCLE_vDraw(pBitmap, s_c(236), &c, d);
  }
  s_vDrawCompassLetter(pBitmap, Direction_N, nLang, cx - 2, cy + 78, 25);
  s_vDrawCompassLetter(pBitmap, Direction_E, nLang, cx + 87, cy - 15, 23);
  s_vDrawCompassLetter(pBitmap, Direction_S, nLang, cx - 2, cy - 101, 25);
  s_vDrawCompassLetter(pBitmap, Direction_W, nLang, cx - 92, cy - 15, 23);
  // Satellites come last, so that dots, leaders and labels lie over the rings and letters.
  for (int i = 0; i < n; ++i) s_vDrawSatellite(pBitmap, cx, cy, s[i]);
}

// ---- Texts.

const char* const* T_NMEA_pGetGPSSourceText(U32 GPSSource) {
  // Both AIS sources are shown as the external receiver; sources other than these and the internal
  // one, such as the network, read as Auto.
  if (GPSSource == ID_EXTERNAL_GPS || GPSSource == ID_EXTERNAL_AIS || GPSSource == ID_EXTERNAL_AIS2) {
    return Local_External_GPS_Receiver;
  }
  if (GPSSource == ID_INTERNAL_GPS) return Local_Internal_GPS_Receiver;
  return Auto;
}

// IPFI decides between no fix (0), a plain fix (1) and an enhanced one (above 1); IGSM only
// refines the plain fix into 2D or 3D.
const char* const* T_NMEA_pFixType(void) {
  U32 u32Gsm = 0, u32Pfi = 0, u32Gpsc = 0;
  BOOLEAN bGsmValid = FALSE, bPfiValid = FALSE, bGpscValid = FALSE;
  const bool bGsm = H_DATABASE_bFetchU32(FCID_IGSM, &u32Gsm, &bGsmValid, nullptr);
  const bool bPfi = H_DATABASE_bFetchU32(FCID_IPFI, &u32Pfi, &bPfiValid, nullptr);
  const bool bGpsc = H_DATABASE_bFetchU32(FCID_GPSC, &u32Gpsc, &bGpscValid, nullptr);
  bool bOk = false;
  // With a valid IGSM, a valid IPFI is enough. Without one, GPSC has to be valid as well, and if
  // IGSM is absent altogether a plain fix then reads Unknown.
  if (bGsm && bPfi && bGsmValid) {
    bOk = bPfiValid;
  } else {
    bOk = bPfi && bGpsc && bPfiValid && bGpscValid;
  }
  if (!bOk || u32Pfi == 0) return No_Fix;
  if (u32Pfi != 1) return Enhanced;
  if (bGsm && u32Gsm == 2) return Fix_2D;
  if (bGsm && u32Gsm == 3) return Fix_3D;
  return Unknown;
}

// Stricter than T_NMEA_pFixType: there is no fallback to GPSC, so a missing or invalid IGSM means
// no fix, and so does an IGSM of 1, whatever IPFI says.
GPSFixType T_NMEA_pFixTypeEnum(void) {
  U32 u32Gsm = 0, u32Pfi = 0;
  BOOLEAN bGsmValid = FALSE, bPfiValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_IGSM, &u32Gsm, &bGsmValid, nullptr) || !bGsmValid || u32Gsm == 1 ||
      !H_DATABASE_bFetchU32(FCID_IPFI, &u32Pfi, &bPfiValid, nullptr) || !bPfiValid || u32Pfi == 0) {
    return GPS_FIXTYPE_NONE;
  }
  if (u32Pfi != 1) return GPS_FIXTYPE_ENHANCED;
  if (u32Gsm == 2) return GPS_FIXTYPE_2D;
  if (u32Gsm == 3) return GPS_FIXTYPE_3D;
  return GPS_FIXTYPE_UNKNOWN;
}

// Goes by the number of the enum value: 0 and 1 have their own texts, and each other value reads
// Enhanced.
const char* const* T_NMEA_pFixTypeFromEnum(GPSFixType fixEnum) {
  if (fixEnum == 0) return No_Fix;
  if (fixEnum == 1) return Fix;
  return Enhanced;
}

// ---- Left column rows.

void T_NMEA_vDrawDiagnosticLatLon(BITMAP* pBitmap, POINT pt, BOOLEAN bBlinkStateOn, U32 nLang) {
  float fLat = 0.0f, fLon = 0.0f;
  BOOLEAN bLatValid = FALSE, bLonValid = FALSE;
  // Both coordinates must be present, or neither row is drawn, labels included.
  if (!s_bFetchFloat(FCID_ILTD, &fLat, &bLatValid) || !s_bFetchFloat(FCID_ILND, &fLon, &bLonValid)) return;
  // An invalid position shows only while the blink state is on, which makes both rows flash
  // together.
  if (!(bLatValid || bBlinkStateOn) || !(bLonValid || bBlinkStateOn)) return;
  const NAV_FORMAT_ENUM eFormat = static_cast<NAV_FORMAT_ENUM>(H_DATABASE_u32FetchOr(FCID_SIPF, 6));
  // The label on the left already names the hemisphere, so the first character of the formatted
  // text is left out: one byte, or two in the wide languages.
  const size_t skip = s_bWide() ? 2 : 1;
  struct Row {
    S32 y;
    DATA_TYPE type;
    double value;
    const char* const* label;
  };
  // Zero counts as east and north. The rows have fixed heights; only the x of pt is used.
  const Row rows[] = {{59, D_POSITION_LON, fLon, fLon >= 0 ? EAST_cap : WEST_cap},
                      {80, D_POSITION_LAT, fLat, fLat >= 0 ? NORTH_cap : SOUTH_cap}};
  for (const Row& r : rows) {
    s_vText(pBitmap, 35, pt.x + 10, r.y, s_pRegular14(), s_pcText(r.label, nLang));
    char ac[NAV_POSITION_TEXT_BYTES] = {};
    U_NAV_vFormatPosition(r.type, r.value, ac, eFormat, nLang, IPS_SPACE);
    s_vTextRight(pBitmap, 241, pt.x + 412, r.y, s_pBold14(), ac + skip);
  }
}

void T_NMEA_vDrawGPSSource(BITMAP* pBitmap, POINT pt, BOOLEAN bBlinkStateOn) {
  U32 u32Source = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_CGPS, &u32Source, &bValid, nullptr)) return;
  const U32 nLang = nCurrentLanguage();
  s_vText(pBitmap, 35, pt.x + 10, pt.y, s_pRegular14(), s_pcText(Source, nLang));
  // The label stays while an invalid source flashes.
  if (bValid || bBlinkStateOn) {
    s_vTextRight(pBitmap, 241, pt.x + 412, pt.y, s_pBold14(), s_pcText(T_NMEA_pGetGPSSourceText(u32Source), nLang));
  }
}

// ---- The view.

void T_NMEA_vDrawDiagnosticView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  if (pBitmap == nullptr) return;
  const U32 nLang = nCurrentLanguage();
  const S32 xo = static_cast<S32>(T_INFO_u32XOrigin());
  // Starts one pixel before the origin, but not below 0 when the origin is at the left edge.
  const S32 x0 = xo > 0 ? xo - 1 : 0;
  const S32 H = pBitmap->pixels_high;

  // Frame and title bar.
  G_BMP_vSet(pBitmap, s_c(239));
  s_vFill(pBitmap, 238, 0, 0, 800, H);
  s_vOutline(pBitmap, 32, x0, 0, 800 - x0, H);
  const S32 xi = g_sNmea.eDataBoxOption == 2 ? x0 + 1 : x0;
  s_vOutline(pBitmap, 236, xi, 1, 798 - x0, H - 2);
  s_vFill(pBitmap, 238, xi + 1, 2, 797 - x0, H - 3);
  s_vFill(pBitmap, 238, x0, H - 40, 800 - x0, 40);
  s_vLine(pBitmap, 239, x0, H - 39, 799, H - 39);
  s_vLine(pBitmap, 32, x0, H - 40, 799, H - 40);
  s_vLine(pBitmap, 236, x0, H - 41, 799, H - 41);
  const char* pcTitle = s_pcText(GPS_Diagnostic_View, nLang);
  const S32 wTitle = static_cast<S32>(G_STRING_u32GetWidth(s_pBold19(), pcTitle));
  // Centred in the part right of x0: with x0 = 200 and a title 240 wide it starts at 200 + 360 / 2
  // = 380.
  s_vText(pBitmap, 196, x0 + (800 - x0 - wTitle) / 2, 452, s_pBold19(), pcTitle);
  s_vLine(pBitmap, 32, x0, 0, 799, 0);
  s_vLine(pBitmap, 239, x0 + 2, 1, 798, 1);
  s_vLine(pBitmap, 32, 799, 0, 799, H);
  s_vLine(pBitmap, 239, 798, 1, 798, H - 3);

  // Left column: time, date, position, source, fix type.
  const FONT_DEF* pLabel = s_pRegular14();
  const FONT_DEF* pValue = s_pBold14();
  U32 u32Time = 0;
  BOOLEAN bTimeValid = FALSE, bBlink = FALSE;
  s_vText(pBitmap, 35, x0 + 10, 9, pLabel, s_pcText(Time, nLang));
  s_vText(pBitmap, 35, x0 + 10, 30, pLabel, s_pcText(Date, nLang));
  // Has to come before the position and source rows, because the time formatting supplies the
  // blink state they use. Without a time item it stays off, and invalid values there are not shown
  // at all.
  if (H_DATABASE_bFetchU32(FCID_IDTM, &u32Time, &bTimeValid, nullptr)) {
    char acTime[64] = {}, acDate[20] = {};
    T_INFO_vFormatTime(static_cast<S32>(u32Time), TRUE, TRUE, acTime, acDate, &bBlink);
    if (bTimeValid || bBlink) {
      s_vTextRight(pBitmap, 241, x0 + 412, 9, pValue, acTime);
      s_vTextRight(pBitmap, 241, x0 + 412, 30, pValue, acDate);
    }
  }
  for (S32 y : {50, 51, 100, 101}) s_vLine(pBitmap, 236, x0 + 10, y, x0 + 412, y);
  T_NMEA_vDrawDiagnosticLatLon(pBitmap, {x0, 0}, bBlink, nLang);
  T_NMEA_vDrawGPSSource(pBitmap, {x0, 109}, bBlink);
  s_vText(pBitmap, 35, x0 + 10, 130, pLabel, s_pcText(Fix_Type, nLang));
  s_vTextRight(pBitmap, 241, x0 + 412, 130, pValue, s_pcText(T_NMEA_pFixType(), nLang));

  // Sky chart panel.
  s_vFill(pBitmap, 237, x0 + 2, 153, 421, 286);
  s_vLine(pBitmap, 239, x0 + 422, 153, x0 + 422, 438);
  s_vLine(pBitmap, 238, x0 + 423, 153, x0 + 423, 438);
  s_vLine(pBitmap, 32, x0 + 424, 0, x0 + 424, H - 41);
  s_vLine(pBitmap, 236, x0 + 425, 0, x0 + 425, H - 41);
  s_vLine(pBitmap, 236, x0 + 2, 150, x0 + 422, 150);
  s_vLine(pBitmap, 32, x0 + 2, 151, x0 + 422, 151);
  s_vLine(pBitmap, 238, x0 + 2, 152, x0 + 422, 152);
  U32 u32AvgCno = 0, u32Top4 = 0;
  // Also delivers the two signal averages, so it must run before the Top_4 and Avg_CNO readouts.
  T_NMEA_vDrawSkyChart(pBitmap, x0 + 211, 297, nLang, &u32AvgCno, &u32Top4);

  // Right column readouts.
  for (S32 y : {50, 51, 100, 101, 150, 151, 207, 208, 265, 266, 323, 324, 381, 382}) {
    s_vLine(pBitmap, 236, x0 + 436, y, 790, y);
  }
  const S32 xRight = pBitmap->s32ClipRight - 10;
  // Draws a label and, when the item is present, its value ending where the units begin. The value
  // is widened in place, so it must arrive as narrow text; units may be null.
  auto readout = [&](const char* const* ppcLabel, S32 yLabel, S32 yValue, bool bPresent, char* pcValue,
                     const char* pcUnits) {
    s_vText(pBitmap, 35, x0 + 436, yLabel, pLabel, s_pcText(ppcLabel, nLang));
    if (!bPresent) return;
    s_vWiden(pcValue);
    const S32 wUnits = pcUnits != nullptr ? static_cast<S32>(G_STRING_u32GetWidth(pLabel, pcUnits)) : 0;
    s_vTextRight(pBitmap, 241, xRight - wUnits, yValue, pValue, pcValue);
    if (pcUnits != nullptr) s_vText(pBitmap, 241, xRight - wUnits, yValue, pLabel, pcUnits);
  };
  char ac[INFO_VALUE_BUFFER_BYTES] = {};
  float f = 0.0f;
  {
    const bool bHave = s_bFetchFloat(FCID_IHDG, &f);
    const UNIT_TYPE eUnits = H_DATABASE_CurrentUnits(D_HEADING);
    const char* pcUnits = H_DATABASE_pcUnitsString(eUnits, nLang);
    double dCog = f;
    float fVar = 0.0f;
    // Magnetic course is the true course less the variation. Adding 360 first keeps the remainder
    // positive: 5 with a variation of 10 gives 355. Without a variation no magnetic course can be
    // given, so clearing the units selects the invalid text.
    if (bHave && eUnits == U_DEG_MAGNETIC) {
      if (s_bFetchFloat(FCID_IMGV, &fVar)) {
        dCog = std::fmod(static_cast<double>(f) + 360.0 - fVar, 360.0);
      } else {
        pcUnits = nullptr;
      }
    }
    if (bHave && pcUnits == nullptr) {
      std::snprintf(ac, sizeof ac, "%s", INFO_INVALID_TEXT);
    } else if (std::isfinite(dCog)) {
      // Padded to three digits, so 7.4 shows as 007.
      std::snprintf(ac, sizeof ac, "%03.0f", dCog);
    } else {
      std::snprintf(ac, sizeof ac, "%s", INFO_INVALID_TEXT);
    }
    readout(COG, 130, 109, bHave, ac, pcUnits);
  }
  {
    // When the fetch fails, f may still hold the previous readout's value; the text made from it
    // is not drawn, because bHave is false.
    const bool bHave = s_bFetchFloat(FCID_ISPD, &f);
    const UNIT_TYPE eUnits = H_DATABASE_CurrentUnits(D_SPEED);
    const double d = dConvertFromInternal(f, D_SPEED, eUnits);
    // The limit keeps the number short enough for its column and replaces infinite or undefined
    // results with the invalid text.
    if (std::isfinite(d) && std::fabs(d) < 1e6) {
      std::snprintf(ac, sizeof ac, "%6.1f", d);
    } else {
      std::snprintf(ac, sizeof ac, "%s", INFO_INVALID_TEXT);
    }
    readout(Speed, 184, 162, bHave, ac, H_DATABASE_pcUnitsString(eUnits, nLang));
  }
  // Both averages are shown even without satellites, as 0.
  std::snprintf(ac, sizeof ac, "%u", u32Top4);
  readout(Top_4, 242, 219, true, ac, nullptr);
  std::snprintf(ac, sizeof ac, "%u", u32AvgCno);
  readout(Avg_CNO, 300, 277, true, ac, nullptr);
  {
    const bool bHave = s_bFetchFloat(FCID_IEPE, &f);
    // The formatter gets the units by address and may change them, so the units text is fetched
    // after it.
    UNIT_TYPE eUnits = H_DATABASE_CurrentUnits(D_DISTANCE);
    char acDistance[INFO_VALUE_BUFFER_BYTES] = {};
    if (bHave) T_INFO_vFormatDistance(f, &eUnits, acDistance);
    // The distance text is already widened where it must be.
    const char* pcUnits = H_DATABASE_pcUnitsString(eUnits, nLang);
    // Drawn without the readout helper, which would widen the distance text a second time.
    s_vText(pBitmap, 35, x0 + 436, 358, pLabel, s_pcText(Est_Pos_Error, nLang));
    if (bHave) {
      const S32 wUnits = static_cast<S32>(G_STRING_u32GetWidth(pLabel, pcUnits));
      s_vTextRight(pBitmap, 241, xRight - wUnits, 335, pValue, acDistance);
      s_vText(pBitmap, 241, xRight - wUnits, 335, pLabel, pcUnits);
    }
  }
  {
    const bool bHave = s_bFetchFloat(FCID_IHDP, &f);
    if (std::isfinite(f) && std::fabs(f) < 1e6f) {
      std::snprintf(ac, sizeof ac, "%6.2f", static_cast<double>(f));
    } else {
      std::snprintf(ac, sizeof ac, "%s", INFO_INVALID_TEXT);
    }
    readout(HDOP, 416, 393, bHave, ac, H_DATABASE_pcUnitsString(H_DATABASE_CurrentUnits(D_FLOAT), nLang));
  }
}

// Label limits for tests and the reference checks: the nearest angles either side of a label
// at angle a where another label fits.
U16 T_NMEA_u16LabelLowerLimit(U32 a) { return static_cast<U16>(s_nLowerLimit(static_cast<S32>(a))); }
// Angles of 360 and more wrap: 400 is looked up as 40.
U16 T_NMEA_u16LabelUpperLimit(U32 a) { return static_cast<U16>(s_nUpperLimit(static_cast<S32>(a))); }
