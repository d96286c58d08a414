// Menu rows: the display strings of a row (its value in the display unit, the control's
// limits in that unit, the value text). Runs on the menu task and on the menu layers, with
// RES_MENU held.
#pragma once

#include "ui/t_menustate.h"

// Refreshes value, units, unitsValue, the limit fields, CurSelection and value_string of one
// row from the data store. bForceUpdate makes sliders re-read their item even while a key
// repeat is editing them.
void T_MENU_vUpdateDisplayStrings(MENU_ITEM* pItem, BOOLEAN bForceUpdate);
