// Popup forms of the waypoint manager: the records a form is made of, the engine's state and
// its operations, and the forms that create and change waypoints and groups. Internal to
// src/wptmgr/t_nav_group*.cpp (and their tests). Keys run on the navigation task, drawing on
// the view task.
#pragma once

#include "graphics/g_bitmap.h"
#include "nav/nav_records.h"
#include "nav/t_nav_group_data.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/types.h"
#include "screen/u_keyboard.h"
#include "wptmgr/t_nav_group_popup.h"

// Kinds of a form row; the value is the letter of the row's mask.
typedef enum tag_GROUP_MGR_EDIT_TYPE {
  EDIT_TYPE_INVALID = 0,
  EDIT_TYPE_SAVE = 10,
  EDIT_TYPE_STATIC = 32,
  EDIT_TYPE_00 = 48,
  EDIT_TYPE_01 = 49,
  EDIT_TYPE_03 = 51,
  EDIT_TYPE_05 = 53,
  EDIT_TYPE_07 = 55,
  EDIT_TYPE_09 = 57,
  EDIT_TYPE_ICON_ARRAY = 65,
  EDIT_TYPE_YESNO = 66,
  EDIT_TYPE_CHAR = 67,
  EDIT_TYPE_ICON = 73,
  EDIT_TYPE_STRING_LIST = 76,
  EDIT_TYPE_MIXED_CHAR = 77,
  EDIT_TYPE_COLOR = 79,
  EDIT_TYPE_NS = 83,
  EDIT_TYPE_TRACKSTYLE = 84,
  EDIT_TYPE_CHAR_U = 85,
  EDIT_TYPE_ICON_VAR = 86,
  EDIT_TYPE_EW = 87,
} GROUP_MGR_EDIT_TYPE;

// POPUP_WINDOW, the head of every popup of the window: t_nav_group_popup.h.

struct tag_POPUP_EDIT_WINDOW;
typedef BOOLEAN (*FORM_UPDATE_FUNCTION)(tag_POPUP_EDIT_WINDOW* pForm);
typedef void (*FORM_SAVE_FUNCTION)(void* pData, U16 u16Index);
typedef void (*FORM_CANCEL_FUNCTION)(U16 u16Index);
typedef void (*FORM_HOOK_FUNCTION)(tag_POPUP_EDIT_WINDOW* pForm);

// One row of a form.
typedef struct tag_EDIT_FIELD {
  LANGUAGE_MESSAGE name;      // label; NULL ends the table
  S16 highlight;              // -1 not selected, 0 row selected, n >= 1 text cursor on cell n
  GROUP_MGR_EDIT_TYPE type;
  U16 string_len;             // character cells (1 for one-value rows)
  char* value_string;         // text (8-bit or UTF-16BE) or a one-byte value
  const char* candidate_mask; // one letter per cell; a blank is a fixed character
  S16 left_part_percent;      // label column in percent of the width; 0 means 40
  BOOLEAN bInactive;          // not drawn, not selectable
  FORM_HOOK_FUNCTION pHookDataFunc;
  const void* const* pDisplayList;  // choices of list rows
  U16 nDisplayList;
  BOOLEAN bDisabled;          // drawn, not selectable
} EDIT_FIELD;

// A form: the popup head, its rows and its callbacks.
typedef struct tag_POPUP_EDIT_WINDOW {
  POPUP_WINDOW parent;
  EDIT_FIELD* pEditFields;
  BOOLEAN bDirty;
  FORM_UPDATE_FUNCTION pUpdateDataFunc;  // copies and checks the rows into pData; FALSE refuses
  FORM_SAVE_FUNCTION pSaveFunc;
  FORM_CANCEL_FUNCTION pCancelFunc;
  void* pData;
  U16 u32Index;   // item edited; 0xFFFF for a new one
  BOOLEAN bOutside;
} POPUP_EDIT_WINDOW;

// Icon categories of the icon rows.
typedef enum tag_ICONCATEGORY_MENU {
  ICONCATEGORY_DEFAULT = 0,
  ICONCATEGORY_ENVIRONMENT = 1,
  ICONCATEGORY_FISH = 2,
  ICONCATEGORY_RECREATION = 3,
  ICONCATEGORY_NAVIGATION = 4,
  ICONCATEGORY_SUPPLIES = 5,
  ICONCATEGORY_ALERTS = 6,
  ICONCATEGORY_GEOMETRY = 7,
  ICONCATEGORY_ICE = 8,
  ICONCATEGORY_COUNT = 9,
} ICONCATEGORY_MENU;

