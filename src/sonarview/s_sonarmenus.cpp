// Sonar menus: the enable functions through which a transducer brings the menu items of its
// sonar settings. Called with TRUE they post the item registrations to the menu task, with
// FALSE the removals; each item edits one data-store setting, and the history and ping tasks
// react to its change notice. Runs on whichever task switches the transducer (ping or history).
// The palette choices show thumbnails; the fish-size choices and the hot items are offered
// without icons for now.
#include "sonarview/s_sonarmenus.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <span>

#include "lang_messages.h"
#include "sonar/s_transducer.h"
#include "sonarview/s_pingmode.h"
#include "sonarview/s_sonaractions.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_sonarviews.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/menu_priority.h"
#include "system/system_state.h"
#include "ui/u_menu.h"

namespace {

// Passed as the writer argument of each data-store update made here, so a setting forced by these
// menus ('SPVP', 'SICR', 'SJIG', 'SCFE') carries the same value wherever it is written.
constexpr U32 WRITER = 2;

// TRUE from the moment vMenuSuperUserExtras registers its items until it removes them. Removal
// tests this flag and not 'SMSU', because the setting may have been cleared in between and the
// items must still go.
bool s_bSuperUserMenusEnabled = false;
// TRUE while the jigging item is registered. It lets vMenuJigging be called on each transducer
// change without registering twice, and without resetting 'SJIG' when there was no item to remove.
bool bRegistered2D = false;

// Ice mode is read from the store at each call and counts as FALSE when the setting is missing. It
// may differ between an item's registration and its removal, so the removal branches that cover
// both modes take away the ice and the open-water form alike.
bool s_bIce(void) { return H_DATABASE_bFetchBooleanOr(FCID_SICE, FALSE); }
bool s_bSuperUser(void) { return H_DATABASE_bFetchBooleanOr(FCID_SMSU, FALSE); }
// Gives 0 when no transducer is stored. 0 is in none of the transducer lists tested here, so items
// tied to a particular transducer are then not offered.
U32 s_u32Transducer(void) { return H_DATABASE_u32FetchOr(FCID_SSTS, 0); }
bool s_bIn(U32 v, std::initializer_list<U32> set) {
  for (U32 s : set)
    if (s == v) return true;
  return false;
}

using Panes = std::span<const VIEW_AND_SPLIT>;

// The panes of a list minus the given exceptions.
template <class F>
void s_vEachPane(Panes panes, F f, std::initializer_list<VIEW_AND_SPLIT> except = {}) {
  // Calls f once per pane in list order. An exception must match in view and split together: with
  // RIGHT(61) excepted, the left pane of view 61 still gets the item.
  for (const VIEW_AND_SPLIT& p : panes) {
    bool skip = false;
    for (const VIEW_AND_SPLIT& e : except) skip = skip || (e.view == p.view && e.eSplit == p.eSplit);
    if (!skip) f(p);
  }
}
// Walks the whole list with no exceptions, so the removal need not know which panes the
// registration skipped. An item is identified by its name and pane alone, so a text that is chosen
// by mode has to be removed under each of its names.
void s_vRemoveHot(MENU_TEXT name, Panes panes) {
  s_vEachPane(panes, [name](const VIEW_AND_SPLIT& p) { U_MENU_bUnregisterHotMenuItem(name, p.view, p.eSplit); });
}

constexpr VIEW_AND_SPLIT FULL(S32 v) { return {v, SPLIT_FULL_WINDOW}; }
constexpr VIEW_AND_SPLIT LEFT(S32 v) { return {v, SPLIT_LEFT_WINDOW}; }
constexpr VIEW_AND_SPLIT RIGHT(S32 v) { return {v, SPLIT_RIGHT_WINDOW}; }

// A selector main item: registered on TRUE, removed on FALSE.
template <size_t N>
void s_vMainSelector(BOOLEAN bEnable, MENU_TEXT name, MENU_TEXT tab, MENU_PRIORITY prio, FOURCHARID id,
                     const MENU_TEXT (&choices)[N], const U32 (&values)[N], MENU_USER_LEVEL level) {
  // N comes from both arrays, so a choice list and a value list of different lengths do not
  // compile. Removal uses just the name and the tab, and works even if the caller's choices have
  // changed since the registration.
  if (bEnable)
    U_MENU_bRegisterMainSelectorMenu(name, tab, prio, id, N, choices, values, level);
  else
    U_MENU_bUnregisterMainMenuItem(name, tab);
}

constexpr MENU_TEXT OFF_ON[] = {Off, On};
constexpr U32 V01[] = {0, 1};

// Feet ranges; the menu shows them in the user's depth units.
constexpr MENU_LIMITS LIMITS_1_10[] = {{U_NONE, 1, 10, 1}};
// The fields are unit, lowest value, highest value and step. A second row with U_NONE repeats the
// numbers of the feet row.
constexpr MENU_LIMITS LIMITS_1_20[] = {{U_NONE, 1, 20, 1}};
constexpr MENU_LIMITS LIMITS_1_40[] = {{U_NONE, 1, 40, 1}};
constexpr MENU_LIMITS LIMITS_PM10[] = {{U_NONE, -10, 10, 1}};
constexpr MENU_LIMITS LIMITS_M10_20[] = {{U_NONE, -10, 20, 1}};
constexpr MENU_LIMITS LIMITS_DEPTH_OFFSET[] = {{U_FEET, -10, 10, 0.1f}, {U_NONE, -10, 10, 0.1f}};
constexpr MENU_LIMITS LIMITS_DEPTH_ALARM[] = {{U_FEET, 0, 100, 1}, {U_NONE, 0, 100, 1}};
constexpr MENU_LIMITS LIMITS_200KHZ[] = {{U_NONE, 50, 400, 1}};
constexpr MENU_LIMITS LIMITS_LOWER_240[] = {{U_FEET, 1, 240, 1}, {U_NONE, 1, 240, 1}};
constexpr MENU_LIMITS LIMITS_LOWER_600[] = {{U_FEET, 1, 600, 1}, {U_NONE, 1, 600, 1}};
// The upper range ends 10 short of the matching lower range: 230 against 240 here, and 590 against
// 600 in the next table.
constexpr MENU_LIMITS LIMITS_UPPER_240[] = {{U_FEET, 0, 230, 1}, {U_NONE, 0, 230, 1}};
constexpr MENU_LIMITS LIMITS_UPPER_600[] = {{U_FEET, 0, 590, 1}, {U_NONE, 0, 590, 1}};
constexpr MENU_LIMITS LIMITS_FV_RANGE_360[] = {{U_FEET, 6, 360, 1}, {U_NONE, 6, 360, 1}};
constexpr MENU_LIMITS LIMITS_FV_RANGE_600[] = {{U_FEET, 6, 600, 1}, {U_NONE, 6, 600, 1}};
constexpr MENU_LIMITS LIMITS_FV_OFFSET[] = {{U_FEET, -50, 0, 10}, {U_NONE, -50, 0, 10}};
constexpr MENU_STEP_LEVELS RANGE_STEPS[] = {{U_FEET, 50, 150}, {U_NONE, 50, 150}};

// Registers or removes the maximum depth (main menu) and the lower range (hot menu) together, both
// on the same limits. The 240 ft and 600 ft variants use the same item names, so disabling one
// after enabling the other would take the new items away and put the maximum back to 100 m.
// Disable the old transducer's variant first.
void s_vMaxAndLowerRange(BOOLEAN bEnable, const MENU_LIMITS* pLimits, float fMaxMetres) {
  // The ping plan reads the deepest range through the transducer module.
  S_TRANSDUCER_vSetMaximumDepthRangeMetres(bEnable ? fMaxMetres : 100.0f);
  if (bEnable) {
    U_MENU_bRegisterMainVarStepSliderMenu(Max_Depth, Sonar, MENU_MAX_DEPTH_TO_PING, FCID_SSMD, pLimits, RANGE_STEPS,
                                          Auto, nullptr, nullptr, M_ADVANCED);
    // The right pane of view 61 is left out. The full panes of views 32 and 64 do get a lower
    // range here, although s_vUpperRange skips them.
    s_vEachPane(All2DViews, [pLimits](const VIEW_AND_SPLIT& p) {
      U_MENU_bRegisterHotVarStepSliderMenu(Lower_Range, nullptr, MENU_LOWER_DEPTH, FCID_SSLD, pLimits, RANGE_STEPS,
                                           Auto, nullptr, nullptr, M_BASIC, p.view, p.eSplit);
    }, {RIGHT(61)});
    s_vEachPane(AllPlumbviewViews, [pLimits](const VIEW_AND_SPLIT& p) {
      U_MENU_bRegisterHotVarStepSliderMenu(Lower_Range, nullptr, MENU_LOWER_DEPTH, FCID_SSLD, pLimits, RANGE_STEPS,
                                           Auto, nullptr, nullptr, M_BASIC, p.view, p.eSplit);
    });
  } else {
    U_MENU_bUnregisterMainMenuItem(Max_Depth, Sonar);
    s_vRemoveHot(Lower_Range, All2DViews);
    s_vRemoveHot(Lower_Range, AllPlumbviewViews);
  }
}

// pLimits is read on registration only; the removal goes by name and clears both pane lists.
void s_vUpperRange(BOOLEAN bEnable, const MENU_LIMITS* pLimits) {
  if (!bEnable) {
    s_vRemoveHot(Upper_Range, All2DViews);
    s_vRemoveHot(Upper_Range, AllPlumbviewViews);
    return;
  }
  auto reg = [pLimits](const VIEW_AND_SPLIT& p) {
    U_MENU_bRegisterHotVarStepSliderMenu(Upper_Range, nullptr, MENU_UPPER_DEPTH, FCID_SSUD, pLimits, RANGE_STEPS,
                                         nullptr, nullptr, nullptr, M_ADVANCED, p.view, p.eSplit);
  };
  // The three excepted panes are the ones that vMenuBottomLockZoom serves: view 32 in open water,
  // view 64 and the right pane of view 61 in ice mode.
  s_vEachPane(All2DViews, reg, {FULL(32), FULL(64), RIGHT(61)});
  s_vEachPane(AllPlumbviewViews, reg);
}

// The low-frequency gain items that a sensitivity item replaces.
void s_vRemoveLowFrequencyGains(void) {
  // Covers both frequencies and both labels, so after this call neither a 50 kHz nor an 83 kHz
  // item is left, whichever mode it was registered in.
  for (MENU_TEXT name : {Sens_50kHz, Gain_50kHz, Sens_83kHz, Gain_83kHz}) U_MENU_bUnregisterMainMenuItem(name, Sonar);
}

void s_vLowFrequencySensitivity(BOOLEAN bEnable, U32 u32Bit, MENU_TEXT open, MENU_TEXT ice, FOURCHARID id,
                                MENU_PRIORITY prio) {
  // The beam bit guards both directions: if the model lacks the beam, the call neither registers
  // nor removes anything. The 50 kHz item passes 0x4 and the 83 kHz item 0x2, so a transducer may
  // call both and get the one its model supports.
  if (!(S_TRANSDUCER_u32GetBeamsSupportedByModel() & u32Bit)) return;
  if (bEnable) {
    // Clearing first matters when the mode has changed: an item registered as "Sens" in open water
    // would otherwise stay beside the new "Gain" item, both editing the same setting.
    s_vRemoveLowFrequencyGains();
    U_MENU_bRegisterMainSliderMenu(s_bIce() ? ice : open, Sonar, prio, id, LIMITS_PM10, nullptr, nullptr, nullptr,
                                   M_ADVANCED);
  } else {
    U_MENU_bUnregisterMainMenuItem(open, Sonar);
    U_MENU_bUnregisterMainMenuItem(ice, Sonar);
  }
}

// The 50, 83 and 200 kHz variants share one item name and one setting, 'SSSV', and differ only in
// their choices. Removing the item through one variant therefore removes it for the others too.
template <size_t N>
void s_vBeamSelect(BOOLEAN bEnable, const MENU_TEXT (&choices)[N], const U32 (&values)[N]) {
  s_vMainSelector(bEnable, Display_Frequency_2D, Sonar, MENU_BEAM_SELECT, FCID_SSSV, choices, values, M_BASIC);
}

// Keeps "PV only" pings from being combined with a digital depth taken from the 2D element. With a
// non-zero depth source the item shrinks to the single choice "2D plus PV". The other half of the
// rule is in vDigitalDepthSelectMenu, which offers the depth source only while 'SPVP' is 0.
void s_vPVPings(U32 u32DigitalDepthSource) {
  if (u32DigitalDepthSource != 0) {
    static constexpr MENU_TEXT ONE[] = {PV_2D_Plus_PV};
    static constexpr U32 ZERO[] = {0};
    // Stored before the item is registered: the one-entry list has just the value 0, so a 1 left
    // over from "PV only" would match no choice.
    H_DATABASE_bUpdateEverythingU32(FCID_SPVP, 0, WRITER, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    U_MENU_bRegisterMainSelectorMenu(PV_Pings, Sonar, MENU_PV_PINGS_SOURCE, FCID_SPVP, 1, ONE, ZERO, M_ADVANCED);
  } else {
    static constexpr MENU_TEXT TWO[] = {PV_2D_Plus_PV, PV_Only};
    U_MENU_bRegisterMainSelectorMenu(PV_Pings, Sonar, MENU_PV_PINGS_SOURCE, FCID_SPVP, 2, TWO, V01, M_ADVANCED);
  }
}

// Auto is stored as 0 and the 2D element as 1. s_vPVPings treats any non-zero value as the 2D
// element.
void s_vDigitalDepth(void) {
  static constexpr MENU_TEXT CHOICES[] = {Auto, Element_2D};
  U_MENU_bRegisterMainSelectorMenu(Digital_Depth_Source, Sonar, MENU_DIGITAL_DEPTH_SOURCE, FCID_SDDS, 2, CHOICES, V01,
                                   M_ADVANCED);
}

void s_vConeAngle(BOOLEAN bOn) {
  // The texts belong to the values 0, 1 and 2 in this order. 'SICA' is also the setting of
  // vMenuDisplaySpectrumSelect, so its meaning depends on the transducer: a stored 2 is the 15
  // degree cone with transducer 27, but the narrow spectrum with transducer 30.
  static constexpr MENU_TEXT CHOICES[] = {Cone_15_21, Cone_21, Cone_15};
  static constexpr U32 VALUES[] = {0, 1, 2};
  // The else branch also runs for TRUE with a transducer other than 27. A call made after a
  // transducer change thus clears an item that the previous transducer left behind.
  if (bOn && s_u32Transducer() == 27) {
    s_vEachPane(All2DViews, [](const VIEW_AND_SPLIT& p) {
      U_MENU_bRegisterHotSelectorMenu(Cone_Angle, nullptr, MENU_CONE_ANGLE, FCID_SICA, 3, CHOICES, VALUES, M_BASIC,
                                      p.view, p.eSplit);
    });
  } else {
    s_vRemoveHot(Cone_Angle, All2DViews);
  }
}

}  // namespace

void vMenuNoiseFilter(BOOLEAN bEnable) {
  // The arrays are static because the menu task keeps their addresses; ordinary local arrays would
  // be gone when it draws the item. The stored value is a strength in steps of 25, not the
  // position in the list: High_1, the fourth choice, stores 75.
  static constexpr MENU_TEXT C[] = {Off, Low, Medium, High_1, High_2, High_3};
  static constexpr U32 V[] = {0, 25, 50, 75, 100, 125};
  s_vMainSelector(bEnable, Noise_Filter, Sonar, MENU_NOISE_FILTER, FCID_SSNF, C, V, M_ADVANCED);
}

void vMenuColorIntensityBar(BOOLEAN bEnable) {
  s_vMainSelector(bEnable, Color_Bar, Sonar, MENU_COLOR_INTENSITY_BAR, FCID_SSCI, OFF_ON, V01, M_ADVANCED);
}

void vMenuZoomWidthWindow(BOOLEAN bEnable) {
  static constexpr MENU_TEXT C[] = {Narrow_Choice, Medium, Wide_Choice};
  // The numbers run against the names: the narrow choice stores the largest value, 320, and the
  // wide one the smallest, 160.
  static constexpr U32 V[] = {320, 240, 160};
  s_vMainSelector(bEnable, Zoom_Width, Sonar, MENU_ZOOM_WIDTH_WINDOW, FCID_SSZW, C, V, M_ADVANCED);
}

void vMenuWaterType(BOOLEAN bEnable) {
  static constexpr MENU_TEXT C[] = {Fresh, Salt_Shallow, Salt_Deep};
  // The screen order differs from the value order: shallow salt water is listed second but stores
  // 2, while deep salt water is listed third and stores 1.
  static constexpr U32 V[] = {0, 2, 1};
  s_vMainSelector(bEnable, Water_Type, Sonar, MENU_WATER_TYPE, FCID_SSWA, C, V, M_ADVANCED);
}

void vMenuDepthLines(BOOLEAN bEnable) {
  // On stores 3, not 1, so this item cannot share V01 with the other Off/On selectors.
  static constexpr U32 V[] = {0, 3};
  s_vMainSelector(bEnable, Depth_Lines, Sonar, MENU_DEPTH_LINES, FCID_SSDL, OFF_ON, V, M_ADVANCED);
}

void vMenuBottomView(BOOLEAN bEnable) {
  static constexpr MENU_TEXT C[] = {Layermark, WhiteLine};
  s_vMainSelector(bEnable, Bottom_View, Sonar, MENU_BOTTOM_VIEW, FCID_SSBV, C, V01, M_ADVANCED);
}

void vMenuFishId(BOOLEAN bEnable) {
  s_vMainSelector(bEnable, Fishglyph_Plus, Sonar, MENU_FISH_ID, FCID_SSFI, OFF_ON, V01, M_BASIC);
}

void vMenuFrequencyLabel(BOOLEAN bEnable) {
  s_vMainSelector(bEnable, Frequency_Label, Sonar, MENU_SONAR_FREQ_LABEL, FCID_SCFB, OFF_ON, V01, M_ADVANCED);
}

void vMenuFishSensitivity(BOOLEAN bEnable) {
  if (bEnable)
    U_MENU_bRegisterMainProgBarMenu(Fishglyph_Sensitivity, Sonar, MENU_FISH_ID_SENSITIVITY, FCID_SSFS, LIMITS_1_10,
                                    nullptr, nullptr, nullptr, M_ADVANCED);
  else
    U_MENU_bUnregisterMainMenuItem(Fishglyph_Sensitivity, Sonar);
}

// This item lives in the Setup tab and not in Sonar. The removal has to name the same tab, because
// main items are found by name and tab. The scale from -10 to 10 in steps of 0.1 has 201
// positions.
void vMenuDepthOffset(BOOLEAN bEnable) {
  if (bEnable)
    U_MENU_bRegisterMainSliderMenu(Depth_Offset, Setup, MENU_DEPTH_OFFSET, FCID_SDPO, LIMITS_DEPTH_OFFSET, nullptr,
                                   nullptr, nullptr, M_ADVANCED);
  else
    U_MENU_bUnregisterMainMenuItem(Depth_Offset, Setup);
}

// Off stands in the argument that the range sliders use for Auto, the text at the left end of the
// scale. Here the scale starts at 0.
void vMenuDepthAlarm(BOOLEAN bEnable) {
  if (bEnable)
    U_MENU_bRegisterMainSliderMenu(Depth_Alarm, Alarms, MENU_DEPTH_ALARM, FCID_SSDA, LIMITS_DEPTH_ALARM, Off, nullptr,
                                   nullptr, M_BASIC);
  else
    U_MENU_bUnregisterMainMenuItem(Depth_Alarm, Alarms);
}

void vMenuFishAlarm(BOOLEAN bEnable) {
  static constexpr MENU_TEXT C[] = {Off, Fish_Any_Size, Fish_Medium_Large, Fish_Large};
  static constexpr U32 V[] = {0, 1, 2, 3};
  s_vMainSelector(bEnable, Fishglyph_Alarm, Alarms, MENU_FISH_ID_ALARM, FCID_SSFA, C, V, M_BASIC);
}

void vMenuDisplaySpectrumSelect(BOOLEAN bEnable) {
  static constexpr MENU_TEXT C[] = {Full_Choice, Wide_Choice, Narrow_Choice};
  static constexpr U32 V[] = {0, 1, 2};
  // The transducer is checked on registration only. By the time of the removal 'SSTS' may already
  // name the next transducer, and the item still has to go.
  if (bEnable && !s_bIn(s_u32Transducer(), {28, 29, 30, 31, 33, 34, 35})) return;
  s_vMainSelector(bEnable, Display_Spectrum, Sonar, MENU_BEAM_SELECT, FCID_SICA, C, V, M_BASIC);
}

void vMenuDebugDepthLine(BOOLEAN bEnable) {
  if (!s_bSuperUser()) return;
  s_vMainSelector(bEnable, Debug_Depth_Line, Sonar, MENU_DEBUG_DEPTH_LINE, FCID_SDLN, OFF_ON, V01, M_BASIC);
}

void vMenu200kHzFrequency(BOOLEAN bEnable) {
  if (!s_bSuperUser()) return;
  if (bEnable)
    U_MENU_bRegisterMainSliderMenu(Adj_200kHz, Sonar, MENU_200KHZ_FREQUENCY, FCID_CSF2, LIMITS_200KHZ, nullptr,
                                   nullptr, nullptr, M_BASIC);
  else
    U_MENU_bUnregisterMainMenuItem(Adj_200kHz, Sonar);
}

void vMenuSurfaceClutter(BOOLEAN bEnable) {
  static constexpr MENU_TEXT TVG[] = {Max_Mode, Clear_Mode};
  // Removes the main and the hot form together, since ice mode decides which of them was
  // registered and may have changed since.
  if (!bEnable) {
    U_MENU_bUnregisterMainMenuItem(Surface_Clutter, Sonar);
    s_vRemoveHot(Surface_Clutter, All2DViews);
    U_MENU_bUnregisterMainMenuItem(Pulsara_2D, Sonar);
    U_MENU_bUnregisterMainMenuItem(Imaging_Pulsara, Sonar);
    return;
  }
  // Ice mode puts the item into the hot menu of each 2D pane, open water puts a single item into
  // the Sonar tab. Both edit 'SSCL', so the value survives a change of mode. The registration does
  // not clear the other form, so a mode change needs a call with FALSE before the one with TRUE.
  if (s_bIce()) {
    s_vEachPane(All2DViews, [](const VIEW_AND_SPLIT& p) {
      U_MENU_bRegisterHotProgBarMenu(Surface_Clutter, nullptr, MENU_SURFACE_CLUTTER_EXPRESS, FCID_SSCL, LIMITS_1_10,
                                     nullptr, nullptr, nullptr, M_BASIC, p.view, p.eSplit);
    });
  } else {
    U_MENU_bRegisterMainProgBarMenu(Surface_Clutter, Sonar, MENU_SURFACE_CLUTTER, FCID_SSCL, LIMITS_1_10, nullptr,
                                    nullptr, nullptr, M_ADVANCED);
  }
  U_MENU_bRegisterMainSelectorMenu(Pulsara_2D, Sonar, MENU_SONAR_TVG_SELECT, FCID_STVG, 2, TVG, V01, M_BASIC);
  // Left out while no transducer is stored ('SSTS' missing or 0).
  if (s_u32Transducer() != 0)
    U_MENU_bRegisterMainSelectorMenu(Imaging_Pulsara, Sonar, MENU_SONAR_IMAGING_TVG_SELECT, FCID_SIPL, 2, TVG, V01,
                                     M_ADVANCED);
}

// Ice mode shows "Gain" in the panes and moves the contrast to the Sonar tab; open water shows
// "Sensitivity" and the contrast side by side in the panes. Only labels and places change: both
// modes edit 'SSS2' and 'S2SG'. The removal therefore clears each name in each place.
void vMenuSensitivity(BOOLEAN bEnable) {
  if (!bEnable) {
    U_MENU_bUnregisterMainMenuItem(Contrast_Label, Sonar);
    s_vRemoveHot(Sensitivity_Label, All2DViews);
    s_vRemoveHot(Gain_Label, All2DViews);
    s_vRemoveHot(Contrast_Label, All2DViews);
    return;
  }
  const bool bIce = s_bIce();
  s_vEachPane(All2DViews, [bIce](const VIEW_AND_SPLIT& p) {
    U_MENU_bRegisterHotProgBarMenu(bIce ? Gain_Label : Sensitivity_Label, nullptr, MENU_SENSITIVITY, FCID_SSS2, LIMITS_1_20,
                                   nullptr, nullptr, nullptr, M_BASIC, p.view, p.eSplit);
    if (!bIce)
      U_MENU_bRegisterHotProgBarMenu(Contrast_Label, nullptr, MENU_SONAR_2D_CONTRAST, FCID_S2SG, LIMITS_1_40, nullptr,
                                     nullptr, nullptr, M_BASIC, p.view, p.eSplit);
  });
  if (bIce)
    U_MENU_bRegisterMainProgBarMenu(Contrast_Label, Sonar, MENU_SONAR_2D_CONTRAST_MAIN, FCID_S2SG, LIMITS_1_40, nullptr,
                                    nullptr, nullptr, M_BASIC);
}

void vMenuChartSpeed(BOOLEAN bEnable) {
  if (!bEnable) {
    s_vRemoveHot(Chart_Speed, All2DViews);
    s_vRemoveHot(Chart_Speed, AllSideViews);
    s_vRemoveHot(Chart_Speed, AllPlumbviewViews);
    return;
  }
  // Ultra_Choice stands one argument after the left-end text and labels the other end of the
  // scale, so the top of the 1 to 10 range reads as a word.
  auto reg = [](const VIEW_AND_SPLIT& p) {
    U_MENU_bRegisterHotProgBarMenu(Chart_Speed, nullptr, MENU_SONAR_SPEED, FCID_SSSP, LIMITS_1_10, nullptr, Ultra_Choice,
                                   nullptr, M_BASIC, p.view, p.eSplit);
  };
  // The four excepted panes are the same as STYLE_PANES in S_SONARMENUS_vCircularFlasherMenus,
  // where the flasher items go instead. Change the two lists together.
  s_vEachPane(All2DViews, reg, {LEFT(60), LEFT(61), LEFT(68), FULL(62)});
  s_vEachPane(AllSideViews, reg);
  s_vEachPane(AllPlumbviewViews, reg);
}

void vMenuLPWWindow(BOOLEAN bEnable) {
  static constexpr MENU_TEXT WINDOW[] = {Mono_Choice, Color_Full, Color_AScope, Off};
  static constexpr U32 WINDOW_V[] = {100, 66, 67, 0};
  static constexpr MENU_TEXT MODE[] = {Narrow_Choice, Medium, Wide_Choice};
  // The selector carries U32 values, so the factors are written as IEEE 754 single-precision bit
  // patterns. A further choice needs its pattern too: 1.25 would be 0x3FA00000, not 1 or 1.25f.
  static constexpr U32 MODE_V[] = {0x3F800000u, 0x3FC00000u, 0x40000000u};  // 1.0, 1.5, 2.0 as float bits
  // One pane's window item and mode item with the settings they edit. ZOOM and FLASHER show the
  // same two texts but keep separate settings, so a change in the flasher pane does not alter the
  // zoom panes.
  struct Pair {
    MENU_TEXT window, mode;
    FOURCHARID windowId, modeId;
  };
  static constexpr Pair PLAIN{LPW_Window, LPW_Mode, FCID_SSRW, FCID_SSRT};
  static constexpr Pair ZOOM{Zoom_LPW_Window, Zoom_LPW_Mode, FCID_SZRW, FCID_SZRT};
  static constexpr Pair FLASHER{Zoom_LPW_Window, Zoom_LPW_Mode, FCID_SFRW, FCID_SFRT};
  // Registration and removal both go through this walker, so they cannot drift apart on which pane
  // has which pair.
  auto panes = [](auto f) {  // every hot pane with the pair it shows
    for (const VIEW_AND_SPLIT& p : All2DViews) {
      if (p.eSplit == SPLIT_LEFT_WINDOW && p.view != 69) continue;  // full and right panes only, and (69, left)
      // Views 32 and 64 and the right pane of view 61 are skipped here because they follow below
      // with their own pairs. Without the skip they would get the plain pair as well. Views 62 and
      // 66 get no hot pair at all.
      if (s_bIn(static_cast<U32>(p.view), {32, 61, 62, 64, 66})) continue;
      f(p, PLAIN);
    }
    f(FULL(32), ZOOM);
    f(FULL(64), ZOOM);
    f(RIGHT(61), FLASHER);
  };
  // Clears the main item and the hot pairs without asking for the mode, so it also works after ice
  // mode has been switched.
  if (!bEnable) {
    U_MENU_bUnregisterMainMenuItem(LPW_Window, Sonar);
    panes([](const VIEW_AND_SPLIT& p, const Pair& q) {
      U_MENU_bUnregisterHotMenuItem(q.window, p.view, p.eSplit);
      U_MENU_bUnregisterHotMenuItem(q.mode, p.view, p.eSplit);
    });
    return;
  }
  // Open water offers the window choice once, in the Sonar tab, and has no mode item. Ice mode
  // goes on to the hot pairs below.
  if (!s_bIce()) {
    U_MENU_bRegisterMainSelectorMenu(LPW_Window, Sonar, MENU_LPW_WINDOW, FCID_SSRW, 4, WINDOW, WINDOW_V, M_ADVANCED);
    return;
  }
  panes([](const VIEW_AND_SPLIT& p, const Pair& q) {
    U_MENU_bRegisterHotSelectorMenu(q.window, nullptr, MENU_LPW_WINDOW_EXPRESS, q.windowId, 4, WINDOW, WINDOW_V,
                                    M_BASIC, p.view, p.eSplit);
    U_MENU_bRegisterHotSelectorMenu(q.mode, nullptr, MENU_LPW_MODE_EXPRESS, q.modeId, 3, MODE, MODE_V, M_BASIC,
                                    p.view, p.eSplit);
  });
}

// The metres argument is set separately and is not the limit converted: 240 ft is about 73.2 m but
// 75 m is passed, and 600 ft is about 182.9 m but 240 m is passed. Adjust both when a range
// changes.
void vMenuLowerRange240ft(BOOLEAN bEnable) { s_vMaxAndLowerRange(bEnable, LIMITS_LOWER_240, 75.0f); }
void vMenuLowerRange600ft(BOOLEAN bEnable) { s_vMaxAndLowerRange(bEnable, LIMITS_LOWER_600, 240.0f); }
void vMenuUpperRange240ft(BOOLEAN bEnable) { s_vUpperRange(bEnable, LIMITS_UPPER_240); }
void vMenuUpperRange600ft(BOOLEAN bEnable) { s_vUpperRange(bEnable, LIMITS_UPPER_600); }

void vMenuBeam83kHzSelect(BOOLEAN bEnable) {
  static constexpr MENU_TEXT C[] = {Freq_83_kHz, Freq_200_kHz, Freq_83_200_kHz};
  // The values follow the beam numbers of the history bitmaps: 0 is the low-frequency beam, 1 the
  // 200 kHz beam, and 5 the virtual beam into which both are blended.
  static constexpr U32 V[] = {0, 1, 5};
  if (S_TRANSDUCER_u32GetBeamsSupportedByModel() & 0x2) s_vBeamSelect(bEnable, C, V);
}

void vMenuBeam50kHzSelect(BOOLEAN bEnable) {
  static constexpr MENU_TEXT C[] = {Freq_50_kHz, Freq_200_kHz, Freq_50_200_kHz};
  static constexpr U32 V[] = {0, 1, 5};
  if (S_TRANSDUCER_u32GetBeamsSupportedByModel() & 0x4) s_vBeamSelect(bEnable, C, V);
}

void vMenuBeam200kHzSelect(BOOLEAN bEnable) {
  // In ice mode the call removes the frequency, depth source and PV ping items whatever bEnable
  // says, so calling it with TRUE after entering ice mode is enough to clear them.
  if (s_bIce()) {
    U_MENU_bUnregisterMainMenuItem(Display_Frequency_2D, Sonar);
    U_MENU_bUnregisterMainMenuItem(Digital_Depth_Source, Sonar);
    U_MENU_bUnregisterMainMenuItem(PV_Pings, Sonar);
    return;
  }
  const U32 beams = S_TRANSDUCER_u32GetBeamsSupportedByModel();
  const U32 t = s_u32Transducer();
  // Transducers 17 and 18 choose between the low-frequency and the 200 kHz beam, without the
  // blended choice 5 that the 83 and 50 kHz variants offer. Each case tests its own beam bit: 0x2
  // for 83 kHz, 0x4 for 50 kHz and 0x8 for the general case.
  if (t == 17) {
    static constexpr MENU_TEXT C[] = {Freq_83_kHz, Freq_200_kHz};
    if (beams & 0x2) s_vBeamSelect(bEnable, C, V01);
  } else if (t == 18) {
    static constexpr MENU_TEXT C[] = {Freq_50_kHz, Freq_200_kHz};
    if (beams & 0x4) s_vBeamSelect(bEnable, C, V01);
  } else {
    static constexpr MENU_TEXT C[] = {Freq_200_kHz, Freq_455_kHz};
    // 200 kHz is listed first but keeps the value 1, as in the other variants; 455 kHz takes the
    // value 0 that stands for the low-frequency beam there.
    static constexpr U32 V[] = {1, 0};
    if (beams & 0x8) s_vBeamSelect(bEnable, C, V);
  }
}

void vMenu455kHzSensitivity(BOOLEAN bEnable) {
  // 0x308 is bits 3, 8 and 9, and one of them is enough. Bit 3 is also the one that
  // vMenuBeam200kHzSelect tests before it offers 455 kHz.
  if (s_bIce() || !(S_TRANSDUCER_u32GetBeamsSupportedByModel() & 0x308)) return;
  if (bEnable) {
    // The offset item is taken out first so that the Sonar tab does not show two 455 kHz
    // sensitivity items.
    U_MENU_bUnregisterMainMenuItem(High_455_Sensitivity_Offset, Sonar);
    U_MENU_bRegisterMainSliderMenu(Sens_455kHz, Sonar, MENU_455KHZ_QB_SENSITIVITY, FCID_SSS4, LIMITS_PM10, nullptr,
                                   nullptr, nullptr, M_ADVANCED);
  } else {
    U_MENU_bUnregisterMainMenuItem(Sens_455kHz, Sonar);
  }
}

void vMenu50kHzSensitivity(BOOLEAN bEnable) {
  s_vLowFrequencySensitivity(bEnable, 0x4, Sens_50kHz, Gain_50kHz, FCID_SSS5, MENU_50KHZ_SENSITIVITY);
}

void vMenu83kHzSensitivity(BOOLEAN bEnable) {
  s_vLowFrequencySensitivity(bEnable, 0x2, Sens_83kHz, Gain_83kHz, FCID_SSS8, MENU_83KHZ_SENSITIVITY);
}

void vDigitalDepthSelectMenu(BOOLEAN bEnable) {
  if (!bEnable) {
    U_MENU_bUnregisterMainMenuItem(Digital_Depth_Source, Sonar);
    return;
  }
  // A missing 'SPVP' counts as 0 (2D plus PV), so the depth source is offered by default. With "PV
  // only" selected it is not.
  if (!s_bIce() && H_DATABASE_u32FetchOr(FCID_SPVP, 0) == 0) s_vDigitalDepth();
}

// Counterpart of S_TRANSDUCER_vCrossCheckPVPingsSource. The new ping source comes in as an
// argument, so the result does not depend on whether the store already holds it.
void S_TRANSDUCER_vCrossCheckDigitalDepthSource(U32 u32PVPingsSource) {
  if (u32PVPingsSource == 0 && !s_bIce()) s_vDigitalDepth();
}

void vPVPingsMenu(BOOLEAN bEnable) {
  if (!bEnable) {
    U_MENU_bUnregisterMainMenuItem(PV_Pings, Sonar);
    return;
  }
  if (!s_bIce()) s_vPVPings(H_DATABASE_u32FetchOr(FCID_SDDS, 0));
}

// Registers the PV ping item anew for the given depth source: one choice for the 2D element, two
// for Auto. For the 2D element it also writes 'SPVP' 0, so a call can change a setting as well as
// the menu.
void S_TRANSDUCER_vCrossCheckPVPingsSource(U32 u32DigitalDepthSource) {
  if (!s_bIce()) s_vPVPings(u32DigitalDepthSource);
}

void vMenuMaxPV(BOOLEAN bEnable) {
  static constexpr MENU_TEXT PRESETS[] = {Increased_Detail, Increased_Range_1, Increased_Range_2,
                                          Max_PV_3,         Max_PV_4,          Max_PV_5};
  // Entry i runs when preset i is picked, so PRESETS, ACTIONS and CONFIRM must keep the same order
  // and length. The first three are for every user; a super user sees all six, so new presets for
  // super users belong at the end.
  static MENU_ACTION* const ACTIONS[] = {S_TRANSDUCER_vImagingPresetsIncreasedDetail,
                                         S_TRANSDUCER_vImagingPresetsIncreasedRange1,
                                         S_TRANSDUCER_vImagingPresetsIncreasedRange2,
                                         S_TRANSDUCER_vImagingPresetsMaxPv3,
                                         S_TRANSDUCER_vImagingPresetsMaxPv4,
                                         S_TRANSDUCER_vImagingPresetsMaxPv5};
  static constexpr BOOLEAN CONFIRM[] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
  // Removes both names, because the transducer that decided between the selector and the preset
  // list may already have been replaced.
  if (!bEnable) {
    U_MENU_bUnregisterMainMenuItem(Max_PV, Sonar);
    U_MENU_bUnregisterMainMenuItem(Imaging_Presets, Sonar);
    return;
  }
  const U32 t = s_u32Transducer();
  const bool bSuper = s_bSuperUser();
  if (t == 26) {
    static constexpr MENU_TEXT C[] = {Off, On, Max_PV_3, Max_PV_4, Max_PV_5};
    // The stored sense is inverted for the first two choices: Off stores 1 and On stores 0. An
    // ordinary user gets only these two (count 2), a super user also the values 2 to 4.
    static constexpr U32 V[] = {1, 0, 2, 3, 4};
    U_MENU_bRegisterMainSelectorMenu(Max_PV, Sonar, MENU_SONAR_PV_MAX_MODE, FCID_SMPV, bSuper ? 5 : 2, C, V, M_BASIC);
  } else if (s_bIn(t, {30, 31, 35})) {
    U_MENU_bRegisterMainActionListMenu(Imaging_Presets, Sonar, MENU_SONAR_PV_MAX_MODE, PRESETS, ACTIONS,
                                       bSuper ? 6 : 3, M_BASIC, 0, CONFIRM);
  }
}

void vMenuSuperUserExtras(BOOLEAN bEnable) {
  static constexpr MENU_TEXT POWER[] = {Auto, Low, Medium, High};
  static constexpr U32 POWER_V[] = {0, 1, 2, 3};
  static constexpr MENU_TEXT BW[] = {Auto, Narrow_Choice, Medium, Wide_Choice};
  // Medium stores 3 and wide stores 2, so the values do not rise with the bandwidth shown. Code
  // that reads these settings must not compare them by size.
  static constexpr U32 BW_V[] = {0, 1, 3, 2};
  static constexpr MENU_LIMITS CYCLES[] = {{U_NONE, 0, 80, 1}};
  static constexpr MENU_LIMITS WHITELINE[] = {{U_NONE, 1, 256, 1}};
  static constexpr MENU_LIMITS CUTOFF[] = {{U_NONE, 1, 255, 1}};
  struct Item {
    MENU_TEXT name;
    FOURCHARID id;
    MENU_PRIORITY prio;
  };
  // The tables drive both registration and removal, so a row added here is also taken away again
  // without further change.
  static constexpr Item CUTOFFS[] = {{Cutoff_50kHz, FCID_SSN5, MENU_50KHZ_CUTOFF},
                                     {Cutoff_83kHz, FCID_SSN8, MENU_83KHZ_CUTOFF},
                                     {Cutoff_200kHz, FCID_SSN2, MENU_200KHZ_CUTOFF},
                                     {Cutoff_455kHz, FCID_SSN4, MENU_455KHZ_CUTOFF}};
  static constexpr Item BANDWIDTHS[] = {{Bandwidth_50_83, FCID_SSW1, MENU_BANDWIDTH_50_83},
                                        {Bandwidth_200, FCID_SSW2, MENU_BANDWIDTH_200},
                                        {Bandwidth_FV, FCID_SSW3, MENU_BANDWIDTH_FV}};
  // Needs the super-user setting only for registering. Without it a call with TRUE leaves the menu
  // and the flag as they are.
  if (bEnable && s_bSuperUser()) {
    s_bSuperUserMenusEnabled = true;
    U_MENU_bRegisterMainSelectorMenu(Transmit_Power, Sonar, MENU_TRANSMIT_POWER, FCID_SSTP, 4, POWER, POWER_V,
                                     M_ADVANCED);
    U_MENU_bRegisterMainSliderMenu(Transmit_Cycles, Sonar, MENU_TRANSMIT_CYCLES, FCID_SSTC, CYCLES, Auto, nullptr,
                                   nullptr, M_ADVANCED);
    U_MENU_bRegisterMainProgBarMenu(WhiteLine_Level, Sonar, MENU_WHITELINE_LEVEL, FCID_SSWF, WHITELINE, nullptr,
                                    nullptr, nullptr, M_ADVANCED);
    for (const Item& i : CUTOFFS)
      U_MENU_bRegisterMainProgBarMenu(i.name, Sonar, i.prio, i.id, CUTOFF, nullptr, nullptr, nullptr, M_ADVANCED);
    for (const Item& i : BANDWIDTHS)
      U_MENU_bRegisterMainSelectorMenu(i.name, Sonar, i.prio, i.id, 4, BW, BW_V, M_ADVANCED);
  } else if (!bEnable && s_bSuperUserMenusEnabled) {
    s_bSuperUserMenusEnabled = false;
    for (MENU_TEXT name : {Transmit_Power, Transmit_Cycles, WhiteLine_Level})
      U_MENU_bUnregisterMainMenuItem(name, Sonar);
    for (const Item& i : CUTOFFS) U_MENU_bUnregisterMainMenuItem(i.name, Sonar);
    for (const Item& i : BANDWIDTHS) U_MENU_bUnregisterMainMenuItem(i.name, Sonar);
  }
}

void vMenu2DSonarColors(BOOLEAN bEnable) {
  static constexpr U32 OPEN[] = {1, 8, 2, 9, 3, 10, 4, 11, 5, 12, 7, 14, 6, 13, 15, 16, 17, 18, 19};
  // Ice mode puts the palettes 20, 21 and 22 in front of the open-water list. The lengths 22 and
  // 19 are written out again at the icon tables and at the registration, and the array in s_Thumbs
  // holds 22, so a palette added here needs those numbers changed too.
  static constexpr U32 ICE[] = {20, 21, 22, 1, 8, 2, 9, 3, 10, 4, 11, 5, 12, 7, 14, 6, 13, 15, 16, 17, 18, 19};
  // Each choice shows its palette's thumbnail.
  static const auto s_Thumbs = [](const U32* pValues, U32 n) {
    std::array<const ICON*, 22> a{};
    // Icon i is looked up from value i, so the pictures follow when the list is reordered. For the
    // 19 open-water palettes the last three entries stay null; the count passed with the table
    // keeps them out of the menu.
    for (U32 i = 0; i < n; ++i) a[i] = S_SONARPALETTE_pThumbnail2D(pValues[i]);
    return a;
  };
  // Filled on the first call and kept for the rest of the run, so the addresses handed to the menu
  // stay valid. The language makes this first fill happen once even if two tasks get here
  // together. It also means that the thumbnails are not fetched again later.
  static const std::array<const ICON*, 22> OPEN_ICONS = s_Thumbs(OPEN, 19), ICE_ICONS = s_Thumbs(ICE, 22);
  if (!bEnable) {
    s_vRemoveHot(Sonar_Colors, All2DViews);
    return;
  }
  const bool bIce = s_bIce();
  s_vEachPane(All2DViews, [bIce](const VIEW_AND_SPLIT& p) {
    U_MENU_bRegisterHotIconSelectorMenu(Sonar_Colors, nullptr, MENU_SONAR_COLORS, FCID_SSPL, bIce ? 22 : 19,
                                        bIce ? ICE_ICONS.data() : OPEN_ICONS.data(), bIce ? ICE : OPEN, M_BASIC,
                                        p.view, p.eSplit);
  });
}

void S_TRANSDUCER_vSet2DSonarColorModeMenu(BOOLEAN bEnable) { vMenu2DSonarColors(bEnable); }

void vMenuInterferenceRejection(BOOLEAN bEnable) {
  static constexpr MENU_TEXT C[] = {Off, Digit_1, Digit_2, Digit_3, Digit_4, Digit_5, Digit_6};
  static constexpr U32 V[] = {0, 1, 2, 3, 4, 5, 6};
  if (!bEnable) {
    s_vRemoveHot(CHIRP_IR, All2DViews);
    return;
  }
  s_vEachPane(All2DViews, [](const VIEW_AND_SPLIT& p) {
    U_MENU_bRegisterHotSelectorMenu(CHIRP_IR, nullptr, MENU_INTERFERENCE_REJECTION, FCID_SICR, 7, C, V, M_BASIC,
                                    p.view, p.eSplit);
  });
}

void vMenuConeAngleSelect(BOOLEAN bEnable) { s_vConeAngle(bEnable); }

// Item 0 shows or hides the cone angle choice and ignores u32Value. Item 1 stores u32Value as the
// interference rejection, the setting that vMenuInterferenceRejection edits with 0 to 6, and
// ignores bOn. Other item numbers do nothing.
void S_TRANSDUCER_vUpdateICEMenus(U8 u8Item, BOOLEAN bOn, U32 u32Value) {
  if (u8Item == 0) {
    s_vConeAngle(bOn);
  } else if (u8Item == 1) {
    H_DATABASE_bUpdateValueU32(FCID_SICR, u32Value, WRITER);
    log_me("[%d]%s: interference rejection %u", __LINE__, __func__, u32Value);
  }
}

void vMenuBottomLockZoom(BOOLEAN bEnable) {
  // The pane lists can be plain locals, unlike the choice arrays: just the view and split numbers
  // are passed on to the menu.
  const VIEW_AND_SPLIT ice[] = {FULL(64), RIGHT(61)};
  const VIEW_AND_SPLIT open[] = {FULL(32)};
  if (!bEnable) {
    // Both lists are cleared because the mode may have changed since the registration: view 32
    // holds the open-water item, the other two panes the ice item.
    s_vRemoveHot(Bottom_Lock, ice);
    s_vRemoveHot(Bottom_Lock, open);
    return;
  }
  const bool bIce = s_bIce();
  s_vEachPane(bIce ? Panes(ice) : Panes(open), [bIce](const VIEW_AND_SPLIT& p) {
    U_MENU_bRegisterHotSelectorMenu(Bottom_Lock, nullptr, MENU_SONAR_BOTTOM_LOCK_ZOOM, FCID_SSBL, 2, OFF_ON, V01,
                                    bIce ? M_ADVANCED : M_BASIC, p.view, p.eSplit);
  });
}

void vMenuSideView(BOOLEAN bEnable) {
  static constexpr MENU_TEXT C[] = {Left, Both_Choice, Right};
  // The values act as bits: left 1, right 2, both 1 + 2 = 3. They are kept within 1 to 3 because
  // the vertical-scroll cursor code resets the unit on any other side setting.
  static constexpr U32 V[] = {1, 3, 2};
  if (!bEnable) {
    s_vRemoveHot(FV_Side, AllSideViews);
    U_MENU_bUnregisterMainMenuItem(FV_Range_Lines, Sonar);
    return;
  }
  s_vEachPane(AllSideViews, [](const VIEW_AND_SPLIT& p) {
    // Side panes share 'SSWV', except in the side-plus-side view. Its two panes each show their
    // own side, so the left one edits 'SSWU' and the right one 'SSWL'.
    FOURCHARID id = FCID_SSWV;
    if (p.view == SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY) id = p.eSplit == SPLIT_LEFT_WINDOW ? FCID_SSWU : FCID_SSWL;
    U_MENU_bRegisterHotSelectorMenu(FV_Side, nullptr, MENU_SIDEBEAM_VIEW, id, 3, C, V, M_BASIC, p.view, p.eSplit);
  });
  U_MENU_bRegisterMainSelectorMenu(FV_Range_Lines, Sonar, MENU_SIDE_VIEW_LINES, FCID_SSVL, 2, OFF_ON, V01,
                                   M_ADVANCED);
}

void vMenuSideScanRange(BOOLEAN bEnable) {
  if (!bEnable) {
    s_vRemoveHot(FV_Range, AllSideViews);
    return;
  }
  // The flankview transducer is read from 'YST3', not from 'SSTS'. Types 26 and 31 reach 600 ft;
  // any other, including a missing one, gets 360 ft.
  const U32 t = H_DATABASE_u32FetchOr(FCID_YST3, 0);
  const MENU_LIMITS* pLimits = (t == 26 || t == 31) ? LIMITS_FV_RANGE_600 : LIMITS_FV_RANGE_360;
  // Transducer 16 gets no left-end text, so its scale starts at the plain number 6 without an Auto
  // position.
  const MENU_TEXT left = t == 16 ? nullptr : Auto;
  s_vEachPane(AllSideViews, [pLimits, left](const VIEW_AND_SPLIT& p) {
    U_MENU_bRegisterHotVarStepSliderMenu(FV_Range, nullptr, MENU_SIDEBEAM_RANGE, FCID_SSSR, pLimits, RANGE_STEPS, left,
                                         nullptr, nullptr, M_BASIC, p.view, p.eSplit);
  });
}

void vMenuSideScanRangeOffset(BOOLEAN bEnable) {
  float fRange = 0.0f;
  H_DATABASE_bFetchFloat(FCID_SSSR, &fRange, nullptr, nullptr);
  // Offered only for a side range above 16; a range of exactly 16, or a missing one (read as 0),
  // takes the removal branch even with TRUE. The test is made just here, so the function has to be
  // called again after 'SSSR' changes.
  if (bEnable && fRange > 16.0f) {
    U_MENU_bRegisterHotSliderMenu(FV_Range_Offset, nullptr, MENU_SIDEBEAM_RANGE_LEFT_OFFSET, FCID_FVOL,
                                  LIMITS_FV_OFFSET, nullptr, nullptr, nullptr, M_ADVANCED,
                                  SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
    U_MENU_bRegisterHotSliderMenu(FV_Range_Offset, nullptr, MENU_SIDEBEAM_RANGE_RIGHT_OFFSET, FCID_FVOR,
                                  LIMITS_FV_OFFSET, nullptr, nullptr, nullptr, M_ADVANCED,
                                  SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW);
  } else {
    U_MENU_bUnregisterHotMenuItem(FV_Range_Offset, SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
    U_MENU_bUnregisterHotMenuItem(FV_Range_Offset, SONAR_SIDE_PLUS_SIDE_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW);
  }
}

void vMenuSideScanGrayscaleAdjustAllSideViews(BOOLEAN bEnable) {
  static constexpr MENU_LIMITS PV_CONTRAST[] = {{U_NONE, 1, 20, 1}};
  if (!bEnable) {
    s_vRemoveHot(FV_Sensitivity, AllSideViews);
    s_vRemoveHot(PV_Enhance, AllPlumbviewViews);
    s_vRemoveHot(PV_Contrast, AllPlumbviewViews);
    s_vRemoveHot(Down_Sensitivity, AllPlumbviewViews);
    return;
  }
  s_vEachPane(AllSideViews, [](const VIEW_AND_SPLIT& p) {
    U_MENU_bRegisterHotProgBarMenu(FV_Sensitivity, nullptr, MENU_SIDESCAN_SENSITIVITY, FCID_SSSS, LIMITS_M10_20,
                                   nullptr, nullptr, nullptr, M_BASIC, p.view, p.eSplit);
  });
  s_vEachPane(AllPlumbviewViews, [](const VIEW_AND_SPLIT& p) {
    // This item starts a dialog instead of editing a setting, so it has no data-store id.
    U_MENU_bRegisterHotActionMenu(PV_Enhance, nullptr, MENU_PLUMBVIEW_ENHANCE, T_N_HISTORY_vCreatePvEnhanceDialog,
                                  FALSE, M_ADVANCED, p.view, p.eSplit);
    U_MENU_bRegisterHotProgBarMenu(PV_Contrast, nullptr, MENU_PLUMBVIEW_CONTRAST, FCID_SDSN, PV_CONTRAST, nullptr,
                                   nullptr, nullptr, M_EXCLUSIVE_BASIC, p.view, p.eSplit);
    // In the right pane of view 53 the sensitivity item takes a different place in the menu. Its
    // setting and limits are the same as in the other plumbview panes.
    const bool bChartSonarPv = p.view == 53 && p.eSplit == SPLIT_RIGHT_WINDOW;
    U_MENU_bRegisterHotProgBarMenu(Down_Sensitivity, nullptr,
                                   bChartSonarPv ? MENU_PLUMBVIEW_SENSITIVITY_CHART_SONAR_PV_VIEW
                                                 : MENU_PLUMBVIEW_SENSITIVITY,
                                   FCID_SDSS, LIMITS_M10_20, nullptr, nullptr, nullptr, M_BASIC, p.view, p.eSplit);
  });
}

void vMenuJigging(U8 u8Transducer2D, U8 u8TransducerFV) {
  log_me("[%d]%s: 2D %u, FV %u", __LINE__, __func__, u8Transducer2D, u8TransducerFV);
  // Needs a flankview transducer as well as one of the listed 2D types: (9, 10) registers the
  // item, while (9, 0) and (17, 10) remove it.
  if (u8TransducerFV != 0 && s_bIn(u8Transducer2D, {2, 9, 10, 25, 26})) {
    if (bRegistered2D) return;
    s_vEachPane(All2DViews, [](const VIEW_AND_SPLIT& p) {
      U_MENU_bRegisterHotSelectorMenu(Jigging_Mode, nullptr, MENU_JIGGING, FCID_SJIG, 2, OFF_ON, V01, M_ADVANCED,
                                      p.view, p.eSplit);
    });
    bRegistered2D = true;
  } else if (bRegistered2D) {
    // The mode is switched off before its item goes, since it would otherwise stay on with no item
    // left to turn it off.
    H_DATABASE_bUpdateValueBoolean(FCID_SJIG, FALSE, WRITER);
    s_vRemoveHot(Jigging_Mode, All2DViews);
    bRegistered2D = false;
  }
}

void S_SONARMENUS_vCircularFlasherMenus(BOOLEAN bEnable) {
  static constexpr MENU_TEXT STYLE[] = {Color_Full, Color_AScope};
  // 67 is also the value of the A-scope choice in vMenuLPWWindow. The plain colour style, however,
  // is 0 here and 66 there, so the two tables cannot be merged.
  static constexpr U32 STYLE_V[] = {0, 67};
  static constexpr MENU_TEXT ZOOM[] = {Zoom_1x, Zoom_2x};
  static constexpr U32 ZOOM_V[] = {1, 2};
  static constexpr VIEW_AND_SPLIT STYLE_PANES[] = {FULL(62), LEFT(60), LEFT(68), LEFT(61)};
  // The left pane of view 68 has a style choice but no zoom choice, which is why it is missing
  // from this list.
  static constexpr VIEW_AND_SPLIT ZOOM_PANES[] = {FULL(62), LEFT(60), LEFT(61)};
  static constexpr VIEW_AND_SPLIT ACTION_PANES[] = {RIGHT(61)};
  if (!bEnable) {
    s_vRemoveHot(Flasher_Style, STYLE_PANES);
    s_vRemoveHot(Zoom_Level, ZOOM_PANES);
    s_vRemoveHot(Reset_Bottom_Zoom, ACTION_PANES);
    s_vRemoveHot(Show_Cursor, ACTION_PANES);
    return;
  }
  // Ice_Fishing and Open_Water replace each other in the Sonar tab, and each branch removes the
  // opposite one before it registers its own. In open water the function returns before it reaches
  // the hot items, so leaving ice mode needs a call with FALSE to clear those and then one with
  // TRUE to swap the main item.
  if (!s_bIce()) {
    U_MENU_bUnregisterMainMenuItem(Open_Water, Sonar);
    U_MENU_bRegisterMainActionMenu(Ice_Fishing, Sonar, MENU_ICE_FISHING, T_N_HISTORY_vActionIceFishing, TRUE, M_BASIC);
    return;
  }
  U_MENU_bUnregisterMainMenuItem(Ice_Fishing, Sonar);
  U_MENU_bRegisterMainActionMenu(Open_Water, Sonar, MENU_OPEN_WATER, T_N_HISTORY_vActionOpenWater, FALSE, M_BASIC);
  s_vEachPane(STYLE_PANES, [](const VIEW_AND_SPLIT& p) {
    U_MENU_bRegisterHotSelectorMenu(Flasher_Style, nullptr, MENU_LPW_WINDOW, FCID_SSRF, 2, STYLE, STYLE_V, M_BASIC,
                                    p.view, p.eSplit);
  });
  s_vEachPane(ACTION_PANES, [](const VIEW_AND_SPLIT& p) {
    U_MENU_bRegisterHotActionMenu(Reset_Bottom_Zoom, nullptr, MENU_SONAR_ACTION_RESET_BOTTOM_ZOOM,
                                  T_N_HISTORY_vResetBottomZoom, FALSE, M_BASIC, p.view, p.eSplit);
    U_MENU_bRegisterHotActionMenu(Show_Cursor, nullptr, MENU_SONAR_ACTION_SHOW_CURSOR, T_N_HISTORY_vShowCursor, FALSE,
                                  M_BASIC, p.view, p.eSplit);
  });
  s_vEachPane(ZOOM_PANES, [](const VIEW_AND_SPLIT& p) {
    U_MENU_bRegisterHotSelectorMenu(Zoom_Level, nullptr, MENU_ICE_ZOOM_KEY, FCID_CZLV, 2, ZOOM, ZOOM_V, M_BASIC,
                                    p.view, p.eSplit);
  });
}

// Ignores its argument: the item is removed for TRUE and FALSE alike.
void vMenuImagingAutoPingOff(BOOLEAN) { U_MENU_bUnregisterMainMenuItem(FV_Background_Pinging, Sonar); }

namespace {

// The frequency items' choices: each value is the id of the data-store item that holds that
// frequency, the text is plain or CHIRP.
struct FREQUENCY_CHOICE {
  MENU_TEXT plain, chirp;
  FOURCHARID id;
};
// Choosing 455 kHz stores the id of 'SSF4' and not a number of kHz. The frequency in use is thus
// whatever 'SSF4' holds, and a super user's adjustment of that item takes effect without a new
// choice.
constexpr FREQUENCY_CHOICE F455{Freq_455_kHz, Freq_455_kHz_CHIRP, FCID_SSF4};
constexpr FREQUENCY_CHOICE F800{Freq_800_kHz, Freq_800_kHz_CHIRP, FCID_SSF5};
constexpr FREQUENCY_CHOICE FVORA{Freq_VORA, Freq_VORA_CHIRP, FCID_SSF1};
constexpr FREQUENCY_CHOICE F262{Freq_262kHz, Freq_262_kHz_CHIRP, FCID_SSF3};

// One frequency selector in the "Sonar" tab with up to three choices. The menu task keeps
// the text and value arrays by address, so they are file-static tables chosen by content.
void s_vFrequencySelector(MENU_TEXT name, MENU_PRIORITY prio, FOURCHARID id, bool bChirp,
                          std::initializer_list<FREQUENCY_CHOICE> choices) {
  // Holds three entries, so a choice list must not be longer than that: MAKE does not check the
  // length.
  struct TABLE {
    MENU_TEXT texts[3];
    U32 values[3];
  };
  static constexpr auto MAKE = [](bool chirp, std::initializer_list<FREQUENCY_CHOICE> c) {
    // The braces zero the table. Unused slots are then equal in each table, which the comparison
    // of all three slots below relies on for the two-choice lists.
    TABLE t{};
    U32 i = 0;
    for (const FREQUENCY_CHOICE& f : c) t.texts[i] = chirp ? f.chirp : f.plain, t.values[i++] = f.id;
    return t;
  };
  // Every choice list the imaging items use, plain and CHIRP.
  static const TABLE TABLES[] = {
      MAKE(false, {F455, F800}),        MAKE(true, {F455, F800}),        MAKE(false, {F455, F800, FVORA}),
      MAKE(true, {F455, F800, FVORA}),  MAKE(false, {F455, FVORA}),      MAKE(true, {F455, FVORA}),
      MAKE(false, {F455, F262}),        MAKE(true, {F455, F262}),
  };
  // Built on the stack only to be compared. The registration gets the arrays of the matching
  // static table, whose addresses stay valid. If no table matches, nothing is registered, so a new
  // combination of choices must be added to TABLES in its plain and its CHIRP form.
  const TABLE wanted = MAKE(bChirp, choices);
  for (const TABLE& t : TABLES) {
    if (std::equal(std::begin(t.texts), std::end(t.texts), std::begin(wanted.texts)) &&
        std::equal(std::begin(t.values), std::end(t.values), std::begin(wanted.values))) {
      U_MENU_bRegisterMainSelectorMenu(name, Sonar, prio, id, static_cast<U32>(choices.size()), t.texts, t.values,
                                       M_BASIC);
      return;
    }
  }
}

// CHIRP labels need both flags set; a missing flag counts as FALSE and gives the plain labels.
bool s_bPlumbviewChirp(void) {
  return H_DATABASE_bFetchBooleanOr(FCID_SCIC, FALSE) && H_DATABASE_bFetchBooleanOr(FCID_SCIE, FALSE);
}
bool s_bFlankviewChirp(void) {
  return H_DATABASE_bFetchBooleanOr(FCID_SCJC, FALSE) && H_DATABASE_bFetchBooleanOr(FCID_SCJE, FALSE);
}

constexpr MENU_LIMITS LIMITS_FREQUENCY_ADJUST[] = {{U_NONE, 10, 800, 1}};
constexpr MENU_LIMITS LIMITS_TVG[] = {{U_NONE, 0, 255, 1}};
constexpr MENU_LIMITS LIMITS_AMPLITUDE[] = {{U_NONE, 0, 100, 1}};

// Edits the frequency item itself, within 10 to 800, and not the selection. It goes into the
// Side_View tab, so that tab has to be registered first.
void s_vFrequencyAdjust(MENU_TEXT name, MENU_PRIORITY prio, FOURCHARID id) {
  U_MENU_bRegisterMainSliderMenu(name, Side_View, prio, id, LIMITS_FREQUENCY_ADJUST, nullptr, nullptr, nullptr,
                                 M_BASIC);
}

// The names under which an imaging frequency item can appear. Which one is in use depends on the
// transducer and on CHIRP, both of which may have changed, so they are cleared as a group.
constexpr MENU_TEXT IMAGING_SETTINGS_FREQUENCY_ITEMS[] = {
    Imaging_Display_Frequency, Imaging_CHIRP_Display_Frequency, FV_Display_Frequency,
    FV_CHIRP_Display_Frequency, PV_Display_Frequency,           PV_CHIRP_Display_Frequency};

}  // namespace

void vMenuSideScanSettingsAll(BOOLEAN bEnable, U8 u8Transducer) {
  static constexpr MENU_TEXT ORIENTATION[] = {Normal, Reverse};
  // The order shown in the menu. PALETTE_ICONS below is filled from the same index, and the count
  // 12 is repeated there and at both registrations.
  static constexpr U32 PALETTES[] = {5, 6, 7, 4, 3, 1, 2, 8, 9, 10, 11, 12};
  static const std::array<const ICON*, 12> PALETTE_ICONS = [] {
    std::array<const ICON*, 12> a{};
    for (U32 i = 0; i < 12; ++i) a[i] = S_SONARPALETTE_pThumbnailPlumbview(PALETTES[i]);
    return a;
  }();
  // Runs for FALSE as well as TRUE, so in ice mode each call writes 'SCFE' FALSE.
  if (s_bIce()) H_DATABASE_bUpdateValueBoolean(FCID_SCFE, FALSE, WRITER);
  U32 t = u8Transducer;
  // The order of the two remappings matters. Types 10 and 5 become 9 first, and only then do 26
  // and 31 become 10. The other way round, 26 would turn into 10 and straight on into 9, and lose
  // its 455/800 kHz choice. From here on t == 10 means transducer 26 or 31.
  if (t == 10 || t == 5) {
    log_me("[%d]%s: %s imaging is not supported", __LINE__, __func__, t == 10 ? "800 kHz" : "262 kHz");
    t = 9;
  }
  if (t == 26 || t == 31) t = 10;
  const bool bSuper = s_bSuperUser();

  if (!bEnable) {
    // Type 9 gets no frequency selector below, just the adjustment slider for a super user, so
    // there is none to remove for it.
    if (t != 9)
      for (MENU_TEXT name : IMAGING_SETTINGS_FREQUENCY_ITEMS) U_MENU_bUnregisterMainMenuItem(name, Sonar);
    U_MENU_bUnregisterMainMenuItem(FV_Orientation, Sonar);
    s_vRemoveHot(FV_Colors, AllSideViews);
    s_vRemoveHot(PV_Colors, AllPlumbviewViews);
    s_vRemoveHot(Amplitude_Adjust_2D, AllPlumbviewViews);
    if (bSuper) {
      if (t == 10) U_MENU_bUnregisterMainMenuItem(Adj_800kHz, Side_View);
      if (t != 9) U_MENU_bUnregisterMainMenuItem(Adj_262kHz, Side_View);
      U_MENU_bUnregisterMainMenuItem(Adj_462kHz, Side_View);
      U_MENU_bUnregisterMainMenuItem(TVG_Adjust, Side_View);
      // The tab goes last, after the items in it have been removed.
      U_MENU_bUnregisterTab(Side_View);
    }
    return;
  }

  // Clears old items before registering, because a changed CHIRP state gives the selector another
  // name and the old one would stay beside it.
  for (MENU_TEXT name : IMAGING_SETTINGS_FREQUENCY_ITEMS) U_MENU_bUnregisterMainMenuItem(name, Sonar);
  U_MENU_bUnregisterMainMenuItem(FV_Orientation, Sonar);
  if (s_bIn(t, {5, 9, 10, 16, 25, 26, 31, 34}))
    U_MENU_bRegisterMainSelectorMenu(FV_Orientation, Sonar, MENU_SONAR_FV_ORIENTATION, FCID_SFVO, 2, ORIENTATION, V01,
                                     M_ADVANCED);
  if (bSuper) {
    // Its items need the tab; registering it again changes nothing.
    U_MENU_bRegisterTab(Side_View, SIDEVIEW_TAB_PRIORITY, nullptr, M_BASIC);
    U_MENU_bRegisterMainProgBarMenu(TVG_Adjust, Side_View, MENU_TVG_ADJUST, FCID_SSST, LIMITS_TVG, nullptr, nullptr,
                                    nullptr, M_BASIC);
  }

  // In playback no frequency selector or adjustment is registered, while the orientation above and
  // the colours below are still offered.
  if (H_DATABASE_u32FetchOr(FCID_CCST, 0) != STATE_PLAYBACK) {
    // Transducer 33 images downward only: its item sets the plumbview frequency too.
    const bool bPlumbview = s_bIn(t, {15, 17, 18, 28, 30, 33, 35});
    // The flankview flags count for each transducer, the plumbview flags only for those in the
    // list above. Transducer 10 with just the plumbview flags set therefore shows plain labels.
    const bool bChirp = s_bFlankviewChirp() || (bPlumbview && s_bPlumbviewChirp());
    // Decides which setting the selector edits: transducer 17, for example, sets 'SPVF', while 34
    // sets 'SFVF'.
    const FOURCHARID key = bPlumbview ? FCID_SPVF : FCID_SFVF;
    const MENU_TEXT imaging = bChirp ? Imaging_CHIRP_Display_Frequency : Imaging_Display_Frequency;
    const MENU_TEXT pv = bChirp ? PV_CHIRP_Display_Frequency : PV_Display_Frequency;
    if (s_bIn(t, {10, 15, 17, 18})) {
      s_vFrequencySelector(imaging, MENU_IMAGING_FREQUENCY_SELECT, key, bChirp, {F455, F800});
      if (bSuper) {
        s_vFrequencyAdjust(Adj_800kHz, MENU_800KHZ_ADJUST, FCID_SSF5);
        s_vFrequencyAdjust(Adj_462kHz, MENU_462KHZ_ADJUST, FCID_SSF4);
      }
    } else if (s_bIn(t, {28, 30, 35})) {
      s_vFrequencySelector(pv, MENU_PV_IMAGING_FREQUENCY_SELECT, key, bChirp, {F455, F800, FVORA});
    } else if (t == 33) {
      // Transducer 33 gets the CHIRP name and the CHIRP choices whatever the flags say.
      s_vFrequencySelector(PV_CHIRP_Display_Frequency, MENU_PV_IMAGING_FREQUENCY_SELECT, key, true, {F455, FVORA});
    } else if (t == 34 || t == 9) {
      // Type 9 shares the branch for its 462 kHz adjustment but has no frequency to choose.
      if (t == 34) s_vFrequencySelector(imaging, MENU_IMAGING_FREQUENCY_SELECT, key, bChirp, {F455, FVORA});
      if (bSuper) s_vFrequencyAdjust(Adj_462kHz, MENU_462KHZ_ADJUST, FCID_SSF4);
    }
  }

  // Side and plumbview panes offer the same 12 palettes, but each kind keeps its own choice:
  // 'SSSC' for the side view, 'SDSC' for plumbview.
  s_vEachPane(AllSideViews, [](const VIEW_AND_SPLIT& p) {
    U_MENU_bRegisterHotIconSelectorMenu(FV_Colors, nullptr, MENU_SIDE_VIEW_SONAR_COLORS, FCID_SSSC, 12, PALETTE_ICONS.data(),
                                        PALETTES, M_BASIC, p.view, p.eSplit);
  });
  s_vEachPane(AllPlumbviewViews, [bSuper](const VIEW_AND_SPLIT& p) {
    U_MENU_bRegisterHotIconSelectorMenu(PV_Colors, nullptr, MENU_SIDE_VIEW_SONAR_COLORS, FCID_SDSC, 12, PALETTE_ICONS.data(),
                                        PALETTES, M_BASIC, p.view, p.eSplit);
    if (bSuper)
      U_MENU_bRegisterHotProgBarMenu(Amplitude_Adjust_2D, nullptr, MENU_PLUMBVIEW_CONTRAST, FCID_SA2D,
                                     LIMITS_AMPLITUDE, nullptr, nullptr, nullptr, M_BASIC, p.view, p.eSplit);
  });
}

// The number passed is an input to the remapping in vMenuSideScanSettingsAll: 5 here and 10 in the
// HiDef variant both end up as 9, the type that the Compact variant passes directly.
void vMenuSideScanSettingsNormal(BOOLEAN bEnable) { vMenuSideScanSettingsAll(bEnable, 5); }
void vMenuSideScanSettingsCompact(BOOLEAN bEnable) { vMenuSideScanSettingsAll(bEnable, 9); }
void vMenuSideScanSettingsHiDef(BOOLEAN bEnable) { vMenuSideScanSettingsAll(bEnable, 10); }
// 26 and, in the next function, 31 are turned into type 10 by the remapping, so these two variants
// get the 455/800 kHz selector on 'SFVF'.
void vMenuSideScanSettingsVora(BOOLEAN bEnable) { vMenuSideScanSettingsAll(bEnable, 26); }
void vMenuSideScanSettingsVoraXR(BOOLEAN bEnable) { vMenuSideScanSettingsAll(bEnable, 31); }
void vMenuSideScanSettingsVora500kHz(BOOLEAN bEnable) { vMenuSideScanSettingsAll(bEnable, 34); }

void vMenuPVSettings(BOOLEAN bEnable) {
  const U32 t = s_u32Transducer();
  // The listed plumbview transducers are passed on under their own number. Any other value,
  // including a missing one, is treated as 15, which gives the 455/800 kHz choice on 'SPVF'.
  vMenuSideScanSettingsAll(bEnable, s_bIn(t, {17, 18, 26, 28, 30, 31, 33, 35}) ? static_cast<U8>(t) : 15);
}

void vMenuPVFrequency(U8 u8Transducer) {
  // Composite needs a flankview transducer in 'YST3' as well as the mode itself. One item then
  // stands for both pictures: it is named "Imaging" and edits 'SFVF'. Otherwise it is named "PV"
  // and edits 'SPVF'.
  const bool bComposite = T_N_HISTORY_bGetCompositePVMode() && H_DATABASE_u32FetchOr(FCID_YST3, 0) != 0;
  const bool bChirp = s_bPlumbviewChirp();
  // The two flankview names are left alone here; vMenuFVFrequency clears those itself.
  for (MENU_TEXT name : {Imaging_Display_Frequency, Imaging_CHIRP_Display_Frequency, PV_Display_Frequency,
                         PV_CHIRP_Display_Frequency})
    U_MENU_bUnregisterMainMenuItem(name, Sonar);
  const MENU_TEXT name = bComposite ? (bChirp ? Imaging_CHIRP_Display_Frequency : Imaging_Display_Frequency)
                                    : (bChirp ? PV_CHIRP_Display_Frequency : PV_Display_Frequency);
  const MENU_PRIORITY prio = bComposite ? MENU_IMAGING_FREQUENCY_SELECT : MENU_PV_IMAGING_FREQUENCY_SELECT;
  const FOURCHARID key = bComposite ? FCID_SFVF : FCID_SPVF;
  const U32 t = u8Transducer;
  // The raw transducer number is used, without the remapping of vMenuSideScanSettingsAll, so 10
  // gets 455/800 kHz and 5 gets 455/262 kHz. A type in none of the lists, such as 9, just loses
  // its old item.
  if (s_bIn(t, {15, 17, 18}) || s_bIn(t, {10, 26, 31}))
    s_vFrequencySelector(name, prio, key, bChirp, {F455, F800});
  else if (s_bIn(t, {28, 30, 35}))
    s_vFrequencySelector(name, prio, key, bChirp, {F455, F800, FVORA});
  else if (t == 33)
    s_vFrequencySelector(name, prio, key, true, {F455, FVORA});
  else if (t == 34)
    s_vFrequencySelector(name, prio, key, bChirp, {F455, FVORA});
  else if (t == 5)
    s_vFrequencySelector(name, prio, key, bChirp, {F455, F262});
}

void vMenuFVFrequency(U8 u8Transducer) {
  const bool bChirp = s_bFlankviewChirp();
  // Done before the composite test, so that entering composite mode and calling this function
  // takes the separate flankview item away.
  U_MENU_bUnregisterMainMenuItem(FV_Display_Frequency, Sonar);
  U_MENU_bUnregisterMainMenuItem(FV_CHIRP_Display_Frequency, Sonar);
  // In composite mode the plumbview item chooses the imaging frequency of both.
  if (T_N_HISTORY_bGetCompositePVMode()) return;
  const MENU_TEXT name = bChirp ? FV_CHIRP_Display_Frequency : FV_Display_Frequency;
  const U32 t = u8Transducer;
  // Types not listed here, such as 9, 16 and 25, get no flankview frequency item. The choices for
  // 34, 5, 10, 26 and 31 are the same as in vMenuPVFrequency, so a change to one function usually
  // belongs in the other too.
  if (t == 34)
    s_vFrequencySelector(name, MENU_FV_IMAGING_FREQUENCY_SELECT, FCID_SFVF, bChirp, {F455, FVORA});
  else if (t == 5)
    s_vFrequencySelector(name, MENU_FV_IMAGING_FREQUENCY_SELECT, FCID_SFVF, bChirp, {F455, F262});
  else if (s_bIn(t, {10, 26, 31}))
    s_vFrequencySelector(name, MENU_FV_IMAGING_FREQUENCY_SELECT, FCID_SFVF, bChirp, {F455, F800});
}
