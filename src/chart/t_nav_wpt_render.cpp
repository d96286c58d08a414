// Point symbols of the navigation overlay on the flat chart panes (view task, inside the
// overlay that holds RES_NAV_DATA): each waypoint with its icon and a name shortened to
// the room its neighbours leave, casting rings around waypoints at close range, the
// trolling grid around the grid waypoint, and the proximity flags with the distance to the
// nearest waypoints, with the proximity list the waypoints fill while they are drawn.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/t_nav_draw.h"
#include "chart/t_nav_draw_util.h"
#include "chart/t_nav_internal.h"
#include "chart/t_nav_scalebar.h"
#include "graphics/g_box.h"
#include "graphics/g_circle.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "graphics/g_string.h"
#include "nav/nav_icons.h"
#include "nav/t_nav_name.h"
#include "nav/t_nav_twr.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/model.h"
#include "util/language.h"
#include "util/u_convert.h"

using namespace tnav_draw;

namespace {

// Turns waypoints given in Mercator metres into pixels on a pane and draws their icons, labels,
// rings, grid and distance flags. Positions are first taken relative to the pane centre and
// dropped or clipped there, before the conversion to pixels. Drawing a waypoint may also append
// its index to a shared proximity table, so that table has to be cleared before a new pass and
// read after it. Display options come from the settings database at each call, and a missing one
// falls back to a default or skips the drawing.
constexpr U32 kNameColorPalette1 = 32;  // colour-table entries
constexpr U32 kNameColor = 35;
constexpr U32 kRingColor = 37;
constexpr U32 kFlagTextColorPalette2 = 40;
constexpr U32 kGridBoxColor = 238;
constexpr S32 kKitGridColor = 23;
constexpr S32 kDeclutterOverlap = -1;
constexpr S32 kDeclutterNoNeighbour = 0x7FFFFFFF;
constexpr U8 kMobIcon = 30;
constexpr S32 kNameBytes = 10;  // bytes of a name shown on the chart

// Only the first s_u32WPPCount entries are valid; clearing or cutting the list changes the count
// and leaves old indices behind it.
U16 s_ProxTable[NAV_MAX_SLOTS];  // view task only
U32 s_u32WPPCount = 0;

bool s_bUnicode() { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

// The name as shown: its first 10 bytes, ended.
void s_vShownName(const WAYPOINT* pW, char acOut[kNameBytes + 2]) {
  // The two bytes past the 10 copied stay zero, which ends the text for one-byte and UTF-16 names
  // alike. The copy takes 10 bytes even if the name ends earlier.
  std::memset(acOut, 0, kNameBytes + 2);
  std::memcpy(acOut, pW->sName, kNameBytes);
}

// Width of the character at pName[i] (one byte, or a UTF-16 pair) and its length.
U32 s_u32CharWidth(const FONT_DEF* pFont, const char* pName, S32 i, S32* pnLen) {
  if (!s_bUnicode()) {
    *pnLen = 1;
    return G_FONTS_u32GetWidth(pFont, static_cast<U8>(pName[i]));
  }
  *pnLen = 2;
  // The high byte comes first. Outside the branch below, the width is looked up by the low byte
  // alone.
  const U8 hi = static_cast<U8>(pName[i]), lo = static_cast<U8>(pName[i + 1]);
  if (MODEL_bInternationalModel4() && nCurrentLanguage() != LANGUAGE_JAPANESE) {
    return T_NAV_EDIT_u32GetWidthChineseWypt(pFont, static_cast<U16>((hi << 8) | lo));
  }
  return G_FONTS_u32GetWidth(pFont, lo);
}

bool s_bCharEnd(const char* pName, S32 i) {
  // Tested before any byte is read, so i never runs past the 10 bytes: that is 10 narrow
  // characters or 5 UTF-16 ones.
  if (i >= kNameBytes) return true;
  return s_bUnicode() ? (pName[i] == 0 && pName[i + 1] == 0) : pName[i] == 0;
}

// A text drawn four times in the outline colour around the anchor, then in its colour.
void s_vOutlinedName(BITMAP* pBitmap, POINT anchor, const FONT_DEF* pFont, const char* pText, COLOR text,
                     COLOR outline) {
  static constexpr POINT kOffsets[4] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
  for (const POINT& o : kOffsets) {
    POINT at{anchor.x + o.x, anchor.y + o.y};
    T_NAV_EDIT_vRenderWyptRteTrkName(pBitmap, outline, &at, pFont, pText);
  }
  T_NAV_EDIT_vRenderWyptRteTrkName(pBitmap, text, &anchor, pFont, pText);
}

bool s_bDeclutterOn() {
  BOOLEAN b = FALSE, bValid = FALSE;
  // Counts as off unless the setting is stored, valid and true.
  return H_DATABASE_bFetchBoolean(FCID_SNWD, &b, &bValid, nullptr) && bValid && b;
}

// The scale bar row of the pane's scale and the Mercator metres of one bar length.
const SCALE_BAR_LENGTHS* s_pBar(const NAV_VIEW_INFO* pNVI, S64* pnBarMM) {
  const SCALE_BAR_LENGTHS* pRow = T_NAV_pGetScaleBarLengths(pNVI->nChartScale);
  // The factor is divided by 1024 through the shift: a factor of 1,536 and a 200 m bar give 300
  // Mercator metres. Without a row the output is left untouched, so callers set it beforehand.
  if (pRow != nullptr) *pnBarMM = (static_cast<S64>(U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y)) * pRow->nMeters) >> 10;
  return pRow;
}

}  // namespace

