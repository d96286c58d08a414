// The icons of the program, generated at build time by tools/icongen (drawn procedurally
// and encoded into the icon encodings). Sizes in pixels, width x height.
#pragma once

#include "graphics/g_icon.h"

// Start-up picture, 800 x 480, RGBA stream with runs (drawn upright only).
extern const ICON StartupSplash_icon;
// Model badge shown on the splash for model 593, 160 x 40, RGBA.
extern const ICON ModelBadge_icon;
// Cursor-key hint of the start-up menu, 36 x 36, RGBA.
extern const ICON CursorKey;

// Main-menu tab icons, 32 x 32, 4-bit nibble run-length coded (every pixel drawn).
extern const ICON ViewTab_icon;
extern const ICON Alarm_icon;
extern const ICON Setup_icon;
extern const ICON acc_icon;
extern const ICON SonarTab_icon;
extern const ICON Navtab_icon;

// Hot-menu icons, 24 x 24, 4-bit run-length coded with transparent index 1.
extern const ICON select_active_side;
extern const ICON adjust_screen_size;
// Navigation actions: "Go To", "Mark", the saves, the clears, a route ("Reverse"), "Cursor To
// Waypoint", "Remove Target" and "Remove Grid".
extern const ICON Goto_icon, Mark_icon, Save_icon, clear_icon, route_icon;
extern const ICON CursorTo_icon, RemoveTarg_icon, RemoveGrid_icon;

// Active-pane marker, 20 x 34, RGBA.
extern const ICON active_pane_icon;

// Moon phases, 24 x 24, 4-bit run-length coded with transparent index 1. aMoonPhaseIcon is
// indexed by the almanac's phase index 1..8 (1 new, 3 first quarter, 5 full, 7 last
// quarter); entry 0 has no icon.
extern const ICON MoonPhase1_icon, MoonPhase2_icon, MoonPhase3_icon, MoonPhase4_icon;
extern const ICON MoonPhase5_icon, MoonPhase6_icon, MoonPhase7_icon, MoonPhase8_icon;
extern const ICON* const aMoonPhaseIcon[9];

// Sunrise/sunset pictogram and its white variant, 32 x 20, 4-bit run-length coded with
// transparent index 2.
extern const ICON SunriseSunset_icon;
extern const ICON SunriseSunset_white_icon;

// Mark beside the depth scale of a range set by hand, 12 x 12, 4-bit run-length coded.
extern const ICON manual_icon;

// Cursor cross and its white variant (imaging views), 21 x 21, RGBA.
extern const ICON Cursor_icon;
extern const ICON Cursor_white_icon;

// Cross-track bar of the chart-instrument view, RGBA streams without runs so that they can
// be turned: bearing needle 14 x 20, boats 28 x 56.
extern const ICON Bearing_needle_icon;
extern const ICON XTE_boat_icon;
extern const ICON XTE_boat_inverted_icon;
extern const ICON XTE_boat_red_icon;

// Trip-log data box pictogram, 26 x 26, RGBA.
extern const ICON TripLog_icon;

// The remote's confirmation mark (28 x 28), battery pictogram (34 x 56) and the remote shown
// in the pairing instructions (120 x 220), RGBA.
extern const ICON confirm_icon;
extern const ICON Remote_Battery_Symbol;
extern const ICON Remote_Sync_Graphic;

// Fish symbols of the sonar views, 4-bit run-length coded with transparent index 1: small
// 12 x 7, medium 16 x 9, large 20 x 11. The down beams' fish face left (low frequency in
// the coloured variant); the side views' fish face their side; the vertical views' fish
// stand head-up (7 x 12, 9 x 16, 11 x 20).
extern const ICON SmfishClr_icon, MedfishClr_icon, LrgfishClr_icon;
extern const ICON Smfish_icon, Medfish_icon, Lrgfish_icon;
extern const ICON fish_scl_icon, fish_mcl_icon, fish_lcl_icon;
extern const ICON fish_scr_icon, fish_mcr_icon, fish_lcr_icon;
extern const ICON VertFishS_icon, VertFishM_icon, VertFishL_icon;

