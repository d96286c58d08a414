// Waypoint manager track forms: Edit Track (name, visibility, line style and colour of a
// saved track of this unit) and Save as Track (a copy of the whole track under a new name,
// with the same appearance, linked into the group being browsed). Opening on the navigation
// task; taking the rows and saving under RES_NAV_DATA (taken by the form engine).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "nav/nav_records.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_track.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

// Nineteen narrow characters leave one byte of the 20-byte name for the terminator; nine two-byte
// units take 18 bytes and leave two.
constexpr U16 NAME_CELLS = 19;
constexpr U16 NAME_CELLS_WIDE = 9;
constexpr S16 LABEL_PERCENT = 21;

const void* const s_apVisibility[2] = {Hidden, Visible};

bool s_bWide(void) { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

// Kept in static storage because the opened form goes on using pointers into it: the rows point at
// the name and the one-byte values, the window at the rows, the footer list and the record. A
// local object would be gone once the opening function returned.
struct EDIT_TRACK_FORM {
  POPUP_EDIT_WINDOW form;
  EDIT_FIELD fields[6];
  TRACK_INFO record;
  char acName[2 * sizeof(TRACK_HEADER::sName) + 2];
  char cVisibility;
  char cStyle;
  char cColor;
  char acPoints[64];
  char* apFooter[3];
};
EDIT_TRACK_FORM s_EditTrack = {};

struct SAVE_AS_TRACK_FORM {
  POPUP_EDIT_WINDOW form;
  EDIT_FIELD fields[3];
  TRACK_HEADER record;
  char acName[2 * sizeof(TRACK_HEADER::sName) + 2];
};
SAVE_AS_TRACK_FORM s_SaveAsTrack = {};

// Null means that there is no track to work on: the id is not one of this unit's tracks, or its
// slot has no points. The slot is the low six bits of the id, so an id ending in binary 000101
// names slot 5.
const TRACK_HEADER* s_pStoredHeader(U16 u16Id) {
  if (!T_NAV_GROUP_bIsOwnTrackId(u16Id)) return nullptr;
  const TRACK_HEADER* p = T_NAV_pGetTrackHeader(u16Id & 0x3F);
  return p != nullptr && p->u16Count != 0 ? p : nullptr;
}

// Checks the kind of id but not the slot's content; a caller that needs points in the slot has to
// ask s_pStoredHeader as well.
U16 s_u16Index(U16 u16Id) { return T_NAV_GROUP_bIsOwnTrackId(u16Id) ? static_cast<U16>(u16Id & 0x3F) : NAV_ID_NONE; }

void s_vNameRow(EDIT_FIELD& f, char* pcValue) {
  f = {};
  f.name = Name;
  f.value_string = pcValue;
  f.type = s_bWide() ? EDIT_TYPE_CHAR_U : EDIT_TYPE_CHAR;
  f.candidate_mask = s_bWide() ? "UUUUUUUUU" : "CCCCCCCCCCCCCCCCCCC";
  f.string_len = s_bWide() ? NAME_CELLS_WIDE : NAME_CELLS;
  f.left_part_percent = LABEL_PERCENT;
}

// The stored name into a form's name buffer (widened in a wide language).
void s_vLoadName(char* pcDest, size_t nBytes, const TRACK_HEADER* p) {
  std::memset(pcDest, 0, nBytes);
  if (s_bWide()) {
    // One byte longer than the stored field and zeroed, so that a name filling the whole field
    // still ends before it is widened.
    char acNarrow[sizeof p->sName + 1] = {};
    std::memcpy(acNarrow, p->sName, sizeof p->sName);
    if (acNarrow[0] != 0) {
      U_WSTRING_vAscii2Unicode(pcDest, acNarrow, 2 * NAME_CELLS_WIDE, TRUE);
    } else {
      std::memcpy(pcDest, p->sName, 2 * NAME_CELLS_WIDE);
    }
  } else {
    std::memcpy(pcDest, p->sName, strnlen(p->sName, NAME_CELLS));
  }
}

// The name row into a 20-byte name, trailing blanks removed but never the first character.
void s_vTakeName(char* pcDest, size_t nBytes, const char* pcRow) {
  vTakeRowName(pcDest, nBytes, pcRow, NAME_CELLS, NAME_CELLS_WIDE);
}

bool s_bSameName(const char* pcA, const char* pcB) {
  // Two spare zero bytes end a name that fills its field, whether the comparison looks for a
  // one-byte or a two-byte terminator.
  char acA[sizeof(TRACK_HEADER::sName) + 2] = {};
  char acB[sizeof(TRACK_HEADER::sName) + 2] = {};
  std::memcpy(acA, pcA, sizeof(TRACK_HEADER::sName));
  std::memcpy(acB, pcB, sizeof(TRACK_HEADER::sName));
  return U_WSTRING_s32w_strncmp(acA, acB, 0) == 0;
}

}  // namespace

