// Data-box overlays: outlined readouts over the sonar, chart and ice views. Each line is a
// value (split at its point, tenths by SFMT) and a units text, drawn with a one-pixel
// outline so that it reads on any picture. Runs in draw callbacks on the view task's
// thread; reads the data store and keeps no state.
#include "info/t_info_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "chart/astro.h"
#include "chart/ibrf_nav.h"
#include "chart/t_nav.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icons.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "system/h_database.h"
#include "ui/t_info.h"
#include "ui/t_info_box.h"
#include "ui/t_info_format.h"
#include "ui/t_info_layer.h"
#include "ui/t_keyboard_script.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"

namespace {

// Left edge shared by text and icons alike, so the stacked lines stay aligned.
constexpr S32 OVERLAY_X = 10;

// Built once per overlay call by penFor and handed to each line. The colour-table entry is kept
// beside the resolved colours because bAlmanacLines compares it with INFO_COLOR_CONTRAST to pick
// the sun icon.
struct Pen {
  BITMAP* pBitmap;
  COLOR text;
  COLOR outline;
  U32 u32TextIndex;
};

bool bWide() { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

bool bInList(LAYER_ID v, std::initializer_list<LAYER_ID> list) {
  for (LAYER_ID x : list)
    if (x == v) return true;
  return false;
}

// Reports only whether the fetch succeeded; the valid flag is dropped. Callers load a default into
// *pu32 first and mostly ignore the result.
bool bFetchU32(FOURCHARID id, U32* pu32) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(id, pu32, &bValid, nullptr) != FALSE;
}

// The measured value a box item names, when it is valid.
bool bBoxValue(FOURCHARID box, float* pf) {
  U32 u32Measured = 0;
  // Two steps: the box item holds the id of another item, and that one holds the value. An id of 0
  // means nothing is assigned, so the caller leaves its line out.
  if (!bFetchU32(box, &u32Measured) || u32Measured == 0) return false;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchFloat(u32Measured, pf, &bValid, nullptr) && bValid;
}

// Unlike bFetchU32, this needs both a successful fetch and the valid flag.
bool bValidFloat(FOURCHARID id, float* pf) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchFloat(id, pf, &bValid, nullptr) && bValid;
}

bool bClockTime(S32* ps32) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchS32(FCID_IDTM, ps32, &bValid, nullptr) && bValid;
}

DIGITS_FORMAT eFormat() {
  U32 u32 = SMALL_TENTHS;
  // The range check comes before the cast, so a missing or out-of-range setting gives SMALL_TENTHS
  // and callers see no other values than the three formats.
  if (!bFetchU32(FCID_SFMT, &u32) || u32 < SMALL_TENTHS || u32 > NO_TENTHS) return SMALL_TENTHS;
  return static_cast<DIGITS_FORMAT>(u32);
}

// Draws a UI text (or an ASCII text widened in wide mode) at the anchor, which moves on.
void vPut(const Pen& pen, POINT* pAnchor, const FONT_DEF* pFont, const char* pcText, bool bAscii) {
  if (bAscii && bWide()) {
    // Room for 64 characters and a terminator at two bytes each. The number buffers passed in hold
    // at most 64 bytes, so a longer one would need this enlarged too.
    char acWide[2 * 64 + 2];
    U_WSTRING_vAscii2Unicode(acWide, pcText, 0, TRUE);
    G_STRING_vPutWithOutline(pen.pBitmap, pen.text, pAnchor, pFont, acWide, pen.outline);
  } else {
    G_STRING_vPutWithOutline(pen.pBitmap, pen.text, pAnchor, pFont, pcText, pen.outline);
  }
}

