// The transducer table and the transducer switch. The switch runs on the ping task and on
// the history task (each holding its own resource, 100 and 28); the queries run on any task.
#include "sonarview/s_transducer.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>

#include "graphics/g_icons.h"
#include "lang_messages.h"
#include "sonarview/s_sonarmenus.h"
#include "sonarview/s_sonarviews.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/menu_priority.h"
#include "ui/u_menu.h"

namespace {

// ---------------------------------------------------------------------------------------
// Data-store items of this module.

// 'SICE': ice mode. A query that depends on it also turns the 2-D chirp setting 'SCFE' off in
// ice mode (priority 2): the ice transducers have no chirp.
bool s_bIceMode() {
  // Starting from FALSE makes an item that can't be read count as ice mode off, and in that case
  // nothing is written to the store.
  BOOLEAN bIce = FALSE;
  if (!H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, nullptr, nullptr) || !bIce) return false;
  // The write is repeated on every query made in ice mode, so the getters built on this function
  // are not pure reads. Asking for the default transducer, the model's beams or the beams to
  // display each turns the chirp setting off again.
  H_DATABASE_bUpdateValueBoolean(FCID_SCFE, FALSE, 2);
  return true;
}

// Returns FALSE when 'SSTS' can't be read, and each caller decides what that means: the default
// check answers TRUE, the flankview and plumbview checks answer FALSE.
bool s_bFetchTransducerSelect(U32* pu32Transducer) {
  return H_DATABASE_bFetchU32(FCID_SSTS, pu32Transducer, nullptr, nullptr);
}

bool s_bFetchDefaultTransducerItem(U32* pu32Transducer) {
  return H_DATABASE_bFetchU32(FCID_SSTD, pu32Transducer, nullptr, nullptr);
}

// Whether the whole value (not only its low byte) is the id of a row of the transducer table.
bool s_bIsTransducerId(U32 u32Transducer) {
  // The range test has to come before the cast. 271 (0x10F) would narrow to 15 and be taken for a
  // real row. Id 0 passes, because the table has a row for it, so a caller for which 0 means "not
  // set" must test that itself.
  return u32Transducer <= 0xFF && S_TRANSDUCER_pGetSpecifics(static_cast<U8>(u32Transducer)) != nullptr;
}

// The factory's transducer 'SSTD' when it is set (not 0) and a transducer of the table; FALSE
// when there is none. *pu32Stored receives what 'SSTD' holds.
bool s_bFactoryTransducer(U32* pu32Stored) {
  // The fetch has to stay first, since the two tests after it read the value it stores. The caller
  // gets that value even when the answer is FALSE, which lets it tell an unset item (0) from an id
  // that is not in the table.
  return s_bFetchDefaultTransducerItem(pu32Stored) && *pu32Stored != 0 && s_bIsTransducerId(*pu32Stored);
}

// In kHz, and 0 when 'CSFL' can't be read.
U32 s_u32LowFrequencykHz() {
  U32 u32kHz = 0;
  H_DATABASE_bFetchU32(FCID_CSFL, &u32kHz, nullptr, nullptr);
  return u32kHz;
}

// Step 1 of the switch: in normal run (3) or start-up (1) with the demo setting 'SDEN' on, a
// transducer must have been detected ('ITXD' valid, neither 0 nor 0xFFFFFFFF).
bool s_bSwitchAllowed() {
  U32 u32State = 0;
  H_DATABASE_bFetchU32(FCID_CCST, &u32State, nullptr, nullptr);
  // States other than 1 and 3 need no detection. The state starts at 0, so an unreadable 'CCST'
  // also lets the switch through.
  if (u32State != 3 && u32State != 1) return true;
  BOOLEAN bDemo = FALSE;
  // With the demo setting off or unreadable the switch is allowed. Detection is only demanded when
  // the setting is known to be on.
  if (!H_DATABASE_bFetchBoolean(FCID_SDEN, &bDemo, nullptr, nullptr) || !bDemo) return true;
  U32 u32Detected = 0;
  BOOLEAN bValid = FALSE;
  // A successful fetch is not enough: the item must also be flagged valid, and both 0 and
  // 0xFFFFFFFF count as nothing detected. An unreadable 'ITXD' therefore blocks the switch, while
  // the two items read before it allow it when they can't be read.
  return H_DATABASE_bFetchU32(FCID_ITXD, &u32Detected, &bValid, nullptr) && bValid && u32Detected != 0 &&
         u32Detected != 0xFFFFFFFF;
}

// ---------------------------------------------------------------------------------------
// Menu requests of the switch.

// The "Sonar" tab of the main menu (basic level).
void s_vRegisterSonarTab() {
  // A refused registration is only logged. The switch carries on, and the tab is not requested
  // again until a transducer is enabled from the state 0.
  if (!U_MENU_bRegisterTab(Sonar, SONAR_TAB_PRIORITY, &SonarTab_icon, M_BASIC))
    log_me("[%d]%s: the menu task is not running yet", __LINE__, __func__);
}
void s_vRemoveSonarTab() { U_MENU_bUnregisterTab(Sonar); }

