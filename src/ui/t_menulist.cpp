// Menu lists of the menu task (task 15): every registered row lives in exactly one list of
// the fixed tables, kept in priority order; this module builds rows from requests, places,
// replaces and removes them, and keeps the tab, hot, sub, info, floating and single-centred
// menu slots. All of it runs on the menu task with RES_MENU held.
#include "ui/t_menulist.h"

#include <cstring>

#include "tasklayer/h_memory.h"
#include "ui/t_menunav.h"
#include "ui/t_menurows.h"

// A request to add a row picks its target list by name, is turned into a heap-allocated MENU_ITEM,
// and goes through one shared insert that either links it or folds it into a row of the same
// title. The list that takes a row owns it. Names and titles are compared as pointers, not as
// text, so registering, addressing and removing must use the same MENU_TEXT object. Tabs, info
// menus and floating menus must be registered before their rows arrive; a sub-menu comes into
// being when a row naming it is built, and a view's hot menu on demand. Rebuilds of the shown rows
// follow changes that could leave them out of date.
static MENU_STATE& S() { return *T_MENU_pState(); }

// The zeroed memory matters: the builder copies only the fields its control uses and relies on the
// rest, the link included, being null or zero.
static MENU_ITEM* s_pNewItem() { return static_cast<MENU_ITEM*>(H_MEMORY_pvCalloc(1, sizeof(MENU_ITEM))); }

// Frees the rows and nulls both ends, but knows nothing of the row count beside them; callers
// clear the whole slot afterwards to bring the count back to zero.
void T_MENU_vFreeList(MENU_ITEM** pHead, MENU_ITEM** pTail) {
  for (MENU_ITEM* p = *pHead; p != nullptr;) {
    // The link has to be read before the row holding it is freed.
    MENU_ITEM* pNext = p->pNextMenu;
    H_MEMORY_vFree(p);
    p = pNext;
  }
  *pHead = nullptr;
  *pTail = nullptr;
}

// Empties every table. The rows are freed before each slot is overwritten, because the slot holds
// the only list head through which they can be reached.
void T_MENU_vInitLists(void) {
  MENU_STATE& s = S();
  for (MENU_TAB& t : s.mainMenuTabs) T_MENU_vFreeList(&t.pFirstItem, &t.pLastItem), t = {};
  for (HOT_MENU& h : s.hotMenus) T_MENU_vFreeList(&h.pFirstItem, &h.pLastItem), h = {};
  for (SUB_MENU& m : s.subMenus) T_MENU_vFreeList(&m.pFirstItem, &m.pLastItem), m = {};
  for (INFO_MENU_TYPE& m : s.infoMenus) T_MENU_vFreeList(&m.pFirstItem, &m.pLastItem), m = {};
  for (FLOATING_MENU_TYPE& m : s.floatingMenus) T_MENU_vFreeList(&m.pFirstItem, &m.pLastItem), m = {};
  for (SINGLE_CENTERED_MENU_TYPE& m : s.singleCenteredMenus) T_MENU_vFreeList(&m.pFirstItem, &m.pLastItem), m = {};
  T_MENU_vFreeList(&s.quickMenu.pFirstItem, &s.quickMenu.pLastItem);
  s.quickMenu = {};
  T_MENU_vFreeList(&s.savedHotMenuItems.pFirstItem, &s.savedHotMenuItems.pLastItem);
  s.savedHotMenuItems = {};
  s.lastTabIndex = 0;
  // With -1 the sub-menu and info lookups make no pass at all. A lastTabIndex of 0 still lets slot
  // 0 be examined, but its cleared title matches no name.
  s.SubMenuIndex = -1;
  s.InfoMenuIndex = -1;
}

// Makes a shallow copy: title, icon and parameter pointers are shared with the original, while the
// MENU_ITEM itself belongs to whoever receives it.
MENU_ITEM* T_MENU_pCopyItem(const MENU_ITEM* pItem) {
  MENU_ITEM* pCopy = s_pNewItem();
  std::memcpy(pCopy, pItem, sizeof(MENU_ITEM));
  // The copied link would otherwise lead into the source list.
  pCopy->pNextMenu = nullptr;
  return pCopy;
}

