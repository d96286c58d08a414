// Waypoint manager: the multi-selection (which is also the clipboard and the pending
// export), its start handlers and toggling, the default group, the add/remove edit modes,
// the export of a selection, and the helpers the operations on the group tree share.
// Navigation task, except the confirmation answers (message-box task), which take
// RES_NAV_DATA themselves.
#include <algorithm>
#include <cstring>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_waypoint.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_messagebox.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

// Keeps one list of chosen items and runs the operations that fill and consume it. A start handler
// empties the list and stores a completion function and a mode; T_NAV_GROUP_vSelectItem then adds
// or removes the highlighted item, and T_NAV_GROUP_vSetupMultipleSelectOptionsMenu calls the
// stored function. Entry i is spread over three parallel arrays (item, parent, grandparent), so
// the three must change together. Removing blanks an entry with NAV_ID_NONE, and a packing pass
// closes the gap later, so loops over the list must tolerate blanks. An export takes over the
// count and leaves the IDs where they are until they are fetched.
SELECTION_STATE s_sSel;

// Holds RES_NAV_DATA for the lifetime of a local object, so that each return path gives it back.
// It serves the functions that other tasks call.
class NavDataLock {
 public:
  NavDataLock() { L_MUTEX_LockWait(RES_NAV_DATA); }
  ~NavDataLock() { L_MUTEX_Unlock(RES_NAV_DATA); }
  // A copy would unlock the same mutex a second time when it is destroyed, hence no copying.
  NavDataLock(const NavDataLock&) = delete;
  NavDataLock& operator=(const NavDataLock&) = delete;
};

// The man-overboard icon keeps its icon when a selection's icon is set.
constexpr U8 MOB_ICON = 30;

// Length of the note "Only groups can be set as the default" kept while it is shown.
char s_acDefaultNote[64];

// The wait after the default-group refusal, so that the note shows before the click.
constexpr U32 REFUSAL_WAIT_US = 250000;

// Blanks the entry but leaves u16Count alone, so indexes stay valid for a loop in progress. Call
// T_NAV_GROUP_vPackList once the loop no longer needs them.
void s_vRemoveEntry(U16 i) {
  s_sSel.au16IDs[i] = NAV_ID_NONE;
  s_sSel.au16Parents[i] = NAV_ID_NONE;
  s_sSel.au16Grandparents[i] = NAV_ID_NONE;
}

// Adds at the end and returns false, with the list unchanged, once it holds NAV_GROUP_LIST_MAX
// entries. Blank entries count towards that limit until the list is packed.
bool s_bAppend(U16 u16Id, U16 u16Parent, U16 u16Grandparent) {
  if (s_sSel.u16Count >= NAV_GROUP_LIST_MAX) return false;
  s_sSel.au16IDs[s_sSel.u16Count] = u16Id;
  s_sSel.au16Parents[s_sSel.u16Count] = u16Parent;
  s_sSel.au16Grandparents[s_sSel.u16Count] = u16Grandparent;
  ++s_sSel.u16Count;
  return true;
}

// TRUE when the start or any of its ancestor groups is the group; stops at 0xFFFF, a group
// without a slot or a loop.
bool s_bWithin(U16 u16Start, U16 u16Group) {
  // One flag for each value of the low 14 bits of an ID; meeting a flag twice means the parent
  // links form a loop, which would otherwise never end.
  std::vector<bool> abMet(0x4000, false);
  U16 u16Id = u16Start;
  while (u16Id != NAV_ID_NONE) {
    // Compared before the header lookup, so a start equal to the group matches even when that
    // group has no live header.
    if (u16Id == u16Group) return true;
    const GROUP_HEADER* pHeader = pLiveGroupHeader(u16Id);
    if (pHeader == nullptr || abMet[u16Id & 0x3FFF]) return false;
    abMet[u16Id & 0x3FFF] = true;
    u16Id = pHeader->u16ParentIndex;
  }
  return false;
}

// The members of a group's chain, empty cells left out.
std::vector<U16> s_Members(U16 u16Group) {
  std::vector<U16> members;
  const GROUP_HEADER* pHeader = pLiveGroupHeader(u16Group);
  if (pHeader == nullptr) return members;
  u16WalkBodyChain(pHeader->u16FirstBodyIndex, [&](U16, const GROUP_BODY& body) {
    for (U16 u16Item : body.u16Item) {
      if (u16Item != NAV_ID_NONE) members.push_back(u16Item);
    }
    return true;
  });
  return members;
}


}  // namespace

// ---- Helpers shared by the operations -----------------------------------------------------

