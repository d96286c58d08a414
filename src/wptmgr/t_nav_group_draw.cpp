// Waypoint manager window: drawing. The draw callback of NAV_GROUP_MAIN_LAYER runs on the
// view task and draws the whole window under RES_NAV_DATA: title, sort and options bars,
// the item list with its scroll bar and path bar, the instruction strip, and on the right
// the chart preview of the highlighted item above an information panel. The preview's
// list and scale are built on the navigation task whenever the highlight changes.
//
// Coordinates: y grows upward, y = 0 is the bottom row of the 800 x 480 frame; boxes are
// given by their lower-left corner.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "chart/t_chart.h"
#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "nav/nav_icons.h"
#include "nav/nv_math.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/u_nav_format.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"
#include "ui/t_info_format.h"
#include "ui/u_dialog.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

// What the frames share: T_NAV_GROUP_vComputeChartScale fills the preview list, and drawing reads
// it and leaves behind the chart centre, the origin offset and the menu anchor. The centre keeps
// its value until a highlighted item supplies a new one.
DRAW_STATE s_sDraw;

// ---- Pictures of the window: the item kinds and the arrows, in the icon palette (index 4
// white, 0xF transparent), drawn from shapes at compile time. --------------------------------

constexpr int abs_(int v) { return v < 0 ? -v : v; }

// A folder.
constexpr auto s_groupPixels = G_ICON_aShapeNibbles<40, 34>([](int x, int y) {
  const bool bTab = y >= 26 && y <= 29 && x >= 4 && x <= 16;
  const bool bBody = y >= 4 && y <= 26 && x >= 4 && x <= 35;
  // Taking the inside away from the body leaves a frame two pixels thick: x 4 to 35 less 6 to 33,
  // and y 4 to 26 less 6 to 24. The row y = 20 is put back as a line across.
  const bool bInside = y >= 6 && y <= 24 && x >= 6 && x <= 33;
  return bTab || (bBody && !bInside) || (bInside && y == 20);
});
// Three marks joined by legs.
constexpr auto s_routePixels = G_ICON_aShapeNibbles<40, 34>([](int x, int y) {
  auto near = [&](int cx, int cy) { return abs_(x - cx) <= 3 && abs_(y - cy) <= 3; };
  auto leg = [&](int x1, int y1, int x2, int y2) {
    if (x < std::min(x1, x2) || x > std::max(x1, x2)) return false;
    // The height of the leg at column x, in whole pixels. For the leg from (6, 6) to (20, 27), x =
    // 13 gives 6 + 21 * 7 / 14 = 16, so rows 15 to 17 are set. The two ends must differ in x, or
    // this divides by zero.
    const int ly = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    return abs_(y - ly) <= 1;
  };
  return near(6, 6) || near(20, 27) || near(34, 10) || leg(6, 6, 20, 27) || leg(20, 27, 34, 10);
});
// A dotted curve.
constexpr auto s_trackPixels = G_ICON_aShapeNibbles<40, 34>([](int x, int y) {
  // Columns go in threes: 6 to 8 are drawn, 9 to 11 left out, and so on. The curve is lowest at x
  // = 20, where cy is 11, and reaches 19 at x = 36.
  if (x < 3 || x > 36 || (x / 3) % 2 == 1) return false;
  const int cy = 17 + ((x - 20) * (x - 20)) / 30 - 6;
  return abs_(y - cy) <= 1;
});
// Selection arrows of the sort bar and the separator of the path bar.
constexpr auto s_leftPixels = G_ICON_aShapeNibbles<10, 18>([](int x, int y) { return x >= 1 && 2 * (x - 1) >= abs_(y - 9) * 2 - 1; });
// A solid triangle pointing right. For whole numbers the test means that |y - 9| is at most 8 - x:
// rows 1 to 17 at x = 0, row 9 alone at x = 8.
constexpr auto s_rightPixels = G_ICON_aShapeNibbles<10, 18>([](int x, int y) { return x <= 8 && 2 * (8 - x) >= abs_(y - 9) * 2 - 1; });
// The second condition removes the inner triangle and leaves a chevron: at x = 3 the rows 4 to 7
// away from the middle are set, at x = 10 only the middle row.
constexpr auto s_pathPixels = G_ICON_aShapeNibbles<14, 16>([](int x, int y) {
  return x >= 3 && x <= 10 && abs_(y - 8) <= 10 - x && abs_(y - 8) >= 7 - x;
});

const ICON wpt_mngmnt_group_icon = G_ICON_ShapeIcon(s_groupPixels.data(), 40, 34);
const ICON wpt_mngmnt_route_icon = G_ICON_ShapeIcon(s_routePixels.data(), 40, 34);
const ICON wpt_mngmnt_track_icon = G_ICON_ShapeIcon(s_trackPixels.data(), 40, 34);
const ICON s_SelectionArrowLeft = G_ICON_ShapeIcon(s_leftPixels.data(), 10, 18);
const ICON s_SelectionArrowRight = G_ICON_ShapeIcon(s_rightPixels.data(), 10, 18);
const ICON s_PathSeparatorArrow = G_ICON_ShapeIcon(s_pathPixels.data(), 14, 16);
const ICON* const s_pActionArrow = &U_DIALOG_ActionArrowRight;

// ---- Layout ------------------------------------------------------------------------------

constexpr S32 SCREEN_W = 800;
constexpr S32 SCREEN_H = 480;
constexpr S32 ROW_H = 41;
constexpr U32 NAME_WIDTH_LIMIT = 232;  // wider names are cut to 9 characters and "..."
constexpr int NAME_CUT_CHARS = 9;
// The preview's clip rectangle (right edge and rows).
constexpr S32 PREVIEW_RIGHT = 778;
constexpr S32 PREVIEW_BOTTOM = 278;
constexpr S32 PREVIEW_TOP = 418;
// Chart scale steps of the preview.
constexpr U32 SCALE_WAYPOINT = 16;
constexpr U32 SCALE_TRACK = 15;
constexpr U32 SCALE_MIN = 9;
constexpr U32 SCALE_MAX = 23;

// Colour-table entries of the window (none changes with the palette).
enum : int {
  C_BLACK = 32,
  C_WHITE = 35,
  C_GREY = 236,
  C_BACKGROUND = 237,
  C_BAR = 238,
  C_DARK = 239,
  C_PILL_EDGE = 240,
  C_ORANGE = 241,
  C_PILL_SHADE = 242,
};

COLOR s_col(int n) { return gCOLOR_pcolColorTable[n]; }

// The frame's quantities: x0 the left edge right of the data-box column, W the width, H
// the half width, off the left border's width when there is no column, u the content's
// left edge.
struct FRAME {
  S32 x0, W, H, off, u;
};

const FONT_DEF* s_pRegular(void) {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}
// Wide languages have one font here, so text that is bold in the others is drawn in the regular
// face.
const FONT_DEF* s_pBold(void) {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}

// Ids the preview draws, ended by 0xFFFF.
std::array<U16, NAV_GROUP_LIST_MAX + 1> s_u16ItemsToDisplayOnChart = {};

