// Pictures of the menus and menu controls: scroll footers, action and selection arrows, the
// slider tray and fill, radio marks, the full-screen mask, and the row and title marks. They
// are 4-bit icons over the icon palette, drawn from simple shapes when the program starts;
// only their sizes are fixed. Read-only after start; any thread may draw them.
#pragma once

#include "graphics/g_icon.h"

// Action arrow of a row (right) and of the left side of a left/right action, 30 x 30.
extern const ICON CV_Tarno_Action_Arrow;
extern const ICON CV_Tarno_Action_Arrow_Left;
// A left/right action's arrow while its side is held, 29 x 32.
extern const ICON arrow_left_highlight_icon;
extern const ICON arrow_right_highlight_icon;
// Slider and progress-bar tray (132 x 20, inner fill area 126 x 10 at (3, 8)) and one fill
// column (1 x 10).
extern const ICON CV_Tarno_Slider_Tray;
extern const ICON CV_Tarno_Slider_Fill;
// Selection box: more choices to the left or right, 29 x 29.
extern const ICON CV_Tarno_Selection_Arrow_Left;
extern const ICON CV_Tarno_Selection_Arrow_Right;
// Check state of check-list and check-box rows, 54 x 54.
extern const ICON CV_Tarno_Radio_On;
extern const ICON CV_Tarno_Radio_Off;
// Full-screen background under menus in the diagnostic and capture views, 800 x 480.
extern const ICON CV_Tarno_Mask;
// Scroll indicators: more rows above, below, or both, 56 x 21.
extern const ICON CV_Tarno_Footer_Up;
extern const ICON CV_Tarno_Footer_Down;
extern const ICON CV_Tarno_Footer_Both;
// Title icon of the view-selection hot menu, 34 x 34.
extern const ICON ViewTab_icon_over;
// Rows naming a route (44 x 44); markers of a cursor item and of the last saved item (32 x 30).
extern const ICON route_icon_menu;
extern const ICON CV_Tarno_Cursor_Wpt;
extern const ICON CV_Tarno_Last_Saved_Wpt;