void T_NAV_vClearProximityList(void) { s_u32WPPCount = 0; }
// Can only shorten the list; a count above the present one changes nothing.
void T_NAV_vCutProximityList(U32 u32Count) { s_u32WPPCount = std::min(s_u32WPPCount, u32Count); }
U32 T_NAV_u32GetProximityList(const U16** ppu16Ids) {
  // Hands out the table itself, not a copy, so its contents change when waypoints are drawn again.
  if (ppu16Ids != nullptr) *ppu16Ids = s_ProxTable;
  return s_u32WPPCount;
}

// Fits a name into W pixels, icon included, by cutting it and adding three dots. A W of zero or
// less means no limit. The output is cleared first, so it stays empty when there is no room even
// for the dots.
void T_NAV_vWaypointLabel(const char* pNameIn, S32 W, S32 nIconWidth, char* pOut, size_t nOut) {
  const FONT_DEF* pFont = pFont14();
  std::memset(pOut, 0, nOut);
  // At most the shown bytes, read only up to the name's end.
  char pName[kNameBytes + 2] = {};
  const S32 nStep = s_bUnicode() ? 2 : 1;
  for (S32 i = 0; i + nStep <= kNameBytes && !s_bCharEnd(pNameIn, i); i += nStep) {
    std::memcpy(pName + i, pNameIn + i, static_cast<size_t>(nStep));
  }
  const S32 nName = static_cast<S32>(T_NAV_EDIT_u32GetWidthWaypointName(pFont, pName));
  if (W <= 0 || nName + nIconWidth <= W) {
    std::memcpy(pOut, pName, std::min<size_t>(kNameBytes + 2, nOut));
    return;
  }
  char acSuffix[16] = {};
  if (s_bUnicode()) {
    U_WSTRING_vAscii2Unicode(acSuffix, "...", sizeof acSuffix - 2, TRUE);
  } else {
    std::strcpy(acSuffix, "...");
  }
  const S32 nSuffix = static_cast<S32>(G_STRING_u32GetWidth(pFont, acSuffix));
  if (W <= nSuffix + nIconWidth) return;
  // Pixels left for the characters. With W 60, an icon of 20 and dots of 9, A is 31; characters 8
  // wide are taken while the sum stays below 31, so three fit (24) and the fourth (32) ends the
  // loop. If not even the first fits, the label is just the dots.
  const S32 A = W - nIconWidth - nSuffix;
  S32 i = 0, nWidth = 0;
  while (!s_bCharEnd(pName, i)) {
    S32 nLen = 1;
    const S32 cw = static_cast<S32>(s_u32CharWidth(pFont, pName, i, &nLen));
    if (nWidth + cw >= A) break;
    nWidth += cw;
    i += nLen;
  }
  const size_t nSuffixBytes = s_bUnicode() ? 6 : 3;
  // The extra 2 bytes keep room for a UTF-16 zero ending; the ending itself comes from the
  // clearing at the start.
  if (static_cast<size_t>(i) + nSuffixBytes + 2 > nOut) return;
  std::memcpy(pOut, pName, static_cast<size_t>(i));
  std::memcpy(pOut + i, acSuffix, nSuffixBytes);
}