void s_line(BITMAP* pBitmap, int nColour, S32 x1, S32 y1, S32 x2, S32 y2) {
  const POINT a = {x1, y1};
  const POINT b = {x2, y2};
  G_LINE_vDraw(pBitmap, s_col(nColour), &a, &b);
}

// Empty and negative sizes are dropped before the cast to U32, where a width of -1 would become
// 4294967295. The other box helpers guard their sizes the same way.
void s_fill(BITMAP* pBitmap, int nColour, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  const POINT a = {x, y};
  G_BOX_vDrawFilled(pBitmap, s_col(nColour), &a, static_cast<U32>(w), static_cast<U32>(h));
}

void s_outline(BITMAP* pBitmap, int nColour, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  const POINT a = {x, y};
  G_BOX_vDraw(pBitmap, s_col(nColour), &a, static_cast<U32>(w), static_cast<U32>(h));
}

void s_iconAt(BITMAP* pBitmap, const ICON* pIcon, S32 x, S32 y) {
  const POINT a = {x, y};
  G_ICON_vPut(pBitmap, pIcon, &a);
}

S32 s_iconW(const ICON* pIcon) { return static_cast<S32>(G_ICON_u32GetWidth(pIcon)); }
S32 s_iconH(const ICON* pIcon) { return static_cast<S32>(G_ICON_u32GetHeight(pIcon)); }

S32 s_width(const FONT_DEF* pFont, const char* pcText) { return static_cast<S32>(G_STRING_u32GetWidth(pFont, pcText)); }

// Draws a UI text with its base line's left end at (x, y); returns the x after it.
S32 s_text(BITMAP* pBitmap, int nColour, S32 x, S32 y, const FONT_DEF* pFont, const char* pcText) {
  // G_STRING_vPut moves the anchor past the text, so it gets a local copy whose x is the result;
  // s_vPathBar chains its entries with it.
  POINT a = {x, y};
  G_STRING_vPut(pBitmap, s_col(nColour), &a, pFont, pcText);
  return a.x;
}

void s_textCentred(BITMAP* pBitmap, int nColour, S32 x, S32 w, S32 y, const FONT_DEF* pFont, const char* pcText) {
  s_text(pBitmap, nColour, x + (w - s_width(pFont, pcText)) / 2, y, pFont, pcText);
}

void s_textRight(BITMAP* pBitmap, int nColour, S32 xEnd, S32 y, const FONT_DEF* pFont, const char* pcText) {
  s_text(pBitmap, nColour, xEnd - s_width(pFont, pcText), y, pFont, pcText);
}

// A UI text buffer large enough for a widened name or message.
struct TEXT {
  char ac[160];
};

// A name as the list shows it: whole below the width limit, else its first 9 characters
// and "...", widened in the wide languages.
TEXT s_listName(const ITEM_NAME& name, const FONT_DEF* pFont) {
  TEXT t = {};
  const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
  std::memcpy(t.ac, name.ac, sizeof name.ac);
  U_WSTRING_vReplaceNarrowWithWide(t.ac);
  // Measured after widening, as the text will be drawn. A width of exactly 232 is already cut.
  // Wide characters take two bytes, so 18 bytes are kept instead of 9, and the rest is cleared to
  // end the text before the dots are added.
  if (static_cast<U32>(s_width(pFont, t.ac)) < NAME_WIDTH_LIMIT) return t;
  const size_t nCut = bWide ? 2 * NAME_CUT_CHARS : NAME_CUT_CHARS;
  std::memset(t.ac + nCut, 0, sizeof t.ac - nCut);
  char acDots[8] = {};
  U_WSTRING_vAscii2Unicode(acDots, "...", 0, bWide);
  U_WSTRING_vw_strncat(t.ac, acDots, 0, bWide);
  return t;
}

// A name as stored, terminated (a name that fills its field has no terminator). It is not
// widened again: a wide name whose first unit is an ideograph or a Hangul syllable does not
// look wide to the widening, which would take it for 8-bit text.
TEXT s_wholeName(const ITEM_NAME& name) {
  TEXT t = {};
  std::memcpy(t.ac, name.ac, sizeof name.ac);
  return t;
}

// A label: the message and ": " in the language's form.
TEXT s_label(const char* const* ppMessage) {
  TEXT t = {};
  const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
  U_WSTRING_vw_strncpy(t.ac, pcText(ppMessage), 120, bWide);
  char acColon[8] = {};
  U_WSTRING_vAscii2Unicode(acColon, ": ", 0, bWide);
  U_WSTRING_vw_strncat(t.ac, acColon, 0, bWide);
  return t;
}

// A slot counts as used if it has points or a date, so a route without points but with a date
// still appears in the list.
bool s_bRouteInUse(const ROUTE* pRoute) { return pRoute != nullptr && (pRoute->nCount != 0 || pRoute->u32DateTime != 0); }

const WAYPOINT* s_pWaypoint(U16 u16Id) {
  if (!T_NAV_GROUP_bIsWaypointId(u16Id)) return nullptr;
  const WAYPOINT* p = T_NAV_pGetWaypoint(u16Id);
  // A free slot is no waypoint, and neither is one whose status is WPT_STATUS_GROUP_HEADER or
  // above.
  if (p == nullptr || p->u8Status == WPT_STATUS_FREE || p->u8Status >= WPT_STATUS_GROUP_HEADER) return nullptr;
  return p;
}

const GROUP_HEADER* s_pGroup(U16 u16Id) {
  if (!T_NAV_GROUP_bIsGroupId(u16Id)) return nullptr;
  const GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Id);
  // A group slot can hold a header or a body. Only a header passes, so the id of a body gives
  // nullptr even though the slot is in use.
  return p != nullptr && p->header.u8Status == WPT_STATUS_GROUP_HEADER ? &p->header : nullptr;
}

const ROUTE* s_pRoute(U16 u16Id) {
  if (!T_NAV_GROUP_bIsRouteId(u16Id)) return nullptr;
  const ROUTE* p = T_NAV_pGetRoute(u16Id & 0x37FF);
  return s_bRouteInUse(p) ? p : nullptr;
}

const TRACK_HEADER* s_pTrack(U16 u16Id) {
  if (!T_NAV_GROUP_bIsOwnTrackId(u16Id)) return nullptr;
  const TRACK_HEADER* p = T_NAV_pGetTrackHeader(u16Id & 0x3F);
  return p != nullptr && (p->u16Count != 0 || p->u32DateTime != 0) ? p : nullptr;
}

// Icon numbers past the table give nullptr instead of a read beyond its end.
const ICON* s_pWaypointIcon(U8 u8Icon) { return u8Icon < NAV_ICON_COUNT ? g_NAV_Icons_Large[u8Icon] : nullptr; }

// The icon and record of a row's item; NULL when the id has no record.
const ICON* s_pItemIcon(U16 u16Id, bool* pbHasRecord) {
  *pbHasRecord = true;
  // The flag tells a missing record from a missing picture: a waypoint whose icon number is out of
  // range returns nullptr but keeps its row and its name.
  if (const WAYPOINT* p = s_pWaypoint(u16Id)) return s_pWaypointIcon(p->u8Icon);
  if (s_pGroup(u16Id) != nullptr) return &wpt_mngmnt_group_icon;
  if (s_pRoute(u16Id) != nullptr) return &wpt_mngmnt_route_icon;
  if (s_pTrack(u16Id) != nullptr) return &wpt_mngmnt_track_icon;
  *pbHasRecord = false;
  return nullptr;
}

