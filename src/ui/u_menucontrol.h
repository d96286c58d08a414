// Menu controls: stateless drawing routines for one kind of menu control each (arrows, the
// action arrow, slider and progress bar, numeric entry, selection box, check mark, the action
// list and sub-menu popups, the left/right action, the combo box), and the number format of
// the menu's value texts. They keep no state and take no lock; they run on the caller's thread
// (the view task's draw callbacks) and read the parameters and the language at each call.
// Positions are lower-left anchors in the bitmap (y grows upward); colours are colour-table
// indices.
#pragma once

#include "graphics/g_bitmap.h"
#include "system/types.h"
#include "ui/u_menu.h"

// Solid triangles of 1-pixel lines in colour-table entry u32Color. The size is made odd by
// taking 1 off an even size. Left and right: the base is the vertical line x, y..y+s-1, and
// s/2 shorter lines follow towards the tip at x -/+ s/2. Up and down: the base is the
// horizontal line y, x..x+s-1, and the tip is at y +/- s/2.
void U_MENU_vDrawArrowLeft(BITMAP* pBitmap, S32 x, S32 y, U32 u32Height, U32 u32Color);
void U_MENU_vDrawArrowRight(BITMAP* pBitmap, S32 x, S32 y, U32 u32Height, U32 u32Color);
void U_MENU_vDrawArrowUp(BITMAP* pBitmap, S32 x, S32 y, U32 u32Width, U32 u32Color);
void U_MENU_vDrawArrowDown(BITMAP* pBitmap, S32 x, S32 y, U32 u32Width, U32 u32Color);

// Writes fValue with 0, 1 or 2 decimals for precision 0, 1 or 2 and 3 decimals for any other
// precision, in the current text form (UTF-16BE in languages 22..26). pcOut must hold the
// widened text: 2 x characters + 2 bytes.
void U_MENU_vPrecisionFormat(char* pcOut, float fValue, U8 u8Precision);

// The radio mark of a check-list or check-box row: on when u32State is not 0, at
// (x + row width - 54 - 5, y).
void U_MENU_vDrawControlCheckList(BITMAP* pBitmap, S32 x, S32 y, U32 u32State, U32 u32RowWidth);
void U_MENU_vDrawControlCheckBox(BITMAP* pBitmap, S32 x, S32 y, U32 u32State, U32 u32RowWidth);

// A slider or progress bar of width u32Width (132 in menus) at (x, y): the left and right
// labels (the left/right texts, else the limit strings) outside the tray, the tray at
// (x - 3, y + 3) and one fill column per step of the value's share of the range.
void U_MENU_vDrawControlSlider(BITMAP* pBitmap, S32 x, S32 y, DB_DATA_TYPE value, const M_SLIDER_PARAMETERS* pParams,
                               DATA_FORMAT format, U32 u32Width);
void U_MENU_vDrawControlProgressBar(BITMAP* pBitmap, S32 x, S32 y, DB_DATA_TYPE value,
                                    const M_PROGRESS_BAR_PARAMETERS* pParams, DATA_FORMAT format, U32 u32Width);

// A numeric entry: the value centred in a box of u32BoxWidth x u32BoxHeight at (x, y), an
// arrow each side while the value can still move that way, and the limit labels outside.
void U_MENU_vDrawControlNumericEntry(BITMAP* pBitmap, S32 x, S32 y, DB_DATA_TYPE value,
                                     const M_NUMERIC_ENTRY_PARAMETERS* pParams, DATA_FORMAT format, U32 u32BoxWidth,
                                     U32 u32BoxHeight);

// A selection box: choice u8Choice (text or icon) centred in u32SelectorWidth, with an arrow
// on each side that still has choices.
void U_MENU_vDrawControlSelectionBox(BITMAP* pBitmap, S32 x, S32 y, U8 u8Choice,
                                     const M_SELECTION_BOX_PARAMETERS* pParams, U32 u32SelectorWidth);

// An action list: the action arrow while closed (or with one choice), else the popup of its
// choices right of the row with choice u32Highlighted framed; the popup stays on the screen.
void U_MENU_vDrawControlActionList(BITMAP* pBitmap, S32 x, S32 y, U32 u32Highlighted,
                                   const M_ACTION_LIST_PARAMETERS* pParams, U32 u32RowWidth);

// A sub-menu row: the action arrow while closed (or with one choice), else the popup of its
// choices (rows u32RowHeight high) with u32Selected marked by the action arrow, or by a drawn
// triangle in the variant without arrow. The popup is kept inside the bitmap.
void U_MENU_vDrawControlSubMenu(BITMAP* pBitmap, S32 x, S32 y, U32 u32Selected, const M_SUB_MENU_PARAMETERS* pParams,
                                U32 u32RowWidth, U32 u32RowHeight);
void U_MENU_vDrawControlSubMenuWithNoArrow(BITMAP* pBitmap, S32 x, S32 y, U32 u32Selected,
                                           const M_SUB_MENU_PARAMETERS* pParams, U32 u32RowWidth, U32 u32RowHeight);

// A left/right action: each side with a text shows its arrow (highlighted while that side is
// held: bContinuous set and u32LastCursor the side's cursor direction) and its text.
void U_MENU_vDrawLeftRightAction(BITMAP* pBitmap, S32 x, S32 y, const M_LEFT_RIGHT_ACTION_PARAMETERS* pParams,
                                 U32 u32Width, U32 u32Height, BOOLEAN bContinuous, U32 u32LastCursor);

// A five-way combo box of u32BoxWidth x u32BoxHeight at (x, y): side, top and lower actions
// around a centre showing an icon or the value with its unit, and the title. u32Unused is
// not read. The active icon of a side shows while bActive and u32LastKey names that side
// (7 left, 3 right, 32 top, 64 lower) and the side's action is continuous. Texts are dimmed
// when bDisabled.
void U_MENU_vDrawControlComboBox(BITMAP* pBitmap, S32 x, S32 y, float fValue, const M_COMBO_BOX_PARAMETERS* pParams,
                                 U32 u32Unused, U32 u32BoxWidth, U32 u32BoxHeight, BOOLEAN bActive, U32 u32LastKey,
                                 BOOLEAN bDisabled);
