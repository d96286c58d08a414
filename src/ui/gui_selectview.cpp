// View-select menu, built on the view-key task's thread each time a held VIEW key opens it
// and run by the menu task: a "Sonar" and a "System" sub-menu of the registered selectable
// views and, on units with an NMEA 2000 interface, an "NMEA 2000" sub-menu. Choosing an entry
// makes that view visible and current.
#include "ui/gui_selectview.h"

#include <array>

#include "lang_messages.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "ui/u_menu.h"

namespace {

// One selectable view.
typedef struct tag_View {
  // Not unique: Sonar_View, for example, labels both layer 21 and layer 63, so a row cannot be
  // identified by its text.
  MENU_TEXT pSubMenuItem;
  MENU_TEXT pParentMenuItem;
  MENU_PRIORITY pri;  // the view's layer number
  // An instantiation of vSetView that already carries the row's layer and id, since the menu calls
  // it without arguments.
  MENU_ACTION* fun;
  // The boolean item that holds the view's visibility; vSetView sets it to TRUE when the entry is
  // chosen.
  FOURCHARID fcid;
  // Starts FALSE and follows vSetViewRegisteration for the rows of viewInfo. The NMEA 2000 rows
  // keep FALSE, and their registration does not look at it.
  BOOLEAN bRegistered;
} VIEW;

// A gauge's range for one data item in one unit.
typedef struct tag_T_GAUGE_RANGE {
  // Both bounds are cut to whole numbers when bGetRange returns them, so a fraction entered here
  // would be lost.
  float fMinimum;
  float fMaximum;
  UNIT_TYPE eUnit;
  U32 dataId;
} T_GAUGE_RANGE;

// The sub-menu registration passes the address of an element, so the array needs static storage.
// Callers pick by position (0 Sonar, 3 NMEA_2000, 5 System); reordering it means changing those
// numbers too.
const MENU_TEXT subname[6] = {Sonar, Chart, Radar, NMEA_2000, Accessory, System};

// Data items of the gauge table.
enum : U32 {
  // These values are compared with the id passed to bGetRange, so renumbering one here alone makes
  // its gauge lookups fail.
  DI_SPEED_THROUGH_WATER = 1,
  DI_SPEED_OVER_GROUND_GPS_SPEED = 2,
  DI_SPEED_OVER_GROUND_AVERAGE = 3,
  DI_SPEED_THROUGH_WATER_AVERAGE = 5,
  DI_FUEL_RATE_GAL_PER_HR = 60,
  DI_FUEL_RATE_GAL_PER_HR1 = 61,
  DI_FUEL_RATE_GAL_PER_HR2 = 62,
  DI_ENGINE0_OIL_PRESSURE = 71,
  DI_ENGINE1_OIL_PRESSURE = 72,
  DI_ENGINE0_OIL_TEMPERATURE = 75,
  DI_ENGINE1_OIL_TEMPERATURE = 76,
  DI_COOLANT_PRESSURE = 87,
  DI_COOLANT_PRESSURE1 = 88,
  DI_BOOST_PRESSURE = 91,
  DI_BOOST_PRESSURE1 = 92,
  DI_ENGINE0_TEMPERATURE = 95,
  DI_ENGINE1_TEMPERATURE = 96,
  DI_SEA_TEMPERATURE = 154,
  DI_AIR_TEMPERATURE_OUTSIDE = 155,
  DI_BAROMETRIC_PRESSURE = 158,
  DI_APPARENT_WIND_SPEED = 161,
  DI_TRUE_WIND_SPEED = 163,
};

// Data item and unit together form the key. The search takes the first match, so a second row for
// the same pair would never be reached; otherwise the order is free.
constexpr T_GAUGE_RANGE sGaugeRange[48] = {
    {0, 200, U_KPH, DI_SPEED_OVER_GROUND_AVERAGE},     {0, 120, U_MPH, DI_SPEED_OVER_GROUND_AVERAGE},
    {0, 100, U_KNOTS, DI_SPEED_OVER_GROUND_AVERAGE},   {0, 200, U_KPH, DI_SPEED_OVER_GROUND_GPS_SPEED},
    {0, 120, U_MPH, DI_SPEED_OVER_GROUND_GPS_SPEED},   {0, 100, U_KNOTS, DI_SPEED_OVER_GROUND_GPS_SPEED},
    {0, 200, U_KPH, DI_SPEED_THROUGH_WATER},           {0, 120, U_MPH, DI_SPEED_THROUGH_WATER},
    {0, 100, U_KNOTS, DI_SPEED_THROUGH_WATER},         {0, 200, U_KPH, DI_SPEED_THROUGH_WATER_AVERAGE},
    {0, 120, U_MPH, DI_SPEED_THROUGH_WATER_AVERAGE},   {0, 100, U_KNOTS, DI_SPEED_THROUGH_WATER_AVERAGE},
    {0, 200, U_KPH, DI_APPARENT_WIND_SPEED},           {0, 120, U_MPH, DI_APPARENT_WIND_SPEED},
    {0, 100, U_KNOTS, DI_APPARENT_WIND_SPEED},         {0, 100, U_KPH, DI_TRUE_WIND_SPEED},
    {0, 60, U_MPH, DI_TRUE_WIND_SPEED},                {0, 60, U_KNOTS, DI_TRUE_WIND_SPEED},
    {0, 40, U_CELSIUS, DI_SEA_TEMPERATURE},            {30, 110, U_FAHRENHEIT, DI_SEA_TEMPERATURE},
    {-30, 50, U_CELSIUS, DI_AIR_TEMPERATURE_OUTSIDE},  {-20, 120, U_FAHRENHEIT, DI_AIR_TEMPERATURE_OUTSIDE},
    {0, 120, U_CELSIUS, DI_ENGINE0_OIL_TEMPERATURE},   {50, 250, U_FAHRENHEIT, DI_ENGINE0_OIL_TEMPERATURE},
    {0, 120, U_CELSIUS, DI_ENGINE1_OIL_TEMPERATURE},   {50, 250, U_FAHRENHEIT, DI_ENGINE1_OIL_TEMPERATURE},
    {0, 120, U_CELSIUS, DI_ENGINE0_TEMPERATURE},       {50, 250, U_FAHRENHEIT, DI_ENGINE0_TEMPERATURE},
    {0, 120, U_CELSIUS, DI_ENGINE1_TEMPERATURE},       {50, 250, U_FAHRENHEIT, DI_ENGINE1_TEMPERATURE},
    {950, 1050, U_KPA, DI_BAROMETRIC_PRESSURE},        {28, 32, U_PSI, DI_BAROMETRIC_PRESSURE},
    {0, 200, U_KPA, DI_COOLANT_PRESSURE},              {0, 40, U_PSI, DI_COOLANT_PRESSURE},
    {0, 200, U_KPA, DI_COOLANT_PRESSURE1},             {0, 40, U_PSI, DI_COOLANT_PRESSURE1},
    {0, 200, U_KPA, DI_BOOST_PRESSURE},                {0, 40, U_PSI, DI_BOOST_PRESSURE},
    {0, 200, U_KPA, DI_BOOST_PRESSURE1},               {0, 40, U_PSI, DI_BOOST_PRESSURE1},
    {0, 500, U_KPA, DI_ENGINE0_OIL_PRESSURE},          {0, 80, U_PSI, DI_ENGINE0_OIL_PRESSURE},
    {0, 500, U_KPA, DI_ENGINE1_OIL_PRESSURE},          {0, 80, U_PSI, DI_ENGINE1_OIL_PRESSURE},
    {0, 80, U_LITRES, DI_FUEL_RATE_GAL_PER_HR},        {0, 20, U_USGALLONS, DI_FUEL_RATE_GAL_PER_HR},
    {0, 80, U_LITRES, DI_FUEL_RATE_GAL_PER_HR1},       {0, 20, U_USGALLONS, DI_FUEL_RATE_GAL_PER_HR2},
};

}  // namespace

