// Layer numbers: a layer's identity and drawing order (lower first); for background views
// also the view's identity in CVEW. The view subsystem names the layers here.
#pragma once

#include "system/types.h"

// Puts views, information layers and overlays on one signed scale, where numbers from 1 up name
// layers and zero and the negatives are markers. Named views run from 1 to 160, information layers
// and overlays from 210 to 351; as lower numbers are drawn first, an overlay lands above the
// views. The declarations are not sorted by value, so go by the number and not by the place in the
// list. The split type at the end is a separate scale that tells which pane of a view is meant.
typedef S32 LAYER_ID;

// Kept distinct from NO_VIEW_PRIORITY so that a view that was not found can be told from having no
// view; a plain test for less than 0 catches both, and USED_BY_ALL too.
inline constexpr LAYER_ID UNKNOWN_VIEW = -3;      // no such view; the current view in queries
inline constexpr LAYER_ID NO_VIEW_PRIORITY = -2;  // no current view
inline constexpr LAYER_ID USED_BY_ALL = -1;
// Zero-initialised storage holds this value, so a LAYER_ID that was never assigned there does not
// read as UNKNOWN_VIEW or NO_VIEW_PRIORITY.
inline constexpr LAYER_ID USED_BY_NONE = 0;

// Start-up and special full-screen views.
inline constexpr LAYER_ID STARTUP_SPLASH_VIEW_PRIORITY = 1;
inline constexpr LAYER_ID STARTUP_MENU_VIEW_PRIORITY = 2;
inline constexpr LAYER_ID STARTUP_CHART_DISCLAIMER = 3;
inline constexpr LAYER_ID DIAGNOSTIC_A_SCOPE = 4;
inline constexpr LAYER_ID PC_CONNECT_VIEW = 5;
inline constexpr LAYER_ID INTENTIONAL_BURN_IN_VIEW = 6;
inline constexpr LAYER_ID CRASH_DEBUG = 7;
// Sonar, imaging, chart, instrument and combination views; 60..70 the ice-fishing variants.
inline constexpr LAYER_ID NORMAL_VIEW_PRIORITIES = 20;
// The values 20 to 42 are all taken, some of them by constants declared further down, so check the
// whole list before giving a new view a number.
inline constexpr LAYER_ID SONAR_VIEW_PRIORITY = 21;
inline constexpr LAYER_ID MEGA_DIGIT_VIEW_PRIORITY = 22;
inline constexpr LAYER_ID PLUMBVIEW_VIEW_PRIORITY = 23;
inline constexpr LAYER_ID SONAR_SIDEVIEW = 24;
inline constexpr LAYER_ID PLUMBVIEW_PLUS_2D_VIEW_PRIORITY = 26;
inline constexpr LAYER_ID SONAR_ZOOM_VIEW_PRIORITY = 32;
inline constexpr LAYER_ID SONAR_DUAL_BEAM_VIEW_PRIORITY = 33;
inline constexpr LAYER_ID SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY = 36;
inline constexpr LAYER_ID PLUMBVIEW_PLUS_SIDESCAN_PLUS_2D_VIEW_PRIORITY = 37;
inline constexpr LAYER_ID FV_ON_TOP_AND_PV_ON_BOTTOM_VIEW_PRIORITY = 39;
inline constexpr LAYER_ID FV_ON_TOP_AND_2D_PV_ON_BOTTOM_VIEW_PRIORITY = 40;
inline constexpr LAYER_ID CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_VIEW_PRIORITY = 41;
inline constexpr LAYER_ID CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY = 53;
inline constexpr LAYER_ID CHART_VIEW_PRIORITY = 54;
inline constexpr LAYER_ID CHART_INSTRUMENT_VIEW_PRIORITY = 55;
inline constexpr LAYER_ID CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY = 57;
inline constexpr LAYER_ID BIRDS_EYE_VIEW_PRIORITY = 58;
inline constexpr LAYER_ID CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY = 59;
// The ice variants named here fill 60 to 69, but 67 and 69 are declared apart from the others,
// further down.
inline constexpr LAYER_ID SONAR_2D_PLUS_FLASHER_ICE_PRIORITY = 60;
inline constexpr LAYER_ID SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY = 61;
inline constexpr LAYER_ID SONAR_FLASHER_ICE_PRIORITY = 62;
inline constexpr LAYER_ID SONAR_ICE_VIEW_PRIORITY = 63;
inline constexpr LAYER_ID SONAR_ZOOM_ICE_VIEW_PRIORITY = 64;
inline constexpr LAYER_ID MEGA_DIGIT_ICE_VIEW_PRIORITY = 65;
inline constexpr LAYER_ID SONAR_DUAL_BEAM_ICE_VIEW_PRIORITY = 66;
inline constexpr LAYER_ID CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY = 68;
// Numeric order breaks off here, 51 after 68. Only the value decides: this view comes before
// CHART_VIEW_PRIORITY (54) in drawing order although it is declared after it.
inline constexpr LAYER_ID CHART_PLUS_2D_VIEW_PRIORITY = 51;
inline constexpr LAYER_ID CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY = 56;
inline constexpr LAYER_ID CHART_ICE_VIEW_PRIORITY = 67;
inline constexpr LAYER_ID CHART_PLUS_2D_ICE_VIEW_PRIORITY = 69;
inline constexpr LAYER_ID SONAR_PPI_DISPLAY_VIEW_PRIORITY = 25;
inline constexpr LAYER_ID SONAR_2D_PLUS_PV_VIEW_PRIORITY = 27;
inline constexpr LAYER_ID SONAR_SIDEVIEW_AND_DOWN = 28;
inline constexpr LAYER_ID SONAR_SIDESCAN_PLUS_2D_PRIORITY = 29;
inline constexpr LAYER_ID SONAR_2D_PLUS_FV_VIEW_PRIORITY = 30;
inline constexpr LAYER_ID SONAR_PPI_PLUS_2D_VIEW_PRIORITY = 31;
inline constexpr LAYER_ID PLUMBVIEW_PLUS_SIDESCAN_VIEW_PRIORITY = 34;
inline constexpr LAYER_ID PV_PLUS_FV_VIEW_PRIORITY = 35;
inline constexpr LAYER_ID PV_PLUS_FV_PLUS_SONAR_VIEW_PRIORITY = 38;
inline constexpr LAYER_ID SONAR_PPI_DISPLAY_HALF_VIEW_PRIORITY = 42;
inline constexpr LAYER_ID CHART_PLUS_SIDESCAN_VIEW_PRIORITY = 49;
inline constexpr LAYER_ID CHART_PLUS_FV_VIEW_PRIORITY = 50;
// 104 lies away from the other chart combinations, next to DOWNRIGGER_VIEW_PRIORITY (103), so a
// range test over 20 to 69 misses this view.
inline constexpr LAYER_ID CHART_PLUS_DOWNRIGGER_VIEW_PRIORITY = 104;
// The base-map service screen.
inline constexpr LAYER_ID COLOR_TEST9_PRIORITY = 82;
// Accessory and development views.
inline constexpr LAYER_ID DOWNRIGGER_VIEW_PRIORITY = 103;
// Diagnostic and special full-screen views.
inline constexpr LAYER_ID DIAGNOSTIC_SELF_TEST = 151;
inline constexpr LAYER_ID DIAGNOSTIC_GPS_CARTOGRAPHY = 152;
inline constexpr LAYER_ID DIAGNOSTIC_ACCESSORY_CATALOG = 153;
inline constexpr LAYER_ID MMC_FULL_SCREEN = 154;
inline constexpr LAYER_ID CAPTURE_REVIEW_VIEW_PRIORITY = 155;
inline constexpr LAYER_ID NMEA2K_GAGUE_VIEW = 156;
inline constexpr LAYER_ID NMEA2K_ONEENGINE_VIEW = 157;
inline constexpr LAYER_ID NMEA2K_ENGINE_VIEW = 158;
inline constexpr LAYER_ID NMEA2K_DATA_VIEW = 159;
// Highest view number in the list; the next named value is 210, so a comparison with this constant
// separates views from information layers and overlays.
inline constexpr LAYER_ID RADAR_VIEW_PRIORITY = 160;
// Information layers and overlays.
inline constexpr LAYER_ID INFO_SONAR_VIEW_LAYER = 210;
inline constexpr LAYER_ID INFO_SIDEVIEW_LAYER = 212;
inline constexpr LAYER_ID INFO_SIDE_PLUS_SIDE_LAYER = 213;
inline constexpr LAYER_ID INFO_DUAL_BEAM_LAYER = 219;
inline constexpr LAYER_ID INFO_SONAR_ZOOM_LAYER = 220;
inline constexpr LAYER_ID INFO_PLUMBVIEW_LAYER = 221;
inline constexpr LAYER_ID INFO_PLUMBVIEW_PLUS_2D_LAYER = 223;
inline constexpr LAYER_ID INFO_2D_PLUS_FLASHER_LAYER = 230;
inline constexpr LAYER_ID INFO_2D_ZOOM_PLUS_FLASHER_LAYER = 231;
inline constexpr LAYER_ID INFO_MEGA_DIGIT_LAYER = 236;
inline constexpr LAYER_ID INFO_SELF_TEST_LAYER = 258;
inline constexpr LAYER_ID INFO_GPS_DIAGNOSTIC_LAYER = 257;
// The INFO_ layers lie between 210 and 272, so this layer and the other overlays, from 274 up, are
// drawn over all of them.
inline constexpr LAYER_ID SWEEP_NOTE_LAYER = 274;
inline constexpr LAYER_ID EXPRESS_MENU_LAYER = 283;
// Declared among the menus but drawn after them: 297 is above 283 to 285 and still below
// MESSAGEBOX_LAYER at 307.
inline constexpr LAYER_ID QUICK_CONFIGURE_LAYER = 297;
inline constexpr LAYER_ID MAIN_MENU_LAYER = 284;
inline constexpr LAYER_ID SUB_MENU_LAYER = 285;
inline constexpr LAYER_ID MESSAGEBOX_LAYER = 307;
inline constexpr LAYER_ID CONFIRM_MENU_LAYER = 308;
inline constexpr LAYER_ID PV_ENHANCE_LAYER = 311;
inline constexpr LAYER_ID TRANSDUCER_NOT_DETECTED_LAYER = 319;
inline constexpr LAYER_ID ALARM_TIMER_LAYER = 328;
inline constexpr LAYER_ID ALARM_TIMER_WARNING_LAYER = 329;
// Drawn after both timer layers (328 and 329), so it covers them where they overlap.
inline constexpr LAYER_ID ALARM_LAYER = 330;
inline constexpr LAYER_ID CONTRAST_LAYER = 342;
inline constexpr LAYER_ID POS_MESSAGE_LAYER = 343;
inline constexpr LAYER_ID SIMULATION_MESSAGE_LAYER = 344;
inline constexpr LAYER_ID PRESS_POWER_LAYER = 345;
inline constexpr LAYER_ID SHUTDOWN_LAYER = 347;
inline constexpr LAYER_ID IN_LINE_TEST_LAYER = 348;
inline constexpr LAYER_ID DATETIME_MENU_LAYER = 350;
// Highest value in the list, drawn even after SHUTDOWN_LAYER (347); a layer that must cover
// everything needs a number above 351.
inline constexpr LAYER_ID VIRTUAL_DISPLAY_VIEW_LAYER = 351;
inline constexpr LAYER_ID INFO_TRACKING_MEMORY_WARNING_LAYER = 268;
inline constexpr LAYER_ID NOTE_LAYER = 318;
inline constexpr LAYER_ID INFO_ACCESSORY_LAYER = 259;
inline constexpr LAYER_ID INFO_BT_REMOTE_LAYER = 271;
inline constexpr LAYER_ID INFO_BT_CONF_LAYER = 272;
inline constexpr LAYER_ID INFO_CHART_PLUS_BIRDS_EYE_INSTRUMENT_LAYER = 265;
inline constexpr LAYER_ID INFO_CHART_INSTRUMENT_LAYER = 252;
inline constexpr LAYER_ID INFO_CHART_2D_PLUMBVIEW_LAYER = 247;
inline constexpr LAYER_ID INFO_CHART_LAYER = 240;
inline constexpr LAYER_ID INFO_CHART_2D_LAYER = 244;
inline constexpr LAYER_ID INFO_CHART_FLASHER_LAYER = 245;
inline constexpr LAYER_ID INFO_PLUMBVIEW_VIEW_CHART_LAYER = 224;
inline constexpr LAYER_ID INFO_BIRDS_EYE_LAYER = 249;
inline constexpr LAYER_ID INFO_CHART_BIRDS_EYE_LAYER = 250;
inline constexpr LAYER_ID INFO_CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_LAYER = 234;

// Pane of a view. In a horizontally split view the left pane is the upper one and the right
// pane the lower one. CVAS holds the active pane.
typedef enum tag_SPLIT_WINDOW_TYPE : S32 {
  // Has the same value as UNKNOWN_VIEW, as NO_SPLIT_WINDOW has that of NO_VIEW_PRIORITY, but the
  // two scales are not interchangeable: 1 is a full pane here and the splash view there.
  UNKNOWN_SPLIT = -3,
  NO_SPLIT_WINDOW = -2,
  // Real panes start at 1 and no enumerator is 0, so a zeroed variable names no pane; test for
  // greater than 0, since the two negative markers also count as true.
  SPLIT_FULL_WINDOW = 1,
  SPLIT_LEFT_WINDOW = 2,
  SPLIT_RIGHT_WINDOW = 3,
  SPLIT_QUICK_WINDOW = 4,
} SPLIT_WINDOW_TYPE;