// ---- Lookups.

S32 T_MENU_s32FindTab(MENU_TEXT pName) {
  MENU_STATE& s = S();
  // Unregistered slots have a null title, so a null name would match one of them.
  if (pName == nullptr) return -1;
  // lastTabIndex is the highest slot used so far, not a count; slots below it may be empty.
  for (S32 i = 0; i <= s.lastTabIndex && i < NUM_TAB_PRIORITIES; ++i) {
    if (s.mainMenuTabs[i].pTabTitle == pName) return i;
  }
  return -1;
}

S32 T_MENU_s32FindSubMenu(MENU_TEXT pName) {
  MENU_STATE& s = S();
  if (pName == nullptr) return -1;
  for (S32 i = 0; i <= s.SubMenuIndex; ++i) {
    if (s.subMenus[i].menuRegistered && s.subMenus[i].pSubMenuName == pName) return i;
  }
  return -1;
}

S32 T_MENU_s32FindInfoMenu(MENU_TEXT pName) {
  MENU_STATE& s = S();
  if (pName == nullptr) return -1;
  for (S32 i = 0; i <= s.InfoMenuIndex && i < MENU_NUM_INFO_MENUS; ++i) {
    if (s.infoMenus[i].pInfoMenuName == pName) return i;
  }
  return -1;
}

// Floating slots have no highest-used index, so the whole table is searched. Null is refused
// because it marks a free slot.
S32 T_MENU_s32FindFloatingMenu(MENU_TEXT pName) {
  if (pName == nullptr) return -1;
  for (S32 i = 0; i < MENU_NUM_FLOATING_MENUS; ++i) {
    if (S().floatingMenus[i].pFloatingMenuName == pName) return i;
  }
  return -1;
}

// Picks the first active tab from SETUP_TAB_PRIORITY upwards. When there is none the result is 0,
// whether or not tab 0 is active, so callers always get a valid index.
S32 T_MENU_s32FallbackTab(void) {
  MENU_STATE& s = S();
  for (S32 i = SETUP_TAB_PRIORITY; i <= s.lastTabIndex && i < NUM_TAB_PRIORITIES; ++i) {
    if (s.mainMenuTabs[i].bTabActive) return i;
  }
  return 0;
}

// Gives the storage format used for a row's value. The four kinds listed are handled as unsigned
// 32-bit without asking the database, and a type outside the enumeration falls back to the same
// format, so it never reaches the database lookup.
DATA_FORMAT T_MENU_eDataFormat(DATA_TYPE DataType) {
  switch (DataType) {
    case D_POSITION:
    case D_WAYPOINT:
    case D_UNSIGNED32:
    case D_FIXED_POINT:
      return DF_UNSIGNED32;
    default:
      if (DataType < D_UNKNOWN || DataType >= NUMBER_OF_DATA_TYPES) return DF_UNSIGNED32;
      return H_DATABASE_DataType(DataType);
  }
}

// ---- Building a row.

// Claims a slot for each sub-menu the row names; the slot of the first, or -1 when the
// table is full under other names.
static S32 s_s32ClaimSubMenus(const M_SUB_MENU_PARAMETERS& p) {
  MENU_STATE& s = S();
  S32 s32First = -1;
  // Each name takes the slot already registered under it, or else the first free one. With slot 0
  // held by A, the names B, A give slots 1 and 0, and the result is 1, the slot of B. A row with
  // no choices leaves the result at -1.
  for (U32 k = 0; k < p.numberChoices; ++k) {
    const MENU_TEXT pName = p.pSubMenuNames != nullptr ? p.pSubMenuNames[k] : nullptr;
    S32 s32Slot = -1;
    for (S32 i = 0; i < MENU_NUM_SUB_MENUS; ++i) {
      SUB_MENU& m = s.subMenus[i];
      if (m.menuRegistered && m.pSubMenuName == pName) {
        s32Slot = i;
        break;
      }
      if (!m.menuRegistered) {
        m = {};
        m.menuRegistered = TRUE;
        m.pSubMenuName = pName;
        m.pHelperIcon = p.pSubMenuIcons != nullptr ? p.pSubMenuIcons[k] : nullptr;
        // T_MENU_s32FindSubMenu searches only up to this index, so a newly claimed slot beyond it
        // would not be found without the update.
        if (i > s.SubMenuIndex) s.SubMenuIndex = i;
        s32Slot = i;
        break;
      }
    }
    if (s32Slot < 0) return -1;
    if (k == 0) s32First = s32Slot;
  }
  return s32First;
}

