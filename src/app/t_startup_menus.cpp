// The start-up task's menus: the first main-menu tabs, the language and sonar selectors, the
// demonstration selector of the system start, and the quick-configuration menu that a new or
// reset unit shows once. Registrations run on the start-up task's thread; the removal of the
// quick-configuration menu runs on the menu task's thread when the user leaves it.
#include "app/t_startup_menus.h"

#include <atomic>

#include "graphics/g_icons.h"
#include "lang_messages.h"
#include "screen/t_view.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/menu_priority.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_menu.h"
#include "screen/u_keyboard.h"
#include "ui/u_menu.h"
#include "ui/u_timezone.h"

namespace {

constexpr U32 ALL_KEYS = 0xFFFE;  // every key but POWER
constexpr U32 WATER_TYPE_PRIORITY = 5;  // weaker than the stored setting (2)

// Language choices in menu order; the last entry of each list switches the region.
constexpr U32 s_pLanguageNumsAll[23] = {0, 17, 15, 14, 1, 2, 18, 3, 4, 5, 6, 7, 8, 19, 20, 9, 10, 11, 16, 12, 13, 21, 26};
// Entry n here is the label for the number at entry n of s_pLanguageNumsAll, so both arrays and
// the count of 23 passed at registration must change together. For example, entry 3, Czech, stores
// 14, and the last entry, Asian_Mode, stores 26.
const MENU_TEXT s_pLanguageListAll[23] = {
    English,   Bulgarian, Croatian,   Czech,     Danish,    Dutch,  Estonian, Finnish,
    French,    German,    Greek,      Hungarian, Italian,   Latvian, Lithuanian, Norwegian,
    Polish,    Portuguese, Russian,   Spanish,   Swedish,   Turkish, Asian_Mode,
};
// The numbers 0 and 26 swap roles between the regions. Here 26 is English and 0 leaves the region,
// while in the list above 0 is English and 26 leaves it. A stored language number therefore has a
// meaning only together with the region.
constexpr U32 s_pLanguageNumsAsian[6] = {26, 22, 23, 24, 25, 0};
const MENU_TEXT s_pLanguageListAsian[6] = {
    English, Japanese, Korean, Simplified_Chinese, Traditional_Chinese, International_Mode,
};

const MENU_TEXT s_pOffOn[2] = {Off, On};
// Shared by the Off/On and the Off/Visible selectors, so its order must suit both label lists.
constexpr U32 s_pOffOnValues[2] = {0, 1};
const MENU_TEXT s_pOffVisible[2] = {Off, Visible};

const MENU_TEXT s_pWaterTypes[3] = {Fresh, Salt_Shallow, Salt_Deep};
// Not in rising order: the second label, Salt_Shallow, stores 2 and the third, Salt_Deep, stores
// 1.
constexpr U32 s_pWaterTypeValues[3] = {0, 2, 1};

const MENU_TEXT s_pTransducers[1] = {PV_200_455};
constexpr U32 s_pTransducerValues[1] = {15};

// Maximum depth to ping, one row per depth unit (U_NONE last, for every other unit).
constexpr MENU_LIMITS DepthLimits[4] = {
    {U_FEET, 1, 600, 1},
    {U_METRES, 0, 240, 1},
    {U_FATHOMS, 0, 120, 1},
    {U_NONE, 1, 10, 1},
};
// The rows follow the same unit order as DepthLimits, and the depth slider is given both tables.
constexpr MENU_STEP_LEVELS StepLevels[4] = {
    {U_FEET, 50, 150},
    {U_METRES, 15, 45},
    {U_FATHOMS, 10, 25},
    {U_NONE, 15, 45},
};

// The quick-configuration menu is open. Set on the start-up task's thread, cleared on the
// menu task's.
std::atomic<BOOLEAN> s_bQuickConfigMenuDisplayed{FALSE};
BOOLEAN s_bIceModelMenus = FALSE;  // the ice items were registered

// A failed fetch counts as the Western region, as does any stored value other than 1.
BOOLEAN s_bAsianRegion() {
  U32 u32Region = 0;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(FOURCHARID_MAKE("SLNS"), &u32Region, &bValid, nullptr) && u32Region == 1 ? TRUE
                                                                                                     : FALSE;
}

BOOLEAN s_bIsInLanguageList(U32 u32Language, const U32* pu32List, U32 u32Count) {
  for (U32 n = 0; n < u32Count; ++n)
    if (pu32List[n] == u32Language) return TRUE;
  return FALSE;
}

}  // namespace