// Builds the form from the highlighted track and hands it over with two callbacks:
// T_NAV_GROUP_bUpdateEditDataTrack moves the rows into the record, T_NAV_GROUP_vSaveTrack writes
// the record to the store. An id without a stored track still opens the form, with an empty name,
// visible, style 0 and colour 0.
void T_NAV_GROUP_vEditTrack(U32) {
  EDIT_TRACK_FORM& g = s_EditTrack;
  const U16 u16Id = u16HighlightedId();
  std::memset(g.acName, 0, sizeof g.acName);
  std::memset(&g.record, 0, sizeof g.record);
  std::memset(g.acPoints, 0, sizeof g.acPoints);
  g.cVisibility = 1;
  g.cStyle = 0;
  g.cColor = 0;
  const TRACK_HEADER* p = s_pStoredHeader(u16Id);
  if (p != nullptr) {
    s_vLoadName(g.acName, sizeof g.acName, p);
    g.record.trackHeader = *p;
    vMakeCreateFooter(p->u32DateTime);
    char acCount[16];
    std::snprintf(acCount, sizeof acCount, "%d", static_cast<int>(p->u16Count));
    U_WSTRING_vAscii2Unicode(g.acPoints, acCount, 0, s_bWide() ? TRUE : FALSE);
    char acBlank[4];
    U_WSTRING_vAscii2Unicode(acBlank, " ", 0, s_bWide() ? TRUE : FALSE);
    U_WSTRING_vw_strncat(g.acPoints, acBlank, 0, s_bWide() ? TRUE : FALSE);
    U_WSTRING_vw_strncat(g.acPoints, pcText(Trackpoints), 40, s_bWide() ? TRUE : FALSE);
    const U16 u16Index = s_u16Index(u16Id);
    // Reduced to 0 or 1 because the value serves as an index into the two visibility texts.
    g.cVisibility = T_NAV_bGetTrackVisibility(u16Index) ? 1 : 0;
    g.cStyle = static_cast<char>(T_NAV_nGetTrackStyle(u16Index));
    g.cColor = static_cast<char>(T_NAV_nGetTrackColor(u16Index));
  }
  // The creation line lowest, the point count above it.
  g.apFooter[0] = ppCreateFooter()[0];
  g.apFooter[1] = g.acPoints;
  g.apFooter[2] = nullptr;

  EDIT_FIELD* f = g.fields;
  // The update callback reads rows 0 to 3 by position, so a row moved here has to be moved there
  // too.
  s_vNameRow(f[0], g.acName);
  f[1] = {};
  f[1].name = Visibility;
  f[1].type = EDIT_TYPE_STRING_LIST;
  f[1].string_len = 1;
  f[1].candidate_mask = "L";
  f[1].value_string = &g.cVisibility;
  f[1].pDisplayList = s_apVisibility;
  f[1].nDisplayList = 2;
  f[1].left_part_percent = LABEL_PERCENT;
  f[2] = {};
  f[2].name = Style;
  f[2].type = EDIT_TYPE_TRACKSTYLE;
  f[2].string_len = 1;
  f[2].candidate_mask = "T";
  f[2].value_string = &g.cStyle;
  f[2].pHookDataFunc = T_NAV_GROUP_vEditTrackStyleChange;
  f[2].left_part_percent = LABEL_PERCENT;
  f[3] = {};
  f[3].name = Color_;
  f[3].type = EDIT_TYPE_COLOR;
  f[3].string_len = 1;
  f[3].candidate_mask = "O";
  f[3].value_string = &g.cColor;
  f[3].left_part_percent = LABEL_PERCENT;
  // Colour can be edited for styles 1 to 3; style 0 or 4, for instance, opens with the row
  // inactive.
  f[3].bInactive = (g.cStyle >= 1 && g.cStyle <= 3) ? FALSE : TRUE;
  f[4] = {};
  f[4].name = Save;
  f[4].type = EDIT_TYPE_SAVE;
  f[4].left_part_percent = LABEL_PERCENT;
  f[5] = {};
  vResetFormCursors(f);

  POPUP_EDIT_WINDOW& w = g.form;
  // Clears callbacks and state of the last opening, so it has to come before the assignments
  // below.
  w = {};
  w.pEditFields = f;
  w.parent.strTitle = Edit_Track;
  w.parent.ppStrFooter = g.apFooter;
  vCentreWindow(&w.parent, 420, 388);
  w.parent.pKeyHandleFunc = T_NAV_GROUP_bEditWindowHandleKeys;
  w.pUpdateDataFunc = T_NAV_GROUP_bUpdateEditDataTrack;
  w.pSaveFunc = T_NAV_GROUP_vSaveTrack;
  w.pData = &g.record;
  w.u32Index = u16Id;
  vOpenForm(&w);
}