// Ice flasher dial, 4-bit run-length coded with transparent index 15: backgrounds of the full
// (800 x 480) and half (494 x 480) dial, clear where the ring and cursor go; the zoom readout
// frame (84 x 40); the zoom band rings by start angle 0, 18 .. 180 degrees (490 x 490,
// centred on the dial); gain 1..20 (84 x 14); palettes 0..21 (180 x 14, opaque); range mode
// (22 x 22, opaque); battery by percent (44 x 22); interference rejection 1..6 and off, full
// (80 x 30) and half (60 x 22), with the "on" badges (90 x 36, 50 x 20); cone kinds, full
// (56 x 120) and half (28 x 50).
extern const ICON Ice_Flasher_Full_Background, Ice_Flasher_Half_Background, Ice_Flasher_Zoom_Background;
extern const ICON Ice_Flasher_Zoom_Ring_0, Ice_Flasher_Zoom_Ring_18, Ice_Flasher_Zoom_Ring_36,
    Ice_Flasher_Zoom_Ring_54, Ice_Flasher_Zoom_Ring_72, Ice_Flasher_Zoom_Ring_90, Ice_Flasher_Zoom_Ring_108,
    Ice_Flasher_Zoom_Ring_126, Ice_Flasher_Zoom_Ring_144, Ice_Flasher_Zoom_Ring_162, Ice_Flasher_Zoom_Ring_180;
extern const ICON Ice_Flasher_Gain_1, Ice_Flasher_Gain_2, Ice_Flasher_Gain_3, Ice_Flasher_Gain_4,
    Ice_Flasher_Gain_5, Ice_Flasher_Gain_6, Ice_Flasher_Gain_7, Ice_Flasher_Gain_8, Ice_Flasher_Gain_9,
    Ice_Flasher_Gain_10, Ice_Flasher_Gain_11, Ice_Flasher_Gain_12, Ice_Flasher_Gain_13, Ice_Flasher_Gain_14,
    Ice_Flasher_Gain_15, Ice_Flasher_Gain_16, Ice_Flasher_Gain_17, Ice_Flasher_Gain_18, Ice_Flasher_Gain_19,
    Ice_Flasher_Gain_20;
extern const ICON Ice_Flasher_Palette_0, Ice_Flasher_Palette_1, Ice_Flasher_Palette_2, Ice_Flasher_Palette_3,
    Ice_Flasher_Palette_4, Ice_Flasher_Palette_5, Ice_Flasher_Palette_6, Ice_Flasher_Palette_7,
    Ice_Flasher_Palette_8, Ice_Flasher_Palette_9, Ice_Flasher_Palette_10, Ice_Flasher_Palette_11,
    Ice_Flasher_Palette_12, Ice_Flasher_Palette_13, Ice_Flasher_Palette_14, Ice_Flasher_Palette_15,
    Ice_Flasher_Palette_16, Ice_Flasher_Palette_17, Ice_Flasher_Palette_18, Ice_Flasher_Palette_19,
    Ice_Flasher_Palette_20, Ice_Flasher_Palette_21;
extern const ICON Ice_Flasher_Range_Mode_Auto, Ice_Flasher_Range_Mode_Manual;
extern const ICON Ice_Flasher_Battery_0, Ice_Flasher_Battery_5, Ice_Flasher_Battery_10, Ice_Flasher_Battery_15,
    Ice_Flasher_Battery_20, Ice_Flasher_Battery_30, Ice_Flasher_Battery_40, Ice_Flasher_Battery_50,
    Ice_Flasher_Battery_60, Ice_Flasher_Battery_70, Ice_Flasher_Battery_80, Ice_Flasher_Battery_90,
    Ice_Flasher_Battery_100;
extern const ICON Ice_Flasher_CHIRP_Icon_Full_1, Ice_Flasher_CHIRP_Icon_Full_2, Ice_Flasher_CHIRP_Icon_Full_3,
    Ice_Flasher_CHIRP_Icon_Full_4, Ice_Flasher_CHIRP_Icon_Full_5, Ice_Flasher_CHIRP_Icon_Full_6,
    Ice_Flasher_CHIRP_Icon_Full_Off, Ice_Flasher_CHIRP_Icon_Half_1, Ice_Flasher_CHIRP_Icon_Half_2,
    Ice_Flasher_CHIRP_Icon_Half_3, Ice_Flasher_CHIRP_Icon_Half_4, Ice_Flasher_CHIRP_Icon_Half_5,
    Ice_Flasher_CHIRP_Icon_Half_6, Ice_Flasher_CHIRP_Icon_Half_Off, Ice_Flasher_CHIRP_Icon_Full_Large,
    Ice_Flasher_CHIRP_Icon_Half_Small;