// Fetches the row's item into value and takes its kind when valid.
static void s_vFetchNumeric(MENU_ITEM* p, FOURCHARID fcid) {
  DB_ATTRIBUTES attributes{};
  BOOLEAN bValid = FALSE;
  // When the fetch fails or the value is not valid, DataType and dataFormat stay zero from the
  // allocation and the row is built all the same.
  if (H_DATABASE_bFetch(fcid, &p->value, &bValid, &attributes) && bValid) {
    p->DataType = attributes.DataType;
    p->dataFormat = T_MENU_eDataFormat(attributes.DataType);
  }
}

// Builds an unlinked row that the caller must insert or free. Titles, icons, limits and lists are
// kept as pointers into the caller's data, which must therefore outlive the row. Returns null when
// the sub-menu slots cannot be claimed. Building a sub-menu row also registers its sub-menus,
// before the row is in a list.
MENU_ITEM* T_MENU_pMenuItemInitEntry(const MSG_ADD_MENU_ITEM* pMessage) {
  const MENU_DESCRIPTOR& d = pMessage->descriptor;
  const CONTROL_PARAMETERS& in = d.parameters;
  MENU_ITEM* p = s_pNewItem();
  p->pMenuTitle = d.pMenuName;
  p->activeLevel = d.menuUserLevel;
  p->control = d.control;
  p->priority = d.menuPriority;
  p->pMenuIcon = pMessage->pMenuIcon;
  CONTROL_PARAMETERS& out = p->parameters;
  switch (d.control) {
    case M_SLIDER:
    case M_SLIDER_IMMEDIATE:
    case M_SLIDER_VARIABLE_STEP:
      out.slider.FourCharId = in.slider.FourCharId;
      out.slider.pLimits = in.slider.pLimits;
      out.slider.valueStrSuffix = in.slider.valueStrSuffix;
      out.slider.pCtrlTextLeft = in.slider.pCtrlTextLeft;
      out.slider.pCtrlTextRight = in.slider.pCtrlTextRight;
      out.slider.pSelectorIcon = in.slider.pSelectorIcon;
      // Only the variable-step slider carries step levels; for the other two sliders pLevels is
      // not taken from the request.
      if (d.control == M_SLIDER_VARIABLE_STEP) out.slider.pLevels = in.slider.pLevels;
      s_vFetchNumeric(p, in.slider.FourCharId);
      break;
    case M_PROGRESS_BAR:
      out.progressBar.FourCharId = in.progressBar.FourCharId;
      out.progressBar.pLimits = in.progressBar.pLimits;
      out.progressBar.valueStrSuffix = in.progressBar.valueStrSuffix;
      out.progressBar.pCtrlTextLeft = in.progressBar.pCtrlTextLeft;
      out.progressBar.pCtrlTextRight = in.progressBar.pCtrlTextRight;
      s_vFetchNumeric(p, in.progressBar.FourCharId);
      break;
    case M_NUMERIC_ENTRY:
      out.numericEntry.FourCharId = in.numericEntry.FourCharId;
      out.numericEntry.pLimits = in.numericEntry.pLimits;
      out.numericEntry.valueStrSuffix = in.numericEntry.valueStrSuffix;
      out.numericEntry.pCtrlTextLeft = in.numericEntry.pCtrlTextLeft;
      out.numericEntry.pCtrlTextRight = in.numericEntry.pCtrlTextRight;
      s_vFetchNumeric(p, in.numericEntry.FourCharId);
      break;
    case M_SELECTION_BOX:
      out.selectionBox.FourCharId = in.selectionBox.FourCharId;
      out.selectionBox.pSelectionList = in.selectionBox.pSelectionList;
      out.selectionBox.pSelectionIcons = in.selectionBox.pSelectionIcons;
      out.selectionBox.pSelectionValueArray = in.selectionBox.pSelectionValueArray;
      out.selectionBox.numberSelections = in.selectionBox.numberSelections;
      // Run-time state starts fresh instead of being copied from the request, as with bIsActive of
      // the list and sub-menu rows.
      out.selectionBox.CurSelection = 0;
      break;
    case M_ACTION:
    case M_ACTION_HOT:
      out.action.pt2Function = in.action.pt2Function;
      out.action.confirm = in.action.confirm;
      out.action.pSelectorIcon = in.action.pSelectorIcon;
      break;
    case M_ACTION_EXT:
      out.actionExt.pt2Function = in.actionExt.pt2Function;
      out.actionExt.confirm = in.actionExt.confirm;
      out.actionExt.bDispIconAlways = in.actionExt.bDispIconAlways;
      out.actionExt.bDispIconOnly = in.actionExt.bDispIconOnly;
      out.actionExt.pMenuActiveIcon = in.actionExt.pMenuActiveIcon;
      break;
    case M_ACTION_LIST:
    case M_ACTION_LIST_SHRUNKEN:
      out.actionList.pActionListChoices = in.actionList.pActionListChoices;
      out.actionList.numberChoices = in.actionList.numberChoices;
      out.actionList.pt2Function = in.actionList.pt2Function;
      if (d.control == M_ACTION_LIST) out.actionList.pSelectorIcon = in.actionList.pSelectorIcon;
      out.actionList.FourCharId = in.actionList.FourCharId;
      out.actionList.bConfirm = in.actionList.bConfirm;
      out.actionList.bIsActive = FALSE;
      break;
    case M_CHECK_LIST:
    case M_CHECK_BOX:
      out.checkList = in.checkList;
      break;
    case M_SUB_MENU:
    case M_SUB_MENU_HOT: {
      out.subMenu.pSubMenuChoices = in.subMenu.pSubMenuChoices;
      out.subMenu.pSubMenuNames = in.subMenu.pSubMenuNames;
      out.subMenu.pSubMenuIcons = in.subMenu.pSubMenuIcons;
      out.subMenu.numberChoices = in.subMenu.numberChoices;
      out.subMenu.pt2Function = in.subMenu.pt2Function;
      out.subMenu.bIsActive = FALSE;
      const S32 s32Slot = s_s32ClaimSubMenus(in.subMenu);
      if (s32Slot < 0) {
        // No list owns the row yet, so it has to be freed here.
        H_MEMORY_vFree(p);
        return nullptr;
      }
      // Holds the slot of the first choice only; the slots of further choices need not follow it,
      // since each may have been registered earlier.
      out.subMenu.subMenuID = s32Slot;
      break;
    }
    case M_LEFT_RIGHT_ACTION:
      out.leftRightAction.left.pText = in.leftRightAction.left.pText;
      out.leftRightAction.left.fnSelected = in.leftRightAction.left.fnSelected;
      out.leftRightAction.left.fnRelease = in.leftRightAction.left.fnRelease;
      out.leftRightAction.right.pText = in.leftRightAction.right.pText;
      out.leftRightAction.right.fnSelected = in.leftRightAction.right.fnSelected;
      out.leftRightAction.right.fnRelease = in.leftRightAction.right.fnRelease;
      break;
    default:
      break;
  }
  return p;
}