// The Waypoint Settings record.
typedef struct tag_WAYPOINT_SETTINGS {
  U8 u8DefaultWaypointIcon;
  BOOLEAN s_bTurnOnSelection;
} WAYPOINT_SETTINGS;

inline constexpr U16 KEY_CODE_EXIT = 8;
inline constexpr U16 KEY_CODE_CURSOR = 16;
inline constexpr U16 KEY_CODE_MARK = 128;
inline constexpr U16 KEY_CODE_END_EDIT = 512;

namespace nav_group {

// ---- Engine state, owned by t_nav_group_form.cpp.
struct FORM_STATE {
  BOOLEAN bEditMenuChange = FALSE;  // a row's cells are being edited (the save panel is up)
  BOOLEAN bMarkFlag = FALSE;        // MARK saves the open form
  // The new item the open form makes; leaving it unsaved gives its default number back.
  BOOLEAN bNewGroupCreated = FALSE;
  BOOLEAN bNewWaypointCreated = FALSE;
  BOOLEAN bNewRouteCreated = FALSE;
  S32 s32OldGroupCount2Name = 1;  // 'SGID' before the default group name took it
  char strCreateTime[64] = {};    // the shared footer line of the creation time
};
const FORM_STATE& sFormState(void);
void vSetEditMenuChange(BOOLEAN bOn);
void vSetMarkFlag(BOOLEAN bOn);
void vSetNewGroupCreated(BOOLEAN bOn);
void vSetNewWaypointCreated(BOOLEAN bOn);
void vSetNewRouteCreated(BOOLEAN bOn);
void vRememberGroupCounter(S32 nCounter);
// The footer list of a form: the creation time line alone.
char** ppCreateFooter(void);

// The icon lists of the icon rows (U16 icon numbers stored in the pointer slots).
extern const void* const* const s_apIconCategoryLists[ICONCATEGORY_COUNT];
extern const U16 s_au16IconCategoryCounts[ICONCATEGORY_COUNT];
extern const void* const s_StringListIconCategory[ICONCATEGORY_COUNT];
extern const void* const ICONCATEGORY_MOB_ARRAY[1];

// The icon number of an icon-list entry.
inline U16 u16IconOf(const void* pEntry) { return static_cast<U16>(reinterpret_cast<uintptr_t>(pEntry)); }
// The first index of the icon in the full list; 0 when absent.
U8 u8DefaultIconIndex(U8 u8Icon);
// The two rows of the icon chooser: "Icon Category" (its change refills the icon row) and
// "Icon" (the list of the full category); the values are list indexes.
void vIconChooserRows(EDIT_FIELD* pFields, char* pcCategory, char* pcIcon);
// Sets every row's cursor: the first 0, the others -1.
void vResetFormCursors(EDIT_FIELD* pFields);
// Centres the window right of the data-box column.
void vCentreWindow(POPUP_WINDOW* pWindow, S32 nWidth, S32 nHeight);
// The time a new item is made: 'IDTM', or the unit's clock while 'IDTM' is unknown (the store
// takes no item with the time 0 into a group).
U32 u32CreationTime(void);
// Fills the creation time line with "Created: <time> <date>" of the time.
void vMakeCreateFooter(U32 u32Time);
// Makes the form the open popup with the engine's defaults (draw, key operation, flags).
void vOpenForm(POPUP_EDIT_WINDOW* pForm);
// Queues the "Save Changes?" confirmation an EXIT asked for; the key handler calls it after
// giving back RES_NAV_DATA.
void vQueueFormConfirmation(void);
// The steps of a form opened while the window is not up: keys, layer, state, click.
void vOutsideWindowSteps(void);
// Trims trailing blanks of a 12-byte name (UI string), keeping its first character.
void vTrimName(char* pcName, U32 u32Bytes);
// Name units of a UI string in nBytes (16-bit big-endian units when bWide), and whether unit
// nUnit is a blank (U+0020, or U+3000 in a wide string).
size_t nNameUnits(const char* pc, size_t nBytes, bool bWide);
bool bBlankNameUnit(const char* pc, size_t nUnit, bool bWide);
// A name row of nNarrowCells (8-bit) or nWideCells (wide language) cells into a name field
// of nBytes, trailing blanks removed but never its first character.
void vTakeRowName(char* pcDest, size_t nBytes, const char* pcRow, size_t nNarrowCells, size_t nWideCells);
// The default group name ("GP%03d" of 'SGID', widened in wide languages): remembers the
// counter and advances 'SGID'.
char* pGetDefaultGroupName(void);
// Writes a counter setting at writer priority 2.
void vWriteCounter(FOURCHARID id, S32 nValue);

}  // namespace nav_group

