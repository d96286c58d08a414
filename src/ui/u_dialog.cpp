// Dialog drawing toolkit: word wrap of language texts, the bevelled frame and title bar,
// the generic dialog and its variants, banners, message blocks and the text-message popup.
// Runs inside draw callbacks on the view task's thread; the static line buffers and the
// popup-box record are shared by every caller and need no lock for that reason.
#include "ui/u_dialog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "system/error.h"
#include "system/u_reset.h"
#include "ui/t_info.h"
#include "util/u_wstring.h"

namespace {

constexpr COLOR WHITE = 0xFFFF;
// Distance between text lines in the generic and local dialogs and the banners. The image dialog
// reaches the same 34 with its normal font as 23 + 11, and message blocks work from the font
// height instead.
constexpr S32 LINE_PITCH = 34;
// Two bytes are kept for the terminator, which leaves 202 bytes of text, or 101 characters at two
// bytes each.
constexpr size_t WIDE_BUFFER = 204;    // generic layouts, notification with icon
constexpr size_t NARROW_BUFFER = 102;  // banners and local dialogs
// Sizes the narrow copy that s_wrapEnglishUnicode keeps on the stack, with one more byte for its
// end.
constexpr U32 MAX_ENGLISH_UNICODE = 511;

// ---- Pictures: small arrows and notification marks in the icon palette (index 4 white,
// 0xF transparent), drawn from a few shapes at compile time. ---------------------------

constexpr auto s_arrowLeft = G_ICON_aShapeNibbles<20, 22>([](int x, int y) {
  // The tip is at x 3 in row 11, and each row away from it starts further right. Row 0 is 11 rows
  // off: 11 * 3 / 2 gives 16 in integers, so it is filled from x 11 to 17.
  return x >= 3 && 2 * (x - 3) >= (y > 10 ? y - 11 : 11 - y) * 3 / 2 && x <= 17;
});
// Mirror image of the left arrow about the middle of the 20 columns: tip at x 16, and row 0 filled
// from x 2 to 8.
constexpr auto s_arrowRight = G_ICON_aShapeNibbles<20, 22>([](int x, int y) {
  return x <= 16 && 2 * (16 - x) >= (y > 10 ? y - 11 : 11 - y) * 3 / 2 && x >= 2;
});
// A triangle centred between columns 9 and 10: row 1 covers all 20 columns and row 10 only those
// two. The next shape turns the same triangle over.
constexpr auto s_footerUp = G_ICON_aShapeNibbles<20, 12>([](int x, int y) {
  return y >= 1 && y <= 10 && (x > 9 ? x - 10 : 9 - x) <= 10 - y;
});
constexpr auto s_footerDown = G_ICON_aShapeNibbles<20, 12>([](int x, int y) {
  return y >= 1 && y <= 10 && (x > 9 ? x - 10 : 9 - x) <= y - 1;
});
// Two small triangles side by side, in columns 1 to 8 and 11 to 18, pointing opposite ways. The
// column limits cut their wide ends, so each keeps full width over seven rows and tapers over the
// last three.
constexpr auto s_footerBoth = G_ICON_aShapeNibbles<20, 12>([](int x, int y) {
  return (x >= 1 && x <= 8 && y >= 1 && y <= 10 && (x > 4 ? x - 5 : 4 - x) <= 10 - y) ||
         (x >= 11 && x <= 18 && y >= 1 && y <= 10 && (x > 14 ? x - 15 : 14 - x) <= y - 1);
});
constexpr auto s_phone = G_ICON_aShapeNibbles<22, 22>([](int x, int y) {
  return (x >= 3 && x <= 8 && y >= 3 && y <= 18) || (y >= 3 && y <= 7 && x >= 3 && x <= 18) ||
         (y >= 14 && y <= 18 && x >= 3 && x <= 18);
});
constexpr auto s_missed = G_ICON_aShapeNibbles<22, 22>([](int x, int y) {
  return ((x >= 3 && x <= 8 && y >= 3 && y <= 18) || (y >= 3 && y <= 6 && x >= 3 && x <= 14)) ||
         (x >= 12 && y >= 10 && (x - y == 2 || x - y == 3 || x + y == 39 || x + y == 40));
});
// An envelope: a rectangle outline with two diagonals for the flap, which run from row 13 at
// columns 2 and 19 and meet in row 5 at columns 10 and 11.
constexpr auto s_message = G_ICON_aShapeNibbles<22, 16>([](int x, int y) {
  const bool border = (x == 1 || x == 20) && y >= 1 && y <= 14;
  const bool edge = (y == 1 || y == 14) && x >= 1 && x <= 20;
  const bool flap = y > 1 && y < 14 && (14 - y) == (x < 11 ? x - 1 : 20 - x);
  return border || edge || flap;
});
// The same envelope made smaller, columns 1 to 15 and rows 1 to 11, which frees columns 17 to 20
// for the outline of the clip.
constexpr auto s_attachment = G_ICON_aShapeNibbles<22, 16>([](int x, int y) {
  const bool envelope = (x >= 1 && x <= 15 && (y == 1 || y == 11)) ||
                        ((x == 1 || x == 15) && y >= 1 && y <= 11) ||
                        (y > 1 && y < 11 && (11 - y) == (x < 8 ? x - 1 : 15 - x));
  const bool clip = (x == 17 || x == 20) && y >= 3 && y <= 14;
  return envelope || clip || (y == 14 && x >= 17 && x <= 20) || (y == 3 && x >= 17 && x <= 20);
});


// The width and height given here must repeat the ones the shape was built with, since the data
// pointer alone does not carry them.
const ICON s_FooterUp = G_ICON_ShapeIcon(s_footerUp.data(), 20, 12);
const ICON s_FooterDown = G_ICON_ShapeIcon(s_footerDown.data(), 20, 12);
const ICON s_FooterBoth = G_ICON_ShapeIcon(s_footerBoth.data(), 20, 12);
const ICON s_IncomingCall = G_ICON_ShapeIcon(s_phone.data(), 22, 22);
const ICON s_MissedCall = G_ICON_ShapeIcon(s_missed.data(), 22, 22);
const ICON s_Message = G_ICON_ShapeIcon(s_message.data(), 22, 16);
const ICON s_MessageAttachment = G_ICON_ShapeIcon(s_attachment.data(), 22, 16);

// ---- Module state ----------------------------------------------------------------------

BOOLEAN s_bIsPopupBox = FALSE;
// Position and height of the last popup box. s_ptPlaceBox fills them only while s_bIsPopupBox is
// set, and U_DIALOG_vDrawTextMsgPopup reads them afterwards to add its icon and footer to a box it
// did not place itself.
POINT s_ptPopupBox = {0, 0};
U32 s_u32PopupBoxHeight = 0;
// s_copyLine overwrites the buffer at each call, so a copied line has to be measured and drawn
// before the next one is taken.
char s_acWideLine[WIDE_BUFFER];
char s_acNarrowLine[NARROW_BUFFER];
// Result of the latest wrap. The entries point into the caller's text instead of holding it, so
// that text must stay alive, and no other wrap into this array may come between wrapping and
// drawing.
LINEOFTEXT s_aLines[U_DIALOG_MAX_LINES];

// The fill, line and frame helpers take a palette index and pass it through here, while s_text
// takes a finished COLOR; the two must not be mixed. The index is not range-checked.
COLOR s_color(U32 u32Index) { return gCOLOR_pcolColorTable[u32Index]; }

// Decides between one and two bytes per character. Fonts, line copying, cutting and wrapping all
// follow it, so text and font have to belong to the same language setting.
bool s_bWide() { return U_WSTRING_bIsUnicodeLanguage(); }

const FONT_DEF* s_choiceFont() {
  return s_bWide() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}
const FONT_DEF* s_titleFont() {
  return s_bWide() ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
}
// U_DIALOG_vDrawGenericDialogWithImage compares its font pointer with this result to choose the
// tighter line spacing, so a dialog meant to be small has to pass exactly this pointer.
const FONT_DEF* s_smallFont() {
  return s_bWide() ? arialuni_size14_font_def_ptr : myriad_pro_size14_font_def_ptr;
}

bool s_bEmpty(const char* p) { return p == nullptr || U_WSTRING_bIsStringNull(p); }

U32 s_width(const FONT_DEF* pFont, const char* p) {
  return p == nullptr ? 0 : G_STRING_u32GetWidth(pFont, p);
}

// A null text draws nothing, which lets callers pass optional labels unchecked. Text that would
// start left of the screen is moved to x 0.
void s_text(BITMAP* pBitmap, const char* p, S32 x, S32 y, COLOR color, const FONT_DEF* pFont) {
  if (p == nullptr) return;
  POINT pt{std::max<S32>(x, 0), y};
  G_STRING_vPut(pBitmap, color, &pt, pFont, p);
}

// Copies a line into a buffer with two zero bytes after it (at most size - 2 bytes).
const char* s_copyLine(const LINEOFTEXT& line, char* pBuffer, size_t nSize) {
  // Wide text is cut to an even number of bytes so that no character is split. In the 102-byte
  // buffer at most 100 bytes remain, which is 50 wide characters.
  size_t n = std::min<size_t>(line.u8NumberOfCharsInLine, nSize - 2);
  if (s_bWide()) n &= ~size_t{1};
  std::memcpy(pBuffer, line.pcStartOfText, n);
  pBuffer[n] = 0;
  pBuffer[n + 1] = 0;
  return pBuffer;
}

void s_fill(BITMAP* pBitmap, U32 u32Color, S32 x, S32 y, S32 w, S32 h) {
  // Sizes are signed up to this point; a negative one would turn into a huge value in the cast to
  // U32 below.
  if (w <= 0 || h <= 0) return;
  const POINT pt{x, y};
  G_BOX_vDrawFilled(pBitmap, s_color(u32Color), &pt, static_cast<U32>(w), static_cast<U32>(h));
}

void s_hline(BITMAP* pBitmap, U32 u32Color, S32 x0, S32 x1, S32 y) {
  POINT a{x0, y}, b{x1, y};
  G_LINE_vDraw(pBitmap, s_color(u32Color), &a, &b);
}

void s_vline(BITMAP* pBitmap, U32 u32Color, S32 x, S32 y0, S32 y1) {
  POINT a{x, y0}, b{x, y1};
  G_LINE_vDraw(pBitmap, s_color(u32Color), &a, &b);
}

void s_rect(BITMAP* pBitmap, U32 u32Color, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  const POINT pt{x, y};
  G_BOX_vDraw(pBitmap, s_color(u32Color), &pt, static_cast<U32>(w), static_cast<U32>(h));
}

// One bevel ring: left and top edges in one colour, right and bottom in another.
void s_bevel(BITMAP* pBitmap, S32 x, S32 y, S32 w, S32 h, U32 u32LeftTop, U32 u32RightBottom) {
  // The left and top edges are drawn second, so they own the two corner pixels where the colours
  // meet, at the lower left and the upper right.
  s_hline(pBitmap, u32RightBottom, x, x + w - 1, y);
  s_vline(pBitmap, u32RightBottom, x + w - 1, y, y + h - 1);
  s_vline(pBitmap, u32LeftTop, x, y, y + h - 1);
  s_hline(pBitmap, u32LeftTop, x, x + w - 1, y + h - 1);
}

// A null icon is skipped, so the dialogs can hand over optional icons without testing them.
void G_ICON_ShapeIcon(BITMAP* pBitmap, const ICON* pIcon, S32 x, S32 y) {
  if (pIcon == nullptr) return;
  const POINT pt{x, y};
  G_ICON_vPut(pBitmap, pIcon, &pt);
}

// ---- Word wrap ---------------------------------------------------------------------------

// The 8-bit rules on text p (characters of one byte); u16Correction is taken off each
// stored width. Widths come from G_FONTS_u32GetWidth in the current mode.
U16 s_wrapNarrow(const char* pText, LINEOFTEXT* pLines, const FONT_DEF* pFont, U16 u16Width,
                 BOOLEAN bIndent, U16 u16Correction) {
  const U32 W = u16Width;
  // The cast to U8 matters for characters above 127, which would otherwise be negative where char
  // is signed.
  auto cw = [&](char c) { return G_FONTS_u32GetWidth(pFont, static_cast<U8>(c)); };
  const char* p = pText;
  U16 u16Count = 0;
  // The first line starts without the indent mark; endLine gives bIndent to the lines that follow
  // it.
  LINEOFTEXT line{p, 0, 0, FALSE};
  U32 u32LineWidth = 0, u32LineChars = 0;
  // Stores the current line and tells the caller whether to stop, either because the text has
  // ended or because the array is full. p must already stand behind everything the line has used
  // up, since the next line starts there.
  auto endLine = [&]() {
    line.u8NumberOfCharsInLine = static_cast<U8>(std::min<U32>(u32LineChars, 255));
    line.u16WidthOfLine = static_cast<U16>(u32LineWidth > u16Correction ? u32LineWidth - u16Correction : 0);
    pLines[u16Count++] = line;
    if (*p == 0 || u16Count >= U_DIALOG_MAX_LINES) return true;
    line = LINEOFTEXT{p, 0, 0, bIndent};
    u32LineWidth = u32LineChars = 0;
    return false;
  };
  // Each pass measures one word together with the blanks before it, and only then decides whether
  // it joins the current line. p moves only when characters are taken or blanks are dropped, so a
  // word that does not fit is measured again for the next line.
  for (;;) {
    if (*p == 0) {
      if (endLine()) return u16Count;
      continue;
    }
    // the next word: its leading blanks, then characters up to a blank or the end
    U32 w = 0, n = 0;
    bool bCut = false;
    const char* q = p;
    while (*q == ' ') {
      w += cw(*q++);
      ++n;
    }
    while (*q != 0 && *q != ' ') {
      const U32 c = cw(*q);
      if (w + c > W) {
        bCut = true;
        // one character fewer than would fit; never none, so the text always advances
        n = n > 1 ? n - 1 : 1;
        // The line counts as full although one character was held back. On an empty line with W
        // 100 and characters 15 wide, six fit and the seventh would reach 105; five are taken and
        // the width is entered as 100.
        w = W;
        break;
      }
      w += c;
      ++n;
      ++q;
    }
    if (bCut || w == W) {
      u32LineChars += n;
      u32LineWidth += w;
      p += n;
      if (endLine()) return u16Count;
      continue;
    }
    // A line filled to exactly W is still accepted: 60 + 40 fits into 100, 60 + 45 does not. The
    // blanks before the refused word are skipped, so they neither end this line nor begin the
    // next.
    if (u32LineChars > 0 && u32LineWidth + w > W) {
      while (*p == ' ') ++p;
      if (endLine()) return u16Count;
      continue;
    }
    u32LineChars += n;
    u32LineWidth += w;
    p += n;
    // The language texts mark a line break with the two characters backslash and n. They are
    // recognised only at the end of a word, that is, before a blank or the end of the text, and
    // their count and width are taken back off the line.
    if (u32LineChars >= 2 && p[-2] == '\\' && p[-1] == 'n') {
      u32LineChars -= 2;
      const U32 esc = cw('\\') + cw('n');
      u32LineWidth = u32LineWidth > esc ? u32LineWidth - esc : 0;
      if (endLine()) return u16Count;
    }
  }
}

// Languages 22..25: character by character, no word boundaries.
U16 s_wrapWide(const char* pText, LINEOFTEXT* pLines, const FONT_DEF* pFont, U16 u16Width,
               BOOLEAN bIndent) {
  const U8* p = reinterpret_cast<const U8*>(pText);
  U16 u16Count = 0;
  bool bFirst = true;
  // The end of wide text is a pair of zero bytes. A single zero byte does not end it, because it
  // can be one half of a character.
  while ((p[0] != 0 || p[1] != 0) && u16Count < U_DIALOG_MAX_LINES) {
    LINEOFTEXT line{reinterpret_cast<const char*>(p), 0, 0, static_cast<BOOLEAN>(bFirst ? FALSE : bIndent)};
    bFirst = false;
    U32 u32Chars = 0, u32LineWidth = 0;
    while (p[0] != 0 || p[1] != 0) {
      // A string of one character with its own two-byte end, because the width function measures
      // strings.
      const char one[4] = {static_cast<char>(p[0]), static_cast<char>(p[1]), 0, 0};
      const U32 w = G_TRUETYPE_M_u32GetWidth(one, pFont);
      // The first character of a line is accepted even if it is wider than the box; otherwise the
      // outer loop would make no progress.
      if (u32Chars > 0 && u32LineWidth + w > u16Width) break;
      // The byte count has to fit in a U8 and stay even, so a line stops at 254 bytes, which is
      // 127 characters.
      if (u32Chars + 2 > 254) break;
      u32Chars += 2;
      u32LineWidth += w;
      p += 2;
    }
    line.u8NumberOfCharsInLine = static_cast<U8>(u32Chars);
    line.u16WidthOfLine = static_cast<U16>(u32LineWidth > 2 ? u32LineWidth - 2 : 0);
    pLines[u16Count++] = line;
  }
  return u16Count;
}

// Language 26: the 8-bit rules on a narrowed copy, the lines pointing into the wide text.
U16 s_wrapEnglishUnicode(const char* pText, LINEOFTEXT* pLines, const FONT_DEF* pFont,
                         U16 u16Width, BOOLEAN bIndent) {
  char acNarrow[MAX_ENGLISH_UNICODE + 1];
  U_WSTRING_vUnicode2Ascii(acNarrow, pText, sizeof acNarrow, FALSE);
  // Needed because s_wrapNarrow returns one empty line, not zero lines, for an empty text.
  if (acNarrow[0] == 0) return 0;
  const U16 u16Count = s_wrapNarrow(acNarrow, pLines, pFont, u16Width, bIndent, 2);
  for (U16 i = 0; i < u16Count; ++i) {
    // The lines still point into the local narrow copy, which is gone after the return. One narrow
    // character stands for two bytes of the original, so an offset of 7 becomes byte 14 of pText.
    pLines[i].pcStartOfText = pText + 2 * (pLines[i].pcStartOfText - acNarrow);
    // The count doubles as well and is capped at 254, the largest even value a U8 can hold.
    pLines[i].u8NumberOfCharsInLine =
        static_cast<U8>(std::min<U32>(2u * pLines[i].u8NumberOfCharsInLine, 254));
  }
  return u16Count;
}

// ---- Layout helpers ----------------------------------------------------------------------

// Height of a message box's text area (M) and the drop from its top to the first
// baseline (T) for n lines, with or without a choice row.
void s_vMessageArea(S32 n, bool bChoice, S32* pM, S32* pT) {
  // With a choice row, one line gives 74 and is raised to 80, two lines give 108 and three 142.
  // Without one, one and two lines share a height of 112 and differ only in the drop; three lines
  // give 151.
  if (bChoice) {
    *pM = std::max<S32>(LINE_PITCH * n + 40, 80), *pT = n <= 1 ? 22 : 14;
  } else if (n == 0) {
    *pM = 80, *pT = 30;
  } else if (n == 1) {
    *pM = 112, *pT = 40;
  } else if (n == 2) {
    *pM = 112, *pT = 21;
  } else {
    *pM = LINE_PITCH * n + 49, *pT = 30;
  }
}

S32 s_boxY(const BITMAP* pBitmap, JUSTIFICATION eBox, S32 s32Total) {
  const S32 H = pBitmap->pixels_high;
  // y is the box's lower edge and grows upward. With H 480 and a total of 96, the top case gives
  // 384, the special one 344 and the default 192. Both centre justifications use the default, as
  // they differ only horizontally.
  switch (eBox) {
    case JUSTIFICATION_TOP: return H - s32Total;
    case JUSTIFICATION_BOTTOM: return 0;
    case JUSTIFICATION_BT_SCAN_SPECIAL: return H - s32Total - 40;
    default: return (H - s32Total) / 2;
  }
}

// x of a box of width s32Box centred right of the data-box column (or on the whole width).
S32 s_boxX(const BITMAP* pBitmap, JUSTIFICATION eBox, S32 s32Box) {
  const S32 X0 = eBox == JUSTIFICATION_SCREEN_CENTER ? 0 : static_cast<S32>(T_INFO_u32XOrigin());
  const S32 s32Area = pBitmap->pixels_wide - X0;
  // A box wider than the area beside the data column is centred on the whole bitmap and overlaps
  // the column. On 800 pixels with the column ending at 200, a box of 420 starts at 290, but one
  // of 620 starts at 90.
  if (s32Box > s32Area) return (pBitmap->pixels_wide - s32Box) / 2;
  return X0 + (s32Area - s32Box) / 2;
}

// Places line k's text: right, centre, or left with a margin, never left of 0.
S32 s_lineX(JUSTIFICATION eText, S32 x, S32 E, S32 s32Width, S32 s32LeftMargin) {
  // Text keeps 47 pixels from either side of the box, which is why wrap widths in this file are
  // the box width less 94. With x 100, E 420 and a line of 200, right gives 273, centre 210 and
  // left 147.
  S32 s32X;
  if (eText == JUSTIFICATION_RIGHT) s32X = x + (E - 47) - s32Width;
  else if (eText == JUSTIFICATION_CENTER) s32X = x + 47 + (E - 94 - s32Width) / 2;
  else s32X = x + 47 + s32LeftMargin;
  return std::max<S32>(s32X, 0);
}

void s_choices(BITMAP* pBitmap, S32 x, S32 y, S32 E, const char* pLeft, const char* pRight,
               BOOLEAN NoOption, BOOLEAN YesOption) {
  // E has to be the width of the drawn box for the right-hand choice to meet its edge. Each arrow
  // is inset by 10 and each label by 42; a null label leaves its arrow standing alone.
  const FONT_DEF* pFont = s_choiceFont();
  if (NoOption) {
    G_ICON_ShapeIcon(pBitmap, &U_DIALOG_ActionArrowLeft, x + 10, y + 7);
    s_text(pBitmap, pLeft, x + 42, y + 15, WHITE, pFont);
  }
  if (YesOption) {
    G_ICON_ShapeIcon(pBitmap, &U_DIALOG_ActionArrowRight, x + E - U_DIALOG_ActionArrowRight.nWidth - 10, y + 7);
    s_text(pBitmap, pRight, x + E - static_cast<S32>(s_width(pFont, pRight)) - 42, y + 15, WHITE,
           pFont);
  }
}

// Wraps two texts one after the other into one array; returns the total.
U16 s_wrapTwo(const char* p1, const char* p2, LINEOFTEXT* pLines, const FONT_DEF* pFont,
              U16 u16Width, BOOLEAN bIndent, bool bGap) {
  U16 n = U_DIALOG_u16ExtractTextIntoLines(p1, pLines, pFont, u16Width, bIndent);
  // The gap is a line of width 0. The drawing loops skip it but still count its row, so it leaves
  // one line of space. It is added only when there is text on both sides of it.
  if (bGap && n > 0 && n < U_DIALOG_MAX_LINES && !s_bEmpty(p2)) {
    pLines[n++] = LINEOFTEXT{p1, 0, 0, FALSE};
  }
  // The wrap fills an array from its start and assumes the full U_DIALOG_MAX_LINES, so the second
  // text gets its own array and is then appended as far as there is room.
  LINEOFTEXT aSecond[U_DIALOG_MAX_LINES];
  const U16 n2 = U_DIALOG_u16ExtractTextIntoLines(p2, aSecond, pFont, u16Width, bIndent);
  for (U16 i = 0; i < n2 && n < U_DIALOG_MAX_LINES; ++i) pLines[n++] = aSecond[i];
  return n;
}

void s_bannerLines(BITMAP* pBitmap, const LINEOFTEXT* pLines, U16 n, S32 X0, S32 W, S32 s32Top,
                   COLOR color, const FONT_DEF* pFont) {
  // The width is measured on the copied line, not taken from the wrap, because the narrow buffer
  // may have shortened the text.
  for (U16 k = 0; k < n; ++k) {
    const char* pLine = s_copyLine(pLines[k], s_acNarrowLine, NARROW_BUFFER);
    const S32 s32Width = static_cast<S32>(s_width(pFont, pLine));
    s_text(pBitmap, pLine, X0 + (W - s32Width) / 2, s32Top - LINE_PITCH * k, color, pFont);
  }
}

}  // namespace

