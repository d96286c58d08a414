// Drawing shorthands of the menu screens (menu layers, menu controls, date and time editor):
// colours by colour-table index read at draw time, the fonts of the current language, and
// lines, boxes, texts and icons placed by their lower-left corner (y grows upward).
#pragma once

#include "graphics/g_bitmap.h"
#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "util/u_wstring.h"

namespace menudraw {

// The index goes to the table unchecked, so the caller must pass a valid entry.
inline COLOR Color(U32 u32Index) { return gCOLOR_pcolColorTable[u32Index]; }

// Fonts: the Latin faces, or the Unicode face of the same size in languages 22..26.
inline const FONT_DEF* Regular17() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}
// In languages 22..26 this returns the same face as Regular17, so bold alone does not set a text
// apart there.
inline const FONT_DEF* Bold17() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}
inline const FONT_DEF* Regular14() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_size14_font_def_ptr;
}
inline const FONT_DEF* Bold14() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
}
inline const FONT_DEF* Regular26() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size26_font_def_ptr : myriad_pro_size26_font_def_ptr;
}
inline const FONT_DEF* Bold9() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size9_font_def_ptr : myriad_pro_bold_size9_font_def_ptr;
}
inline const FONT_DEF* Bold38() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size38_font_def_ptr : myriad_pro_bold_size38_font_def_ptr;
}

inline void Line(BITMAP* pBitmap, U32 u32Color, S32 x0, S32 y0, S32 x1, S32 y1) {
  POINT a{x0, y0}, b{x1, y1};
  G_LINE_vDraw(pBitmap, Color(u32Color), &a, &b);
}

// The test must come before the casts: a width of -1 would turn into 4294967295 as U32. A bar
// whose computed size is zero or less is simply not drawn.
inline void Fill(BITMAP* pBitmap, U32 u32Color, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  const POINT a{x, y};
  G_BOX_vDrawFilled(pBitmap, Color(u32Color), &a, static_cast<U32>(w), static_cast<U32>(h));
}

inline void Outline(BITMAP* pBitmap, U32 u32Color, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  const POINT a{x, y};
  G_BOX_vDraw(pBitmap, Color(u32Color), &a, static_cast<U32>(w), static_cast<U32>(h));
}

// Only w and h are checked here; the radius r goes on as given, so the caller has to choose one
// that suits the box.
inline void RoundedFill(BITMAP* pBitmap, U32 u32Color, S32 x, S32 y, S32 w, S32 h, U32 r) {
  if (w <= 0 || h <= 0) return;
  const POINT a{x, y};
  G_BOX_vDrawRoundedFilled(pBitmap, Color(u32Color), &a, static_cast<U32>(w), static_cast<U32>(h), r);
}

inline void RoundedOutline(BITMAP* pBitmap, U32 u32Color, S32 x, S32 y, S32 w, S32 h, U32 r) {
  if (w <= 0 || h <= 0) return;
  const POINT a{x, y};
  G_BOX_vDrawRounded(pBitmap, Color(u32Color), &a, static_cast<U32>(w), static_cast<U32>(h), r);
}

// A missing text counts as 0 pixels, matching Text, which draws nothing for it, so layout sums
// need no null test of their own.
inline S32 Width(const FONT_DEF* pFont, const char* p) {
  return p == nullptr ? 0 : static_cast<S32>(G_STRING_u32GetWidth(pFont, p));
}

inline void Text(BITMAP* pBitmap, U32 u32Color, S32 x, S32 y, const FONT_DEF* pFont, const char* p) {
  if (p == nullptr) return;
  POINT a{x, y};
  G_STRING_vPut(pBitmap, Color(u32Color), &a, pFont, p);
}

inline void Icon(BITMAP* pBitmap, const ICON* pIcon, S32 x, S32 y) {
  if (pIcon == nullptr) return;
  const POINT a{x, y};
  G_ICON_vPut(pBitmap, pIcon, &a);
}

// Signed, so centring can go below zero: for a 20-pixel box and a 30-pixel icon, (20 - 30) / 2
// gives -5, where U32 would wrap. Unlike Icon, no null test is made here.
inline S32 IconWidth(const ICON* pIcon) { return static_cast<S32>(G_ICON_u32GetWidth(pIcon)); }
inline S32 IconHeight(const ICON* pIcon) { return static_cast<S32>(G_ICON_u32GetHeight(pIcon)); }

}  // namespace menudraw