// Starts a selection: bar text, "Select items to" + " " + the action word, the completion
// and the pending action.
void nav_group::vStartSelection(const char* const* ppBar, const char* const* ppAction, MULTI_SELECT_DONE_FUNCTION pfnDone,
                       GROUP_MGR_MULTI_SELECT_MODE eMode, bool bRebuild) {
  // Comes first because it empties the list: whatever was selected before is gone by the time the
  // new completion function is set.
  T_NAV_GROUP_vSelectMultipleItemsStatus();
  vSetWindowMessage(TEXT_LOW_BAR, ppBar);
  char acInstruction[sizeof sWindow().strInstructionText] = {};
  vAppendText(acInstruction, sizeof acInstruction, pcText(Select_items_to));
  vAppendAscii(acInstruction, sizeof acInstruction, " ");
  vAppendText(acInstruction, sizeof acInstruction, pcText(ppAction));
  vSetWindowText(TEXT_INSTRUCTION, acInstruction, sizeof acInstruction);
  vSetMultiSelectDone(pfnDone);
  vSetMultiSelectMode(eMode);
  if (bRebuild) T_NAV_vActivateUpdateHideStatus();
}

namespace nav_group {

// Gives up RES_NAV_DATA while the busy display starts, then takes it back only if the unlock
// returned 0 or -23. Other tasks can change the navigation data in between, so fetch waypoint or
// group pointers after this call, not before.
void vStartBusyNotice(void) {
  const ERC erc = L_MUTEX_Unlock(RES_NAV_DATA);
  T_NAV_vStartBusy();
  if (erc == 0 || erc == -23) L_MUTEX_LockWait(RES_NAV_DATA);
}

void vStopBusyNotice(void) { T_NAV_vStopBusy(); }

// pcBar must have room for 64 bytes, as all of them are cleared. The copy limit of 62 leaves two
// zero bytes for the end of a wide string.
void vSetBarMessage(char* pcBar, const char* const* ppMessage) {
  std::memset(pcBar, 0, 64);
  U_WSTRING_vw_strncpy(pcBar, pcText(ppMessage), 62, U_WSTRING_bIsUnicodeLanguage());
}

// Appends as much as fits and drops the rest silently. pcOut must already hold a terminated
// string, since its length decides where the new text starts.
void vAppendText(char* pcOut, size_t nOutBytes, const char* pcText) {
  const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
  const U32 u32Used = U_WSTRING_u32w_strlen(pcOut, bWide);
  // Four bytes are held back for the terminator. With a 64-byte buffer and 20 bytes used the limit
  // passed on is 40; from 60 used bytes on nothing is added, which also keeps the unsigned
  // subtraction below from wrapping.
  if (u32Used + 4 >= nOutBytes) return;
  U_WSTRING_vw_strncat(pcOut, pcText, static_cast<U32>(nOutBytes - u32Used - 4), bWide);
}

// Converts plain ASCII to the encoding of the current language before appending, so that
// separators match the translated text around them. The conversion gets no buffer size, so pass
// short strings only; the callers here pass one or two characters.
void vAppendAscii(char* pcOut, size_t nOutBytes, const char* pcAscii) {
  char acPiece[64] = {};
  U_WSTRING_vAscii2Unicode(acPiece, pcAscii, 0, U_WSTRING_bIsUnicodeLanguage());
  vAppendText(pcOut, nOutBytes, acPiece);
}

void vRelist(void) { T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, NAV_ID_NONE); }

// Returns nullptr for an ID of another kind, an empty slot or a status other than waypoint or
// man-overboard. The pointer leads to stored data: callers copy the record, change the copy and
// save that.
const WAYPOINT* pLiveWaypoint(U16 u16Id) {
  if (!T_NAV_GROUP_bIsWaypointId(u16Id)) return nullptr;
  const WAYPOINT* p = T_NAV_pGetWaypoint(u16Id);
  return p != nullptr && (p->u8Status == WPT_STATUS_WAYPOINT || p->u8Status == WPT_STATUS_MOB) ? p : nullptr;
}

const GROUP_HEADER* pLiveGroupHeader(U16 u16Id) {
  if (!T_NAV_GROUP_bIsGroupId(u16Id)) return nullptr;
  const GROUP_SLOT* p = T_NAV_pGetGroupSlot(u16Id);
  return p != nullptr && p->header.u8Status == WPT_STATUS_GROUP_HEADER ? &p->header : nullptr;
}

