// Group forms of the waypoint manager: Create New Group, which links a new group into the
// group being browsed and goes on into the group-edit mode to pick its items, and Edit
// Group, which renames a group or changes its visibility. Opening on the navigation task;
// validation and save under RES_NAV_DATA (taken by the form engine).
#include <cstring>

#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "nav/t_nav_group_data.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

constexpr U16 NAME_CELLS = 11;
// A wide cell takes two bytes, so five of them use 10 bytes, close to the 11 of a narrow name.
constexpr U16 NAME_CELLS_WIDE = 5;

// The position is the value of cVisibility: 0 is Hidden and 1 is Visible, the reverse of bHide in
// the record.
const void* const s_apVisibility[2] = {Hidden, Visible};

// Everything a group form needs while it is open. The window points into the same object, at the
// fields, the record, the name and the visibility, so it must neither be copied nor live on the
// stack of the function that opens it. The fourth field stays zero: its null name ends the loops
// over the rows.
struct GROUP_FORM {
  POPUP_EDIT_WINDOW form;
  EDIT_FIELD fields[4];
  GROUP_HEADER record;
  char acName[16];
  char cVisibility;
};
GROUP_FORM s_NewGroup = {};
GROUP_FORM s_EditGroup = {};

bool s_bWide(void) { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

// Name, visibility and the button; the window and its callbacks.
void s_vBuild(GROUP_FORM& g, LANGUAGE_MESSAGE title, LANGUAGE_MESSAGE button, U16 u16Index, bool bFooter) {
  EDIT_FIELD* p = g.fields;
  p[0] = {};
  p[0].name = Name;
  p[0].value_string = g.acName;
  // Type, mask and cell count depend on the language together and must agree with the size of a
  // cell in acName.
  p[0].type = s_bWide() ? EDIT_TYPE_CHAR_U : EDIT_TYPE_CHAR;
  p[0].candidate_mask = s_bWide() ? "UUUUU" : "CCCCCCCCCCC";
  p[0].string_len = s_bWide() ? NAME_CELLS_WIDE : NAME_CELLS;
  p[1] = {};
  p[1].name = Visibility;
  p[1].type = EDIT_TYPE_STRING_LIST;
  p[1].string_len = 1;
  p[1].candidate_mask = "L";
  p[1].value_string = &g.cVisibility;
  p[1].pDisplayList = s_apVisibility;
  p[1].nDisplayList = 2;
  p[2] = {};
  p[2].name = button;
  p[2].type = EDIT_TYPE_SAVE;
  p[3] = {};
  vResetFormCursors(p);
  POPUP_EDIT_WINDOW& f = g.form;
  f = {};
  f.pEditFields = p;
  f.parent.strTitle = title;
  // The callers run vMakeCreateFooter with the creation time before they ask for a footer here.
  f.parent.ppStrFooter = bFooter ? ppCreateFooter() : nullptr;
  vCentreWindow(&f.parent, 410, 241);
  f.parent.pKeyHandleFunc = T_NAV_GROUP_bEditWindowHandleKeys;
  f.pUpdateDataFunc = T_NAV_GROUP_bUpdateEditDataGroup;
  f.pSaveFunc = T_NAV_GROUP_vSaveGroupHeader;
  f.pData = &g.record;
  // The index reaches the save function and decides what it does: NAV_ID_NONE creates a group,
  // another id changes that group.
  f.u32Index = u16Index;
}

// Gives the header in the group store itself, not a copy, or null if the id is no group id, has no
// slot, or its slot does not hold a group header.
const GROUP_HEADER* s_pStoredHeader(U16 u16Id) {
  if (!T_NAV_GROUP_bIsGroupId(u16Id)) return nullptr;
  const GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Id);
  return p != nullptr && p->header.u8Status == WPT_STATUS_GROUP_HEADER ? &p->header : nullptr;
}

bool s_bSingleBlank(const char* pcName) {
  if (s_bWide()) {
    // One wide blank is the bytes 00 20, followed by a two-byte terminator.
    const U8* pb = reinterpret_cast<const U8*>(pcName);
    return pb[0] == 0 && pb[1] == ' ' && pb[2] == 0 && pb[3] == 0;
  }
  return pcName[0] == ' ' && pcName[1] == '\0';
}