// A value line: the integer part in the value font, the point and tenths by SFMT, then the
// units text in 21 points.
void vValueLine(const Pen& pen, S32 y, const char* pcAscii, const FONT_DEF* pValueFont, const char* pcUnits,
                bool bUnitsAscii) {
  POINT a = {OVERLAY_X, y};
  char acInteger[64];
  // The integer part is cut in a copy, because pcPoint still has to read the fraction from the
  // caller's text: "12.3" gives "12" here and ".3" there.
  std::snprintf(acInteger, sizeof acInteger, "%s", pcAscii);
  const char* pcPoint = std::strchr(pcAscii, '.');
  if (pcPoint != nullptr) acInteger[pcPoint - pcAscii] = '\0';
  vPut(pen, &a, pValueFont, acInteger, true);
  if (pcPoint != nullptr) {
    // With NO_TENTHS neither branch draws, so the fraction is cut off and not rounded: "12.9"
    // shows as 12.
    const DIGITS_FORMAT e = eFormat();
    if (e == LARGE_TENTHS) vPut(pen, &a, pValueFont, pcPoint, true);
    if (e == SMALL_TENTHS) vPut(pen, &a, T_INFO_pFont(32), pcPoint, true);
  }
  vPut(pen, &a, T_INFO_pFont(21), pcUnits, bUnitsAscii);
}

// Like the other line functions, returns whether the line was drawn, so that the caller moves y on
// only for a line that takes up space.
bool bDepthLine(const Pen& pen, S32 y) {
  float f = 0;
  if (!bBoxValue(FCID_BDEP, &f)) return false;
  U32 u32 = U_METRES;
  bFetchU32(FCID_SUDP, &u32);
  // Any setting other than feet or fathoms counts as metres. Conversion and units text both follow
  // e, so the number and its label cannot disagree.
  const UNIT_TYPE e = u32 == U_FEET ? U_FEET : u32 == U_FATHOMS ? U_FATHOMS : U_METRES;
  char ac[64];
  std::snprintf(ac, sizeof ac, "%0.1f", dConvertFromInternal(f, D_DEPTH, e));
  vValueLine(pen, y, ac, T_INFO_pFont(62), e == U_FEET ? "ft" : e == U_FATHOMS ? "fthm" : "m", true);
  return true;
}

bool bSpeedLine(const Pen& pen, S32 y) {
  float f = 0;
  if (!bBoxValue(FCID_BSPD, &f)) return false;
  U32 u32 = U_MPH;
  bFetchU32(FCID_SUSP, &u32);
  const UNIT_TYPE e = u32 == U_KNOTS ? U_KNOTS : u32 == U_KPH ? U_KPH : U_MPH;
  char ac[64];
  std::snprintf(ac, sizeof ac, "%0.1f", dConvertFromInternal(f, D_SPEED, e));
  vValueLine(pen, y, ac, T_INFO_pFont(44), e == U_KNOTS ? "kts" : e == U_KPH ? "kph" : "mph", true);
  return true;
}

bool bTemperatureLine(const Pen& pen, S32 y) {
  float f = 0;
  if (!bBoxValue(FCID_BTMP, &f)) return false;
  U32 u32 = U_CELSIUS;
  bFetchU32(FCID_SUTE, &u32);
  const bool bF = u32 == U_FAHRENHEIT;
  char ac[64];
  std::snprintf(ac, sizeof ac, "%0.1f", dConvertFromInternal(f, D_TEMPERATURE, bF ? U_FAHRENHEIT : U_CELSIUS));
  // The degree text comes from the language messages and goes out unwidened, hence the false; the
  // literal units of the other lines pass true.
  vValueLine(pen, y, ac, T_INFO_pFont(44), T_INFO_pcMessage(bF ? Degrees_F : Degrees_C, nCurrentLanguage()), false);
  return true;
}

