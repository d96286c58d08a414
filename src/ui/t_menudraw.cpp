// Menu layers: the four draw callbacks the menu task registers as overlay layers (quick
// set-up, hot, sub/info/floating/single-centred and main menu with its tab strip), and the
// mask background and scroll footer shared with other full-screen menus. They run on the
// view task; each holds RES_MENU (8) for its whole frame, so a frame never shows a
// half-updated menu, and reads the data store and navigation store after it (lock order).
#include "ui/t_menudraw.h"

#include <algorithm>
#include <cstring>

#include "graphics/g_fonts.h"
#include "graphics/g_icons.h"
#include "lang_messages.h"
#include "system/layer_id.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_menu.h"
#include "ui/t_menunav.h"
#include "ui/t_menurows.h"
#include "ui/u_dialog.h"
#include "ui/u_menudraw.h"
#include "ui/u_menuicons.h"

using namespace menudraw;

namespace {

constexpr S32 kRow = 54;          // row pitch
constexpr S32 kFooter = 24;       // scroll footer strip
constexpr S32 kTitleBar = 40;
constexpr S32 kHotRows = 7;       // rows a hot menu shows at once
constexpr U32 kQuickMinWidth = 418;
constexpr U32 kHotMinWidth = 378;
constexpr U32 kTitledMinWidth = 410;
constexpr S32 kTabCell = 54;
// Index taken when activeTab is out of range or its tab is not active.
constexpr S32 kFallbackTab = 8;
constexpr MENU_PRIORITY kNmea2kDataBoxFirst = 697;  // the 18 NMEA 2000 data-box rows
constexpr MENU_PRIORITY kNmea2kDataBoxLast = 714;

// Use it only under a MenuLock; it takes no lock itself.
MENU_STATE& S() { return *T_MENU_pState(); }

// Picks the text for the current language at each call, so a language change shows in the next
// frame. A null title stays null.
const char* s_text(MENU_TEXT p) { return p == nullptr ? nullptr : p[nCurrentLanguage()]; }

// Holds RES_MENU for a scope, so the early returns in the draw callbacks release it too. Copying
// is deleted because a copy would unlock a second time.
class MenuLock {
 public:
  MenuLock() { L_MUTEX_LockWait(RES_MENU); }
  ~MenuLock() { L_MUTEX_Unlock(RES_MENU); }
  MenuLock(const MenuLock&) = delete;
  MenuLock& operator=(const MenuLock&) = delete;
};

// The footer icon for a visible range of n rows, or NULL when every row shows.
const ICON* s_pFooter(S32 top, S32 bottom, S32 n) {
  // The range is inclusive. With n = 10, rows 0..6 give the down icon, 3..9 the up icon and 2..8
  // both; 0..6 of n = 7 gives none.
  const bool bUp = top > 0, bDown = bottom < n - 1;
  if (bUp && bDown) return &CV_Tarno_Footer_Both;
  if (bUp) return &CV_Tarno_Footer_Up;
  if (bDown) return &CV_Tarno_Footer_Down;
  return nullptr;
}

// Baseline of a text centred in the 40-px title bar: 438 + (40 - h) / 2 + d of regular 17.
S32 s_s32TitleBaseline() {
  // Example: with h = 20 and d = 4 the result is 438 + 10 + 4 = 452.
  const S32 h = static_cast<S32>(G_STRING_u32GetHeight(Regular17()));
  const S32 d = static_cast<S32>(G_FONTS_u32GetDescenderHeight(Regular17()));
  return 438 + (kTitleBar - h) / 2 + d;
}

// The bar shared by the titled hot menu and the quick menu. The fill goes first, since the edge
// lines overlap its border and would be painted over otherwise.
void s_vTitleBevel(BITMAP* pBitmap, S32 x, S32 W) {
  Fill(pBitmap, 238, x + 2, 441, W - 2, 37);
  Line(pBitmap, 236, x + 1, 440, x + 1, 478);
  Line(pBitmap, 32, x + 1, 440, x + 1 + W, 440);
  Line(pBitmap, 239, x + 2, 441, x + W, 441);
  Line(pBitmap, 236, x + 2, 478, x + W, 478);
  Line(pBitmap, 239, x + W, 477, x + W, 440);
}

// How the ordinary rows of one kind of menu are laid out.
struct RowStyle {
  S32 valueRight;      // r: value text ends this far in from the right
  S32 iconRight;       // m: icon choices end this far in
  S32 sepLeft, sepRight;
  bool bHot;           // hot-menu handling of named items and of the CPSM icon lift
  bool bSubMenu;       // sub-menu extras (check marks, item icons, selector icons)
  bool bLastSeparator; // a separator under the last shown row
};

// The two outputs are written just in the cases that need them, so the caller must preset them to
// 0 and false, as s_vDrawRows does.
void s_vRowExtras(BITMAP* pBitmap, const MENU_ITEM* p, S32 x, S32 y, S32 W, S32* pTextShift, bool* pbNoTitle) {
  if (p->control == M_CHECK_LIST || p->control == M_CHECK_BOX) {
    // The mark is taken from unitsValue, not from value. It ends 5 px from the right edge.
    Icon(pBitmap, p->unitsValue.u32Val != 0 ? &CV_Tarno_Radio_On : &CV_Tarno_Radio_Off, x + W - 54 - 5, y);
  }
  if (p->control == M_ACTION_EXT && p->parameters.actionExt.bDispIconAlways && p->pMenuIcon != nullptr) {
    const ICON* pIcon = p->pMenuIcon;
    if (p->parameters.actionExt.bDispIconOnly) {
      Icon(pBitmap, pIcon, x + 18, y + 13);
      *pbNoTitle = true;
    } else {
      const S32 h = IconHeight(pIcon);
      // Up to 24 px the icon is centred on y + 45. Beyond that each extra pixel of height lowers
      // it by one, so its upper edge stays near y + 57: h = 20 starts at y + 35, h = 40 gives f =
      // 55 and starts at y + 18.
      const S32 f = h <= 24 ? h : 2 * h - 25;
      Icon(pBitmap, pIcon, x + 11, y + 45 - f / 2);
      *pTextShift = IconWidth(pIcon) + 10;
    }
  }
  const ICON* pSelector = nullptr;
  if (p->control == M_ACTION) pSelector = p->parameters.action.pSelectorIcon;
  // The shrunken action list is left out here and gets no selector icon from its parameters.
  if (p->control == M_ACTION_LIST) pSelector = p->parameters.actionList.pSelectorIcon;
  if (pSelector != nullptr) Icon(pBitmap, pSelector, x + W - IconWidth(pSelector) - 10, y);
  if (p->control == M_SLIDER && p->parameters.slider.pSelectorIcon != nullptr) {
    const ICON* pIcon = p->parameters.slider.pSelectorIcon;
    // Centred, then moved 10 px left: with W = 410 and a 30 px icon it starts at x + 180.
    Icon(pBitmap, pIcon, x + W / 2 - IconWidth(pIcon) / 2 - 10, y);
  }
}

// Draws the rows first..last from yTop down, and records the active row's anchor.
void s_vDrawRows(BITMAP* pBitmap, S32 x, S32 W, S32 yTop, S32 first, S32 last, bool bFooter, const RowStyle& st) {
  MENU_STATE& s = S();
  // The range comes from the scroll state and may reach past the list, so it is cut at
  // numActiveMenuItems; negative indexes and null rows are skipped as well.
  for (S32 i = first; i <= last && i < s.numActiveMenuItems; ++i) {
    if (i < 0) continue;
    MENU_ITEM* p = s.activeMenuList[i];
    if (p == nullptr) continue;
    // y grows upwards on this bitmap, so later rows get smaller values: with yTop = 386 and first
    // = 2, row 4 lies at 386 - 108 = 278.
    const S32 y = yTop - kRow * (i - first);
    // s_vHotCompact later places its single row by this anchor, so it has to be recorded while the
    // full list is drawn.
    if (i == s.activeMenuItemIndex) s.activeItemAnchor = POINT{x, y};
    S32 shift = 0;
    bool bNoTitle = false;
    if (st.bSubMenu) s_vRowExtras(pBitmap, p, x, y, W, &shift, &bNoTitle);

    const char* pcTitle = T_MENU_pcTitle(p);
    if (st.bHot) {
      const ICON* pIcon = nullptr;
      const ICON* pMarker = nullptr;
      // A named item replaces the registered title with the object's own name; its icon pushes the
      // text right by the icon's width, and the marker goes to the right edge.
      if (const char* pcName = T_MENU_pcNamedItem(p, &pIcon, &pMarker)) {
        pcTitle = pcName;
        if (pIcon != nullptr) {
          Icon(pBitmap, pIcon, x + 3, y + 55 - IconHeight(pIcon));
          shift += IconWidth(pIcon);
        }
        if (pMarker != nullptr) Icon(pBitmap, pMarker, x + W - IconWidth(pMarker) - 2, y + 1);
      }
    } else if (st.bSubMenu && (p->control == M_ACTION_LIST || p->control == M_ACTION_LIST_SHRUNKEN)) {
      // Cursored routes show as "title name".
      const FOURCHARID fcid = p->parameters.actionList.FourCharId;
      if (fcid == FCID_IRT0 || fcid == FCID_IRT1 || fcid == FCID_IRT2 || fcid == FCID_IRT3 || fcid == FCID_IRT4) {
        // One buffer serves all rows: each row's text is drawn before the next row can overwrite
        // it, and RES_MENU, held by the layer callbacks, keeps two users apart.
        static char s_ac[160];
        std::memset(s_ac, 0, sizeof s_ac);
        U_WSTRING_vw_strncpy(s_ac, pcTitle, 76, FALSE);
        char acBlank[4] = " ";
        // The blank is widened in place, which is why its array has four bytes for a single
        // character.
        U_WSTRING_vReplaceNarrowWithWide(acBlank);
        U_WSTRING_vw_strncat(s_ac, acBlank, 4, FALSE);
        U_WSTRING_vw_strncat(s_ac, T_MENU_pcNamedItem(p, nullptr, nullptr), 76, FALSE);
        pcTitle = s_ac;
      }
    }
    if (!bNoTitle) Text(pBitmap, 35, x + 11 + shift, y + 32, Regular17(), pcTitle);

    // The icon stands in for the value only when the value text is empty. CurSelection is checked
    // against the count, so a selection outside the table draws nothing.
    if (p->control == M_SELECTION_BOX && U_WSTRING_bIsStringNull(p->value_string)) {
      const M_SELECTION_BOX_PARAMETERS& b = p->parameters.selectionBox;
      if (b.pSelectionIcons != nullptr && b.CurSelection < b.numberSelections) {
        const ICON* pIcon = b.pSelectionIcons[b.CurSelection];
        const S32 lift = st.bHot && b.FourCharId == FCID_CPSM ? 6 : 0;
        Icon(pBitmap, pIcon, x + W - IconWidth(pIcon) - st.iconRight, y + lift);
      }
    } else {
      // Right-aligned: with W = 410, valueRight = 9 and a text 60 px wide it starts at x + 341.
      Text(pBitmap, 241, x + W - st.valueRight - Width(Bold17(), p->value_string), y + 8, Bold17(), p->value_string);
    }
    // The last row is the end of the visible range or of the list, whichever comes first. It gets
    // a line beneath it only when a scroll footer follows and the style asks for one.
    const bool bLast = i == last || i == s.numActiveMenuItems - 1;
    if (!bLast || (bFooter && st.bLastSeparator)) Line(pBitmap, 236, x + st.sepLeft, y, x + W - st.sepRight, y);
  }
}

bool s_bMaskView(LAYER_ID view) {
  return view == DIAGNOSTIC_SELF_TEST || view == DIAGNOSTIC_GPS_CARTOGRAPHY || view == DIAGNOSTIC_ACCESSORY_CATALOG ||
         view == CAPTURE_REVIEW_VIEW_PRIORITY;
}

// ---- Hot menu.

void s_vHotList(BITMAP* pBitmap) {
  MENU_STATE& s = S();
  const S32 n = s.numActiveMenuItems;
  // BottomMenuItem is set to n, one past the last row, and brought back to n - 1 by the clamp
  // further down.
  if (n < kHotRows) {
    s.TopMenuItem = 0;
    s.BottomMenuItem = n;
  }
  U32 W = std::max(T_MENU_u32FindMinMenuWidths(static_cast<S16>(n)), kHotMinWidth);
  // Going to the first row brings the window back to rows 0..6, also after a wrap from the end.
  if (s.activeMenuItemIndex == 0) {
    s.TopMenuItem = 0;
    s.BottomMenuItem = kHotRows - 1;
  }
  if (s.BottomMenuItem >= n) s.BottomMenuItem = n - 1;
  // The active row has moved below the window, so the window follows with that row at its bottom:
  // with n = 10 and active row 7 it becomes 1..7.
  if (s.activeMenuItemIndex > s.BottomMenuItem) {
    s.BottomMenuItem = s.activeMenuItemIndex;
    if (n >= kHotRows + 1) s.TopMenuItem = s.activeMenuItemIndex - (kHotRows - 1);
  }
  const S32 R = std::min(n, kHotRows);
  const bool bTitled = s.bDrawHotMenuWithTitle;
  const S32 T = bTitled ? kTitleBar : 0;
  if (bTitled) W = std::max(W, kTitledMinWidth);
  // Kept in the state because s_vHotCompact draws with this width and does not measure the rows
  // again.
  s.minMenuWidth = W;
  const ICON* pFooter = s_pFooter(s.TopMenuItem, s.BottomMenuItem, n);
  const S32 F = pFooter != nullptr ? kFooter : 0;
  const S32 w = static_cast<S32>(W);
  const S32 x = T_MENU_s32CentredLeft(W);
  // The menu hangs from y = 478 and grows downwards. Seven rows with a footer and no title give
  // 478 - 378 - 24 = 76; the title bar takes another 40.
  const S32 y0 = 478 - kRow * R - T - F;
  Fill(pBitmap, 237, x, y0, w + 2, T + kRow * R + F + 1);
  Outline(pBitmap, 32, x, y0, w + 2, T + kRow * R + F + 2);
  Line(pBitmap, 239, x + 1, y0 + 1, x + w, y0 + 1);
  if (bTitled) {
    s_vTitleBevel(pBitmap, x, w);
    Icon(pBitmap, &ViewTab_icon_over, x + 11, 439 + (kTitleBar - IconHeight(&ViewTab_icon_over)) / 2);
    Text(pBitmap, 35, x + 11 + IconWidth(&ViewTab_icon_over) + 12, s_s32TitleBaseline(), Bold17(), s_text(Views));
  }
  if (pFooter != nullptr) Icon(pBitmap, pFooter, x + (w - IconWidth(pFooter)) / 2, y0 + (kFooter - IconHeight(pFooter)) / 2);
  const S32 Y = bTitled ? 439 : 478;
  Line(pBitmap, 236, x + 1, Y, x + w, Y);
  const RowStyle st{9, 11, 10, 11, true, false, true};
  // The first row starts 39 px lower under a title bar: 386 instead of 425. The visible range must
  // be settled before this call.
  s_vDrawRows(pBitmap, x, w, bTitled ? 386 : 425, s.TopMenuItem, s.BottomMenuItem, pFooter != nullptr, st);
}

// Draws just the surroundings of the highlighted row, using the anchor and width left by the last
// full list. T_MENU_vDrawHotMenuLayer adds the row itself afterwards.
void s_vHotCompact(BITMAP* pBitmap) {
  MENU_STATE& s = S();
  const S32 n = s.numActiveMenuItems;
  const S32 a = s.activeMenuItemIndex;
  if (a < 0 || a >= n) return;
  // Refreshes this row's texts, since the list drawing that would show the others is skipped.
  T_MENU_vUpdateDisplayStrings(s.activeMenuList[a], FALSE);
  const S32 x = s.activeItemAnchor.x, y = s.activeItemAnchor.y;
  const S32 W = static_cast<S32>(s.minMenuWidth);
  const bool bLast = a == n - 1;
  if (a > 0) {
    // The frame covers the row and its strips. A middle row has two strips, giving height 102 from
    // y - 24; the last row lacks the lower one, so it starts 23 px higher, at y - 1, with height
    // 79.
    Outline(pBitmap, 32, x, y - 24 + 23 * (bLast ? 1 : 0), W + 2, bLast ? 79 : 102);
  } else if (n != 1) {
    Outline(pBitmap, 32, x, y - 24, W + 2, 79);
  }
  // The upper strip appears when there are rows above, and also for a lone row, which gets it
  // without an arrow.
  if (a > 0 || n == 1) {
    Fill(pBitmap, 237, x + 1, y + 54, W, 23);
    Line(pBitmap, 236, x + 1, y + 76, x + W, y + 76);
    if (a > 0) Icon(pBitmap, &CV_Tarno_Footer_Up, x + (W - 56) / 2, y + 55);
  }
  // The lower strip with its arrow appears only while more rows follow.
  if (!bLast && n != 1) {
    Fill(pBitmap, 237, x + 1, y - 23, W, 23);
    Line(pBitmap, 239, x + 1, y - 23, x + W, y - 23);
    Icon(pBitmap, &CV_Tarno_Footer_Down, x + (W - 56) / 2, y - 22);
  }
}

// ---- Sub-menus.

struct SubMenuTitle {
  // Points into the menu state or a language table, so use it only while RES_MENU is held. It is
  // null when no valid menu is selected.
  const char* pc;
  bool bRegular;  // info and floating menus: regular 17
  bool bBar;      // single-centred menus have no title bar
};

// Finds the title by kind of menu; kinds without a case of their own are looked up as sub-menus by
// level. Each index is checked first, so a stale -1 gives a null title and not a read outside the
// array.
SubMenuTitle s_SubTitle() {
  MENU_STATE& s = S();
  switch (s.activeMenu) {
    case INFO_MENU: {
      if (s.activeInfoMenu < 0 || s.activeInfoMenu >= MENU_NUM_INFO_MENUS) return {nullptr, true, true};
      const INFO_MENU_TYPE& m = s.infoMenus[s.activeInfoMenu];
      return {m.bDisplayAltName ? m.aStrAltName : s_text(m.pInfoMenuName), true, true};
    }
    case FLOATING_MENU: {
      if (s.activeFloatingMenu < 0 || s.activeFloatingMenu >= MENU_NUM_FLOATING_MENUS) return {nullptr, true, true};
      const FLOATING_MENU_TYPE& m = s.floatingMenus[s.activeFloatingMenu];
      return {m.bDisplayAltName ? m.aStrAltName : s_text(m.pFloatingMenuName), true, true};
    }
    case SINGLE_CENTERED_MENU:
      return {s_text(s.singleCenteredMenus[0].pSingleCenteredMenuName), false, false};
    default: {
      // Levels count from 1 for the first sub-menu, while the array starts at 0: level 2 reads
      // entry 1, and levels 0 and 1 both read entry 0.
      const S32 level = std::clamp<S32>(s.menuLevel - 1, 0, MENU_MAX_LEVELS - 1);
      const S32 id = s.activeSubMenu[level];
      if (id < 0 || id >= MENU_NUM_SUB_MENUS) return {nullptr, false, true};
      return {s_text(s.subMenus[id].pSubMenuName), false, true};
    }
  }
}

// Uses the same level lookup as s_SubTitle; info, floating and single-centred menus have no helper
// icon.
const ICON* s_pHelperIcon() {
  MENU_STATE& s = S();
  if (s.activeMenu == INFO_MENU || s.activeMenu == FLOATING_MENU || s.activeMenu == SINGLE_CENTERED_MENU) return nullptr;
  const S32 level = std::clamp<S32>(s.menuLevel - 1, 0, MENU_MAX_LEVELS - 1);
  const S32 id = s.activeSubMenu[level];
  return id >= 0 && id < MENU_NUM_SUB_MENUS ? s.subMenus[id].pHelperIcon : nullptr;
}

void s_vSubMenu(BITMAP* pBitmap) {
  MENU_STATE& s = S();
  // Each kind keeps its own top row, but all of them share BottomMenuItem as the end of the range.
  S32 first = s.TopSubMenuItem;
  switch (s.activeMenu) {
    case INFO_MENU: first = s.TopMenuItem; break;
    case FLOATING_MENU: first = s.TopFloatingMenuItem; break;
    case SINGLE_CENTERED_MENU: first = s.TopSingleCenteredMenuItem; break;
    default:
      // Stores the range and the active row under the current level. The clamp includes
      // MENU_MAX_LEVELS itself, so the array needs one entry more than that number.
      s.MenuItemRange[std::clamp<S32>(s.menuLevel, 0, MENU_MAX_LEVELS)] = {s.BottomMenuItem, first,
                                                                             s.activeMenuItemIndex};
      break;
  }
  const S32 last = s.BottomMenuItem;
  S32 W = static_cast<S32>(std::max(T_MENU_u32FindMinMenuWidths(s.numActiveMenuItems), kTitledMinWidth));
  S32 x = T_MENU_s32CentredLeft(static_cast<U32>(W));
  const SubMenuTitle title = s_SubTitle();
  const S32 L = W - 25;
  const S32 tw = Width(Bold17(), title.pc);
  // The title needs 25 px besides its own width. At W = 410 the limit is 385, so a title of 400 px
  // widens the menu to 425.
  if (tw > L) {
    W = tw + 25;
    // For MAIN_SUB_MENU_2 the right edge stays put however long the title is: 775 - tw plus the
    // width tw + 25 is 800.
    x = s.activeMenu == MAIN_SUB_MENU_2 ? 775 - tw : T_MENU_s32CentredLeft(static_cast<U32>(W));
  }
  const MENU_ITEM* pActive =
      s.activeMenuItemIndex >= 0 && s.activeMenuItemIndex < s.numActiveMenuItems ? s.activeMenuList[s.activeMenuItemIndex]
                                                                                 : nullptr;
  // While one of these data-box rows is active the menu moves to the left side, overriding either
  // position worked out above.
  if (pActive != nullptr && pActive->priority >= kNmea2kDataBoxFirst && pActive->priority <= kNmea2kDataBoxLast) x = 10;
  s.minMenuWidth = static_cast<U32>(W);

  const ICON* pHelper = s_pHelperIcon();
  // The bar is left out for single-centred menus and for a title without width; the helper icon
  // belongs to the bar and goes with it.
  if (title.bBar && tw != 0) {
    Outline(pBitmap, 32, x, 440, W + 2, 40);
    Outline(pBitmap, 236, x + 1, 441, W, 38);
    Outline(pBitmap, 239, x + 2, 441, W - 1, 37);
    Fill(pBitmap, 238, x + 2, 442, W - 2, 36);
    Text(pBitmap, 35, x + 9, 452, title.bRegular ? Regular17() : Bold17(), title.pc);
    if (pHelper != nullptr) Icon(pBitmap, pHelper, x + W + 10, 442 - IconHeight(pHelper));
  }

  const S32 n = s.numActiveMenuItems;
  const ICON* pFooter = s_pFooter(first, last, n);
  // This is one less than the number of rows shown, and the offsets below allow for that: rows
  // 0..3 give 3, so y0 is 385 - 162 = 223.
  const S32 rows = last - first;
  if (pFooter == nullptr) {
    const S32 y0 = 385 - kRow * rows;
    Outline(pBitmap, 32, x, y0, W + 2, kRow * rows + 56);
    Fill(pBitmap, 237, x + 1, y0 + 1, W, kRow * rows + 54);
    Line(pBitmap, 238, x + 1, y0 + 1, x + W, y0 + 1);
    Line(pBitmap, 236, x + 1, y0 + kRow * rows + 54, x + W, y0 + kRow * rows + 54);
  } else {
    // The footer lowers the bottom edge by its 24 px and adds them to the height, so the upper
    // edge stays at 441 in both branches.
    const S32 y0 = 361 - kRow * rows;
    Outline(pBitmap, 32, x, y0, W + 2, kRow * rows + 80);
    Fill(pBitmap, 237, x + 1, y0 + 1, W, kRow * rows + 78);
    Icon(pBitmap, pFooter, x + (W - IconWidth(pFooter) + 2) / 2, y0 + 1 + (kFooter - IconHeight(pFooter)) / 2);
    Line(pBitmap, 238, x + 1, y0 + 1, x + W, y0 + 1);
    Line(pBitmap, 236, x + 1, y0 + kRow * rows + 78, x + W, y0 + kRow * rows + 78);
  }
  const RowStyle st{9, 4, 11, 10, false, true, true};
  s_vDrawRows(pBitmap, x, W, 386, first, last, pFooter != nullptr, st);
  // The active row's icon is shown beside the menu, unless s_vRowExtras has already drawn it
  // inside the row.
  if (pActive != nullptr && pActive->pMenuIcon != nullptr &&
      !(pActive->control == M_ACTION_EXT && pActive->parameters.actionExt.bDispIconAlways)) {
    if (pHelper != nullptr) {
      // Takes the helper icon's place: the helper's height is used so that both start at the same
      // corner. Drawn later, it covers the helper.
      Icon(pBitmap, pActive->pMenuIcon, x + W + 10, 442 - IconHeight(pHelper));
    } else {
      Icon(pBitmap, pActive->pMenuIcon, 0, 0);
    }
  }
}

// ---- Main menu.

const ICON* s_pOverIcon(const ICON* pIcon) {
  // The focused tab shows the highlighted variant where there is one.
  if (pIcon == &ViewTab_icon) return &ViewTab_icon_over;
  return pIcon;
}

// Draws one inactive tab: 53 px of frame and a dark line make up the 54 px pitch. The offsets let
// tabs left and right of the active one place their icons slightly differently.
void s_vTabCell(BITMAP* pBitmap, S32 tx, const ICON* pIcon, S32 iconDx, S32 iconY0) {
  Outline(pBitmap, 236, tx, 441, 53, 38);
  Line(pBitmap, 32, tx + 53, 441, tx + 53, 441 + 38);
  Line(pBitmap, 239, tx + 52, 441, tx + 52, 441 + 37);
  Fill(pBitmap, 238, tx + 1, 441, 51, 37);
  Icon(pBitmap, pIcon, tx + (kTabCell - IconWidth(pIcon)) / 2 + iconDx, iconY0 + (kTitleBar - IconHeight(pIcon)) / 2);
}

void s_vMainMenu(BITMAP* pBitmap) {
  MENU_STATE& s = S();
  // A value of -1 leaves the tab loops with nothing to do, and the upper limit keeps them inside
  // mainMenuTabs.
  const S32 lastTab = std::clamp<S32>(s.lastTabIndex, -1, NUM_TAB_PRIORITIES - 1);
  S32 enabled = 0;
  for (S32 i = 0; i <= lastTab; ++i) enabled += s.mainMenuTabs[i].bTabActive ? 1 : 0;
  // The active tab may have been removed since the last frame, so it is checked before its title
  // and icon are read.
  if (s.activeTab < 0 || s.activeTab >= NUM_TAB_PRIORITIES || !s.mainMenuTabs[s.activeTab].bTabActive) {
    s.activeTab = kFallbackTab;
  }
  const MENU_TAB& active = s.mainMenuTabs[s.activeTab];
  // Room for the inactive tabs, one cell each: five enabled tabs need 4 * 54 = 216 px beside the
  // active one.
  const S32 h = kTabCell * std::max(enabled - 1, 0);
  S32 c = Width(Regular17(), s_text(active.pTabTitle)) + IconWidth(active.pTabIcon) + 36;
  S32 inner = c - 2;
  // The active tab is at least 185 px wide; inner stays 2 px less in both cases.
  if (c <= 184) {
    c = 185;
    inner = 183;
  }
  // The menu is as wide as its rows or its tab strip, whichever needs more: 216 + 185 = 401 px of
  // tabs widen a menu whose rows need less.
  const S32 W = std::max(static_cast<S32>(T_MENU_u32FindMinMenuWidths(s.numActiveMenuItems)), h + c);
  s.minMenuWidth = static_cast<U32>(W);
  const S32 x = T_MENU_s32CentredLeft(static_cast<U32>(W));

  Outline(pBitmap, 32, x, 440, W + 2, 40);
  Line(pBitmap, 236, x + 1, 439, x + 1 + W, 439);
  S32 before = 0;
  S32 tx = x + 1;
  for (S32 i = 0; i < s.activeTab && i <= lastTab; ++i) {
    if (!s.mainMenuTabs[i].bTabActive) continue;
    s_vTabCell(pBitmap, tx, s.mainMenuTabs[i].pTabIcon, -1, 440);
    tx += kTabCell;
    ++before;
  }
  // Tabs after the active one are set from the right edge inwards, so when the rows make the menu
  // wider than the strip, the spare room lies between the active tab and them.
  tx = x + W - 52;
  for (S32 i = lastTab; i > s.activeTab; --i) {
    if (!s.mainMenuTabs[i].bTabActive) continue;
    s_vTabCell(pBitmap, tx, s.mainMenuTabs[i].pTabIcon, 0, 439);
    tx -= kTabCell;
  }
  // The active tab follows the cells drawn on the left: two of them put it at x + 1 + 108.
  const S32 ax = x + 1 + kTabCell * before;
  // With a row active, the tab merges with the list below it. Otherwise three nested outlines show
  // that the tab itself is selected.
  if (s.bMenuItemActive) {
    Outline(pBitmap, 236, ax, 440, c, 39);
    Line(pBitmap, 32, ax + c, 479, ax + c, 440);
    Line(pBitmap, 239, ax + c - 1, 478, ax + c - 1, 439);
    Fill(pBitmap, 237, ax + 1, 439, inner, 39);
  } else {
    Fill(pBitmap, 237, ax, 439, c - 1, 39);
    Outline(pBitmap, 241, ax, 439, c, 40);
    Outline(pBitmap, 241, ax + 1, 440, inner, 38);
    Outline(pBitmap, 241, ax + 2, 441, c - 4, 36);
    Line(pBitmap, 32, ax + c, 439, ax + c, 479);
  }
  const ICON* pIcon = s_pOverIcon(active.pTabIcon);
  const S32 baseline = s_s32TitleBaseline();
  const S32 hText = static_cast<S32>(G_STRING_u32GetHeight(Regular17()));
  const S32 dText = static_cast<S32>(G_FONTS_u32GetDescenderHeight(Regular17()));
  // Centres the icon on the text: baseline 452, d = 4, h = 20 and a 30 px icon give 452 - 4 + 10 -
  // 15 = 443.
  Icon(pBitmap, pIcon, ax + 9, baseline - dText + hText / 2 - IconHeight(pIcon) / 2);
  Text(pBitmap, 35, ax + IconWidth(pIcon) + 16, baseline, Bold17(), s_text(active.pTabTitle));

  const S32 n = s.numActiveMenuItems;
  const S32 first = s.TopMenuItem, last = s.BottomMenuItem;
  // An empty tab still gets the height of one row, which holds the No_Menus_Available text.
  const S32 shown = n > 0 ? last - first + 1 : 1;
  const ICON* pFooter = n > 0 ? s_pFooter(first, last, n) : nullptr;
  const S32 F = pFooter != nullptr ? kFooter : 0;
  // Seven rows with a footer end at 438 - 378 - 24 = 36.
  const S32 yBottom = 438 - kRow * shown - F;
  Line(pBitmap, 32, x, 441, x, yBottom);
  Line(pBitmap, 32, x + W + 1, 441, x + W + 1, yBottom);
  Line(pBitmap, 32, x, yBottom, x + W + 1, yBottom);
  Fill(pBitmap, 237, x + 1, 439 - kRow * shown - F, W, kRow * shown + F);
  if (n > 0) {
    // Stored only when there are rows, so an empty tab does not overwrite the range kept for this
    // level.
    s.MenuItemRange[std::clamp<S32>(s.menuLevel, 0, MENU_MAX_LEVELS)] = {last, first, s.activeMenuItemIndex};
    const RowStyle st{10, 11, 11, 10, false, false, true};
    s_vDrawRows(pBitmap, x, W, 385, first, last, pFooter != nullptr, st);
  } else {
    Text(pBitmap, 35, x + 11, 417, Regular17(), s_text(No_Menus_Available));
  }
  if (pFooter != nullptr) {
    const S32 fy = yBottom + 1;
    Icon(pBitmap, pFooter, x + 1 + (W - IconWidth(pFooter)) / 2, fy + (kFooter - IconHeight(pFooter)) / 2);
    Line(pBitmap, 239, x + 1, fy, x + W, fy);
  }
  // Must follow the rows: it uses the active row on top of the finished list, and it is skipped
  // while the tab strip has the selection.
  if (s.bMenuItemActive && n > 0) T_MENU_vDrawMenuActiveItem(pBitmap);
}

}  // namespace

