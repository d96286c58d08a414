// Chart info boxes (navigation module, drawn on the view task's thread inside the
// information layer's draw callback): the position, clock, sunrise/sunset and moon-phase
// boxes, the two-value and three-row leg boxes, the large-digit clock box and the AM/PM
// suffix. Every box is 158 x 94 with its lower-left corner at *ppt; y grows upward; texts
// are colour-table entry 35 and separators 236.
#include "chart/ibrf_nav.h"

#include <cstdio>
#include <cstring>

#include "chart/astro.h"
#include "chart/t_nav.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "nav/nav_icons.h"
#include "nav/t_nav_twr.h"
#include "nav/u_nav_format.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info_box.h"
#include "ui/t_info_format.h"
#include "util/u_wstring.h"

namespace {

// Draws each box in one pass: fetch the values from the database, paint the background bar, then
// place separators, icons and texts at fixed offsets from the corner. The clock and almanac boxes
// fetch and format their values here and draw nothing when these are not valid, while the leg
// boxes pass value ids on to T_INFO_nDrawInfoBox and look up just the waypoint name and icon
// themselves. Sun and moon data come from the almanac's cached instance, so the order of those
// calls matters. Text and font both follow the current language, and the two must agree on 8-bit
// or wide characters.
constexpr S32 kBoxWidth = 158;
constexpr S32 kBoxHeight = 94;
constexpr U32 kTextColor = 35;
constexpr U32 kSeparatorColor = 236;
// A name in the boxes: 8 bytes with its terminator, so at most 7 characters in 8-bit text.
constexpr U32 kNameBytes = 8;

// The bold face of the size (the Unicode face in the wide languages). There is no bold
// 8-bit face of size 26: the regular one stands in.
const FONT_DEF* s_pFont(U32 u32Size) {
  // The face has to match the encoding of the text drawn with it, so this asks the same language
  // test as s_vUiText. A size without a case of its own gets the size 17 face.
  const bool w = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  switch (u32Size) {
    case 9: return w ? arialuni_size9_font_def_ptr : myriad_pro_bold_size9_font_def_ptr;
    case 14: return w ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
    case 16: return w ? arialuni_size16_font_def_ptr : myriad_pro_bold_size16_font_def_ptr;
    case 26: return w ? arialuni_size26_font_def_ptr : myriad_pro_size26_font_def_ptr;
    case 32: return w ? arialuni_size32_font_def_ptr : myriad_pro_bold_size32_font_def_ptr;
    case 44: return w ? arialuni_size44_font_def_ptr : myriad_pro_bold_size44_font_def_ptr;
    case 100: return w ? arialuni_size100_font_def_ptr : myriad_pro_bold_size100_font_def_ptr;
    default: return w ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
  }
}

COLOR s_col(U32 u32Entry) { return T_INFO_colColor(u32Entry); }

void s_vBar(BITMAP* pBitmap, S32 x0, S32 y0) {
  T_INFO_vDrawInfoBar(pBitmap, kBoxWidth, kBoxHeight, x0, y0, IBS_SEMITRANSPARENT_TARNO_DARK_GRAY_BAR);
}

// One line per call; callers draw two on neighbouring rows, such as y0+48 and y0+49, to get a
// thicker separator.
void s_vHLine(BITMAP* pBitmap, S32 x1, S32 x2, S32 y) {
  const POINT a = {x1, y}, b = {x2, y};
  G_LINE_vDraw(pBitmap, s_col(kSeparatorColor), &a, &b);
}

void s_vVLine(BITMAP* pBitmap, S32 x, S32 y1, S32 y2) {
  const POINT a = {x, y1}, b = {x, y2};
  G_LINE_vDraw(pBitmap, s_col(kSeparatorColor), &a, &b);
}

void s_vFilled(BITMAP* pBitmap, S32 x, S32 y, U32 w, U32 h) {
  const POINT p = {x, y};
  G_BOX_vDrawFilled(pBitmap, s_col(kSeparatorColor), &p, w, h);
}

// Signed, because callers subtract the width from a position or a box width and the result may go
// below zero.
S32 s_nWidth(const FONT_DEF* pFont, const char* pcText) {
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, pcText));
}