// Null until the first pGetInstance call, which also uses it as the sign that the two view tables
// are still to be filled.
CViewSelectMenu* CViewSelectMenu::pInstance = nullptr;

// Layer and visibility id are template parameters because a menu action receives no arguments:
// each view gets a function of its own. The entry for layer 21, for example, runs vSetView with 21
// and the id made from "SVSO", which sets that item to TRUE and sends layer 21 to the view task.
template <unsigned Layer, unsigned FourCharId>
void CViewSelectMenu::vSetView() {
  // The view may have gone since the menu was built. Leaving here means nothing is written or
  // sent, and the menu is not cleared, so another entry can be chosen.
  if (!T_VIEW_bIsLayerActive(static_cast<LAYER_ID>(Layer))) {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  // Ownership passes to the mailbox with the send below; the message must not be touched here
  // after that.
  auto* pMsg = static_cast<MSG_LAYER_FROM_HOT*>(H_MEMORY_pvCalloc(1, sizeof(MSG_LAYER_FROM_HOT)));
  pMsg->Header.Cmd = CMD_ID_SET_VIEW;
  pMsg->layer = Layer;
  // Visibility is written before the message goes out, so the view is already marked visible when
  // the view task is asked to make it current.
  H_DATABASE_bUpdateValueBoolean(FourCharId, TRUE, P_NORMAL);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  L_MBOX_Send(M_VIEW, pMsg, NORMAL_PRIORITY, 0);
  // Reached on success alone; the refused case above keeps the menus.
  U_MENU_vClearMenus();
}

// The selectable views; rows with the same label are a view and its ice-fishing variant.
#define VIEW_ROW(label, sub, layer, id) \
  { label, sub, layer, &CViewSelectMenu::vSetView<layer, FOURCHARID_MAKE(id)>, FOURCHARID_MAKE(id), FALSE }
// Filled by pGetInstance rather than by an initialiser here: the rows take the address of
// vSetView, which is private to the class. They are writable because bRegistered changes at run
// time.
static std::array<VIEW, 21> viewInfo;
static std::array<VIEW, 4> nmeaInfo;

CViewSelectMenu* CViewSelectMenu::pGetInstance() {
  // The tables are filled on the first call only. Filling them again would put every bRegistered
  // back to FALSE and empty the menu of its sonar and system entries.
  if (pInstance == nullptr) {
    static CViewSelectMenu instance;
    pInstance = &instance;
    viewInfo = {{
        VIEW_ROW(Down_Sonar_Combo_View, Sonar, 26, "SV2D"),
        VIEW_ROW(Flankview_View, Sonar, 24, "SVSV"),
        VIEW_ROW(Side_Side_Combo_View, Sonar, 36, "SVSH"),
        VIEW_ROW(Sonar_View, Sonar, 21, "SVSO"),
        VIEW_ROW(Sonar_Zoom_View, Sonar, 32, "SVSZ"),
        VIEW_ROW(Sonar_View, Sonar, 63, "SV14"),
        VIEW_ROW(Sonar_Zoom_View, Sonar, 64, "SV10"),
        VIEW_ROW(Split_Sonar_View, Sonar, 33, "SVSS"),
        VIEW_ROW(Split_Sonar_View, Sonar, 66, "SV16"),
        VIEW_ROW(Big_Digits_View, Sonar, 22, "SVBD"),
        VIEW_ROW(Big_Digits_View, Sonar, 65, "SV15"),
        VIEW_ROW(Flasher_View, Sonar, 62, "SV13"),
        VIEW_ROW(Flasher_Sonar_View, Sonar, 60, "SV12"),
        VIEW_ROW(Flasher_Sonar_Zoom_View, Sonar, 61, "SV11"),
        VIEW_ROW(Plumbview_View, Sonar, 23, "SVDO"),
        VIEW_ROW(Side_Down_Combo_View, Sonar, 39, "SVDH"),
        VIEW_ROW(Side_Sonar_Down_Combo_View, Sonar, 40, "SSDH"),
        VIEW_ROW(System_Status, System, 151, "SVST"),
        VIEW_ROW(Accessory_Test, System, 153, "SVAC"),
        VIEW_ROW(GPS_Diagnostic_View, System, 152, "SVGD"),
        VIEW_ROW(Downrigger_View, System, 103, "SVDR"),
    }};
    // Menu priorities of the NMEA 2000 entries are their own, not the layer numbers.
    nmeaInfo = {{
        {NMEA2K_One_Engine_View, NMEA_2000, MENU_NMEA2K_ONE_ENGINE_VIEW, &vSetView<157, FOURCHARID_MAKE("IVN1")>,
         FOURCHARID_MAKE("IVN1"), FALSE},
        {NMEA2K_Two_Engine_View, NMEA_2000, MENU_NMEA2K_TWO_ENGINE_VIEW, &vSetView<158, FOURCHARID_MAKE("IVNE")>,
         FOURCHARID_MAKE("IVNE"), FALSE},
        {NMEA2K_Data_Box, NMEA_2000, MENU_NMEA2K_DATA_VIEW, &vSetView<159, FOURCHARID_MAKE("IVND")>,
         FOURCHARID_MAKE("IVND"), FALSE},
        {NMEA2K_Gauge_View, NMEA_2000, MENU_NMEA2K_GAUGE_VIEW, &vSetView<156, FOURCHARID_MAKE("IVNG")>,
         FOURCHARID_MAKE("IVNG"), FALSE},
    }};
  }
  return pInstance;
}

// The label and the element of subname chosen by u32SubName must be the same text, as with
// NMEA_2000 and index 3.
static void s_vRegisterSubMenu(MENU_TEXT pLabel, MENU_PRIORITY pri, U32 u32SubName) {
  U_MENU_bRegisterHotSubMenuWithNoArrow(pLabel, nullptr, pri, nullptr, &subname[u32SubName], nullptr, 1, M_BASIC,
                                        VIRTUAL_DISPLAY_VIEW_LAYER, SPLIT_FULL_WINDOW);
}

// Parents are registered before the entries that name them. Sonar and system entries need a valid
// visibility item and a registered layer. The NMEA 2000 part comes last, so the early returns
// below skip nothing else.
void CViewSelectMenu::vRegisterMenuItem() {
  U_MENU_bRegisterExpressMenu(VIRTUAL_DISPLAY_VIEW_LAYER, SPLIT_FULL_WINDOW);
  s_vRegisterSubMenu(Sonar, MENU_NMEA2K_TO_SONAR_VIEW, 0);
  s_vRegisterSubMenu(System, MENU_NMEA2K_TO_SYSTEM_VIEW, 5);
  for (const VIEW& row : viewInfo) {
    BOOLEAN bValue = FALSE;
    BOOLEAN bValid = FALSE;
    // A hidden view is offered too: choosing it makes it visible.
    if (H_DATABASE_bFetchBoolean(row.fcid, &bValue, &bValid, nullptr) && bValid && row.bRegistered) {
      U_MENU_bRegisterHotSubMenuActionMenu(row.pSubMenuItem, row.pParentMenuItem, nullptr, row.pri, row.fun, FALSE,
                                           M_BASIC);
    }
  }
  // Ice mode leaves out the whole NMEA 2000 sub-menu, parent included.
  BOOLEAN bIce = FALSE;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, &bValid, nullptr) && bIce) return;
  U32 u32Network = 0;
  // The value must be exactly 1; an item that cannot be fetched counts as no interface.
  if (!H_DATABASE_bFetchU32(FCID_SNID, &u32Network, &bValid, nullptr) || u32Network != 1) return;
  s_vRegisterSubMenu(NMEA_2000, MENU_NMEA2K_TO_DATA_VIEW, 3);
  for (const VIEW& row : nmeaInfo) {
    U_MENU_bRegisterHotSubMenuActionMenu(row.pSubMenuItem, row.pParentMenuItem, nullptr, row.pri, row.fun, FALSE,
                                         M_BASIC);
  }
}