// The express (hot) menu of one view pane (pane 0 full, 1 left, 2 right).
void s_vRegisterExpressMenu(S32 s32View, S32 s32Pane) {
  // Indexed directly by the pane number, so its order must match PANE_FULL, PANE_LEFT and
  // PANE_RIGHT. Pane 1, for example, gives SPLIT_LEFT_WINDOW. There is no bounds check: only 0, 1
  // and 2 may be passed.
  static constexpr SPLIT_WINDOW_TYPE PANE_SPLIT[] = {SPLIT_FULL_WINDOW, SPLIT_LEFT_WINDOW, SPLIT_RIGHT_WINDOW};
  U_MENU_bRegisterExpressMenu(static_cast<LAYER_ID>(s32View), PANE_SPLIT[s32Pane]);
}
// ---------------------------------------------------------------------------------------

// Panes that get an express menu when a transducer is first enabled: the 22 panes of the
// 2-D views, then the imaging panes. Pane numbers: 0 full, 1 left, 2 right.
constexpr S32 PANE_FULL = 0;
// The pane constants double as indexes into PANE_SPLIT in s_vRegisterExpressMenu, so they can't be
// renumbered on their own.
constexpr S32 PANE_LEFT = 1;
constexpr S32 PANE_RIGHT = 2;
// One express menu request: the view number, which is cast to LAYER_ID at registration, and the
// pane inside that view.
struct ViewPane {
  S32 s32View;
  S32 s32Pane;
};
// Walked front to back by s_vFirstEnable, one registration per entry. The 2-D and imaging groups
// overlap, so a pane such as view 53 right or view 40 right is requested more than once in the
// same pass.
constexpr ViewPane EXPRESS_MENU_PANES[] = {
    // the 2-D views
    {21, PANE_FULL}, {63, PANE_FULL}, {62, PANE_FULL}, {60, PANE_LEFT}, {60, PANE_RIGHT},
    {61, PANE_RIGHT}, {61, PANE_LEFT}, {32, PANE_FULL}, {64, PANE_FULL}, {28, PANE_FULL},
    {22, PANE_FULL}, {65, PANE_FULL}, {33, PANE_FULL}, {66, PANE_FULL}, {29, PANE_LEFT},
    {51, PANE_LEFT}, {69, PANE_LEFT}, {68, PANE_LEFT}, {43, PANE_LEFT}, {53, PANE_RIGHT},
    {26, PANE_LEFT}, {40, PANE_RIGHT},
    // the imaging views
    {24, PANE_FULL}, {36, PANE_LEFT}, {36, PANE_RIGHT}, {39, PANE_LEFT}, {40, PANE_LEFT},
    {41, PANE_RIGHT}, {23, PANE_FULL}, {53, PANE_RIGHT}, {26, PANE_RIGHT}, {59, PANE_LEFT},
    {39, PANE_RIGHT}, {40, PANE_RIGHT}, {41, PANE_RIGHT},
};

// Must stay equal to the beam mask in row 15 of the transducer table. The model queries return
// this constant without looking the row up, so a change to one needs the same change to the other.
constexpr U32 BEAMS_OF_DEFAULT_OPEN_WATER = 0x300009;  // transducer 15
// Must match the mask in row 21 in the same way.
constexpr U32 BEAMS_OF_DEFAULT_ICE = 0x1;               // transducer 21
// Each default id belongs with the beam constant of the same mode: 15 with 0x300009, 21 with 0x1.
// The id and the mask are returned by different functions, so they have to be changed together.
constexpr U8 DEFAULT_TRANSDUCER_OPEN_WATER = 15;
constexpr U8 DEFAULT_TRANSDUCER_ICE = 21;