// ---- Engine (t_nav_group_form.cpp).
BOOLEAN T_NAV_GROUP_bEditWindowHandleKeys(POPUP_WINDOW* pWindow, const MSG_KEY_CHANGE* pKey);
BOOLEAN T_NAV_GROUP_bEditWaypointSettingsWindowHandleKeys(POPUP_WINDOW* pWindow, const MSG_KEY_CHANGE* pKey);
U16 T_NAV_GROUP_cEditWindowStepValue(const void* const* pList, U16 nList, U16 u16Old, U8 u8Letter, BOOLEAN bForward);
void T_NAV_GROUP_vEditWindowSaveAndExit(void);
void T_NAV_GROUP_vEditWindowCancelAndExit(void);
void T_NAV_GROUP_vExitDialog(POPUP_WINDOW* pWindow);
void T_NAV_GROUP_vEditTrackStyleChange(POPUP_EDIT_WINDOW* pForm);
void T_NAV_GROUP_vEditIconCategoryChange(POPUP_EDIT_WINDOW* pForm);
// Advances 'SGID' by one.
void T_NAV_GROUP_vUpdateGroupNameCounter(void);

// ---- Drawing (t_nav_group_form_draw.cpp).
void T_NAV_GROUP_vEditWindowDraw(POPUP_WINDOW* pWindow, BITMAP* pBitmap);
void T_NAV_GROUP_vWaypointSettingsRender(BITMAP* pBitmap, WINDOW_SPECIFICATION* pWindowSpec);

// ---- Waypoint forms (t_nav_group_wptform.cpp).
void T_NAV_GROUP_vNewWaypoint(U32 u32Unused);
void T_NAV_GROUP_vEditWaypoint(U32 u32Unused);
BOOLEAN T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(U16 u16Index);
void T_NAV_GROUP_vSaveAsWaypoint(U32 u32Unused);
void T_NAV_GROUP_vWaypointSettings_Setup(void);
void T_NAV_GROUP_vEditWaypointSettingsDiag(void);
void T_NAV_GROUP_vSelectWaypointIconForMark(void);
void T_NAV_GROUP_vSelectWaypointIconForVesselMark(void);
BOOLEAN T_NAV_GROUP_vUpdateEditDataWaypoint(POPUP_EDIT_WINDOW* pForm);
void T_NAV_GROUP_vSaveWaypoint(void* pData, U16 u16Index);
BOOLEAN T_NAV_GROUP_vUpdateSaveAsDataWaypoint(POPUP_EDIT_WINDOW* pForm);
void T_NAV_GROUP_vWaypointSaveAs(void* pData, U16 u16Index);
BOOLEAN T_NAV_GROUP_vUpdateEditWaypointSettings(POPUP_EDIT_WINDOW* pForm);
void T_NAV_GROUP_vSaveWaypointSettings(void* pData, U16 u16Index);
BOOLEAN T_NAV_GROUP_vUpdateEditWaypointIcon(POPUP_EDIT_WINDOW* pForm);
void T_NAV_GROUP_vSaveWaypointIcon(void* pData, U16 u16Index);

// ---- Group forms (t_nav_group_grpform.cpp).
void T_NAV_GROUP_vNewGroup(U32 u32Unused);
void T_NAV_GROUP_vEditGroup(U32 u32Unused);
BOOLEAN T_NAV_GROUP_bUpdateEditDataGroup(POPUP_EDIT_WINDOW* pForm);
void T_NAV_GROUP_vSaveGroupHeader(void* pData, U16 u16Index);