// Draws at (x, y); returns the x where the text ended.
S32 s_nPut(BITMAP* pBitmap, S32 x, S32 y, const FONT_DEF* pFont, const char* pcText) {
  // G_STRING_vPut advances the point it is given, so a local one is passed and its final x tells
  // the caller where to continue.
  POINT a = {x, y};
  G_STRING_vPut(pBitmap, s_col(kTextColor), &a, pFont, pcText);
  return a.x;
}

// A text 100 wide in a box of 158 starts at x0+29. One that is wider than the box sticks out
// equally on both sides: at 170 it starts at x0-6.
void s_vPutCentred(BITMAP* pBitmap, S32 x0, S32 nWidth, S32 y, const FONT_DEF* pFont, const char* pcText) {
  s_nPut(pBitmap, x0 + (nWidth - s_nWidth(pFont, pcText)) / 2, y, pFont, pcText);
}

// The text grows to the left from xEnd and is not cut, so a long one can run over whatever stands
// at the left of the row.
void s_vPutRight(BITMAP* pBitmap, S32 xEnd, S32 y, const FONT_DEF* pFont, const char* pcText) {
  s_nPut(pBitmap, xEnd - s_nWidth(pFont, pcText), y, pFont, pcText);
}

// An 8-bit text in the form the current language draws (widened in the wide languages).
void s_vUiText(char* pcOut, U32 u32Size, const char* pcAscii) {
  // Clearing the whole buffer first also provides the two zero bytes that end a wide text.
  std::memset(pcOut, 0, u32Size);
  if (U_WSTRING_bIsUnicodeLanguage()) {
    // The limit leaves room for a 16-bit terminator. u32Size must be at least 2, or the unsigned
    // subtraction wraps.
    U_WSTRING_vAscii2Unicode(pcOut, pcAscii, u32Size - 2, TRUE);
  } else {
    std::snprintf(pcOut, u32Size, "%s", pcAscii);
  }
}

void s_vPutIcon(BITMAP* pBitmap, const ICON* pIcon, S32 x, S32 y) {
  // Lets callers pass a table entry that may be empty without testing it.
  if (pIcon == nullptr) return;
  const POINT p = {x, y};
  G_ICON_vPut(pBitmap, pIcon, &p);
}

// The number comes from waypoint data, so it is checked against the table size; out of range gives
// nullptr and the box goes without an icon.
const ICON* s_pLargeWaypointIcon(U8 u8Icon) { return u8Icon < NAV_ICON_COUNT ? g_NAV_Icons_Large[u8Icon] : nullptr; }

BOOLEAN s_bNavigating(void) { return T_INFO_bFCIDNonZero(FCID_INIP); }

// Name (cut to the box) and icon of a waypoint slot, or "---" and the plain icon.
void s_vWaypoint(BOOLEAN bNavigating, U32 u32Slot, char* pcName, U32 u32Size, U8* pu8Icon) {
  std::memset(pcName, 0, u32Size);
  *pu8Icon = 0;
  if (!bNavigating) {
    s_vUiText(pcName, u32Size, "---");
    return;
  }
  *pu8Icon = T_NAV_u8GetWaypointIcon(u32Slot);
  // The copy is limited to kNameBytes and not to u32Size, so the buffer must hold at least 8 bytes
  // even though callers pass larger ones.
  T_NAV_vCopyWaypointName(u32Slot, pcName, kNameBytes);
}

// The position and time the almanac boxes work from; FALSE unless all three are valid.
bool s_bAlmanacInputs(float* pfLat, float* pfLon, struct tm* pDate) {
  BOOLEAN bLat = FALSE, bLon = FALSE, bTime = FALSE;
  U32 u32Time = 0;
  // Both the fetch and the validity flag must succeed. The first failed fetch ends the test, which
  // is why the flags start as FALSE.
  if (!H_DATABASE_bFetchFloat(FCID_ILTD, pfLat, &bLat, nullptr) ||
      !H_DATABASE_bFetchFloat(FCID_ILND, pfLon, &bLon, nullptr) ||
      !H_DATABASE_bFetchU32(FCID_IDTM, &u32Time, &bTime, nullptr) || !bLat || !bLon || !bTime) {
    return false;
  }
  const time_t t = static_cast<time_t>(u32Time);
  // Splits the time in the process's time zone; s_vSunLine turns the fields back with mktime,
  // which uses the same zone.
  return localtime_r(&t, pDate) != nullptr;
}

