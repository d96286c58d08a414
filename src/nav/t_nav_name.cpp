// Names of waypoints, routes and tracks: the table of waypoint-type codes and their words,
// measuring and drawing names on the overlays, the waypoint manager and the edit pages, and
// the name-entry alphabets. Pure functions of the language and constant tables; they run
// on the caller's thread (view task or navigation task).
#include "nav/t_nav_name.h"

#include <array>
#include <cstring>

#include "graphics/g_string.h"
#include "lang_messages.h"
#include "util/language.h"
#include "util/u_wstring.h"

namespace {

constexpr std::array<CHINESE_WPT_TYPE, 31> s_ChineseWaypoint = {{
    {Wypt_Airport, 0xFDD0},
    {Wypt_Anchor, 0xFDD1},
    {Wypt_Base_Marine_Culture, 0xFDD2},
    {Wypt_Beverage, 0xFDD3},
    {Wypt_Boat_Ramp, 0xFDD4},
    {Wypt_Buoy, 0xFDD5},
    {Wypt_Camp, 0xFDD6},
    {Wypt_Circle, 0xFDD7},
    {Wypt_Danger, 0xFDD8},
    {Wypt_Diamond, 0xFDD9},
    {Wypt_Drilling_Platform, 0xFDDA},
    {Wypt_Duck, 0xFDDB},
    {Wypt_Fish, 0xFDDC},
    {Wypt_Flag, 0xFDDD},
    {Wypt_Gas, 0xFDDE},
    {Wypt_Home, 0xFDDF},
    {Wypt_Hydrologic_Station, 0xFDE0},
    {Wypt_Medical, 0xFDE1},
    {Wypt_Moor, 0xFDE2},
    {Wypt_Pattern, 0xFDE3},
    {Wypt_Phone, 0xFDE4},
    {Wypt_Pier, 0xFDE5},
    {Wypt_Restaurant, 0xFDE6},
    {Wypt_Rocks, 0xFDE7},
    {Wypt_Shower, 0xFDE8},
    {Wypt_Slip, 0xFDE9},
    {Wypt_Timber, 0xFDEA},
    {Wypt_Water, 0xFDEB},
    {Wypt_Weeds, 0xFDEC},
    {Wypt_Wreck, 0xFDED},
    {nullptr, NAV_WPT_TYPE_NONE},
}};

// The largest name field (routes and tracks); waypoint names use 12 of it.
constexpr size_t NAME_FIELD_BYTES = 20;
// A field widened: two bytes per byte of the field and a zero unit, rounded up.
constexpr size_t WIDE_NAME_BYTES = 2 * NAME_FIELD_BYTES + 4;

U16 s_u16Unit(const char* p, size_t i) {
  const U8* pu8 = reinterpret_cast<const U8*>(p);
  return static_cast<U16>((pu8[2 * i] << 8) | pu8[2 * i + 1]);
}

// The word of a code in the current language, or null when the table lacks the code.
const char* s_pWord(U16 u16Code) {
  const U8 u8Index = T_NAV_EDIT_u8GetChineseWyptIndex(u16Code);
  const CHINESE_WPT_TYPE& entry = s_ChineseWaypoint[u8Index];
  if (entry.sName == nullptr) return nullptr;
  return entry.sName[nCurrentLanguage()];
}

// Copies a name of at most NAME_FIELD_BYTES into pDest (zero-filled, WIDE_NAME_BYTES long),
// stopping at its end: the zero unit of a wide name, the NUL of a narrow one. The source is
// read no further than its end or the field, whichever comes first.
void s_vCopyName(char* pDest, const char* pName) {
  std::memset(pDest, 0, WIDE_NAME_BYTES);
  const U8* pu8 = reinterpret_cast<const U8*>(pName);
  // A wide name begins with a zero high byte (Latin), a full-width, katakana or marker unit;
  // the same test as the widening helpers use.
  const U16 u16First = static_cast<U16>((pu8[0] << 8) | (pu8[0] != 0 ? pu8[1] : 0));
  // A name stored in a wide language keeps its units after a change to a narrow one.
  const bool bWide = (pu8[0] == 0 && pu8[1] != 0) || u16First >= 0xFF00 ||
                     (u16First >= 0x30A0 && u16First <= 0x30FF) || (u16First >= 0xFDD0 && u16First <= 0xFDFF);
  if (bWide) {
    for (size_t i = 0; 2 * i + 1 < NAME_FIELD_BYTES; ++i) {
      const U16 u = s_u16Unit(pName, i);
      if (u == 0) break;
      pDest[2 * i] = pName[2 * i];
      pDest[2 * i + 1] = pName[2 * i + 1];
    }
    return;
  }
  for (size_t i = 0; i < NAME_FIELD_BYTES && pName[i] != 0; ++i) pDest[i] = pName[i];
}

bool s_bTypeLanguage(LANGUAGE eLang) {
  return eLang == LANGUAGE_KOREAN || eLang == LANGUAGE_CHINESE_SIMPLIFIED || eLang == LANGUAGE_CHINESE_TRADITIONAL;
}

// ---- Alphabets ----

// A wide alphabet as units; nothing is allocated: the message is read in place.
size_t s_nWideLength(const char* p) {
  size_t n = 0;
  while (s_u16Unit(p, n) != 0) ++n;
  return n;
}

const char* s_pWideAlphabet(U32 nLang) {
  if (nCurrentLanguage() == LANGUAGE_ENGLISH || nLang < FIRST_UNICODE_LANGUAGE || nLang >= NUMBER_OF_LANGUAGES) {
    return Alphabet[LANGUAGE_ENGLISH_UNICODE];
  }
  return Alphabet[nLang];
}

const char* s_pNarrowAlphabet(U32 nLang) {
  // Only the 8-bit languages have 8-bit alphabets; anything else steps through English.
  return nLang < static_cast<U32>(FIRST_UNICODE_LANGUAGE) ? Alphabet[nLang] : Alphabet[LANGUAGE_ENGLISH];
}

}  // namespace