// Takes no menu lock. The hot, sub and main layers call it between two lock scopes, so the view is
// queried there without RES_MENU held.
void T_MENU_vDrawMaskBackground(BITMAP* pBitmap) {
  if (s_bMaskView(U_VIEW_eCurrentView())) Icon(pBitmap, &CV_Tarno_Mask, 0, 0);
}

// Draws nothing without an anchor or when neither direction has more rows. The icon is centred in
// the given width and the 24 px strip: a 56 px icon in 400 px starts 172 px in.
void T_MENU_vDrawMoreDownTab(BITMAP* pBitmap, const POINT* pAnchor, U32 u32Width, BOOLEAN bUp, BOOLEAN bDown) {
  if (pAnchor == nullptr) return;
  const ICON* pIcon = bUp && bDown ? &CV_Tarno_Footer_Both : bUp ? &CV_Tarno_Footer_Up : bDown ? &CV_Tarno_Footer_Down
                                                                                          : nullptr;
  if (pIcon == nullptr) return;
  Icon(pBitmap, pIcon, pAnchor->x + (static_cast<S32>(u32Width) - IconWidth(pIcon)) / 2,
       pAnchor->y + (kFooter - IconHeight(pIcon)) / 2);
}

void T_MENU_vDrawQuickMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  MenuLock lock;
  MENU_STATE& s = S();
  if (s.quickMenu.numMenuItems == 0) return;
  T_MENU_vDrawMaskBackground(pBitmap);
  const S32 n = s.numActiveMenuItems;
  const U32 W = std::max(T_MENU_u32FindMinMenuWidths(static_cast<S16>(n)), kQuickMinWidth);
  s.minMenuWidth = W;
  const S32 w = static_cast<S32>(W);
  const S32 x = T_MENU_s32CentredLeft(W);
  // The panel hangs below the title bar: six rows give 438 - 324 = 114.
  const S32 y0 = 438 - kRow * n;
  Fill(pBitmap, 237, x, y0, w + 2, kRow * n + 41);
  Outline(pBitmap, 32, x, y0, w + 2, kRow * n + 42);
  Line(pBitmap, 239, x + 1, y0 + 1, x + w, y0 + 1);
  s_vTitleBevel(pBitmap, x, w);
  Text(pBitmap, 35, x + 11, s_s32TitleBaseline(), Bold17(), s_text(Quick_Setup));
  U_DIALOG_vDrawDialogGenericNotification(pBitmap, s_text(Choose_Settings));
  // Scrolls down only, keeping the active row at the bottom: without the ice model four rows show,
  // so active row 5 of 8 gives the window 2..5.
  if (s.activeMenuItemIndex > s.BottomMenuItem) {
    s.BottomMenuItem = s.activeMenuItemIndex;
    const S32 rows = s.bIceModel ? 6 : 4;
    if (n > rows) s.TopMenuItem = s.activeMenuItemIndex - (rows - 1);
  }
  const RowStyle st{9, 11, 10, 11, false, false, false};
  s_vDrawRows(pBitmap, x, w, 386, s.TopMenuItem, s.BottomMenuItem, false, st);
  T_MENU_vDrawMenuActiveItem(pBitmap);
}