// One sunrise or sunset line: the time and its AM/PM suffix ending together at x0+155.
void s_vSunLine(BITMAP* pBitmap, S32 x0, S32 y, const struct tm& date, S32 nHour, S32 nMinute) {
  // Puts the almanac's hour and minute on the given date to get a time stamp that
  // T_INFO_vFormatTime can show. The callers ask the almanac for time zone 0 while mktime reads
  // the fields in the process's zone, so the result relies on the process running in universal
  // time.
  struct tm when = date;
  when.tm_hour = nHour;
  when.tm_min = nMinute;
  when.tm_sec = 0;
  when.tm_isdst = -1;
  const time_t t = mktime(&when);
  char acTime[64] = {};
  T_INFO_vFormatTime(static_cast<S32>(t), FALSE, FALSE, acTime, nullptr, nullptr);

  char acSuffix[20] = {};
  U32 u32Format = 0;
  // The suffix stays empty when the setting is 4 or cannot be fetched, and then takes no room in
  // the width sum below.
  if (H_DATABASE_bFetchU32(FCID_SITF, &u32Format, nullptr, nullptr) && u32Format != 4) {
    S32 s32Zone = 0;
    U32 u32Dst = 0;
    time_t tShown = t;
    if (H_DATABASE_bFetchS32(FCID_SLTZ, &s32Zone, nullptr, nullptr) &&
        H_DATABASE_bFetchU32(FCID_SDST, &u32Dst, nullptr, nullptr)) {
      // SLTZ counts minutes and a nonzero SDST adds one hour. For a time of 11:30 with a zone of
      // 60 the shown time is 12:30, so the suffix changes from AM to PM.
      tShown += static_cast<time_t>(s32Zone) * 60 + (u32Dst != 0 ? 3600 : 0);
    }
    struct tm shown {};
    // The offset is already added, so the split must be the universal one; localtime_r would apply
    // the process's zone on top.
    gmtime_r(&tShown, &shown);
    const bool bPM = shown.tm_hour > 11;
    if (U_WSTRING_bIsUnicodeLanguage()) {
      // 18 of the 20 zeroed bytes may be filled; the last two stay as the wide terminator.
      U_WSTRING_vw_strncpy(acSuffix, (bPM ? pm : am)[nCurrentLanguage()], 18, TRUE);
    } else {
      std::strcpy(acSuffix, bPM ? "PM" : "AM");
    }
  }
  const FONT_DEF* pValue = s_pFont(26);
  const FONT_DEF* pSuffix = s_pFont(16);
  // The time's start is found from the right edge: with widths of 70 and 20 it is x0+155-90, that
  // is x0+65.
  const S32 x = x0 + 155 - s_nWidth(pValue, acTime) - s_nWidth(pSuffix, acSuffix);
  // The inner call draws the time and returns its end, which is where the suffix begins.
  s_nPut(pBitmap, s_nPut(pBitmap, x, y, pValue, acTime), y, pSuffix, acSuffix);
}