// ---- Boxes shared with the option menus ---------------------------------------------------

}  // namespace

// Line-count outlines, each one pixel inside the previous one.
void T_NAV_GROUP_vDrawBoldBox(BITMAP* pBitmap, COLOR color, const POINT* pAnchor, U32 u32Width, U32 u32Height,
                              U32 u32Lines) {
  // The loop ends before 2 * i reaches either side, as the unsigned sizes would wrap. A box 10
  // wide and 4 high with three lines gets only two outlines, 10 x 4 and 8 x 2.
  for (U32 i = 0; i < u32Lines && 2 * i < u32Width && 2 * i < u32Height; ++i) {
    const POINT a = {pAnchor->x + static_cast<S32>(i), pAnchor->y + static_cast<S32>(i)};
    G_BOX_vDraw(pBitmap, color, &a, u32Width - 2 * i, u32Height - 2 * i);
  }
}

// The outlines, then the rest of the inside filled.
void T_NAV_GROUP_vDrawBoldFilledBox(BITMAP* pBitmap, COLOR colorLine, COLOR colorFill, const POINT* pAnchor,
                                    U32 u32Width, U32 u32Height, U32 u32Lines) {
  T_NAV_GROUP_vDrawBoldBox(pBitmap, colorLine, pAnchor, u32Width, u32Height, u32Lines);
  // If the outlines already meet, there is no inside to fill and the subtraction below would wrap.
  if (2 * u32Lines >= u32Width || 2 * u32Lines >= u32Height) return;
  const POINT a = {pAnchor->x + static_cast<S32>(u32Lines), pAnchor->y + static_cast<S32>(u32Lines)};
  G_BOX_vDrawFilled(pBitmap, colorFill, &a, u32Width - 2 * u32Lines, u32Height - 2 * u32Lines);
}

namespace {

void s_boldBox(BITMAP* pBitmap, int nColour, S32 x, S32 y, S32 w, S32 h, U32 u32Lines) {
  if (w <= 0 || h <= 0) return;
  const POINT a = {x, y};
  T_NAV_GROUP_vDrawBoldBox(pBitmap, s_col(nColour), &a, static_cast<U32>(w), static_cast<U32>(h), u32Lines);
}

// ---- Frame parts -------------------------------------------------------------------------

const char* const* const s_apSortNames[SORTBY_ORDER_COUNT] = {Sort_A_to_Z, Sort_Z_to_A, Sort_Newest,
                                                               Sort_Oldest, Distance,    Sort_Icon};

const char* s_pcSortName(void) {
  // The table must follow the numbering of the sort menu; the clamp keeps a selection outside it
  // from reading past the names.
  const int n = std::clamp<int>(sSortState().s16MenuSelection, 0, SORTBY_ORDER_COUNT - 1);
  return pcText(s_apSortNames[n]);
}

void s_vLeftBorder(BITMAP* pBitmap, const FRAME& f) {
  // At the screen edge the border takes columns 0 and 1, which is the offset of 2 in FRAME. Next
  // to the data-box column it lies left of x0, so the content can begin at x0 itself.
  if (f.x0 == 0) {
    s_line(pBitmap, C_BLACK, 0, 0, 0, SCREEN_H - 1);
    s_line(pBitmap, C_GREY, 1, 0, 1, SCREEN_H - 1);
  } else {
    s_line(pBitmap, C_GREY, f.x0 - 1, 1, f.x0 - 1, 478);
    s_line(pBitmap, C_BLACK, f.x0 - 2, 1, f.x0 - 2, 479);
  }
}

void T_NAV_GROUP_vDrawTitleBar(BITMAP* pBitmap, const FRAME& f) {
  s_fill(pBitmap, C_BAR, f.x0, 439, f.W, 39);
  s_textCentred(pBitmap, C_WHITE, f.x0, f.W, 452, s_pBold(), pcText(Waypoints_Routes_Tracks));
  s_line(pBitmap, C_BLACK, f.u - 1, 479, 800, 479);
  s_line(pBitmap, C_GREY, f.u, 478, 798, 478);
  s_line(pBitmap, C_DARK, f.u, 441, 798, 441);
  s_line(pBitmap, C_BLACK, f.u - 1, 440, 798, 440);
  s_line(pBitmap, C_BLACK, 799, 440, 799, 480);
  s_line(pBitmap, C_DARK, 798, 441, 798, 477);
}

void T_NAV_GROUP_vDrawHighSelectionBar(BITMAP* pBitmap, const FRAME& f) {
  const S32 u = f.u;
  const S32 H = f.H;
  s_line(pBitmap, C_GREY, u, 439, u + H - 2, 439);
  s_text(pBitmap, C_WHITE, u + 9, 417, s_pRegular(), sWindow().strHighSelectionBarText);
  // Whether a route is shown is read from the bar's own text: when it equals the Reverse message,
  // no sort order is drawn and the active bar shows the action arrow.
  const bool bReverse = U_WSTRING_s32w_strncmp(sWindow().strHighSelectionBarText, pcText(Reverse), 0) == 0;
  if (sWindow().eInputState != STATE_SORTBY_MENU) {
    s_line(pBitmap, C_GREY, u + 10, 385, u + H - 14, 385);
    // A route's list has no order to name.
    if (!bReverse) s_textRight(pBitmap, C_WHITE, u + H - 14, 393, s_pBold(), s_pcSortName());
    return;
  }
  s_boldBox(pBitmap, C_ORANGE, u, 385, H - f.off - 1, 54, 3);
  if (bReverse) {
    s_iconAt(pBitmap, s_pActionArrow, u + H - s_iconW(s_pActionArrow), 387 + (41 - s_iconH(s_pActionArrow)) / 2);
    return;
  }
  const char* pcName = s_pcSortName();
  const S32 s32W = s_width(s_pBold(), pcName);
  const S32 s32X = u + (H - s32W) / 2;
  s_text(pBitmap, C_WHITE, s32X, 393, s_pBold(), pcName);
  if (sWindow().eMode == MODE_SEARCH) return;
  // The arrows show where a further order lies. Of the selections 0 to 5, 0 has only the right
  // arrow, 5 only the left, and 3 both.
  if (sSortState().s16MenuSelection <= 4) s_iconAt(pBitmap, &s_SelectionArrowRight, s32X + s32W + 13, 387);
  if (sSortState().s16MenuSelection >= 1 && sSortState().s16MenuSelection <= 5) {
    s_iconAt(pBitmap, &s_SelectionArrowLeft, s32X - 13 - s_iconW(&s_SelectionArrowLeft), 387);
  }
}

void s_vRightHalf(BITMAP* pBitmap, const FRAME& f) {
  const S32 a = f.x0 + f.H;
  s_fill(pBitmap, C_BAR, a, 0, f.H, 439);
  s_line(pBitmap, C_BLACK, 799, 0, 799, 439);
  s_line(pBitmap, C_DARK, 798, 0, 798, 438);
  s_line(pBitmap, C_GREY, a, 439, 798, 439);
  s_line(pBitmap, C_GREY, a, 439, a, 82);
  s_line(pBitmap, C_BLACK, a - 1, 439, a - 1, 83);
}

void T_NAV_GROUP_vDrawLowSelectionBar(BITMAP* pBitmap, const FRAME& f) {
  if (sWindow().eInputState != STATE_OPTIONS_MENU) {
    s_line(pBitmap, C_BLACK, f.u, 331, f.x0 + f.H - 1, 331);
  } else {
    // Only x is set; y keeps its last value. The list is drawn before this bar, so this replaces
    // the x that the highlighted row stored in the same frame.
    s_sDraw.ptItemListRightClickMenu.x = f.u + f.H;
    s_boldBox(pBitmap, C_ORANGE, f.u, 331, f.H - f.off - 1, 54, 3);
    s_iconAt(pBitmap, s_pActionArrow, f.x0 + f.H - 4 - s_iconW(s_pActionArrow), 332);
  }
  s_text(pBitmap, C_WHITE, f.u + 10, 363, s_pRegular(), sWindow().strLowSelectionBarText);
}

void T_NAV_GROUP_vDrawInstructionArea(BITMAP* pBitmap, const FRAME& f) {
  const S32 u = f.u;
  s_fill(pBitmap, C_BAR, u, 0, f.W, 39);
  s_line(pBitmap, C_GREY, u - 1, 38, u + f.W - 2, 38);
  s_line(pBitmap, C_BLACK, u - 1, 0, u + f.W - 1, 0);
  s_line(pBitmap, C_DARK, u, 1, u + f.W - 1, 1);
  s_line(pBitmap, C_BLACK, 799, 0, 799, 39);
  s_line(pBitmap, C_DARK, 798, 1, 798, 37);
  s_text(pBitmap, C_WHITE, u + 10, 13, s_pBold(), sWindow().strInstructionText);
}

// ---- Item list ---------------------------------------------------------------------------

// The groups from the parent directory up to the top: a selection entry that is one of them
// selects every row below it.
std::vector<U16> s_vParentChain(void) {
  std::vector<U16> v;
  std::vector<bool> abMet(0x4000, false);
  U16 u16Id = sWindow().u16ParentGroupID;
  while (u16Id != NAV_ID_NONE) {
    // The id is added before its header is checked, so the last group is in the chain even without
    // a live header; a group met twice ends the climb.
    v.push_back(u16Id);
    const GROUP_HEADER* p = s_pGroup(u16Id);
    if (p == nullptr || abMet[u16Id & 0x3FFF]) break;
    abMet[u16Id & 0x3FFF] = true;
    u16Id = p->u16ParentIndex;
  }
  return v;
}

bool s_bSelected(U16 u16Item, const std::vector<U16>& parents) {
  const U16 u16Count = std::min<U16>(sSelection().u16Count, NAV_GROUP_LIST_MAX);
  for (U16 k = 0; k < u16Count; ++k) {
    const U16 u16Sel = sSelection().au16IDs[k];
    if (u16Sel == NAV_ID_NONE) continue;
    // Three ways to be selected: the open directory is itself an entry, the item was picked in
    // this directory, or a group above is an entry. The parent is compared because one item can be
    // linked in several groups and only the link that was picked is marked.
    if (u16Sel == sWindow().u16CurrentGroupID) return true;
    if (u16Sel == u16Item && sSelection().au16Parents[k] == sWindow().u16CurrentGroupID) return true;
    if (std::find(parents.begin(), parents.end(), u16Sel) != parents.end()) return true;
  }
  return false;
}

}  // namespace