// ---- Inserting and removing.

BOOLEAN T_MENU_bInsertItem(MENU_ITEM** pHead, MENU_ITEM** pTail, MENU_ITEM* pNew) {
  // Takes over pNew in every case. A row with the same title is overwritten in place, so pointers
  // to it stay valid, and it keeps its position even if its priority changed. The result is then
  // FALSE and pNew is already freed, so the caller must neither count nor touch it.
  for (MENU_ITEM* p = *pHead; p != nullptr; p = p->pNextMenu) {
    if (p->pMenuTitle == pNew->pMenuTitle) {
      MENU_ITEM* pLink = p->pNextMenu;
      std::memcpy(p, pNew, sizeof(MENU_ITEM));
      // The copy brought in the new row's link; putting the old one back keeps the rest of the
      // list attached.
      p->pNextMenu = pLink;
      H_MEMORY_vFree(pNew);
      T_MENU_vUpdateDisplayStrings(p, FALSE);
      return FALSE;
    }
  }
  pNew->pNextMenu = nullptr;
  if (*pHead == nullptr) {
    *pHead = *pTail = pNew;
    return TRUE;
  }
  // Rows without a priority collect at the end in order of arrival.
  if (pNew->priority == NO_PRIORITY) {
    (*pTail)->pNextMenu = pNew;
    *pTail = pNew;
    return TRUE;
  }
  // A head without a priority means that no row has one, so a row with a priority goes in front of
  // them all.
  if (pNew->priority < (*pHead)->priority || (*pHead)->priority == NO_PRIORITY) {
    pNew->pNextMenu = *pHead;
    *pHead = pNew;
    return TRUE;
  }
  // The head is never passed over: a row equal to the head goes after it, a row equal to a
  // later row before that row.
  MENU_ITEM* pPrev = *pHead;
  // Stops before the first row that is not smaller or has no priority. In 10, 20, 30 a new 25
  // passes 20, stops at 30 and is linked between them; in 10, 20, 20 a new 20 lands right after
  // the 10.
  while (pPrev->pNextMenu != nullptr && pPrev->pNextMenu->priority != NO_PRIORITY &&
         pPrev->pNextMenu->priority < pNew->priority) {
    pPrev = pPrev->pNextMenu;
  }
  pNew->pNextMenu = pPrev->pNextMenu;
  pPrev->pNextMenu = pNew;
  if (pNew->pNextMenu == nullptr) *pTail = pNew;
  return TRUE;
}

