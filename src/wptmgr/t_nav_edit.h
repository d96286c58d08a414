// Navigation edit pages: small full-window editors and pick lists that the navigation task
// opens over the chart, one at a time, on the layer NAV_EDIT_LAYER. The engine keeps which
// page is open, opens and closes pages, draws the open one and gives it the keys.
//
// Threads and locks: setups, keys and the reset run on the navigation task; the draw callback
// on the view task; the Yes/No callbacks of confirmation boxes a page raises on the
// message-box task. RES_NAV_EDIT (10) guards the page state; it is taken before RES_NAV_DATA
// (9). The confirmation callbacks take no lock: they run with RES_MESSAGEBOX_CONF held, which
// a page's key handler takes while holding RES_NAV_EDIT.
#pragma once

#include "chart/t_nav_host.h"
#include "graphics/g_bitmap.h"
#include "nav/t_nav_twr_sort.h"
#include "platform/chartkit/ais_decoder.h"
#include "screen/t_view.h"
#include "system/types.h"
#include "screen/u_keyboard.h"

// The open page.
typedef enum tag_NAV_EDIT_STATE : S32 {
  NAV_EDIT_NONE = 0,
  NAV_EDIT_SELECT_TRACK = 1,
  NAV_EDIT_CURRENT_TRACK_APPEARANCE = 2,
  NAV_EDIT_TRACK = 3,
  NAV_EDIT_TRACK_DEFAULT = 4,
  NAV_EDIT_SELECT_WAYPOINT = 5,
  NAV_EDIT_WAYPOINT = 6,
  NAV_EDIT_SELECT_ROUTE = 7,
  NAV_EDIT_ROUTE = 8,
  NAV_EDIT_ROUTE_INFO = 9,
  NAV_EDIT_AIS_CPA_LIMIT = 10,
  NAV_AIS_LIST = 11,
  NAV_EDIT_SELECT_TWR_POINT = 12,
  NAV_EDIT_SELECT_TWR_POINT_ACTION = 13,
} NAV_EDIT_STATE;

// The callbacks an opener passes in (the waypoint and point ones are the navigation task's,
// which opens these pages through its host table).
typedef void NAV_EDIT_POINT_ACTION_FUNCTION(U32 u32Action, ST_POINT_TYPE_INDEX* pPoint);
typedef void NAV_EDIT_TRACK_FUNCTION(U32 u32TrackIndex);
typedef void NAV_EDIT_SELECT_ROUTE_FUNCTION(U16 u16RouteIndex, BOOLEAN bReverse);
typedef void NAV_EDIT_SELECT_TRACK_FUNCTION(U16 u16TrackIndex);

// ---- Page setups (navigation task). None sounds a click; each replaces an open page
// without calling that page's callbacks.

// The select-waypoint page: the stored waypoints sorted by the choice 'SNWS'. pSelect gets the
// chosen slot after the page closed (directly, or after a Yes to pConfirmation when given).
// FALSE, nothing opened, when there is no waypoint.
BOOLEAN T_NAV_EDIT_bSelectWaypointSetup(NAV_EDIT_SELECT_WAYPOINT_FUNCTION* pSelect, LANGUAGE_MESSAGE pConfirmation,
                                        LANGUAGE_MESSAGE pTitle, BOOLEAN bIncludeNetworked);
// The select-point page: waypoints and route starts and ends. Opens in any case; TRUE when
// the list is not empty. pSelect gets a pointer to the chosen entry before the page closes.
// The list never holds track ends (bIncludeTrackEnds is not used).
BOOLEAN T_NAV_EDIT_bSelectTWRPointSetup(NAV_EDIT_SELECT_POINT_FUNCTION* pSelect, LANGUAGE_MESSAGE pConfirmation,
                                        LANGUAGE_MESSAGE pTitle, BOOLEAN bIncludeNetworked,
                                        BOOLEAN bIncludeTrackEnds, BOOLEAN bAllowFlyoutPositionMenu);