const ICON U_DIALOG_ActionArrowLeft = G_ICON_ShapeIcon(s_arrowLeft.data(), 20, 22);
const ICON U_DIALOG_ActionArrowRight = G_ICON_ShapeIcon(s_arrowRight.data(), 20, 22);

// ---- Word wrap ---------------------------------------------------------------------------

U16 U_DIALOG_u16ExtractTextIntoLines(const char* pChar, LINEOFTEXT* pLinesOfTextArray,
                                     const FONT_DEF* pFont, U16 u16WidthInPixels,
                                     BOOLEAN bLeftJustifyIndent) {
  // Empty text or a null argument yields 0 lines and leaves the array untouched, so callers must
  // go by the returned count. English in two-byte form is wide text too, but it is sent to the
  // word-based rules; the other wide languages break at any character.
  if (s_bEmpty(pChar) || pLinesOfTextArray == nullptr || pFont == nullptr) return 0;
  if (!s_bWide()) {
    return s_wrapNarrow(pChar, pLinesOfTextArray, pFont, u16WidthInPixels, bLeftJustifyIndent, 1);
  }
  if (nCurrentLanguage() == LANGUAGE_ENGLISH_UNICODE) {
    return s_wrapEnglishUnicode(pChar, pLinesOfTextArray, pFont, u16WidthInPixels,
                                bLeftJustifyIndent);
  }
  return s_wrapWide(pChar, pLinesOfTextArray, pFont, u16WidthInPixels, bLeftJustifyIndent);
}

