// Shown menu list and navigation of the menu task (task 15): builds the rows of the open
// menu that the user mode (CUSR) sees, keeps the highlight and the visible window across
// rebuilds, opens each kind of menu with its layer and keys, and moves the highlight. Runs
// on the menu task with RES_MENU held; the functions other tasks call take RES_MENU first
// (recursive for the menu task itself).
#include "ui/t_menunav.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "lang_messages.h"
#include "system/h_database.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_menudraw.h"
#include "ui/t_menulist.h"
#include "ui/t_menurows.h"
#include "screen/u_keyboard.h"
#include "util/u_wstring.h"

namespace {

// The cursor pad is not part of this mask: it has a record of its own, on KEY_CHANGE instead of
// KEY_DOWN, so that T_MENU_vRegisterCursorKeyleftRightAction can swap that one record and leave
// the other keys alone.
constexpr U32 kMenuKeys = 0xFB8A;   // VIEW, EXIT and the bits 0x80..0x8000 but 0x400
constexpr U32 kQuickKeys = 0xFFEE;  // all but POWER and the cursor
constexpr U8 kQuickRows = 4;
constexpr U8 kQuickRowsIce = 6;
constexpr S32 kUserBasic = 1;
constexpr size_t kNmeaPrefix = 9;  // "NMEA 2000"

// Holds RES_MENU for a call from any task.
class MenuLock {
 public:
  // Scoped, so the early returns in functions such as T_MENU_vJumpIntoSubMenu release RES_MENU as
  // well. Copying is deleted because a copy would unlock a second time.
  MenuLock() { L_MUTEX_LockWait(RES_MENU); }
  ~MenuLock() { L_MUTEX_Unlock(RES_MENU); }
  MenuLock(const MenuLock&) = delete;
  MenuLock& operator=(const MenuLock&) = delete;
};

}  // namespace

static MENU_STATE& S() { return *T_MENU_pState(); }

// The handler of leaving the quick-configuration menu: set on the opener's task, called on
// the menu task.
static std::atomic<void (*)(void)> s_pfQuickMenuLeave{nullptr};

static TICKS s_ticksNow() { return static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks()); }

// The default is what the caller gets when the fetch reports failure. For CUSR that is the basic
// user, for the view and pane it is the "none" value, which sends the hot menu search to its
// fallback.
static S32 s_s32Fetch(FOURCHARID fcid, S32 s32Default) {
  S32 s32Value = 0;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchS32(fcid, &s32Value, &bValid, nullptr) ? s32Value : s32Default;
}

// ---- Key sets, layers, publishing.

void T_MENU_vRegisterMenuKeys(void) {
  U_KEYBOARD_bRegisterKeys(M_MENU, kMenuKeys, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_MENU);
}

void T_MENU_vRegisterCursorKey(void) {
  U_KEYBOARD_bRegisterKeys(M_MENU, KEY_BIT_CURSOR, KEY_CHANGE, TRUE, TRUE, CURSOR_4, REGISTER_MENU);
}

// A menu opened while another is shown takes over that menu's key records instead of stacking
// a second set: a closing removes one record per key, and a record left behind would keep
// VIEW, EXIT and the cursor pad from the view below for the rest of the run.
static void s_vTakeOverOpenMenuKeys() {
  MENU_STATE& s = S();
  // This must run while activeMenu still names the menu being replaced, so callers do it before
  // T_MENU_vSetActiveMenu. With no menu open there is nothing to take over.
  if (s.activeMenu == NO_MENU) return;
  U_KEYBOARD_bUnregisterKeys(M_MENU, KEY_BIT_VIEW | KEY_BIT_EXIT | KEY_BIT_CURSOR);
  // The cursor record this flag described has just been removed. The opener registers the normal
  // one next, and a stale TRUE would make the swap for a left-right action row be skipped.
  s.bReregisterCursorKey = FALSE;
}

void T_MENU_vRegisterQuickKeys(void) {
  U_KEYBOARD_bRegisterKeys(M_MENU, kQuickKeys, KEY_DOWN, FALSE, FALSE, CURSOR_4, REGISTER_CONTRAST);
}