void T_NAV_vRenderWaypoint(S32 nIndex, const WAYPOINT* pWaypoint, NAV_VIEW_INFO* pNVI, S32 s32DeclutterWaypoint) {
  if (pWaypoint == nullptr || pNVI == nullptr || pNVI->nPixelsPerMMM <= 0) return;
  // Compares the low six bits only, so the upper two bits of the status do not affect whether the
  // waypoint is drawn.
  const U8 u8Kind = pWaypoint->u8Status & 0x3F;
  if (u8Kind != WPT_STATUS_WAYPOINT && u8Kind != WPT_STATUS_TEMPORARY && u8Kind != WPT_STATUS_MOB) return;
  const POINT rel = ptRelative(pNVI, pWaypoint->pt);
  // A waypoint outside the clip limit leaves here and so never enters the proximity list either.
  if (!bInside(rel, nClipLimit(pNVI))) return;

  // Icon numbers come unchecked from files and imports: one beyond the table draws icon 0.
  const U8 u8Icon = pWaypoint->u8Icon < NAV_ICON_COUNT ? pWaypoint->u8Icon : 0;
  const bool bDeclutter = s_bDeclutterOn();
  const bool bOverlap = s32DeclutterWaypoint == kDeclutterOverlap;
  const ICON* pIcon = g_NAV_Icons_Large[u8Icon];
  if (bDeclutter && bOverlap && u8Icon != kMobIcon) pIcon = &Waypoint_dctr_icon;
  const ROUTE& active = tnav::sRoute().route;
  // Comes after the declutter choice so that the first point of the active route keeps its start
  // icon even when it overlaps.
  if (active.nCount > 0 && active.anWaypoint[0] == nIndex) pIcon = &WaypointStart_icon;

  const POINT p = ptPixel(pNVI, rel);
  // Measured after the final icon choice, since the ring centre, the room for the name and its
  // position depend on this size.
  const S32 w = static_cast<S32>(G_ICON_u32GetWidth(pIcon)), h = static_cast<S32>(G_ICON_u32GetHeight(pIcon));
  const POINT corner{p.x - w / 2 + 1, p.y - h / 2};
  G_ICON_vPut(pNVI->pBitmap, pIcon, &corner);
  if (!bOverlap) {
    // Works out to one pixel right of p, because the corner was shifted by 1 and the halves
    // cancel. The rings are left out for an overlapping waypoint even with decluttering off.
    POINT centre{corner.x + w / 2, corner.y + h / 2};
    T_NAV_vDrawCastingRings(pNVI, &centre);
  }

  // Done before the declutter return below, so a waypoint shown without its name is still listed.
  // A missing FCID_ISPD reads as 0 and passes the limit, and the count test keeps the write inside
  // the table.
  if (H_DATABASE_bFetchBooleanOr(FCID_SNWP, FALSE) && pNVI->nChartScale <= 16 &&
      H_DATABASE_fFetchOr(FCID_ISPD, 0.0f) <= 15.0f && s_u32WPPCount < NAV_MAX_SLOTS) {
    s_ProxTable[s_u32WPPCount++] = static_cast<U16>(nIndex);
  }

  if (bDeclutter && bOverlap) return;
  S32 W = 0;
  if (s32DeclutterWaypoint != kDeclutterNoNeighbour) {
    POINT room{s32DeclutterWaypoint, 0};
    const POINT origin{0, 0};
    // The neighbour's distance is in Mercator metres and becomes the label's room in pixels. W
    // stays 0, meaning unlimited, when there is no neighbour.
    U_NAV_vConvertMMToPixelNoRotation(&room, &origin, pNVI->nPixelsPerMMM);
    W = room.x;
  }
  // Also discards the value computed from the overlap marker -1 when decluttering is off.
  if (!bDeclutter) W = 0;
  char acName[kNameBytes + 2];
  s_vShownName(pWaypoint, acName);
  char acLabel[32];
  const FONT_DEF* pFont = pFont14();
  T_NAV_vWaypointLabel(acName, W, w, acLabel, sizeof acLabel);
  // Both bytes are tested because a UTF-16 character such as "A" starts with a zero byte and would
  // look empty from the first byte alone.
  if (acLabel[0] == 0 && acLabel[1] == 0) return;
  // Palette 1 swaps the text and outline colours.
  const bool bPal1 = H_DATABASE_u32FetchOr(FCID_SPAL, 0) == 1;
  s_vOutlinedName(pNVI->pBitmap, POINT{p.x + w / 2 + 1, p.y - 9}, pFont, acLabel,
                  colTable(bPal1 ? kNameColorPalette1 : kNameColor), colTable(bPal1 ? kNameColor : kNameColorPalette1));
}