// The names are this program's own descriptive names.
constexpr std::array<TRANSDUCER_SPECIFICS, TRANSDUCER_ROWS> s_sTransducerSpecifics = {{
    {0, "", "No Transducer", 0x0},
    {1, "200/83", "2-D 200/83 kHz", 0x3},
    {2, "200 455", "2-D 200/83 kHz + 455 kHz four-beam side", 0x103},
    {3, "200/83 455", "2-D 200/83 kHz + 455 kHz wide side", 0x203},
    {4, "200/50", "2-D 200/50 kHz", 0x5},
    {5, "200/50 262/455", "2-D 200/50 kHz + flankview 262/455 kHz", 0x1405},
    {6, "83 455", "3-D 83/455 kHz", 0x10002},
    {7, "200", "2-D 200 kHz", 0x1},
    {8, "200/50", "2-D 200/50 kHz deep water", 0x5},
    {9, "200/83 455", "2-D 200/83 kHz + flankview 455 kHz", 0x403},
    {10, "200/83 455/800", "2-D 200/83 kHz + flankview 455/800 kHz", 0xC03},
    {11, "200/83", "2-D 200/83 kHz trolling motor", 0x3},
    {12, "200/83", "Unknown", 0x3},
    {13, "200/83", "Unknown", 0x3},
    {14, "200/50", "Unknown", 0x5},
    {15, "455/200 800/455", "2-D 200/455 kHz + imaging 455/800 kHz", 0x300009},
    {16, "455/800", "Rotating imaging 455/800 kHz", 0x3000000},
    {17, "83/200 800/455", "2-D 83/200 kHz + imaging 455/800 kHz", 0x300003},
    {18, "50/200 800/455", "2-D 50/200 kHz + imaging 455/800 kHz", 0x300005},
    {19, "40-60", "Third-party 40-60 kHz", 0x4},
    {20, "70-90", "Third-party 70-90 kHz", 0x2},
    {21, "190-210", "Third-party 190-210 kHz", 0x1},
    {22, "40-60 190-210", "Third-party 40-60/190-210 kHz", 0x5},
    {23, "40-60 70-90", "Third-party 40-60/70-90 kHz", 0x6},
    {24, "70-90 190-210", "Third-party 70-90/190-210 kHz", 0x3},
    {26, "200/83 455/800/1210", "2-D 200/83 kHz + side and down imaging to 1.2 MHz", 0x702C03},
    {27, "140-240", "Wide-band ice 140-240 kHz", 0x1},
    {28, "140-240 1210/800/455", "Wide-band 2-D + imaging 455/800/1210 kHz", 0x700001},
    {29, "140-240", "Wide-band 2-D 140-240 kHz", 0x1},
    {30, "140-240 1210/800/455", "Wide-band 2-D + imaging 455/800/1210 kHz, deep", 0x700001},
    {31, "140-240 455/800/1210", "Wide-band 2-D + side and down imaging", 0x702C01},
    {32, "", "Unknown", 0x0},
    {33, "140-240 1210/455", "Wide-band 2-D + imaging 455/1210 kHz", 0x600001},
    {34, "140-240 1210/455", "Wide-band 2-D + side imaging 455/1210 kHz", 0x2401},
    {35, "140-240 1210/800/455", "Built-in wide-band 2-D + imaging 455/800/1210 kHz", 0x700001},
}};

// Masks of the source types, in NET_SOURCE_TYPE order.
constexpr U32 SOURCE_MASK[] = {0x0000000F, 0x00700000, 0x00003C00, 0x01000000,
                               0x000000F0, 0x60800000, 0x1C004000};
// No entry of SOURCE_MASK contains this bit, so without the special case in
// S_TRANSDUCER_u32GetBeamsForTransducerAndSource the imaging beam of transducer 2 would be masked
// away for every listed source type.
constexpr U32 FOUR_BEAM_SIDE_MASK = 0x100;  // transducer 2's imaging beam

// State of the switch, guarded by s_switchLock.
std::mutex s_switchLock;
// 0 means that no transducer is enabled. Leaving 0 is what triggers the first-enable work, and the
// value names the transducer whose rows the next switch turns off.
U8 s_u8CurrentSelectedTransducer = 0;
bool s_bSonarTabOn = false;

// Written by the menu functions on their task, read by the ping task: a float read or write
// is one access on every target, so no lock.
float s_fMaximumDepthRangeMetres = 200.0f;

// Called from s_vWalk while s_switchLock is held. The mutex is not recursive, so an observer must
// not call a function of this module that takes the lock, such as
// S_TRANSDUCER_u8CurrentTransducer.
TRANSDUCER_SWITCH_OBSERVER s_pfObserver = nullptr;

// Linear search over a short id list written at the call. The full 32-bit value is compared, so an
// id above 0xFF can't match by its low byte.
bool s_bIsOneOf(U32 u32Value, std::initializer_list<U32> ids) {
  return std::find(ids.begin(), ids.end(), u32Value) != ids.end();
}

// Calls every row of u8Transducer and of every transducer with bEnable, in table order.
void s_vWalk(U8 u8Transducer, BOOLEAN bEnable) {
  // Expects s_switchLock to be held. Enabling and disabling both run from the first row to the
  // last, so functions are not turned off in reverse order.
  for (const TRANSDUCER_EVENT& row : TransducerDataBase) {
    if (row.u8TransducerId != u8Transducer && row.u8TransducerId != TRANSDUCER_ANY) continue;
    // The observer is told just before the row's function runs, so it sees the same order as the
    // calls themselves.
    if (s_pfObserver != nullptr) s_pfObserver(row.pvfEnableDisable, bEnable);
    // Runs under s_switchLock too. An enable function that asked for the current transducer or
    // started another switch would lock the same mutex twice.
    row.pvfEnableDisable(bEnable);
  }
}

// A transducer is first enabled: the "Sonar" tab, the express menus and the imaging-frequency
// items of the requested transducer.
void s_vFirstEnable(U8 u8Requested) {
  // The tab is requested before the express menus and the frequency items. This runs again each
  // time the switch goes from 0 to a transducer, because a switch to 0 removes the tab.
  s_vRegisterSonarTab();
  s_bSonarTabOn = true;
  for (const ViewPane& pane : EXPRESS_MENU_PANES) s_vRegisterExpressMenu(pane.s32View, pane.s32Pane);
  vMenuPVFrequency(u8Requested);
  vMenuFVFrequency(u8Requested);
}

}  // namespace

