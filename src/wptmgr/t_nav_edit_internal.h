// What the files of the navigation edit pages share: the engine state, the open/close
// steps, the clicks, the page-language texts and each page's key handler and renderer.
// Only the t_nav_edit*.cpp files include it. Everything here is guarded by RES_NAV_EDIT
// unless said otherwise.
#pragma once

#include "graphics/g_bitmap.h"
#include "nav/t_nav_twr_sort.h"
#include "screen/t_view.h"
#include "system/types.h"
#include "screen/u_keyboard.h"
#include "wptmgr/t_nav_edit.h"

// Largest list of a page: every waypoint slot.
inline constexpr U32 NAV_EDIT_MAX_LIST = 3000;

// The title the opener gave (the open page is T_NAV_EDIT_eGetState; both are t_nav_edit.cpp's).
LANGUAGE_MESSAGE NAV_EDIT_pTitle(void);
// The sorted lists of the pick pages, t_nav_edit.cpp's: one waypoint list, which the
// select-waypoint page and the route editor's pick list share (the later setup sorts over the
// earlier one's list), and one point list for the select-point page. Each sort fills its list
// (at most NAV_EDIT_MAX_LIST entries) and returns the store's count; the pages read the lists
// through the const pointers.
S32 NAV_EDIT_nSortWaypoints(U32 u32Sort, BOOLEAN bIncludeTemporary, BOOLEAN bIncludeNetworked);
const U16* NAV_EDIT_pu16SortedWaypoints(void);
S32 NAV_EDIT_nSortPoints(U32 u32Sort, BOOLEAN bIncludeNetworked);
const ST_POINT_TYPE_INDEX* NAV_EDIT_ptSortedPoints(void);

// Steps 3 to 5 of an opening: title and state, then the keys and the layer, drawn by the
// engine's callback unless the page brings its own.
void NAV_EDIT_vOpen(NAV_EDIT_STATE eState, LANGUAGE_MESSAGE pTitle,
                    void (*pfRender)(BITMAP*, WINDOW_SPECIFICATION_POINTER) = T_NAV_EDIT_vRender);
// The accepted or refused key click.
void NAV_EDIT_vClick(bool bGood);
// One step of a pick list's highlight on NORTH or SOUTH: rows nFirst (the sort or direction row
// when it is -1) to u32Count - 1, nRows shown from *pnTop, which follows the highlight. The good
// click only on the first event of a press; a refused step clicks bad on every event. Returns
// whether it moved.
bool NAV_EDIT_bStepList(S32* pnPosition, S32* pnTop, S32 nFirst, U32 u32Count, S32 nRows, const MSG_KEY_CHANGE* pKey);
// The pick lists' first key step: EXIT closes the page with the good click; a key other than
// the cursor pad is not the page's. TRUE when the key is settled so, with *pbTaken what the
// page answers (TRUE for EXIT, FALSE for the other key); FALSE for a cursor key, the page's own.
bool NAV_EDIT_bListKeySettled(const MSG_KEY_CHANGE* pKey, BOOLEAN* pbTaken);
// The message's text in language u32Lang (English when the language is out of range).
const char* NAV_EDIT_pcText(LANGUAGE_MESSAGE pMessage, U32 u32Lang);
// Appends pcAdd (in the current language's string form) to the UI string pcDest of
// u32Size bytes; ASCII separators are widened in a wide language.
void NAV_EDIT_vCat(char* pcDest, U32 u32Size, const char* pcAdd);
void NAV_EDIT_vCatAscii(char* pcDest, U32 u32Size, const char* pcAscii);