bool bHeadingLine(const Pen& pen, S32 y) {
  float f = 0;
  if (!bBoxValue(FCID_BHDG, &f)) return false;
  U32 u32 = U_DEG_TRUE;
  bFetchU32(FCID_SUHD, &u32);
  POINT a = {OVERLAY_X, y};
  double h = f;
  if (u32 == U_DEG_MAGNETIC) {
    float fVariation = 0;
    BOOLEAN bValid = FALSE;
    // Without a variation there is no magnetic heading to show. The invalid text is drawn and true
    // returned, so the line keeps its place in the stack.
    if (!H_DATABASE_bFetchFloat(FCID_IMGV, &fVariation, &bValid, nullptr)) {
      vPut(pen, &a, T_INFO_pFont(44), INFO_INVALID_TEXT, true);
      return true;
    }
    // Adding 360 first keeps the result from going negative: heading 5 with variation 10 gives
    // fmod(355, 360) = 355.
    h = std::fmod(h + 360.0 - fVariation, 360.0);
  }
  // "%0.0f" would round 359.5 and above to 360; north is shown as 0 instead.
  if (h >= 359.5) h = 0;
  char ac[64];
  std::snprintf(ac, sizeof ac, "%0.0f", h);
  vPut(pen, &a, T_INFO_pFont(44), ac, true);
  vPut(pen, &a, T_INFO_pFont(21),
       T_INFO_pcMessage(u32 == U_DEG_MAGNETIC ? Degrees_M : Degrees_T, nCurrentLanguage()), false);
  return true;
}

bool bDistanceToGoLine(const Pen& pen, S32 y) {
  float f = 0;
  if (!bValidFloat(FCID_IDTG, &f)) return false;
  U32 u32 = U_STAT_MILES;
  bFetchU32(FCID_SUDS, &u32);
  // All three nautical settings give nautical miles with tenths here; the feet and metre variants
  // make no difference to this line.
  const bool bNautical = u32 == U_NAUT_MILES || u32 == U_NAUT_MILES_FT || u32 == U_NAUT_MILES_M;
  const UNIT_TYPE e = u32 == U_KM ? U_KM : bNautical ? U_NAUT_MILES : U_STAT_MILES;
  char ac[64];
  std::snprintf(ac, sizeof ac, "%0.1f", dConvertFromInternal(f, D_DISTANCE, e));
  vValueLine(pen, y, ac, T_INFO_pFont(44), e == U_KM ? "km" : bNautical ? "nm" : "sm", true);
  return true;
}

bool bClockLine(const Pen& pen, S32 y, const FONT_DEF* pFont) {
  S32 s32Time = 0;
  if (!bClockTime(&s32Time)) return false;
  char acTime[64];
  T_INFO_vFormatTime(s32Time, FALSE, FALSE, acTime, nullptr, nullptr);
  POINT a = {OVERLAY_X, y};
  vPut(pen, &a, pFont, acTime, false);
  return true;
}

// The clock line is left out in some views, and in chart views while navigating.
bool bClockShown(LAYER_ID eView) {
  // These views never show the clock, whether navigating or not.
  if (bInList(eView, {36, 37, 39, 40})) return false;
  return !(T_INFO_bNavigating() && T_INFO_bIsOverlayChartView(eView));
}

Pen penFor(BITMAP* pBitmap, LAYER_ID eView) {
  U32 u32Outline = 0;
  // This call also fills u32Outline, so it has to run before the outline colour is looked up.
  const U32 u32Text = T_INFO_u32GetDataBoxOverlayColor(eView, &u32Outline);
  return {pBitmap, T_INFO_colColor(u32Text), T_INFO_colColor(u32Outline), u32Text};
}

// The shop demo's exit box lies across the foot of the view: a stack that grows upward from
// the foot starts clear above it while it is shown, so its lowest line (the clock) stays
// readable.
S32 nAboveExitBox(S32 y) {
  const POINT a = T_KEYBOARD_sExitBoxAnchor();
  // A negative coordinate is taken as no box on screen. Otherwise the result can only raise the
  // stack, never lower it.
  if (a.x < 0 || a.y < 0) return y;
  return std::max(y, a.y + T_KEYBOARD_EXIT_BOX_HEIGHT + 4);
}