bool nav_group::bItemSelected(U16 u16Id) { return s_bSelected(u16Id, s_vParentChain()); }

namespace {

void s_vScrollBar(BITMAP* pBitmap, S32 x, S32 y, S32 L, S32 off, S32 T) {
  const S32 sx = x + L - off;
  s_fill(pBitmap, C_DARK, sx, y + 41, 6, T);
  if (sWindow().u16ShowItemsCount == 0 || sWindow().u16ListCount == 0) return;
  const S32 count = sWindow().u16ListCount;
  const S32 shown = sWindow().u16ShowItemsCount;
  const S32 first = sWindow().u16FirstShowItemIndexInList;
  // The pill's height is the shown share of the track, at least 5. With T = 249, 20 items, 6 shown
  // and the first at 4, it is 249 * 6 / 20 = 74.
  const S32 P = std::max<S32>(T * shown / count, 5);
  // y grows upward, so the pill rises by the items still below the window: in the same case 20 - 4
  // - 6 = 10, giving 249 * 10 / 20 = 124 pixels above the track's foot. At the end of the list
  // this is 0.
  S32 Y = y + 41 + T * std::max<S32>(count - first - shown, 0) / count;
  const S32 top = y + 41 + T - 1;
  // The minimum height can push the pill out at the top. For 300 items with 6 shown from 0, P is
  // raised from 4 to 5 and the offset is 244; 249 exceeds 248, so the pill is set down to 243.
  if (Y + P > top) Y = top - P;
  s_outline(pBitmap, C_PILL_EDGE, sx, Y, 6, P);
  s_fill(pBitmap, C_ORANGE, sx + 1, Y + 1, 4, P - 2);
  s_line(pBitmap, C_PILL_SHADE, sx + 1, Y, sx + 5, Y);
  s_line(pBitmap, C_PILL_SHADE, sx + 5, Y, sx + 5, Y + P - 2);
}

void s_vPathBar(BITMAP* pBitmap, S32 x, S32 y, S32 L, S32 off) {
  s_fill(pBitmap, C_BAR, x, y - 1, L + 8, 42);
  s_line(pBitmap, C_BLACK, x - 1, y + 42, x - off + L + 6, y + 42);
  s_line(pBitmap, C_GREY, x - 1, y + 41, x - off + L + 6, y + 41);
  const FONT_DEF* pFont = s_pBold();
  // Entries are 20-byte fields that a full route name fills without a terminator.
  auto entry = [](U16 i) {
    ITEM_NAME name = {};
    std::memcpy(name.ac, sWindow().astrGroupPath[i], NAV_GROUP_PATH_BYTES);
    return s_wholeName(name);
  };
  // The first entry is drawn whatever the depth; each further one follows a separator, with pen
  // carrying the x where the last text ended.
  S32 pen = s_text(pBitmap, C_WHITE, x + 10, y + 13, pFont, entry(0).ac);
  const U16 u16Depth = std::min<U16>(sWindow().u16CurrentGroupPathDepth, NAV_GROUP_PATH_DEPTH);
  for (U16 i = 1; i < u16Depth; ++i) {
    s_iconAt(pBitmap, &s_PathSeparatorArrow, pen, y + 12 - s_iconH(&s_PathSeparatorArrow) / 4);
    pen += s_iconW(&s_PathSeparatorArrow);
    pen = s_text(pBitmap, C_WHITE, pen, y + 13, pFont, entry(i).ac);
  }
}

}  // namespace