BOOLEAN T_STARTUP_bIsRegionLanguage(U32 u32Region, U32 u32Language) {
  // The counts 5 and 22 are one less than the list sizes, which leaves out the region-switching
  // entry. In region 1 language 26 gives TRUE and 0 gives FALSE; in region 0 it is the other way
  // round.
  if (u32Region == 1) return s_bIsInLanguageList(u32Language, s_pLanguageNumsAsian, 5);
  return s_bIsInLanguageList(u32Language, s_pLanguageNumsAll, 22);
}

void T_STARTUP_vSetupMenuTabs(void) {
  U_MENU_bRegisterTab(Views, SELECT_VIEWS_TAB_PRIORITY, &ViewTab_icon, M_BASIC);
  U_MENU_bRegisterTab(Alarms, ALARM_TAB_PRIORITY, &Alarm_icon, M_ADVANCED);
  U_MENU_bRegisterTab(Setup, SETUP_TAB_PRIORITY, &Setup_icon, M_BASIC);
  U_MENU_bRegisterTab(Accessories, ACCESSORY_TAB_PRIORITY, &acc_icon, M_BASIC);
  // The region is read once, at registration, so the selector keeps the list chosen here until it
  // is registered again.
  if (s_bAsianRegion()) {
    U_MENU_bRegisterMainSelectorMenu(Language, Setup, MENU_SET_LANGUAGE, FCID_SLNG, 6, s_pLanguageListAsian,
                                     s_pLanguageNumsAsian, M_BASIC);
  } else {
    U_MENU_bRegisterMainSelectorMenu(Language, Setup, MENU_SET_LANGUAGE, FCID_SLNG, 23, s_pLanguageListAll,
                                     s_pLanguageNumsAll, M_BASIC);
  }
  U_MENU_bRegisterMainSelectorMenu(Sonar, Setup, MENU_SONAR_ENABLED, FCID_SSEN, 2, s_pOffOn, s_pOffOnValues,
                                   M_ADVANCED);
}