// Takes down everything the menu could hold without repeating the tests made at registration. Ice
// mode, the network value or a view's registration may have changed since, and repeating the tests
// could then leave entries behind.
void CViewSelectMenu::vUnRegisterMenuItem() {
  for (const VIEW& row : viewInfo) U_MENU_bUnregisterSubMenuItem(row.pParentMenuItem, row.pSubMenuItem);
  for (size_t i : {1, 0, 2, 3}) U_MENU_bUnregisterSubMenuItem(nmeaInfo[i].pParentMenuItem, nmeaInfo[i].pSubMenuItem);
  // The parents go after their entries, the reverse of the order in which they were registered.
  U_MENU_bUnregisterHotMenuItem(Sonar, VIRTUAL_DISPLAY_VIEW_LAYER, SPLIT_FULL_WINDOW);
  U_MENU_bUnregisterHotMenuItem(NMEA_2000, VIRTUAL_DISPLAY_VIEW_LAYER, SPLIT_FULL_WINDOW);
  U_MENU_bUnregisterHotMenuItem(System, VIRTUAL_DISPLAY_VIEW_LAYER, SPLIT_FULL_WINDOW);
}

// Finds the row by its layer number, which viewInfo keeps in pri. Layer 63 therefore changes the
// second Sonar_View row and leaves layer 21 alone; a layer not in the table changes nothing. The
// NMEA 2000 table is not searched, because its pri values are not layers.
void CViewSelectMenu::vSetViewRegisteration(U32 u32Layer, BOOLEAN bRegistered) {
  for (VIEW& row : viewInfo) {
    if (row.pri == static_cast<MENU_PRIORITY>(u32Layer)) row.bRegistered = bRegistered;
  }
}