const CHINESE_WPT_TYPE* T_NAV_EDIT_sGetChineseWyptType(U8 u8Index) {
  return &s_ChineseWaypoint[u8Index < s_ChineseWaypoint.size() ? u8Index : NAV_WPT_TYPE_END_INDEX];
}

U8 T_NAV_EDIT_u8GetChineseWyptIndex(U16 u16Code) {
  for (U8 i = 0; s_ChineseWaypoint[i].sName != nullptr; ++i) {
    if (s_ChineseWaypoint[i].u16Id == u16Code) return i;
  }
  return NAV_WPT_TYPE_END_INDEX;
}

U32 T_NAV_EDIT_u32GetWidthChineseWypt(const FONT_DEF* pFont, U16 u16Code) {
  const char* pWord = s_pWord(u16Code);
  return pWord != nullptr ? G_STRING_u32GetWidth(pFont, pWord) : 2;
}

void T_NAV_EDIT_vPutChineseWypt(BITMAP* pBitmap, COLOR color, POINT* pAnchor, const FONT_DEF* pFont,
                                U16 u16Code) {
  const char* pWord = s_pWord(u16Code);
  if (pWord == nullptr) {
    pAnchor->x += 2;
    return;
  }
  G_STRING_vPut(pBitmap, color, pAnchor, pFont, pWord);
}

U32 T_NAV_EDIT_u32GetWidthWaypointName(const FONT_DEF* pFont, const char* pName) {
  if (pName == nullptr) return 0;
  if (!s_bTypeLanguage(nCurrentLanguage())) return G_STRING_u32GetWidth(pFont, pName);
  const U16 u16Code = s_u16Unit(pName, 0);
  // An empty name has no second unit to measure from.
  const U32 u32Rest = u16Code != 0 ? G_STRING_u32GetWidth(pFont, pName + 2) : 0;
  const char* pWord = s_pWord(u16Code);
  return pWord != nullptr ? G_STRING_u32GetWidth(pFont, pWord) + u32Rest : u32Rest + 2;
}

void T_NAV_EDIT_vRenderWyptRteTrkName(BITMAP* pBitmap, COLOR color, POINT* pAnchor, const FONT_DEF* pFont,
                                      const char* pName) {
  if (pBitmap == nullptr || pAnchor == nullptr || pName == nullptr) return;
  pAnchor->y += 3;
  // Widened here rather than in the caller's field: a name widened in place would overrun
  // its 12- or 20-byte field into the next record.
  char acName[WIDE_NAME_BYTES + 2 * NAME_FIELD_BYTES];
  s_vCopyName(acName, pName);
  U_WSTRING_vReplaceNarrowWithWide(acName);
  if (pAnchor->x < pBitmap->s32ClipLeft || pAnchor->x > pBitmap->s32ClipRight || pAnchor->y < pBitmap->s32ClipBottom ||
      pAnchor->y > pBitmap->s32ClipTop) {
    return;
  }
  const LANGUAGE eLang = nCurrentLanguage();
  if (eLang >= FIRST_UNICODE_LANGUAGE) {
    const char* pDraw = acName;
    U16 u16Code = s_u16Unit(acName, 0);
    if (eLang == LANGUAGE_JAPANESE && u16Code >= 0xFDD0 && u16Code <= 0xFDFF) {
      pDraw = acName + 2;
      u16Code = s_u16Unit(pDraw, 0);
    }
    const U32 u32Width = T_NAV_EDIT_u32GetWidthChineseWypt(pFont, u16Code);
    if (static_cast<U32>(pAnchor->x) + u32Width > static_cast<U32>(pBitmap->s32ClipRight)) return;
    G_STRING_vPut(pBitmap, color, pAnchor, pFont, pDraw);
    return;
  }
  // A wide name is narrowed (type codes dropped) and a narrow one copied; the copy is what
  // is measured and drawn. Two spare bytes: a full 20-byte field has no NUL of its own.
  char acNarrow[NAME_FIELD_BYTES + 2] = {};
  U_WSTRING_vUnicode2Ascii(acNarrow, acName, NAME_FIELD_BYTES, TRUE);
  const U32 u32Width = G_STRING_u32GetWidth(pFont, acNarrow);
  if (static_cast<S64>(pAnchor->x) + u32Width > pBitmap->s32ClipRight) return;
  G_STRING_vPut(pBitmap, color, pAnchor, pFont, acNarrow);
}