// ---- Frame -------------------------------------------------------------------------------

void U_DIALOG_vDrawBorderAndTitle(BITMAP* pBitmap, const POINT* pptAnchor, const char* sTemp,
                                  JUSTIFICATION eTitleJustification, S32 nBoxWidth,
                                  S32 nBoxHeight, S32 nMessageHeight, BOOLEAN bTrailer) {
  if (pBitmap == nullptr || pptAnchor == nullptr) return;
  const S32 X = pptAnchor->x, Y = pptAnchor->y, W = nBoxWidth, H = nBoxHeight;
  // The frame is built from the outside inwards: an outline, a raised bevel, three plain rings, a
  // bevel with its colours swapped, another outline and a last bevel. Together they take 8 pixels
  // on each side, which is the 16 that callers add to the message height.
  s_rect(pBitmap, 32, X, Y, W, H);
  s_bevel(pBitmap, X + 1, Y + 1, W - 2, H - 2, 240, 242);
  for (S32 i = 2; i <= 4; ++i) s_rect(pBitmap, 241, X + i, Y + i, W - 2 * i, H - 2 * i);
  s_bevel(pBitmap, X + 5, Y + 5, W - 10, H - 10, 242, 240);
  s_rect(pBitmap, 32, X + 6, Y + 6, W - 12, H - 12);
  s_bevel(pBitmap, X + 7, Y + 7, W - 14, H - 14, 236, 239);

  // The title takes 39 rows: a strip of 36 and three lines below it. Callers add the same 39 to
  // the box height, so with nMessageHeight M the message area ends exactly under the lowest line.
  if (sTemp != nullptr) {
    s_fill(pBitmap, 238, X + 8, Y + H - 44, W - 16, 36);
    s_hline(pBitmap, 239, X + 8, X + W - 9, Y + H - 45);
    s_hline(pBitmap, 32, X + 7, X + W - 8, Y + H - 46);
    s_hline(pBitmap, 236, X + 7, X + W - 8, Y + H - 47);
    const FONT_DEF* pFont = s_titleFont();
    const S32 s32Width = static_cast<S32>(s_width(pFont, sTemp));
    S32 s32X = X + (W - s32Width) / 2;
    if (eTitleJustification == JUSTIFICATION_LEFT) s32X = X + 18;
    if (eTitleJustification == JUSTIFICATION_RIGHT) s32X = X + W - s32Width - 18;
    s_text(pBitmap, sTemp, s32X, Y + H - 34, WHITE, pFont);
  }
  // Without a trailer the message area starts just inside the frame and has exactly the height
  // asked for.
  if (!bTrailer) {
    s_fill(pBitmap, 237, X + 8, Y + 8, W - 16, nMessageHeight);
    return;
  }
  // A trailer also adds 39 rows to the box, but its strip is 36 high, so the message area takes
  // the remaining 3. The trailer's edge lines are drawn after both fills because they lie on top
  // of the strip.
  s_fill(pBitmap, 237, X + 8, Y + 44, W - 16, nMessageHeight + 3);
  s_fill(pBitmap, 238, X + 7, Y + 8, W - 15, 36);
  s_hline(pBitmap, 32, X + 7, X + W - 9, Y + 43);
  s_hline(pBitmap, 236, X + 7, X + W - 9, Y + 42);
  s_vline(pBitmap, 236, X + 7, Y + 42, Y + 7);
  s_hline(pBitmap, 239, X + 7, X + W - 9, Y + 7);
  s_vline(pBitmap, 239, X + W - 9, Y + 7, Y + 42);
}