void T_NAV_GROUP_vDrawItemList(BITMAP* pBitmap, POINT* pAnchor, U32 u32Width) {
  const S32 x = pAnchor->x;
  const S32 y = pAnchor->y;
  const S32 L = static_cast<S32>(u32Width);
  const S32 off = static_cast<S32>(s_sDraw.u32XOriginOffset);
  const S32 T = sWindow().u16MaxShowItems * ROW_H + 3;
  const FONT_DEF* pFont = s_pRegular();

  if (sWindow().eInputState != STATE_ITEM_LIST && sWindow().u16ShowItemsCount == 0) {
    const char* pcEmpty = pcText(T_NAV_GROUP_bIsRouteId(sWindow().u16CurrentGroupID) ? Empty_Route : Empty_Group);
    s_textCentred(pBitmap, C_WHITE, x, L, y + 169, pFont, pcEmpty);
  }
  s_vScrollBar(pBitmap, x, y, L, off, T);
  vSetMaxShowItems(6);

  const bool bMarkSelection = sWindow().eMode == MODE_MULTI_SELECT || sWindow().eMode == MODE_PASTE;
  const std::vector<U16> parents = bMarkSelection ? s_vParentChain() : std::vector<U16>{};
  // Ends at the first empty entry. A row whose record is gone is skipped further down but leaves
  // its place blank, since positions come from r and not from the rows drawn.
  for (U16 r = 0; r < 6 && r < sWindow().u16ShowItemsCount && sWindow().au16ShowItemIDs[r] != NAV_ID_NONE; ++r) {
    const U16 u16Id = sWindow().au16ShowItemIDs[r];
    // Row 0 is the top one. With y = 42 its box spans 290 to 330, directly below the line at 331;
    // row 5 starts at 85, directly above the path bar's edge at 84.
    const S32 b = y - ROW_H * r;
    bool bRecord = false;
    const ICON* pIcon = s_pItemIcon(u16Id, &bRecord);
    if (!bRecord) continue;
    s_iconAt(pBitmap, pIcon, x, b + 247);
    if (r != 5) s_line(pBitmap, C_GREY, x + 10, b + 248, x + L - 13, b + 248);
    const bool bHighlight = r == sWindow().u16HighlightIndex;
    // The menu anchor follows the highlighted row: just past the top of its box, at the list's
    // right end.
    if (bHighlight) s_sDraw.ptItemListRightClickMenu = {x + L - 3, b + 289};
    if (bHighlight || (bMarkSelection && s_bSelected(u16Id, parents))) {
      s_outline(pBitmap, C_ORANGE, x, b + 248, L - off, 41);
      s_outline(pBitmap, C_ORANGE, x + 1, b + 249, L - off - 2, 39);
      s_outline(pBitmap, C_ORANGE, x + 2, b + 250, L - off - 4, 37);
    }
    if (bHighlight) {
      s_iconAt(pBitmap, s_pActionArrow, x + L - off - 3 - s_iconW(s_pActionArrow),
               b + 248 + (41 - s_iconH(s_pActionArrow)) / 2);
    }
    s_text(pBitmap, C_WHITE, x + 64, b + 262, pFont, s_listName(sItemName(u16Id), pFont).ac);
  }

  s_vPathBar(pBitmap, x, y, L, off);
  s_line(pBitmap, C_BLACK, x - 1, y - 3, 798, y - 3);
  s_line(pBitmap, C_DARK, x, y - 2, 798, y - 2);
}