// Shared by the next-waypoint and final-waypoint boxes. bFinal picks the last waypoint of the
// current route instead of the slot in IDWP, and the matching label; the drawing itself is left to
// IBRF_vRender3RowWaypointInfoBox955. Without navigation the box is still drawn, with "---" as the
// name.
void s_vThreeRowBox(BITMAP* pBitmap, POINT* ppt, U32 nLang, bool bFinal, FOURCHARID top, FOURCHARID bottom) {
  const BOOLEAN bNav = s_bNavigating();
  // Stays 0xFFFF when the slot cannot be fetched or the route has no waypoints.
  U32 u32Slot = 0xFFFF;
  if (bNav && !bFinal) {
    H_DATABASE_bFetchU32(FCID_IDWP, &u32Slot, nullptr, nullptr);
  } else if (bNav) {
    // The route is read under the lock and just the slot number is kept, so the mutex is released
    // before the name lookup and the drawing.
    L_MUTEX_LockWait(RES_NAV_DATA);
    const ROUTE* pRoute = T_NAV_pGetCurrentRoute();
    // The count test keeps an empty route from indexing entry -1.
    if (pRoute->nCount > 0) u32Slot = pRoute->anWaypoint[pRoute->nCount - 1];
    L_MUTEX_Unlock(RES_NAV_DATA);
  }
  char acName[NAV_POSITION_TEXT_BYTES];
  U8 u8Icon = 0;
  s_vWaypoint(bNav, u32Slot, acName, sizeof acName, &u8Icon);
  IBRF_vRender3RowWaypointInfoBox955(pBitmap, ppt, nLang, (bFinal ? Nav_End : Nav_Next)[nLang], acName, TRUE, top,
                                     bottom, u8Icon);
}

}  // namespace

// The caller's buffer must hold at least 20 bytes, as that many are cleared whatever the outcome.
// The hour is used as it stands, without the zone shift of s_vSunLine, so pTime must already be
// the time shown. Hour 0 gives AM and hour 12 gives PM.
void IBRF_vAddAmPm(char* pcBuffer, const struct tm* pTime) {
  std::memset(pcBuffer, 0, 20);
  U32 u32Format = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_SITF, &u32Format, &bValid, nullptr) || u32Format == 4) return;
  const bool bPM = pTime->tm_hour >= 12;
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    std::strcpy(pcBuffer, bPM ? "PM" : "AM");
    return;
  }
  const char* pcMark = (bPM ? pm : am)[nCurrentLanguage()];
  const U32 u32Bytes = U_WSTRING_u32w_strlen(pcMark, TRUE);
  // At most 18 bytes are copied, so the last two of the cleared 20 end the wide text.
  std::memcpy(pcBuffer, pcMark, u32Bytes < 18 ? u32Bytes : 18);
}

// ---- Position and clock.

void IBRF_vRenderPositionInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION, U32 nLang) {
  // Tested before the bar is painted, so that no empty box appears when the latitude cannot be
  // fetched.
  if (!H_DATABASE_bFetch(FCID_ILTD, nullptr, nullptr, nullptr)) return;
  const S32 x0 = ppt->x, y0 = ppt->y;
  s_vBar(pBitmap, x0, y0);
  const FONT_DEF* pFont = s_pFont(16);
  const NAV_FORMAT_ENUM eFormat = static_cast<NAV_FORMAT_ENUM>(H_DATABASE_u32FetchOr(FCID_SIPF, 0));
  // One coordinate row: the value to fetch, how to format it and the y of its text. The latitude
  // starts at y0+55; the longitude's y has the font height taken off, so its top stays at y0+47 in
  // either face.
  struct Line {
    FOURCHARID id;
    DATA_TYPE type;
    S32 y;
  } lines[] = {{FCID_ILTD, D_POSITION_LAT, y0 + 55},
               {FCID_ILND, D_POSITION_LON, y0 + 47 - static_cast<S32>(G_STRING_u32GetHeight(pFont))}};
  for (const Line& l : lines) {
    float fValue = 0;
    BOOLEAN bValid = FALSE;
    if (!H_DATABASE_bFetchFloat(l.id, &fValue, &bValid, nullptr)) return;
    // Each coordinate is tested by its own flag, so one may blink while the other stands still.
    // The bar is already painted and remains in the off phase.
    if (!bValid && !T_INFO_bBlinkState()) continue;  // an invalid position blinks
    char acText[NAV_POSITION_TEXT_BYTES] = {};
    U_NAV_vFormatPosition(l.type, fValue, acText, eFormat, nLang, IPS_SPACE);
    s_vPutCentred(pBitmap, x0, kBoxWidth, l.y, pFont, acText);
  }
}

