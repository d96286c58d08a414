// Strings: draws and measures texts in the current language form through the text engine,
// draws outlined text, and expands the waypoint-type marker of wide waypoint names into the
// type's localized name. Outlined strings are kept composed between frames: each pixel the
// five passes touch is either a colour (some pass covers it fully, so the background no
// longer shows) or the five coverages to blend over the background in pass order, so a
// string drawn before is one walk over its pixels; each blended pixel keeps its last
// background and result, so over an unchanged background the walk blends nothing. Runs on
// the caller's thread; drawing inside draw callbacks.
#include "graphics/g_string.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/g_fonts.h"
#include "lang_messages.h"
#include "tasklayer/l_mutex.h"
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

// The passes of an outlined string in drawing order: the four outline passes, then the text.
constexpr int PASSES = 5;

// A run of pixels of one row of a composed outlined string: colours to copy, or pixels whose
// five coverages are blended over the background.
struct ComposedRun {
  S32 s32Row;     // counted upwards from the anchor's row
  S32 s32Column;  // first column, counted from the anchor
  U32 u32Length;
  bool bColour;
  U32 u32First;  // first entry in colours, or first pixel in coverages
};

// Where a part of the string lies, for the checks that decide whether the five passes draw it
// whole (see s_bDrawsWhole).
struct ComposedPart {
  S32 s32X;  // anchor column of the part, counted from the string's anchor
  S32 s32GlyphLow;
  S32 s32GlyphTop;
};

struct Composed {
  bool bUsable;  // false: glyphs overlap, the five passes are drawn as they are
  int nParts;
  ComposedPart aParts[2];
  S32 s32Width;  // the x the whole string reaches
  std::vector<ComposedRun> runs;
  std::vector<COLOR> colours;
  std::vector<std::array<U8, PASSES>> coverages;
  // For each blended pixel the background it was last blended over and the result: the
  // pixels under a readout mostly stay as they were from one frame to the next. Written while
  // drawing, under the text lock.
  mutable std::vector<COLOR> lastUnder, lastOver;
};

constexpr size_t MAX_COMPOSED_BYTES = 256u << 10;

// Kept composed strings by key (size handle, layout key, colours, the parts' bytes); used
// holding resource RES_TRUETYPE_FONT, as the text engine's own caches are.
std::unordered_map<std::string, Composed> s_composed;
size_t s_composedBytes = 0;
std::string s_key;

class TextLock {
 public:
  TextLock() { L_MUTEX_LockWait(RES_TRUETYPE_FONT); }
  ~TextLock() { L_MUTEX_Unlock(RES_TRUETYPE_FONT); }
  TextLock(const TextLock&) = delete;
  TextLock& operator=(const TextLock&) = delete;
};

// A pixel's five coverages blended over its background in pass order.
COLOR s_colBlend(COLOR background, const std::array<U8, PASSES>& a, COLOR colorFont, COLOR colorOutline) {
  const U64 u64Font = G_TRUETYPE_u64Spread(colorFont), u64Outline = G_TRUETYPE_u64Spread(colorOutline);
  COLOR colour = background;
  for (int k = 0; k < PASSES - 1; ++k) {
    if (a[k] != 0) colour = G_TRUETYPE_colBlendSpread(colour, u64Outline, a[k]);
  }
  if (a[PASSES - 1] != 0) colour = G_TRUETYPE_colBlendSpread(colour, u64Font, a[PASSES - 1]);
  return colour;
}