void T_NAV_vDrawCastingRings(NAV_VIEW_INFO* pNVI, POINT* pt) {
  if (pNVI == nullptr || pt == nullptr || pNVI->nChartScale > 12) return;
  float fRadius = 0.0f;
  if (!H_DATABASE_bFetchFloat(FCID_SNCR, &fRadius, nullptr, nullptr)) return;
  const SCALE_BAR_LENGTHS* pRow = T_NAV_pGetScaleBarLengths(pNVI->nChartScale);
  // A zero bar length would be divided by just below.
  if (pRow == nullptr || pRow->nMeters == 0) return;
  const double s = U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y);
  const double dMMPerMetre =
      static_cast<double>((static_cast<S64>(s) * pRow->nMeters) >> 10) / static_cast<double>(pRow->nMeters);
  // The ring's diameter in pixels, rounded to the nearest. The scale is in units of 1/1048576
  // pixel: a radius of 30 m at 1.5 Mercator metres per metre and a scale of 524,288 (half a pixel)
  // gives 45.
  const double dD = std::floor(2.0 * fRadius * pNVI->nPixelsPerMMM / 1048576.0 * dMMPerMetre + 0.5);
  // Written as a negated comparison so that a NaN is refused too, before the conversion to an
  // unsigned integer.
  if (!(dD >= 1.0) || dD > 100000.0) return;
  const U32 D = static_cast<U32>(dD);
  // Four circles with diameters one pixel apart make a thicker line.
  for (U32 k = 0; k < 4; ++k) G_CIRCLE_vDraw(pNVI->pBitmap, colTable(kRingColor), pt, D + k);
}

void T_NAV_vRenderWaypointGrid(NAV_VIEW_INFO* pNVI) {
  if (pNVI == nullptr || pNVI->nPixelsPerMMM <= 0) return;
  U32 u32Id = NAV_ID_NONE;
  float fAngle = 0.0f;
  if (!H_DATABASE_bFetchU32(FCID_IGWP, &u32Id, nullptr, nullptr) || u32Id >= NAV_ID_NONE) return;
  const WAYPOINT* pW = T_NAV_pGetWaypoint(static_cast<U16>(u32Id));
  if (pW == nullptr || pW->u8Status == WPT_STATUS_FREE) return;
  if (!H_DATABASE_bFetchFloat(FCID_SNGA, &fAngle, nullptr, nullptr)) return;
  S64 d64 = 0;
  const SCALE_BAR_LENGTHS* pRow = s_pBar(pNVI, &d64);
  // Grid corners lie 3 bar lengths out on both axes, about 4.24 from the waypoint once rotated, so
  // the limit of an eighth keeps them within 32 bits.
  if (pRow == nullptr || d64 <= 0 || d64 > INT32_MAX / 8) return;
  const S32 d = static_cast<S32>(d64);
  GP_ROTCONTEXT rot;
  gr_ResetRotationContext(&rot);
  gr_SetRotationAngle(&rot, fAngle);
  GR_CONTEXT* gc = &pNVI->GrContext;
  gr_SetColor(gc, kKitGridColor);
  gr_SetDrawingTool(gc, BRUSH);
  gr_SetPixelSize(gc, 2);
  const POINT W = ptRelative(pNVI, pW->pt);
  const S32 L = nClipLimit(pNVI);
  // Rotates a grid point about the waypoint, then shifts it to the pane centre's frame. The sum is
  // taken in 64 bits and held to half the 32-bit range, so the difference of two such coordinates
  // still fits 32 bits.
  auto place = [&](S32 x, S32 y) {
    const POINT in{x, y};
    POINT out;
    U_NAV_vRotatePoint(&rot, &in, &out);
    const S64 px = static_cast<S64>(out.x) + W.x, py = static_cast<S64>(out.y) + W.y;
    return POINT{static_cast<S32>(std::clamp<S64>(px, INT32_MIN / 2, INT32_MAX / 2)),
                 static_cast<S32>(std::clamp<S64>(py, INT32_MIN / 2, INT32_MAX / 2))};
  };
  auto line = [&](POINT a, POINT b) {
    if (!bClipToSquare(&a, &b, L)) return;
    const POINT pa = ptPixel(pNVI, a), pb = ptPixel(pNVI, b);
    gr_SetAbsPenPos(gc, pa.x, pa.y);
    gr_DrawAbsLine(gc, pb.x, pb.y);
  };
  // Seven lines each way, one bar length apart, form six by six cells: with d at 300 they run from
  // -900 to 900.
  for (S32 k = 3; k >= -3; --k) {
    const S32 t = k * d;
    line(place(-3 * d, t), place(3 * d, t));
    line(place(t, -3 * d), place(t, 3 * d));
  }
  const char* const apText[3] = {pRow->sNumber, pRow->sNumber2, pRow->sNumber3};
  for (S32 k = 1; k <= 3; ++k) {
    // Labels sit one, two and three bar lengths from the waypoint along the grid's negative y
    // axis, turning with the grid while the text stays level.
    const POINT at = place(0, -k * d);
    if (!bInside(at, L) || apText[k - 1] == nullptr) continue;
    const POINT P = ptPixel(pNVI, at);
    char acText[40] = {};
    if (s_bUnicode()) {
      U_WSTRING_vAscii2Unicode(acText, apText[k - 1], sizeof acText - 2, TRUE);
    } else {
      std::snprintf(acText, sizeof acText, "%s", apText[k - 1]);
    }
    const S32 tw = static_cast<S32>(G_STRING_u32GetWidth(pFont14(), acText));
    // Leaves 4 pixels either side of the text: a width of 20 gives a 28-pixel box from P.x - 6
    // with the text at P.x - 2.
    const POINT box{P.x - tw / 2 + 4, P.y - 3};
    G_BOX_vDrawFilled(pNVI->pBitmap, colTable(kGridBoxColor), &box, static_cast<U32>(tw + 8), 19);
    POINT text{P.x - tw / 2 + 8, P.y + 1};
    G_STRING_vPut(pNVI->pBitmap, colTable(kNameColor), &text, pFont14(), acText);
  }
  // Puts tool and line width back for later drawing in this context; the colour is not put back.
  gr_SetDrawingTool(gc, STD_PEN);
  gr_SetPixelSize(gc, 1);
}