// Height left free at the foot for the sonar view's frequency label.
S32 nChirpLabelRoom() {
  const FONT_DEF* f17 = T_INFO_pFont(17);
  return static_cast<S32>(G_FONTS_u32GetHeight(f17)) - static_cast<S32>(G_FONTS_u32GetAscenderHeight(f17));
}

S32 nIconWidth(const ICON* p) { return p != nullptr ? static_cast<S32>(G_ICON_u32GetWidth(p)) : 0; }

time_t tUtc(S32 s32Year, S32 s32Month, S32 s32Day, S32 s32Hour, S32 s32Minute) {
  // struct tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2. timegm
  // reads the fields as UTC, whatever the system's time zone.
  struct tm tm {};
  tm.tm_year = s32Year - 1900;
  tm.tm_mon = s32Month - 1;
  tm.tm_mday = s32Day;
  tm.tm_hour = s32Hour;
  tm.tm_min = s32Minute;
  return timegm(&tm);
}

// The almanac lines of the ice overlay; FALSE when the almanac has no answer.
bool bAlmanacLines(const Pen& pen, LAYER_ID eView, S32* pY) {
  float fLat = 0, fLon = 0;
  S32 s32Now = 0;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchFloat(FCID_ILTD, &fLat, &bValid, nullptr);
  H_DATABASE_bFetchFloat(FCID_ILND, &fLon, &bValid, nullptr);
  H_DATABASE_bFetchS32(FCID_IDTM, &s32Now, &bValid, nullptr);
  const time_t tNow = s32Now;
  struct tm now {};
  gmtime_r(&tNow, &now);
  const S32 Y = now.tm_year + 1900, M = now.tm_mon + 1, D = now.tm_mday;
  S32 rh = 0, rm = 0, sh = 0, sm = 0, trh = 0, trm = 0;
  // Today's rise and set and tomorrow's rise, for the UTC date of the clock. On failure *pY is
  // still untouched, so the caller's stack carries on from the same height.
  if (!ASTRO_bGetSunriseSunsetTimes(fLat, fLon, Y, M, D, 0, &rh, &rm, &sh, &sm, &trh, &trm)) return false;
  S32 y = *pY;
  if (T_INFO_bIsOverlaySonarView(eView)) {
    S32 s32Phase = 0, s32Month = 0, s32Day = 0;
    if (ASTRO_bGetNextMoonPhase(fLat, fLon, Y, M, D, 0, &s32Phase, &s32Month, &s32Day)) {
      POINT a = {OVERLAY_X, y};
      // The phase is used as an array index, hence the range check; outside 0 to 8 the date is
      // drawn without an icon.
      const ICON* pIcon = s32Phase >= 0 && s32Phase < 9 ? aMoonPhaseIcon[s32Phase] : nullptr;
      if (pIcon != nullptr) {
        const POINT p = {a.x, y - 2};
        G_ICON_vPut(pen.pBitmap, pIcon, &p);
        a.x += nIconWidth(pIcon) + 10;
      }
      char ac[16];
      std::snprintf(ac, sizeof ac, "%02d/%02d", s32Month, s32Day);
      vPut(pen, &a, T_INFO_pFont(32), ac, true);
      y += 40;
    }
  }
  POINT a = {OVERLAY_X, y};
  const ICON* pSun = pen.u32TextIndex == INFO_COLOR_CONTRAST ? &SunriseSunset_white_icon : &SunriseSunset_icon;
  const POINT p = {a.x, y - 8};
  G_ICON_vPut(pen.pBitmap, pSun, &p);
  a.x += nIconWidth(pSun) + 10;
  S32 td = 0, tm = 0, ty = 0;
  const bool bTomorrow = ASTRO_bGetDateTomorrow(&td, &tm, &ty) != FALSE;
  const time_t tRise = tUtc(Y, M, D, rh, rm);
  // A set hour below 12 UTC is dated tomorrow when that date is known: 01:30 on 4 July becomes 5
  // July 01:30, which keeps it after that day's rise.
  const time_t tSet = sh < 12 && bTomorrow ? tUtc(ty, tm, td, sh, sm) : tUtc(Y, M, D, sh, sm);
  time_t tShown = tRise;
  bool bShown = true;
  // Picks the next event. With rise at 05:00 and set at 20:00, 03:00 shows today's rise, 12:00 the
  // set, and 22:00 tomorrow's rise, or dashes if tomorrow's date is unavailable.
  if (tRise < tNow && tNow < tSet) {
    tShown = tSet;
  } else if (tNow > tSet) {
    bShown = bTomorrow;
    if (bTomorrow) tShown = tUtc(ty, tm, td, trh, trm);
  }
  if (!bShown) {
    vPut(pen, &a, T_INFO_pFont(44), "----", true);
  } else {
    char acTime[64], acAmPm[20];
    T_INFO_vFormatTime(static_cast<S32>(tShown), FALSE, FALSE, acTime, nullptr, nullptr);
    vPut(pen, &a, T_INFO_pFont(32), acTime, false);
    // The suffix follows the local hour the time text shows.
    S32 s32Zone = 0, s32Dst = 0;
    BOOLEAN b = FALSE;
    time_t tLocal = tShown;
    // The zone is in minutes: -300 with summer time on gives -18000 + 3600 = -14400 seconds. If
    // either item is missing, the suffix follows the UTC hour.
    if (H_DATABASE_bFetchS32(FCID_SLTZ, &s32Zone, &b, nullptr) && H_DATABASE_bFetchS32(FCID_SDST, &s32Dst, &b, nullptr))
      tLocal += static_cast<time_t>(s32Zone) * 60 + (s32Dst != 0 ? 3600 : 0);
    struct tm local {};
    gmtime_r(&tLocal, &local);
    IBRF_vAddAmPm(acAmPm, &local);
    vPut(pen, &a, T_INFO_pFont(21), acAmPm, false);
  }
  *pY = y + 40;
  return true;
}

}  // namespace

