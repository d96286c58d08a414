// Drawing of the waypoint manager's popup forms: title bar, footer, one band per row and the
// character panel of text editing. Runs on the view task: from the window's frame under
// RES_NAV_DATA, or from the layer of a form opened while the window is not up.
#include <algorithm>
#include <cstring>

#include "lang_messages.h"
#include "nav/nav_icons.h"
#include "nav/t_nav_name.h"
#include "ui/t_info.h"
#include "ui/u_dialog.h"
#include "ui/u_menudraw.h"
#include "ui/u_menuicons.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace menudraw;
using namespace nav_group;

namespace {

constexpr U32 C_OUTLINE = 32, C_DISABLED = 33, C_TEXT = 35, C_YESNO_FILL = 129, C_YESNO_LINE = 130,
              C_LIGHT_LINE = 236, C_BODY = 238, C_TITLE = 239, C_SELECT = 241;
// Height in pixels of one row. y grows upward, so the title bar lies at y0 + H - 39 and rows are
// counted down from it: row r has its reference line at b = yB + H2 - 54 * (r + 1) and covers b -
// 39 to b + 14. With H2 = 241, row 0 has b = yB + 187 and ends at yB + 201, just under the title
// bar's outline at yB + 202.
constexpr S32 BAND = 54;

// Colour-table entries that stand for the track colours 0..16 in the swatch.
constexpr U32 SWATCH_COLOURS[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

const FONT_DEF* Bold19() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
}

bool s_bWide(void) { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

// Messages are compared as pointers, not by their text. A form must use the same message constants
// as the tests here, or its title and rows fall into the default cases.
bool s_bIs(LANGUAGE_MESSAGE a, LANGUAGE_MESSAGE b) { return a == b; }

// The row's value as a UI string: a 'C' value widened in wide languages.
void s_vValueText(const EDIT_FIELD& f, char* pcOut, size_t nOut) {
  std::memset(pcOut, 0, nOut);
  if (f.type == EDIT_TYPE_CHAR) {
    char acNarrow[64] = {};
    // At most 63 bytes are taken, so the last byte stays zero and a value that fills all its cells
    // without a terminator still ends.
    std::memcpy(acNarrow, f.value_string, std::min<size_t>(f.string_len, sizeof acNarrow - 1));
    U_WSTRING_vAscii2Unicode(pcOut, acNarrow, static_cast<U32>(nOut - 2), s_bWide() ? TRUE : FALSE);
  } else {
    // Cells are two bytes here: a name of 5 cells copies 10 bytes. Stopping at nOut - 2 leaves two
    // cleared bytes as the wide terminator.
    const size_t nBytes = std::min<size_t>(2u * f.string_len, nOut - 2);
    std::memcpy(pcOut, f.value_string, nBytes);
  }
}

U16 s_u16Unit(const char* pc, U32 i) {
  // Units are stored high byte first: the bytes FD D0 give 0xFDD0. Reading through U8 keeps bytes
  // above 0x7F from being sign-extended into the result.
  const U8* pb = reinterpret_cast<const U8*>(pc) + 2 * i;
  return static_cast<U16>((pb[0] << 8) | pb[1]);
}

const ICON* s_pLargeIcon(U16 u16Icon) { return u16Icon < NAV_ICON_COUNT ? g_NAV_Icons_Large[u16Icon] : nullptr; }

void s_vArrows(BITMAP* pBitmap, S32 xLeft, S32 xRight, S32 y) {
  Icon(pBitmap, &CV_Tarno_Selection_Arrow_Left, xLeft, y);
  Icon(pBitmap, &CV_Tarno_Selection_Arrow_Right, xRight, y);
}

// The distance rows of the search by distance.
bool s_bDistanceRow(LANGUAGE_MESSAGE name) {
  return s_bIs(name, Dist_Min_sm) || s_bIs(name, Dist_Max_sm) || s_bIs(name, Dist_Min_km) ||
         s_bIs(name, Dist_Max_km) || s_bIs(name, Dist_Min_nm) || s_bIs(name, Dist_Max_nm);
}

// The date row of the search by date, labelled by the date format.
bool s_bDateRow(LANGUAGE_MESSAGE name) {
  return s_bIs(name, Date_MMDDYY) || s_bIs(name, Date_DDMMYY) || s_bIs(name, Date_YYMMDD) || s_bIs(name, Date);
}

// The search rows keep their label in the row; their value shows in the character panel only.
bool s_bValueOnlyInPanel(const POPUP_WINDOW* pWindow, const EDIT_FIELD& f) {
  // A text value is drawn at nearly the same spot as the row's label, so one of them has to stay
  // out. This test drops the value; bValueInLabel in the window drawing drops the label. A text
  // row that neither covers would show both on top of each other.
  return s_bDateRow(f.name) || s_bDistanceRow(f.name) || (s_bIs(f.name, Name) && s_bIs(pWindow->strTitle, Search_By_Name));
}

// The title of the character panel by the row's name and the window's title.
LANGUAGE_MESSAGE s_pPanelTitle(const POPUP_WINDOW* pWindow, const EDIT_FIELD& f) {
  // Several forms share the Name row, so only the window's title tells what is being named. A form
  // whose title is not listed below gets Unknown as its panel title.
  if (s_bIs(f.name, Name)) {
    const LANGUAGE_MESSAGE t = pWindow->strTitle;
    if (s_bIs(t, Edit_Track) || s_bIs(t, Save_as_Track)) return Edit_Track_Name;
    if (s_bIs(t, Edit_group) || s_bIs(t, Create_New_Group)) return Edit_Group_Name;
    if (s_bIs(t, Edit_Route_Title) || s_bIs(t, New_Route) || s_bIs(t, Save_as_Route)) return Edit_Route_Name;
    if (s_bIs(t, Edit_Waypoint_Title) || s_bIs(t, Create_New_Waypoint) || s_bIs(t, Save_As_Waypoint)) {
      return Edit_Waypoint_Name;
    }
    if (s_bIs(t, Search_By_Name)) return Name;
    return Unknown;
  }
  if (s_bIs(f.name, Latitude_Label)) return Edit_Latitude;
  if (s_bIs(f.name, Longitude_Label)) return Edit_Longitude;
  if (s_bDistanceRow(f.name)) return Distance;
  if (s_bDateRow(f.name)) return Date;
  return Unknown;
}

// The check key of the hint "Press [key] to save", 51 x 32: a rounded key with a tick, drawn
// as the AIS limit editor draws its smaller one.
void s_vCheckKey(BITMAP* pBitmap, S32 x, S32 y) {
  RoundedFill(pBitmap, C_TITLE, x, y, 51, 32, 5);
  RoundedOutline(pBitmap, C_OUTLINE, x, y, 51, 32, 5);
  // Three copies of the tick, each one pixel higher, give the stroke its thickness. The tick runs
  // down from y + 16 to y + 9 and then up to y + 23.
  for (S32 i = 0; i < 3; ++i) {
    Line(pBitmap, C_TEXT, x + 15, y + 16 + i, x + 22, y + 9 + i);
    Line(pBitmap, C_TEXT, x + 22, y + 9 + i, x + 36, y + 23 + i);
  }
}

void s_vCharacterPanel(BITMAP* pBitmap, const POPUP_WINDOW* pWindow, const EDIT_FIELD& f) {
  const S32 n = f.string_len;
  const bool bWide = s_bWide();
  // In wide languages the first unit of a mixed value can be a waypoint type code, 0xFDD0 to
  // 0xFDFF, instead of a character. It is then drawn as one item of its own width, and the
  // remaining cells move to the right of it.
  const bool bType = bWide && f.type == EDIT_TYPE_MIXED_CHAR && n > 0 && s_u16Unit(f.value_string, 0) >= 0xFDD0 &&
                     s_u16Unit(f.value_string, 0) <= 0xFDFF;
  const U16 u16Code = bType ? s_u16Unit(f.value_string, 0) : 0;
  S32 t = 0;
  S32 pw = 32 * n + 32;
  if (bType) {
    t = u16Code == NAV_WPT_TYPE_NONE ? 16 : static_cast<S32>(T_NAV_EDIT_u32GetWidthChineseWypt(Regular17(), u16Code));
    // Wide enough for 16 pixels of margin on both sides and the type in place of the first cell.
    // With n = 5 and t = 40 this is 216: the type cell takes 16 to 72, four cells of 32 follow up
    // to 200, and 16 remain.
    pw = 32 * n + 16 + t + (u16Code == NAV_WPT_TYPE_NONE ? 32 : 0);
  }
  const char* pcTitle = pcText(s_pPanelTitle(pWindow, f));
  const char* pcPress = pcText(Press_Key);
  const char* pcToSave = pcText(To_Save);
  // The panel takes the widest of its cells, its title and its hint line. The 115 of the hint are
  // the 51 of the key and four gaps of 16: left margin, before the key, after it and right margin.
  const S32 dw = std::max({pw, Width(Bold19(), pcTitle) + 16, Width(Bold17(), pcPress) + 115 + Width(Bold17(), pcToSave)});
  U_DIALOG_vDrawDialogWithConfirm(pBitmap, pcTitle, U_WSTRING_acEmpty, Bold19(), nullptr, nullptr, JUSTIFICATION_CENTER,
                                  JUSTIFICATION_CENTER, FALSE, FALSE, TRUE, static_cast<U32>(dw));
  const S32 xo = static_cast<S32>(T_INFO_u32XOrigin());
  // The dialog call is given a width but no position, so the place of the contents is worked out
  // here: centred for a height of 174, and across the area right of the info origin. On a bitmap
  // 480 high dy is 153.
  const S32 dy = (static_cast<S32>(pBitmap->pixels_high) - 174) / 2;
  const S32 dx = xo + (static_cast<S32>(pBitmap->pixels_wide) - xo - dw) / 2;
  for (S32 i = 0; i < n; ++i) {
    S32 x = dx + 16 + 32 * i;
    if (bType && i >= 1) x = dx + 32 + t + 32 * (i - 1);
    // highlight counts cells from 1. Below 0 the row is not selected, 0 selects the row without
    // editing, and 1 or more is the cell under the cursor plus one.
    const bool bCursor = i == f.highlight - 1;
    if (bCursor) Fill(pBitmap, C_SELECT, x, dy + 47, bType && i == 0 ? t + 16 : 32, 80);
    const U32 u32Colour = bCursor ? C_OUTLINE : C_TEXT;
    if (bType && i == 0) {
      POINT a{x + 8, dy + 80};
      T_NAV_EDIT_vPutChineseWypt(pBitmap, Color(u32Colour), &a, Bold17(), u16Code);
      continue;
    }
    // Zeroed and longer than one character, so that a one-byte or a two-byte glyph is followed by
    // its terminator.
    char acGlyph[4] = {};
    if (bWide) {
      acGlyph[0] = f.value_string[2 * i];
      acGlyph[1] = f.value_string[2 * i + 1];
    } else {
      acGlyph[0] = f.value_string[i];
    }
    const S32 gw = Width(Bold17(), acGlyph);
    Text(pBitmap, u32Colour, x + (32 - gw) / 2, dy + 80, Bold17(), acGlyph);
  }
  const S32 wPress = Width(Bold17(), pcPress);
  // What the panel has beyond the hint's own width is split in two, which keeps text, key and text
  // centred when the title or the cells set the panel's width.
  const S32 off = (dw - 115 - wPress - Width(Bold17(), pcToSave)) / 2;
  Text(pBitmap, C_TEXT, dx + 16 + off, dy + 16, Bold17(), pcPress);
  s_vCheckKey(pBitmap, dx + 32 + wPress + off, dy + 8);
  Text(pBitmap, C_TEXT, dx + 99 + wPress + off, dy + 16, Bold17(), pcToSave);
  vSetEditMenuChange(TRUE);
}

void s_vYesNoBox(BITMAP* pBitmap, const EDIT_FIELD& f, S32 x, S32 y) {
  const char* pcYes = pcText(Yes);
  const char* pcNo = pcText(No);
  // The box is sized for the longer of the two words, so it keeps its width when the value
  // toggles.
  const S32 mw = std::max(Width(Regular17(), pcYes), Width(Regular17(), pcNo));
  U32 uLine = f.bDisabled ? C_DISABLED : C_YESNO_LINE;
  U32 uFill = C_YESNO_FILL;
  U32 uText = C_DISABLED;
  // Only an editable box reacts to the highlight. A static one keeps the plain fill and the
  // disabled text colour even when bDisabled is not set.
  if (f.type == EDIT_TYPE_YESNO) {
    if (f.highlight >= 1) {
      uLine = C_YESNO_LINE;
      uFill = C_TEXT;
    }
    uText = f.bDisabled ? C_DISABLED : C_OUTLINE;
  }
  Outline(pBitmap, uLine, x, y, mw + 12, 39);
  Fill(pBitmap, uFill, x + 1, y + 1, mw + 10, 37);
  const char* pc = f.value_string[0] != 0 ? pcYes : pcNo;
  Text(pBitmap, uText, x + (mw + 12 - Width(Regular17(), pc)) / 2, y + 5, Regular17(), pc);
}

void s_vRowValue(BITMAP* pBitmap, const POPUP_WINDOW* pWindow, const EDIT_FIELD& f, S32 x0, S32 W, S32 b, S32 yB,
                 S32 H2, S32 r) {
  const bool bSelected = f.highlight >= 0;
  // The share of the row left to the label, in percent; 0 stands for the default of 40. In a
  // window 410 wide the value then starts at x0 + 164.
  const S32 L = f.left_part_percent == 0 ? 40 : f.left_part_percent;
  switch (f.type) {
    case EDIT_TYPE_SAVE:
      if (bSelected) Icon(pBitmap, &U_DIALOG_ActionArrowRight, x0 + W - 34, b - 38);
      break;
    case EDIT_TYPE_MIXED_CHAR:
      if (s_bWide() && static_cast<U8>(f.value_string[0]) == 0xFD) {
        POINT a{x0 + W * L / 100 + 6, yB + H2 - 34 - 48 * (r + 1)};
        T_NAV_EDIT_vPutChineseWypt(pBitmap, Color(C_TEXT), &a, Regular17(), s_u16Unit(f.value_string, 0));
        char ac[64] = {};
        std::memcpy(ac, f.value_string + 2, std::min<size_t>(2u * (f.string_len - 1), sizeof ac - 2));
        // The type call got the point by address, and the rest of the name is drawn wherever that
        // call left it. The two calls must keep this order.
        Text(pBitmap, C_TEXT, a.x, a.y, Regular17(), ac);
        break;
      }
      [[fallthrough]];
    case EDIT_TYPE_CHAR:
    case EDIT_TYPE_CHAR_U: {
      if (bSelected) Icon(pBitmap, &U_DIALOG_ActionArrowRight, x0 + W - 34, b - 38);
      if (s_bValueOnlyInPanel(pWindow, f)) break;
      char ac[128];
      s_vValueText(f, ac, sizeof ac);
      Text(pBitmap, C_TEXT, x0 + 10, b - 7, Regular17(), ac);
      break;
    }
    case EDIT_TYPE_STRING_LIST: {
      const U8 u8 = static_cast<U8>(f.value_string[0]);
      // The value is a binary index into the display list, not a digit character. A missing list
      // or an index past its end draws no value, and the row keeps its label.
      if (f.pDisplayList == nullptr || u8 >= f.nDisplayList) break;
      const char* pc = pcText(static_cast<LANGUAGE_MESSAGE>(f.pDisplayList[u8]));
      const S32 w = Width(Bold17(), pc);
      S32 x = x0 + W - 10 - w;
      if (bSelected) {
        // A selected value moves from the right edge to the middle, between its arrows. With W =
        // 410 and w = 60 the text goes from x0 + 340 to x0 + 175, with arrows at x0 + 143 and x0 +
        // 238.
        x = x0 + (W - w) / 2;
        s_vArrows(pBitmap, x - 32, x + w + 3, b - 37);
      }
      Text(pBitmap, C_TEXT, x, b - 31, Bold17(), pc);
      break;
    }
    case EDIT_TYPE_ICON_ARRAY:
    case EDIT_TYPE_ICON:
    case EDIT_TYPE_ICON_VAR: {
      const U8 u8 = static_cast<U8>(f.value_string[0]);
      const ICON* pIcon = nullptr;
      if (f.type == EDIT_TYPE_ICON) {
        pIcon = s_pLargeIcon(u8);
      } else if (f.pDisplayList != nullptr && u8 < f.nDisplayList) {
        // The three icon types differ in what they hold: ICON has the icon number in the value
        // itself, ICON_ARRAY a list index whose entry yields an icon number, and ICON_VAR a list
        // index whose entry points to the icon.
        pIcon = f.type == EDIT_TYPE_ICON_ARRAY ? s_pLargeIcon(u16IconOf(f.pDisplayList[u8]))
                                               : static_cast<const ICON*>(f.pDisplayList[u8]);
      }
      if (pIcon == nullptr) break;
      const S32 iw = IconWidth(pIcon);
      const S32 y = f.type == EDIT_TYPE_ICON_ARRAY ? b - 44 : b - 46;
      if (!bSelected) {
        Icon(pBitmap, pIcon, x0 + W - 10 - iw, y);
        break;
      }
      const S32 x = x0 + (W - iw) / 2;
      // At least 66 pixels are kept between the arrows, so they stand still while stepping through
      // narrower icons. With W = 410, icons 40 and 50 wide both give a left arrow at x0 + 143.
      const S32 s = std::max(iw, 66);
      const S32 xl = x + (iw - s) / 2 - 29;
      s_vArrows(pBitmap, xl, xl + 29 + s, f.type == EDIT_TYPE_ICON_ARRAY ? b - 35 : b - 37);
      Icon(pBitmap, pIcon, x, y);
      break;
    }
    case EDIT_TYPE_COLOR: {
      const U8 u8 = static_cast<U8>(f.value_string[0]);
      // A value above 16 would read past the table, so it shows as colour 0.
      const U32 c = SWATCH_COLOURS[u8 > 16 ? 0 : u8];
      const S32 sw = 240, sh = 15, tw = 244, th = 29;
      const S32 y1 = b - 42 + sh / 4;
      S32 xTray = x0 + W - 11 - sw;
      if (bSelected) {
        xTray = x0 + (W - sw) / 2;
        s_vArrows(pBitmap, x0 + (W - sw) / 2 - 32, x0 + sw + 3 + (W - sw) / 2, y1 + 2);
      }
      Outline(pBitmap, C_OUTLINE, xTray, y1 + 1, tw, th);
      Fill(pBitmap, c, xTray + (tw - sw) / 2, y1 + 9, sw, sh);
      break;
    }
    case EDIT_TYPE_TRACKSTYLE: {
      // The remainder keeps any stored byte within the four styles: 5 draws as 1, small dots.
      const U8 u8 = static_cast<U8>(f.value_string[0]) % 4;
      const S32 pw = 244, ph = 29;
      const S32 y1 = b - 46 + ph / 4;
      S32 x = x0 + W - 11 - pw;
      S32 y = y1;
      if (bSelected) {
        s_vArrows(pBitmap, x0 + (W - pw) / 2 - 32, x0 + pw + 3 + (W - pw) / 2, y1 + 2);
        x = x0 + (W - pw) / 2;
        y = y1 - 1;
      }
      // Large dots, small dots, thin line, thick line.
      const S32 yMid = y + ph / 2;
      if (u8 < 2) {
        const S32 d = u8 == 0 ? 6 : 3;
        // Gaps are twice the dot size. Large dots of 6 repeat every 18 pixels, which puts 13 of
        // them in the 244 wide tray.
        for (S32 xd = x + 4; xd + d < x + pw; xd += 3 * d) Fill(pBitmap, C_OUTLINE, xd, yMid - d / 2, d, d);
      } else {
        Fill(pBitmap, C_OUTLINE, x + 4, yMid - (u8 == 2 ? 1 : 3), pw - 8, u8 == 2 ? 2 : 6);
      }
      break;
    }
    case EDIT_TYPE_YESNO:
    case EDIT_TYPE_STATIC: s_vYesNoBox(pBitmap, f, x0 + W * L / 100, yB + H2 - 39 - 48 * (r + 1)); break;
    default: break;
  }
}

}  // namespace

void T_NAV_GROUP_vEditWindowDraw(POPUP_WINDOW* pWindow, BITMAP* pBitmap) {
  if (pWindow == nullptr || pBitmap == nullptr) return;
  // The cast needs the POPUP_WINDOW to be the leading part of a POPUP_EDIT_WINDOW. This function
  // must not be set as the draw function of a plain popup window.
  const POPUP_EDIT_WINDOW* pForm = reinterpret_cast<const POPUP_EDIT_WINDOW*>(pWindow);
  const S32 x0 = pWindow->ptAnchor.x, y0 = pWindow->ptAnchor.y, W = pWindow->nWidth, H = pWindow->nHeight;
  // Title bar.
  Outline(pBitmap, C_OUTLINE, x0, y0 + H - 39, W, 40);
  Fill(pBitmap, C_TITLE, x0 + 1, y0 + H - 38, W - 2, 38);
  Line(pBitmap, C_LIGHT_LINE, x0 + 1, y0 + H - 39, x0 + 1, y0 + H - 1);
  Line(pBitmap, C_LIGHT_LINE, x0 + 1, y0 + H - 1, x0 + W - 2, y0 + H - 1);
  Line(pBitmap, C_TITLE, x0 + W - 2, y0 + H - 2, x0 + W - 2, y0 + H - 38);
  Line(pBitmap, C_TITLE, x0 + 2, y0 + H - 38, x0 + W - 2, y0 + H - 38);
  if (pWindow->strTitle != nullptr) Text(pBitmap, C_TEXT, x0 + 10, y0 + H - 27, Bold17(), pcText(pWindow->strTitle));
  // Body origin: the track form without its colour row keeps its size and draws its body one
  // band shorter from the bottom, leaving that band empty.
  S32 yB = y0, H2 = H, nLess = 0;
  EDIT_FIELD* p = pForm->pEditFields;
  if (p != nullptr && s_bIs(pWindow->strTitle, Edit_Track)) {
    for (int i = 0; p[i].name != nullptr; ++i) {
      if (s_bIs(p[i].name, Color_) && p[i].bInactive) {
        // Raising the origin by as much as the height shrinks keeps yB + H2 equal to y0 + H, so
        // the rows still hang from the title bar. Only the footer and the body's lower edge move
        // up.
        yB = y0 + BAND;
        H2 = H - BAND;
        nLess = 1;
      }
    }
  }
  // Footer.
  S32 F = 0;
  // The footer is a list ended by a null pointer, 39 pixels per line. Entry 0 is the lowest line,
  // since y grows upward.
  if (pWindow->ppStrFooter != nullptr && pWindow->ppStrFooter[0] != nullptr) {
    S32 nF = 0;
    while (pWindow->ppStrFooter[nF] != nullptr) ++nF;
    F = 39 * nF;
    Outline(pBitmap, C_OUTLINE, x0, yB, W, F + 1);
    Fill(pBitmap, C_TITLE, x0 + 1, yB + 1, W - 2, F - 1);
    for (S32 i = 0; i < nF; ++i) Text(pBitmap, C_TEXT, x0 + 10, yB + 12 + 39 * i, Regular17(), pWindow->ppStrFooter[i]);
    Line(pBitmap, C_LIGHT_LINE, x0 + 1, yB + 1, x0 + 1, yB + F - 1);
    Line(pBitmap, C_LIGHT_LINE, x0 + 1, yB + F - 1, x0 + W - 2, yB + F - 1);
    Line(pBitmap, C_TITLE, x0 + W - 2, yB + F - 2, x0 + W - 2, yB + 1);
    Line(pBitmap, C_TITLE, x0 + 2, yB + 1, x0 + W - 2, yB + 1);
  }
  // Body.
  Outline(pBitmap, C_OUTLINE, x0, yB + F, W, H2 - 38 - F);
  Fill(pBitmap, C_BODY, x0 + 1, yB + F + 1, W - 2, H2 - 40 - F);
  // Number of whole bands between title bar and footer: H = 241 with one footer line gives 163 /
  // 54 = 3. Active rows beyond that are not drawn, so a form's height has to fit its rows.
  const S32 R = (H - F - 39) / BAND - nLess;
  if (p == nullptr) return;
  S32 r = 0;
  for (int i = 0; p[i].name != nullptr && r < R; ++i) {
    const EDIT_FIELD& f = p[i];
    // An inactive row takes no band. r counts the drawn rows and i the fields, so positions must
    // be derived from r.
    if (f.bInactive) continue;
    const S32 b = yB + H2 - BAND * (r + 1);
    // In these rows the value stands where the label would be. The name search is the exception:
    // it shows the label and leaves the value to the character panel.
    const bool bValueInLabel = !s_bIs(pWindow->strTitle, Search_By_Name) &&
                               (s_bIs(f.name, Name) || s_bIs(f.name, Latitude_Label) || s_bIs(f.name, Longitude_Label));
    if (!bValueInLabel) Text(pBitmap, f.bDisabled ? C_DISABLED : C_TEXT, x0 + 11, b - 7, Regular17(), pcText(f.name));
    s_vRowValue(pBitmap, pWindow, f, x0, W, b, yB, H2, r);
    if (r == R - 1) {
      Line(pBitmap, C_BODY, x0 + 1, b - 39, x0 + W - 2, b - 39);
    } else {
      Line(pBitmap, C_LIGHT_LINE, x0 + 11, b - 39, x0 + W - 12, b - 39);
    }
    // Drawn after the separator, because the outermost of the three nested frames covers the same
    // line. Together they make a border three pixels thick.
    if (f.highlight >= 0) {
      Outline(pBitmap, C_SELECT, x0 + 1, b - 39, W - 2, 54);
      Outline(pBitmap, C_SELECT, x0 + 2, b - 38, W - 4, 52);
      Outline(pBitmap, C_SELECT, x0 + 3, b - 37, W - 6, 50);
    }
    ++r;
  }
  // Character panel over the form.
  for (int i = 0; p[i].name != nullptr; ++i) {
    const EDIT_FIELD& f = p[i];
    const bool bText = f.type == EDIT_TYPE_CHAR ||
                       (s_bWide() && (f.type == EDIT_TYPE_CHAR_U || f.type == EDIT_TYPE_MIXED_CHAR));
    if (f.highlight >= 1 && bText) s_vCharacterPanel(pBitmap, pWindow, f);
  }
}

void T_NAV_GROUP_vWaypointSettingsRender(BITMAP* pBitmap, WINDOW_SPECIFICATION*) {
  POPUP_WINDOW* pWindow = sWindow().pPopupWindow;
  if (pWindow != nullptr && pWindow->bActive && pWindow->pDrawFunc != nullptr) pWindow->pDrawFunc(pWindow, pBitmap);
}