// Picks the small or large unit by comparing the distance before conversion. With U_KM, 850 takes
// the whole-metre form and 1000 the kilometre form with two decimals. A missing setting counts as
// U_KM, and an unlisted unit gives kilometres at any distance.
void T_NAV_vFormatProximityDistance(float WP_Dist, char* pcOut, size_t nOut) {
  const U32 u32Units = H_DATABASE_u32FetchOr(FCID_SUDS, U_KM);
  const double m = WP_Dist;
  auto put = [&](const char* pFormat, UNIT_TYPE eUnit) {
    std::snprintf(pcOut, nOut, pFormat, dConvertFromInternal(m, D_DISTANCE, eUnit));
  };
  switch (u32Units) {
    case U_STAT_MILES:
      m * 3.2808333290409095 < 1000 ? put("%3.0fft", U_FEET) : put("%.2fsm", U_STAT_MILES);
      break;
    case U_KM:
      m < 1000 ? put("%3.0fm", U_METRES) : put("%.2fkm", U_KM);
      break;
    case U_NAUT_MILES_M:
      m < 1000 ? put("%3.0fm", U_METRES) : put("%.2fnm", U_NAUT_MILES);
      break;
    case U_NAUT_MILES_FT:
      m * 3.775515267229085 < 1000 ? put("%3.0fft", U_FEET) : put("%.2fnm", U_NAUT_MILES);
      break;
    default:
      put("%.2fkm", U_KM);
      break;
  }
}