void T_STARTUP_vRegisterQuickConfigMenus(BOOLEAN bIceModel) {
  // The default goes into the data store before the slider that works on the same item is
  // registered.
  H_DATABASE_bUpdateEverythingU32(FCID_SSMD, 0, P_DEFAULT_SETTING, D_DEPTH, nullptr, DB_NEVER_STALE);
  if (s_bAsianRegion()) {
    U_MENU_bRegisterQuickSelectorMenu(Language, MENU_SET_LANGUAGE, FCID_SLNG, 6, s_pLanguageListAsian,
                                      s_pLanguageNumsAsian, M_BASIC);
  } else {
    U_MENU_bRegisterQuickSelectorMenu(Language, MENU_SET_LANGUAGE, FCID_SLNG, 23, s_pLanguageListAll,
                                      s_pLanguageNumsAll, M_BASIC);
  }
  // Written at the weak priority so that it gives way to a stored water type and counts only where
  // there is none.
  H_DATABASE_bUpdateEverythingU32(FCID_SSWA, 0, WATER_TYPE_PRIORITY, D_UNKNOWN, Water_Type, DB_NEVER_STALE);
  U_MENU_bRegisterQuickSelectorMenu(Water_Type, MENU_WATER_TYPE, FCID_SSWA, 3, s_pWaterTypes, s_pWaterTypeValues,
                                    M_BASIC);
  U_MENU_bRegisterQuickVarStepSliderMenu(Max_Depth, MENU_MAX_DEPTH_TO_PING, FCID_SSMD, DepthLimits, StepLevels, Auto,
                                         nullptr, nullptr, M_BASIC);
  U_MENU_bRegisterQuickSelectorMenu(Connected_Transducer, MENU_TRANSDUCER_SELECT, FOURCHARID_MAKE("LSTS"), 1,
                                    s_pTransducers, s_pTransducerValues, M_BASIC);
  // Kept for T_STARTUP_vRemoveQuickConfigMenu, which has no argument to tell it which items exist.
  // It is set before the early return so that a non-ice unit records FALSE too.
  s_bIceModelMenus = bIceModel;
  if (!bIceModel) return;
  U_MENU_bRegisterQuickSelectorMenu(Local_Time_Zone, MENU_TIME_ZONE, FOURCHARID_MAKE("SLTZ"), TIME_ZONE_COUNT,
                                    g_apTimeZones, g_au32TimeZoneMinutes, M_BASIC);
  U_MENU_bRegisterQuickSelectorMenu(Daylight_Saving_Time, MENU_DST, FOURCHARID_MAKE("SDST"), 2, s_pOffOn,
                                    s_pOffOnValues, M_BASIC);
}

void T_STARTUP_vRegisterDemoMenu(void) {
  // The labels read Off and Visible, but SDEN receives the plain values 0 and 1.
  U_MENU_bRegisterMainSelectorMenu(Demonstration, Setup, MENU_DEMO_ENABLED, FCID_SDEN, 2, s_pOffVisible,
                                   s_pOffOnValues, M_BASIC);
}

void T_STARTUP_vStartQuickConfig(void) {
  H_DATABASE_bUpdateValueBoolean(FCID_SQCD, FALSE, P_NORMAL);
  // Holds up the calling thread for the whole second, so its other work waits as well.
  L_CLOCK_Sleep(1000);
  // The leave callback is handed over before the menu opens, so it is already in place when the
  // user can leave.
  T_MENU_vRegisterQuickMenuLeave(T_STARTUP_vRemoveQuickConfigMenu);
  T_MENU_vActivateQuickMenu();
  s_bQuickConfigMenuDisplayed = TRUE;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_STARTUP_vRemoveQuickConfigMenu(void) {
  // The flag makes a repeated call harmless: the first one clears it, and later ones return before
  // touching keys, layer or data store.
  if (!s_bQuickConfigMenuDisplayed) return;
  U_KEYBOARD_bUnregisterKeys(M_MENU, ALL_KEYS);
  U_VIEW_bUnRegisterLayer(QUICK_CONFIGURE_LAYER);
  s_bQuickConfigMenuDisplayed = FALSE;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  // Items are removed by the label they were registered with. An item added to
  // T_STARTUP_vRegisterQuickConfigMenus needs its counterpart here.
  U_MENU_bUnregisterQuickMenuItem(Language);
  U_MENU_bUnregisterQuickMenuItem(Water_Type);
  if (s_bIceModelMenus) {
    U_MENU_bUnregisterQuickMenuItem(Local_Time_Zone);
    U_MENU_bUnregisterQuickMenuItem(Daylight_Saving_Time);
  }
  U_MENU_bUnregisterQuickMenuItem(Max_Depth);
  U_MENU_bUnregisterQuickMenuItem(Connected_Transducer);
  H_DATABASE_bUpdateValueBoolean(FCID_SRDF, FALSE, P_NORMAL);
  // SQCD has been FALSE since T_STARTUP_vStartQuickConfig and turns TRUE only after the items are
  // gone.
  H_DATABASE_bUpdateValueBoolean(FCID_SQCD, TRUE, P_NORMAL);
}
