// Waypoint manager window: the option menus. Each menu is a static tree of entries; an
// entry either opens a submenu to its right or runs its handler. The options menu opens from
// the options bar in browse mode, the item menus on the highlighted row. The keys run on the
// navigation task under RES_NAV_DATA (the window's key handler holds it); the drawing runs
// on the view task inside the window's draw entry, under the same resource.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "nav/t_nav_group_data.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/u_dialog.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"
#include "wptmgr/t_nav_group_popup.h"

using namespace nav_group;

namespace {

// Builds linked trees of menu entries once, shows one of them as a popup, moves a highlight
// through it by the cursor keys and runs the handler of the chosen entry. Opening a menu resets
// its top-level list, marks the root and installs the window with its draw and key callbacks. The
// position is kept only in the status fields of the entries: a chain of expanded entries leads
// from the root to the highlighted one, and drawing and key handling both follow it. These fields
// belong to the static entries, not to the window, so windows that show the same tree share them.
// The tree must be built before an entry is shown or relinked, so the opening and lookup functions
// start by ensuring it.
typedef GROUP_MGR_MENU_ITEM ITEM;

// ---- The tree ----------------------------------------------------------------------------

// Options menu.
ITEM s_MenuNew, s_MenuNewGroup, s_MenuNewWaypoint, s_MenuNewRoute;
ITEM s_MenuSelectMultipleItems, s_MenuSelectMultipleAndDelete, s_MenuSelectMultipleAndExport,
    s_MenuSelectMultipleAndDuplicate, s_MenuSelectMultipleAndMove, s_MenuSelectMultipleAndShow,
    s_MenuSelectMultipleAndHide, s_MenuSelectMultipleAndSetWaypointIcon;
ITEM s_MenuSearchBy, s_MenuSearchByName, s_MenuSearchByDistance, s_MenuSearchByDate, s_MenuSearchByIcon,
    s_MenuSearchByIconCategory;
ITEM s_MenuSelectAllAnd, s_MenuSelectAllAndDelete, s_MenuSelectAllAndExport, s_MenuSelectAllAndShow,
    s_MenuSelectAllAndHide;
ITEM s_MenuSetAsDefault;
// Group menu.
ITEM s_GroupMenuOpen, s_GroupMenuAddRemove, s_GroupMenuEdit, s_GroupMenuDelete, s_GroupMenuMove;
// Waypoint menu, in a group and in a route.
ITEM s_WaypointMenuEdit, s_WaypointMenuDelete, s_WaypointMenuSelected, s_WaypointMenuAllInstances,
    s_WaypointMenuDuplicate, s_WaypointMenuSaveAs, s_WaypointMenuMove, s_WaypointMenuCursorTo, s_WaypointMenuGoTo,
    s_WaypointMenuTarget, s_WaypointMenuGrid;
// A second set of waypoint entries is needed because an entry has just one parent, last and next
// link and so can stand in one list only. The in-route list has an additional first entry, which
// changes the links of those after it.
ITEM s_WaypointMenuReorderInRoute, s_WaypointMenuEditInRoute, s_WaypointMenuDeleteInRoute,
    s_WaypointMenuSelectedInRoute, s_WaypointMenuAllInstancesInRoute, s_WaypointMenuDuplicateInRoute,
    s_WaypointMenuSaveAsInRoute, s_WaypointMenuMoveInRoute, s_WaypointMenuCursorToInRoute, s_WaypointMenuGoToInRoute,
    s_WaypointMenuTargetInRoute, s_WaypointMenuGridInRoute;
// Route menu.
ITEM s_RouteMenuOpen, s_RouteMenuTravel, s_RouteMenuTravelForward, s_RouteMenuTravelReverse, s_RouteMenuAddRemove,
    s_RouteMenuEdit, s_RouteMenuDelete, s_RouteMenuSelected, s_RouteMenuAllInstances, s_RouteMenuDuplicate,
    s_RouteMenuSaveAs, s_RouteMenuMove, s_RouteMenuInfo;
// Track menu.
ITEM s_TrackMenuEdit, s_TrackMenuDelete, s_TrackMenuSelected, s_TrackMenuAllInstances, s_TrackMenuDuplicate,
    s_TrackMenuSaveAs, s_TrackMenuMove;
// Smaller menus.
ITEM s_RouteEditMenuReorder, s_RouteEditMenuDelete;
ITEM s_GroupSearchJumpTo, s_GroupSearchDelete;
ITEM s_MenuMSBSelectForShareOrLock, s_MenuMSBDeselectForShareOrLock, s_MenuMSBOpen, s_MenuMSBSelect,
    s_MenuMSBDeSelect, s_MenuMSBOpenForDuplicate;

// The menu windows, one per kind.
POPUP_MENU_WINDOW OptionsMenu;
POPUP_MENU_WINDOW BrowseMenuGroup, BrowseMenuWaypoint, BrowseMenuWaypointInRoute, BrowseMenuRoute, BrowseMenuTrack,
    BrowseMenuEditRoute, BrowseMenuSearchGroup, BrowseMenuSearchWaypoint, BrowseMenuSearchRoute,
    BrowseMenuSearchTrack, BrowseMenuMultipleSelect;

// Sets only the text and the handler. The links come from s_vList, and first_child stays null from
// static initialisation, which is how the key handler recognises an entry that runs something. The
// text is resolved through pcText when a list is measured or drawn, not here.
void s_vLeaf(ITEM* p, const char* const* ppName, GROUP_MGR_MENU_FUNCTION fn) {
  p->strName = ppName;
  p->p2Function = fn;
}

// The null handler is never reached once s_vList has given the entry children, because the key
// handler tests first_child before it looks at p2Function.
void s_vSub(ITEM* p, const char* const* ppName) { s_vLeaf(p, ppName, nullptr); }

// Links the entries as one list below the parent (NULL: a top-level list).
void s_vList(ITEM* pParent, std::initializer_list<ITEM*> items) {
  // The order of the arguments is the order on the screen and of the cursor. Each entry's old
  // links are overwritten, so listing an entry a second time moves it out of its former list. The
  // field last means the previous entry, not the end of the list.
  ITEM* pPrev = nullptr;
  for (ITEM* p : items) {
    p->parent = pParent;
    p->last = pPrev;
    p->next = nullptr;
    if (pPrev != nullptr) pPrev->next = p;
    pPrev = p;
  }
  // Reads the first element without a check, so a list given with a parent must not be empty.
  if (pParent != nullptr) pParent->first_child = *items.begin();
}

// Fills in the nine common waypoint entries and builds the delete submenu, but does not link the
// nine to each other. The caller does that with s_vList, since the in-route menu puts Reorder in
// front of them.
void s_vWaypointList(std::initializer_list<ITEM*> items, ITEM* pDelete, ITEM* pSelected, ITEM* pAll) {
  // Entries are matched to texts and handlers purely by position, so the caller must pass exactly
  // nine in this order. A swapped pair would show the wrong text and run the wrong handler without
  // any error.
  auto it = items.begin();
  // Edit, Delete, Duplicate, Save As, Move, Cursor To, Go To, Target, Grid.
  s_vLeaf(*it++, Menu_Edit, T_NAV_GROUP_vEditWaypoint);
  // This second entry must be the same one that is passed as pDelete; otherwise the submenu would
  // hang below a different entry and this one would have neither children nor handler.
  s_vSub(*it++, Delete_Item);
  s_vLeaf(*it++, Menu_Duplicate, T_NAV_GROUP_vCopyHighlightedItem);
  s_vLeaf(*it++, Save_As, T_NAV_GROUP_vSaveAsWaypoint);
  s_vLeaf(*it++, Menu_Move, T_NAV_GROUP_vCutHighlightedItem);
  s_vLeaf(*it++, Cursor_To, T_NAV_GROUP_vWaypointCursorTo);
  s_vLeaf(*it++, Go_To, T_NAV_GROUP_vWaypointGoTo);
  s_vLeaf(*it++, Target, T_NAV_GROUP_vWaypointTarget);
  s_vLeaf(*it++, Menu_Grid, T_NAV_GROUP_vWaypointGrid);
  s_vLeaf(pSelected, Menu_Selected, T_NAV_GROUP_vDeleteWaypointEX);
  s_vLeaf(pAll, All_Instances, T_NAV_GROUP_vDeleteAllInstancesWaypoint);
  s_vList(pDelete, {pSelected, pAll});
}

void s_vBuildTree(void) {
  // Options menu.
  s_vSub(&s_MenuNew, Menu_New);
  s_vLeaf(&s_MenuNewGroup, New_Group, T_NAV_GROUP_vNewGroup);
  s_vLeaf(&s_MenuNewWaypoint, New_Waypoint, T_NAV_GROUP_vNewWaypoint);
  s_vLeaf(&s_MenuNewRoute, New_Route, T_NAV_GROUP_vNewRoute);
  s_vList(&s_MenuNew, {&s_MenuNewGroup, &s_MenuNewWaypoint, &s_MenuNewRoute});
  s_vSub(&s_MenuSelectMultipleItems, Select_Multiple_And);
  s_vLeaf(&s_MenuSelectMultipleAndDelete, Delete_Item, T_NAV_GROUP_vSelectMultipleAndDelete);
  s_vLeaf(&s_MenuSelectMultipleAndExport, Menu_Export, T_NAV_GROUP_vSelectMultipleAndExport);
  s_vLeaf(&s_MenuSelectMultipleAndDuplicate, Menu_Duplicate, T_NAV_GROUP_vSelectMultipleAndDuplicate);
  s_vLeaf(&s_MenuSelectMultipleAndMove, Menu_Move, T_NAV_GROUP_vSelectMultipleAndMove);
  s_vLeaf(&s_MenuSelectMultipleAndShow, Menu_Show, T_NAV_GROUP_vSelectMultipleAndShow);
  s_vLeaf(&s_MenuSelectMultipleAndHide, Menu_Hide, T_NAV_GROUP_vSelectMultipleAndHide);
  s_vLeaf(&s_MenuSelectMultipleAndSetWaypointIcon, Set_Waypoint_Icon, T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon);
  s_vList(&s_MenuSelectMultipleItems,
          {&s_MenuSelectMultipleAndDelete, &s_MenuSelectMultipleAndExport, &s_MenuSelectMultipleAndDuplicate,
           &s_MenuSelectMultipleAndMove, &s_MenuSelectMultipleAndShow, &s_MenuSelectMultipleAndHide,
           &s_MenuSelectMultipleAndSetWaypointIcon});
  s_vSub(&s_MenuSearchBy, Search_By);
  s_vLeaf(&s_MenuSearchByName, Name, T_NAV_GROUP_vSearchByName);
  s_vLeaf(&s_MenuSearchByDistance, Distance, T_NAV_GROUP_vSearchByDistance);
  s_vLeaf(&s_MenuSearchByDate, Date, T_NAV_GROUP_vSearchByDate);
  s_vLeaf(&s_MenuSearchByIcon, Sort_Icon, T_NAV_GROUP_vSearchByIcon);
  s_vLeaf(&s_MenuSearchByIconCategory, Icon_Category, T_NAV_GROUP_vSearchByIconCategory);
  s_vList(&s_MenuSearchBy, {&s_MenuSearchByName, &s_MenuSearchByDistance, &s_MenuSearchByDate, &s_MenuSearchByIcon,
                            &s_MenuSearchByIconCategory});
  s_vSub(&s_MenuSelectAllAnd, Select_All_And);
  s_vLeaf(&s_MenuSelectAllAndDelete, Delete_Item, T_NAV_GROUP_vSelectAllAndDelete);
  s_vLeaf(&s_MenuSelectAllAndExport, Menu_Export, T_NAV_GROUP_vSelectAllAndExport);
  s_vLeaf(&s_MenuSelectAllAndShow, Menu_Show, T_NAV_GROUP_vSelectAllAndShow);
  s_vLeaf(&s_MenuSelectAllAndHide, Menu_Hide, T_NAV_GROUP_vSelectAllAndHide);
  s_vList(&s_MenuSelectAllAnd,
          {&s_MenuSelectAllAndDelete, &s_MenuSelectAllAndExport, &s_MenuSelectAllAndShow, &s_MenuSelectAllAndHide});
  s_vLeaf(&s_MenuSetAsDefault, Set_As_Default, T_NAV_GROUP_vSetAsDefaultGroup);
  // Top-level entries get a null parent, and that is what makes the west key close the menu here
  // instead of stepping back one level. The first entry named is the root that the opening
  // function and the lookup table refer to.
  s_vList(nullptr, {&s_MenuNew, &s_MenuSelectMultipleItems, &s_MenuSearchBy, &s_MenuSelectAllAnd, &s_MenuSetAsDefault});

  // Group menu.
  s_vLeaf(&s_GroupMenuOpen, Menu_Open, T_NAV_GROUP_vOpenDirectory);
  s_vLeaf(&s_GroupMenuAddRemove, Add_Remove, T_NAV_GROUP_vAddRemoveGroup);
  s_vLeaf(&s_GroupMenuEdit, Menu_Edit, T_NAV_GROUP_vEditGroup);
  s_vLeaf(&s_GroupMenuDelete, Delete_Item, T_NAV_GROUP_vDeleteGroupEX);
  s_vLeaf(&s_GroupMenuMove, Menu_Move, T_NAV_GROUP_vMoveGroup);
  s_vList(nullptr, {&s_GroupMenuOpen, &s_GroupMenuAddRemove, &s_GroupMenuEdit, &s_GroupMenuDelete, &s_GroupMenuMove});

  // Waypoint menus.
  s_vWaypointList({&s_WaypointMenuEdit, &s_WaypointMenuDelete, &s_WaypointMenuDuplicate, &s_WaypointMenuSaveAs,
                   &s_WaypointMenuMove, &s_WaypointMenuCursorTo, &s_WaypointMenuGoTo, &s_WaypointMenuTarget,
                   &s_WaypointMenuGrid},
                  &s_WaypointMenuDelete, &s_WaypointMenuSelected, &s_WaypointMenuAllInstances);
  // Links the entries just filled in. The position in this list decides only where an entry
  // appears; its meaning was fixed by its position in the call before.
  s_vList(nullptr, {&s_WaypointMenuEdit, &s_WaypointMenuDelete, &s_WaypointMenuDuplicate, &s_WaypointMenuSaveAs,
                    &s_WaypointMenuMove, &s_WaypointMenuCursorTo, &s_WaypointMenuGoTo, &s_WaypointMenuTarget,
                    &s_WaypointMenuGrid});
  // Uses the same handler as the route edit menu, but needs its own entry because it heads a
  // different list.
  s_vLeaf(&s_WaypointMenuReorderInRoute, Menu_Reorder, T_NAV_GROUP_vRouteEditReorder);
  s_vWaypointList({&s_WaypointMenuEditInRoute, &s_WaypointMenuDeleteInRoute, &s_WaypointMenuDuplicateInRoute,
                   &s_WaypointMenuSaveAsInRoute, &s_WaypointMenuMoveInRoute, &s_WaypointMenuCursorToInRoute,
                   &s_WaypointMenuGoToInRoute, &s_WaypointMenuTargetInRoute, &s_WaypointMenuGridInRoute},
                  &s_WaypointMenuDeleteInRoute, &s_WaypointMenuSelectedInRoute, &s_WaypointMenuAllInstancesInRoute);
  s_vList(nullptr, {&s_WaypointMenuReorderInRoute, &s_WaypointMenuEditInRoute, &s_WaypointMenuDeleteInRoute,
                    &s_WaypointMenuDuplicateInRoute, &s_WaypointMenuSaveAsInRoute, &s_WaypointMenuMoveInRoute,
                    &s_WaypointMenuCursorToInRoute, &s_WaypointMenuGoToInRoute, &s_WaypointMenuTargetInRoute,
                    &s_WaypointMenuGridInRoute});

  // Route menu.
  s_vLeaf(&s_RouteMenuOpen, Menu_Open, T_NAV_GROUP_vOpenDirectory);
  s_vSub(&s_RouteMenuTravel, Menu_Travel);
  s_vLeaf(&s_RouteMenuTravelForward, Forward, T_NAV_GROUP_vTravelRouteForward);
  s_vLeaf(&s_RouteMenuTravelReverse, Reverse, T_NAV_GROUP_vTravelRouteReverse);
  s_vList(&s_RouteMenuTravel, {&s_RouteMenuTravelForward, &s_RouteMenuTravelReverse});
  s_vLeaf(&s_RouteMenuAddRemove, Add_Remove, T_NAV_GROUP_vAddRemoveRoute);
  s_vLeaf(&s_RouteMenuEdit, Menu_Edit, T_NAV_GROUP_vEditRoute);
  s_vSub(&s_RouteMenuDelete, Delete_Item);
  s_vLeaf(&s_RouteMenuSelected, Menu_Selected, T_NAV_GROUP_vDeleteRouteEX);
  s_vLeaf(&s_RouteMenuAllInstances, All_Instances, T_NAV_GROUP_vDeleteAllInstancesRoute);
  s_vList(&s_RouteMenuDelete, {&s_RouteMenuSelected, &s_RouteMenuAllInstances});
  s_vLeaf(&s_RouteMenuDuplicate, Menu_Duplicate, T_NAV_GROUP_vDupicateRoute);
  s_vLeaf(&s_RouteMenuSaveAs, Save_As, T_NAV_GROUP_vSaveAsRoute);
  s_vLeaf(&s_RouteMenuMove, Menu_Move, T_NAV_GROUP_vMoveRoute);
  s_vLeaf(&s_RouteMenuInfo, Menu_Info, T_NAV_GROUP_vRouteInfo);
  s_vList(nullptr, {&s_RouteMenuOpen, &s_RouteMenuTravel, &s_RouteMenuAddRemove, &s_RouteMenuEdit, &s_RouteMenuDelete,
                    &s_RouteMenuDuplicate, &s_RouteMenuSaveAs, &s_RouteMenuMove, &s_RouteMenuInfo});

  // Track menu.
  s_vLeaf(&s_TrackMenuEdit, Menu_Edit, T_NAV_GROUP_vEditTrack);
  s_vSub(&s_TrackMenuDelete, Delete_Item);
  s_vLeaf(&s_TrackMenuSelected, Menu_Selected, T_NAV_GROUP_vDeleteTrackEX);
  s_vLeaf(&s_TrackMenuAllInstances, All_Instances, T_NAV_GROUP_vDeleteAllInstancesTrack);
  s_vList(&s_TrackMenuDelete, {&s_TrackMenuSelected, &s_TrackMenuAllInstances});
  s_vLeaf(&s_TrackMenuDuplicate, Menu_Duplicate, T_NAV_GROUP_vDupicateTrack);
  s_vLeaf(&s_TrackMenuSaveAs, Save_As, T_NAV_GROUP_vSaveAsTrack);
  s_vLeaf(&s_TrackMenuMove, Menu_Move, T_NAV_GROUP_vMoveTrack);
  s_vList(nullptr, {&s_TrackMenuEdit, &s_TrackMenuDelete, &s_TrackMenuDuplicate, &s_TrackMenuSaveAs, &s_TrackMenuMove});

  // Reorder or delete a point of the route being edited.
  s_vLeaf(&s_RouteEditMenuReorder, Menu_Reorder, T_NAV_GROUP_vRouteEditReorder);
  s_vLeaf(&s_RouteEditMenuDelete, Delete_Item, T_NAV_GROUP_vRouteEditDelete);
  s_vList(nullptr, {&s_RouteEditMenuReorder, &s_RouteEditMenuDelete});

  // A search result.
  s_vLeaf(&s_GroupSearchJumpTo, Jump_To, T_NAV_GROUP_vSearchJumpTo);
  s_vLeaf(&s_GroupSearchDelete, Delete_Item, T_NAV_GROUP_vSearchDeleteEX);
  s_vList(nullptr, {&s_GroupSearchJumpTo, &s_GroupSearchDelete});

  // Multi-select item menus; the entry after "Open" is linked at each opening.
  s_vLeaf(&s_MenuMSBSelectForShareOrLock, Select, T_NAV_GROUP_vSelectItem);
  // A list with one entry: north and south have nowhere to go and give the bad key click, while
  // east runs the handler.
  s_vList(nullptr, {&s_MenuMSBSelectForShareOrLock});
  s_vLeaf(&s_MenuMSBDeselectForShareOrLock, Deselect, T_NAV_GROUP_vSelectItem);
  s_vList(nullptr, {&s_MenuMSBDeselectForShareOrLock});
  s_vLeaf(&s_MenuMSBOpen, Menu_Open, T_NAV_GROUP_vOpenDirectory);
  s_vLeaf(&s_MenuMSBSelect, Select, T_NAV_GROUP_vSelectItem);
  s_vLeaf(&s_MenuMSBDeSelect, Deselect, T_NAV_GROUP_vSelectItem);
  s_vList(nullptr, {&s_MenuMSBOpen, &s_MenuMSBSelect});
  // Deselect takes the place of Select when the highlighted item is already selected, so it is
  // linked back to Open but not forward from it. Without this back link, going north from Deselect
  // would not find Open, and the list would look like a single entry. Its next link stays null, as
  // it is always the last entry.
  s_MenuMSBDeSelect.last = &s_MenuMSBOpen;
  s_vLeaf(&s_MenuMSBOpenForDuplicate, Menu_Open, T_NAV_GROUP_vOpenDirectory);
  s_vList(nullptr, {&s_MenuMSBOpenForDuplicate});
}

void s_vEnsureTree(void) {
  // The initialiser of a function-level static runs once, at the first call, and C++ makes
  // concurrent first calls wait for it. The comma expression supplies a value because s_vBuildTree
  // returns none. Building again later would undo the link that the multi-select menu changes at
  // run time.
  static const bool s_bBuilt = (s_vBuildTree(), true);
  (void)s_bBuilt;
}

// ---- Opening and closing -----------------------------------------------------------------

// Every entry of the top-level list idle.
void s_vTopLevelIdle(ITEM* pRoot) {
  // Entries of submenus keep their status. That does no harm while their parent is idle, since
  // drawing and key search enter only expanded entries, and expanding a submenu resets its list.
  for (ITEM* p = pRoot; p != nullptr; p = p->next) p->status = GROUP_MGR_MENU_ITEM_STATE_IDLE;
}

// The order matters: the list is made idle first, then pMenu is set, and only then does the
// general setup highlight the root through pMenu. Idling the list after the setup would leave no
// highlighted entry, and the key handler would refuse all keys.
void s_vOpen(POPUP_MENU_WINDOW* pWindow, ITEM* pRoot, BOOLEAN bItemMenu) {
  s_vEnsureTree();
  // A menu left open when the window was shut down opens again with only its root marked.
  s_vTopLevelIdle(pRoot);
  pWindow->pMenu = pRoot;
  if (bItemMenu) {
    pWindow->parent.ptAnchor = sDrawState().ptItemListRightClickMenu;
  } else {
    // The options menu takes only its x from the stored point, three pixels to the left, and has a
    // fixed y. With five entries of 39 rows it needs 197 rows below the anchor, so at 385 the
    // drawing does not have to shift it vertically.
    pWindow->parent.ptAnchor = {sDrawState().ptItemListRightClickMenu.x - 3, 385};
  }
  T_NAV_GROUP_vGeneralInitPopupMenu(pWindow);
  pWindow->bVeticalCentered = bItemMenu;
}

// Ends the menu from any depth. It also gives the good key click, so callers must not signal one
// themselves.
void s_vCloseMenu(POPUP_MENU_WINDOW* pWindow) {
  s_vTopLevelIdle(pWindow->pMenu);
  if (pWindow->parent.pDestoryFunc != nullptr) {
    // On the key path the task already holds RES_NAV_DATA, so this is a nested lock and depends on
    // the mutex accepting a second lock by its owner. The same holds for the lock around the entry
    // handler.
    L_MUTEX_LockWait(RES_NAV_DATA);
    pWindow->parent.pDestoryFunc(&pWindow->parent);
    L_MUTEX_Unlock(RES_NAV_DATA);
  }
  pWindow->parent.bActive = FALSE;
  // Clears the popup slot only while it still holds this menu, so that a popup installed in the
  // meantime, for instance by pDestoryFunc, stays in place.
  if (sWindow().pPopupWindow == &pWindow->parent) vSetPopupWindow(nullptr);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

// Handlers after which items no group reaches any longer are removed at once.
bool s_bCollectsGarbage(GROUP_MGR_MENU_FUNCTION fn) {
  static const GROUP_MGR_MENU_FUNCTION s_afn[] = {
      T_NAV_GROUP_vDeleteSelectedItems, T_NAV_GROUP_vShareSelectedItems, T_NAV_GROUP_vNoShareSelectedItems,
      T_NAV_GROUP_vHideSelectedItems,   T_NAV_GROUP_vShowSelectedItems,  T_NAV_GROUP_vSelectAllAndShare,
      T_NAV_GROUP_vSelectAllAndLock,    T_NAV_GROUP_vSelectAllAndShow,   T_NAV_GROUP_vSelectAllAndHide,
      T_NAV_GROUP_vRouteEditDelete,     T_NAV_GROUP_vDeleteAllInstancesTrack};
  // Compares function addresses, so a handler takes part only if it is listed itself; a null
  // handler matches nothing.
  return std::find(std::begin(s_afn), std::end(s_afn), fn) != std::end(s_afn);
}

// ---- Drawing -----------------------------------------------------------------------------

constexpr S32 ENTRY_H = 39;
// Indexes into gCOLOR_pcolColorTable, not colour values; s_col does the lookup at the time of
// drawing.
enum : int { C_BLACK = 32, C_WHITE = 35, C_GREY = 236, C_BACKGROUND = 237, C_LAST_LINE = 239, C_ORANGE = 241 };

COLOR s_col(int n) { return gCOLOR_pcolColorTable[n]; }

const FONT_DEF* s_pRegular(void) {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}

void s_line(BITMAP* pBitmap, int nColour, S32 x1, S32 y1, S32 x2, S32 y2) {
  const POINT a = {x1, y1};
  const POINT b = {x2, y2};
  G_LINE_vDraw(pBitmap, s_col(nColour), &a, &b);
}

}  // namespace

// Widths of one list: the inside (Wb) and the outline (Wo).
void T_NAV_GROUP_vMenuListWidths(GROUP_MGR_MENU_ITEM* pRoot, S32* pWb, S32* pWo) {
  const FONT_DEF* pFont = s_pRegular();
  // The widest text sets the width of the whole list, so a submenu is measured separately from its
  // parent. Entries without a text are left out, and an empty list falls back to the minimum width
  // if the fixed parts stay small enough.
  U32 u32Widest = 0;
  for (ITEM* p = pRoot; p != nullptr; p = p->next) {
    if (p->strName == nullptr) continue;
    u32Widest = std::max(u32Widest, G_STRING_u32GetWidth(pFont, pcText(p->strName)));
  }
  const FONT_DEF* pBold21 =
      U_WSTRING_bIsUnicodeLanguage() ? arialuni_size21_font_def_ptr : myriad_pro_bold_size21_font_def_ptr;
  // The blank has to be in the same encoding as the menu texts, because it is measured with the
  // same font.
  char acBlank[4] = {};
  U_WSTRING_vAscii2Unicode(acBlank, " ", 0, U_WSTRING_bIsUnicodeLanguage());
  // For example, a widest text of 200, a bold font height of 24 and a blank of 5 give 200 + 6 + 12
  // + 5 = 223, hence 253 inside and 255 outside.
  const S32 s32Content = static_cast<S32>(u32Widest) + static_cast<S32>(G_STRING_u32GetHeight(pBold21)) / 4 + 12 +
                         static_cast<S32>(G_STRING_u32GetWidth(pFont, acBlank));
  // The limit joins the two cases without a jump: a content of 178 gives 178 + 30 = 208, which is
  // also the minimum. In both cases the outline is two pixels wider than the inside, one for each
  // side, and the drawing relies on that.
  if (s32Content <= 177) {
    *pWb = 208;
    *pWo = 210;
  } else {
    *pWb = s32Content + 30;
    *pWo = s32Content + 32;
  }
}

// Draws one list and then calls itself for the expanded entry's submenu, so the depth of the
// recursion is the number of open levels. The anchor is the upper left corner: later entries get
// smaller y values, and as south moves to the next entry, y counts up the screen.
BOOLEAN T_NAV_GROUP_bMenuDraw(BITMAP* pBitmap, GROUP_MGR_MENU_ITEM* pRoot, const POINT* pAnchor) {
  if (pRoot == nullptr || pAnchor == nullptr) return FALSE;
  S32 n = 0;
  for (ITEM* p = pRoot; p != nullptr; p = p->next) ++n;
  S32 Wb = 0;
  S32 Wo = 0;
  T_NAV_GROUP_vMenuListWidths(pRoot, &Wb, &Wo);
  // The list reaches Hl below the anchor, plus the outline. Five entries give Hl = 195; an anchor
  // at y = 100 is below 197, so dy becomes 97, the top moves to 197 and the outline starts at 197
  // - 195 - 1 = 1.
  const S32 Hl = ENTRY_H * n;
  const S32 ax = pAnchor->x;
  const S32 ay = pAnchor->y;
  // Shifts that keep the list on the screen.
  const S32 dy = ay < Hl + 2 ? Hl + 2 - ay : 0;
  // Moves the list left until its right edge is at 799. With ax = 700 and Wb = 208 the edge would
  // be 908, so dx is 109 and the list starts from 591. Everything drawn below must subtract dx and
  // add dy, or it would leave the box.
  const S32 dx = ax + Wb >= 800 ? ax + Wb - 799 : 0;

  // The outline starts one pixel before the filled area in both directions and is two pixels
  // larger, so the fill that follows does not paint over it.
  POINT a = {ax + 1 - dx, ay + dy - Hl - 1};
  G_BOX_vDraw(pBitmap, s_col(C_BLACK), &a, static_cast<U32>(Wo), static_cast<U32>(Hl + 2));
  a = {ax + 2 - dx, ay + dy - Hl};
  G_BOX_vDrawFilled(pBitmap, s_col(C_BACKGROUND), &a, static_cast<U32>(Wb), static_cast<U32>(Hl));
  s_line(pBitmap, C_GREY, ax + 2 - dx, ay + dy - 1, ax + 2 - dx + Wb, ay + dy - 1);

  const FONT_DEF* pFont = s_pRegular();
  const S32 s32Raise = U_WSTRING_bIsUnicodeLanguage() ? 2 : 0;
  ITEM* pExpanded = nullptr;
  POINT ptSub = {0, 0};
  S32 i = 0;
  for (ITEM* p = pRoot; p != nullptr; p = p->next, ++i) {
    // P is the lower left corner of row i. With the top at 385, row 0 covers 346 to 385 and row 1
    // starts at 307.
    const POINT P = {ax - dx, ay + dy - ENTRY_H * (i + 1)};
    // Highlighted and expanded entries both get the orange box, which shows the path to the
    // current entry. The box takes the place of the separator line; only idle entries draw one,
    // with a different colour and length for the last entry.
    if (p->status != GROUP_MGR_MENU_ITEM_STATE_IDLE) {
      const POINT box = {P.x + 2, P.y};
      T_NAV_GROUP_vDrawBoldFilledBox(pBitmap, s_col(C_ORANGE), s_col(C_BACKGROUND), &box, static_cast<U32>(Wb),
                                     static_cast<U32>(ENTRY_H), 3);
    } else if (p->next != nullptr) {
      s_line(pBitmap, C_GREY, P.x + 10, P.y, P.x + Wb - 10, P.y);
    } else {
      s_line(pBitmap, C_LAST_LINE, P.x, P.y, P.x + Wb + 1, P.y);
    }
    const S32 s32Base = P.y + 12 + s32Raise;
    POINT text = {P.x + 10, s32Base};
    if (p->strName != nullptr) G_STRING_vPut(pBitmap, s_col(C_WHITE), &text, pFont, pcText(p->strName));
    // Only the current entry carries the arrow, whether it opens a submenu or runs a handler,
    // because east acts on it in both cases.
    if (p->status == GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED) {
      const POINT arrow = {ax - dx + Wb - 31, s32Base - 9};
      G_ICON_vPut(pBitmap, &U_DIALOG_ActionArrowRight, &arrow);
    } else if (p->status == GROUP_MGR_MENU_ITEM_STATE_EXPANDED) {
      pExpanded = p;
      // Places the submenu just right of this list, with its top at the top of the expanded row.
      // For row 1 and a top of 385 that is 346, so the first entry of the submenu lines up with
      // its parent. The shifts are already included, as the submenu works out its own from this
      // point.
      ptSub = {ax + 1 + Wb - dx, ay + dy - ENTRY_H * i};
    }
  }
  // Drawn after the loop so that the submenu lies on top. If the parent list was pushed to 591
  // with a width of 208, the submenu is anchored at 800 and shifted back by 209 to 591, right over
  // its parent.
  if (pExpanded != nullptr && pExpanded->first_child != nullptr) {
    T_NAV_GROUP_bMenuDraw(pBitmap, pExpanded->first_child, &ptSub);
  }
  return TRUE;
}

void T_NAV_GROUP_vMenuWindowDraw(POPUP_WINDOW* pWindow, BITMAP* pBitmap) {
  if (pWindow == nullptr) return;
  // The cast is valid only while parent is the first member of POPUP_MENU_WINDOW; the key handler
  // depends on the same layout.
  auto* pMenu = reinterpret_cast<POPUP_MENU_WINDOW*>(pWindow);
  T_NAV_GROUP_bMenuDraw(pBitmap, pMenu->pMenu, &pWindow->ptAnchor);
}

// ---- Keys --------------------------------------------------------------------------------

BOOLEAN T_NAV_GROUP_bMenuWindowHandleKeys(POPUP_WINDOW* pWindow, const MSG_KEY_CHANGE* pKey) {
  // FALSE means that the key was not used, which happens only without a window, a key, a tree or a
  // highlighted entry. All other keys count as handled, even those that only give the bad key
  // click.
  if (pWindow == nullptr || pKey == nullptr) return FALSE;
  auto* pMenu = reinterpret_cast<POPUP_MENU_WINDOW*>(pWindow);
  ITEM* pRoot = pMenu->pMenu;
  if (pRoot == nullptr) return FALSE;
  // The current entry: past idle entries, into expanded ones, to the highlighted one.
  ITEM* pCur = pRoot;
  // With New expanded and New Waypoint highlighted, the walk goes from New into its children,
  // passes the idle New Group and stops at New Waypoint. It ends with null if the list it entered
  // has no highlighted entry.
  while (pCur != nullptr && pCur->status != GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED) {
    pCur = pCur->status == GROUP_MGR_MENU_ITEM_STATE_EXPANDED ? pCur->first_child : pCur->next;
  }
  if (pCur == nullptr) return FALSE;

  // Exit is tested before the cursor and closes the whole menu from any level, unlike west, which
  // goes back one level at a time.
  if (pKey->key == KEY_BIT_EXIT) {
    s_vCloseMenu(pMenu);
    return TRUE;
  }
  // The two ends are found by following the links from the current entry, so they belong to the
  // list it stands in, which may be a submenu. They are needed for wrapping around.
  ITEM* pFirst = pCur;
  while (pFirst->last != nullptr) pFirst = pFirst->last;
  ITEM* pLastEntry = pCur;
  while (pLastEntry->next != nullptr) pLastEntry = pLastEntry->next;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
    case CURSOR_SOUTH: {
      if (pFirst == pLastEntry) {
        L_SEMA_Signal(SEMA_KEYCLICK_BAD);
        break;
      }
      // Wraps at both ends: north from the first entry goes to the last, and south from the last
      // goes to the first. The old entry is made idle before the new one is highlighted, so the
      // list keeps one highlight.
      ITEM* pNew = pKey->cursor == CURSOR_NORTH ? (pCur->last != nullptr ? pCur->last : pLastEntry)
                                                : (pCur->next != nullptr ? pCur->next : pFirst);
      pCur->status = GROUP_MGR_MENU_ITEM_STATE_IDLE;
      pNew->status = GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED;
      L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
      break;
    }
    case CURSOR_EAST:
      if (pCur->first_child != nullptr) {
        pCur->status = GROUP_MGR_MENU_ITEM_STATE_EXPANDED;
        pCur->first_child->status = GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED;
        // Clears what an earlier visit left behind, since closing resets only the top-level list.
        // If Date was run from Search By, it is still marked as highlighted, and without this loop
        // it would be drawn highlighted along with Name at the next expansion.
        for (ITEM* p = pCur->first_child->next; p != nullptr; p = p->next) p->status = GROUP_MGR_MENU_ITEM_STATE_IDLE;
        L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
      } else {
        const GROUP_MGR_MENU_FUNCTION fn = pCur->p2Function;
        // The menu is closed before the handler runs, so the handler finds this popup already gone
        // and one that it installs itself is not affected by the closing.
        s_vCloseMenu(pMenu);
        L_MUTEX_LockWait(RES_NAV_DATA);
        if (fn != nullptr) fn(0);
        // The scan follows the handler under the same lock, so no other task that takes
        // RES_NAV_DATA can come in between the change and the clean-up. It starts from the root
        // group.
        if (s_bCollectsGarbage(fn)) T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
        L_MUTEX_Unlock(RES_NAV_DATA);
      }
      break;
    case CURSOR_WEST:
      // Turning the parent from expanded to highlighted is enough to hide the submenu, because
      // drawing enters only expanded entries. At the top level there is no parent, and west closes
      // the menu.
      if (pCur->parent != nullptr) {
        pCur->parent->status = GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED;
        pCur->status = GROUP_MGR_MENU_ITEM_STATE_IDLE;
        L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
      } else {
        s_vCloseMenu(pMenu);
      }
      break;
    default:
      L_SEMA_Signal(SEMA_KEYCLICK_BAD);
      break;
  }
  return TRUE;
}