void T_NAV_vDrawProximityFlag(NAV_VIEW_INFO* pNVI, POINT* pt, float WP_Dist) {
  if (pNVI == nullptr || pt == nullptr) return;
  BITMAP* pBm = pNVI->pBitmap;
  char acText[64] = {};
  // Given just half the buffer because the Unicode step widens the text in place, doubling its
  // bytes.
  T_NAV_vFormatProximityDistance(WP_Dist, acText, sizeof acText / 2);
  if (s_bUnicode()) U_WSTRING_vReplaceNarrowWithWide(acText);
  const FONT_DEF* pFont = pFont14();
  const S32 T = static_cast<S32>(G_STRING_u32GetWidth(pFont, acText));
  // Full flag width, which is T + 30. The box pieces hold 15 pixels of text and 5-pixel slices
  // cover the rest, rounded up: T at 40 gives F 70 and 5 slices, T at 41 gives 6.
  const S32 F = 32 + 13 + T - 15;
  const S32 N = T > 15 ? (T - 15 + 4) / 5 : 0;
  const S32 top = H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE) ? 421 : pBm->s32ClipTop;
  const S32 bottom = pBm->s32ClipBottom, left = pBm->s32ClipLeft, right = pBm->s32ClipRight;
  // Pixel y grows upwards here. The flag stands above and to the right of the point, and flips
  // down or left when that would pass the top or right edge.
  const bool bDown = pt->y + 59 > top;
  const bool bLeft = pt->x + F > right;
  S32 x = pt->x, y = pt->y;
  POINT textAt;
  auto put = [pBm](const ICON* pIcon, S32 px, S32 py) {
    const POINT a{px, py};
    G_ICON_vPut(pBm, pIcon, &a);
  };
  auto turned = [pBm](const ICON* pIcon, S32 px, S32 py) {
    // A half turn makes the upward piece point down and swaps its sides, so the left piece serves
    // the lower right flag and the right piece the lower left.
    const POINT a{px, py}, c{0, 0};
    G_ICON_vPutRotatedAngle(pBm, pIcon, &a, &c, M_PI);
  };
  auto slices = [&](S32 sx, S32 sy) {
    for (S32 k = 0; k < N; ++k) put(&PBox_Middle, sx + 5 * k, sy);
    // Returns the x just past the last slice, where the right end piece goes.
    return sx + 5 * N;
  };
  if (!bDown && !bLeft) {
    // Draws nothing when the chosen side does not fit either. The right edge for long text was
    // already covered by bLeft.
    if (!(y >= bottom && y + 59 <= top && x >= left && x + 59 <= right)) return;
    put(&PBox_R, x, y);
    put(&PBox_End_R, slices(x + 31, y + 22), y + 22);
    textAt = POINT{x + 23, y + 35};
  } else if (bDown && !bLeft) {
    x += 32;
    if (!(y - 59 >= bottom && y <= top && x >= left && x + 59 <= right)) return;
    turned(&PBox_L, x, y);
    put(&PBox_End_R, slices(x + 1, y - 58), y - 58);
    textAt = POINT{x - 6, y - 44};
  } else if (bDown) {
    if (!(y - 59 >= bottom && y <= top && x - F >= left && x <= right)) return;
    turned(&PBox_R, x, y);
    // On the left side the end piece is placed from the text width, so it moves out as the text
    // grows: with T at 40 it starts at x - 69 and the slices fill x - 56 to x - 31.
    const S32 ex = x - 45 - (T - 15) + 1;
    put(&PBox_End_L, ex, y - 58);
    slices(ex + 13, y - 58);
    textAt = POINT{ex + 13 - 3, y - 47};
  } else {
    x -= 30;
    if (!(y >= bottom && y + 59 <= top && x - F >= left && x <= right)) return;
    put(&PBox_L, x, y);
    const S32 ex = x - (T - 15) - 13;
    put(&PBox_End_L, ex, y + 22);
    slices(ex + 13, y + 22);
    textAt = POINT{ex + 13 - 5, y + 35};
  }
  const COLOR col = colTable(H_DATABASE_u32FetchOr(FCID_SPAL, 0) == 2 ? kFlagTextColorPalette2 : kNameColor);
  G_STRING_vPut(pBm, col, &textAt, pFont, acText);
}

S32 T_NAV_iProximitySortBoat(const void* a, const void* b) {
  const float x = static_cast<const NAV_PROXIMITY_RECORD*>(a)->fBoatDistance;
  const float y = static_cast<const NAV_PROXIMITY_RECORD*>(b)->fBoatDistance;
  // Ascending order, nearest first. Returning the float difference as an integer would make
  // distances less than 1 apart look equal.
  if (x > y) return 1;
  if (x == y) return 0;
  return -1;
}

// Same order as the boat version, by the distance from the centre.
S32 T_NAV_iProximitySortCenter(const void* a, const void* b) {
  const float x = static_cast<const NAV_PROXIMITY_RECORD*>(a)->fCenterDistance;
  const float y = static_cast<const NAV_PROXIMITY_RECORD*>(b)->fCenterDistance;
  if (x > y) return 1;
  if (x == y) return 0;
  return -1;
}