void IBRF_vRenderTimeDateInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION, U32) {
  U32 u32Time = 0;
  BOOLEAN bValid = FALSE;
  // Leaving before the bar means that an invalid clock shows no box at all, unlike the position
  // box, which keeps its bar.
  if (!H_DATABASE_bFetchU32(FCID_IDTM, &u32Time, &bValid, nullptr) || !bValid) return;
  char acTime[64] = {}, acDate[20] = {};
  T_INFO_vFormatTime(static_cast<S32>(u32Time), TRUE, TRUE, acTime, acDate, nullptr);
  const S32 x0 = ppt->x, y0 = ppt->y;
  s_vBar(pBitmap, x0, y0);
  s_vFilled(pBitmap, x0 + 18, y0 + 46, 120, 2);
  const FONT_DEF* pFont = s_pFont(17);
  s_vPutCentred(pBitmap, x0, kBoxWidth, y0 + 63, pFont, acTime);
  s_vPutCentred(pBitmap, x0, kBoxWidth, y0 + 15, pFont, acDate);
}

void IBRF_vRenderTimeOnlyInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION, U32 nLang) {
  U32 u32Time = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_IDTM, &u32Time, &bValid, nullptr) || !bValid) return;
  char acTime[64] = {};
  T_INFO_vFormatTime(static_cast<S32>(u32Time), FALSE, FALSE, acTime, nullptr, nullptr);
  const S32 x0 = ppt->x, y0 = ppt->y;
  s_vBar(pBitmap, x0, y0);
  s_vPutCentred(pBitmap, x0, kBoxWidth, y0 + 4, s_pFont(44), acTime);
  const FONT_DEF* pLabel = s_pFont(17);
  // The label is placed from the top of the box: taking the font's core height off keeps its upper
  // edge in place when the language changes the face. A core height of 13 gives y0+84.
  s_nPut(pBitmap, x0 + 5, y0 + 97 - static_cast<S32>(G_FONTS_u32GetCoreHeight(pLabel)), pLabel, Time[nLang]);
}

// Paints no bar; the background is left to the caller, which also gives the size. The width
// centres the time and the height places the label, while the time's own height above the corner
// is fixed.
void IBRF_vRenderTimeOnlyMegaInfoBox(BITMAP* pBitmap, POINT* ppt, U32 nLang, S32 nWidth, S32 nHeight) {
  U32 u32Time = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_IDTM, &u32Time, &bValid, nullptr) || !bValid) return;
  char acTime[64] = {};
  T_INFO_vFormatTime(static_cast<S32>(u32Time), FALSE, FALSE, acTime, nullptr, nullptr);
  const S32 x0 = ppt->x, y0 = ppt->y;
  s_vPutCentred(pBitmap, x0, nWidth, y0 + 6, s_pFont(100), acTime);
  const FONT_DEF* pLabel = s_pFont(17);
  s_nPut(pBitmap, x0 + 5, y0 + nHeight + 1 - static_cast<S32>(G_FONTS_u32GetCoreHeight(pLabel)), pLabel,
         Time[nLang]);
}

// ---- Almanac boxes.

void IBRF_vRenderSunriseSunsetInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION, U32) {
  float fLat = 0, fLon = 0;
  struct tm date {};
  if (!s_bAlmanacInputs(&fLat, &fLon, &date)) return;
  // The local named tm hides the struct of that name from here on, so date has to be declared
  // above it. Tomorrow's sunrise in th and tm is asked for because the call returns it; it is not
  // drawn.
  S32 rh = 0, rm = 0, sh = 0, sm = 0, th = 0, tm = 0;
  // Struct tm counts years from 1900 and months from 0, the almanac takes the full year and months
  // 1 to 12. Time zone 0 asks for universal time, as s_vSunLine expects.
  if (!ASTRO_bGetSunriseSunsetTimes(fLat, fLon, date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, 0, &rh, &rm, &sh,
                                    &sm, &th, &tm)) {
    return;
  }
  const S32 x0 = ppt->x, y0 = ppt->y;
  s_vBar(pBitmap, x0, y0);
  const ICON* pIcon = &SunriseSunset_icon;
  const S32 nIconW = static_cast<S32>(G_ICON_u32GetWidth(pIcon));
  // Centred over the height of the box: an icon 40 high starts at y0+27.
  s_vPutIcon(pBitmap, pIcon, x0 + 4, y0 + (kBoxHeight - static_cast<S32>(G_ICON_u32GetHeight(pIcon))) / 2);
  // The separator begins to the right of the icon, so it divides the two time lines without
  // crossing the picture.
  s_vHLine(pBitmap, x0 + nIconW + 8, x0 + 155, y0 + 48);
  s_vHLine(pBitmap, x0 + nIconW + 8, x0 + 155, y0 + 49);
  s_vSunLine(pBitmap, x0, y0 + 54, date, rh, rm);
  s_vSunLine(pBitmap, x0, y0 + 4, date, sh, sm);
}