// The current track's visibility, style and colour ('SCTV', 'SNCP', 'SNCC').
void T_NAV_EDIT_vCurrentTrackAppearanceSetup(void);
// The defaults of saved tracks ('SNDV', 'SNDS', 'SNRC', 'SNDC').
void T_NAV_EDIT_vTrackDefaultsSetup(void);
// Name, visibility, style and colour of saved track u32TrackIndex; pSave or pCancel (either
// may be null) gets the index after the page closed.
void T_NAV_EDIT_vEditTrackSetup(U32 u32TrackIndex, NAV_EDIT_TRACK_FUNCTION* pSave, NAV_EDIT_TRACK_FUNCTION* pCancel,
                                LANGUAGE_MESSAGE pTitle);
// Name, position and icon of the waypoint in slot nIndex, edited in a copy; pSave or pCancel
// (either may be null) gets the slot after the page closed.
void T_NAV_EDIT_vEditWaypointSetup(U32 nIndex, NAV_EDIT_SELECT_WAYPOINT_FUNCTION* pSave,
                                   NAV_EDIT_SELECT_WAYPOINT_FUNCTION* pCancel, LANGUAGE_MESSAGE pTitle);
// Name and points of route nIndex (0..49), edited in a copy; pSave or pCancel (either may be
// null) gets the index after the page closed.
void T_NAV_EDIT_vEditRouteSetup(U32 nIndex, NAV_EDIT_TRACK_FUNCTION* pSave, NAV_EDIT_TRACK_FUNCTION* pCancel,
                                LANGUAGE_MESSAGE pTitle);
// The points of route nIndex with the bearing and length of every leg, and the way from the
// boat to the first point; the title is followed by the route's name.
void T_NAV_EDIT_vRouteInfoSetup(U32 nIndex, LANGUAGE_MESSAGE pTitle);
// The stored routes sorted by name, with a Direction row (forward or reverse) first when
// bAskDirection; the saved tracks sorted by name. pSelect gets the choice after the page
// closed (directly, or after a Yes to pConfirmation when given). FALSE, nothing opened, on an
// empty list.
BOOLEAN T_NAV_EDIT_bSelectRouteSetup(BOOLEAN bAskDirection, NAV_EDIT_SELECT_ROUTE_FUNCTION* pSelect,
                                     LANGUAGE_MESSAGE pConfirmation, LANGUAGE_MESSAGE pTitle);
BOOLEAN T_NAV_EDIT_bSelectTrackSetup(NAV_EDIT_SELECT_TRACK_FUNCTION* pSelect, LANGUAGE_MESSAGE pConfirmation,
                                     LANGUAGE_MESSAGE pTitle);
// The AIS collision limits page: 'SCPA' (nautical miles, 0..99.99) and 'STCP' (minutes,
// 0..5999), edited digit by digit; the check key (0x200) saves the value being edited.
void T_NAV_EDIT_vAisLimitsSetUp(void);
// The AIS target list: FALSE, nothing opened, when AIS is off ('SAIS') or the pool is empty.
BOOLEAN T_NAV_vAisTargetListSetup(void);

// ---- Engine entries.