// Rows in table order; TRANSDUCER_ANY rows serve every transducer.
#define ALL TRANSDUCER_ANY
// Row order is call order, and the rows of one transducer are spread over several groups: those of
// 15 start in the group 5-17 and end in 267-273. The 25 ALL rows run for every transducer, so 7,
// with three rows of its own, gets 28 calls per walk. An id without rows, such as 16, gets just
// the shared ones. The array size is fixed: too many rows won't compile, and too few leave empty
// rows with a null function at the end.
const std::array<TRANSDUCER_EVENT, TRANSDUCER_EVENT_ROWS> TransducerDataBase = {{
    // 0-4
    {ALL, vView2D}, {ALL, vView2DZoom}, {ALL, vViewMegaDigits}, {ALL, vViewCircularFlasher},
    {ALL, vMenuFrequencyLabel},
    // 5-17
    {5, vViewPlumbview}, {25, vViewPlumbview}, {9, vViewPlumbview}, {10, vViewPlumbview},
    {15, vViewPlumbview}, {17, vViewPlumbview}, {26, vViewPlumbview}, {31, vViewPlumbview},
    {28, vViewPlumbview}, {30, vViewPlumbview}, {35, vViewPlumbview}, {33, vViewPlumbview},
    {34, vViewPlumbview},
    // 18-30
    {5, vViewPlumbviewPlus2D}, {25, vViewPlumbviewPlus2D}, {9, vViewPlumbviewPlus2D},
    {10, vViewPlumbviewPlus2D}, {26, vViewPlumbviewPlus2D}, {31, vViewPlumbviewPlus2D},
    {15, vViewPlumbviewPlus2D}, {17, vViewPlumbviewPlus2D}, {28, vViewPlumbviewPlus2D},
    {30, vViewPlumbviewPlus2D}, {35, vViewPlumbviewPlus2D}, {33, vViewPlumbviewPlus2D},
    {34, vViewPlumbviewPlus2D},
    // 31
    {ALL, vViewOverlayCombo},
    // 32-44
    {5, vChartPlusPVView}, {25, vChartPlusPVView}, {9, vChartPlusPVView}, {10, vChartPlusPVView},
    {26, vChartPlusPVView}, {31, vChartPlusPVView}, {15, vChartPlusPVView}, {17, vChartPlusPVView},
    {28, vChartPlusPVView}, {30, vChartPlusPVView}, {35, vChartPlusPVView}, {33, vChartPlusPVView},
    {34, vChartPlusPVView},
    // 45-63
    {ALL, vMenuSensitivity}, {ALL, vMenuChartSpeed}, {ALL, vMenuFishAlarm},
    {ALL, vMenuDepthAlarm}, {ALL, vMenuFishSensitivity}, {ALL, vMenuFishId},
    {ALL, vMenuBottomView}, {ALL, vMenuSurfaceClutter}, {ALL, vMenuLPWWindow},
    {ALL, vMenuDepthLines}, {ALL, vMenuWaterType}, {ALL, vMenuDepthOffset},
    {ALL, vMenu200kHzFrequency}, {ALL, vMenuZoomWidthWindow}, {ALL, vMenuSuperUserExtras},
    {ALL, vMenu2DSonarColors}, {ALL, vMenuColorIntensityBar}, {ALL, vMenuBottomLockZoom},
    {ALL, vMenuDebugDepthLine},
    // 64-66
    {7, vMenuLowerRange600ft}, {7, vMenuUpperRange600ft}, {7, vMenuNoiseFilter},
    // 67-73
    {1, vViewDualBeamScreen}, {1, vMenuBeam83kHzSelect}, {1, vMenu83kHzSensitivity},
    {1, vSetLFBeam83kHz}, {1, vMenuLowerRange600ft}, {1, vMenuUpperRange600ft},
    {1, vMenuNoiseFilter},
    // 74-75
    {29, vMenuDisplaySpectrumSelect}, {29, vMenuNoiseFilter},
    // 76-80
    {27, vMenuConeAngleSelect}, {27, vMenuInterferenceRejection}, {27, vMenuLowerRange600ft},
    {27, vMenuUpperRange600ft}, {27, vMenuNoiseFilter},
    // 81-87
    {24, vViewDualBeamScreen}, {24, vMenuBeam83kHzSelect}, {24, vMenu83kHzSensitivity},
    {24, vSetLFBeam83kHz}, {24, vMenuLowerRange600ft}, {24, vMenuUpperRange600ft},
    {24, vMenuNoiseFilter},
    // 88-91
    {20, vSetLFBeam83kHz}, {20, vMenuLowerRange600ft}, {20, vMenuUpperRange600ft},
    {20, vMenuNoiseFilter},
    // 92-94
    {21, vMenuLowerRange600ft}, {21, vMenuUpperRange600ft}, {21, vMenuNoiseFilter},
    // 95-100
    {11, vViewDualBeamScreen}, {11, vMenuBeam83kHzSelect}, {11, vMenu83kHzSensitivity},
    {11, vSetLFBeam83kHz}, {11, vMenuLowerRange240ft}, {11, vMenuUpperRange240ft},
    // 101-107
    {4, vViewDualBeamScreen}, {4, vMenuBeam50kHzSelect}, {4, vMenu50kHzSensitivity},
    {4, vSetLFBeam50kHz}, {4, vMenuLowerRange600ft}, {4, vMenuUpperRange600ft},
    {4, vMenuNoiseFilter},
    // 108-114
    {8, vViewDualBeamScreen}, {8, vMenuBeam50kHzSelect}, {8, vMenu50kHzSensitivity},
    {8, vSetLFBeam50kHz}, {8, vMenuLowerRange600ft}, {8, vMenuUpperRange600ft},
    {8, vMenuNoiseFilter},
    // 115-122
    {2, vViewDualBeamScreen}, {2, vMenuBeam83kHzSelect}, {2, vMenu83kHzSensitivity},
    {2, vSetLFBeam83kHz}, {2, vMenu455kHzSensitivity}, {2, vMenuLowerRange600ft},
    {2, vMenuUpperRange600ft}, {2, vMenuNoiseFilter},
    // 123-127
    {3, vViewVerticalScroll}, {3, vViewVerticalScroll_HorizontalSplit}, {3, vMenuSideView},
    {3, vSetLFBeamNone}, {3, vMenuNoiseFilter},
    // 128-141
    {5, vViewVerticalScroll}, {5, vViewVerticalScroll_HorizontalSplit}, {5, vViewSideScan2DCombo},
    {5, vViewDualBeamScreen}, {5, vMenuSideScanGrayscaleAdjustAllSideViews},
    {5, vMenuSideScanRange}, {5, vMenuBeam50kHzSelect}, {5, vMenu50kHzSensitivity},
    {5, vMenuSideView}, {5, vSetLFBeam50kHz}, {5, vMenuSideScanSettingsNormal},
    {5, vMenuLowerRange600ft}, {5, vMenuUpperRange600ft}, {5, vMenuNoiseFilter},
    // 142-155
    {25, vViewVerticalScroll}, {25, vViewVerticalScroll_HorizontalSplit},
    {25, vViewSideScan2DCombo}, {25, vViewDualBeamScreen},
    {25, vMenuSideScanGrayscaleAdjustAllSideViews}, {25, vMenuSideScanRange},
    {25, vMenuBeam50kHzSelect}, {25, vMenu50kHzSensitivity}, {25, vMenuSideView},
    {25, vSetLFBeam50kHz}, {25, vMenuSideScanSettingsNormal}, {25, vMenuLowerRange600ft},
    {25, vMenuUpperRange600ft}, {25, vMenuNoiseFilter},
    // 156-169
    {9, vViewVerticalScroll}, {9, vViewVerticalScroll_HorizontalSplit}, {9, vViewSideScan2DCombo},
    {9, vViewDualBeamScreen}, {9, vMenuSideScanGrayscaleAdjustAllSideViews},
    {9, vMenuSideScanRange}, {9, vMenuBeam83kHzSelect}, {9, vMenu83kHzSensitivity},
    {9, vMenuSideView}, {9, vSetLFBeam83kHz}, {9, vMenuSideScanSettingsCompact},
    {9, vMenuLowerRange600ft}, {9, vMenuUpperRange600ft}, {9, vMenuNoiseFilter},
    // 170-183
    {10, vViewVerticalScroll}, {10, vViewVerticalScroll_HorizontalSplit},
    {10, vViewSideScan2DCombo}, {10, vViewDualBeamScreen},
    {10, vMenuSideScanGrayscaleAdjustAllSideViews}, {10, vMenuSideScanRange},
    {10, vMenuBeam83kHzSelect}, {10, vMenu83kHzSensitivity}, {10, vMenuSideView},
    {10, vSetLFBeam83kHz}, {10, vMenuSideScanSettingsHiDef}, {10, vMenuLowerRange600ft},
    {10, vMenuUpperRange600ft}, {10, vMenuNoiseFilter},
    // 184-198
    {26, vViewVerticalScroll}, {26, vViewVerticalScroll_HorizontalSplit},
    {26, vViewSideScan2DCombo}, {26, vViewDualBeamScreen},
    {26, vMenuSideScanGrayscaleAdjustAllSideViews}, {26, vMenuSideScanRange},
    {26, vMenuBeam83kHzSelect}, {26, vMenu83kHzSensitivity}, {26, vMenuSideView},
    {26, vSetLFBeam83kHz}, {26, vMenuSideScanSettingsVora}, {26, vMenuMaxPV},
    {26, vMenuLowerRange600ft}, {26, vMenuUpperRange600ft}, {26, vMenuNoiseFilter},
    // 199-208
    {31, vViewVerticalScroll}, {31, vViewVerticalScroll_HorizontalSplit},
    {31, vViewSideScan2DCombo}, {31, vMenuSideScanGrayscaleAdjustAllSideViews},
    {31, vMenuSideScanRange}, {31, vMenuSideView}, {31, vMenuSideScanSettingsVoraXR},
    {31, vMenuMaxPV}, {31, vMenuNoiseFilter}, {31, vMenuImagingAutoPingOff},
    // 209-217
    {34, vViewVerticalScroll}, {34, vViewVerticalScroll_HorizontalSplit},
    {34, vViewSideScan2DCombo}, {34, vMenuSideScanGrayscaleAdjustAllSideViews},
    {34, vMenuSideScanRange}, {34, vMenuSideView}, {34, vMenuSideScanSettingsVora500kHz},
    {34, vMenuDisplaySpectrumSelect}, {34, vMenuNoiseFilter},
    // 218-222
    {15, vViewDualBeamScreen}, {15, vMenuBeam200kHzSelect}, {15, vMenuLowerRange600ft},
    {15, vMenuUpperRange600ft}, {15, vMenuNoiseFilter},
    // 223-232
    {17, vViewDualBeamScreen}, {17, vMenuBeam200kHzSelect}, {17, vMenuLowerRange600ft},
    {17, vMenuUpperRange600ft}, {17, vMenuNoiseFilter},
    {18, vViewDualBeamScreen}, {18, vMenuBeam200kHzSelect}, {18, vMenuLowerRange600ft},
    {18, vMenuUpperRange600ft}, {18, vMenuNoiseFilter},
    // 233-240
    {28, vMenuDisplaySpectrumSelect}, {28, vMenuNoiseFilter},
    {30, vMenuDisplaySpectrumSelect}, {30, vMenuNoiseFilter},
    {35, vMenuDisplaySpectrumSelect}, {35, vMenuNoiseFilter},
    {33, vMenuDisplaySpectrumSelect}, {33, vMenuNoiseFilter},
    // 241-249
    {15, vMenuPVSettings}, {15, vMenuSideScanGrayscaleAdjustAllSideViews},
    {15, vMenu455kHzSensitivity},
    {17, vMenuPVSettings}, {17, vMenuSideScanGrayscaleAdjustAllSideViews},
    {17, vMenu83kHzSensitivity},
    {18, vMenuPVSettings}, {18, vMenuSideScanGrayscaleAdjustAllSideViews},
    {18, vMenu50kHzSensitivity},
    // 250-254
    {15, vDigitalDepthSelectMenu}, {17, vDigitalDepthSelectMenu}, {18, vDigitalDepthSelectMenu},
    {26, vDigitalDepthSelectMenu}, {31, vDigitalDepthSelectMenu},
    // 255-266
    {28, vMenuPVSettings}, {28, vMenuSideScanGrayscaleAdjustAllSideViews},
    {28, vDigitalDepthSelectMenu},
    {30, vMenuPVSettings}, {30, vMenuSideScanGrayscaleAdjustAllSideViews},
    {30, vDigitalDepthSelectMenu},
    {35, vMenuPVSettings}, {35, vMenuSideScanGrayscaleAdjustAllSideViews},
    {35, vDigitalDepthSelectMenu},
    {33, vMenuPVSettings}, {33, vMenuSideScanGrayscaleAdjustAllSideViews},
    {33, vDigitalDepthSelectMenu},
    // 267-273
    {15, vPVPingsMenu}, {17, vPVPingsMenu}, {18, vPVPingsMenu}, {28, vPVPingsMenu},
    {30, vPVPingsMenu}, {35, vPVPingsMenu}, {33, vPVPingsMenu},
}};
#undef ALL