namespace {

// ---- Information panel -------------------------------------------------------------------

// The icon categories of the waypoint forms in the order the panel names the first that
// holds an icon.
constexpr U8 s_aEnvironment[] = {4, 27, 12, 13, 64, 39, 57, 41, 62, 11, 44, 61, 68, 45, 50, 43};
constexpr U8 s_aFish[] = {3, 32, 53, 67, 63, 56, 60, 49, 48};
constexpr U8 s_aRecreation[] = {8, 15, 55, 33, 69, 65, 54};
constexpr U8 s_aNavigation[] = {6, 7, 20, 70, 5, 1, 17, 18, 19, 36, 35, 38, 47, 34, 29, 28, 0};
constexpr U8 s_aSupplies[] = {16, 10, 14, 25, 26};
constexpr U8 s_aAlerts[] = {9, 11, 51, 52, 30, 58};
constexpr U8 s_aGeometry[] = {0, 21, 2, 40, 22, 23, 24};
constexpr U8 s_aIce[] = {82, 31, 37, 46, 66, 81, 80, 78, 79, 42, 75, 76, 74, 73, 72, 77};

struct CATEGORY {
  const U8* pIcons;
  size_t nCount;
  const char* const* ppName;
};

// The order decides when an icon is in two lists, as the search stops at the first hit. Icon 11 is
// named Environment and not Alerts, icon 0 Navigation and not Geometry.
const CATEGORY s_aCategories[] = {
    {s_aEnvironment, std::size(s_aEnvironment), Icon_Category_Environment},
    {s_aFish, std::size(s_aFish), Icon_Category_Fish},
    {s_aRecreation, std::size(s_aRecreation), Icon_Category_Recreation},
    {s_aNavigation, std::size(s_aNavigation), Icon_Category_Navigation},
    {s_aSupplies, std::size(s_aSupplies), Icon_Category_Supplies},
    {s_aAlerts, std::size(s_aAlerts), Icon_Category_Alerts},
    {s_aGeometry, std::size(s_aGeometry), Icon_Category_Geometry},
    {s_aIce, std::size(s_aIce), Icon_Category_Ice_Fishing},
};

const char* s_pcCategory(U8 u8Icon) {
  for (const CATEGORY& c : s_aCategories) {
    if (std::find(c.pIcons, c.pIcons + c.nCount, u8Icon) != c.pIcons + c.nCount) return pcText(c.ppName);
  }
  return pcText(Icon_Category_All);
}

// Labels start at xLabel and values end at xValueEnd, so values of different length line up on the
// right.
struct PANEL {
  BITMAP* pBitmap;
  S32 xLabel;
  S32 xValueEnd;
  const FONT_DEF* pFont;
};

// Either side may be left out with nullptr: the date row has no label, and the icon row no value
// because a picture is drawn there.
void s_row(const PANEL& p, S32 y, const char* const* ppLabel, const char* pcValue) {
  if (ppLabel != nullptr) s_text(p.pBitmap, C_WHITE, p.xLabel, y, p.pFont, s_label(ppLabel).ac);
  if (pcValue != nullptr) s_textRight(p.pBitmap, C_ORANGE, p.xValueEnd, y, p.pFont, pcValue);
}

// "Created": the time, and the date alone on the row below.
void s_rowsCreated(const PANEL& p, S32 y, U32 u32DateTime) {
  char acTime[64] = {};
  char acDate[64] = {};
  T_INFO_vFormatTime(static_cast<S32>(u32DateTime), TRUE, TRUE, acTime, acDate, nullptr);
  s_row(p, y, Item_Created, acTime);
  s_row(p, y - 27, nullptr, acDate);
}

const char* s_pcVisibility(bool bHidden) { return pcText(bHidden ? Hidden : Visible); }

void T_NAV_GROUP_vDrawItemInfoGroup(const PANEL& p, const GROUP_HEADER* pGroup, U16 u16Id) {
  s_row(p, 244, Item_Name, s_wholeName(sItemName(u16Id)).ac);
  s_row(p, 217, Item_Visibility, s_pcVisibility(pGroup->bHide != 0));
  s_rowsCreated(p, 190, pGroup->u32DateTime);
}

void T_NAV_GROUP_vDrawItemInfoWaypoint(const PANEL& p, const WAYPOINT* pWp, U16 u16Id) {
  s_row(p, 244, Item_Name, s_wholeName(sItemName(u16Id)).ac);
  s_row(p, 217, Item_Icon, nullptr);
  const ICON* pIcon = s_pWaypointIcon(pWp->u8Icon);
  // Right-aligned like a value, and lowered by a quarter of its height to sit level with the text.
  s_iconAt(p.pBitmap, pIcon, p.xValueEnd - s_iconW(pIcon), 215 - s_iconH(pIcon) / 4);
  s_row(p, 190, Icon_Category, s_pcCategory(pWp->u8Icon));
  s_row(p, 163, Item_Visibility, s_pcVisibility(pWp->bHide != 0));
  POSITION pos = {};
  nv_MeterToDegr(&pWp->pt, &pos);
  U32 u32Format = F_DD_MM_MMM;
  // A failed fetch sets the default format again, so the result does not depend on what the call
  // left in the variable.
  if (!H_DATABASE_bFetchU32(FCID_SIPF, &u32Format, nullptr, nullptr)) u32Format = F_DD_MM_MMM;
  char acValue[NAV_POSITION_TEXT_BYTES] = {};
  U_NAV_vFormatPosition(D_POSITION_LAT, pos.lat, acValue, static_cast<NAV_FORMAT_ENUM>(u32Format), nCurrentLanguage(),
                        IPS_SPACE);
  s_row(p, 136, Item_Latitude, acValue);
  // Both coordinates share the buffer; clearing it leaves no remains of the latitude behind the
  // longitude.
  std::memset(acValue, 0, sizeof acValue);
  U_NAV_vFormatPosition(D_POSITION_LON, pos.lon, acValue, static_cast<NAV_FORMAT_ENUM>(u32Format), nCurrentLanguage(),
                        IPS_SPACE);
  s_row(p, 109, Item_Longitude, acValue);
  s_rowsCreated(p, 82, pWp->u32DateTime);
}

void T_NAV_GROUP_vDrawItemInfoRoute(const PANEL& p, const ROUTE* pRoute, U16 u16Id) {
  s_row(p, 244, Item_Name, s_listName(sItemName(u16Id), p.pFont).ac);
  s_row(p, 217, Item_Visibility, s_pcVisibility(pRoute->bHide != 0));
  s_rowsCreated(p, 190, pRoute->u32DateTime);
}

void T_NAV_GROUP_vDrawItemInfoTrack(const PANEL& p, const TRACK_HEADER* pTrack, U16 u16Id) {
  s_row(p, 244, Item_Name, s_listName(sItemName(u16Id), p.pFont).ac);
  s_rowsCreated(p, 217, pTrack->u32DateTime);
}

void T_NAV_GROUP_vDrawItemInfo(BITMAP* pBitmap, S32 a, S32 H) {
  const FONT_DEF* pFont = s_pRegular();
  if (sWindow().eInputState != STATE_ITEM_LIST) {
    s_textCentred(pBitmap, C_WHITE, a, H, 164, pFont, pcText(Select_An_Item_To));
    s_textCentred(pBitmap, C_WHITE, a, H, 120, pFont, pcText(View_Information));
    return;
  }
  // With x0 = 0 the right half starts at 400 and is 400 wide: labels begin at 416 and values end
  // at 785.
  const PANEL p = {pBitmap, a + 16, a + H - 15, pFont};
  const U16 u16Id = u16HighlightedId();
  if (const GROUP_HEADER* pGroup = s_pGroup(u16Id)) {
    T_NAV_GROUP_vDrawItemInfoGroup(p, pGroup, u16Id);
  } else if (const WAYPOINT* pWp = s_pWaypoint(u16Id)) {
    T_NAV_GROUP_vDrawItemInfoWaypoint(p, pWp, u16Id);
  } else if (const ROUTE* pRoute = s_pRoute(u16Id)) {
    T_NAV_GROUP_vDrawItemInfoRoute(p, pRoute, u16Id);
  } else if (const TRACK_HEADER* pTrack = s_pTrack(u16Id)) {
    T_NAV_GROUP_vDrawItemInfoTrack(p, pTrack, u16Id);
  }
}

// ---- Chart preview -----------------------------------------------------------------------

void T_NAV_GROUP_vDrawEmbeddedChart(BITMAP* pBitmap, WINDOW_SPECIFICATION* pWindowSpec, const FRAME& f) {
  const S32 Lc = f.x0 + f.H + 21;
  const S32 Rc = PREVIEW_RIGHT;
  const S32 Bc = PREVIEW_BOTTOM;
  const S32 Tc = PREVIEW_TOP;
  const U16 u16Id = u16HighlightedId();
  if (const WAYPOINT* pWp = s_pWaypoint(u16Id)) s_sDraw.ptChartCenter = pWp->pt;

  // The chart draws into the preview rectangle as a pane of this layer.
  WINDOW_SPECIFICATION spec = {};
  if (pWindowSpec != nullptr) spec = *pWindowSpec;
  spec.drawWindow = {Lc, Tc, Rc, Bc};
  spec.currentLayer = NAV_GROUP_MAIN_LAYER;

  s_boldBox(pBitmap, C_BLACK, Lc - 2, 276, Rc - Lc + 5, 145, 2);

  bool bChart = true;
  // The list starts as the highlighted id alone; a group replaces it below with its collected
  // items.
  s_u16ItemsToDisplayOnChart[0] = u16Id;
  s_u16ItemsToDisplayOnChart[1] = NAV_ID_NONE;
  if (T_NAV_GROUP_bIsWaypointId(u16Id)) {
    // centre: the waypoint (kept from the last highlighted waypoint when it has no record)
  } else if (T_NAV_GROUP_bIsRouteId(u16Id)) {
    // The centre comes from the preview list, which T_NAV_GROUP_vComputeChartScale filled with the
    // route's points at the last change of highlight. If it holds no waypoint, the call leaves the
    // centre as it was.
    T_NAV_GROUP_vComputeCenterPosition(&s_sDraw.ptChartCenter, nullptr, nullptr);
  } else if (T_NAV_GROUP_bIsGroupId(u16Id)) {
    const U16 u16Count = std::min<U16>(s_sDraw.u16ShowGroupListCount, NAV_GROUP_LIST_MAX);
    std::copy(s_sDraw.au16ShowGroupListIDs.begin(), s_sDraw.au16ShowGroupListIDs.begin() + u16Count,
              s_u16ItemsToDisplayOnChart.begin());
    // The array has one element more than the list can hold, so the end mark fits even after a
    // full list.
    s_u16ItemsToDisplayOnChart[u16Count] = NAV_ID_NONE;
    T_NAV_GROUP_vComputeCenterPosition(&s_sDraw.ptChartCenter, nullptr, nullptr);
  } else if (T_NAV_GROUP_bIsOwnTrackId(u16Id)) {
    const TRACK_HEADER* pTrack = s_pTrack(u16Id);
    if (pTrack != nullptr) {
      s_sDraw.ptChartCenter = pTrack->ptFirst;
    } else {
      bChart = false;  // a track without its header has nowhere to centre
    }
  } else {
    bChart = false;  // no highlighted row, or not an item
  }
  if (bChart) {
    T_CHART_vDrawChartInPopupWindow(pBitmap, &spec, &s_sDraw.ptChartCenter, s_u16ItemsToDisplayOnChart.data());
  }

  // The bevel comes after the chart, so nothing of the chart can cover it.
  s_line(pBitmap, C_DARK, Lc - 4, Tc + 3, Rc + 3, Tc + 3);
  s_line(pBitmap, C_DARK, Lc - 4, Tc + 4, Rc + 4, Tc + 4);
  s_line(pBitmap, C_DARK, Lc - 4, Tc + 4, Lc - 4, Bc - 4);
  s_line(pBitmap, C_DARK, Lc - 3, Tc + 4, Lc - 3, Bc - 3);
  s_line(pBitmap, C_GREY, Lc - 2, Bc - 3, Rc + 2, Bc - 3);
  s_line(pBitmap, C_GREY, Lc - 3, Bc - 4, Rc + 2, Bc - 4);
  s_line(pBitmap, C_GREY, Rc + 3, Bc - 4, Rc + 3, Tc + 2);
  s_line(pBitmap, C_GREY, Rc + 4, Bc - 4, Rc + 4, Tc + 3);
}

FRAME s_sFrame(void) {
  FRAME f = {};
  f.x0 = static_cast<S32>(T_INFO_u32XOrigin());
  f.W = SCREEN_W - f.x0;
  // With no data-box column W is 800, H 400, off 2 and u 2; with an origin of 200 they are 600,
  // 300, 0 and 200.
  f.H = f.W / 2;
  f.off = f.x0 == 0 ? 2 : 0;
  f.u = f.x0 + f.off;
  return f;
}

// A current directory still in the tree: a group below the root, or a route in use.
bool s_bDirectoryValid(void) {
  const U16 u16Id = sWindow().u16CurrentGroupID;
  // A live header is not enough: a group that was unlinked but not yet collected still has one, so
  // the path to the root is checked.
  if (T_NAV_GROUP_bIsGroupId(u16Id)) return bGroupHangsBelowRoot(u16Id) != FALSE;
  if (T_NAV_GROUP_bIsRouteId(u16Id)) return s_pRoute(u16Id) != nullptr;
  return true;
}

// Replaces a directory deleted elsewhere by the default group, or by the root, which
// then becomes the default group.
void s_vCheckDirectory(void) {
  if (s_bDirectoryValid()) return;
  const U16 u16Default = T_NAV_GROUP_DATA_nGetDefaultGroup();
  // The default group is tested as well, since it may have gone together with the directory. If it
  // has, the root takes both roles.
  if (T_NAV_GROUP_bIsGroupId(u16Default) && bGroupHangsBelowRoot(u16Default)) {
    vEnterDefaultDirectory();
  } else {
    const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
    T_NAV_GROUP_bEnterGroup(u16Root, NAV_ID_NONE);
    T_NAV_GROUP_vGenerateGroupPath(u16Root);
    T_NAV_GROUP_DATA_bSetDefaultGroup(u16Root);
  }
  if (sWindow().eInputState != STATE_ITEM_LIST) vSetHighlightIndex(NAV_ID_NONE);
}

// ---- Preview list -------------------------------------------------------------------------

// Appends a group's items depth first. Each group is walked once per build (a group that
// holds itself or an ancestor ends there); a body chain that comes back to a body of its
// own is cut after its last new body and saved.
void s_vShowGroupList(U16 u16Group, std::vector<bool>& abWalked) {
  if (!T_NAV_GROUP_bIsGroupId(u16Group) || abWalked[u16Group & 0x3FFF]) return;
  abWalked[u16Group & 0x3FFF] = true;
  const GROUP_HEADER* pHeader = s_pGroup(u16Group);
  if (pHeader == nullptr) return;
  const U16 u16LoopBody = u16WalkBodyChain(pHeader->u16FirstBodyIndex, [&](U16, const GROUP_BODY& body) {
    for (U16 u16Item : body.u16Item) {
      if (T_NAV_GROUP_bIsGroupId(u16Item)) {
        s_vShowGroupList(u16Item, abWalked);
      } else if (T_NAV_GROUP_bIsWaypointId(u16Item) || T_NAV_GROUP_bIsRouteId(u16Item) ||
                 T_NAV_GROUP_bIsOwnTrackId(u16Item)) {
        // Items are not compared with those already in the list, so a waypoint linked in two
        // groups stands there twice.
        if (s_sDraw.u16ShowGroupListCount < NAV_GROUP_LIST_MAX) s_sDraw.au16ShowGroupListIDs[s_sDraw.u16ShowGroupListCount++] = u16Item;
      }
      // Returning false stops the walk. The test also follows a nested group, so once the list is
      // full the outer walks stop as well.
      if (s_sDraw.u16ShowGroupListCount >= NAV_GROUP_LIST_MAX) return false;
    }
    return true;
  });
  if (u16LoopBody != NAV_ID_NONE) {
    GROUP_SLOT slot = *T_NAV_pGetGroupSlot(u16LoopBody);
    slot.body.u16NextIndex = NAV_ID_NONE;
    T_NAV_bSetGroupSlot(u16LoopBody, &slot);
  }
}

// Bounding box of the preview list's waypoints; false when it holds none (route and track
// entries are drawn by the chart but have no single position).
bool s_bPreviewBox(POINT* pMin, POINT* pMax) {
  bool bAny = false;
  const U16 u16Count = std::min<U16>(s_sDraw.u16ShowGroupListCount, NAV_GROUP_LIST_MAX);
  for (U16 i = 0; i < u16Count; ++i) {
    const U16 u16Id = s_sDraw.au16ShowGroupListIDs[i];
    if (!T_NAV_GROUP_bIsWaypointId(u16Id) || u16Id >= NAV_MAX_SLOTS) continue;
    POINT pt = {0, 0};
    T_NAV_vCopyWaypointPoint(u16Id, &pt);
    // The first point sets both corners. Starting from (0, 0) would stretch the box to the origin.
    if (!bAny) {
      *pMin = pt;
      *pMax = pt;
      bAny = true;
      continue;
    }
    pMin->x = std::min(pMin->x, pt.x);
    pMin->y = std::min(pMin->y, pt.y);
    pMax->x = std::max(pMax->x, pt.x);
    pMax->y = std::max(pMax->y, pt.y);
  }
  return bAny;
}

// floor(log2(n / extent)) with unsigned division, floor(log2(0)) counting as 0; the given
// step when the extent is 0.
int s_iZoomFit(U32 u32Span, U32 u32Extent, int iForZero) {
  if (u32Extent == 0) return iForZero;
  // A span of 326107136 and an extent of 10000 give 32610, which lies between 2 to the 14th and 2
  // to the 15th, so the result is 14. An extent larger than the span gives q = 0, where bit_width
  // would lead to -1, and 0 is returned.
  const U32 q = u32Span / u32Extent;
  return q == 0 ? 0 : static_cast<int>(std::bit_width(q)) - 1;
}

}  // namespace