void T_MENU_vDrawHotMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  {
    MenuLock lock;
    // A first test, so that the mask is not drawn for a menu that is hidden or of another kind.
    if (S().bMenuHidden || S().activeMenu != EXPRESS_MENU) return;
  }
  T_MENU_vDrawMaskBackground(pBitmap);
  MenuLock lock;
  MENU_STATE& s = S();
  // The lock was free while the mask was drawn, and another task may have closed or hidden the
  // menu, so the test is repeated before the state is used.
  if (s.bMenuHidden || s.activeMenu != EXPRESS_MENU) return;
  if (s.activeHotMenu < 0 || s.activeHotMenu >= MENU_NUM_HOT_MENUS || s.hotMenus[s.activeHotMenu].numMenuItems == 0 ||
      s.numActiveMenuItems == 0) {
    // A hot menu without rows closes itself from the draw callback. This is not the menu task, so
    // EXIT is released at once and no exit timer starts.
    T_MENU_vDoRemoveMenus(FALSE);
    return;
  }
  // Worked out anew in each frame, before s_vHotList reads it to reserve the title bar.
  s.bDrawHotMenuWithTitle = s.hotMenus[s.activeHotMenu].view == VIRTUAL_DISPLAY_VIEW_LAYER;
  if (s.bShowMenuList) {
    s_vHotList(pBitmap);
  } else {
    s_vHotCompact(pBitmap);
  }
  T_MENU_vDrawMenuActiveItem(pBitmap);
}

