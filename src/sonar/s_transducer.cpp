// The transducer table and the transducer switch. The switch runs on the ping task and on
// the history task (each holding its own resource, 100 and 28); the queries run on any task.
#include "sonar/s_transducer.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <mutex>

#include "graphics/g_icons.h"
#include "lang_messages.h"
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
  BOOLEAN bIce = FALSE;
  if (!H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, nullptr, nullptr) || !bIce) return false;
  H_DATABASE_bUpdateValueBoolean(FCID_SCFE, FALSE, 2);
  return true;
}

bool s_bFetchTransducerSelect(U32* pu32Transducer) {
  return H_DATABASE_bFetchU32(FCID_SSTS, pu32Transducer, nullptr, nullptr);
}

bool s_bFetchDefaultTransducerItem(U32* pu32Transducer) {
  return H_DATABASE_bFetchU32(FCID_SSTD, pu32Transducer, nullptr, nullptr);
}

// Whether the whole value (not only its low byte) is the id of a row of the transducer table.
bool s_bIsTransducerId(U32 u32Transducer) {
  return u32Transducer <= 0xFF && S_TRANSDUCER_pGetSpecifics(static_cast<U8>(u32Transducer)) != nullptr;
}

// The factory's transducer 'SSTD' when it is set (not 0) and a transducer of the table; FALSE
// when there is none. *pu32Stored receives what 'SSTD' holds.
bool s_bFactoryTransducer(U32* pu32Stored) {
  return s_bFetchDefaultTransducerItem(pu32Stored) && *pu32Stored != 0 && s_bIsTransducerId(*pu32Stored);
}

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
  if (u32State != 3 && u32State != 1) return true;
  BOOLEAN bDemo = FALSE;
  if (!H_DATABASE_bFetchBoolean(FCID_SDEN, &bDemo, nullptr, nullptr) || !bDemo) return true;
  U32 u32Detected = 0;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(FCID_ITXD, &u32Detected, &bValid, nullptr) && bValid && u32Detected != 0 &&
         u32Detected != 0xFFFFFFFF;
}

// ---------------------------------------------------------------------------------------
// Menu requests of the switch.

// The "Sonar" tab of the main menu (basic level).
void s_vRegisterSonarTab() {
  if (!U_MENU_bRegisterTab(Sonar, SONAR_TAB_PRIORITY, &SonarTab_icon, M_BASIC))
    log_me("[%d]%s: the menu task is not running yet", __LINE__, __func__);
}
void s_vRemoveSonarTab() { U_MENU_bUnregisterTab(Sonar); }

// The express (hot) menu of one view pane (pane 0 full, 1 left, 2 right).
void s_vRegisterExpressMenu(S32 s32View, S32 s32Pane) {
  static constexpr SPLIT_WINDOW_TYPE PANE_SPLIT[] = {SPLIT_FULL_WINDOW, SPLIT_LEFT_WINDOW, SPLIT_RIGHT_WINDOW};
  U_MENU_bRegisterExpressMenu(static_cast<LAYER_ID>(s32View), PANE_SPLIT[s32Pane]);
}
// ---------------------------------------------------------------------------------------

// Panes that get an express menu when a transducer is first enabled: the 22 panes of the
// 2-D views, then the imaging panes. Pane numbers: 0 full, 1 left, 2 right.
constexpr S32 PANE_FULL = 0;
constexpr S32 PANE_LEFT = 1;
constexpr S32 PANE_RIGHT = 2;
struct ViewPane {
  S32 s32View;
  S32 s32Pane;
};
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

constexpr U32 BEAMS_OF_DEFAULT_OPEN_WATER = 0x300009;  // transducer 15
constexpr U32 BEAMS_OF_DEFAULT_ICE = 0x1;               // transducer 21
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
constexpr U32 FOUR_BEAM_SIDE_MASK = 0x100;  // transducer 2's imaging beam

// State of the switch, guarded by s_switchLock.
std::mutex s_switchLock;
U8 s_u8CurrentSelectedTransducer = 0;
bool s_bSonarTabOn = false;

// Written by the menu functions on their task, read by the ping task: a float read or write
// is one access on every target, so no lock.
float s_fMaximumDepthRangeMetres = 200.0f;

TRANSDUCER_SWITCH_OBSERVER s_pfObserver = nullptr;

// The enable table and first-enable call the sonar views registered; none until they do.
TRANSDUCER_VIEWS s_Views = {nullptr, 0, nullptr};