// Turns the old transducer's rows off, then the new one's on, and records the new id last. From 0
// to 15, the current id becomes 15 first, then come the first-enable work, the walk of 15 with
// FALSE and the walk of 15 with TRUE.
void S_TRANSDUCER_vEnable(U8 u8RequestedTransducer) {
  // Held for the whole switch, so requests from the ping task and the history task run one after
  // the other and their walks can't mix.
  std::lock_guard<std::mutex> lock(s_switchLock);
  // A refused request leaves the current id untouched, so the same request can succeed later once
  // a transducer has been detected.
  if (!s_bSwitchAllowed()) return;
  // Makes repeated requests for the active transducer cheap. It also ensures that the code below
  // never sees 0 on both sides, so s_vWalk is never called for transducer 0.
  if (u8RequestedTransducer == s_u8CurrentSelectedTransducer) return;
  if (u8RequestedTransducer == 0) {
    // Switching to 0 takes the tab away but leaves the express menus registered. The walk below
    // then turns off the rows of the old transducer, and no rows are turned on.
    s_vRemoveSonarTab();
    s_bSonarTabOn = false;
  } else if (s_u8CurrentSelectedTransducer == 0) {
    // The first transducer: its own rows go off before they come on.
    s_u8CurrentSelectedTransducer = u8RequestedTransducer;
    s_vFirstEnable(u8RequestedTransducer);
  }
  // Disabling must come first because the two transducers share functions. Going from 1 to 7, the
  // first walk makes 32 calls with FALSE, including vMenuNoiseFilter and all ALL rows, and the
  // second makes 28 with TRUE. In the opposite order the shared items would end up off.
  s_vWalk(s_u8CurrentSelectedTransducer, FALSE);
  if (u8RequestedTransducer != 0) s_vWalk(u8RequestedTransducer, TRUE);
  s_u8CurrentSelectedTransducer = u8RequestedTransducer;
}