void T_MENU_vDrawSubMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  bool bShow = false;
  {
    MenuLock lock;
    const MENU_STATE& s = S();
    if (s.bMenuHidden) return;
    // Relies on the order of the ACTIVE_MENU values: a kind this layer should draw must lie
    // between EXPRESS_SUB_MENU and INFO_SUB_MENU.
    bShow = s.activeMenu >= EXPRESS_SUB_MENU && s.activeMenu <= INFO_SUB_MENU && s.numActiveMenuItems > 0;
  }
  if (!bShow) return;
  T_MENU_vDrawMaskBackground(pBitmap);
  MenuLock lock;
  const MENU_STATE& s = S();
  // Same test as before the mask, repeated because the menu may have closed or lost its rows while
  // RES_MENU was free.
  if (s.bMenuHidden || s.activeMenu < EXPRESS_SUB_MENU || s.activeMenu > INFO_SUB_MENU || s.numActiveMenuItems == 0) {
    return;
  }
  s_vSubMenu(pBitmap);
  T_MENU_vDrawMenuActiveItem(pBitmap);
}

void T_MENU_vDrawMainMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  bool bSubOnTop = false;
  {
    MenuLock lock;
    MENU_STATE& s = S();
    if (s.bMenuHidden) return;
    // The first frame after the flag is set rebuilds the row list, then clears the flag so that
    // later frames do not.
    if (s.bActivatingMainMenu) {
      T_MENU_vUpdateActiveMenuList();
      s.bActivatingMainMenu = FALSE;
    }
    bSubOnTop = s.activeMenu >= MAIN_SUB_MENU && s.activeMenu <= MAIN_SUB_MENU_3;
  }
  if (bSubOnTop) return;  // the sub-menu layer draws it
  T_MENU_vDrawMaskBackground(pBitmap);
  MenuLock lock;
  MENU_STATE& s = S();
  // Checked under the second lock, since the kind may have changed in the gap; s_vMainMenu must
  // not run on another menu's rows.
  if (s.bMenuHidden || s.activeMenu != MAIN_MENU) return;
  s_vMainMenu(pBitmap);
}