// Appends to the preview list without clearing it; T_NAV_GROUP_vComputeChartScale empties the list
// first.
void T_NAV_GROUP_vShowGroupList(U16 u16Group) {
  std::vector<bool> abWalked(0x4000, false);
  s_vShowGroupList(u16Group, abWalked);
}

void T_NAV_GROUP_vComputeCenterPosition(POINT* pCenter, POINT* pMin, POINT* pMax) {
  POINT ptMin = {0, 0};
  POINT ptMax = {0, 0};
  // Without a waypoint in the list the outputs are left untouched, so callers keep their earlier
  // centre.
  if (!s_bPreviewBox(&ptMin, &ptMax)) return;
  // The sum is formed in 64 bits: 2000000000 + 1000000000 does not fit an S32, while its half
  // does.
  const POINT ptCenter = {static_cast<S32>((static_cast<S64>(ptMin.x) + ptMax.x) / 2),
                          static_cast<S32>((static_cast<S64>(ptMin.y) + ptMax.y) / 2)};
  if (pCenter != nullptr) *pCenter = ptCenter;
  if (pMin != nullptr) *pMin = ptMin;
  if (pMax != nullptr) *pMax = ptMax;
}

// Has to run before a frame can show the right preview, as drawing only reads the list built here.
// For a waypoint or a track the list stays empty and a fixed scale step is stored.
void T_NAV_GROUP_vComputeChartScale(void) {
  s_sDraw.au16ShowGroupListIDs.fill(NAV_ID_NONE);
  s_sDraw.u16ShowGroupListCount = 0;
  const U16 u16Id = u16HighlightedId();
  if (T_NAV_GROUP_bIsRouteId(u16Id)) {
    const ROUTE* pRoute = T_NAV_pGetRoute(u16Id & 0x37FF);
    if (pRoute != nullptr && pRoute->nCount >= 1 && pRoute->nCount <= NAV_MAX_ROUTE_POINTS) {
      for (U32 i = 0; i < pRoute->nCount; ++i) {
        const U16 u16Point = pRoute->anWaypoint[i];
        // A point with either of its top two bits set is not taken as a waypoint id, and one
        // beyond the slot table has no record; both are left out.
        if ((u16Point & 0xC000) == 0 && u16Point < NAV_MAX_SLOTS) s_sDraw.au16ShowGroupListIDs[s_sDraw.u16ShowGroupListCount++] = u16Point;
      }
    }
  } else if (T_NAV_GROUP_bIsGroupId(u16Id)) {
    T_NAV_GROUP_vShowGroupList(u16Id);
  }

  U32 u32Scale = 0;
  if (T_NAV_GROUP_bIsWaypointId(u16Id)) {
    u32Scale = SCALE_WAYPOINT;
  } else if (T_NAV_GROUP_bIsOwnTrackId(u16Id)) {
    u32Scale = SCALE_TRACK;
  } else {
    POINT ptMin;
    POINT ptMax;
    if (s_sDraw.u16ShowGroupListCount == 0 || !s_bPreviewBox(&ptMin, &ptMax)) return;  // the scale stays
    const int nx = s_iZoomFit(326107136u, static_cast<U32>(ptMax.x - ptMin.x), 28);
    const int ny = s_iZoomFit(192937984u, static_cast<U32>(ptMax.y - ptMin.y), 27);
    // The larger step wins, so that both directions fit. Extents of 10000 by 5000 give nx = 14 and
    // ny = 15, so steps 18 and 17, and 18 is taken. A single point gives 4 and 5, which the clamp
    // raises to 9.
    const int iScale = std::max(32 - nx, 32 - ny);
    u32Scale = static_cast<U32>(std::clamp<int>(iScale, SCALE_MIN, SCALE_MAX));
  }
  H_DATABASE_bUpdateValueU32(FCID_INCN, u32Scale, 2);
}