// Waits for a switch in progress, so the caller never sees the id that is set early during a first
// enable.
U8 S_TRANSDUCER_u8CurrentTransducer() {
  std::lock_guard<std::mutex> lock(s_switchLock);
  return s_u8CurrentSelectedTransducer;
}

// Changes the recorded id without running any row. A later S_TRANSDUCER_vEnable with the same id
// returns at once, and one with another id turns off the rows of the id set here. Setting a
// nonzero id from 0 also means that the next switch skips the first-enable work.
void S_TRANSDUCER_vSet2DTransducer(U8 u8Transducer) {
  std::lock_guard<std::mutex> lock(s_switchLock);
  s_u8CurrentSelectedTransducer = u8Transducer;
}

float S_TRANSDUCER_fMaximumDepthRangeMetres() { return s_fMaximumDepthRangeMetres; }

// Stored as given, in metres, without a range check.
void S_TRANSDUCER_vSetMaximumDepthRangeMetres(float fMetres) { s_fMaximumDepthRangeMetres = fMetres; }

// Puts back only this module's variables. No row is disabled, no menu or tab is removed and the
// data store is not touched.
void S_TRANSDUCER_vResetForTests() {
  std::lock_guard<std::mutex> lock(s_switchLock);
  s_u8CurrentSelectedTransducer = 0;
  s_bSonarTabOn = false;
  s_fMaximumDepthRangeMetres = 200.0f;
  s_pfObserver = nullptr;
}