void IBRF_vRenderMoonPhaseInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION, U32) {
  float fLat = 0, fLon = 0;
  struct tm date {};
  if (!s_bAlmanacInputs(&fLat, &fLon, &date)) return;
  S32 r[6];
  const S32 Y = date.tm_year + 1900, M = date.tm_mon + 1, D = date.tm_mday;
  // Called for its effect on the cache: it recomputes the almanac for this position and date.
  // ASTRO_bGetMoonPhaseDates takes the cache as it stands, so without this call first it could
  // return the phases of an earlier date. The times in r are not drawn.
  if (!ASTRO_bGetSunriseSunsetTimes(fLat, fLon, Y, M, D, 0, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5])) return;
  const S32 x0 = ppt->x, y0 = ppt->y;
  s_vBar(pBitmap, x0, y0);
  s_vHLine(pBitmap, x0 + 4, x0 + 155, y0 + 46);
  s_vHLine(pBitmap, x0 + 4, x0 + 155, y0 + 47);
  s_vVLine(pBitmap, x0 + 78, y0 + 2, y0 + 90);
  s_vVLine(pBitmap, x0 + 79, y0 + 2, y0 + 90);

  S32 nm = 0, nd = 0, fm = 0, fd = 0, qm = 0, qd = 0, lm = 0, ld = 0;
  // The outputs come in the order new, full, first quarter, last quarter, which is not the order
  // in which the quadrants are listed below.
  ASTRO_bGetMoonPhaseDates(fLat, fLon, Y, M, D, 0, &nm, &nd, &fm, &fd, &qm, &qd, &lm, &ld);
  constexpr S32 kQuadrant = 79;
  // A quarter of the box: its left edge, the top of its icon, the y of its text and the date to
  // show. Read row by row, the phases run in the order of the moon's cycle.
  struct Quadrant {
    S32 x, iconTop, textY, month, day;
    const ICON* pIcon;
  } quads[] = {
      {x0, y0 + 91, y0 + 51, nm, nd, aMoonPhaseIcon[AstroQuadrumNewMoon]},
      {x0 + kQuadrant, y0 + 91, y0 + 51, qm, qd, aMoonPhaseIcon[AstroQuadrumFirstQuarter]},
      {x0, y0 + 43, y0 + 2, fm, fd, aMoonPhaseIcon[AstroQuadrumFullMoon]},
      {x0 + kQuadrant, y0 + 43, y0 + 2, lm, ld, aMoonPhaseIcon[AstroQuadrumThirdQuarter]},
  };
  const FONT_DEF* pFont = s_pFont(16);
  for (const Quadrant& q : quads) {
    if (q.pIcon != nullptr) {
      const S32 w = static_cast<S32>(G_ICON_u32GetWidth(q.pIcon)), h = static_cast<S32>(G_ICON_u32GetHeight(q.pIcon));
      // y grows upward and icons are placed by their lower edge, so the height is taken off the
      // top: an icon 30 high in the upper row starts at y0+61. This lines up the tops of icons of
      // different heights.
      s_vPutIcon(pBitmap, q.pIcon, q.x + (kQuadrant - w) / 2, q.iconTop - h);
    }
    char acAscii[16], acText[40];
    // Month first, padded to two digits: 4 July gives 07/04.
    std::snprintf(acAscii, sizeof acAscii, "%02d/%02d", static_cast<int>(q.month), static_cast<int>(q.day));
    s_vUiText(acText, sizeof acText, acAscii);
    const S32 w = s_nWidth(pFont, acText);
    // A date wider than its quadrant starts at the left edge; centring it would push it into the
    // quadrant on its left.
    s_nPut(pBitmap, w < kQuadrant ? q.x + (kQuadrant - w) / 2 : q.x, q.textY, pFont, acText);
  }
}