const ROUTE* pLiveRoute(U16 u16Id) {
  if (!T_NAV_GROUP_bIsRouteId(u16Id)) return nullptr;
  // The route lookup takes the ID with bits 0x8000, 0x4000 and 0x0800 cleared.
  const ROUTE* p = T_NAV_pGetRoute(u16Id & 0x37FF);
  // A route without points is still live if it has a date; it is treated as unused only when both
  // are zero.
  return p != nullptr && (p->nCount != 0 || p->u32DateTime != 0) ? p : nullptr;
}

// An ID that is neither a live group nor a live route counts as shared.
BOOLEAN bDirectoryNotShared(U16 u16Directory) {
  if (const GROUP_HEADER* pHeader = pLiveGroupHeader(u16Directory)) return pHeader->bWpNotShared;
  if (const ROUTE* pRoute = pLiveRoute(u16Directory)) return pRoute->bRtNotShared;
  return FALSE;
}

// Returns the ID of a waypoint equal to the source in the wanted region, adding one only if the
// search finds none. *pbAdded, if given, becomes true only for a new waypoint, so a caller can
// tell its own addition from one that was there already. NAV_ID_NONE means that adding failed.
U16 u16RegionCopyOfWaypoint(const WAYPOINT& source, BOOLEAN bNotShared, bool* pbAdded) {
  // Starts from zero and takes over the fields named below, so that nothing else in the source
  // record reaches the search or the new waypoint.
  WAYPOINT copy = {};
  copy.u8Status = source.u8Status == WPT_STATUS_MOB ? WPT_STATUS_MOB : WPT_STATUS_WAYPOINT;
  copy.bHide = source.bHide;
  copy.bWpNotShared = bNotShared ? 1 : 0;
  copy.u8Icon = source.u8Icon;
  copy.u16Depth = source.u16Depth;
  copy.u32DateTime = source.u32DateTime;
  copy.pt = source.pt;
  std::memcpy(copy.sName, source.sName, sizeof copy.sName);
  if (pbAdded != nullptr) *pbAdded = false;
  const U16 u16Found = T_NAV_GROUP_u16FindWaypoint(&copy);
  if (u16Found != NAV_ID_NONE) return u16Found;
  const U16 u16New = T_NAV_nAddWaypoint(&copy, FALSE);
  if (u16New != NAV_ID_NONE && pbAdded != nullptr) *pbAdded = true;
  return u16New;
}

}  // namespace nav_group

// ---- Starting a selection ------------------------------------------------------------------

void T_NAV_GROUP_vSelectMultipleItemsStatus(void) {
  // Resetting the count is enough to empty the list. The cut flag and the count of a pending
  // export are not touched.
  s_sSel.u16Count = 0;
  vSetHighlightIndex(0);
  vSetMode(MODE_MULTI_SELECT);
  vSetInputState(STATE_ITEM_LIST);
}

void T_NAV_GROUP_vSelectMultipleAndDelete(U32) {
  vStartSelection(Done_Bar, Delete_Item, T_NAV_GROUP_vDeleteSelectedConfirm, GROUP_MULTI_SELECT_DELETE, true);
}

void T_NAV_GROUP_vSelectMultipleAndExport(U32) {
  vStartSelection(Export_Selected, Menu_Export, T_NAV_GROUP_vExportSelectedItems, GROUP_MULTI_SELECT_EXPORT,
                    false);
}

// The completion function only copies; the paste follows it in
// T_NAV_GROUP_vSetupMultipleSelectOptionsMenu, which recognises this mode and the move mode.
void T_NAV_GROUP_vSelectMultipleAndDuplicate(U32) {
  vStartSelection(Paste_here, Menu_Duplicate, T_NAV_GROUP_vCopySelectedItems, GROUP_MULTI_SELECT_DUPLICATE,
                    true);
}

void T_NAV_GROUP_vSelectMultipleAndMove(U32) {
  vStartSelection(Paste_here, Menu_Move, T_NAV_GROUP_vCutSelectedItems, GROUP_MULTI_SELECT_MOVE, true);
}

void T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon(U32) {
  vStartSelection(Select_Icon_Bar, Set_Waypoint_Icon, T_NAV_GROUP_vSetWaypointIconForSelectedItems,
                    GROUP_MULTI_SELECT_SETWAYPOINTICON, false);
}

void T_NAV_GROUP_vSelectAllAndDeleteShared(U32) {}

// ---- Toggling and packing --------------------------------------------------------------------

