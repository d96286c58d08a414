// Menu controls: the drawing of each kind of menu control into a bitmap at a given place, for
// the menu rows and for the screens that show look-alike controls (power-key menu, start-up
// menu, navigation editors, date and time editor). Runs on the caller's thread; no state.
#include "ui/u_menucontrol.h"

#include <cstdio>
#include <cstring>

#include "graphics/g_color.h"
#include "graphics/g_line.h"
#include "util/u_wstring.h"

namespace {

COLOR s_color(U32 u32Index) { return gCOLOR_pcolColorTable[u32Index]; }

void s_vLine(BITMAP* pBitmap, COLOR color, S32 x0, S32 y0, S32 x1, S32 y1) {
  POINT a{x0, y0}, b{x1, y1};
  G_LINE_vDraw(pBitmap, color, &a, &b);
}

S32 s_odd(U32 u32Size) { return static_cast<S32>(u32Size % 2 == 0 && u32Size > 0 ? u32Size - 1 : u32Size); }

// A triangle whose base is a vertical line (dx = -1 grows left, +1 right).
void s_vHorizontalArrow(BITMAP* pBitmap, S32 x, S32 y, U32 u32Height, U32 u32Color, S32 dx) {
  const S32 s = s_odd(u32Height);
  if (s <= 0) return;
  const COLOR color = s_color(u32Color);
  for (S32 k = 0; k <= s / 2; ++k) s_vLine(pBitmap, color, x + dx * k, y + k, x + dx * k, y + s - 1 - k);
}

// A triangle whose base is a horizontal line (dy = +1 grows up, -1 down).
void s_vVerticalArrow(BITMAP* pBitmap, S32 x, S32 y, U32 u32Width, U32 u32Color, S32 dy) {
  const S32 s = s_odd(u32Width);
  if (s <= 0) return;
  const COLOR color = s_color(u32Color);
  for (S32 k = 0; k <= s / 2; ++k) s_vLine(pBitmap, color, x + k, y + dy * k, x + s - 1 - k, y + dy * k);
}

}  // namespace

void U_MENU_vDrawArrowLeft(BITMAP* pBitmap, S32 x, S32 y, U32 u32Height, U32 u32Color) {
  s_vHorizontalArrow(pBitmap, x, y, u32Height, u32Color, -1);
}

void U_MENU_vDrawArrowRight(BITMAP* pBitmap, S32 x, S32 y, U32 u32Height, U32 u32Color) {
  s_vHorizontalArrow(pBitmap, x, y, u32Height, u32Color, 1);
}

void U_MENU_vDrawArrowUp(BITMAP* pBitmap, S32 x, S32 y, U32 u32Width, U32 u32Color) {
  s_vVerticalArrow(pBitmap, x, y, u32Width, u32Color, 1);
}

void U_MENU_vDrawArrowDown(BITMAP* pBitmap, S32 x, S32 y, U32 u32Width, U32 u32Color) {
  s_vVerticalArrow(pBitmap, x, y, u32Width, u32Color, -1);
}

void U_MENU_vPrecisionFormat(char* pcOut, float fValue, U8 u8Precision) {
  static constexpr const char* kFormats[] = {"%.0f", "%.1f", "%.2f", "%.3f"};
  const int nDecimals = u8Precision <= 2 ? u8Precision : 3;
  char acNarrow[40];
  std::snprintf(acNarrow, sizeof acNarrow, kFormats[nDecimals], static_cast<double>(fValue));
  std::strcpy(pcOut, acNarrow);
  U_WSTRING_vReplaceNarrowWithWide(pcOut);
}