// Composes the parts' masks: the union coverage (at most one glyph a pixel), then every
// pixel of the box grown by one that some pass covers.
bool s_bCompose(const Parts& parts, const FONT_DEF* pFont, COLOR colorFont, COLOR colorOutline, Composed* pOut) {
  Composed& out = *pOut;
  out = Composed{};
  out.nParts = parts.nCount;
  G_TRUETYPE_MASK masks[2];
  S32 x = 0;
  S32 left = 0, right = 0, low = 0, top = 0;
  bool bAny = false;
  for (int i = 0; i < parts.nCount; ++i) {
    G_TRUETYPE_MASK& m = masks[i];
    if (!G_TRUETYPE_bGetMask(parts.apText[i], pFont, &m)) return false;
    out.aParts[i] = ComposedPart{x, m.s32GlyphLow, m.s32GlyphTop};
    if (m.bOverlap) return true;  // kept as not usable
    if (m.s32Rows > 0) {
      const S32 l = x + m.s32Left, r = l + m.s32Columns, b = m.s32Low, t = b + m.s32Rows;
      left = bAny ? std::min(left, l) : l;
      right = bAny ? std::max(right, r) : r;
      low = bAny ? std::min(low, b) : b;
      top = bAny ? std::max(top, t) : t;
      bAny = true;
    }
    x += m.s32Width;
  }
  out.s32Width = x;
  // The union coverage over [left, right) x [low, top).
  const S32 w = right - left, h = top - low;
  std::vector<U8> cover(bAny ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0, 0);
  for (int i = 0; i < parts.nCount && bAny; ++i) {
    const G_TRUETYPE_MASK& m = masks[i];
    for (S32 r = 0; r < m.s32Rows; ++r) {
      for (S32 c = 0; c < m.s32Columns; ++c) {
        const U8 a = m.coverage[static_cast<size_t>(r) * static_cast<size_t>(m.s32Columns) + static_cast<size_t>(c)];
        if (a == 0) continue;
        U8& cell = cover[static_cast<size_t>(m.s32Low + r - low) * static_cast<size_t>(w) +
                         static_cast<size_t>(out.aParts[i].s32X + m.s32Left + c - left)];
        if (cell != 0) return true;  // two glyphs on one pixel: not usable
        cell = a;
      }
    }
  }
  out.bUsable = true;
  if (!bAny) return true;
  auto at = [&](S32 c, S32 r) -> U32 {
    if (c < left || c >= right || r < low || r >= top) return 0;
    return cover[static_cast<size_t>(r - low) * static_cast<size_t>(w) + static_cast<size_t>(c - left)];
  };
  // A pass drawn from the anchor moved by (dx, dy) covers pixel p with the coverage at p - (dx, dy).
  constexpr std::array<POINT, PASSES> offsets = {{{-1, -1}, {+1, +1}, {-1, +1}, {+1, -1}, {0, 0}}};
  for (S32 r = low - 1; r <= top; ++r) {
    ComposedRun* pRun = nullptr;
    for (S32 c = left - 1; c <= right; ++c) {
      std::array<U8, PASSES> a{};
      int nLastFull = -1;
      bool bTouched = false;
      for (int k = 0; k < PASSES; ++k) {
        a[k] = static_cast<U8>(at(c - offsets[k].x, r - offsets[k].y));
        if (a[k] != 0) bTouched = true;
        if (a[k] == 255) nLastFull = k;
      }
      if (!bTouched) {
        pRun = nullptr;
        continue;
      }
      const bool bColour = nLastFull >= 0;
      if (pRun == nullptr || pRun->bColour != bColour) {
        out.runs.push_back(ComposedRun{r, c, 0, bColour,
                                       static_cast<U32>(bColour ? out.colours.size() : out.coverages.size())});
        pRun = &out.runs.back();
      }
      ++pRun->u32Length;
      if (!bColour) {
        out.coverages.push_back(a);
        continue;
      }
      COLOR colour = nLastFull == PASSES - 1 ? colorFont : colorOutline;
      for (int k = nLastFull + 1; k < PASSES; ++k) {
        if (a[k] != 0) {
          colour = G_TRUETYPE_colBlendSpread(colour, G_TRUETYPE_u64Spread(k == PASSES - 1 ? colorFont : colorOutline),
                                             a[k]);
        }
      }
      out.colours.push_back(colour);
    }
  }
  // The memo starts as the blend over black.
  out.lastUnder.assign(out.coverages.size(), 0);
  out.lastOver.resize(out.coverages.size());
  for (size_t i = 0; i < out.coverages.size(); ++i) out.lastOver[i] = s_colBlend(0, out.coverages[i], colorFont, colorOutline);
  return true;
}

// TRUE when each of the five passes draws every part whole from the anchor: each part's
// moved anchors lie within the clip columns, right of column 0 and left of the bitmap's
// right edge, and every glyph box lies between the bitmap's bottom and top rows.
bool s_bDrawsWhole(const BITMAP* pDest, const Composed& c, POINT anchor) {
  for (int i = 0; i < c.nParts; ++i) {
    const ComposedPart& part = c.aParts[i];
    const S32 x = anchor.x + part.s32X;
    if (x - 1 <= 0 || x - 1 < pDest->s32ClipLeft || x + 1 > pDest->s32ClipRight || x + 1 >= pDest->pixels_wide) {
      return false;
    }
    // (a part without glyphs has 0 and 0 here: checked all the same, which only ever sends
    // it to the five passes)
    if (anchor.y - 1 + part.s32GlyphLow < 0 || anchor.y + 1 + part.s32GlyphTop >= pDest->pixels_high) {
      return false;
    }
  }
  return true;
}