// The window's texts of the group-edit mode: "Save <name>" on the low bar.
void s_vEnterGroupEditMode(U16 u16Group) {
  const bool bWide = s_bWide();
  char acInstruction[sizeof sWindow().strInstructionText] = {};
  U_WSTRING_vw_strncpy(acInstruction, pcText(Select_items_and_save), sizeof acInstruction - 2,
                       bWide ? TRUE : FALSE);
  vSetWindowText(TEXT_INSTRUCTION, acInstruction, sizeof acInstruction);
  char acBlank[4];
  U_WSTRING_vAscii2Unicode(acBlank, " ", 0, bWide ? TRUE : FALSE);
  char acLowBar[sizeof sWindow().strLowSelectionBarText] = {};
  U_WSTRING_vw_strncpy(acLowBar, pcText(Save), 30, bWide ? TRUE : FALSE);
  U_WSTRING_vw_strncat(acLowBar, acBlank, 0, bWide ? TRUE : FALSE);
  // The name is looked up by id, so the group has to be stored before this mode is entered.
  U_WSTRING_vw_strncat(acLowBar, sItemName(u16Group).ac, 24, bWide ? TRUE : FALSE);
  vSetWindowText(TEXT_LOW_BAR, acLowBar, sizeof acLowBar);
  vSetCurrentEditGroupID(u16Group);
  vSetGroupEditUndoCount(0);
  vSetMode(MODE_EDIT_GROUP);
  vSetInputState(STATE_ITEM_LIST);
  vSetGroupIndexBackupForDelete(u16Group);
  T_NAV_vActivateUpdateHideStatus();
}

}  // namespace