void T_NAV_GROUP_vPackList(void) {
  U16 u16Kept = 0;
  for (U16 i = 0; i < s_sSel.u16Count; ++i) {
    if (s_sSel.au16IDs[i] == NAV_ID_NONE) continue;
    s_sSel.au16IDs[u16Kept] = s_sSel.au16IDs[i];
    s_sSel.au16Parents[u16Kept] = s_sSel.au16Parents[i];
    s_sSel.au16Grandparents[u16Kept] = s_sSel.au16Grandparents[i];
    ++u16Kept;
  }
  s_sSel.u16Count = u16Kept;
}

// Tells whether an item counts as selected, either by its own entry or because a container around
// it is selected. The last test uses the window's parent group, so the answer holds for the
// directory on display.
BOOLEAN T_NAV_GROUP_bItemSelected(U16 u16Directory, U16 u16Item) {
  for (U16 i = 0; i < s_sSel.u16Count; ++i) {
    const U16 g = s_sSel.au16IDs[i];
    if (g == NAV_ID_NONE) continue;
    if (g == u16Directory) return TRUE;
    // The parent must match too: the same waypoint can lie in several groups and be selected in
    // just one of them.
    if (g == u16Item && s_sSel.au16Parents[i] == u16Directory) return TRUE;
    // Climbs from the parent group because the directory itself was compared above. This finds a
    // selected group any number of levels higher.
    if (T_NAV_GROUP_bIsGroupId(g) && s_bWithin(sWindow().u16ParentGroupID, g)) return TRUE;
  }
  return FALSE;
}

// Toggles the highlighted item in one of three ways. An entry with the same ID and directory is
// removed. An item covered by a selected container is taken out by splitting that container into
// its other contents. Otherwise the item is added, after dropping entries that lie inside it, so
// that nothing is selected both directly and through a container.
void T_NAV_GROUP_vSelectItem(U32) {
  U16 c = u16HighlightedId();
  if (c == NAV_ID_NONE) return;
  const U16 cur = sWindow().u16CurrentGroupID;
  const U16 par = sWindow().u16ParentGroupID;
  const bool bContainer = T_NAV_GROUP_bIsGroupId(c) || T_NAV_GROUP_bIsRouteId(c);
  bool bRemoved = false;
  for (U16 i = 0; i < s_sSel.u16Count; ++i) {
    const U16 g = s_sSel.au16IDs[i];
    const U16 p = s_sSel.au16Parents[i];
    const U16 gp = s_sSel.au16Grandparents[i];
    if (g == NAV_ID_NONE) continue;
    // Deselecting the entry itself.
    if (g == c && p == cur) {
      s_vRemoveEntry(i);
      T_NAV_GROUP_vPackList();
      return;
    }
    const bool bGContainer = T_NAV_GROUP_bIsGroupId(g) || T_NAV_GROUP_bIsRouteId(g);
    if (bGContainer && (g != c || bContainer)) {
      bool bInside = false;
      // Parent links are followed through group headers, which a route lacks, so from inside a
      // route the climb has to start at the group that holds it.
      if (T_NAV_GROUP_bIsRouteId(cur)) {
        bInside = cur == g || s_bWithin(par, g);
      } else {
        bInside = s_bWithin(cur, g);
      }
      if (bInside) {
        // Deselecting an item inside the selected g: g is replaced by everything in it but
        // the item, level by level from the item up to g.
        U16 u16Item = c;
        U16 u16Dir = cur;
        // Example: group A holds route R with points 1, 2, 3 and waypoint W, and A is selected.
        // Deselecting 2 inside R appends 1 and 3 with parent R, then W with parent A, and finally
        // removes A.
        if (T_NAV_GROUP_bIsRouteId(cur)) {
          if (const ROUTE* pRoute = pLiveRoute(cur)) {
            for (U32 k = 0; k < pRoute->nCount && k < NAV_MAX_ROUTE_POINTS; ++k) {
              // Compares IDs, not positions, so a point that occurs twice in the route is left out
              // at both places.
              if (pRoute->anWaypoint[k] != c) s_bAppend(pRoute->anWaypoint[k], cur, par);
            }
          }
          u16Item = cur;
          u16Dir = par;
        }
        // If the route itself was the selected entry, its points are all that is needed; going on
        // would select its neighbours as well.
        if (u16Item != g) {
          std::vector<bool> abMet(0x4000, false);
          // Each pass appends the members of one group except the branch just left, then moves up.
          // It ends after g, or early at a group without a live header or at a loop.
          while (T_NAV_GROUP_bIsGroupId(u16Dir) && !abMet[u16Dir & 0x3FFF]) {
            abMet[u16Dir & 0x3FFF] = true;
            const GROUP_HEADER* pHeader = pLiveGroupHeader(u16Dir);
            if (pHeader == nullptr) break;
            const U16 u16Up = pHeader->u16ParentIndex;
            for (U16 u16Member : s_Members(u16Dir)) {
              if (u16Member != u16Item) s_bAppend(u16Member, u16Dir, u16Up);
            }
            if (u16Dir == g) break;
            u16Item = u16Dir;
            u16Dir = u16Up;
          }
        }
        // The entry for g goes last, when its replacements are in the list; returning at once
        // keeps the loop from running over them.
        s_vRemoveEntry(i);
        T_NAV_GROUP_vPackList();
        return;
      }
    }
    if (T_NAV_GROUP_bIsGroupId(c)) {
      // When the entry's parent is a route, its grandparent is the group to climb from. For a
      // point in route R in group B, the start is B.
      const U16 u16Start = T_NAV_GROUP_bIsGroupId(p) ? p : gp;
      if (s_bWithin(u16Start, c)) {
        s_vRemoveEntry(i);
        bRemoved = true;
      }
    } else if (T_NAV_GROUP_bIsRouteId(c) && p == c) {
      s_vRemoveEntry(i);
      bRemoved = true;
    }
  }
  if (s_sSel.u16Count >= NAV_GROUP_LIST_MAX) {
    // Blanked entries still fill the list, so packing may free the room needed. If nothing was
    // removed, a full list refuses the new item.
    if (bRemoved) T_NAV_GROUP_vPackList();
    if (s_sSel.u16Count >= NAV_GROUP_LIST_MAX) return;
    s_bAppend(c, cur, par);
    return;
  }
  s_bAppend(c, cur, par);
  if (bRemoved) T_NAV_GROUP_vPackList();
}