S32 T_NAV_EDIT_s32StrcmpIgnoreCase(const char* pText1, const char* pText2) {
  return T_NAV_EDIT_s32StrncmpIgnoreCase(pText1, pText2, 0xFFFFFFFFu);
}

S32 T_NAV_EDIT_s32StrncmpIgnoreCase(const char* pText1, const char* pText2, U32 u32Length) {
  auto fold = [](char c) {
    const U8 u = static_cast<U8>(c);
    return static_cast<U8>(u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u);
  };
  const U32 u32Max = u32Length == 0 ? 1 : u32Length;
  for (U32 i = 0;; ++i) {
    const U8 a = fold(pText1[i]);
    const U8 b = fold(pText2[i]);
    if (a != b) return a > b ? 1 : -1;
    if (a == 0 || i + 1 >= u32Max) return 0;
  }
}

U16 T_NAV_u16NextWCharInAlphabet(U32 nLang, U16 cThis) {
  const char* p = s_pWideAlphabet(nLang);
  const size_t n = s_nWideLength(p);
  if (n == 0) return cThis;
  for (size_t i = 0; i < n; ++i) {
    if (s_u16Unit(p, i) == cThis) return s_u16Unit(p, i + 1 < n ? i + 1 : 0);
  }
  return s_u16Unit(p, 0);
}

U16 T_NAV_u16PrevWCharInAlphabet(U32 nLang, U16 cThis) {
  const char* p = s_pWideAlphabet(nLang);
  const size_t n = s_nWideLength(p);
  if (n == 0) return cThis;
  for (size_t i = 0; i < n; ++i) {
    if (s_u16Unit(p, i) == cThis) return s_u16Unit(p, i > 0 ? i - 1 : n - 1);
  }
  return s_u16Unit(p, n - 1);
}

char T_NAV_cNextCharInAlphabet(U32 nLang, char cThis) {
  const char* p = s_pNarrowAlphabet(nLang);
  const size_t n = std::strlen(p);
  if (n == 0) return cThis;
  if (cThis != 0) {
    const char* pFound = static_cast<const char*>(std::memchr(p, cThis, n));
    if (pFound != nullptr) return pFound + 1 < p + n ? pFound[1] : p[0];
  }
  return p[0];
}

char T_NAV_cPrevCharInAlphabet(U32 nLang, char cThis) {
  const char* p = s_pNarrowAlphabet(nLang);
  const size_t n = std::strlen(p);
  if (n == 0) return cThis;
  if (cThis != 0) {
    const char* pFound = static_cast<const char*>(std::memchr(p, cThis, n));
    if (pFound != nullptr) return pFound > p ? pFound[-1] : p[n - 1];
  }
  return p[n - 1];
}

U16 T_NAV_EDIT_u16NextChineseWaypoint(U16 u16Code) {
  const U8 u8Index = T_NAV_EDIT_u8GetChineseWyptIndex(u16Code);
  if (u8Index >= NAV_WPT_TYPE_END_INDEX) return NAV_WPT_TYPE_FIRST;
  return s_ChineseWaypoint[u8Index + 1].u16Id;
}

U16 T_NAV_EDIT_u16PrevChineseWaypoint(U16 u16Code) {
  const U8 u8Index = T_NAV_EDIT_u8GetChineseWyptIndex(u16Code);
  if (u8Index >= NAV_WPT_TYPE_END_INDEX) return NAV_WPT_TYPE_LAST;
  if (u8Index == 0) return NAV_WPT_TYPE_NONE;
  return s_ChineseWaypoint[u8Index - 1].u16Id;
}