void T_NAV_GROUP_vNewGroup(U32) {
  GROUP_FORM& g = s_NewGroup;
  std::memset(&g.record, 0, sizeof g.record);
  std::memset(g.acName, 0, sizeof g.acName);
  const char* pcName = pGetDefaultGroupName();
  // The narrow copy leaves out the terminator; the cleared buffer supplies it.
  std::memcpy(g.acName, pcName, s_bWide() ? 2 * NAME_CELLS_WIDE : std::strlen(pcName));
  // The number stays taken when no form opens.
  if (!T_NAV_GROUP_bIsGroupId(sWindow().u16CurrentGroupID)) return;
  if (!T_NAV_vRoomForWptOrGroup(FALSE)) {
    T_NAV_vSetNavUIError(No_Groups);
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  g.record.u8Status = WPT_STATUS_GROUP_HEADER;
  // The time of opening, not of saving, becomes the creation time: the footer shows it and the
  // save copies it from the record.
  g.record.u32DateTime = u32CreationTime();
  vMakeCreateFooter(g.record.u32DateTime);
  g.cVisibility = 1;
  vSetNewGroupCreated(TRUE);
  s_vBuild(g, Create_New_Group, Add_Items, NAV_ID_NONE, true);
  vOpenForm(&g.form);
}

void T_NAV_GROUP_vEditGroup(U32) {
  GROUP_FORM& g = s_EditGroup;
  const U16 u16Id = u16HighlightedId();
  std::memset(g.acName, 0, sizeof g.acName);
  std::memset(&g.record, 0, sizeof g.record);
  g.cVisibility = 1;
  const GROUP_HEADER* pStored = s_pStoredHeader(u16Id);
  if (pStored != nullptr) {
    g.record.u8Status = pStored->u8Status;
    g.record.bHide = pStored->bHide;
    // The form has no row for this bit. As long as it equals the stored one, saving changes the
    // group in place instead of copying it to the other region.
    g.record.bWpNotShared = pStored->bWpNotShared;
    char acWide[2 * sizeof pStored->sName + 2] = {};
    char acNarrow[sizeof pStored->sName + 1] = {};
    // The extra byte of acNarrow ends a name that fills the whole stored field.
    std::memcpy(acNarrow, pStored->sName, sizeof pStored->sName);
    if (s_bWide()) {
      // A stored 8-bit name is widened; a wide one is taken as it is.
      U_WSTRING_vAscii2Unicode(acWide, acNarrow, 2 * NAME_CELLS_WIDE, TRUE);
      if (acNarrow[0] == 0) std::memcpy(acWide, pStored->sName, sizeof pStored->sName);
      std::memcpy(g.acName, acWide, 2 * NAME_CELLS_WIDE);
    } else {
      std::memcpy(g.acName, acNarrow, NAME_CELLS);
    }
    g.cVisibility = pStored->bHide ? 0 : 1;
    vMakeCreateFooter(pStored->u32DateTime);
  }
  s_vBuild(g, Edit_group, Save, u16Id, pStored != nullptr);
  vOpenForm(&g.form);
}

BOOLEAN T_NAV_GROUP_bUpdateEditDataGroup(POPUP_EDIT_WINDOW* pForm) {
  if (pForm == nullptr || pForm->pData == nullptr) return FALSE;
  GROUP_HEADER* r = static_cast<GROUP_HEADER*>(pForm->pData);
  std::memset(r->sName, 0, sizeof r->sName);
  // Rows are found by position: 0 is the name and 1 the visibility, as s_vBuild lays them out. A
  // change of order there has to be followed here.
  const char* pcValue = pForm->pEditFields[0].value_string;
  if (s_bWide()) {
    std::memcpy(r->sName, pcValue, 2 * NAME_CELLS_WIDE);
  } else {
    std::memcpy(r->sName, pcValue, strnlen(pcValue, NAME_CELLS));
  }
  vTrimName(r->sName, sizeof r->sName);
  r->bHide = pForm->pEditFields[1].value_string[0] == 0 ? 1 : 0;
  return TRUE;
}

void T_NAV_GROUP_vSaveGroupHeader(void* pData, U16 u16Index) {
  if (pData == nullptr) return;
  const GROUP_HEADER* r = static_cast<const GROUP_HEADER*>(pData);
  // Without a name nothing is stored: a new group is dropped and an edited one keeps its old name
  // and visibility. Two bytes are tested for the empty name because a wide 'A' is 00 41 and also
  // starts with zero.
  if (s_bSingleBlank(r->sName) || (r->sName[0] == 0 && r->sName[1] == 0)) {
    vSetGroupEditUndoCount(0);
    vSetInputState(STATE_ITEM_LIST);
    T_NAV_GROUP_vRefreshDirectory();
    vSetNewGroupCreated(FALSE);
    return;
  }
  if (u16Index == NAV_ID_NONE) {
    vSetNewGroupCreated(FALSE);
    GROUP_HEADER h = {};
    h.u8Status = WPT_STATUS_GROUP_HEADER;
    h.bHide = r->bHide;
    h.bWpNotShared = r->bWpNotShared;
    h.u8Icon = r->u8Icon;
    h.u32DateTime = r->u32DateTime;
    h.u16ParentIndex = sWindow().u16CurrentGroupID;
    h.u16FirstBodyIndex = NAV_ID_NONE;
    std::memcpy(h.sName, r->sName, sizeof h.sName);
    const U16 u16Group = T_NAV_GROUP_DATA_nNewGroup(&h);
    // When the group cannot be stored, this leaves before anything is linked and the group-edit
    // mode is not entered.
    if (u16Group == NAV_ID_NONE) return;
    T_NAV_GROUP_DATA_bAddLink(sWindow().u16CurrentGroupID, u16Group);
    T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, u16Group);
    s_vEnterGroupEditMode(u16Group);
    return;
  }
  const GROUP_HEADER* pStored = s_pStoredHeader(u16Index);
  if (pStored == nullptr) return;
  // Starting from the stored header keeps what the form does not show, such as the icon, the
  // creation time and the links to parent and contents.
  GROUP_HEADER h = *pStored;
  std::memcpy(h.sName, r->sName, sizeof h.sName);
  h.bHide = r->bHide;
  U16 u16Group = u16Index;
  if (r->bWpNotShared == pStored->bWpNotShared) {
    T_NAV_GROUP_DATA_bModifyGroup(u16Index, &h);
  } else {
    // A group changes region by being re-created there under its parent, contents and all,
    // with the new name and visibility; the copy stands in for it from here on.
    const U16 u16Parent = pStored->u16ParentIndex;
    const bool bDefault = T_NAV_GROUP_DATA_nGetDefaultGroup() == u16Index;
    // The copy call gets only the id, the parent and the region, so the new name and visibility
    // have to be in the store before it runs.
    T_NAV_GROUP_DATA_bModifyGroup(u16Index, &h);
    const U16 u16Copy = T_NAV_GROUP_u16CopySelectedGroupContent(u16Index, u16Parent, r->bWpNotShared);
    // The old link goes only after the copy exists. If copying fails, the group stays where it
    // was, already renamed, and u16Group still names it.
    if (u16Copy != NAV_ID_NONE) {
      if (bDefault) T_NAV_GROUP_DATA_bSetDefaultGroup(u16Copy);
      T_NAV_GROUP_DATA_bRemoveLink(sWindow().u16CurrentGroupID, u16Index);
      u16Group = u16Copy;
    }
  }
  // Only a group or a route is entered again as the directory; when another view is current, this
  // step is left out.
  if (T_NAV_GROUP_bIsGroupId(sWindow().u16CurrentGroupID) || T_NAV_GROUP_bIsRouteId(sWindow().u16CurrentGroupID)) {
    T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, u16Group);
  }
  T_NAV_GROUP_vSwitchToBrowseMode();
  vSetCurrentEditGroupID(u16Group);
  vSetGroupEditUndoCount(0);
  vSetInputState(STATE_ITEM_LIST);
  T_NAV_vActivateUpdateHideStatus();
}