void T_NAV_GROUP_vRender(BITMAP* pBitmap, WINDOW_SPECIFICATION* pWindowSpec) {
  // Left before the lock is taken, so no path returns with the resource held.
  if (sWindow().eInputState == STATE_SLEEP || pBitmap == nullptr) return;
  L_MUTEX_LockWait(RES_NAV_DATA);
  // Must come before the drawing: the frame reads the current directory's list, and this replaces
  // a directory that has gone.
  s_vCheckDirectory();
  T_NAV_GROUP_vDrawMainFrame(pBitmap, pWindowSpec);
  // The timed note over the frame, then the open popup menu or form over both.
  POPUP_ALARMWINDOW* pNote = T_NAV_GROUP_pGetAlarmWindow();
  if (pNote != nullptr && pNote->parent.pDrawFunc != nullptr) pNote->parent.pDrawFunc(&pNote->parent, pBitmap);
  if (sWindow().pPopupWindow != nullptr && sWindow().pPopupWindow->bActive && sWindow().pPopupWindow->pDrawFunc != nullptr) {
    sWindow().pPopupWindow->pDrawFunc(sWindow().pPopupWindow, pBitmap);
  }
  L_MUTEX_Unlock(RES_NAV_DATA);
}

void T_NAV_GROUP_vDrawMainFrame(BITMAP* pBitmap, WINDOW_SPECIFICATION* pWindowSpec) {
  const FRAME f = s_sFrame();
  // T_NAV_GROUP_vDrawItemList gets only an anchor and a width, so it reads the offset from the
  // shared state; it must be stored first.
  s_sDraw.u32XOriginOffset = static_cast<U32>(f.off);
  // The order matters from here on. The background covers the whole area, and s_vRightHalf fills
  // its half again, so the preview and the information panel have to follow it; the instruction
  // strip goes over the bottom rows last.
  s_fill(pBitmap, C_BACKGROUND, f.x0, 0, f.W, SCREEN_H);
  s_vLeftBorder(pBitmap, f);
  T_NAV_GROUP_vDrawTitleBar(pBitmap, f);
  T_NAV_GROUP_vDrawHighSelectionBar(pBitmap, f);
  s_vRightHalf(pBitmap, f);
  POINT anchor = {f.u, 42};
  T_NAV_GROUP_vDrawItemList(pBitmap, &anchor, static_cast<U32>(f.H - 7));
  T_NAV_GROUP_vDrawLowSelectionBar(pBitmap, f);
  T_NAV_GROUP_vDrawEmbeddedChart(pBitmap, pWindowSpec, f);
  T_NAV_GROUP_vDrawItemInfo(pBitmap, f.x0 + f.H, f.H);
  T_NAV_GROUP_vDrawInstructionArea(pBitmap, f);
}

void nav_group::T_NAV_GROUP_vEnableChartPreview(BOOLEAN bEnable) { T_CHART_vEnableChartInPopupWindow(bEnable); }

const DRAW_STATE& nav_group::sDrawState(void) { return s_sDraw; }

// Also forgets the preview list and the chart centre, so the list must be built again before a
// group preview is drawn.
void nav_group::vResetDrawState(void) { s_sDraw = DRAW_STATE{}; }

// Holds until the list is next drawn with a highlighted row, which writes its own anchor.
void nav_group::vSetMenuAnchor(POINT pt) { s_sDraw.ptItemListRightClickMenu = pt; }