// ---- Leg boxes.

void T_NAV_INFOBOX_vRenderDualInfoBox2(BITMAP* pBitmap, POINT* ppt, U32 nLang, FOURCHARID fcidUpper,
                                       FOURCHARID fcidLower) {
  // Without navigation nothing is drawn, not even the bar; the waypoint boxes, in contrast, appear
  // with "---".
  if (!s_bNavigating()) return;
  const S32 x0 = ppt->x, y0 = ppt->y;
  s_vBar(pBitmap, x0, y0);
  s_vHLine(pBitmap, x0 + 4, x0 + 155, y0 + 48);
  s_vHLine(pBitmap, x0 + 4, x0 + 155, y0 + 49);
  // The upper value fills y0+50 to the box top at y0+94, the lower one starts at y0-1 and is 49
  // high, ending at the separator on y0+48. Changing one height means moving the separator too.
  T_INFO_nDrawInfoBox(pBitmap, kBoxWidth, 44, x0, y0 + 50, fcidUpper, s_pFont(26), s_pFont(14), IBS_NONE,
                      JUSTIFY_LEFT, nLang);
  T_INFO_nDrawInfoBox(pBitmap, kBoxWidth, 49, x0, y0 - 1, fcidLower, s_pFont(26), s_pFont(14), IBS_NONE,
                      JUSTIFY_LEFT, nLang);
}

// Draws the outer rows by value id and the middle row from what the caller passes: icon at the
// left, small label over the name at the right. A null label or name, or an icon number outside
// the table, leaves that part out and the rest is still drawn. It does not test for navigation;
// that is up to the caller.
void IBRF_vRender3RowWaypointInfoBox955(BITMAP* pBitmap, POINT* ppt, U32 nLang, const char* pMiddleRowLabelText,
                                        const char* pWaypointName, BOOLEAN bShowWaypointIcon, FOURCHARID TopFcid,
                                        FOURCHARID BottomFcid, U8 u8Icon) {
  const S32 x0 = ppt->x, y0 = ppt->y;
  s_vBar(pBitmap, x0, y0);
  s_vFilled(pBitmap, x0 + 2, y0 + 62, 154, 2);
  s_vFilled(pBitmap, x0 + 2, y0 + 30, 154, 2);
  T_INFO_nDrawInfoBox(pBitmap, kBoxWidth, 30, x0 + 2, y0 + 64, TopFcid, s_pFont(26), s_pFont(14), IBS_NONE,
                      JUSTIFY_LEFT, nLang);
  const ICON* pIcon = bShowWaypointIcon ? s_pLargeWaypointIcon(u8Icon) : nullptr;
  // Centred on y0+47, the middle of the row between the separators at y0+30 and y0+62: an icon 24
  // high starts at y0+35.
  if (pIcon != nullptr) s_vPutIcon(pBitmap, pIcon, x0 + 2, y0 + 47 - static_cast<S32>(G_ICON_u32GetHeight(pIcon)) / 2);
  const FONT_DEF* pLabel = s_pFont(9);
  if (pMiddleRowLabelText != nullptr) {
    // The label hangs from the upper separator, its font height taken off y0+64, while the name
    // below it sits at a fixed y.
    s_vPutRight(pBitmap, x0 + 156, y0 + 64 - static_cast<S32>(G_STRING_u32GetHeight(pLabel)), pLabel,
                pMiddleRowLabelText);
  }
  if (pWaypointName != nullptr) s_vPutRight(pBitmap, x0 + 156, y0 + 36, s_pFont(14), pWaypointName);
  T_INFO_nDrawInfoBox(pBitmap, kBoxWidth, 31, x0 + 2, y0 - 1, BottomFcid, s_pFont(26), s_pFont(14), IBS_NONE,
                      JUSTIFY_LEFT, nLang);
}

