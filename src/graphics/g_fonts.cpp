// Font metrics and single characters: the height formulas of the layouts and one-character
// drawing through the text engine. Runs on the caller's thread; drawing inside draw
// callbacks of the view task.
#include "graphics/g_fonts.h"

#include "system/error.h"
#include "system/u_reset.h"
#include "util/u_wstring.h"

// The one-character string of a byte in the current language form, ended in both forms: a
// reader that takes the mode again finds an end within the four bytes either way.
static void s_oneCharacter(U8 ucCharacter, char acText[4]) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage();
  acText[0] = bWide ? 0 : static_cast<char>(ucCharacter);
  acText[1] = bWide ? static_cast<char>(ucCharacter) : 0;
  acText[2] = 0;
  acText[3] = 0;
}

void G_FONTS_vPut(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                  U8 ucCharacter) {
  if (pAnchor == nullptr || pFont == nullptr) {
    ERROR_error("g_fonts", __LINE__, "G_FONTS_vPut received bad pointer");
    U_RESET_vReset(FALSE, FALSE);
  }
  char acText[4];
  s_oneCharacter(ucCharacter, acText);
  G_TRUETYPE_M_vPut(pDest, acText, pAnchor, colorFont, pFont);
}

U32 G_FONTS_u32GetWidth(const FONT_DEF* pFont, U8 ucCharacter) {
  if (pFont == nullptr) return 0;
  char acText[4];
  s_oneCharacter(ucCharacter, acText);
  return G_TRUETYPE_M_u32GetWidth(acText, pFont);
}

U32 G_FONTS_u32GetHeight(const FONT_DEF* pFont) {
  if (pFont == nullptr) return 0;
  if (U_WSTRING_bIsUnicodeLanguage()) return (pFont->u32Height * 60 / 2) / 19;
  return pFont->u32Height * 60 / 44;
}

U32 G_FONTS_u32GetCoreHeight(const FONT_DEF* pFont) {
  return pFont ? pFont->u32Height * 60 / 44 : 0;
}

U32 G_FONTS_u32GetAscenderHeight(const FONT_DEF* pFont) {
  return pFont ? pFont->u32Ascender - G_FONTS_u32GetHeight(pFont) : 0;
}

U32 G_FONTS_u32GetDescenderHeight(const FONT_DEF* pFont) { return pFont ? pFont->u32Descender : 0; }

U32 G_FONTS_u32GetMaxWidth(const FONT_DEF* pFont) { return pFont ? pFont->u32MaxWidth : 0; }

U32 G_FONTS_u32GetInterCharSpacing(const FONT_DEF* pFont) {
  return pFont ? pFont->u32InterCharSpacing : 0;
}