extern const ICON Ice_Flasher_Cone_Angle_Wide, Ice_Flasher_Cone_Angle_Narrow, Ice_Flasher_Cone_Angle_Dual;
extern const ICON Ice_Flasher_Half_Cone_Angle_Wide, Ice_Flasher_Half_Cone_Angle_Narrow,
    Ice_Flasher_Half_Cone_Angle_Dual;

// Waypoint icons by icon number, 44 x 44 RGBA (MOB_icon, number 30, 42 x 42); the store's
// table g_NAV_Icons_Large (nav/nav_icons.h) indexes them.
extern const ICON wpt_icon_0, wpt_icon_1, wpt_icon_2, wpt_icon_3, wpt_icon_4, wpt_icon_5;
extern const ICON wpt_icon_6, wpt_icon_7, wpt_icon_8, wpt_icon_9, wpt_icon_10, wpt_icon_11;
extern const ICON wpt_icon_12, wpt_icon_13, wpt_icon_14, wpt_icon_15, wpt_icon_16, wpt_icon_17;
extern const ICON wpt_icon_18, wpt_icon_19, wpt_icon_20, wpt_icon_21, wpt_icon_22, wpt_icon_23;
extern const ICON wpt_icon_24, wpt_icon_25, wpt_icon_26, wpt_icon_27, wpt_icon_28, wpt_icon_29;
extern const ICON MOB_icon, wpt_icon_31, wpt_icon_32, wpt_icon_33, wpt_icon_34, wpt_icon_35;
extern const ICON wpt_icon_36, wpt_icon_37, wpt_icon_38, wpt_icon_39, wpt_icon_40, wpt_icon_41;
extern const ICON wpt_icon_42, wpt_icon_43, wpt_icon_44, wpt_icon_45, wpt_icon_46, wpt_icon_47;
extern const ICON wpt_icon_48, wpt_icon_49, wpt_icon_50, wpt_icon_51, wpt_icon_52, wpt_icon_53;
extern const ICON wpt_icon_54, wpt_icon_55, wpt_icon_56, wpt_icon_57, wpt_icon_58, wpt_icon_59;
extern const ICON wpt_icon_60, wpt_icon_61, wpt_icon_62, wpt_icon_63, wpt_icon_64, wpt_icon_65;
extern const ICON wpt_icon_66, wpt_icon_67, wpt_icon_68, wpt_icon_69, wpt_icon_70, wpt_icon_71;
extern const ICON wpt_icon_72, wpt_icon_73, wpt_icon_74, wpt_icon_75, wpt_icon_76, wpt_icon_77;
extern const ICON wpt_icon_78, wpt_icon_79, wpt_icon_80, wpt_icon_81, wpt_icon_82;

// Own boat on the chart, bow up, RGBA without runs (turned by the overlays): by chart scale
// 50 x 50 (ice mode 60 x 60); at rest and without a position fix 50 x 50.
extern const ICON boat_icon_0, boat_icon_0_medium, boat_icon_0_small;
extern const ICON boat_icon_ice_0, boat_icon_ice_0_medium, boat_icon_ice_0_small;
extern const ICON boat_icon_stationary, Ice_icon_stationary, boat_icon_no_gps;

// AIS ships on the chart by class, 30 x 30 RGBA without runs, bow up: normal, grey (stale)
// and red (in CPA alarm).
extern const ICON dredge_boat_0, dredge_boat_grey0, dredge_boat_red0;
extern const ICON cargo_boat_0, cargo_boat_grey0, cargo_boat_red0;
extern const ICON passenger_boat_0, passenger_boat_grey0, passenger_boat_red0;
extern const ICON tug_boat_0, tug_boat_grey0, tug_boat_red0;
extern const ICON law_boat_0, law_boat_grey0, law_boat_red0;
extern const ICON tow_boat_0, tow_boat_grey0, tow_boat_red0;
extern const ICON sail_boat_0, sail_boat_grey0, sail_boat_red0;
extern const ICON unknown_boat_0, unknown_boat_grey0, unknown_boat_red0;
// End of an AIS course line and the closest point of approach, 42 x 42 RGBA.
extern const ICON AIS_circle, red_x_icon;