static void s_vRegisterLayer(DRAW_FUNCTION* pfnDraw, LAYER_ID layer) {
  U_VIEW_bRegisterLayer(pfnDraw, layer, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
}

// Sets the state and publishes the same value as CMNU, so openers go through here rather than
// writing activeMenu. Set the kind before rebuilding: both the rebuild and T_MENU_rTopItem choose
// by it.
void T_MENU_vSetActiveMenu(ACTIVE_MENU eMenu) {
  S().activeMenu = eMenu;
  H_DATABASE_bUpdateValueS32(FCID_CMNU, eMenu, P_NORMAL);
}

void T_MENU_vGoodClick(void) { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }
void T_MENU_vBadClick(void) { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

// ---- Windows.

U8 T_MENU_u8WindowRows(void) {
  if (S().activeMenu != QUICK_SETUP_MENU) return MENU_WINDOW_ROWS;
  return S().bIceModel ? kQuickRowsIce : kQuickRows;
}

// Returns a reference into the state, chosen by activeMenu at the time of the call; a reference
// taken before the active menu changes stays bound to the old kind's field. All sub-menu levels
// share TopSubMenuItem, which is why T_MENU_vActivateSubMenu saves the value before it goes one
// level deeper.
S32& T_MENU_rTopItem(void) {
  MENU_STATE& s = S();
  switch (s.activeMenu) {
    case EXPRESS_SUB_MENU:
    case MAIN_SUB_MENU:
    case MAIN_SUB_MENU_1:
    case MAIN_SUB_MENU_2:
    case MAIN_SUB_MENU_3:
    case INFO_SUB_MENU:
      return s.TopSubMenuItem;
    case INFO_MENU: return s.TopInfoMenuItem;
    case FLOATING_MENU: return s.TopFloatingMenuItem;
    case SINGLE_CENTERED_MENU: return s.TopSingleCenteredMenuItem;
    default: return s.TopMenuItem;
  }
}

// Pulls the window to the highlight, then pulls it back inside the list. With 10 rows, a window of
// 4 and top 2, index 7 lies past row 5, so top becomes 4 and the bottom 7. With top 8 and index 8
// the bottom would be 11, so top becomes 6 and the bottom 9.
void T_MENU_vUpdateWindow(void) {
  MENU_STATE& s = S();
  S32& top = T_MENU_rTopItem();
  const S32 n = s.numActiveMenuItems;
  const S32 rows = T_MENU_u8WindowRows();
  // A rebuild can leave fewer rows than before, so the index is cut to the last row first; the
  // comparisons with top below rely on it. An empty list gives index 0, which then names no row.
  if (s.activeMenuItemIndex >= n) s.activeMenuItemIndex = n > 0 ? n - 1 : 0;
  if (s.activeMenuItemIndex < top) top = s.activeMenuItemIndex;
  if (s.activeMenuItemIndex > top + rows - 1) top = s.activeMenuItemIndex - rows + 1;
  if (n == 0) {
    top = 0;
    s.BottomMenuItem = 0;
  } else if (n < rows) {
    top = 0;
    s.BottomMenuItem = n - 1;
  } else {
    s.BottomMenuItem = top + rows - 1;
    if (s.BottomMenuItem >= n) {
      top = n - rows;
      s.BottomMenuItem = n - 1;
    }
  }
}

// ---- Rebuilding the shown rows.

static BOOLEAN s_bVisible(const MENU_ITEM* p, S32 s32User) {
  // M_EXCLUSIVE_BASIC is not a minimum level like the others: such a row disappears as soon as the
  // user mode is anything but basic, so it has to be tested before the comparison.
  if (p->activeLevel == M_EXCLUSIVE_BASIC) return s32User == kUserBasic;
  return p->activeLevel <= s32User;
}

static void s_vAppend(MENU_ITEM* p) {
  MENU_STATE& s = S();
  // Rows beyond MENU_MAX_ACTIVE_ITEMS are left out without notice. Writing past the array would
  // damage the rest of the state, so every append has to go through this check.
  if (s.numActiveMenuItems < MENU_MAX_ACTIVE_ITEMS) s.activeMenuList[s.numActiveMenuItems++] = p;
}

static S32 s_s32IndexOf(const MENU_ITEM* p) {
  // NULL is accepted, so callers can pass a calling row that may not exist and test just the
  // result. The search compares addresses and does not read the row p points to.
  if (p == nullptr) return -1;
  for (S32 i = 0; i < S().numActiveMenuItems; ++i) {
    if (S().activeMenuList[i] == p) return i;
  }
  return -1;
}

// The rows of the view-selection menu: the four view families and the NMEA 2000 rows.
static BOOLEAN s_bViewSelectRow(const MENU_ITEM* p) {
  // These titles are compared by the address of their language table, which holds in any language.
  // The NMEA 2000 rows differ in the rest of their text, so they are recognised by the start of
  // the text in the current language.
  if (p->pMenuTitle == Sonar || p->pMenuTitle == Radar || p->pMenuTitle == Chart || p->pMenuTitle == System) {
    return TRUE;
  }
  const char* pText = p->pMenuTitle[nCurrentLanguage()];
  if (U_WSTRING_bIsUnicodeLanguage()) {
    // Two bytes per character, high byte first. The digits are written as hex escapes because a
    // digit straight after \0 would be read as part of the octal escape.
    static const char kWide[] = "\0N\0M\0E\0A\0 \0\x32\0\x30\0\x30\0\x30";
    // memcmp and not strncmp, since the first byte of the wide text is already zero and a string
    // compare would stop there. Two bytes for each of the 9 characters make 18.
    return std::memcmp(pText, kWide, 2 * kNmeaPrefix) == 0;
  }
  return std::strncmp(pText, "NMEA 2000", kNmeaPrefix) == 0;
}

// The row that was highlighted, when the highlight is on a row.
static MENU_ITEM* s_pHighlighted() {
  MENU_STATE& s = S();
  // The index can be 0 while the list is empty, so the range check against the row count is what
  // tells "no row" from "first row". Callers must handle NULL.
  if (s.activeMenuItemIndex < 0 || s.activeMenuItemIndex >= s.numActiveMenuItems) return nullptr;
  return s.activeMenuList[s.activeMenuItemIndex];
}

// The row that opened the level just returned to, taken once.
static MENU_ITEM* s_pTakeCallingRow() {
  MENU_STATE& s = S();
  // T_MENU_vActivateSubMenu stores the calling row under the level it leaves, so after a return to
  // level 1 the row that opened level 2 is in entry 1. The deepest level opens nothing further and
  // has no entry.
  if (s.menuLevel >= MENU_MAX_LEVELS) return nullptr;
  MENU_ITEM* p = s.subMenuCallingItem[s.menuLevel];
  // Cleared on reading, or each later rebuild at this level would pull the highlight back to the
  // row that once opened a sub-menu.
  s.subMenuCallingItem[s.menuLevel] = nullptr;
  return p;
}

static void s_vRebuildHot(S32 s32User) {
  MENU_STATE& s = S();
  if (s.activeHotMenu < 0 || s.activeHotMenu >= MENU_NUM_HOT_MENUS) return;
  const HOT_MENU& h = s.hotMenus[s.activeHotMenu];
  MENU_ITEM* pKeep = s_pTakeCallingRow();
  if (pKeep == nullptr) pKeep = s_pHighlighted();
  // Opening starts from an empty list with the row to reopen at as the index.
  const BOOLEAN bByIndex = pKeep == nullptr && s.numActiveMenuItems == 0;
  const S32 s32Wanted = s.activeMenuItemIndex;
  s.numActiveMenuItems = 0;
  const BOOLEAN bViewSelect = h.view == VIRTUAL_DISPLAY_VIEW_LAYER;
  for (MENU_ITEM* p = h.pFirstItem; p != nullptr; p = p->pNextMenu) {
    if (s_bVisible(p, s32User) && (!bViewSelect || s_bViewSelectRow(p))) s_vAppend(p);
  }
  const S32 i = s_s32IndexOf(pKeep);
  if (i >= 0) {
    s.activeMenuItemIndex = i;
  } else {
    // The wanted index counts visible rows and may come from lastUsedMenuItem, saved under another
    // user mode. If just 4 rows are visible now, a remembered index of 5 falls back to row 0.
    s.activeMenuItemIndex = bByIndex && s32Wanted >= 0 && s32Wanted < s.numActiveMenuItems ? s32Wanted : 0;
  }
  T_MENU_vUpdateWindow();
}

static void s_vUpdateTabs(S32 s32User) {
  MENU_STATE& s = S();
  // lastTabIndex ends as the highest slot with a visible tab, not as a count: with slots 0, 3 and
  // 8 visible it is 8. It stays 0 when none is visible.
  s.lastTabIndex = 0;
  for (S32 i = 0; i < NUM_TAB_PRIORITIES; ++i) {
    MENU_TAB& t = s.mainMenuTabs[i];
    t.bTabActive = t.pTabTitle != nullptr && t.activeLevel <= s32User;
    if (t.bTabActive) s.lastTabIndex = i;
  }
  // The range tests come first because activeTab is used as an index in the last one. After this
  // block callers may index mainMenuTabs with activeTab.
  if (s.activeTab < 0 || s.activeTab >= NUM_TAB_PRIORITIES || !s.mainMenuTabs[s.activeTab].bTabActive) {
    s.activeTab = SETUP_TAB_PRIORITY;
  }
}

// Takes the highlight off the rows. The remembered title is dropped as well, otherwise a later
// rebuild with bMenuItemActive set would move the highlight to that old row instead of starting
// fresh.
static void s_vToTabBar() {
  MENU_STATE& s = S();
  s.bMenuItemActive = FALSE;
  s.activeMenuItemIndex = 0;
  s.TopMenuItem = 0;
  s.pActiveItemTitle = nullptr;
}

static void s_vRebuildMain(S32 s32User) {
  MENU_STATE& s = S();
  s_vUpdateTabs(s32User);
  MENU_ITEM* pCalling = s_pTakeCallingRow();
  MENU_ITEM* pOld = s.bMenuItemActive ? s_pHighlighted() : nullptr;
  const S32 s32Offset = s.activeMenuItemIndex - s.TopMenuItem;
  s.numActiveMenuItems = 0;
  S32 s32ByTitle = -1;
  for (MENU_ITEM* p = s.mainMenuTabs[s.activeTab].pFirstItem; p != nullptr; p = p->pNextMenu) {
    const BOOLEAN bVisible = s_bVisible(p, s32User);
    // The count taken before the row is appended is the index the row is about to get. For rows A,
    // B, C with B hidden, title C gives 1 and title B gives 0, the index of A. The first row with
    // the title decides.
    if (s.pActiveItemTitle != nullptr && p->pMenuTitle == s.pActiveItemTitle && s32ByTitle < 0) {
      // A hidden row keeps the highlight on the visible row before it.
      s32ByTitle = bVisible ? s.numActiveMenuItems : std::max<S32>(s.numActiveMenuItems - 1, 0);
    }
    if (bVisible) s_vAppend(p);
  }
  if (s.numActiveMenuItems == 0) {
    // With no visible row there is nothing to highlight, so the focus may not stay in the rows of
    // this tab.
    if (s.bMenuItemActive) s_vToTabBar();
  } else if (s_s32IndexOf(pCalling) >= 0) {
    // Returning from a sub-menu puts the focus on the row that opened it, even if the highlight
    // had been on the tab bar. This is tested before the remembered title, so the calling row
    // wins.
    s.bMenuItemActive = TRUE;
    s.activeMenuItemIndex = s_s32IndexOf(pCalling);
  } else if (s.bMenuItemActive && s32ByTitle >= 0) {
    s.activeMenuItemIndex = s32ByTitle;
  } else if (s.bMenuItemActive && s_s32IndexOf(pOld) >= 0) {
    const S32 row = s_s32IndexOf(pOld);
    s.activeMenuItemIndex = row;
    s.TopMenuItem = (s32Offset < row && s.numActiveMenuItems > MENU_WINDOW_ROWS) ? row - s32Offset : 0;
  } else {
    s_vToTabBar();
  }
  T_MENU_vUpdateWindow();
}

// Sub, info and floating menus: the rows of one list (only the offered ones when bActiveOnly).
static void s_vRebuildList(MENU_ITEM* pFirst, S32 s32User, BOOLEAN bActiveOnly) {
  MENU_STATE& s = S();
  MENU_ITEM* pCalling = s_pTakeCallingRow();
  MENU_ITEM* pOld = s_pHighlighted();
  S32& top = T_MENU_rTopItem();
  const S32 s32Offset = s.activeMenuItemIndex - top;
  s.numActiveMenuItems = 0;
  for (MENU_ITEM* p = pFirst; p != nullptr; p = p->pNextMenu) {
    if (s_bVisible(p, s32User) && (!bActiveOnly || p->bActive)) s_vAppend(p);
  }
  S32 row = s_s32IndexOf(pCalling);
  if (row < 0) row = s_s32IndexOf(pOld);
  if (row < 0) {
    s.activeMenuItemIndex = 0;
    top = 0;
  } else {
    s.activeMenuItemIndex = row;
    // Keeps the highlighted row at the same height in the window. With index 6 and top 4 the
    // offset is 2, so a calling row now at 5 gives top 3. An offset not below the row would put
    // top at or under 0, so 0 is used; T_MENU_vUpdateWindow corrects the far end.
    top = s32Offset < row ? row - s32Offset : 0;
  }
  T_MENU_vUpdateWindow();
}

// Selects the source list by activeMenu and reads the user mode from the database each time, so a
// changed CUSR takes effect at the next rebuild. Loop selection is switched off first and set
// again just for a single-centred menu that asks for it.
void T_MENU_vUpdateActiveMenuList(void) {
  MENU_STATE& s = S();
  const S32 s32User = s_s32Fetch(FCID_CUSR, kUserBasic);
  s.numActiveMenuItems = 0;
  s.bLoopSelections = FALSE;
  switch (s.activeMenu) {
    case QUICK_SETUP_MENU:
      for (MENU_ITEM* p = s.quickMenu.pFirstItem; p != nullptr; p = p->pNextMenu) s_vAppend(p);
      s.TopMenuItem = 0;
      // The quick menu shows its rows without a user mode test and from row 0. Three rows in a
      // window of 4 give bottom 2, and an empty menu gives 0 rather than -1.
      s.BottomMenuItem = std::max<S32>(std::min<S32>(s.numActiveMenuItems, T_MENU_u8WindowRows()) - 1, 0);
      break;
    case EXPRESS_MENU: s_vRebuildHot(s32User); break;
    case MAIN_MENU: s_vRebuildMain(s32User); break;
    case EXPRESS_SUB_MENU:
    case MAIN_SUB_MENU:
    case MAIN_SUB_MENU_1:
    case MAIN_SUB_MENU_2:
    case MAIN_SUB_MENU_3:
    case INFO_SUB_MENU: {
      // menuLevel counts the open levels, so the sub-menu on screen is in the entry below it. At
      // level 0 no sub-menu is open and the slot test leaves the list empty.
      const S32 slot = s.menuLevel > 0 ? s.activeSubMenu[s.menuLevel - 1] : -1;
      if (slot < 0 || slot >= MENU_NUM_SUB_MENUS) break;
      s_vRebuildList(s.subMenus[slot].pFirstItem, s32User, FALSE);
      // The row highlighted after the rebuild may be a left-right action row, which needs the
      // other cursor registration before the first key arrives.
      T_MENU_vRegisterCursorKeyleftRightAction();
      break;
    }
    case INFO_MENU:
      if (s.activeInfoMenu >= 0 && s.activeInfoMenu < MENU_NUM_INFO_MENUS) {
        s_vRebuildList(s.infoMenus[s.activeInfoMenu].pFirstItem, s32User, TRUE);
      }
      break;
    case FLOATING_MENU:
      if (s.activeFloatingMenu >= 0 && s.activeFloatingMenu < MENU_NUM_FLOATING_MENUS) {
        s_vRebuildList(s.floatingMenus[s.activeFloatingMenu].pFirstItem, s32User, TRUE);
      }
      break;
    case SINGLE_CENTERED_MENU: {
      const SINGLE_CENTERED_MENU_TYPE& m = s.singleCenteredMenus[0];
      s.activeMenuItemIndex = 0;
      s.TopSingleCenteredMenuItem = 0;
      s.bLoopSelections = m.bLoopSelection;
      for (MENU_ITEM* p = m.pFirstItem; p != nullptr; p = p->pNextMenu) {
        if (s_bVisible(p, s32User) && p->bActive) s_vAppend(p);
      }
      T_MENU_vUpdateWindow();
      break;
    }
    default: break;
  }
  // The list ends with NULL when there is room for it. A completely full list has no terminator,
  // so readers must go by numActiveMenuItems.
  if (s.numActiveMenuItems < MENU_MAX_ACTIVE_ITEMS) s.activeMenuList[s.numActiveMenuItems] = nullptr;
}

// ---- Cursor key of left-right action rows.

void T_MENU_vRegisterCursorKeyleftRightAction(void) {
  MENU_STATE& s = S();
  const MENU_ITEM* p = s_pHighlighted();
  if (p == nullptr) return;
  // bReregisterCursorKey tells which of the two cursor registrations is in force, so moving
  // between rows of the same sort does nothing. On a change the old record is removed before the
  // new one is added, which keeps a single cursor record for the closing to remove.
  if (p->control == M_LEFT_RIGHT_ACTION && !s.bReregisterCursorKey) {
    U_KEYBOARD_bUnregisterKeys(M_MENU, KEY_BIT_CURSOR);
    U_KEYBOARD_bRegisterKeys(M_MENU, KEY_BIT_CURSOR, KEY_CHANGE, FALSE, FALSE, CURSOR_4, REGISTER_MENU);
    s.bReregisterCursorKey = TRUE;
  } else if (p->control != M_LEFT_RIGHT_ACTION && s.bReregisterCursorKey) {
    U_KEYBOARD_bUnregisterKeys(M_MENU, KEY_BIT_CURSOR);
    T_MENU_vRegisterCursorKey();
    s.bReregisterCursorKey = FALSE;
  }
}

// ---- Opening menus.

static void s_vForceDisplayStrings(MENU_ITEM* pFirst) {
  for (MENU_ITEM* p = pFirst; p != nullptr; p = p->pNextMenu) T_MENU_vUpdateDisplayStrings(p, TRUE);
}

void T_MENU_vRegisterQuickMenuLeave(void (*pfLeave)(void)) {
  s_pfQuickMenuLeave.store(pfLeave, std::memory_order_release);
}

void T_MENU_vQuickMenuLeft(void) {
  // Loaded once into a local: the pointer that was tested is the one called, even if another task
  // stores NULL in between. The acquire pairs with the release in T_MENU_vRegisterQuickMenuLeave,
  // so whatever the opener wrote before registering is visible to the handler.
  void (*pfLeave)(void) = s_pfQuickMenuLeave.load(std::memory_order_acquire);
  if (pfLeave != nullptr) pfLeave();
}

// Called from other tasks, hence the lock. The kind is set before the rebuild, which selects by
// it, and the layer is registered after the rebuild, when the rows it draws are in place.
void T_MENU_vActivateQuickMenu(void) {
  MenuLock lock;
  MENU_STATE& s = S();
  s.menuLevel = 0;
  s.activeMenuItemIndex = 0;
  s.bShowMenuList = TRUE;
  s.bQuickConfigMenuDisplayed = TRUE;
  T_MENU_vSetActiveMenu(QUICK_SETUP_MENU);
  s.bMenuItemActive = TRUE;
  T_MENU_vUpdateActiveMenuList();
  s_vRegisterLayer(T_MENU_vDrawQuickMenuLayer, QUICK_CONFIGURE_LAYER);
  T_MENU_vRegisterQuickKeys();
  T_MENU_vRegisterCursorKey();
}

// The first hot slot of the view whose pane is the given one or the full window.
static S32 s_s32FindHotMenu(LAYER_ID view, S32 s32Pane) {
  for (S32 i = 0; i < MENU_NUM_HOT_MENUS; ++i) {
    const HOT_MENU& h = S().hotMenus[i];
    // The slot order decides: a full-window menu in an earlier slot is taken before an exact pane
    // match in a later one.
    if (h.view == view && (h.type == s32Pane || h.type == SPLIT_FULL_WINDOW)) return i;
  }
  return -1;
}

void T_MENU_vActivateHotMenu(void) {
  MENU_STATE& s = S();
  s.timer = s_ticksNow();
  const LAYER_ID view = s_s32Fetch(FCID_CVEW, NO_VIEW_PRIORITY);
  const S32 s32Pane = s_s32Fetch(FCID_CVAS, NO_SPLIT_WINDOW);
  s.menuLevel = 0;
  s.bShowMenuList = TRUE;
  const S32 slot = s_s32FindHotMenu(view, s32Pane);
  // The keys are registered before the choice between hot and main menu because both paths need
  // them, and T_MENU_vActivateMainMenu registers none itself.
  T_MENU_vRegisterMenuKeys();
  T_MENU_vRegisterCursorKey();
  if (slot >= 0) {
    s.activeHotMenu = slot;
    s.activeMenuItemIndex = s.hotMenus[slot].lastUsedMenuItem;
    if (s.hotMenus[slot].numMenuItems > 0) {
      T_MENU_vSetActiveMenu(EXPRESS_MENU);
      s.bMenuItemActive = TRUE;
      s.TopMenuItem = 0;
      // An empty list tells s_vRebuildHot to take activeMenuItemIndex, set above from the slot's
      // last used row, as the row to open at.
      s.numActiveMenuItems = 0;
      T_MENU_vUpdateActiveMenuList();
      s_vForceDisplayStrings(s.hotMenus[slot].pFirstItem);
      s_vRegisterLayer(T_MENU_vDrawHotMenuLayer, EXPRESS_MENU_LAYER);
      return;
    }
  }
  // Reached when the view has no hot menu for this pane, or has one without rows.
  T_MENU_vActivateMainMenu();
}

void T_MENU_vActivateMainMenu(void) {
  MENU_STATE& s = S();
  // Read before T_MENU_vSetActiveMenu overwrites it; it shows whether the index still belongs to a
  // hot menu. That index must in turn be saved before s_vToTabBar sets it to 0.
  const ACTIVE_MENU ePrevious = s.activeMenu;
  s.TopMenuItem = 0;
  s.menuLevel = 0;
  T_MENU_vSetActiveMenu(MAIN_MENU);
  s.bActivatingMainMenu = TRUE;
  if (ePrevious == EXPRESS_MENU && s.activeHotMenu >= 0 && s.activeHotMenu < MENU_NUM_HOT_MENUS) {
    s.hotMenus[s.activeHotMenu].lastUsedMenuItem = s.activeMenuItemIndex;
  }
  U_VIEW_bUnRegisterLayer(EXPRESS_MENU_LAYER);
  s_vToTabBar();
  // Has to come before the next line, which indexes the tab table: this call moves activeTab back
  // into range when its tab is not visible to the user.
  s_vUpdateTabs(s_s32Fetch(FCID_CUSR, kUserBasic));
  s_vForceDisplayStrings(s.mainMenuTabs[s.activeTab].pFirstItem);
  T_MENU_vUpdateActiveMenuList();
  s_vRegisterLayer(T_MENU_vDrawMainMenuLayer, MAIN_MENU_LAYER);
}

// The kind one level below a kind.
static ACTIVE_MENU s_eSubKind(ACTIVE_MENU eFrom) {
  switch (eFrom) {
    case EXPRESS_MENU: return EXPRESS_SUB_MENU;
    case MAIN_MENU: return MAIN_SUB_MENU;
    case MAIN_SUB_MENU: return MAIN_SUB_MENU_1;
    case MAIN_SUB_MENU_1: return MAIN_SUB_MENU_2;
    case MAIN_SUB_MENU_2: return MAIN_SUB_MENU_3;
    case INFO_MENU: return INFO_SUB_MENU;
    default: return eFrom;
  }
}

void T_MENU_vActivateSubMenu(S32 subMenuID) {
  MENU_STATE& s = S();
  // Four levels at most: the calling-menu arrays have four entries.
  if (subMenuID < 0 || subMenuID >= MENU_NUM_SUB_MENUS || s.subMenus[subMenuID].numMenuItems == 0 ||
      s.menuLevel >= MENU_MAX_LEVELS) {
    T_MENU_vBadClick();
    return;
  }
  s_vForceDisplayStrings(s.subMenus[subMenuID].pFirstItem);
  const ACTIVE_MENU eFrom = s.activeMenu;
  // Saves window and highlight of the calling menu while activeMenu still names it; after the
  // change T_MENU_rTopItem would return the field of the new menu. From the main menu this fills
  // entry 0, and the level then becomes 1.
  s.MenuItemRange[s.menuLevel] = {s.BottomMenuItem, T_MENU_rTopItem(), s.activeMenuItemIndex};
  s.callingMenu[s.menuLevel] = eFrom;
  ++s.menuLevel;
  if (eFrom == EXPRESS_MENU && s.activeHotMenu >= 0 && s.activeHotMenu < MENU_NUM_HOT_MENUS) {
    s.hotMenus[s.activeHotMenu].lastUsedMenuItem = s.activeMenuItemIndex;
  }
  s.currentSubMenuTopOffset = s.activeMenuItemIndex - T_MENU_rTopItem();
  // Taken before the list is emptied further down; later s_pHighlighted would give NULL and the
  // return could not find its row.
  MENU_ITEM* pCalling = s_pHighlighted();
  T_MENU_vSetActiveMenu(s_eSubKind(eFrom));
  s.activeSubMenu[s.menuLevel - 1] = subMenuID;
  s.subMenuCallingItem[s.menuLevel - 1] = pCalling;
  // The rebuild below reads the entry of the new level. A row left there by an earlier visit would
  // be taken for a return and could move the highlight off row 0.
  if (s.menuLevel < MENU_MAX_LEVELS) s.subMenuCallingItem[s.menuLevel] = nullptr;
  s.activeMenuItemIndex = 0;
  s.TopSubMenuItem = 0;
  s.bMenuItemActive = TRUE;
  // The rebuild starts from row 0 of the sub-menu, not from the calling row.
  s.numActiveMenuItems = 0;
  T_MENU_vUpdateActiveMenuList();
  // Deeper levels draw through the sub-menu layer that the first level registered, so it is
  // registered just when coming from a top-level menu.
  if (eFrom == EXPRESS_MENU || eFrom == MAIN_MENU || eFrom == INFO_MENU) {
    s_vRegisterLayer(T_MENU_vDrawSubMenuLayer, SUB_MENU_LAYER);
  }
}

void T_MENU_vActivateSpecifiedHotMenu(U32 u32View) {
  MENU_STATE& s = S();
  s.timer = s_ticksNow();
  const S32 s32Pane = s_s32Fetch(FCID_CVAS, NO_SPLIT_WINDOW);
  s_vTakeOverOpenMenuKeys();
  for (LAYER_ID layer : {CONFIRM_MENU_LAYER, SUB_MENU_LAYER, MAIN_MENU_LAYER, EXPRESS_MENU_LAYER}) {
    U_VIEW_bUnRegisterLayer(layer);
  }
  s.repeatActive = FALSE;
  s.bConfirmActive = FALSE;
  // Entry 0 would otherwise be taken by the rebuild as a calling row and win over the last used
  // row of the slot.
  for (MENU_ITEM*& p : s.subMenuCallingItem) p = nullptr;
  s.activeMenuItemIndex = 0;
  s.TopMenuItem = 0;
  s.bShowMenuList = TRUE;
  s.menuLevel = 0;
  const S32 slot = s_s32FindHotMenu(static_cast<LAYER_ID>(u32View), s32Pane);
  T_MENU_vRegisterMenuKeys();
  T_MENU_vRegisterCursorKey();
  if (slot < 0) return;
  s.activeHotMenu = slot;
  s.activeMenuItemIndex = s.hotMenus[slot].lastUsedMenuItem;
  if (s.hotMenus[slot].numMenuItems == 0) return;
  T_MENU_vSetActiveMenu(EXPRESS_MENU);
  s.bMenuItemActive = TRUE;
  s.numActiveMenuItems = 0;
  T_MENU_vUpdateActiveMenuList();
  s_vRegisterLayer(T_MENU_vDrawHotMenuLayer, EXPRESS_MENU_LAYER);
}

void T_MENU_vActivateInfoMenu(const MSG_ACTIVATE_INFO_MENU* pMessage) {
  MENU_STATE& s = S();
  // A second request while an info menu is open is ignored, so the highlight and the active rows
  // stay as they are. An unknown name also returns before the keys or the open menu are touched.
  if (s.activeMenu == INFO_MENU) return;
  const S32 slot = T_MENU_s32FindInfoMenu(pMessage->pInfoMenuName);
  if (slot < 0) return;  // not registered: nothing to show
  s_vTakeOverOpenMenuKeys();
  INFO_MENU_TYPE& m = s.infoMenus[slot];
  m.bDisplayAltName = pMessage->bDisplayAltName;
  if (m.bDisplayAltName) {
    std::memcpy(m.aStrAltName, pMessage->aStrAltName, sizeof(m.aStrAltName));
    // The copied name may fill the whole buffer, so the end is forced. Wide text needs a two-byte
    // terminator, hence the second zero below.
    m.aStrAltName[MENU_ALT_NAME_SIZE - 1] = '\0';
    if (U_WSTRING_bIsUnicodeLanguage()) m.aStrAltName[MENU_ALT_NAME_SIZE - 2] = '\0';
  }
  for (MENU_ITEM* p = m.pFirstItem; p != nullptr; p = p->pNextMenu) {
    // Rows are switched off first and then on again if the message lists their title. A NULL or
    // empty list therefore leaves no active row, and the menu opens empty.
    p->bActive = FALSE;
    for (U8 k = 0; pMessage->pActiveMenus != nullptr && k < pMessage->u8numActiveMenus; ++k) {
      if (pMessage->pActiveMenus[k] == p->pMenuTitle) p->bActive = TRUE;
    }
  }
  s.menuLevel = 0;
  T_MENU_vSetActiveMenu(INFO_MENU);
  s.activeInfoMenu = slot;
  s.currentInfoMenuTopOffset = 0;
  s.TopInfoMenuItem = 0;
  s.bMenuItemActive = TRUE;
  s.activeMenuItemIndex = 0;
  s.numActiveMenuItems = 0;
  T_MENU_vUpdateActiveMenuList();
  T_MENU_vRegisterMenuKeys();
  T_MENU_vRegisterCursorKey();
  s_vRegisterLayer(T_MENU_vDrawSubMenuLayer, SUB_MENU_LAYER);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// A pending exit timer goes together with one EXIT key record, so both are removed in one step.
// The NULL pointer afterwards makes a second call do nothing and keeps it from removing a record
// that belongs to another menu.
static void s_vCancelExitTimer() {
  MENU_STATE& s = S();
  if (s.pExitTimer == nullptr) return;
  L_TIMER_Stop(s.pExitTimer);
  L_TIMER_Release(s.pExitTimer);
  s.pExitTimer = nullptr;
  U_KEYBOARD_bUnregisterKeys(M_MENU, KEY_BIT_EXIT);
}

void T_MENU_vActivateFloatingMenu(MENU_TEXT pName) {
  MENU_STATE& s = S();
  if (s.activeMenu == FLOATING_MENU) return;
  s_vCancelExitTimer();
  const S32 slot = T_MENU_s32FindFloatingMenu(pName);
  // Checked before the open menu's keys are taken over: an unknown or empty floating menu leaves
  // the present menu as it was and just asks for a redraw.
  if (slot < 0 || s.floatingMenus[slot].numMenuItems == 0) {
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    return;
  }
  FLOATING_MENU_TYPE& m = s.floatingMenus[slot];
  s_vTakeOverOpenMenuKeys();
  T_MENU_vSetActiveMenu(FLOATING_MENU);
  s.menuLevel = 0;
  s.activeFloatingMenu = slot;
  s.currentFloatingMenuTopOffset = 0;
  s.TopFloatingMenuItem = 0;
  s.TopMenuItem = 0;
  s.activeMenuItemIndex = 0;
  s.bMenuItemActive = TRUE;
  s.numActiveMenuItems = 0;
  T_MENU_vUpdateActiveMenuList();
  // The "Go To" menu without a go-to handler goes to its first row's action.
  const MENU_ITEM* pFirst = m.pFirstItem;
  if (m.pFloatingMenuName == Go_To && m.GoToKeyHandler == nullptr && pFirst != nullptr) {
    // The row's control tells which member of parameters is filled, so the two action kinds are
    // read separately. Any other control leaves the handler NULL. A handler once taken stays in
    // the slot, and later openings skip this step.
    if (pFirst->control == M_ACTION) m.GoToKeyHandler = pFirst->parameters.action.pt2Function;
    if (pFirst->control == M_ACTION_EXT) m.GoToKeyHandler = pFirst->parameters.actionExt.pt2Function;
  }
  T_MENU_vRegisterMenuKeys();
  T_MENU_vRegisterCursorKey();
  s_vRegisterLayer(T_MENU_vDrawSubMenuLayer, SUB_MENU_LAYER);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// Puts a row into the single-centred slot and opens the menu.
static void s_vOpenSingleCentered(MENU_ITEM* pRow, BOOLEAN bDisplayMenu, BOOLEAN bLoop) {
  MENU_STATE& s = S();
  SINGLE_CENTERED_MENU_TYPE& m = s.singleCenteredMenus[0];
  // The old rows are freed before the slot is zeroed, since zeroing loses the pointers to them.
  T_MENU_vFreeList(&m.pFirstItem, &m.pLastItem);
  m = {};
  T_MENU_vUpdateDisplayStrings(pRow, TRUE);
  // The rebuild of a single-centred menu shows active rows only, so the row must be switched on
  // here. Its link is cut as well, because a copied row could still lead into the list it came
  // from.
  pRow->bActive = TRUE;
  pRow->pNextMenu = nullptr;
  m.pFirstItem = m.pLastItem = pRow;
  m.numMenuItems = 1;
  m.pSingleCenteredMenuName = pRow->pMenuTitle;
  m.bLoopSelection = bLoop;
  s.currentTopOffset = 0;
  s.menuLevel = 0;
  T_MENU_vSetActiveMenu(SINGLE_CENTERED_MENU);
  s.TopSingleCenteredMenuItem = 0;
  s.TopMenuItem = 0;
  s.bMenuItemActive = TRUE;
  s.activeMenuItemIndex = 0;
  s.activeSingleCenteredMenu = 0;
  T_MENU_vUpdateActiveMenuList();
  if (bDisplayMenu) {
    s_vRegisterLayer(T_MENU_vDrawSubMenuLayer, SUB_MENU_LAYER);
  } else {
    T_MENU_vUpdateDisplayStrings(s_pHighlighted(), FALSE);
  }
}

void T_MENU_vRegisterSingleCenteredItem(const MSG_ADD_SINGLE_CENTERED_MENU_ITEM* pMessage) {
  // Zero-filled because the message carries fewer fields than a menu request. When no row can be
  // built, the menu on screen and the old single-centred row stay untouched.
  MSG_ADD_MENU_ITEM request{};
  request.pTabName = pMessage->pTabName;
  request.view = pMessage->view;
  request.splitType = pMessage->splitType;
  request.pMenuIcon = pMessage->pMenuIcon;
  request.descriptor = pMessage->descriptor;
  MENU_ITEM* pRow = T_MENU_pMenuItemInitEntry(&request);
  if (pRow != nullptr) s_vOpenSingleCentered(pRow, pMessage->bDisplayMenu, pMessage->bLoopSelection);
}

static const MENU_ITEM* s_pFindRow(const MENU_ITEM* pFirst, MENU_TEXT pTitle) {
  for (const MENU_ITEM* p = pFirst; p != nullptr; p = p->pNextMenu) {
    if (p->pMenuTitle == pTitle) return p;
  }
  return nullptr;
}

void T_MENU_vActivateSingleCenteredMenu(const MSG_ACTIVATE_SINGLE_CENTERED_MENU* pMessage) {
  MENU_STATE& s = S();
  if (s.activeMenu == SINGLE_CENTERED_MENU) return;
  const MENU_TEXT pTitle = pMessage->pSingleCenteredMenuName;
  const MENU_ITEM* pFound = nullptr;
  if (pMessage->pMenuLocation != nullptr) {
    for (const MENU_TAB& t : s.mainMenuTabs) {
      if (t.pTabTitle == pMessage->pMenuLocation && t.numMenuItems > 0) {
        pFound = s_pFindRow(t.pFirstItem, pTitle);
        // The first tab with this title that has rows ends the tab search even if the row is not
        // in it; the sub-menus of the same name are tried next.
        break;
      }
    }
  } else {
    for (const HOT_MENU& h : s.hotMenus) {
      // Without a location, each hot menu of the view is searched in slot order, whatever its
      // pane, until one holds the row.
      if (pFound == nullptr && h.view == pMessage->eCurrentView && h.numMenuItems > 0) {
        pFound = s_pFindRow(h.pFirstItem, pTitle);
      }
    }
  }
  for (S32 i = 0; pFound == nullptr && i <= s.SubMenuIndex; ++i) {
    const SUB_MENU& m = s.subMenus[i];
    if (m.menuRegistered && m.pSubMenuName == pMessage->pMenuLocation) pFound = s_pFindRow(m.pFirstItem, pTitle);
  }
  if (pFound == nullptr) {
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    return;
  }
  // A copy is opened, not the row found: the single-centred slot frees its rows, and the original
  // must stay linked in its own menu.
  s_vOpenSingleCentered(T_MENU_pCopyItem(pFound), pMessage->bDisplayMenu, pMessage->bLoopSelection);
}

// Moves an open hot menu to the slot of the current view and pane. The pane must match exactly
// here; without a match the present slot stays and its first row is asked for.
void T_MENU_vRetargetHotMenu(void) {
  MENU_STATE& s = S();
  if (s.activeMenu != EXPRESS_MENU) return;
  s.activeMenuItemIndex = 0;
  s.TopMenuItem = 0;
  s.bShowMenuList = TRUE;
  const LAYER_ID view = s_s32Fetch(FCID_CVEW, NO_VIEW_PRIORITY);
  const S32 s32Pane = s_s32Fetch(FCID_CVAS, NO_SPLIT_WINDOW);
  for (S32 i = 0; i < MENU_NUM_HOT_MENUS; ++i) {
    if (s.hotMenus[i].view == view && s.hotMenus[i].type == s32Pane) {
      s.activeHotMenu = i;
      s.activeMenuItemIndex = s.hotMenus[i].lastUsedMenuItem;
      break;
    }
  }
  s.bMenuItemActive = TRUE;
  s.numActiveMenuItems = 0;  // the remembered row is the slot's, not the old list's
  T_MENU_vUpdateActiveMenuList();
}

// ---- Moving the highlight.

// Window after a move: rows top..top+max-1, never above the last row nor below row 0.
static void s_vWindowAfterMove(U8 u8Max) {
  MENU_STATE& s = S();
  S32& top = T_MENU_rTopItem();
  const S32 n = s.numActiveMenuItems;
  s.BottomMenuItem = top + std::min<S32>(n, u8Max) - 1;
  if (top + u8Max - 1 >= n) {
    top = std::max<S32>(n - u8Max, 0);
    s.BottomMenuItem = n - 1;
  }
}

BOOLEAN T_MENU_bMoveUpMenuList(U8 u8MaxMenuItems) {
  MENU_STATE& s = S();
  S32& top = T_MENU_rTopItem();
  if (s.activeMenuItemIndex <= 0) {
    // In the main menu the step up from the first row leads to the tab bar and counts as a move.
    // In other menus nothing lies above, so the result is FALSE.
    if (s.activeMenu == MAIN_MENU) {
      s_vToTabBar();
      T_MENU_vUpdateWindow();
      return TRUE;
    }
    if (s.numActiveMenuItems > 0) s.pActiveItemTitle = s.activeMenuList[0]->pMenuTitle;
    return FALSE;
  }
  // The window scrolls only if the highlight is on its top row: index 4 with top 4 gives 3 and 3,
  // while index 5 with top 4 gives index 4 and leaves top alone.
  if (s.activeMenuItemIndex == top) --top;
  --s.activeMenuItemIndex;
  // The title is recorded with each move because s_vRebuildMain finds the row by it again after
  // the list has changed.
  s.pActiveItemTitle = s.activeMenuList[s.activeMenuItemIndex]->pMenuTitle;
  s_vWindowAfterMove(u8MaxMenuItems);
  T_MENU_vRegisterCursorKeyleftRightAction();
  return TRUE;
}

BOOLEAN T_MENU_bMoveDownMenuList(U8 u8MaxMenuItems) {
  MENU_STATE& s = S();
  S32& top = T_MENU_rTopItem();
  const S32 n = s.numActiveMenuItems;
  if (n == 0) return FALSE;
  if (s.activeMenuItemIndex >= n - 1) {
    s.pActiveItemTitle = s.activeMenuList[n - 1]->pMenuTitle;
    return FALSE;
  }
  // With 10 rows, a maximum of 4 and the highlight on bottom row 3, top goes from 0 to 1 and the
  // index to 4; s_vWindowAfterMove then sets the bottom to 4. This relies on BottomMenuItem being
  // current from the last rebuild or move.
  if (s.activeMenuItemIndex >= s.BottomMenuItem) ++top;
  ++s.activeMenuItemIndex;
  s.pActiveItemTitle = s.activeMenuList[s.activeMenuItemIndex]->pMenuTitle;
  s_vWindowAfterMove(u8MaxMenuItems);
  T_MENU_vRegisterCursorKeyleftRightAction();
  return TRUE;
}

void T_MENU_vSetSubMenuFocus(MENU_TEXT pTitle) {
  MenuLock lock;
  MENU_STATE& s = S();
  if (pTitle == nullptr) return;
  for (S32 i = 0; i < s.numActiveMenuItems; ++i) {
    // Titles are compared by address among the rows now shown. A title that is hidden or belongs
    // to another menu leaves the highlight where it is.
    if (s.activeMenuList[i]->pMenuTitle == pTitle) {
      s.activeMenuItemIndex = i;
      T_MENU_vUpdateWindow();
      return;
    }
  }
}

void T_MENU_vSetJumpReady(BOOLEAN bReady) {
  MenuLock lock;
  S().bJumpIntoSubMenuReady = bReady;
}

void T_MENU_vJumpIntoSubMenu(MENU_TEXT pTitle, BOOLEAN bKeyRegister) {
  MenuLock lock;
  MENU_STATE& s = S();
  if (!s.bJumpIntoSubMenuReady) return;
  // The main menu is opened first so that the sub-menu is entered from level 0 with MAIN_MENU as
  // its calling menu, which also makes T_MENU_vActivateSubMenu register the layer.
  T_MENU_vActivateMainMenu();
  s.bMenuItemActive = TRUE;
  T_MENU_vUpdateActiveMenuList();
  S32 slot = -1;
  // Searched from the last slot down, so of two registered sub-menus with the same name the one in
  // the higher slot is opened.
  for (S32 i = s.SubMenuIndex; i >= 0 && slot < 0; --i) {
    if (s.subMenus[i].menuRegistered && s.subMenus[i].pSubMenuName == pTitle) slot = i;
  }
  if (slot < 0) return;  // stays armed
  T_MENU_vActivateSubMenu(slot);
  // Neither opening above registers keys, so a caller without key records of its own asks for them
  // here.
  if (bKeyRegister) {
    T_MENU_vRegisterQuickKeys();
    T_MENU_vRegisterCursorKey();
  }
  s.bJumpIntoSubMenuReady = FALSE;
}

void T_MENU_vActiveSubMenuByMenuName(MENU_TEXT) {}
void T_MENU_tmpFileLogMe(const char*) {}

// ---- Queries.

U32 T_MENU_u32GetHotMenuView(void) {
  MenuLock lock;
  const S32 slot = S().activeHotMenu;
  return slot >= 0 && slot < MENU_NUM_HOT_MENUS ? static_cast<U32>(S().hotMenus[slot].view) : 0;
}

S32 T_MENU_s32GetMenuIndex(void) {
  MenuLock lock;
  return S().activeMenuItemIndex - S().TopMenuItem;
}

U32 T_MENU_u32GetMinMenuWidth(void) {
  MenuLock lock;
  return S().minMenuWidth + 1;
}

MENU_ACTION* T_MENU_pGetFloatingMenuGoToKeyHandler(void) {
  MenuLock lock;
  const S32 slot = S().activeFloatingMenu;
  return slot >= 0 && slot < MENU_NUM_FLOATING_MENUS ? S().floatingMenus[slot].GoToKeyHandler : nullptr;
}

MENU_TEXT T_MENU_aGetActiveMenuTitle(void) {
  MenuLock lock;
  MENU_STATE& s = S();
  switch (s.activeMenu) {
    case MAIN_MENU: return s.mainMenuTabs[s.activeTab].pTabTitle;
    case INFO_MENU: {
      const INFO_MENU_TYPE& m = s.infoMenus[s.activeInfoMenu];
      // An alternative name is plain text in the slot and not a title with one text per language,
      // so it cannot be returned as MENU_TEXT; NULL stands for it.
      return m.bDisplayAltName ? nullptr : m.pInfoMenuName;
    }
    case FLOATING_MENU: {
      const FLOATING_MENU_TYPE& m = s.floatingMenus[s.activeFloatingMenu];
      return m.bDisplayAltName ? nullptr : m.pFloatingMenuName;
    }
    case SINGLE_CENTERED_MENU: return s.singleCenteredMenus[0].pSingleCenteredMenuName;
    case EXPRESS_SUB_MENU:
    case MAIN_SUB_MENU:
    case MAIN_SUB_MENU_1:
    case MAIN_SUB_MENU_2:
    case MAIN_SUB_MENU_3:
    case INFO_SUB_MENU:
      return s.menuLevel > 0 ? s.subMenus[s.activeSubMenu[s.menuLevel - 1]].pSubMenuName : nullptr;
    default: return nullptr;
  }
}

// Two results share one return value: a selection box with icons returns its index, while other
// rows put their text into pSelection and return 0xFFFFFFFF. The same value also means that the
// title is not the highlighted row of an open single-centred menu, and then pSelection is left
// unwritten.
U32 T_MENU_u32GetSelection(MENU_TEXT pTitle, char* pSelection) {
  MenuLock lock;
  MENU_STATE& s = S();
  MENU_ITEM* p = s.activeMenu == SINGLE_CENTERED_MENU ? s_pHighlighted() : nullptr;
  if (p == nullptr || p->pMenuTitle != pTitle) return 0xFFFFFFFFu;
  if (p->control == M_SELECTION_BOX && p->parameters.selectionBox.pSelectionIcons != nullptr) {
    return p->parameters.selectionBox.CurSelection;
  }
  T_MENU_vUpdateDisplayStrings(p, TRUE);
  // The whole value_string is copied whatever the text length, so the caller's buffer must be at
  // least that large.
  if (pSelection != nullptr) std::memcpy(pSelection, p->value_string, sizeof(p->value_string));
  return 0xFFFFFFFFu;
}