// Forgets a freed row wherever the navigation state remembers it.
static void s_vForget(const MENU_ITEM* pGone) {
  for (MENU_ITEM*& p : S().subMenuCallingItem) {
    if (p == pGone) p = nullptr;
  }
}

// Removes the first row with the title; one match is enough because T_MENU_bInsertItem never lets
// a title appear twice in a list.
BOOLEAN T_MENU_bDeleteItem(MENU_ITEM** pHead, MENU_ITEM** pTail, MENU_TEXT pTitle) {
  MENU_ITEM* pPrev = nullptr;
  for (MENU_ITEM* p = *pHead; p != nullptr; pPrev = p, p = p->pNextMenu) {
    if (p->pMenuTitle != pTitle) continue;
    if (pPrev == nullptr) {
      *pHead = p->pNextMenu;
    } else {
      pPrev->pNextMenu = p->pNextMenu;
    }
    // For the only row pPrev is null, so head and tail become null together, as the insert expects
    // of an empty list.
    if (*pTail == p) *pTail = pPrev;
    // Has to come before the free, so that no remembered calling row points at released memory.
    s_vForget(p);
    H_MEMORY_vFree(p);
    return TRUE;
  }
  return FALSE;
}

// Inserts a built row (NULL: nothing) into a list; counts it and rebuilds the shown rows when
// it is new.
template <class LIST>
static void s_vInsertCounted(LIST& list, MENU_ITEM* pItem, BOOLEAN bRebuild = TRUE) {
  // The builder returns null when a sub-menu row finds no slots, so callers can pass its result
  // straight in.
  if (pItem == nullptr) return;
  // A replaced row changes neither the count nor the set of rows, so the count and the rebuild are
  // skipped.
  if (T_MENU_bInsertItem(&list.pFirstItem, &list.pLastItem, pItem)) {
    ++list.numMenuItems;
    if (bRebuild) T_MENU_vUpdateActiveMenuList();
  }
}