// Places a box of s32Box x s32Total pixels by its justification, draws its border and title
// (message area M high) and remembers it when it is the popup box. Its lower-left corner.
static POINT s_ptPlaceBox(BITMAP* pBitmap, JUSTIFICATION eBoxJustification, const char* pTitle, S32 s32Box,
                          S32 s32Total, S32 M, BOOLEAN bTrailer) {
  const S32 y = s_boxY(pBitmap, eBoxJustification, s32Total);
  const POINT pt{s_boxX(pBitmap, eBoxJustification, s32Box), y};
  U_DIALOG_vDrawBorderAndTitle(pBitmap, &pt, pTitle, JUSTIFICATION_CENTER, s32Box, s32Total, M, bTrailer);
  if (s_bIsPopupBox) {
    s_ptPopupBox = pt;
    s_u32PopupBoxHeight = static_cast<U32>(s32Total);
  }
  return pt;
}

// ---- Generic dialog ----------------------------------------------------------------------

void U_DIALOG_vDrawGenericDialog(BITMAP* pBitmap, const char* pTitle,
                                 const LINEOFTEXT* pLinesOfTextArray, U32 u32MessageBoxWidth,
                                 const FONT_DEF* pFont, const char* pLeftString,
                                 const char* pRightString, JUSTIFICATION eTextJustification,
                                 JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                 BOOLEAN YesOption, U16 u16NumberOfLines, BOOLEAN bTrailer,
                                 U32 u32WidthOverride, U32 u32ExtraLeftMargin,
                                 U32 u32HeightOverride) {
  if (pBitmap == nullptr) return;
  const S32 n = std::min<S32>(u16NumberOfLines, U_DIALOG_MAX_LINES);
  const S32 E = static_cast<S32>(u32MessageBoxWidth);
  const bool bChoice = NoOption || YesOption;
  S32 M, T;
  // The height override counts only when there is a choice row. The extra height is split evenly
  // above and below the text: with M 200 and two lines, (200 - 108) / 2 + 14 gives a drop of 60.
  if (bChoice && u32HeightOverride != 0) {
    M = static_cast<S32>(u32HeightOverride);
    T = (M - (LINE_PITCH * n + 40)) / 2 + 14;
  } else {
    s_vMessageArea(n, bChoice, &M, &T);
  }
  // Message area, 16 for the frame, and 39 each for title and trailer. Two lines with choices and
  // a title come to 108 + 16 + 39 = 163.
  const S32 s32Total = M + 16 + (pTitle ? 39 : 0) + (bTrailer ? 39 : 0);
  // The override changes only the frame. Lines and choices are still laid out within E, so a
  // caller that overrides the width should pass the same value for both if the right edge is to
  // match.
  const S32 s32Box = u32WidthOverride != 0 ? static_cast<S32>(u32WidthOverride) : E;
  const POINT pt = s_ptPlaceBox(pBitmap, eBoxJustification, pTitle, s32Box, s32Total, M, bTrailer);
  const S32 x = pt.x, y = pt.y;
  for (S32 k = 0; k < n && pLinesOfTextArray != nullptr; ++k) {
    const LINEOFTEXT& line = pLinesOfTextArray[k];
    // Blank lines carry no text but keep their place, because k still moves the next line down.
    if (line.u16WidthOfLine == 0) continue;
    const char* pLine = s_copyLine(line, s_acWideLine, WIDE_BUFFER);
    const S32 s32X = s_lineX(eTextJustification, x, E, line.u16WidthOfLine,
                             static_cast<S32>(u32ExtraLeftMargin));
    // For a single line without choices M is 112 and T 40, so the text sits 57 above the lower
    // edge. For two lines with choices they sit at 79 and 45, clear of the labels at 15.
    s_text(pBitmap, pLine, s32X, y + M - T - 15 - LINE_PITCH * k, WHITE, pFont);
  }
  s_choices(pBitmap, x, y, E, pLeftString, pRightString, NoOption, YesOption);
}

void U_DIALOG_vDrawDialogWithConfirm(BITMAP* pBitmap, const char* pTitle, const char* pString,
                                     const FONT_DEF* pFont, const char* pLeftString,
                                     const char* pRightString, JUSTIFICATION eTextJustification,
                                     JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                     BOOLEAN YesOption, BOOLEAN bTrailer, U32 u32WidthOverride) {
  // 326 is the 420 box less its two margins of 47.
  U32 u32Wrap = 326, u32Box = 420;
  U16 n = 0;
  if (s_bEmpty(pString)) {
    u32Box = pTitle ? 420 : 94;
  } else {
    const U32 S = s_width(pFont, pString);
    // A short text without a title gets a box of its own size: 200 pixels of text give a box of
    // 294. Anything wider than 481, or a dialog with a title, stays at 420.
    if (pTitle == nullptr && S <= 481) u32Wrap = S, u32Box = S + 94;
    n = U_DIALOG_u16ExtractTextIntoLines(pString, s_aLines, pFont, static_cast<U16>(u32Wrap), FALSE);
    // A long text is wrapped a second time in a box 250 wider. The wrap width has to be worked out
    // before the box grows: 420 + 156 = 576, which is again the new 670 less 94. The second wrap
    // replaces the lines of the first.
    if (n >= 12) {
      u32Wrap = u32Box + 156;
      u32Box += 250;
      n = U_DIALOG_u16ExtractTextIntoLines(pString, s_aLines, pFont, static_cast<U16>(u32Wrap), FALSE);
    }
  }
  U_DIALOG_vDrawGenericDialog(pBitmap, pTitle, s_aLines, u32Box, pFont, pLeftString, pRightString,
                              eTextJustification, eBoxJustification, NoOption, YesOption, n,
                              bTrailer, u32WidthOverride, 0, 0);
}

void U_DIALOG_vDrawDialog(BITMAP* pBitmap, const char* pString, const FONT_DEF* pFont,
                          const ICON* /*pLeftHandIcon*/, const ICON* /*pRightHandIcon*/,
                          JUSTIFICATION TextJustification, JUSTIFICATION BoxJustification) {
  U_DIALOG_vDrawDialogWithConfirm(pBitmap, nullptr, pString, pFont, nullptr, nullptr,
                                  TextJustification, BoxJustification, FALSE, FALSE, FALSE, 0);
}

void U_DIALOG_vDraw2SentenceDialogWithConfirm(BITMAP* pBitmap, const char* pTitle,
                                              const char* pString, const char* pString2,
                                              const FONT_DEF* pFont, const char* pLeftString,
                                              const char* pRightString,
                                              JUSTIFICATION eTextJustification,
                                              JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                              BOOLEAN YesOption) {
  // The sentences are wrapped separately, so the second one begins on a new line, with no blank
  // row between them.
  const U16 n = s_wrapTwo(pString, pString2, s_aLines, pFont, 326, FALSE, false);
  U_DIALOG_vDrawGenericDialog(pBitmap, pTitle, s_aLines, 420, pFont, pLeftString, pRightString,
                              eTextJustification, eBoxJustification, NoOption, YesOption, n,
                              FALSE, 0, 0, 0);
}