// A stored name as the name editors edit it: nUnits big-endian 16-bit units at pcUnits. A wide
// language's name is stored as such units already; an 8-bit language's bytes are widened one
// to a unit, and the bytes beyond the edited units are kept in pcTail (nStoredSize + 1 bytes)
// so that saving an unchanged prefix keeps them. Returns TRUE for the 8-bit form.
BOOLEAN NAV_EDIT_bLoadName(const char* pcStored, size_t nStoredSize, char* pcUnits, S32 nUnits, char* pcTail);
// The edited units back as a stored name of nStoredSize bytes (units above 0xFF become '_'
// in the 8-bit form; the kept tail follows a name that fills every unit).
void NAV_EDIT_vStoreName(const char* pcUnits, S32 nUnits, const char* pcTail, BOOLEAN bNarrow, char* pcStored,
                         size_t nStoredSize);

// Pick lists (t_nav_edit_select.cpp).
BOOLEAN NAV_EDIT_bSelectWaypointKeys(const MSG_KEY_CHANGE* pKey);
BOOLEAN NAV_EDIT_bSelectPointKeys(const MSG_KEY_CHANGE* pKey);
BOOLEAN NAV_EDIT_bPointActionKeys(const MSG_KEY_CHANGE* pKey);
void T_NAV_vSelectWaypointRender(BITMAP* pBitmap);
void T_NAV_vSelectTWRPointRender(BITMAP* pBitmap);

// Track pages (t_nav_edit_track.cpp).
BOOLEAN NAV_EDIT_bTrackAppearanceKeys(const MSG_KEY_CHANGE* pKey, bool bDefaults);
BOOLEAN NAV_EDIT_bEditTrackKeys(const MSG_KEY_CHANGE* pKey);
void NAV_EDIT_vTrackAppearanceRender(BITMAP* pBitmap, bool bDefaults);
void T_NAV_vEditTrackRender(BITMAP* pBitmap);

// AIS collision limits page (t_nav_edit_ais.cpp).
BOOLEAN T_NAV_EDIT_bEditAisCPALimitsHandleKeys(const MSG_KEY_CHANGE* pKey);
void T_NAV_vAisLimitsRender(BITMAP* pBitmap);
// Value steps of the limits page; the argument is the value state (2 CPA, 4 TCPA).
void T_NAV_vAisLimitsUp(S32 nState);
void T_NAV_vAisLimitsDown(S32 nState);
void T_NAV_vAisLimitsLeft(S32 nState);
void T_NAV_vAisLimitsRight(S32 nState);
// The check key on a value: writes it when changed, then the next row.
void T_NAV_EDIT_vAisLimitsSaveCPAUsingCheckKey(void);
void T_NAV_EDIT_vAisLimitsSaveTCPAUsingCheckKey(void);

// AIS target list page (t_nav_edit_ais_list.cpp).
BOOLEAN T_NAV_EDIT_bEditAisListHandleKeys(const MSG_KEY_CHANGE* pKey);

// Edit-waypoint page (t_nav_edit_wpt.cpp).
BOOLEAN T_NAV_vEditWaypointHandleKeys(const MSG_KEY_CHANGE* pKey);
void T_NAV_vEditWaypointRender(BITMAP* pBitmap);

// Edit-route page (t_nav_edit_route.cpp).
BOOLEAN T_NAV_vEditRouteHandleKeys(const MSG_KEY_CHANGE* pMsg);
void T_NAV_vEditRouteRender(BITMAP* pBitmap);

// Route-info page (t_nav_edit_route_info.cpp).
BOOLEAN T_NAV_vRouteInfoHandleKeys(const MSG_KEY_CHANGE* pKey);
void T_NAV_vRouteInfoRender(BITMAP* pBitmap);

// Route and track pick lists (t_nav_edit_select_route.cpp).
BOOLEAN T_NAV_vSelectRouteHandleKeys(const MSG_KEY_CHANGE* pKey);
BOOLEAN T_NAV_vSelectTrackHandleKeys(const MSG_KEY_CHANGE* pKey);
void T_NAV_vSelectRouteRender(BITMAP* pBitmap);
void T_NAV_vSelectTrackRender(BITMAP* pBitmap);