template <class LIST>
static void s_vDeleteCounted(LIST& list, MENU_TEXT pTitle) {
  if (T_MENU_bDeleteItem(&list.pFirstItem, &list.pLastItem, pTitle)) {
    --list.numMenuItems;
    // The shown list points at the rows themselves, so it is rebuilt as soon as one has been
    // freed.
    T_MENU_vUpdateActiveMenuList();
  }
}

// ---- Placing rows.

static void s_vRegisterHotRow(const MSG_ADD_MENU_ITEM* pMessage) {
  MENU_STATE& s = S();
  const LAYER_ID view = pMessage->view;
  if (view != USED_BY_ALL) {
    BOOLEAN bExists = FALSE;
    for (const HOT_MENU& h : s.hotMenus) bExists = bExists || h.view == view;
    // Creates the view's hot menu first, so that the loop below finds a slot to put the row in.
    // USED_BY_ALL names no single view and creates none.
    if (!bExists) T_MENU_vRegisterHotMenu(view, pMessage->splitType);
  }
  for (HOT_MENU& h : s.hotMenus) {
    if (!(h.view == view || (view == USED_BY_ALL && h.view != USED_BY_NONE))) continue;
    // A row can be linked into one list only, so each matching hot menu gets its own.
    MENU_ITEM* pItem = T_MENU_pMenuItemInitEntry(pMessage);
    // Keeps a template for hot menus registered later. This runs once per hot menu in use; from
    // the second pass on, the title is found and the saved row is replaced, so the saved list
    // holds it once.
    if (view == USED_BY_ALL) s_vInsertCounted(s.savedHotMenuItems, T_MENU_pMenuItemInitEntry(pMessage), FALSE);
    if (view == USED_BY_ALL || h.type == pMessage->splitType) {
      s_vInsertCounted(h, pItem);
    } else if (pItem != nullptr) {
      // The view matches but the split type does not, so no list takes the row.
      H_MEMORY_vFree(pItem);
    }
  }
}

// The first name that is set decides the target: tab, then sub-menu, then info menu. Without a
// name, the split type chooses between the quick menu and the hot menus. A row for an unregistered
// tab, sub-menu or info menu is ignored, so its target must come first.
void T_MENU_vRegisterItem(const MSG_ADD_MENU_ITEM* pMessage) {
  MENU_STATE& s = S();
  if (pMessage->pTabName != nullptr) {
    const S32 i = T_MENU_s32FindTab(pMessage->pTabName);
    if (i >= 0) s_vInsertCounted(s.mainMenuTabs[i], T_MENU_pMenuItemInitEntry(pMessage));
  } else if (pMessage->pSubMenuName != nullptr) {
    const S32 i = T_MENU_s32FindSubMenu(pMessage->pSubMenuName);
    if (i >= 0) s_vInsertCounted(s.subMenus[i], T_MENU_pMenuItemInitEntry(pMessage));
  } else if (pMessage->pInfoMenuName != nullptr) {
    const S32 i = T_MENU_s32FindInfoMenu(pMessage->pInfoMenuName);
    if (i >= 0) s_vInsertCounted(s.infoMenus[i], T_MENU_pMenuItemInitEntry(pMessage));
  } else if (pMessage->splitType == SPLIT_QUICK_WINDOW) {
    s_vInsertCounted(s.quickMenu, T_MENU_pMenuItemInitEntry(pMessage), FALSE);
  } else {
    s_vRegisterHotRow(pMessage);
  }
}