void U_DIALOG_vDrawTwoInstructionDialogWithIconAndConfirm(
    BITMAP* pBitmap, const char* pTitle, const ICON* pIcon, const char* pString1,
    const char* pString2, const FONT_DEF* pFont, const char* pLeftString,
    const char* pRightString, JUSTIFICATION eTextJustification, JUSTIFICATION eBoxJustification,
    BOOLEAN NoOption, BOOLEAN YesOption, U32 u32Width, U32 u32Height) {
  if (pBitmap == nullptr) return;
  const S32 s32IconW = pIcon ? pIcon->nWidth : 0, s32IconH = pIcon ? pIcon->nHeight : 0;
  // The icon's width comes off the text as well as the margins: width 420 and an icon of 60 leave
  // 266. The lower limit of 1 keeps a negative result from becoming a large U16.
  const S32 s32Wrap = std::max<S32>(static_cast<S32>(u32Width) - s32IconW - 94, 1);
  const U16 n = s_wrapTwo(pString1, pString2, s_aLines, pFont, static_cast<U16>(s32Wrap), FALSE, true);
  // The icon's width is also passed as the extra left margin, which moves left-justified lines
  // clear of it; s_lineX does not use it for the other justifications.
  U_DIALOG_vDrawGenericDialog(pBitmap, pTitle, s_aLines, u32Width, pFont, pLeftString,
                              pRightString, eTextJustification, eBoxJustification, NoOption,
                              YesOption, n, FALSE, u32Width, static_cast<U32>(s32IconW), u32Height);
  // The position is worked out from the middle of the bitmap, not from the box, so it matches a
  // box that is centred on the whole screen.
  G_ICON_ShapeIcon(pBitmap, pIcon, (pBitmap->pixels_wide - static_cast<S32>(u32Width)) / 2 + 8,
         (pBitmap->pixels_high - s32IconH) / 2);
}

// ---- Fixed-image dialog ------------------------------------------------------------------

void U_DIALOG_vDrawGenericDialogWithImage(
    BITMAP* pBitmap, const char* pTitle, const LINEOFTEXT* pLinesOfTextArray,
    U32 u32MessageBoxWidth, const FONT_DEF* pFont, const char* pLeftString,
    const char* pRightString, JUSTIFICATION eTextJustification, JUSTIFICATION eBoxJustification,
    BOOLEAN NoOption, BOOLEAN YesOption, U16 u16NumberOfLines, BOOLEAN bTrailer,
    U32 u32WidthOverride, U32 /*u32ExtraLeftMargin*/, U32 /*u32HeightOverride*/,
    const ICON* pIcon) {
  if (pBitmap == nullptr) return;
  const S32 n = std::min<S32>(u16NumberOfLines, U_DIALOG_MAX_LINES);
  const bool bSmall = pFont == s_smallFont();
  // Line height and gap add up to 34 in the normal font, as in the generic dialog, and to 27 in
  // the small one.
  const S32 s32Height = bSmall ? 19 : 23, s32Gap = bSmall ? 8 : 11;
  const S32 C = n * s32Height + (n > 0 ? n - 1 : 0) * s32Gap;
  const bool bChoice = NoOption || YesOption;
  S32 M, T;
  // In the normal font these heights equal those of s_vMessageArea: three lines make C 91, so M is
  // 142 with choices and 151 without. In the small font C is 73 and the box shrinks with it.
  if (bChoice) {
    M = std::max<S32>(C + 51, 80);
    T = n > 1 ? 14 : (bSmall ? 16 : 22);
  } else if (n == 1) {
    M = 112, T = bSmall ? 44 : 40;
  } else if (n == 2) {
    M = 112, T = bSmall ? 32 : 21;
  } else if (n == 0) {
    M = 80, T = 30;
  } else {
    M = std::max<S32>(C + 60, 112), T = 30;
  }
  S32 s32Total = M + 16 + (pTitle ? 39 : 0) + (bTrailer ? 39 : 0);
  // The picture goes below the text inside the message area, so both the area and the whole box
  // grow by its height and 37 pixels of space. As the text is placed from the top of M, it keeps
  // its distance from the title.
  if (pIcon != nullptr) {
    M += pIcon->nHeight + 37;
    s32Total += pIcon->nHeight + 37;
  }
  const S32 E = static_cast<S32>(u32MessageBoxWidth);
  const S32 s32Box = u32WidthOverride != 0 ? static_cast<S32>(u32WidthOverride) : E;
  const POINT pt = s_ptPlaceBox(pBitmap, eBoxJustification, pTitle, s32Box, s32Total, M, bTrailer);
  const S32 x = pt.x, y = pt.y;
  static const char s_acIndent[] = "   ";
  for (S32 k = 0; k < n && pLinesOfTextArray != nullptr; ++k) {
    const LINEOFTEXT& line = pLinesOfTextArray[k];
    if (line.u16WidthOfLine == 0) continue;
    const char* pLine = s_copyLine(line, s_acWideLine, WIDE_BUFFER);
    const S32 s32Y = y + M - T + 8 - (k + 1) * s32Height - k * s32Gap;
    S32 s32X = s_lineX(eTextJustification, x, E, line.u16WidthOfLine, 0);
    // Continuation lines of left-justified text are set in by the width of three blanks. Drawing
    // the blanks moves ptIndent.x to where they end, and the line starts there. The 8 bytes hold
    // three wide characters and their two-byte end.
    if (line.bIndent) {
      char acIndent[8];
      U_WSTRING_vAscii2Unicode(acIndent, s_acIndent, 0, FALSE);
      POINT ptIndent{s32X, s32Y};
      G_STRING_vPut(pBitmap, WHITE, &ptIndent, pFont, acIndent);
      s32X = ptIndent.x;
    }
    s_text(pBitmap, pLine, s32X, s32Y, WHITE, pFont);
  }
  if (pIcon != nullptr) {
    // With choices the picture stands 15 higher to clear the arrows and labels beneath it.
    G_ICON_ShapeIcon(pBitmap, pIcon, x + (s32Box - pIcon->nWidth) / 2, y + (bChoice ? 59 : 44));
  }
  s_choices(pBitmap, x, y, E, pLeftString, pRightString, NoOption, YesOption);
}

void U_DIALOG_vDrawDialogWithFixedImage(BITMAP* pBitmap, const char* pTitle,
                                        const char* const* pString, U32 u32NumberOfInputLines,
                                        const FONT_DEF* pFont, const char* pLeftString,
                                        const char* pRightString,
                                        JUSTIFICATION eTextJustification,
                                        JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                        BOOLEAN YesOption, BOOLEAN bTrailer,
                                        U32 u32WidthOverride, const ICON* pIcon) {
  // The box is at least 420 and grows with a wide picture, which keeps the usual margins: an icon
  // of 400 gives 494.
  const S32 B0 = pIcon ? std::max<S32>(pIcon->nWidth + 94, 420) : 420;
  const BOOLEAN bIndent = eTextJustification == JUSTIFICATION_LEFT;
  // Wraps each input string on its own, so every one starts a new line, and collects the results
  // in s_aLines until the array is full. Each call starts again at index 0 and replaces the lines
  // of the call before.
  auto wrapAll = [&](S32 s32Wrap, const FONT_DEF* pUse) {
    U16 n = 0;
    for (U32 i = 0; pString != nullptr && i < u32NumberOfInputLines && n < U_DIALOG_MAX_LINES; ++i) {
      LINEOFTEXT aOne[U_DIALOG_MAX_LINES];
      const U16 m = U_DIALOG_u16ExtractTextIntoLines(pString[i], aOne, pUse,
                                                     static_cast<U16>(s32Wrap), bIndent);
      for (U16 j = 0; j < m && n < U_DIALOG_MAX_LINES; ++j) s_aLines[n++] = aOne[j];
    }
    return n;
  };
  S32 s32Box = B0;
  U16 n = wrapAll(B0 - 94, pFont);
  // Three or more lines widen the box by 200, and four or more also switch to the small font. Both
  // follow from the first wrap's count. The font must change before the second wrap, which
  // measures with it; B0 + 106 is the new box less 94.
  if (n >= 3) {
    s32Box = B0 + 200;
    if (n >= 4) pFont = s_smallFont();
    n = wrapAll(B0 + 106, pFont);
  }
  U_DIALOG_vDrawGenericDialogWithImage(pBitmap, pTitle, s_aLines, static_cast<U32>(s32Box), pFont,
                                       pLeftString, pRightString, eTextJustification,
                                       eBoxJustification, NoOption, YesOption, n, bTrailer,
                                       u32WidthOverride, 0, 0, pIcon);
}

// ---- Local dialogs -----------------------------------------------------------------------

