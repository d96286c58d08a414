// Menu rows: the display strings of a row (its value in the display unit, the control's
// limits in that unit, the value text), the width a menu needs for its rows, and the drawing
// of the highlighted row with its control. Runs on the menu task and on the menu layers
// (view task), always with RES_MENU held.
#pragma once

#include "graphics/g_bitmap.h"
#include "ui/t_menustate.h"

// Refreshes value, units, unitsValue, the limit fields and strings, CurSelection and
// value_string of one row from the data store. bForceUpdate makes sliders re-read their
// item even while a key repeat is editing them.
void T_MENU_vUpdateDisplayStrings(MENU_ITEM* pItem, BOOLEAN bForceUpdate);

// Refreshes the display strings of the first numMenuItems shown rows, copies the navigation
// items that rows name, and returns the width the menu box needs (also kept in
// minMenuWidth); sets minSelectorWidth. A named-item row keyed by anything but IRT0..IRT4,
// CLWC, ICWP or CLRT is fatal.
U32 T_MENU_u32FindMinMenuWidths(S16 numMenuItems);

// Width of a numeric entry's value box: its widest bound's digits in zeros of the size-14
// font, plus 6.
U32 T_MENU_u32FindNumericEntryBoxWidth(const M_NUMERIC_ENTRY_PARAMETERS* pParams, DATA_FORMAT format);

// Draws the highlighted row (activeMenuItemIndex) at activeItemAnchor, minMenuWidth wide,
// with its control and its highlight frame.
void T_MENU_vDrawMenuActiveItem(BITMAP* pBitmap);

// Left edge of a menu box of width u32Width, centred in the view area right of the data-box
// column (or on the screen when it does not fit there), never below 0.
S32 T_MENU_s32CentredLeft(U32 u32Width);

// When the row names a stored route or waypoint (as resolved by the last width finding):
// its name, and the row icon and right-hand marker to show (either may be NULL); else NULL.
const char* T_MENU_pcNamedItem(const MENU_ITEM* pItem, const ICON** ppIcon, const ICON** ppMarker);

// The row's title in the current language, the English title widened when it has none.
const char* T_MENU_pcTitle(const MENU_ITEM* pItem);