// The first id goes to the upper half and the second to the lower, here and in the three boxes
// that follow.
void IBRF_vRenderCrossTrackOverErrorDistanceToGoInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION, U32 nLang) {
  T_NAV_INFOBOX_vRenderDualInfoBox2(pBitmap, ppt, nLang, FCID_IXTE, FCID_IDTG);
}

void IBRF_vRenderTimeToGoOverSpeedInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION, U32 nLang) {
  T_NAV_INFOBOX_vRenderDualInfoBox2(pBitmap, ppt, nLang, FCID_ITTG, FCID_ISPD);
}

void IBRF_vRenderCourseMadeGoodOverSpeedMadeGoodInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION, U32 nLang) {
  T_NAV_INFOBOX_vRenderDualInfoBox2(pBitmap, ppt, nLang, FCID_ICMG, FCID_ISMG);
}

void IBRF_vRenderCurrentTrackOverCourseMadeGoodInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION, U32 nLang) {
  T_NAV_INFOBOX_vRenderDualInfoBox2(pBitmap, ppt, nLang, FCID_ITRK, FCID_ICMG);
}

// Unlike the two-value boxes, this one is drawn without navigation too, with "---" in place of the
// name.
void IBRF_vRenderWayPointOverTimeToGoInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION eDirection, U32 nLang) {
  const S32 x0 = ppt->x, y0 = ppt->y;
  s_vBar(pBitmap, x0, y0);
  const BOOLEAN bNav = s_bNavigating();
  U32 u32Slot = 0xFFFF;
  if (bNav) H_DATABASE_bFetchU32(FCID_IDWP, &u32Slot, nullptr, nullptr);
  char acName[NAV_POSITION_TEXT_BYTES];
  U8 u8Icon = 0;
  s_vWaypoint(bNav, u32Slot, acName, sizeof acName, &u8Icon);
  const FONT_DEF* pName = s_pFont(14);
  s_vPutRight(pBitmap, x0 + 156, y0 + 98 - static_cast<S32>(G_STRING_u32GetHeight(pName)), pName, acName);
  const ICON* pIcon = s_pLargeWaypointIcon(0);
  // Centred on y0+71, the middle of the half above the separator.
  if (pIcon != nullptr) s_vPutIcon(pBitmap, pIcon, x0 + 2, y0 + 71 - static_cast<S32>(G_ICON_u32GetHeight(pIcon)) / 2);
  s_vHLine(pBitmap, x0 + 4, x0 + 155, y0 + 48);
  s_vHLine(pBitmap, x0 + 4, x0 + 155, y0 + 49);
  T_INFO_nDrawInfoBox(pBitmap, 156, 49, x0, y0 - 1, FCID_ITTG, s_pFont(32), s_pFont(14), IBS_NONE, JUSTIFY_LEFT,
                      nLang);
  // Moves the caller's point one box width to the right, ready for a next box. The other renderers
  // here leave *ppt unchanged, so a caller must not add the width again after this one.
  if (eDirection == VIBD_RIGHT) ppt->x += kBoxWidth;
}

// The first id is the top row, so ITTG stands above the waypoint and IDTG below it, the reverse of
// the order in the name.
void IBRF_vRenderDistanceToGoOverTimeToGoInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION, U32 nLang) {
  s_vThreeRowBox(pBitmap, ppt, nLang, false, FCID_ITTG, FCID_IDTG);
}

void IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION, U32 nLang) {
  s_vThreeRowBox(pBitmap, ppt, nLang, false, FCID_IETA, FCID_IDTG);
}

// Passing true selects the route's last waypoint, and the ids change along with it to ITTF and
// IDTF; flag and ids must be switched together, or the name and the values would belong to
// different waypoints.
void IBRF_vRenderDistanceToGoOverTimeToGoFinalInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION, U32 nLang) {
  s_vThreeRowBox(pBitmap, ppt, nLang, true, FCID_ITTF, FCID_IDTF);
}

void IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalFinalInfoBox(BITMAP* pBitmap, POINT* ppt, VIB_DIRECTION,
                                                                  U32 nLang) {
  s_vThreeRowBox(pBitmap, ppt, nLang, true, FCID_IETF, FCID_IDTF);
}