// ---- Opening the menus -------------------------------------------------------------------

void T_NAV_GROUP_vGeneralInitPopupMenu(POPUP_MENU_WINDOW* pWindow) {
  // The caller must set pMenu and ptAnchor first. Neither ptAnchor nor pDestoryFunc is touched
  // here, so both keep what the window already holds, and closing will call a pDestoryFunc that is
  // still set.
  if (pWindow == nullptr) return;
  pWindow->parent.strTitle = nullptr;
  // The menu drawing does not read these sizes; it measures the list each time.
  pWindow->parent.nWidth = 0;
  pWindow->parent.nHeight = 0;
  pWindow->parent.pDrawFunc = T_NAV_GROUP_vMenuWindowDraw;
  pWindow->parent.pKeyHandleFunc = T_NAV_GROUP_bMenuWindowHandleKeys;
  pWindow->parent.bActive = TRUE;
  pWindow->parent.pData = nullptr;
  pWindow->pData = nullptr;
  // Marks only the root and does not clear another highlight in the list, which is why s_vOpen
  // makes the list idle beforehand.
  if (pWindow->pMenu != nullptr) pWindow->pMenu->status = GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED;
  vSetPopupWindow(&pWindow->parent);
}

void T_NAV_GROUP_vSetupBrowseOptionsMenu(void) { s_vOpen(&OptionsMenu, &s_MenuNew, FALSE); }
void T_NAV_GROUP_vSetupBrowseGroupMenu(void) { s_vOpen(&BrowseMenuGroup, &s_GroupMenuOpen, TRUE); }
void T_NAV_GROUP_vSetupBrowseWaypointMenu(void) { s_vOpen(&BrowseMenuWaypoint, &s_WaypointMenuEdit, TRUE); }
void T_NAV_GROUP_vSetupBrowseWaypointMenuInRoute(void) {
  s_vOpen(&BrowseMenuWaypointInRoute, &s_WaypointMenuReorderInRoute, TRUE);
}
void T_NAV_GROUP_vSetupBrowseRouteMenu(void) { s_vOpen(&BrowseMenuRoute, &s_RouteMenuOpen, TRUE); }
void T_NAV_GROUP_vSetupBrowseTrackMenu(void) { s_vOpen(&BrowseMenuTrack, &s_TrackMenuEdit, TRUE); }
void T_NAV_GROUP_vSetupEditRouteMenu(void) { s_vOpen(&BrowseMenuEditRoute, &s_RouteEditMenuReorder, TRUE); }
// The four search menus have separate windows but share one list of entries. Opening one of them
// therefore also resets the highlight the others would show.
void T_NAV_GROUP_vSetupSearchGroupMenu(void) { s_vOpen(&BrowseMenuSearchGroup, &s_GroupSearchJumpTo, TRUE); }
void T_NAV_GROUP_vSetupSearchWaypointMenu(void) { s_vOpen(&BrowseMenuSearchWaypoint, &s_GroupSearchJumpTo, TRUE); }
void T_NAV_GROUP_vSetupSearchRouteMenu(void) { s_vOpen(&BrowseMenuSearchRoute, &s_GroupSearchJumpTo, TRUE); }
void T_NAV_GROUP_vSetupSearchTrackMenu(void) { s_vOpen(&BrowseMenuSearchTrack, &s_GroupSearchJumpTo, TRUE); }