// Converts the stored kHz to Hz, for example 83 to 83000. An unreadable item gives 0, so callers
// must be ready for a frequency of 0.
U32 S_TRANSDUCER_u32LFBeamFrequencyHertz() { return s_u32LowFrequencykHz() * 1000; }

// Depends on ice mode alone, not on the selected transducer: 0x1 in ice mode, otherwise 0x300009.
U32 S_TRANSDUCER_u32GetBeamsSupportedByModel() {
  return s_bIceMode() ? BEAMS_OF_DEFAULT_ICE : BEAMS_OF_DEFAULT_OPEN_WATER;
}

U32 S_TRANSDUCER_u32GetLocalBeamsSupportedByModel() { return S_TRANSDUCER_u32GetBeamsSupportedByModel(); }

BOOLEAN S_TRANSDUCER_bVoraImagingSupportedByModel() { return FALSE; }

U32 S_TRANSDUCER_u32GetDefaultTransducer() {
  return s_bIceMode() ? DEFAULT_TRANSDUCER_ICE : DEFAULT_TRANSDUCER_OPEN_WATER;
}

// Compares the selection with the factory transducer when that is usable, otherwise with the
// default for the mode. With 'SSTD' at 17, a selection of 17 gives TRUE and 15 gives FALSE.
BOOLEAN S_TRANSDUCER_bIsDefaultTransducer() {
  U32 u32Selected = 0;
  // An unreadable selection counts as the default.
  if (!s_bFetchTransducerSelect(&u32Selected)) return TRUE;
  U32 u32Factory = 0;
  return u32Selected == (s_bFactoryTransducer(&u32Factory) ? u32Factory : S_TRANSDUCER_u32GetDefaultTransducer());
}

U32 S_TRANSDUCER_u32FactoryTransducer() {
  U32 u32Factory = 0;
  // A usable factory setting wins over ice mode, which is then not even queried.
  if (s_bFactoryTransducer(&u32Factory)) return u32Factory;
  const U32 u32Default = S_TRANSDUCER_u32GetDefaultTransducer();
  // The failed lookup has left the stored value in u32Factory. 0 means that none was set and falls
  // back silently, while something like 271 is logged before the default is returned.
  if (u32Factory != 0)
    log_me("sonar: the factory transducer SSTD %u is no transducer of the table, transducer %u selected",
           static_cast<unsigned>(u32Factory), static_cast<unsigned>(u32Default));
  return u32Default;
}

// Only the default transducer of the current mode counts as supported: 15, or 21 in ice mode. A
// different factory transducer in 'SSTD' is not considered. Every call writes a log line.
BOOLEAN S_TRANSDUCER_bIsSupportedTransducer(U8 u8Transducer) {
  const bool bSupported = u8Transducer == S_TRANSDUCER_u32GetDefaultTransducer();
  log_me("[%d]%s: transducer %d is %s", __LINE__, __func__, u8Transducer,
         bSupported ? "supported" : "not supported");
  return bSupported;
}