// Text and outline are always the opposite pair of the same two entries. A view in none of the
// lists gets INFO_COLOR_CONTRAST text.
U32 T_INFO_u32GetDataBoxOverlayColor(LAYER_ID eView, U32* pu32ColorOutline) {
  bool bSwapped = false;
  U32 u32 = 0;
  if (bInList(eView, {21, 26, 29, 31, 32, 33, 37, 40, 51, 63, 64, 66, 69})) {
    bFetchU32(FCID_SSPL, &u32);
    bSwapped = (u32 >= 8 && u32 <= 17) || (u32 >= 19 && u32 <= 22);
  } else if (bInList(eView, {24, 36, 39, 49, 50})) {
    // Here a missing setting counts as swapped, while in the SSPL group above a missing one leaves
    // u32 at 0 and thus unswapped.
    bSwapped = !bFetchU32(FCID_SSSC, &u32) || u32 != 2;
  } else if (bInList(eView, {23, 28, 59})) {
    bSwapped = !bFetchU32(FCID_SDSC, &u32) || u32 != 2;
  } else if (eView == 160) {
    bSwapped = true;
  }
  if (pu32ColorOutline != nullptr) *pu32ColorOutline = bSwapped ? INFO_COLOR_CONTRAST : INFO_COLOR_TEXT;
  return bSwapped ? INFO_COLOR_TEXT : INFO_COLOR_CONTRAST;
}