// Navigation overlay: the decluttered waypoint (44 x 44) and the first waypoint of the
// active route (54 x 54); highway track points by distance, 6 x 6 (1 nearest): current
// track and saved tracks; the pieces of a proximity flag: pointer right and left (32 x 59),
// the far ends (13 x 37) and the middle slice (5 x 37).
extern const ICON Waypoint_dctr_icon, WaypointStart_icon;
extern const ICON Wpt_Temp1, Wpt_Temp2, Wpt_Temp3, Wpt_Temp4, Wpt_Temp5, Wpt_Temp6, Wpt_Temp7, Wpt_Temp8,
    Wpt_Temp9, Wpt_Temp10, Wpt_Temp11;
extern const ICON Wpt_Save1, Wpt_Save2, Wpt_Save3, Wpt_Save4, Wpt_Save5, Wpt_Save6, Wpt_Save7, Wpt_Save8,
    Wpt_Save9, Wpt_Save10, Wpt_Save11;
extern const ICON PBox_R, PBox_L, PBox_End_R, PBox_End_L, PBox_Middle;

// Highway overlay: waypoint pins, 15 x 27 with the tip at the bottom centre (normal palette:
// plain, start, end; palette 1: dark, start, end); AIS ships by class flattened for the
// perspective, 30 x 18 (normal, grey, red); the boat arrow turned clockwise in 10-degree
// steps, 75 x 75 RGBA without runs; compass posts every 5 and every 15 degrees, 10 x 21.
extern const ICON Wpt_pin_icon, Wpt_pin_start_wht_icon, Wpt_pin_end_wht_icon;
extern const ICON Wpt_pin_blk_icon, Wpt_pin_start_icon, Wpt_pin_end_icon;
extern const ICON dredge_boat_birds_eye, dredge_boat_birds_eye_grey, dredge_boat_birds_eye_red;
extern const ICON cargo_boat_birds_eye, cargo_boat_birds_eye_grey, cargo_boat_birds_eye_red;
extern const ICON passenger_boat_birds_eye, passenger_boat_birds_eye_grey, passenger_boat_birds_eye_red;
extern const ICON tug_boat_birds_eye, tug_boat_birds_eye_grey, tug_boat_birds_eye_red;
extern const ICON law_boat_birds_eye, law_boat_birds_eye_grey, law_boat_birds_eye_red;
extern const ICON tow_boat_birds_eye, tow_boat_birds_eye_grey, tow_boat_birds_eye_red;
extern const ICON sail_boat_birds_eye, sail_boat_birds_eye_grey, sail_boat_birds_eye_red;
extern const ICON unknown_boat_birds_eye, unknown_boat_birds_eye_grey, unknown_boat_birds_eye_red;
extern const ICON birdseyearrow_0, birdseyearrow_10, birdseyearrow_20, birdseyearrow_30, birdseyearrow_40,
    birdseyearrow_50, birdseyearrow_60, birdseyearrow_70, birdseyearrow_80, birdseyearrow_90, birdseyearrow_100,
    birdseyearrow_110, birdseyearrow_120, birdseyearrow_130, birdseyearrow_140, birdseyearrow_150,
    birdseyearrow_160, birdseyearrow_170, birdseyearrow_180, birdseyearrow_190, birdseyearrow_200,
    birdseyearrow_210, birdseyearrow_220, birdseyearrow_230, birdseyearrow_240, birdseyearrow_250,
    birdseyearrow_260, birdseyearrow_270, birdseyearrow_280, birdseyearrow_290, birdseyearrow_300,
    birdseyearrow_310, birdseyearrow_320, birdseyearrow_330, birdseyearrow_340, birdseyearrow_350;
extern const ICON PostSm_icon, PostLrg_icon;
// North-up indicator of the chart panes: the box (75 x 30) and the arrow (46 x 46, north up).
extern const ICON NupBox, NupArrow;