// The id list is kept by hand and is not derived from the beam masks, so a new transducer must be
// added here as well as to the tables. An unreadable selection gives FALSE.
BOOLEAN S_TRANSDUCER_bIsFlankview() {
  U32 u32Selected = 0;
  return s_bFetchTransducerSelect(&u32Selected) && s_bIsOneOf(u32Selected, {5, 9, 10, 16, 25, 26, 31, 34});
}

// Not the opposite of S_TRANSDUCER_bIsFlankview: 26 and 31 are in both lists, so both queries
// answer TRUE for them.
BOOLEAN S_TRANSDUCER_bIsPlumbview() {
  U32 u32Selected = 0;
  return s_bFetchTransducerSelect(&u32Selected) &&
         s_bIsOneOf(u32Selected, {15, 17, 18, 26, 28, 30, 31, 33, 35});
}

// Searches by id because the ids have a gap: there is no row 25, so index 25 holds transducer 26.
// The result points into the constant table and stays valid for the life of the program. Callers
// must handle null.
const TRANSDUCER_SPECIFICS* S_TRANSDUCER_pGetSpecifics(U8 u8Transducer) {
  for (const TRANSDUCER_SPECIFICS& row : s_sTransducerSpecifics)
    if (row.u8TransducerID == u8Transducer) return &row;
  return nullptr;
}

U32 S_TRANSDUCER_u32GetBeamsForTransducer(U8 u8Transducer) {
  const TRANSDUCER_SPECIFICS* pRow = S_TRANSDUCER_pGetSpecifics(u8Transducer);
  // An unknown id gives 0, the same answer as row 0, so the caller can't tell the two apart.
  return pRow != nullptr ? pRow->u32BeamsSupported : 0;
}

U32 S_TRANSDUCER_u32GetBeamsForTransducerAndSource(U8 u8Transducer, U16 u16SourceType) {
  const U32 u32Beams = S_TRANSDUCER_u32GetBeamsForTransducer(u8Transducer);
  // Guards the array index. A source type outside the table gets all beams of the transducer
  // instead of none.
  if (u16SourceType >= std::size(SOURCE_MASK)) return u32Beams;
  U32 u32Mask = SOURCE_MASK[u16SourceType];
  if (u8Transducer == 2 && (u16SourceType == SONAR_SOURCE_PV || u16SourceType == SONAR_SOURCE_FV))
    u32Mask = FOUR_BEAM_SIDE_MASK;
  // For transducer 15 (0x300009), source type 0 leaves 0x9 and source type 1 leaves 0x300000.
  return u32Beams & u32Mask;
}

// Limits the transducer's beams to those of the default for the mode. Transducer 17 (0x300003)
// keeps 0x300001 in open water and 0x1 in ice mode.
U32 S_TRANSDUCER_u32GetBeamsToDisplay(U8 u8Transducer) {
  const U32 u32Beams = S_TRANSDUCER_u32GetBeamsForTransducer(u8Transducer);
  return u32Beams & (s_bIceMode() ? BEAMS_OF_DEFAULT_ICE : BEAMS_OF_DEFAULT_OPEN_WATER);
}

const char* S_TRANSDUCER_pasGetTransducerName(U8 u8Transducer) {
  const TRANSDUCER_SPECIFICS* pRow = S_TRANSDUCER_pGetSpecifics(u8Transducer);
  return pRow != nullptr ? pRow->pString : "Unknown";
}

// Needs an exact match of the mask, not a subset, and the first matching row wins. 0x5 gives 4
// although 8, 14 and 22 share it, and 0x700001 gives 28 rather than 30 or 35. Row order therefore
// decides the answer, and moving rows changes it.
U8 S_TRANSDUCER_u8GetTransducerByCapability(U32 u32Beams) {
  if (u32Beams == 0x3) return 1;
  if (u32Beams == 0x103) return 2;
  // Starts at index 3 because the masks of rows 1 and 2 are answered above.
  for (std::size_t row = 3; row < s_sTransducerSpecifics.size(); ++row)
    if (s_sTransducerSpecifics[row].u32BeamsSupported == u32Beams)
      return s_sTransducerSpecifics[row].u8TransducerID;
  return 0;
}

void S_TRANSDUCER_vCompositeEnable(U8) {}
void S_TRANSDUCER_v2DEnable(U8) {}
void S_TRANSDUCER_vOrbiscanEnable(U8) {}
void S_TRANSDUCER_vImagingEnable(U8) {}

// Taking the lock means the observer can't change in the middle of a walk. Null removes it.
void S_TRANSDUCER_vSetSwitchObserver(TRANSDUCER_SWITCH_OBSERVER pfObserver) {
  std::lock_guard<std::mutex> lock(s_switchLock);
  s_pfObserver = pfObserver;
}
