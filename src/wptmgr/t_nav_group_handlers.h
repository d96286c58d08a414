// Handlers of the waypoint manager's option menus and the actions its keys start. Menu
// handlers take one U32 they do not use and act on the highlighted row or the current
// directory; they run on the navigation task under RES_NAV_DATA.
#pragma once

#include "nav/nav_records.h"
#include "system/types.h"

// ---- Menu handlers.
void T_NAV_GROUP_vNewGroup(U32 u32Unused);
void T_NAV_GROUP_vNewWaypoint(U32 u32Unused);
void T_NAV_GROUP_vNewRoute(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndDelete(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndExport(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndDuplicate(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndMove(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndShow(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndHide(U32 u32Unused);
void T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon(U32 u32Unused);
void T_NAV_GROUP_vSearchByName(U32 u32Unused);
void T_NAV_GROUP_vSearchByDistance(U32 u32Unused);
void T_NAV_GROUP_vSearchByDate(U32 u32Unused);
void T_NAV_GROUP_vSearchByIcon(U32 u32Unused);
void T_NAV_GROUP_vSearchByIconCategory(U32 u32Unused);
void T_NAV_GROUP_vSelectAllAndDelete(U32 u32Unused);
void T_NAV_GROUP_vSelectAllAndExport(U32 u32Unused);
void T_NAV_GROUP_vSelectAllAndShow(U32 u32Unused);
void T_NAV_GROUP_vSelectAllAndHide(U32 u32Unused);
void T_NAV_GROUP_vSetAsDefaultGroup(U32 u32Unused);
void T_NAV_GROUP_vAddRemoveGroup(U32 u32Unused);
void T_NAV_GROUP_vEditGroup(U32 u32Unused);
void T_NAV_GROUP_vDeleteGroupEX(U32 u32Unused);
void T_NAV_GROUP_vMoveGroup(U32 u32Unused);
void T_NAV_GROUP_vRouteEditReorder(U32 u32Unused);
void T_NAV_GROUP_vEditWaypoint(U32 u32Unused);
void T_NAV_GROUP_vDeleteWaypointEX(U32 u32Unused);
void T_NAV_GROUP_vDeleteAllInstancesWaypoint(U32 u32Unused);
void T_NAV_GROUP_vCopyHighlightedItem(U32 u32Unused);
void T_NAV_GROUP_vSaveAsWaypoint(U32 u32Unused);
void T_NAV_GROUP_vCutHighlightedItem(U32 u32Unused);
void T_NAV_GROUP_vWaypointCursorTo(U32 u32Unused);
void T_NAV_GROUP_vWaypointGoTo(U32 u32Unused);
void T_NAV_GROUP_vWaypointTarget(U32 u32Unused);
void T_NAV_GROUP_vWaypointGrid(U32 u32Unused);
void T_NAV_GROUP_vTravelRouteForward(U32 u32Unused);
void T_NAV_GROUP_vTravelRouteReverse(U32 u32Unused);
void T_NAV_GROUP_vAddRemoveRoute(U32 u32Unused);
void T_NAV_GROUP_vEditRoute(U32 u32Unused);
void T_NAV_GROUP_vDeleteRouteEX(U32 u32Unused);
void T_NAV_GROUP_vDeleteAllInstancesRoute(U32 u32Unused);
void T_NAV_GROUP_vDupicateRoute(U32 u32Unused);
void T_NAV_GROUP_vSaveAsRoute(U32 u32Unused);
void T_NAV_GROUP_vMoveRoute(U32 u32Unused);
void T_NAV_GROUP_vRouteInfo(U32 u32Unused);
void T_NAV_GROUP_vEditTrack(U32 u32Unused);
void T_NAV_GROUP_vDeleteTrackEX(U32 u32Unused);
void T_NAV_GROUP_vDeleteAllInstancesTrack(U32 u32Unused);
void T_NAV_GROUP_vDupicateTrack(U32 u32Unused);
void T_NAV_GROUP_vSaveAsTrack(U32 u32Unused);
void T_NAV_GROUP_vMoveTrack(U32 u32Unused);
void T_NAV_GROUP_vRouteEditDelete(U32 u32Unused);
void T_NAV_GROUP_vSearchJumpTo(U32 u32Unused);
void T_NAV_GROUP_vSearchDeleteEX(U32 u32Unused);
void T_NAV_GROUP_vSelectItem(U32 u32Unused);
void T_NAV_GROUP_vDeleteSelectedItems(U32 u32Unused);
void T_NAV_GROUP_vShareSelectedItems(U32 u32Unused);
void T_NAV_GROUP_vNoShareSelectedItems(U32 u32Unused);
void T_NAV_GROUP_vHideSelectedItems(U32 u32Unused);
void T_NAV_GROUP_vShowSelectedItems(U32 u32Unused);
void T_NAV_GROUP_vSelectAllAndShare(U32 u32Unused);
void T_NAV_GROUP_vSelectAllAndLock(U32 u32Unused);

// ---- Actions of the key map.
// Leaves the search results for the directory they were started from.
void T_NAV_GROUP_vExitSearch(void);
// Yes action of "Exit and Discard?": undoes the edits of the group or route edit mode.
void T_NAV_GROUP_vDiscardChangesConfirm(void);
// Yes action of removing the highlighted item from the group being edited.
void T_NAV_GROUP_vRemoveItemConfirm(void);
// Completes the selection of multi-select mode (east on the options bar).
void T_NAV_GROUP_vSetupMultipleSelectOptionsMenu(void);
// Pastes the cut or copied selection into the current directory.
void T_NAV_GROUP_vPasteSelectedItems(void);
// Builds and opens the Waypoint Settings form.
void T_NAV_GROUP_vEditWaypointSettingsDiag(void);
// Moves the route point at the list index one place up (TRUE) or down and re-lists the route.
void T_NAV_GROUP_vRouteEditChangeWaypointOrder(U16 u16Index, BOOLEAN bIsUp);
// Rebuilds the path bar for the highlighted search result.
void T_NAV_GROUP_vGetRootPath(void);
// A copy of the route record's content in the region its not-shared bit names, waypoints
// copied as needed; its route id, 0xFFFF on failure.
U16 T_NAV_GROUP_u16CopyRouteContent(const ROUTE* pRoute);