void T_NAV_GROUP_vSetupMultipleSelectBrowseMenu(void) {
  // Must come before the relinking below. If the tree were first built inside s_vOpen, s_vList
  // would set the link after Open back to Select and lose the choice made here.
  s_vEnsureTree();
  const U16 u16Id = u16HighlightedId();
  const bool bSelected = bItemSelected(u16Id);
  ITEM* pRoot = nullptr;
  switch (sWindow().eMultiSelectMode) {
    case GROUP_MULTI_SELECT_SHARE:
    case GROUP_MULTI_SELECT_LOCK:
      // The text tells what will happen to the highlighted item, but both entries run the same
      // handler. There is no Open entry in these two modes.
      pRoot = bSelected ? &s_MenuMSBDeselectForShareOrLock : &s_MenuMSBSelectForShareOrLock;
      break;
    case GROUP_MULTI_SELECT_SETWAYPOINTICON:
      return;  // that action opens the directory instead
    case GROUP_MULTI_SELECT_DUPLICATE:
      // A group can only be opened in this mode, not selected. Any other item falls through to the
      // general menu with Open and Select or Deselect.
      if (T_NAV_GROUP_bIsGroupId(u16Id)) {
        pRoot = &s_MenuMSBOpenForDuplicate;
        break;
      }
      [[fallthrough]];
    default:
      pRoot = &s_MenuMSBOpen;
      // Swaps the second entry of the shared list. Only this forward link changes, as Select and
      // Deselect both already point back to Open.
      s_MenuMSBOpen.next = bSelected ? &s_MenuMSBDeSelect : &s_MenuMSBSelect;
      s_MenuMSBOpen.next->status = GROUP_MGR_MENU_ITEM_STATE_IDLE;
      break;
  }
  s_vOpen(&BrowseMenuMultipleSelect, pRoot, TRUE);
}

// Returns the live entry that the menus use, not a copy, so changing its status or links changes
// the menu itself. The name must not be null and is compared with case; an unknown name gives
// null.
GROUP_MGR_MENU_ITEM* T_NAV_GROUP_pGetMenuRoot(const char* pcName) {
  s_vEnsureTree();
  struct ROOT {
    const char* pcName;
    ITEM* pRoot;
  };
  // One name stands for all four search menus because they share a root. The multi-select menus
  // have no name here, so they cannot be looked up.
  static const ROOT s_aRoots[] = {
      {"options", &s_MenuNew},
      {"group", &s_GroupMenuOpen},
      {"waypoint", &s_WaypointMenuEdit},
      {"waypoint_in_route", &s_WaypointMenuReorderInRoute},
      {"route", &s_RouteMenuOpen},
      {"track", &s_TrackMenuEdit},
      {"edit_route", &s_RouteEditMenuReorder},
      {"search", &s_GroupSearchJumpTo},
  };
  for (const ROOT& r : s_aRoots) {
    if (std::strcmp(r.pcName, pcName) == 0) return r.pRoot;
  }
  return nullptr;
}
