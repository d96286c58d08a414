// Bluetooth remote task, its menus and default assignments: the menu map of check boxes (one
// group of rows per assignment setting, a row per choice), the "Wireless Remote" branches on
// the "Accessories" tab, and the defaults written at start and on a factory reset. The
// check-box callbacks run on the menu task's thread, the rest on the remote task's.
#include <atomic>

#include "instruments/t_btremote_internal.h"
#include "lang_messages.h"
#include "system/h_database.h"

namespace {

// One group of map rows: the setting, its first row, the labels of its rows in order.
struct Group {
  FOURCHARID fcid;
  U32 u32FirstRow;
  U32 u32Count;
  const MENU_TEXT* pLabels;
};

const MENU_TEXT s_a2DPlusMinus[] = {Sensitivity_Label, Chart_Speed, Surface_Clutter, Lower_Range, Noise_Filter};
const MENU_TEXT s_a2DMenu[] = {Display_Frequency_2D, LPW_Window, Pulsara_2D, Sonar, Sonar_Colors, Fishglyph_Plus};
const MENU_TEXT s_aPVPlusMinus[] = {Down_Sensitivity, Chart_Speed, Contrast_Label, Sharpness, Lower_Range, Noise_Filter};
const MENU_TEXT s_aPVMenu[] = {PV_Display_Frequency, Imaging_Colors, Sonar};
const MENU_TEXT s_aFVPlusMinus[] = {FV_Sensitivity, Chart_Speed, Contrast_Label, Sharpness, FV_Range, Noise_Filter};
const MENU_TEXT s_aFVMenu[] = {Contour_Mode, FV_Side, FV_Display_Frequency, FV_Colors, Sonar};
const MENU_TEXT s_aChartPlusMinus[] = {Zoom, Casting_Rings, Shaded_Depth};
const MENU_TEXT s_aChartMenu[] = {Chart_Detail_Level, Chart_Orientation, Waypoint_Proximity_Flags};
const MENU_TEXT s_aMarkHold[] = {Power_Off, MOB_Label, Sonar};

constexpr U32 kGroupCount = 13;
const Group s_aGroups[kGroupCount] = {
    {FCID_SK12, 0, 5, s_a2DPlusMinus},     {FCID_SK13, 5, 6, s_a2DMenu},          {FCID_SK14, 11, 6, s_a2DMenu},
    {FCID_SK22, 17, 6, s_aPVPlusMinus},    {FCID_SK23, 23, 3, s_aPVMenu},         {FCID_SK24, 26, 3, s_aPVMenu},
    {FCID_SK32, 29, 6, s_aFVPlusMinus},    {FCID_SK33, 35, 5, s_aFVMenu},         {FCID_SK34, 40, 5, s_aFVMenu},
    {FCID_SK62, 45, 3, s_aChartPlusMinus}, {FCID_SK63, 48, 3, s_aChartMenu},      {FCID_SK64, 51, 3, s_aChartMenu},
    {FCID_SK01, 54, 3, s_aMarkHold},
};

// The check marks of the 57 rows (the menu task reads them, the remote task writes them).
std::atomic<bool> s_abIsSelected[BT_MENU_COUNT];

const Group* s_pGroupOfRow(U32 u32Row) {
  for (const Group& g : s_aGroups) {
    if (u32Row >= g.u32FirstRow && u32Row < g.u32FirstRow + g.u32Count) return &g;
  }
  return nullptr;
}

const Group* s_pGroupOfSetting(FOURCHARID fcid) {
  for (const Group& g : s_aGroups) {
    if (g.fcid == fcid) return &g;
  }
  return nullptr;
}

void s_vWrite(FOURCHARID id, U32 u32Value, U32 u32Priority) {
  H_DATABASE_bUpdateEverythingU32(id, u32Value, u32Priority, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// Marks one choice of a setting, writes the setting and follows it in the assignment table.
void s_vChoose(const Group& g, U32 u32Position) {
  for (U32 i = 0; i < g.u32Count; ++i) s_abIsSelected[g.u32FirstRow + i] = i == u32Position;
  s_vWrite(g.fcid, u32Position, P_NORMAL);
  T_BTREMOTE_vSetSelected(g.fcid, u32Position);
}

struct SubMenu {
  MENU_TEXT pName;
  MENU_PRIORITY priority;
  U32 u32FirstRow;
  U32 u32Count;
};

// A branch of "Wireless Remote": its sub menus of check boxes.
void s_vBranch(BOOLEAN bEnable, MENU_TEXT pBranch, MENU_PRIORITY priority, std::initializer_list<SubMenu> subs) {
  if (bEnable) {
    U_MENU_bRegisterSubMenuSubMenu(pBranch, Wireless_Remote, nullptr, priority, nullptr, nullptr, nullptr, 0, M_BASIC);
    for (const SubMenu& sub : subs) {
      U_MENU_bRegisterSubMenuSubMenu(sub.pName, pBranch, nullptr, sub.priority, nullptr, nullptr, nullptr, 0, M_BASIC);
      const Group* pGroup = s_pGroupOfRow(sub.u32FirstRow);
      for (U32 row = sub.u32FirstRow; row < sub.u32FirstRow + sub.u32Count; ++row) {
        const U32 u32Position = row - pGroup->u32FirstRow;
        U_MENU_bRegisterSubMenuCheckBoxMenu(pGroup->pLabels[u32Position], sub.pName, nullptr,
                                            static_cast<MENU_PRIORITY>(u32Position + 2), row, T_BTREMOTE_bIsSelected,
                                            T_BTREMOTE_bSelect, M_BASIC);
      }
    }
  } else {
    for (const SubMenu& sub : subs) {
      const Group* pGroup = s_pGroupOfRow(sub.u32FirstRow);
      for (U32 row = sub.u32FirstRow; row < sub.u32FirstRow + sub.u32Count; ++row) {
        U_MENU_bUnregisterSubMenuItem(sub.pName, pGroup->pLabels[row - pGroup->u32FirstRow]);
      }
      U_MENU_bUnregisterSubMenuItem(pBranch, sub.pName);
    }
    U_MENU_bUnregisterSubMenuItem(Wireless_Remote, pBranch);
  }
}

}  // namespace

BOOLEAN T_BTREMOTE_bIsSelected(U32 u32Context) {
  return u32Context < BT_MENU_COUNT && s_abIsSelected[u32Context] ? TRUE : FALSE;
}

BOOLEAN T_BTREMOTE_bSelect(U32 u32Context) {
  const Group* pGroup = s_pGroupOfRow(u32Context);
  if (pGroup == nullptr) return TRUE;
  for (U32 i = 0; i < pGroup->u32Count; ++i) s_abIsSelected[pGroup->u32FirstRow + i] = false;
  s_abIsSelected[u32Context] = true;
  // The change notice brings the value back to the remote task's assignment table.
  s_vWrite(pGroup->fcid, u32Context - pGroup->u32FirstRow, P_NORMAL);
  return TRUE;
}

void T_BTREMOTE_vSetDefaults(BOOLEAN bSetFactoryDefaults) {
  const U32 p = bSetFactoryDefaults ? P_NORMAL : P_DEFAULT_SETTING;
  s_vWrite(FCID_SK01, 0, p);
  for (FOURCHARID id : {FCID_SK12, FCID_SK22, FCID_SK32, FCID_SK42, FCID_SK52, FCID_SK62, FCID_SK72}) s_vWrite(id, 0, p);
  s_vWrite(FCID_SK13, 0, p);
  s_vWrite(FCID_SK23, 1, p);
  for (FOURCHARID id : {FCID_SK33, FCID_SK43, FCID_SK53, FCID_SK63, FCID_SK73}) s_vWrite(id, 0, p);
  s_vWrite(FCID_SK14, 0, p);
  s_vWrite(FCID_SK24, 1, p);
  for (FOURCHARID id : {FCID_SK34, FCID_SK44, FCID_SK54, FCID_SK64, FCID_SK74}) s_vWrite(id, 0, p);
  s_vWrite(FCID_SK05, 0, p);
  for (FOURCHARID id : {FCID_SK01, FCID_SK12, FCID_SK13, FCID_SK14, FCID_SK22, FCID_SK23, FCID_SK24, FCID_SK32,
                        FCID_SK33, FCID_SK34, FCID_SK62, FCID_SK63, FCID_SK64}) {
    const Group& g = *s_pGroupOfSetting(id);
    U32 v = H_DATABASE_u32FetchOr(id, T_BTREMOTE_u32DefaultAssignment(id));
    if (v >= g.u32Count) v = T_BTREMOTE_u32DefaultAssignment(id);  // a damaged setting is repaired
    s_vChoose(g, v);
  }
  g_sBtRemote.bRemoteConnected = FALSE;
  s_vWrite(FCID_IBTR, 0, p);
  s_vWrite(FCID_IBTD, 0, p);
}

void T_BTREMOTE_vSetupSonar2DMenu(BOOLEAN bEnable) {
  s_vBranch(bEnable, Sonar_2D_Branch, MENU_PRIORITY_0,
            {{Sonar_2D_Plus_Minus_Keys, MENU_PRIORITY_0, 0, 5},
             {Sonar_2D_Menu_Key, MENU_PRIORITY_1, 5, 6},
             {Sonar_2D_Menu_Hold, MENU_PRIORITY_2, 11, 6}});
}

void T_BTREMOTE_vSetupSonarPVMenu(BOOLEAN bEnable) {
  if (bEnable) {
    // The PV display frequency is not offered: a setting on it moves to "Imaging Colors".
    for (FOURCHARID id : {FCID_SK23, FCID_SK24}) {
      if (H_DATABASE_u32FetchOr(id, 1) == 0) s_vChoose(*s_pGroupOfSetting(id), 1);
    }
  }
  s_vBranch(bEnable, Sonar_PV_Branch, MENU_PRIORITY_1,
            {{Sonar_PV_Plus_Minus_Keys, MENU_PRIORITY_0, 17, 6},
             {Sonar_PV_Menu_Key, MENU_PRIORITY_1, 24, 2},
             {Sonar_PV_Menu_Hold, MENU_PRIORITY_2, 27, 2}});
}

void T_BTREMOTE_vSetupSonarFVMenu(BOOLEAN bEnable) {
  s_vBranch(bEnable, Sonar_FV_Branch, MENU_PRIORITY_2,
            {{Sonar_FV_Plus_Minus_Keys, MENU_PRIORITY_0, 29, 6},
             {Sonar_FV_Menu_Key, MENU_PRIORITY_1, 35, 5},
             {Sonar_FV_Menu_Hold, MENU_PRIORITY_2, 40, 5}});
}

void T_BTREMOTE_vSetupChartVendorMenu(BOOLEAN bEnable) {
  s_vBranch(bEnable, Chart_Vector_Branch, MENU_PRIORITY_5,
            {{Chart_Plus_Minus_Keys, MENU_PRIORITY_0, 45, 3},
             {Chart_Menu_Key, MENU_PRIORITY_1, 48, 3},
             {Chart_Menu_Hold, MENU_PRIORITY_2, 51, 3}});
}

void T_BTREMOTE_vSetupOptionsMenu(BOOLEAN bEnable) {
  if (bEnable) {
    s_vBranch(TRUE, Remote_Options, MENU_PRIORITY_7, {{Mark_Press_And_Hold, MENU_PRIORITY_0, 54, 3}});
    U_MENU_bRegisterSubMenuActionMenu(Sync_New_Remote, Remote_Options, nullptr, MENU_PRIORITY_1,
                                      T_BTREMOTE_vSyncNewRemote, FALSE, M_BASIC);
  } else {
    U_MENU_bUnregisterSubMenuItem(Remote_Options, Sync_New_Remote);
    s_vBranch(FALSE, Remote_Options, MENU_PRIORITY_7, {{Mark_Press_And_Hold, MENU_PRIORITY_0, 54, 3}});
  }
}