void T_MENU_vUnregisterItem(const MSG_REMOVE_MENU* pMessage) {
  MENU_STATE& s = S();
  if (pMessage->pTabName != nullptr) {
    const S32 i = T_MENU_s32FindTab(pMessage->pTabName);
    if (i >= 0) s_vDeleteCounted(s.mainMenuTabs[i], pMessage->pMenuName);
    return;
  }
  if (pMessage->pSubMenuName != nullptr) {
    const S32 i = T_MENU_s32FindSubMenu(pMessage->pSubMenuName);
    if (i >= 0) s_vDeleteCounted(s.subMenus[i], pMessage->pMenuName);
    return;
  }
  // The template goes as well, otherwise the next hot menu to be registered would bring the row
  // back.
  if (pMessage->view == USED_BY_ALL) s_vDeleteCounted(s.savedHotMenuItems, pMessage->pMenuName);
  for (HOT_MENU& h : s.hotMenus) {
    // USED_BY_ALL reaches every hot menu in use. For a single view, SPLIT_FULL_WINDOW acts as a
    // wildcard that removes the row from all of the view's split types; another type touches only
    // its own menu.
    const BOOLEAN bMatch =
        pMessage->view == USED_BY_ALL
            ? h.view != USED_BY_NONE
            : h.view == pMessage->view && (h.type == pMessage->splitType || pMessage->splitType == SPLIT_FULL_WINDOW);
    if (bMatch) s_vDeleteCounted(h, pMessage->pMenuName);
  }
}

void T_MENU_vRegisterHotMenu(LAYER_ID view, SPLIT_WINDOW_TYPE type) {
  MENU_STATE& s = S();
  for (HOT_MENU& h : s.hotMenus) {
    // This module fills slots from the front and clears them only all together, so an existing
    // pair is met before the first free slot. With the table full, the request has no effect.
    if (h.view == view && h.type == type) return;
    if (h.view != USED_BY_NONE) continue;
    h = {};
    h.view = view;
    h.type = type;
    for (const MENU_ITEM* p = s.savedHotMenuItems.pFirstItem; p != nullptr; p = p->pNextMenu) {
      // Copies are inserted because the saved list keeps its own rows for the next hot menu.
      s_vInsertCounted(h, T_MENU_pCopyItem(p), FALSE);
    }
    return;
  }
}

// ---- Tabs.

void T_MENU_vRegisterTab(const MSG_ADD_MENU_TAB* pMessage) {
  MENU_STATE& s = S();
  const S32 i = pMessage->priority;
  // The value comes from a message and indexes the table directly.
  if (i < 0 || i >= NUM_TAB_PRIORITIES) return;  // not a tab slot
  MENU_TAB& t = s.mainMenuTabs[i];
  t.pTabTitle = pMessage->pTabName;
  t.pTabIcon = pMessage->pTabIcon;
  t.activeLevel = pMessage->menuUserLevel;
  t.bTabActive = TRUE;
  if (i > s.lastTabIndex) s.lastTabIndex = i;
  T_MENU_vUpdateActiveMenuList();
}

void T_MENU_vUnregisterTab(MENU_TEXT pTabName) {
  MENU_STATE& s = S();
  const S32 i = T_MENU_s32FindTab(pTabName);
  if (i < 0) return;
  s.mainMenuTabs[i].pTabTitle = nullptr;  // its rows stay in the slot
  s.mainMenuTabs[i].bTabActive = FALSE;
  // Title and active flag are cleared beforehand, so the search for an active tab passes this one
  // over.
  if (s.activeTab == i) s.activeTab = T_MENU_s32FallbackTab();
  T_MENU_vUpdateActiveMenuList();
}

// ---- Info, floating and single-centred menus.

void T_MENU_vRegisterInfoMenu(MENU_TEXT pInfoMenuName) {
  MENU_STATE& s = S();
  for (S32 i = 0; i < MENU_NUM_INFO_MENUS; ++i) {
    INFO_MENU_TYPE& m = s.infoMenus[i];
    // Accepts a free slot or the one already under this name, so registering twice does not use up
    // a second slot. A full table ignores the request.
    if (m.pInfoMenuName != nullptr && m.pInfoMenuName != pInfoMenuName) continue;
    m.pInfoMenuName = pInfoMenuName;
    if (i > s.InfoMenuIndex) s.InfoMenuIndex = i;
    return;
  }
}