namespace {

// Only the count travels here; the lines themselves are in s_aLines and must be drawn before the
// next wrap.
struct LocalLayout {
  S32 s32Box;
  U16 n;
};

// Box and lines of a local dialog: 320 / 226 with a title or a wide statement, else the
// statement's width + 94.
LocalLayout s_localWrap(const char* pTitle, const char* pString, const char* pString2,
                        const FONT_DEF* pFont) {
  LocalLayout l{94, 0};
  if (s_bEmpty(pString) && s_bEmpty(pString2)) {
    if (pTitle) l.s32Box = 320;
    return l;
  }
  U32 u32Wrap = 226;
  l.s32Box = 320;
  if (pTitle == nullptr) {
    // The limit applies to the summed width of both sentences, though they are put on separate
    // lines. A sum of 200 gives a wrap width of 200 and a box of 294; above 381 the fixed 226 and
    // 320 apply.
    const U32 S = s_width(pFont, pString) + (pString2 ? s_width(pFont, pString2) : 0);
    if (S <= 381) u32Wrap = S, l.s32Box = static_cast<S32>(S) + 94;
  }
  l.n = s_wrapTwo(pString, pString2, s_aLines, pFont, static_cast<U16>(u32Wrap), FALSE, false);
  return l;
}

// x of a local box between the limits, kept inside 35 .. 764.84375.
S32 s_localX(const BITMAP* pBitmap, JUSTIFICATION eBox, S32 s32Box, S32 s32ClipLeft,
             S32 s32ClipRight, U32 u32WidthOverride) {
  const S32 s32Left = eBox == JUSTIFICATION_SCREEN_CENTER ? 0 : s32ClipLeft;
  // A box with a set width is centred in the space right of the limit and held at least 4 pixels
  // clear of it; the two outer limits below are not applied to it.
  if (u32WidthOverride != 0) {
    const S32 x = s32Left + (pBitmap->pixels_wide - s32Left - s32Box) / 2;
    return std::max<S32>(x, s32ClipLeft + 4);
  }
  // A right limit of 800 or more stands for no limit, and the bitmap's own width is used.
  const S32 s32Right = s32ClipRight < 800 ? s32ClipRight : pBitmap->pixels_wide;
  S32 x = s32Left + (s32Right - s32Left - s32Box) / 2;
  // Between 200 and 800 a box of 600 would start at 200 and end at 800, so it is pulled left to
  // 164. The other limit holds when nothing is cut off on the left: a box of 740 on 800 pixels
  // would start at 30 and is moved to 35.
  if (s32ClipLeft > 0 && x + s32Box > 764.84375) x = static_cast<S32>(764.84375 - s32Box);
  if (s32ClipLeft <= 0 && x < 35.15625) x = 35;
  return x;
}

}  // namespace

void U_DIALOG_vDrawLocalDialogWithConfirm(BITMAP* pBitmap, const char* pTitle,
                                          const char* pString, const FONT_DEF* pFont,
                                          const char* pLeftString, const char* pRightString,
                                          JUSTIFICATION eTextJustification,
                                          JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
                                          BOOLEAN YesOption, BOOLEAN bTrailer,
                                          U32 u32WidthOverride, S32 s32ClipLeft,
                                          S32 s32ClipRight, const ICON* pStatementIcon,
                                          const ICON* pLeftIcon, const ICON* pRightIcon) {
  if (pBitmap == nullptr) return;
  LocalLayout l = s_localWrap(pTitle, pString, nullptr, pFont);
  S32 n = l.n;
  const bool bNoStatement = s_bEmpty(pString);
  // Without a statement the icon is given the height of two text lines. n serves only for the
  // layout from here on; the drawing loop uses l.n, the lines that really exist.
  if (bNoStatement) n = pStatementIcon ? 2 : 0;
  const bool bChoice = NoOption || YesOption;
  const bool bBothIcons = pLeftIcon != nullptr && pRightIcon != nullptr;
  S32 M, T, B;
  if (bChoice) {
    // Without icons this is the 34 * n + 40 of s_vMessageArea. Icons on both choices make their
    // row taller, so one more line pitch is added: two lines give 108 without them and 142 with
    // them.
    M = std::max<S32>(bBothIcons ? LINE_PITCH * n + 74 : LINE_PITCH * (n - 1) + 74, 80);
    T = n < 2 ? 22 : 14;
    B = M + 16;
  } else if (n == 0) {
    M = 80, T = 30, B = 96;
  } else {
    T = n == 1 ? 40 : (n == 2 ? 21 : 30);
    // From three lines up the height follows the text, and below that the minimum of 112 applies.
    // For one or two lines the 34 for the icons is absorbed by that minimum.
    M = std::max<S32>((n >= 3 ? LINE_PITCH * n + 49 : 0) + (bBothIcons ? 34 : 0), 112);
    B = M + 16;
  }
  const S32 s32Total = B + (pTitle ? 39 : 0) + (bTrailer ? 39 : 0);
  const S32 s32Box = u32WidthOverride != 0 ? static_cast<S32>(u32WidthOverride) : l.s32Box;
  const S32 y = s_boxY(pBitmap, eBoxJustification, s32Total);
  const S32 x = s_localX(pBitmap, eBoxJustification, s32Box, s32ClipLeft, s32ClipRight,
                         u32WidthOverride);
  const POINT pt{x, y};
  U_DIALOG_vDrawBorderAndTitle(pBitmap, &pt, pTitle, JUSTIFICATION_CENTER, s32Box, s32Total, M,
                               bTrailer);
  if (bNoStatement) {
    if (pStatementIcon != nullptr) {
      G_ICON_ShapeIcon(pBitmap, pStatementIcon, x + 47 + (s32Box - 94 - pStatementIcon->nWidth) / 2,
             y + M - T - pStatementIcon->nHeight + 8);
    }
  } else {
    for (S32 k = 0; k < l.n; ++k) {
      const LINEOFTEXT& line = s_aLines[k];
      if (line.u16WidthOfLine == 0) continue;
      const char* pLine = s_copyLine(line, s_acNarrowLine, NARROW_BUFFER);
      // Unlike in the generic dialog, the lines are placed within the final box width, so an
      // override moves the text along with the frame.
      s_text(pBitmap, pLine, s_lineX(eTextJustification, x, s32Box, line.u16WidthOfLine, 0),
             y + M - T - 15 - LINE_PITCH * k, WHITE, pFont);
    }
  }
  const FONT_DEF* pChoice = s_choiceFont();
  if (NoOption) {
    G_ICON_ShapeIcon(pBitmap, &U_DIALOG_ActionArrowLeft, x + 10, y + 7);
    G_ICON_ShapeIcon(pBitmap, pLeftIcon, x + 42, y + 13);
    // The label moves right by the width of the icon, which sits between it and the arrow.
    s_text(pBitmap, pLeftString, x + 42 + (pLeftIcon ? pLeftIcon->nWidth : 0), y + 15, WHITE, pChoice);
  }
  if (YesOption) {
    const S32 s32Arrow = U_DIALOG_ActionArrowRight.nWidth;
    G_ICON_ShapeIcon(pBitmap, &U_DIALOG_ActionArrowRight, x + s32Box - s32Arrow - 10, y + 7);
    // Counted from the right edge, the arrow covers 10 to 30 and the icon begins at 35. With an
    // icon 20 wide it ends at 55, and the label, moved by 20 + 5, stops at 67.
    if (pRightIcon) G_ICON_ShapeIcon(pBitmap, pRightIcon, x + s32Box - s32Arrow - pRightIcon->nWidth - 15, y + 13);
    S32 s32X = x + s32Box - static_cast<S32>(s_width(pChoice, pRightString)) - 42;
    if (pRightIcon) s32X -= pRightIcon->nWidth + 5;
    s_text(pBitmap, pRightString, s32X, y + 15, WHITE, pChoice);
  }
}

void U_DIALOG_vDraw2SentenceLocalDialogWithConfirm(
    BITMAP* pBitmap, const char* pTitle, const char* pString, const char* pString2,
    const FONT_DEF* pFont, const char* pLeftString, const char* pRightString,
    JUSTIFICATION eTextJustification, JUSTIFICATION eBoxJustification, BOOLEAN NoOption,
    BOOLEAN YesOption, BOOLEAN bTrailer, U32 u32WidthOverride, S32 s32ClipLeft) {
  if (pBitmap == nullptr) return;
  const LocalLayout l = s_localWrap(pTitle, pString, pString2, pFont);
  const S32 n = l.n;
  const bool bChoice = NoOption || YesOption;
  S32 M, T;
  s_vMessageArea(n, bChoice, &M, &T);
  const S32 s32Total = M + 16 + (pTitle ? 39 : 0) + (bTrailer ? 39 : 0);
  const S32 s32Box = u32WidthOverride != 0 ? static_cast<S32>(u32WidthOverride) : l.s32Box;
  const S32 y = s_boxY(pBitmap, eBoxJustification, s32Total);
  // Passing 800 leaves the right side unlimited, so only the left limit affects the position.
  const S32 x = s_localX(pBitmap, eBoxJustification, s32Box, s32ClipLeft, 800, u32WidthOverride);
  const POINT pt{x, y};
  U_DIALOG_vDrawBorderAndTitle(pBitmap, &pt, pTitle, JUSTIFICATION_CENTER, s32Box, s32Total, M,
                               bTrailer);
  for (S32 k = 0; k < n; ++k) {
    const LINEOFTEXT& line = s_aLines[k];
    if (line.u16WidthOfLine == 0) continue;
    const char* pLine = s_copyLine(line, s_acNarrowLine, NARROW_BUFFER);
    s_text(pBitmap, pLine, s_lineX(eTextJustification, x, s32Box, line.u16WidthOfLine, 0),
           y + M - T - 15 - LINE_PITCH * k, WHITE, pFont);
  }
  s_choices(pBitmap, x, y, s32Box, pLeftString, pRightString, NoOption, YesOption);
}

// ---- Banners -----------------------------------------------------------------------------