bool s_bIsOneOf(U32 u32Value, std::initializer_list<U32> ids) {
  return std::find(ids.begin(), ids.end(), u32Value) != ids.end();
}

// Calls every row of u8Transducer and of every transducer with bEnable, in table order.
void s_vWalk(U8 u8Transducer, BOOLEAN bEnable) {
  for (std::size_t i = 0; i < s_Views.nRows; ++i) {
    const TRANSDUCER_EVENT& row = s_Views.pRows[i];
    if (row.u8TransducerId != u8Transducer && row.u8TransducerId != TRANSDUCER_ANY) continue;
    if (s_pfObserver != nullptr) s_pfObserver(row.pvfEnableDisable, bEnable);
    row.pvfEnableDisable(bEnable);
  }
}

// A transducer is first enabled: the "Sonar" tab, the express menus and what the sonar views
// add for the requested transducer.
void s_vFirstEnable(U8 u8Requested) {
  s_vRegisterSonarTab();
  s_bSonarTabOn = true;
  for (const ViewPane& pane : EXPRESS_MENU_PANES) s_vRegisterExpressMenu(pane.s32View, pane.s32Pane);
  if (s_Views.pfFirstEnable != nullptr) s_Views.pfFirstEnable(u8Requested);
}

}  // namespace

void S_TRANSDUCER_vEnable(U8 u8RequestedTransducer) {
  std::lock_guard<std::mutex> lock(s_switchLock);
  if (!s_bSwitchAllowed()) return;
  if (u8RequestedTransducer == s_u8CurrentSelectedTransducer) return;
  if (u8RequestedTransducer == 0) {
    s_vRemoveSonarTab();
    s_bSonarTabOn = false;
  } else if (s_u8CurrentSelectedTransducer == 0) {
    // The first transducer: its own rows go off before they come on.
    s_u8CurrentSelectedTransducer = u8RequestedTransducer;
    s_vFirstEnable(u8RequestedTransducer);
  }
  s_vWalk(s_u8CurrentSelectedTransducer, FALSE);
  if (u8RequestedTransducer != 0) s_vWalk(u8RequestedTransducer, TRUE);
  s_u8CurrentSelectedTransducer = u8RequestedTransducer;
}

U8 S_TRANSDUCER_u8CurrentTransducer() {
  std::lock_guard<std::mutex> lock(s_switchLock);
  return s_u8CurrentSelectedTransducer;
}

void S_TRANSDUCER_vSet2DTransducer(U8 u8Transducer) {
  std::lock_guard<std::mutex> lock(s_switchLock);
  s_u8CurrentSelectedTransducer = u8Transducer;
}

float S_TRANSDUCER_fMaximumDepthRangeMetres() { return s_fMaximumDepthRangeMetres; }

void S_TRANSDUCER_vSetMaximumDepthRangeMetres(float fMetres) { s_fMaximumDepthRangeMetres = fMetres; }

void S_TRANSDUCER_vResetForTests() {
  std::lock_guard<std::mutex> lock(s_switchLock);
  s_u8CurrentSelectedTransducer = 0;
  s_bSonarTabOn = false;
  s_fMaximumDepthRangeMetres = 200.0f;
  s_pfObserver = nullptr;
}

U32 S_TRANSDUCER_u32LFBeamFrequencyHertz() { return s_u32LowFrequencykHz() * 1000; }

U32 S_TRANSDUCER_u32GetBeamsSupportedByModel() {
  return s_bIceMode() ? BEAMS_OF_DEFAULT_ICE : BEAMS_OF_DEFAULT_OPEN_WATER;
}

U32 S_TRANSDUCER_u32GetLocalBeamsSupportedByModel() { return S_TRANSDUCER_u32GetBeamsSupportedByModel(); }

BOOLEAN S_TRANSDUCER_bVoraImagingSupportedByModel() { return FALSE; }

U32 S_TRANSDUCER_u32GetDefaultTransducer() {
  return s_bIceMode() ? DEFAULT_TRANSDUCER_ICE : DEFAULT_TRANSDUCER_OPEN_WATER;
}

BOOLEAN S_TRANSDUCER_bIsDefaultTransducer() {
  U32 u32Selected = 0;
  if (!s_bFetchTransducerSelect(&u32Selected)) return TRUE;
  U32 u32Factory = 0;
  return u32Selected == (s_bFactoryTransducer(&u32Factory) ? u32Factory : S_TRANSDUCER_u32GetDefaultTransducer());
}