// ---- Completing a selection ----------------------------------------------------------------

void T_NAV_GROUP_vSetupMultipleSelectOptionsMenu(void) {
  // The function and the paste decision are read before the call, because the completion function
  // may itself change the window's function and mode.
  MULTI_SELECT_DONE_FUNCTION pfnDone = sWindow().pfnMultiSelectDone;
  if (pfnDone == nullptr) return;
  // With nothing selected there is no icon to set, so the chooser is not opened.
  if (sWindow().eMultiSelectMode == GROUP_MULTI_SELECT_SETWAYPOINTICON && s_sSel.u16Count == 0) {
    T_NAV_GROUP_vReturnToBrowseState();
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  } else {
    const bool bPaste = sWindow().eMultiSelectMode == GROUP_MULTI_SELECT_DUPLICATE ||
                        sWindow().eMultiSelectMode == GROUP_MULTI_SELECT_MOVE;
    pfnDone(0);
    // Must follow pfnDone, which has just put the selection on the clipboard as a copy or a cut.
    if (bPaste) T_NAV_GROUP_vPasteSelectedItems();
  }
  // The action's cancel path (an answer that comes later) puts both back.
  if (sWindow().pfnMultiSelectDone == pfnDone) {
    vSetMultiSelectMode(GROUP_MULTI_SELECT_INVALID);
    vSetMultiSelectDone(nullptr);
  }
}

// ---- Set waypoint icon of a selection -------------------------------------------------------

namespace {

// The "New Waypoint Icon" chooser: category, icon and Save; the record is the chosen icon.
struct WAYPOINT_ICON_FORM {
  POPUP_EDIT_WINDOW form;
  EDIT_FIELD fields[4];
  U8 u8Icon;
  char cCategory;
  char cIcon;
};
// Static, because the open form keeps pointers to these rows and to the icon after the function
// that fills them has returned.
WAYPOINT_ICON_FORM s_WaypointIconForm = {};

// The "Set Icon" form: an icon number and Set; the record is the icon itself.
struct SET_ICON_FORM {
  POPUP_EDIT_WINDOW form;
  EDIT_FIELD fields[3];
  char cIcon;
};
SET_ICON_FORM s_SetIconForm = {};

EDIT_FIELD s_ButtonRow(LANGUAGE_MESSAGE name) {
  EDIT_FIELD f = {};
  f.name = name;
  f.type = EDIT_TYPE_SAVE;
  return f;
}

}  // namespace