void U_DIALOG_vDrawDialogAlarm(BITMAP* pBitmap, const char* pString) {
  if (pBitmap == nullptr) return;
  const S32 X0 = static_cast<S32>(T_INFO_u32XOrigin());
  // The banner covers the width beside the data column, and its text may use all but 30 pixels of
  // that. The lower limit of 1 below guards the cast to U16 when little or no width is left.
  const S32 W = pBitmap->pixels_wide - X0;
  const FONT_DEF* pFont = s_choiceFont();
  const U16 n = U_DIALOG_u16ExtractTextIntoLines(pString, s_aLines, pFont,
                                                 static_cast<U16>(std::max<S32>(W - 30, 1)), FALSE);
  // No text and one line share the same strip of 30; two lines give 76. The banner height is 4
  // more in both cases, for the edges around the strip.
  const S32 s32Inner = n <= 1 ? 30 : LINE_PITCH * n + 8;
  const S32 s32Banner = n <= 1 ? 34 : LINE_PITCH * n + 12;
  const S32 s32Offset = n <= 1 ? -1 : -10;
  // Below the cursor box when the cursor shows (the view's own cursor box height). While a
  // menu is open its rows hang from the top of the screen: the banner goes to the foot then, so
  // that it hides none of them.
  const S32 K = T_INFO_bFCIDNonZero(FCID_ICAC) ? 56 : 0;
  // One line without the cursor box on a 480-pixel screen gives y 445, and with it 389.
  const S32 y = T_INFO_bFCIDNonZero(FCID_CMNU) ? 0 : pBitmap->pixels_high - K - s32Banner - 1;
  s_hline(pBitmap, 32, X0, X0 + W - 1, y);
  s_fill(pBitmap, 241, X0 + 2, y + 3, W - 4, s32Inner);
  s_fill(pBitmap, 240, X0, y + 1, 2, s32Banner);
  s_fill(pBitmap, 240, X0, y + s32Inner + 3, W, 2);
  s_hline(pBitmap, 242, X0 + 1, X0 + W, y + 1);
  s_hline(pBitmap, 242, X0 + 2, X0 + W, y + 2);
  s_vline(pBitmap, 242, X0 + W - 2, y + 1, y + 1 + s32Banner - 4);
  s_vline(pBitmap, 242, X0 + W - 1, y + 1, y + 1 + s32Banner - 3);
  // For one line the text comes to y + 11. For two, the first is at y + 48 and the second one
  // pitch lower at y + 14.
  s_bannerLines(pBitmap, s_aLines, n, X0, W, y + s32Inner + s32Offset - 18, s_color(32), pFont);
}

void U_DIALOG_vDrawDialogGenericNotification(BITMAP* pBitmap, const char* pString) {
  if (pBitmap == nullptr) return;
  const S32 X0 = static_cast<S32>(T_INFO_u32XOrigin());
  const S32 W = pBitmap->pixels_wide - X0;
  const FONT_DEF* pFont = s_choiceFont();
  const U16 n = U_DIALOG_u16ExtractTextIntoLines(pString, s_aLines, pFont,
                                                 static_cast<U16>(std::max<S32>(W - 30, 1)), FALSE);
  // Same heights as the alarm banner, but this one has its lower edge fixed at y 0 and grows
  // upward with the number of lines.
  const S32 s32Inner = n <= 1 ? 30 : LINE_PITCH * n + 8;
  const S32 s32Banner = s32Inner + 4;
  const S32 s32Offset = n <= 1 ? -1 : -10;
  s_fill(pBitmap, 236, X0, 0, 2, s32Banner);
  s_fill(pBitmap, 236, X0, s32Inner + 2, W, 2);
  s_hline(pBitmap, 32, X0, X0 + W - 1, s32Banner);
  s_fill(pBitmap, 237, X0 + 2, 2, W - 4, s32Inner);
  s_hline(pBitmap, 238, X0 + 2, X0 + W - 1, 0);
  s_hline(pBitmap, 238, X0 + 2, X0 + W - 1, 1);
  s_vline(pBitmap, 238, pBitmap->pixels_wide - 2, 0, s32Inner + 1);
  s_vline(pBitmap, 238, pBitmap->pixels_wide - 1, 0, s32Inner + 1);
  // One line ends up at y 8, the height used by the version with an icon; two lines come to 45 and
  // 11.
  s_bannerLines(pBitmap, s_aLines, n, X0, W, s32Inner + 2 + s32Offset - 23, WHITE, pFont);
}

void U_DIALOG_vDrawDialogGenericNotificationWithIcon(BITMAP* pBitmap, const char* pString,
                                                     INFO_ICON_TYPE eIcon) {
  if (pBitmap == nullptr) return;
  // Without an icon the text is wrapped over several lines; with one it is cut to a single line.
  if (eIcon == ICON_NULL) {
    U_DIALOG_vDrawDialogGenericNotification(pBitmap, pString);
    return;
  }
  const S32 X0 = static_cast<S32>(T_INFO_u32XOrigin());
  const S32 W = pBitmap->pixels_wide - X0;
  const FONT_DEF* pFont = s_choiceFont();
  const bool bWide = s_bWide();
  const size_t nUnit = bWide ? 2 : 1;
  // The statement, cut to what fits in W - 51 pixels and ended by "..." when cut.
  char* pLine = s_acWideLine;
  const size_t nMaxChars = (WIDE_BUFFER - 2) / nUnit;
  // The string length comes back in bytes, so it is divided by the unit size to count characters.
  const size_t nChars = pString ? U_WSTRING_u32w_strlen(pString, FALSE) / nUnit : 0;
  // Measuring has a side effect: the first k characters are copied into pLine with a two-byte end.
  // pString must not be null, and k must not exceed nMaxChars or the buffer would overflow.
  auto prefixWidth = [&](size_t k) {
    std::memcpy(pLine, pString, k * nUnit);
    std::memset(pLine + k * nUnit, 0, 2);
    return static_cast<S32>(s_width(pFont, pLine));
  };
  size_t k = std::min(nChars, nMaxChars);
  // The 51 pixels are the 36 before the text in the message layout and 15 after it. If the whole
  // text fits it is kept; otherwise the search starts at 50 characters and grows or shrinks from
  // there one at a time.
  if (pString != nullptr && prefixWidth(k) > W - 51) {
    k = std::min<size_t>(50, k);
    if (prefixWidth(k) < W - 51) {
      while (k < std::min(nChars, nMaxChars) && prefixWidth(k) < W - 51) ++k;
    } else {
      while (k > 0 && prefixWidth(k) > W - 51) --k;
    }
  }
  if (pString != nullptr) {
    // Copied once more because the growing loop can stop on its length test, with the buffer still
    // holding one character fewer than k.
    prefixWidth(k);
    // The dots replace the last three characters and so do not lengthen the line: nine characters
    // of "Good morning" become "Good m...". A text shortened only by the buffer size gets them
    // too, and fewer than three characters get none.
    if (k < nChars && k >= 3) {
      for (size_t i = k - 3; i < k; ++i) {
        if (bWide) {
          // Wide characters are stored high byte first, so the dot goes into the second byte.
          pLine[2 * i] = 0;
          pLine[2 * i + 1] = '.';
        } else {
          pLine[i] = '.';
        }
      }
    }
  } else {
    pLine[0] = pLine[1] = 0;
  }
  const S32 s32Inner = 30, s32Banner = 34;
  s_fill(pBitmap, 236, X0, 0, 2, s32Banner);
  s_fill(pBitmap, 236, X0, s32Inner + 2, W, 2);
  s_hline(pBitmap, 32, X0, X0 + W - 1, s32Banner);
  s_fill(pBitmap, 237, X0 + 2, 2, W - 4, s32Inner);
  s_hline(pBitmap, 238, X0 + 2, X0 + W - 1, 0);
  s_hline(pBitmap, 238, X0 + 2, X0 + W - 1, 1);
  s_vline(pBitmap, 238, pBitmap->pixels_wide - 2, 0, s32Inner + 1);
  s_vline(pBitmap, 238, pBitmap->pixels_wide - 1, 0, s32Inner + 1);
  const S32 s32Text = static_cast<S32>(s_width(pFont, pLine));
  // For calls, icon and text are centred together as a pair. For messages both stand at the left:
  // the icon is 22 wide and starts at 9, which leaves 5 pixels before the text at 36.
  if (eIcon == ICON_INCOMING_PHONE_CALL || eIcon == ICON_MISSED_PHONE_CALL) {
    const ICON* pIcon = eIcon == ICON_INCOMING_PHONE_CALL ? &s_IncomingCall : &s_MissedCall;
    const S32 s32X = X0 + (W - s32Text) / 2 + 5;  // the pair stays centred
    G_ICON_ShapeIcon(pBitmap, pIcon, s32X - 5 - pIcon->nWidth, (s32Banner - pIcon->nHeight) / 2);
    s_text(pBitmap, pLine, s32X, 8, WHITE, pFont);
  } else {
    const ICON* pIcon = eIcon == ICON_ATTACTMENT_MESSAGE ? &s_MessageAttachment : &s_Message;
    G_ICON_ShapeIcon(pBitmap, pIcon, X0 + 9, (s32Banner - pIcon->nHeight) / 2);
    s_text(pBitmap, pLine, X0 + 36, 8, WHITE, pFont);
  }
}

// ---- Message blocks ----------------------------------------------------------------------