U32 S_TRANSDUCER_u32FactoryTransducer() {
  U32 u32Factory = 0;
  if (s_bFactoryTransducer(&u32Factory)) return u32Factory;
  const U32 u32Default = S_TRANSDUCER_u32GetDefaultTransducer();
  if (u32Factory != 0)
    log_me("sonar: the factory transducer SSTD %u is no transducer of the table, transducer %u selected",
           static_cast<unsigned>(u32Factory), static_cast<unsigned>(u32Default));
  return u32Default;
}

BOOLEAN S_TRANSDUCER_bIsSupportedTransducer(U8 u8Transducer) {
  const bool bSupported = u8Transducer == S_TRANSDUCER_u32GetDefaultTransducer();
  log_me("[%d]%s: transducer %d is %s", __LINE__, __func__, u8Transducer,
         bSupported ? "supported" : "not supported");
  return bSupported;
}

BOOLEAN S_TRANSDUCER_bIsFlankview() {
  U32 u32Selected = 0;
  return s_bFetchTransducerSelect(&u32Selected) && s_bIsOneOf(u32Selected, {5, 9, 10, 16, 25, 26, 31, 34});
}

BOOLEAN S_TRANSDUCER_bIsPlumbview() {
  U32 u32Selected = 0;
  return s_bFetchTransducerSelect(&u32Selected) &&
         s_bIsOneOf(u32Selected, {15, 17, 18, 26, 28, 30, 31, 33, 35});
}

const TRANSDUCER_SPECIFICS* S_TRANSDUCER_pGetSpecifics(U8 u8Transducer) {
  for (const TRANSDUCER_SPECIFICS& row : s_sTransducerSpecifics)
    if (row.u8TransducerID == u8Transducer) return &row;
  return nullptr;
}

U32 S_TRANSDUCER_u32GetBeamsForTransducer(U8 u8Transducer) {
  const TRANSDUCER_SPECIFICS* pRow = S_TRANSDUCER_pGetSpecifics(u8Transducer);
  return pRow != nullptr ? pRow->u32BeamsSupported : 0;
}

U32 S_TRANSDUCER_u32GetBeamsForTransducerAndSource(U8 u8Transducer, U16 u16SourceType) {
  const U32 u32Beams = S_TRANSDUCER_u32GetBeamsForTransducer(u8Transducer);
  if (u16SourceType >= std::size(SOURCE_MASK)) return u32Beams;
  U32 u32Mask = SOURCE_MASK[u16SourceType];
  if (u8Transducer == 2 && (u16SourceType == SONAR_SOURCE_PV || u16SourceType == SONAR_SOURCE_FV))
    u32Mask = FOUR_BEAM_SIDE_MASK;
  return u32Beams & u32Mask;
}

U32 S_TRANSDUCER_u32GetBeamsToDisplay(U8 u8Transducer) {
  const U32 u32Beams = S_TRANSDUCER_u32GetBeamsForTransducer(u8Transducer);
  return u32Beams & (s_bIceMode() ? BEAMS_OF_DEFAULT_ICE : BEAMS_OF_DEFAULT_OPEN_WATER);
}

const char* S_TRANSDUCER_pasGetTransducerName(U8 u8Transducer) {
  const TRANSDUCER_SPECIFICS* pRow = S_TRANSDUCER_pGetSpecifics(u8Transducer);
  return pRow != nullptr ? pRow->pString : "Unknown";
}

U8 S_TRANSDUCER_u8GetTransducerByCapability(U32 u32Beams) {
  if (u32Beams == 0x3) return 1;
  if (u32Beams == 0x103) return 2;
  for (std::size_t row = 3; row < s_sTransducerSpecifics.size(); ++row)
    if (s_sTransducerSpecifics[row].u32BeamsSupported == u32Beams)
      return s_sTransducerSpecifics[row].u8TransducerID;
  return 0;
}

void S_TRANSDUCER_vCompositeEnable(U8) {}
void S_TRANSDUCER_v2DEnable(U8) {}
void S_TRANSDUCER_vOrbiscanEnable(U8) {}
void S_TRANSDUCER_vImagingEnable(U8) {}

void S_TRANSDUCER_vSetSwitchObserver(TRANSDUCER_SWITCH_OBSERVER pfObserver) {
  std::lock_guard<std::mutex> lock(s_switchLock);
  s_pfObserver = pfObserver;
}

void S_TRANSDUCER_vRegisterViews(const TRANSDUCER_VIEWS& views) {
  std::lock_guard<std::mutex> lock(s_switchLock);
  s_Views = views;
}