BOOLEAN T_NAV_GROUP_bUpdateEditDataTrack(POPUP_EDIT_WINDOW* pForm) {
  if (pForm == nullptr || pForm->pData == nullptr) return TRUE;
  TRACK_INFO* r = static_cast<TRACK_INFO*>(pForm->pData);
  s_vTakeName(r->trackHeader.sName, sizeof r->trackHeader.sName, pForm->pEditFields[0].value_string);
  r->u8TrackVisible = static_cast<U8>(pForm->pEditFields[1].value_string[0]);
  r->u8TrackStyle = static_cast<U8>(pForm->pEditFields[2].value_string[0]);
  r->u8TrackColor = static_cast<U8>(pForm->pEditFields[3].value_string[0]);
  return TRUE;
}

void T_NAV_GROUP_vSaveTrack(void* pData, U16 u16Id) {
  if (pData == nullptr) return;
  const TRACK_INFO* r = static_cast<const TRACK_INFO*>(pData);
  const U16 u16Index = s_u16Index(u16Id);
  // Each property is written only when it changed.
  const TRACK_HEADER* pStored = s_pStoredHeader(u16Id);
  if (pStored != nullptr && !s_bSameName(pStored->sName, r->trackHeader.sName)) {
    char acName[sizeof r->trackHeader.sName] = {};
    std::memcpy(acName, r->trackHeader.sName, sizeof acName);
    T_NAV_vRenameTrack(u16Index, acName);
  }
  // Both sides become 0 or 1 before they are compared, so a stored 1 and a record value of 2 count
  // as equal.
  if ((T_NAV_bGetTrackVisibility(u16Index) ? 1 : 0) != (r->u8TrackVisible != 0 ? 1 : 0)) {
    T_NAV_vSetTrackVisibility(u16Index, r->u8TrackVisible != 0 ? TRUE : FALSE);
  }
  if (T_NAV_nGetTrackStyle(u16Index) != r->u8TrackStyle) T_NAV_bSetTrackStyle(u16Index, r->u8TrackStyle);
  if (T_NAV_nGetTrackColor(u16Index) != r->u8TrackColor) T_NAV_bSetTrackColor(u16Index, r->u8TrackColor);
  T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, u16Id);
}

// The record receives the whole header, but the row changes its name alone; the points stay in the
// store until T_NAV_GROUP_vDoSaveAsTrack loads them. Without a stored track the form opens with an
// empty name.
void T_NAV_GROUP_vSaveAsTrack(U32) {
  SAVE_AS_TRACK_FORM& g = s_SaveAsTrack;
  const U16 u16Id = u16HighlightedId();
  std::memset(g.acName, 0, sizeof g.acName);
  std::memset(&g.record, 0, sizeof g.record);
  if (const TRACK_HEADER* p = s_pStoredHeader(u16Id)) {
    s_vLoadName(g.acName, sizeof g.acName, p);
    g.record = *p;
  }
  EDIT_FIELD* f = g.fields;
  s_vNameRow(f[0], g.acName);
  f[1] = {};
  f[1].name = Save;
  f[1].type = EDIT_TYPE_SAVE;
  f[2] = {};
  vResetFormCursors(f);
  POPUP_EDIT_WINDOW& w = g.form;
  w = {};
  w.pEditFields = f;
  w.parent.strTitle = Save_as_Track;
  vCentreWindow(&w.parent, 420, 148);
  w.parent.pKeyHandleFunc = T_NAV_GROUP_bEditWindowHandleKeys;
  w.pUpdateDataFunc = T_NAV_GROUP_bUpdateEditDataSaveAsTrack;
  w.pSaveFunc = T_NAV_GROUP_vDoSaveAsTrack;
  w.pData = &g.record;
  w.u32Index = u16Id;
  vOpenForm(&w);
}