U32 U_DIALOG_u32DrawMessageBlock(BITMAP* pBitmap, const char* pString, const FONT_DEF* pFont,
                                 U32 u32PixelsBetweenLines, JUSTIFICATION TextJustification,
                                 JUSTIFICATION BoxJustification, const POINT* ppointAnchor,
                                 U32 u32BoxWidth, COLOR colorBackground, COLOR colorForeground) {
  if (pBitmap == nullptr || ppointAnchor == nullptr) return 0;
  const U16 n = U_DIALOG_u16ExtractTextIntoLines(pString, s_aLines, pFont,
                                                 static_cast<U16>(u32BoxWidth), FALSE);
  // P is the distance between lines. An empty text still yields a block 2 pixels high.
  const S32 P = static_cast<S32>(G_FONTS_u32GetHeight(pFont) + u32PixelsBetweenLines);
  const S32 h = P * n + 2;
  S32 s32Lower;
  switch (BoxJustification) {
    // The anchor is the block's highest row here: with h 62 and an anchor at 300 the block covers
    // 239 to 300. The centre case would start at 269.
    case JUSTIFICATION_TOP: s32Lower = ppointAnchor->y - h + 1; break;
    case JUSTIFICATION_BOTTOM: s32Lower = ppointAnchor->y; break;
    case JUSTIFICATION_CENTER: s32Lower = ppointAnchor->y - h / 2; break;
    default:
      // The other justifications have no meaning for an anchor point. s32Lower is not set on this
      // path, so the code after the switch depends on the reset not returning.
      ERROR_error("u_dialog", __LINE__, "Invalid box justification");
      U_RESET_vReset(FALSE, FALSE);
  }
  const POINT ptFill{ppointAnchor->x, s32Lower};
  G_BOX_vDrawFilled(pBitmap, colorBackground, &ptFill, u32BoxWidth, static_cast<U32>(h));
  const S32 s32Box = static_cast<S32>(u32BoxWidth);
  for (S32 k = 0; k < n; ++k) {
    const char* pLine = s_copyLine(s_aLines[k], s_acWideLine, WIDE_BUFFER);
    const S32 s32Width = static_cast<S32>(s_width(pFont, pLine));
    S32 x = ppointAnchor->x;
    if (TextJustification == JUSTIFICATION_RIGHT) x += s32Box - s32Width;
    else if (TextJustification == JUSTIFICATION_CENTER && s32Width <= s32Box) x += (s32Box - s32Width) / 2;
    // Lines are placed up from the lower edge, the last one at 7. With three lines and P 30 they
    // sit at 67, 37 and 7.
    s_text(pBitmap, pLine, x, s32Lower + P * (n - 1 - k) + 7, colorForeground, pFont);
  }
  return static_cast<U32>(h);
}

void U_DIALOG_vDrawMessageBlockOutlined(BITMAP* pBitmap, const char* pString,
                                        const FONT_DEF* pFont, U32 u32PixelsBetweenLines,
                                        JUSTIFICATION TextJustification,
                                        JUSTIFICATION BoxJustification,
                                        const POINT* ppointAnchor, U32 u32BoxWidth,
                                        COLOR colorBackground, COLOR colorForeground,
                                        COLOR colorOutline) {
  // The block is drawn first because its returned height sizes the outline. It returns 0 for a
  // null bitmap or anchor, and the test after it then ends the call before either is used.
  const U32 h = U_DIALOG_u32DrawMessageBlock(pBitmap, pString, pFont, u32PixelsBetweenLines,
                                             TextJustification, BoxJustification, ppointAnchor,
                                             u32BoxWidth, colorBackground, colorForeground);
  if (pBitmap == nullptr || ppointAnchor == nullptr) return;
  const S32 s32Left = std::max<S32>(ppointAnchor->x - 2, pBitmap->s32ClipLeft);
  // The outline reaches 2 pixels beyond the block on each side but is not allowed to become larger
  // than the bitmap.
  const U32 u32Width = std::min<U32>(u32BoxWidth + 4, static_cast<U32>(pBitmap->pixels_wide));
  const U32 u32Height = std::min<U32>(h + 4, static_cast<U32>(pBitmap->pixels_high));
  S32 s32Lower = ppointAnchor->y - 2;
  // Both cases land 2 below the block's own lower edge: for h 62 and an anchor at 300, the centre
  // case gives 267 against 269 and the top case 237 against 239.
  if (BoxJustification == JUSTIFICATION_CENTER) s32Lower = ppointAnchor->y - static_cast<S32>(u32Height) / 2;
  else if (BoxJustification == JUSTIFICATION_TOP) s32Lower = ppointAnchor->y - static_cast<S32>(u32Height) + 3;
  s32Lower = std::max<S32>(s32Lower, pBitmap->s32ClipBottom);
  const POINT outer{s32Left, s32Lower}, inner{s32Left + 1, s32Lower + 1};
  G_BOX_vDrawRounded(pBitmap, colorOutline, &outer, u32Width, u32Height, 5);
  // A second ring one pixel further in makes the line two pixels thick. The test keeps the
  // unsigned sizes from running below zero.
  if (u32Width > 2 && u32Height > 2) {
    G_BOX_vDrawRounded(pBitmap, colorOutline, &inner, u32Width - 2, u32Height - 2, 3);
  }
}

// Finds the widest single word in pixels, which is not necessarily the one with the most
// characters. It reads one byte per character and ends a word at a blank or at the terminator, so
// the last word is counted before the loop ends.
U32 U_DIALOG_u32GetMaxWordLength(const char* pString, const FONT_DEF* pFont) {
  if (pString == nullptr || pFont == nullptr) return 0;
  U32 u32Max = 0, u32Word = 0;
  for (const char* p = pString;; ++p) {
    if (*p == ' ' || *p == 0) {
      u32Max = std::max(u32Max, u32Word);
      u32Word = 0;
      if (*p == 0) break;
    } else {
      u32Word += G_FONTS_u32GetWidth(pFont, static_cast<U8>(*p));
    }
  }
  return u32Max;
}

// ---- Text-message popup ------------------------------------------------------------------

void U_DIALOG_vDrawTextMsgPopup(BITMAP* pBitmap, const char* pTitle,
                                const LINEOFTEXT* pLineText, U8 u8TotalLine,
                                const FONT_DEF* pFont, U32 u32UpDownArrow, U32 u32TotalMsgs,
                                U8 u8Attachment) {
  if (pBitmap == nullptr) return;
  const bool bWide = s_bWide();
  const LANGUAGE eLanguage = nCurrentLanguage();
  // "(n) More" when more messages wait
  char acRight[96] = {0};
  const char* pRight = nullptr;
  // The message on show is not counted: three messages give "(2) " before the word. With a single
  // message pRight stays null and the right-hand choice is switched off below.
  if (u32TotalMsgs >= 2) {
    char acCount[16];
    std::snprintf(acCount, sizeof acCount, "(%u) ", static_cast<unsigned>(u32TotalMsgs - 1));
    U_WSTRING_vAscii2Unicode(acRight, acCount, 0, FALSE);
    U_WSTRING_vw_strncat(acRight, More[eLanguage], sizeof acRight - 20, FALSE);
    pRight = acRight;
  }
  // a title wider than 210 pixels: its first 17 bytes and "..."
  char acTitle[40] = {0};
  const char* pShownTitle = pTitle;
  // The width is checked in s_titleFont because U_DIALOG_vDrawBorderAndTitle draws the title with
  // that font.
  if (pTitle != nullptr && s_width(s_titleFont(), pTitle) > 210) {
    std::memcpy(acTitle, pTitle, 17);
    if (bWide) {
      acTitle[16] = 0;  // keep whole units
      // Seventeen bytes end in the middle of a wide character, so the dots start at byte 16,
      // behind eight whole ones. They carry their own two-byte end.
      const char acDots[] = {0, '.', 0, '.', 0, '.', 0, 0};
      std::memcpy(acTitle + 16, acDots, sizeof acDots);
    } else {
      std::memcpy(acTitle + 17, "...", 4);
    }
    pShownTitle = acTitle;
  }
  // Set only around this one call so that s_ptPlaceBox records this box. Left set, later generic
  // dialogs would overwrite the record.
  s_bIsPopupBox = TRUE;
  U_DIALOG_vDrawGenericDialog(pBitmap, pShownTitle, pLineText, 420, pFont, Close[eLanguage],
                              pRight, JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE,
                              u32TotalMsgs >= 2, std::min<U8>(u8TotalLine, 6), FALSE, 0, 0, 0);
  s_bIsPopupBox = FALSE;
  const S32 bx = s_ptPopupBox.x, by = s_ptPopupBox.y;
  const S32 bh = static_cast<S32>(s_u32PopupBoxHeight);
  // Drawn after the dialog because it lies on the title strip, and measured from the top of the
  // box because the height varies with the number of lines.
  G_ICON_ShapeIcon(pBitmap, u8Attachment ? &s_MessageAttachment : &s_Message, bx + 17, by + bh - 37);
  // 1 stands for up, 2 for down and 3 for both. Another value that is not 0 draws the separating
  // line without an arrow.
  if (u32UpDownArrow != 0) {
    s_hline(pBitmap, 35, bx + 16, bx + 404, by + 69);
    const ICON* pFooter = u32UpDownArrow == 1 ? &s_FooterUp
                        : u32UpDownArrow == 2 ? &s_FooterDown
                        : u32UpDownArrow == 3 ? &s_FooterBoth : nullptr;
    if (pFooter) G_ICON_ShapeIcon(pBitmap, pFooter, bx + (420 - pFooter->nWidth) / 2, by + 45);
  }
}
