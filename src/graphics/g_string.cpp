// Strings: draws and measures texts in the current language form through the text engine,
// draws outlined text, and expands the waypoint-type marker of wide waypoint names into the
// type's localized name. Runs on the caller's thread; drawing inside draw callbacks.
#include "graphics/g_string.h"

#include <array>

#include "graphics/g_fonts.h"
#include "lang_messages.h"
#include "util/u_wstring.h"

namespace {

constexpr U8 MARKER_BYTE = 0xFD;
constexpr U8 FIRST_WAYPOINT_TYPE = 0xD0;
constexpr U8 LAST_WAYPOINT_TYPE = 0xED;

// The waypoint-type names by type number (marker unit 0xFDD0 + k).
const std::array<const char* const*, 30> s_ChineseWaypoint = {
    Wypt_Airport, Wypt_Anchor, Wypt_Base_Marine_Culture, Wypt_Beverage, Wypt_Boat_Ramp,
    Wypt_Buoy, Wypt_Camp, Wypt_Circle, Wypt_Danger, Wypt_Diamond,
    Wypt_Drilling_Platform, Wypt_Duck, Wypt_Fish, Wypt_Flag, Wypt_Gas,
    Wypt_Home, Wypt_Hydrologic_Station, Wypt_Medical, Wypt_Moor, Wypt_Pattern,
    Wypt_Phone, Wypt_Pier, Wypt_Restaurant, Wypt_Rocks, Wypt_Shower,
    Wypt_Slip, Wypt_Timber, Wypt_Water, Wypt_Weeds, Wypt_Wreck,
};

constexpr std::array<POINT, 4> s_OutlineOffsets = {{{-1, -1}, {+1, +1}, {-1, +1}, {+1, -1}}};

// The parts a string is drawn as: at most a type name and the rest of the name.
struct Parts {
  const char* apText[2];
  int nCount;
};

Parts s_split(const char* pText) {
  Parts parts{{nullptr, nullptr}, 0};
  if (pText == nullptr) return parts;
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    parts.apText[parts.nCount++] = pText;
    return parts;
  }
  const U16 u16Length = static_cast<U16>(U_WSTRING_u32w_strlen(pText, FALSE));
  if (u16Length == 0) return parts;
  const U8* pu8 = reinterpret_cast<const U8*>(pText);
  if (pu8[0] != MARKER_BYTE) {
    parts.apText[parts.nCount++] = pText;
    return parts;
  }
  if (pu8[1] >= FIRST_WAYPOINT_TYPE && pu8[1] <= LAST_WAYPOINT_TYPE) {
    parts.apText[parts.nCount++] = s_ChineseWaypoint[pu8[1] - FIRST_WAYPOINT_TYPE][nCurrentLanguage()];
  }
  if (u16Length > 2 && (pu8[2] != 0 || pu8[3] != 0)) parts.apText[parts.nCount++] = pText + 2;
  return parts;
}

}  // namespace

void G_STRING_vPut(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                   const void* pString) {
  const Parts parts = s_split(static_cast<const char*>(pString));
  for (int i = 0; i < parts.nCount; ++i) {
    G_TRUETYPE_M_vPut(pDest, parts.apText[i], pAnchor, colorFont, pFont);
  }
}

void G_STRING_vPutWithOutline(BITMAP* pDest, COLOR colorFont, POINT* pAnchor,
                              const FONT_DEF* pFont, const void* pString, COLOR colorOutline) {
  if (pAnchor == nullptr) return;
  for (const POINT& offset : s_OutlineOffsets) {
    POINT pt{pAnchor->x + offset.x, pAnchor->y + offset.y};
    G_STRING_vPut(pDest, colorOutline, &pt, pFont, pString);
  }
  G_STRING_vPut(pDest, colorFont, pAnchor, pFont, pString);
}

U32 G_STRING_u32GetWidth(const FONT_DEF* pFont, const void* pString) {
  if (pFont == nullptr) return 0;
  const Parts parts = s_split(static_cast<const char*>(pString));
  U32 u32Width = 0;
  for (int i = 0; i < parts.nCount; ++i) u32Width += G_TRUETYPE_M_u32GetWidth(parts.apText[i], pFont);
  return u32Width;
}

U32 G_STRING_u32GetHeight(const FONT_DEF* pFont) { return G_FONTS_u32GetHeight(pFont); }