void T_INFO_vDrawSonarDataBoxOverlay(BITMAP* pBitmap, LAYER_ID eView) {
  if (T_INFO_eDataBoxOption() == DATA_BOXES_OFF) return;
  const Pen pen = penFor(pBitmap, eView);
  // y grows upward. With no label or exit box, the clock stands at 12, temperature at 51, speed at
  // 102 and depth at 153; a line without a value lets those above it move down.
  S32 y = 12;
  if (T_INFO_bChirpLabelOn()) y = 12 + nChirpLabelRoom() + 4;
  y = nAboveExitBox(y);
  if (bClockShown(eView) && bClockLine(pen, y, T_INFO_pFont(32))) y += 39;
  if (bTemperatureLine(pen, y)) y += 51;
  if (bSpeedLine(pen, y)) y += 51;
  bDepthLine(pen, y);
}

void T_INFO_vDrawChartDataBoxOverlay(BITMAP* pBitmap, LAYER_ID eView) {
  if (T_INFO_eDataBoxOption() == DATA_BOXES_OFF) return;
  const Pen pen = penFor(pBitmap, eView);
  const bool bNavigating = T_INFO_bNavigating() != FALSE;
  if (eView == 160) {
    // This stack runs down from the top, so each step is subtracted: depth 408, speed 350, heading
    // 292, then distance to go at 233 or the clock at 246.
    S32 y = 408;
    if (T_INFO_bFCIDNonZero(FCID_ICAC)) y -= 45;
    if (bDepthLine(pen, y)) y -= 58;
    if (bSpeedLine(pen, y)) y -= 58;
    // The step depends on what follows: the distance line's 44-point digits need more room than
    // the 32-point clock.
    if (bHeadingLine(pen, y)) y -= bNavigating ? 59 : 46;
    if (bNavigating && bDistanceToGoLine(pen, y)) y -= 83;
    if (!bNavigating) bClockLine(pen, y, T_INFO_pFont(32));
    return;
  }
  S32 y = 13;
  // The same 86 by which T_INFO_vDrawInfoLayer_ActiveCursor shifts its bar in these views; keep
  // the two in step.
  if (T_NAV_bIsMyInstrumentView(eView)) y += 86;
  y = nAboveExitBox(y);
  if (bClockShown(eView) && bClockLine(pen, y, T_INFO_pFont(32))) y += 40;
  if (bNavigating && bDistanceToGoLine(pen, y)) y += 52;
  if (bHeadingLine(pen, y)) y += 52;
  if (bSpeedLine(pen, y)) y += 52;
  bDepthLine(pen, y);
}

void T_INFO_vDrawIceDataBoxOverlay(BITMAP* pBitmap, LAYER_ID eView) {
  if (T_INFO_eDataBoxOption() == DATA_BOXES_OFF) return;
  const Pen pen = penFor(pBitmap, eView);
  S32 y = 13;
  if (T_INFO_bIsOverlaySonarView(eView) && T_INFO_bChirpLabelOn()) y = nChirpLabelRoom() + 17;
  y = nAboveExitBox(y);
  S32 s32Now = 0;
  // Runs only with a valid clock, since the almanac works out its date and next event from that
  // time. Its result is not needed, because y moves only on success.
  if (bClockTime(&s32Now)) bAlmanacLines(pen, eView, &y);
  if (bClockLine(pen, y, T_INFO_pFont(44))) y += 57;
  U32 u32Measured = 0;
  U32 u32Battery = 0;
  BOOLEAN bValid = FALSE;
  // The same two steps as bBoxValue, written out because the battery level is stored as a U32 and
  // not a float.
  if (bFetchU32(FCID_BBAT, &u32Measured) && u32Measured != 0 &&
      H_DATABASE_bFetchU32(u32Measured, &u32Battery, &bValid, nullptr) && bValid) {
    char ac[16];
    std::snprintf(ac, sizeof ac, "%d", static_cast<int>(u32Battery));
    POINT a = {OVERLAY_X, y};
    vPut(pen, &a, T_INFO_pFont(44), ac, true);
    vPut(pen, &a, T_INFO_pFont(21), "%", true);
    y += 57;
  }
  // Depth is the top line of the stack, so nothing depends on whether it was drawn.
  bDepthLine(pen, y);
}
