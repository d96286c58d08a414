// LPW column renderers of the sonar draw callbacks (view task): mono bars, the colour
// A-scope and the full colour column. No allocation: the colour renderers share static row
// buffers, safe because only the view task draws.
#include "sonarview/s_lpwcolumn.h"
#include "sonarview/s_sonarpalette.h"

#include <algorithm>
#include <array>

#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_line.h"
#include "sonarview/s_grayscale.h"
#include "system/fourcharid.h"
#include "system/h_database.h"

namespace {

constexpr U32 ENTRY_BLACK = 32;
constexpr U32 ENTRY_WHITE = 35;
constexpr U32 LEVELS = 32;

// Bar length by gray-scale level, in 256ths of the strip width.
constexpr std::array<S32, LEVELS> s_s32ColorAScopeLength2D = [] {
  std::array<S32, LEVELS> a{};
  // Level 0 keeps length 0, level 1 gets 16 and level 31 gets 256, the full strip width.
  for (U32 k = 1; k < LEVELS; ++k) a[k] = static_cast<S32>(8 * k + 8);
  return a;
}();

BOOLEAN s_bSelectTvgView = FALSE;
COLOR s_aColors[LPW_ROWS];
S32 s_aLevels[LPW_ROWS];
// The colours of the Color (Full) column, shared by every callback.
COLOR ColorLPWColumn[LPW_ROWS];

void s_vRow(BITMAP* pBitmap, COLOR color, S32 x0, S32 x1, S32 y) {
  // Callers rely on this for empty runs: a strip of width 0, or a margin of no pixels beside a
  // centred bar, arrives with x1 one less than x0 and must draw nothing.
  if (x1 < x0) return;
  const POINT a = {x0, y}, b = {x1, y};
  G_LINE_vDraw(pBitmap, color, &a, &b);
}

// The palettes whose bars are white (dark backgrounds).
bool s_bDarkPalette() {
  U32 u32 = 0;
  // If the setting cannot be read the palette counts as light and the bars are black. Palette 18
  // lies between the two ranges and is light as well.
  if (!H_DATABASE_bFetchU32(FCID_SSPL, &u32, nullptr, nullptr)) return false;
  return (u32 >= 8 && u32 <= 17) || (u32 >= 19 && u32 <= 22);
}

void s_vCategorize(const U8* pu8Data, COLOR* pColors, S32* ps32Levels, S8 s8Gain) {
  if (ps32Levels != nullptr) std::fill(ps32Levels, ps32Levels + LPW_ROWS, 0);
  S_GRAYSCALE_vCategorize(pu8Data, pColors, ps32Levels, LPW_ROWS, S_SONARPALETTE_pStandardTable(), 0, s8Gain);
}

}  // namespace

S32 S_LPWCOLUMN_s32ColorAScopeLength(U32 u32Level) {
  return u32Level < LEVELS ? s_s32ColorAScopeLength2D[u32Level] : 0;
}

void S_LPWCOLUMN_vSetSelectTvgView(BOOLEAN bSelected) { s_bSelectTvgView = bSelected; }

void vDrawMonoAScopeLPW(BITMAP* pBitmap, const U8* pu8DirectData, U32 u32XOffset, U32 u32Width) {
  const COLOR bar = gCOLOR_pcolColorTable[s_bDarkPalette() ? ENTRY_WHITE : ENTRY_BLACK];
  const U32 D = s_bSelectTvgView ? 180 : 256;
  // Width per data unit in 16.16 fixed point. At width 40 and divisor 256, F is 10240 and a value
  // of 255 gives length 39; the run from x to x + 39 fills all 40 pixels. With divisor 180 a value
  // of 180 already reaches that length.
  const U32 F = (u32Width * 65536u) / D;
  const POINT a = {static_cast<S32>(u32XOffset), 0};
  G_BOX_vDrawFilled(pBitmap, S_SONARPALETTE_colorBackGround(), &a, u32Width, LPW_ROWS);
  const S32 x = static_cast<S32>(u32XOffset);
  for (U32 i = 0; i < LPW_ROWS; ++i) {
    const U32 length = (F * pu8DirectData[i]) >> 16;
    if (length != 0) s_vRow(pBitmap, bar, x, x + static_cast<S32>(length), static_cast<S32>(LPW_ROWS - 1 - i));
  }
}

void vDrawColorAScopeLPW(BITMAP* pBitmap, const U8* pu8DirectData, U32 u32XOffset, U32 u32Width, S8 s8Gain) {
  s_vCategorize(pu8DirectData, s_aColors, s_aLevels, s8Gain);
  const COLOR background = S_SONARPALETTE_colorBackGround();
  const S32 x0 = static_cast<S32>(u32XOffset);
  const S32 w = static_cast<S32>(u32Width);
  const S32 xEnd = x0 + w - 1;
  for (U32 i = 0; i < LPW_ROWS; ++i) {
    const S32 y = static_cast<S32>(LPW_ROWS - 1 - i);
    const COLOR C = s_aColors[i];
    // The cast turns a negative level into a huge number, so levels off either end of the table
    // are drawn as level 31. S_LPWCOLUMN_s32ColorAScopeLength returns 0 for them instead.
    const U32 k = static_cast<U32>(s_aLevels[i]) < LEVELS ? static_cast<U32>(s_aLevels[i]) : LEVELS - 1;
    const S32 L = s_s32ColorAScopeLength2D[k] * w / 256;
    if (L == w) {
      s_vRow(pBitmap, C, x0, xEnd, y);
    } else if (L < 1) {
      // Level 0 ends here, and so does a low level in a narrow strip: level 1 at width 15 gives 16
      // * 15 / 256 = 0. The row is still painted in full, so no old pixels remain.
      s_vRow(pBitmap, C == 0 ? background : gCOLOR_pcolColorTable[ENTRY_WHITE], x0, xEnd, y);
    } else {
      // Centres the bar: level 15 at width 40 gives L = 20, a bar over pixels 10..29 and
      // background on 0..9 and 30..39. An odd remainder goes to the right margin.
      const S32 b = x0 + (w - L) / 2;
      s_vRow(pBitmap, C, b, b + L - 1, y);
      s_vRow(pBitmap, background, x0, b - 1, y);
      s_vRow(pBitmap, background, b + L, xEnd, y);
    }
  }
}

void vDrawFlasherLPW(BITMAP* pBitmap, const U8* pu8Values, U16 u16LeftPixel, U16 u16Width, S8 s8Gain) {
  s_vCategorize(pu8Values, ColorLPWColumn, nullptr, s8Gain);
  // The 16-bit operands are widened to int, so a width of 0 at pixel 0 gives x1 = -1 and s_vRow
  // draws nothing.
  const S32 x0 = u16LeftPixel, x1 = u16LeftPixel + u16Width - 1;
  for (U32 i = 0; i < LPW_ROWS; ++i) s_vRow(pBitmap, ColorLPWColumn[i], x0, x1, static_cast<S32>(LPW_ROWS - 1 - i));
}