void T_NAV_GROUP_vSetWaypointIconForSelectedItems(U32) {
  WAYPOINT_ICON_FORM& w = s_WaypointIconForm;
  w.cCategory = 0;
  w.cIcon = 0;
  w.u8Icon = 0;
  vIconChooserRows(w.fields, &w.cCategory, &w.cIcon);
  w.fields[2] = s_ButtonRow(Save);
  // The rows are handed over without a count, so this empty row marks their end.
  w.fields[3] = {};
  POPUP_EDIT_WINDOW& f = w.form;
  f = {};
  vResetFormCursors(w.fields);
  f.pEditFields = w.fields;
  f.parent.strTitle = New_Waypoint_Icon;
  vCentreWindow(&f.parent, 410, 202);
  f.parent.pKeyHandleFunc = T_NAV_GROUP_bEditWindowHandleKeys;
  f.pUpdateDataFunc = T_NAV_GROUP_vUpdateEditWaypointIcon;
  f.pSaveFunc = T_NAV_GROUP_vSaveWaypointIconForMultiSelect;
  f.pCancelFunc = T_NAV_GROUP_vCancelWaypointIconForMultiSelect;
  f.pData = &w.u8Icon;
  f.u32Index = NAV_ID_NONE;
  vOpenForm(&f);
}