// Looks up the row where both item and unit match. Sea temperature (154) in U_FAHRENHEIT passes
// over the Celsius row and yields 30 and 110. No conversion between units is made.
BOOLEAN CViewSelectMenu::bGetRange(U32 u32DataId, UNIT_TYPE eUnit, S32* ps32Minimum, S32* ps32Maximum) {
  for (const T_GAUGE_RANGE& row : sGaugeRange) {
    if (row.dataId == u32DataId && row.eUnit == eUnit) {
      *ps32Minimum = static_cast<S32>(row.fMinimum);
      *ps32Maximum = static_cast<S32>(row.fMaximum);
      return TRUE;
    }
  }
  // The two outputs are left as the caller had them, so the result must be tested before they are
  // used.
  return FALSE;
}

void GUI_vRegisterSelectViewMenu(void) { CViewSelectMenu::pGetInstance()->vRegisterMenuItem(); }

void GUI_vUnRegisterSelectViewMenu(void) { CViewSelectMenu::pGetInstance()->vUnRegisterMenuItem(); }

// May come before the menu was ever opened: pGetInstance fills the tables first, so the flag lands
// in a finished row and is still there when the menu is built.
void GUI_vSetViewRegisteration(U32 u32Layer, BOOLEAN bRegistered) {
  CViewSelectMenu::pGetInstance()->vSetViewRegisteration(u32Layer, bRegistered);
}