void s_vDrawComposed(BITMAP* pDest, const Composed& c, POINT anchor, COLOR colorFont, COLOR colorOutline) {
  const S32 s32Columns = pDest->pixels_wide;
  for (const ComposedRun& run : c.runs) {
    const S32 first = anchor.x + run.s32Column;
    const S32 from = std::max<S32>(first, 0);
    const S32 to = std::min<S32>(first + static_cast<S32>(run.u32Length), s32Columns);
    if (from >= to) continue;
    COLOR* pRow = G_PIXEL_pAddress(pDest, 0, anchor.y + run.s32Row);
    if (run.bColour) {
      std::memcpy(pRow + from, c.colours.data() + run.u32First + (from - first),
                  static_cast<size_t>(to - from) * sizeof(COLOR));
      continue;
    }
    const size_t i0 = run.u32First + static_cast<size_t>(from - first);
    const std::array<U8, PASSES>* pCoverage = c.coverages.data() + i0;
    COLOR* pUnder = c.lastUnder.data() + i0;
    COLOR* pOver = c.lastOver.data() + i0;
    for (S32 i = 0; i < to - from; ++i) {
      const COLOR under = pRow[from + i];
      if (under != pUnder[i]) {
        pUnder[i] = under;
        pOver[i] = s_colBlend(under, pCoverage[i], colorFont, colorOutline);
      }
      pRow[from + i] = pOver[i];
    }
  }
}

// The kept composed form of the outlined string, composed when not kept yet; null when the
// text engine could not lay a part out.
const Composed* s_pComposed(const Parts& parts, const FONT_DEF* pFont, COLOR colorFont, COLOR colorOutline) {
  s_key.clear();
  const U32 u32Layout = G_TRUETYPE_u32LayoutKey();
  s_key.append(reinterpret_cast<const char*>(&pFont), sizeof pFont);
  s_key.append(reinterpret_cast<const char*>(&u32Layout), sizeof u32Layout);
  s_key.append(reinterpret_cast<const char*>(&colorFont), sizeof colorFont);
  s_key.append(reinterpret_cast<const char*>(&colorOutline), sizeof colorOutline);
  for (int i = 0; i < parts.nCount; ++i) {
    const U32 u32Length = U_WSTRING_u32w_strlen(parts.apText[i], FALSE);
    s_key.append(reinterpret_cast<const char*>(&u32Length), sizeof u32Length);
    s_key.append(parts.apText[i], u32Length);
  }
  if (const auto it = s_composed.find(s_key); it != s_composed.end()) return &it->second;
  Composed composed;
  if (!s_bCompose(parts, pFont, colorFont, colorOutline, &composed)) return nullptr;
  const size_t bytes = s_key.size() + sizeof(Composed) + 64 + composed.runs.size() * sizeof(ComposedRun) +
                       composed.colours.size() * sizeof(COLOR) + composed.coverages.size() * (PASSES + 2 * sizeof(COLOR));
  if (s_composedBytes + bytes > MAX_COMPOSED_BYTES) {
    s_composed.clear();
    s_composedBytes = 0;
  }
  s_composedBytes += bytes;
  return &s_composed.emplace(s_key, std::move(composed)).first->second;
}

// The outlined string as five passes of the text engine.
void s_vPutFivePasses(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont, const Parts& parts,
                      COLOR colorOutline) {
  for (const POINT& offset : s_OutlineOffsets) {
    POINT pt{pAnchor->x + offset.x, pAnchor->y + offset.y};
    for (int i = 0; i < parts.nCount; ++i) G_TRUETYPE_M_vPut(pDest, parts.apText[i], &pt, colorOutline, pFont);
  }
  for (int i = 0; i < parts.nCount; ++i) G_TRUETYPE_M_vPut(pDest, parts.apText[i], pAnchor, colorFont, pFont);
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
  const Parts parts = s_split(static_cast<const char*>(pString));
  if (pDest == nullptr || pFont == nullptr || parts.nCount == 0) {
    s_vPutFivePasses(pDest, colorFont, pAnchor, pFont, parts, colorOutline);
    return;
  }
  TextLock lock;
  const Composed* pComposed = s_pComposed(parts, pFont, colorFont, colorOutline);
  if (pComposed == nullptr || !pComposed->bUsable || !s_bDrawsWhole(pDest, *pComposed, *pAnchor)) {
    s_vPutFivePasses(pDest, colorFont, pAnchor, pFont, parts, colorOutline);
    return;
  }
  s_vDrawComposed(pDest, *pComposed, *pAnchor, colorFont, colorOutline);
  pAnchor->x += pComposed->s32Width;
}

U32 G_STRING_u32GetWidth(const FONT_DEF* pFont, const void* pString) {
  if (pFont == nullptr) return 0;
  const Parts parts = s_split(static_cast<const char*>(pString));
  U32 u32Width = 0;
  for (int i = 0; i < parts.nCount; ++i) u32Width += G_TRUETYPE_M_u32GetWidth(parts.apText[i], pFont);
  return u32Width;
}

U32 G_STRING_u32GetHeight(const FONT_DEF* pFont) { return G_FONTS_u32GetHeight(pFont); }