// Draw callback of NAV_EDIT_LAYER (view task): the open page into the full-window bitmap.
void T_NAV_EDIT_vRender(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
// Gives one key message to the open page (navigation task). TRUE when the page consumed it;
// then one redraw (SEMA_VIEW_UPDATE) is asked for after RES_NAV_EDIT is released. FALSE, no
// click and no redraw, when no page is open or the page does not take that key.
BOOLEAN T_NAV_EDIT_bHandleKeys(const MSG_KEY_CHANGE* pKey);
// Closes any open page (no callbacks, no click) and writes 'SNWS' = 0 at the writer priority.
void T_NAV_EDIT_vReset(U32 u32Priority);
// Closes the open page: its keys (every key but POWER) and its layer are withdrawn. Nothing
// when no page is open.
void T_NAV_EDIT_vResetState(void);
// From the point-action fly-out back to the page it was opened over.
void T_NAV_EDIT_vResetState_PointAction(void);
// The open page (any thread; a plain read).
NAV_EDIT_STATE T_NAV_EDIT_eGetState(void);

// ---- Confirmation callbacks of the pages (message-box task).

// Select-waypoint page: Yes takes the selected waypoint, No closes the page.
void T_NAV_vSWSelect(void);
void T_NAV_vSWCancel(void);
// Select-point page: Yes takes the selected point; the fly-out's Yes its selected action.
void T_NAV_vSelectTWRPoint(void);
void T_NAV_vSelectTWRPointAction(void);
// Track pages: Yes saves the current-track page, the defaults page or the edit-track page;
// No drops the changes of any of them.
void T_NAV_vECTSave(void);
void T_NAV_vEDTSave(void);
void T_NAV_vETSave(void);
void T_NAV_vETCancel(void);
// Edit-waypoint page: the save (writes the copy, closes, calls pSave), the same with the good
// click (Yes), and the cancel (No).
void T_NAV_vEWSaveCommon(void);
void T_NAV_vEWSave(void);
void T_NAV_vEWCancel(void);
// Edit-route page: the save (Yes of "Save Changes?"; a failed write keeps the page open
// with the refused click) and the cancel (No, and Yes of "Discard Incomplete Route?").
void T_NAV_vERSave(void);
void T_NAV_vERCancel(void);
// Route and track pick lists: Yes hands the selected row over, No closes the page.
void T_NAV_vSRSelect(void);
void T_NAV_vSRCancel(void);
void T_NAV_vSTSelect(void);
void T_NAV_vSTCancel(void);
// AIS limits page: Yes writes the changed limits and closes the page; No closes it.
void T_NAV_vAisLimitsSave(void);
void T_NAV_vAisLimitsCancel(void);

// ---- Drawing shared by the pages (y grows upward; anchors are lower-left corners).

// The page title box centred right of a 160-pixel margin, with its text.
void T_NAV_vDrawTitleBoxString(BITMAP* pBitmap, const char* pcTitle);
// The same with the message's text in language u32Language.
void T_NAV_vDrawTitleBox(BITMAP* pBitmap, LANGUAGE_MESSAGE pTitle, U32 u32Language);
// u32LineWidth nested outlines, each one pixel inside the last.
void T_NAV_EDIT_vDrawBoldBox(BITMAP* pBitmap, COLOR color, const POINT* pptAnchor, U32 u32Width, U32 u32Height,
                             U32 u32LineWidth);
// A line u32Width long at the anchor with the footer arrow under it; nothing without a flag.
void T_NAV_vDrawScrollTab(BITMAP* pBitmap, const POINT* pptAnchor, U32 u32Width, BOOLEAN bMoreAbove,
                          BOOLEAN bMoreBelow);
// The 61 x 19 tab with an up and/or down triangle.
void T_NAV_vDrawMoreDownTab(BITMAP* pBitmap, const POINT* pptAnchor, BOOLEAN bMoreAbove, BOOLEAN bMoreBelow);

// The AIS target list hears that the target with this MMSI left the pool at index: an open
// list whose selected target it was selects the target now at index (the last one beyond
// the end; none at index 0). Takes RES_NAV_EDIT and then RES_AIS_DATA.
void T_NAV_vDeleteTargetListIndex(U32 u32Mmsi, S32 s32Index);
// The AIS target list's draw callback on NAV_EDIT_LAYER (view task).
void T_NAV_vAisRenderTargetList(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);
// Moves the chart cursor to a target of the pool (activating the cursor first): the good
// click, or the bad one without the boat's position and heading or the target's position.
// Takes RES_AIS_DATA; call it without.
void T_NAV_vCursorToAisPoint(const ais_DeviceInfo* pAisInfo);