// The floating menu on the screen, or -1.
static S32 s_s32ShownFloatingMenu() {
  return S().activeMenu == FLOATING_MENU ? S().activeFloatingMenu : -1;
}

void T_MENU_vRegisterFloatingMenu(const MSG_ADD_FLOATING_MENU* pMessage) {
  MENU_STATE& s = S();
  // Registering may free the rows of the slot it takes, and the menu on the screen could be using
  // them.
  if (s.activeMenu == FLOATING_MENU) return;
  S32 i = T_MENU_s32FindFloatingMenu(pMessage->pFloatingMenuName);
  // Runs only when the name is new, and ends at the first free slot because i is then no longer
  // negative.
  for (S32 k = 0; i < 0 && k < MENU_NUM_FLOATING_MENUS; ++k) {
    if (s.floatingMenus[k].pFloatingMenuName == nullptr) i = k;
  }
  if (i < 0) i = MENU_NUM_FLOATING_MENUS - 1;  // a fifth menu takes the last slot over
  FLOATING_MENU_TYPE& m = s.floatingMenus[i];
  // Registering under a known name starts over with an empty menu, so its rows have to be added
  // again afterwards.
  T_MENU_vFreeList(&m.pFirstItem, &m.pLastItem);
  m = {};
  m.pFloatingMenuName = pMessage->pFloatingMenuName;
  m.GoToKeyHandler = pMessage->GoToKeyHandler;
  m.ExitKeyHandler = pMessage->ExitKeyHandler;
  m.bDisplayAltName = pMessage->bDisplayAltName;
  std::memcpy(m.aStrAltName, pMessage->aStrAltName, sizeof(m.aStrAltName));
  // The copy is a fixed number of bytes and may have brought no terminator.
  m.aStrAltName[MENU_ALT_NAME_SIZE - 1] = '\0';
}

void T_MENU_vUnregisterFloatingMenu(MENU_TEXT pName) {
  const S32 i = T_MENU_s32FindFloatingMenu(pName);
  // The rows of the menu on the screen stay: the shown list points at them.
  if (i < 0 || i == s_s32ShownFloatingMenu()) return;
  FLOATING_MENU_TYPE& m = S().floatingMenus[i];
  T_MENU_vFreeList(&m.pFirstItem, &m.pLastItem);
  m = {};
}

void T_MENU_vRegisterFloatingItem(const MSG_ADD_MENU_ITEM* pMessage) {
  // For floating rows pTabName carries the name of the floating menu.
  const S32 i = T_MENU_s32FindFloatingMenu(pMessage->pTabName);
  if (i < 0) return;
  MENU_ITEM* pItem = T_MENU_pMenuItemInitEntry(pMessage);
  if (pItem == nullptr) return;
  // Must precede the insert, which may free pItem after copying it over a row of the same title.
  pItem->bActive = TRUE;
  s_vInsertCounted(S().floatingMenus[i], pItem);
}

void T_MENU_vUnregisterFloatingItem(const MSG_REMOVE_MENU* pMessage) {
  const S32 i = T_MENU_s32FindFloatingMenu(pMessage->pTabName);
  if (i >= 0) s_vDeleteCounted(S().floatingMenus[i], pMessage->pMenuName);
}

// Works on slot 0 only. A null name is refused because it would equal the name of a cleared slot.
void T_MENU_vUnregisterSingleCenteredMenu(MENU_TEXT pName) {
  MENU_STATE& s = S();
  SINGLE_CENTERED_MENU_TYPE& m = s.singleCenteredMenus[0];
  // The rows of the menu on the screen stay: the shown list points at them.
  if (pName == nullptr || m.pSingleCenteredMenuName != pName || s.activeMenu == SINGLE_CENTERED_MENU) return;
  T_MENU_vFreeList(&m.pFirstItem, &m.pLastItem);
  m = {};
}