// Writes the chosen icon to the selected waypoints themselves. Groups and routes in the list are
// passed over, along with what they contain. A null record saves nothing but still leaves the
// selection.
void T_NAV_GROUP_vSaveWaypointIconForMultiSelect(void* pRecord, U16) {
  if (pRecord != nullptr) {
    const U8 u8Icon = *static_cast<const U8*>(pRecord);
    for (U16 i = 0; i < s_sSel.u16Count; ++i) {
      const WAYPOINT* p = pLiveWaypoint(s_sSel.au16IDs[i]);
      if (p == nullptr || p->u8Icon == MOB_ICON) continue;
      WAYPOINT copy = *p;
      copy.u8Icon = u8Icon;
      T_NAV_vSaveWaypoint(s_sSel.au16IDs[i], &copy, FALSE, FALSE);
    }
  }
  T_NAV_GROUP_vReturnToBrowseState();
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

// Puts back the function and mode that were cleared when the chooser opened. The list is
// untouched, so the user can go on selecting and complete it again.
void T_NAV_GROUP_vCancelWaypointIconForMultiSelect(U16) {
  vSetMultiSelectDone(T_NAV_GROUP_vSetWaypointIconForSelectedItems);
  vSetMultiSelectMode(GROUP_MULTI_SELECT_SETWAYPOINTICON);
}

// ---- Set icon of selected waypoints and groups ------------------------------------------------

void T_NAV_GROUP_vSetIconOfSelectedItems(U32) {
  log_me("[%d]%s: in here\n", __LINE__, __func__);
  SET_ICON_FORM& w = s_SetIconForm;
  w.cIcon = 0;
  w.fields[0] = {};
  w.fields[0].name = Icon_Label;
  w.fields[0].type = EDIT_TYPE_ICON;
  w.fields[0].string_len = 1;
  w.fields[0].candidate_mask = "I";
  w.fields[0].value_string = &w.cIcon;
  w.fields[1] = s_ButtonRow(Set_Button);
  w.fields[2] = {};
  POPUP_EDIT_WINDOW& f = w.form;
  f = {};
  vResetFormCursors(w.fields);
  f.pEditFields = w.fields;
  f.parent.strTitle = Set_Icon;
  vCentreWindow(&f.parent, 410, 148);
  f.parent.pKeyHandleFunc = T_NAV_GROUP_bEditWindowHandleKeys;
  f.pSaveFunc = T_NAV_GROUP_vDoSetIconOfSelectedItems;
  f.pData = &w.cIcon;
  f.u32Index = NAV_ID_NONE;
  vOpenForm(&f);
}

// Unlike the waypoint chooser's save, this also sets the icon of selected groups, though not of
// their members. Routes match neither branch and stay as they are.
void T_NAV_GROUP_vDoSetIconOfSelectedItems(void* pRecord, U16) {
  if (pRecord != nullptr) {
    const U8 u8Icon = *static_cast<const U8*>(pRecord);
    // Stands before the loop because it releases the data lock for a while; the pointers below are
    // fetched after the lock is back.
    vStartBusyNotice();
    for (U16 i = 0; i < s_sSel.u16Count; ++i) {
      const U16 u16Id = s_sSel.au16IDs[i];
      if (u16Id == NAV_ID_NONE || s_sSel.au16Parents[i] == NAV_ID_NONE) continue;
      if (const WAYPOINT* p = pLiveWaypoint(u16Id)) {
        if (p->u8Icon == MOB_ICON) continue;
        WAYPOINT copy = *p;
        copy.u8Icon = u8Icon;
        T_NAV_vSaveWaypoint(u16Id, &copy, FALSE, FALSE);
      } else if (const GROUP_HEADER* pHeader = pLiveGroupHeader(u16Id)) {
        GROUP_HEADER header = *pHeader;
        header.u8Icon = u8Icon;
        T_NAV_GROUP_DATA_bModifyGroup(u16Id, &header);
      }
    }
    vStopBusyNotice();
  }
  T_NAV_GROUP_vReturnToBrowseState();
}

// ---- Default group ---------------------------------------------------------------------------

void T_NAV_GROUP_vSetAsDefaultGroup(U32) {
  if (T_NAV_GROUP_bIsGroupId(sWindow().u16CurrentGroupID)) {
    T_NAV_GROUP_DATA_bSetDefaultGroup(sWindow().u16CurrentGroupID);
    T_NAV_GROUP_vSwitchToBrowseMode();
  } else if (T_NAV_GROUP_bIsRouteId(sWindow().u16CurrentGroupID)) {
    std::memset(s_acDefaultNote, 0, sizeof s_acDefaultNote);
    U_WSTRING_vw_strncpy(s_acDefaultNote, pcText(Only_groups_default), sizeof s_acDefaultNote - 2,
                         U_WSTRING_bIsUnicodeLanguage());
    T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(s_acDefaultNote, 2);
    T_NAV_vSleep(REFUSAL_WAIT_US);
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  }
}

// Checks that the default group still hangs below the root group by climbing its parent links, and
// falls back to the root if not. If a group in between has lost its live header, the climb stops
// there, its ID differs from the root and the default is reset.
void T_NAV_GROUP_vUpdateDefaultGroup(void) {
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  U16 g = T_NAV_GROUP_DATA_nGetDefaultGroup();
  std::vector<bool> abMet(0x4000, false);
  while (const GROUP_HEADER* pHeader = pLiveGroupHeader(g)) {
    if (pHeader->u16ParentIndex == NAV_ID_NONE || abMet[g & 0x3FFF]) break;
    abMet[g & 0x3FFF] = true;
    g = pHeader->u16ParentIndex;
  }
  // The header test matters as well: an ID equal to the root proves nothing if the root has no
  // live header.
  if (g == u16Root && pLiveGroupHeader(g) != nullptr) return;
  T_NAV_vSetNavUINoteWithTimeout(Default_group_reset, nullptr, 2, FALSE);
  T_NAV_GROUP_DATA_bSetDefaultGroup(u16Root);
  // Stores the value read back rather than u16Root, so the database matches what the group data
  // really holds.
  H_DATABASE_bUpdateValueU32(FCID_SNDG, T_NAV_GROUP_DATA_nGetDefaultGroup(), 2);
  T_NAV_GROUP_vGenerateGroupPath(u16Root);
  T_NAV_GROUP_vRefreshData();
}

// ---- Add/Remove modes ------------------------------------------------------------------------

namespace {

// "Save" + " " + name on the options bar; "<title>: name, then select Save" as instruction.
void s_vEditTexts(const char* const* ppTitle, const char* pcName) {
  char acLowBar[sizeof sWindow().strLowSelectionBarText] = {};
  vAppendText(acLowBar, sizeof acLowBar, pcText(Save));
  vAppendAscii(acLowBar, sizeof acLowBar, " ");
  vAppendText(acLowBar, sizeof acLowBar, pcName);
  vSetWindowText(TEXT_LOW_BAR, acLowBar, sizeof acLowBar);
  char acInstruction[sizeof sWindow().strInstructionText] = {};
  vAppendText(acInstruction, sizeof acInstruction, pcText(ppTitle));
  vAppendAscii(acInstruction, sizeof acInstruction, ": ");
  vAppendText(acInstruction, sizeof acInstruction, pcName);
  vAppendAscii(acInstruction, sizeof acInstruction, ", ");
  vAppendText(acInstruction, sizeof acInstruction, pcText(Then_Select));
  vAppendAscii(acInstruction, sizeof acInstruction, " ");
  vAppendText(acInstruction, sizeof acInstruction, pcText(Save));
  vSetWindowText(TEXT_INSTRUCTION, acInstruction, sizeof acInstruction);
}

}  // namespace

void T_NAV_GROUP_vAddRemoveGroup(U32) {
  const U16 u16Group = u16HighlightedId();
  if (pLiveGroupHeader(u16Group) == nullptr) return;
  s_vEditTexts(Edit_Group_Title, sItemName(u16Group).ac);
  vSetCurrentEditGroupID(u16Group);
  // Undo steps belong to one group, so a new edit starts with none.
  vSetGroupEditUndoCount(0);
  vSetMode(MODE_EDIT_GROUP);
}

void T_NAV_GROUP_vAddRemoveRoute(U32) {
  const U16 u16Route = u16HighlightedId();
  if (!T_NAV_GROUP_bIsRouteId(u16Route)) return;
  // A route being navigated is not opened for editing; the user gets a note and the bad-key sound
  // instead.
  if (T_NAV_bIsRouteActive(u16Route & 0x37FF)) {
    T_NAV_vSetNavUINote(Edit_Canceled_By_Nav, nullptr, FALSE);
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  // Looks the route up directly instead of through pLiveRoute, so a route with neither points nor
  // date can be edited too.
  const ROUTE* pRoute = T_NAV_pGetRoute(u16Route & 0x37FF);
  if (pRoute == nullptr) return;
  s_vEditTexts(Edit_Route_Title, sItemName(u16Route).ac);
  vSetCurrentEditGroupID(u16Route);
  vSetMode(MODE_EDIT_ROUTE);
  // The backup is taken on entry, before any point can be added or removed. The index backup keeps
  // the full ID, not the masked number used for the lookup.
  vSetRouteBackupForEdit(*pRoute);
  vSetRouteIndexBackupForEdit(u16Route);
}

// ---- Export of a selection -------------------------------------------------------------------

namespace {
void s_vExportNo(void) { T_NAV_GROUP_vCancelExportSelectedItems(); }
void s_vExportYes(void) { T_NAV_GROUP_vDoExportSelectedItems(); }
}  // namespace

// Asks for confirmation and returns at once; the list has to stay as it is until one of the two
// answers arrives.
void T_NAV_GROUP_vExportSelectedItems(U32) {
  T_MESSAGEBOX_vSetupConfMessageWithTitle(pcText(Export_selection_confirm), s_vExportNo, s_vExportYes, TRUE, 0);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

// By the time the answer comes, the completion function and mode have been cleared. Restoring them
// returns the user to the same selection.
void T_NAV_GROUP_vCancelExportSelectedItems(void) {
  NavDataLock lock;
  vSetMultiSelectDone(T_NAV_GROUP_vExportSelectedItems);
  vSetMultiSelectMode(GROUP_MULTI_SELECT_EXPORT);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

void T_NAV_GROUP_vDoExportSelectedItems(void) {
  NavDataLock lock;
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  T_NAV_GROUP_vSwitchToBrowseMode();
  // Hands the list over to the pending export: the count moves here and the IDs stay in au16IDs.
  // This relies on the switch to browse mode above leaving u16Count alone, and on the IDs being
  // fetched before a later selection writes over them.
  s_sSel.u16ForExportCount = s_sSel.u16Count;
  s_sSel.u16Count = 0;
  vSetHighlightIndex(0);
  vSetInputState(STATE_ITEM_LIST);
  vRelist();
}

// Fills the caller's record with the pending IDs and marks them as delivered, so a second call
// yields a count of 0. A null record returns early and leaves the export pending.
SELECT_EXPORT_DATA* T_NAV_GROUP_vExportSelectedDataItems(SELECT_EXPORT_DATA* pExport) {
  if (pExport == nullptr) return pExport;
  NavDataLock lock;
  // A selection holds up to 3100 entries, the record 3000: the rest is cut.
  const U16 u16Count = std::min<U16>(s_sSel.u16ForExportCount, SELECT_EXPORT_MAX);
  for (U16 i = 0; i < u16Count; ++i) pExport->SelectedExportIDs[i] = s_sSel.au16IDs[i];
  pExport->SelectedExportCount = u16Count;
  s_sSel.u16ForExportCount = 0;
  return pExport;
}

void T_NAV_GROUP_vSelectAllAndExport(U32) {}

// ---- Selection state ----------------------------------------------------------------------

const SELECTION_STATE& nav_group::sSelection(void) { return s_sSel; }

// Clears everything, including the cut flag and a pending export, whereas vClearSelection drops
// just the current entries and lets a pending export live on.
void nav_group::vResetSelection(void) { s_sSel = SELECTION_STATE{}; }

void nav_group::vClearSelection(void) { s_sSel.u16Count = 0; }

void nav_group::vSelectOnly(U16 u16Id, U16 u16Parent) {
  s_sSel.au16IDs[0] = u16Id;
  s_sSel.au16Parents[0] = u16Parent;
  s_sSel.u16Count = 1;
}

void nav_group::vSetCutSelection(BOOLEAN bCut) { s_sSel.bCut = bCut; }

// A false result means the list is full and the item was not added; the caller has to deal with
// it.
bool nav_group::bAppendSelection(U16 u16Id, U16 u16Parent, U16 u16Grandparent) {
  return s_bAppend(u16Id, u16Parent, u16Grandparent);
}