// The new name is compared with the source track alone, not with the names of the other tracks.
BOOLEAN T_NAV_GROUP_bUpdateEditDataSaveAsTrack(POPUP_EDIT_WINDOW* pForm) {
  if (pForm == nullptr || pForm->pData == nullptr) return TRUE;
  TRACK_HEADER* r = static_cast<TRACK_HEADER*>(pForm->pData);
  s_vTakeName(r->sName, sizeof r->sName, pForm->pEditFields[0].value_string);
  // Without a source track there is nothing to compare; the save then adds nothing.
  const TRACK_HEADER* pStored = s_pStoredHeader(pForm->u32Index);
  if (pStored != nullptr && s_bSameName(pStored->sName, r->sName)) {
    T_NAV_vSetNavUIError(Must_specify_new_name);
    return FALSE;
  }
  return TRUE;
}

// Copies the track in two stages, because loading and storing cannot share one buffer: load it,
// duplicate it on the heap, release the loaded one, then add the duplicate.
void T_NAV_GROUP_vDoSaveAsTrack(void* pData, U16 u16Id) {
  if (pData == nullptr) return;
  const TRACK_HEADER* r = static_cast<const TRACK_HEADER*>(pData);
  const U16 u16Source = s_u16Index(u16Id);
  if (u16Source == NAV_ID_NONE || s_pStoredHeader(u16Id) == nullptr) return;
  TRACK* pCopy = static_cast<TRACK*>(H_MEMORY_pvMalloc(sizeof(TRACK)));
  // From here to the unlock there must be no early return, or the lock and the heap copy would
  // stay held.
  L_MUTEX_LockWait(RES_NAV_DATA);
  TRACK* pTrack = T_NAV_NVRAM_pLoadTrack(u16Source);
  // A track without points counts as not loaded; the buffer is released all the same, and nothing
  // is added.
  const bool bLoaded = pTrack != nullptr && pTrack->sHeader.u16Count != 0;
  if (bLoaded) std::memcpy(pCopy, pTrack, sizeof(TRACK));
  // The single track buffer goes back before the copy is stored, which writes a file of its own.
  T_NAV_NVRAM_vReleaseTrack();
  if (bLoaded) {
    // The new name goes to T_NAV_nAddTrack as an argument of its own, so the source's name is
    // wiped from the copied header.
    std::memset(pCopy->sHeader.sName, 0, sizeof pCopy->sHeader.sName);
    char acName[sizeof r->sName] = {};
    std::memcpy(acName, r->sName, sizeof acName);
    const U16 u16New = T_NAV_nAddTrack(pCopy, pCopy->sHeader.u32DateTime, acName, FALSE);
    // A slot number of NAV_MAX_TRACKS or more means that no track was added, so there is nothing
    // to style or link.
    if (u16New < NAV_MAX_TRACKS) {
      // Puts the slot back into the low six bits beside the track and unit bits; slot 5 is read
      // back as 5 by the 0x3F mask in s_u16Index.
      const U16 u16NewId = static_cast<U16>(TRACK_ID_BASE | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16New);
      // The appearance is read and set by slot number, so it can follow only once the new slot is
      // known.
      T_NAV_vSetTrackVisibility(u16New, T_NAV_bGetTrackVisibility(u16Source));
      T_NAV_bSetTrackStyle(u16New, T_NAV_nGetTrackStyle(u16Source));
      T_NAV_bSetTrackColor(u16New, T_NAV_nGetTrackColor(u16Source));
      T_NAV_GROUP_DATA_bAddLink(sWindow().u16CurrentGroupID, u16NewId);
      // The id passed is the source's, not the copy's.
      T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, u16Id);
    }
  }
  H_MEMORY_vFree(pCopy);
  L_MUTEX_Unlock(RES_NAV_DATA);
}
