// Waypoint forms of the waypoint manager: Create New Waypoint, Edit Waypoint (in the window
// and from the chart), Save as Waypoint, Waypoint Settings and the icon chooser of a mark.
// Opening runs on the navigation task; validation and saving under RES_NAV_DATA, taken by
// the form engine or the confirmation's callback.
#include <cstdio>
#include <cstring>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "nav/nv_math.h"
#include "nav/t_nav_defaultname.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_name.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_waypoint.h"
#include "nav/u_nav_format.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

// A waypoint that carries this icon gets the one-entry MOB list in s_bFillEditForm, with its
// category and icon rows locked.
constexpr U8 MOB_ICON = 30;
constexpr U8 WAYPOINT_ICE_ICON = 82;
constexpr U16 NAME_CELLS = 11;
constexpr U16 NAME_CELLS_WIDE = 5;
constexpr size_t NAME_BUFFER = 16;  // 11 characters or 6 wide units, and the terminator
constexpr size_t POS_BUFFER = NAV_POSITION_TEXT_BYTES;

const void* const s_apVisibility[2] = {Hidden, Visible};
const void* const s_apDefaultSelect[2] = {Default, Select};

// Masks of the position rows by position format; the last opening's stay for another format.
const char* s_pcLatMask = "S 79 59 999 ";
const char* s_pcLonMask = "W 199 59 999 ";

// A waypoint form: Create New Waypoint, Edit Waypoint and Edit Waypoint from the chart each
// have one.
struct WPT_FORM {
  // Objects of this type are static because the rows and the window keep pointers into them while
  // the form is open.
  POPUP_EDIT_WINDOW form;
  EDIT_FIELD fields[8];
  WAYPOINT record;
  char acName[NAME_BUFFER];
  char acLat[POS_BUFFER];
  char acLon[POS_BUFFER];
  char cCategory;
  // An index into the icon row's list, not an icon number; s_u8IconAt turns it back.
  char cIcon;
  char cVisibility;
};
WPT_FORM s_NewWpt = {};
WPT_FORM s_EditWpt = {};
WPT_FORM s_ChartWpt = {};

// Save as Waypoint.
struct SAVEAS_FORM {
  POPUP_EDIT_WINDOW form;
  EDIT_FIELD fields[3];
  WAYPOINT record;
  char acName[NAME_BUFFER];
};
SAVEAS_FORM s_SaveAs = {};

// Waypoint Settings.
struct SETTINGS_FORM {
  POPUP_EDIT_WINDOW form;
  EDIT_FIELD fields[5];
  WAYPOINT_SETTINGS record;
  char cCategory;
  char cIcon;
  char cSelect;
};
SETTINGS_FORM s_Settings = {};
U8 s_u8DefaultWaypointIcon = 0;
BOOLEAN s_bTurnOnSelectionForMark = FALSE;

// Icon chooser of a mark.
struct ICON_FORM {
  POPUP_EDIT_WINDOW form;
  EDIT_FIELD fields[4];
  U8 u8Icon;
  char cCategory;
  char cIcon;
};
ICON_FORM s_IconForm = {};
POINT s_ptMarkPosition = {0, 0};

// The position texts an Edit Waypoint form showed when it opened.
char s_strOriginWpLat[32] = {};
char s_strOriginWpLon[32] = {};

bool s_bWide(void) { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

// In these languages a default name starts with a two-byte type unit, followed by up to five wide
// characters.
bool s_bTypeCodeLanguage(void) {
  const LANGUAGE n = nCurrentLanguage();
  return n == LANGUAGE_KOREAN || n == LANGUAGE_CHINESE_SIMPLIFIED || n == LANGUAGE_CHINESE_TRADITIONAL;
}

void s_vClick(BOOLEAN bGood) { L_SEMA_Signal(bGood ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD); }

void s_vClearOrigin(void) {
  std::memset(s_strOriginWpLat, 0, sizeof s_strOriginWpLat);
  std::memset(s_strOriginWpLon, 0, sizeof s_strOriginWpLon);
}

// The position masks by 'SIPF'.
void s_vChooseMasks(NAV_FORMAT_ENUM* peFormat) {
  // Without a stored format F_DD_MM_MMM applies. The two masks are file-wide, so this has to run
  // before the position rows are built from them.
  const U32 u32Format = H_DATABASE_u32FetchOr(FCID_SIPF, F_DD_MM_MMM);
  *peFormat = static_cast<NAV_FORMAT_ENUM>(u32Format);
  switch (u32Format) {
    case F_DD_DDDDD: s_pcLatMask = "S 79 99999 "; s_pcLonMask = "W 199 99999 "; break;
    case F_DD_MM_MMM: s_pcLatMask = "S 79 59 999 "; s_pcLonMask = "W 199 59 999 "; break;
    case F_DD_MM_SS: s_pcLatMask = "S 79 59 99 "; s_pcLonMask = "W 199 59 99 "; break;
    default: *peFormat = F_DD_MM_MMM; break;
  }
}

// The name row's kind, mask and cells for the language.
void s_vNameRow(EDIT_FIELD& f, char* pcBuffer) {
  f = {};
  f.name = Name;
  f.value_string = pcBuffer;
  if (s_bTypeCodeLanguage()) {
    f.type = EDIT_TYPE_MIXED_CHAR;
    // Six mask letters against a length of five: the leading M has its place where the buffer
    // holds the type unit.
    f.candidate_mask = "MUUUUU";
    f.string_len = NAME_CELLS_WIDE;
  } else if (s_bWide()) {
    f.type = EDIT_TYPE_CHAR_U;
    f.candidate_mask = "UUUUU";
    f.string_len = NAME_CELLS_WIDE;
  } else {
    f.type = EDIT_TYPE_CHAR;
    f.candidate_mask = "CCCCCCCCCCC";
    f.string_len = NAME_CELLS;
  }
}

EDIT_FIELD s_Row(LANGUAGE_MESSAGE name, GROUP_MGR_EDIT_TYPE type, const char* pcMask, char* pcValue) {
  EDIT_FIELD f = {};
  f.name = name;
  f.type = type;
  f.string_len = 1;
  f.candidate_mask = pcMask;
  f.value_string = pcValue;
  return f;
}

EDIT_FIELD s_SaveRow(LANGUAGE_MESSAGE name) {
  EDIT_FIELD f = {};
  f.name = name;
  f.type = EDIT_TYPE_SAVE;
  return f;
}

// The position row: the text of the coordinate in the language's form and its mask.
void s_vPositionRow(EDIT_FIELD& f, LANGUAGE_MESSAGE name, char* pcText, const char* pcMask) {
  f = {};
  f.name = name;
  f.type = s_bWide() ? EDIT_TYPE_CHAR_U : EDIT_TYPE_CHAR;
  f.value_string = pcText;
  f.candidate_mask = pcMask;
  // The string length comes back in bytes, so a wide text of 24 bytes makes 12 cells. The text
  // must be in the buffer before the row is made; an empty one would give a row of no cells.
  f.string_len = static_cast<U16>(U_WSTRING_u32w_strlen(pcText, s_bWide() ? TRUE : FALSE) / (s_bWide() ? 2 : 1));
}

// Formats the point into the two texts (narrow texts in narrow languages).
void s_vFormatPosition(const POINT& pt, NAV_FORMAT_ENUM eFormat, char* pcLat, char* pcLon) {
  // Goes from metres to degrees to text. The formatter delivers two-byte units whatever the
  // language, which is why the wide case copies the buffers and the narrow one converts them.
  POSITION pos{0.0, 0.0};
  nv_MeterToDegr(&pt, &pos);
  char acLat[POS_BUFFER] = {};
  char acLon[POS_BUFFER] = {};
  U_NAV_vFormatPosition(D_POSITION_LAT, pos.lat, acLat, eFormat, nCurrentLanguage(), IPS_SPACE);
  U_NAV_vFormatPosition(D_POSITION_LON, pos.lon, acLon, eFormat, nCurrentLanguage(), IPS_SPACE);
  std::memset(pcLat, 0, POS_BUFFER);
  std::memset(pcLon, 0, POS_BUFFER);
  if (s_bWide()) {
    // Leaves out the last two bytes, which stay zero and end the text.
    std::memcpy(pcLat, acLat, POS_BUFFER - 2);
    std::memcpy(pcLon, acLon, POS_BUFFER - 2);
  } else {
    U_WSTRING_vUnicode2Ascii(pcLat, acLat, POS_BUFFER, FALSE);
    U_WSTRING_vUnicode2Ascii(pcLon, acLon, POS_BUFFER, FALSE);
  }
}

// The table of a waypoint form: name, category, icon, visibility, latitude, longitude, save.
void s_vWaypointTable(WPT_FORM& w, NAV_FORMAT_ENUM) {
  // Row order is a contract: the update callback reads the name, icon, visibility and coordinates
  // from rows 0, 2, 3, 4 and 5, and s_bFillEditForm locks rows by number. The position texts must
  // already be formatted, because their lengths are measured here.
  EDIT_FIELD* p = w.fields;
  s_vNameRow(p[0], w.acName);
  p[1] = s_Row(Icon_Category, EDIT_TYPE_STRING_LIST, "L", &w.cCategory);
  p[1].pDisplayList = s_StringListIconCategory;
  p[1].nDisplayList = ICONCATEGORY_COUNT;
  p[1].pHookDataFunc = T_NAV_GROUP_vEditIconCategoryChange;
  p[2] = s_Row(Icon_Label, EDIT_TYPE_ICON_ARRAY, "A", &w.cIcon);
  p[2].pDisplayList = s_apIconCategoryLists[ICONCATEGORY_DEFAULT];
  p[2].nDisplayList = s_au16IconCategoryCounts[ICONCATEGORY_DEFAULT];
  p[3] = s_Row(Visibility, EDIT_TYPE_STRING_LIST, "L", &w.cVisibility);
  p[3].pDisplayList = s_apVisibility;
  p[3].nDisplayList = 2;
  s_vPositionRow(p[4], Latitude_Label, w.acLat, s_pcLatMask);
  s_vPositionRow(p[5], Longitude_Label, w.acLon, s_pcLonMask);
  p[6] = s_SaveRow(Save);
  p[7] = {};
}

void s_vWaypointWindow(WPT_FORM& w, LANGUAGE_MESSAGE title, U16 u16Index, BOOLEAN bFooter) {
  POPUP_EDIT_WINDOW& f = w.form;
  // Wipes the whole window, so callers that add a destroy callback or the outside flag have to do
  // it after this call.
  f = {};
  vResetFormCursors(w.fields);
  f.pEditFields = w.fields;
  f.parent.strTitle = title;
  f.parent.ppStrFooter = bFooter ? ppCreateFooter() : nullptr;
  vCentreWindow(&f.parent, 410, 457);
  f.parent.pKeyHandleFunc = T_NAV_GROUP_bEditWindowHandleKeys;
  // All three waypoint forms share these callbacks; the index tells the save whether to add
  // (NAV_ID_NONE) or to rewrite.
  f.pUpdateDataFunc = T_NAV_GROUP_vUpdateEditDataWaypoint;
  f.pSaveFunc = T_NAV_GROUP_vSaveWaypoint;
  f.pData = &w.record;
  f.u32Index = u16Index;
}

// Fills an edit form from the stored waypoint. FALSE (with the note and the refused click)
// when the waypoint is used by the active route.
bool s_bFillEditForm(WPT_FORM& w, U16 u16Index, bool bKeepPosition) {
  if (T_NAV_GROUP_bIsWaypointId(u16Index) && T_NAV_bWaypointUsedInRoute(u16Index, T_NAV_pGetCurrentRoute())) {
    T_NAV_vSetNavUINoteWithTimeout(Edit_Canceled_By_Nav, nullptr, 2, FALSE);
    s_vClick(FALSE);
    return false;
  }
  NAV_FORMAT_ENUM eFormat = F_DD_MM_MMM;
  s_vChooseMasks(&eFormat);
  std::memset(&w.record, 0, sizeof w.record);
  std::memset(w.acName, 0, sizeof w.acName);
  std::memset(w.acLat, 0, sizeof w.acLat);
  std::memset(w.acLon, 0, sizeof w.acLon);
  w.cCategory = 0;
  w.cIcon = 0;
  w.cVisibility = 1;
  const WAYPOINT* pStored = T_NAV_GROUP_bIsWaypointId(u16Index) ? T_NAV_pGetWaypoint(u16Index) : nullptr;
  const bool bStored = pStored != nullptr &&
                       (pStored->u8Status == WPT_STATUS_WAYPOINT || pStored->u8Status == WPT_STATUS_MOB);
  WAYPOINT stored = {};
  if (bStored) stored = *pStored;
  if (bStored) {
    w.record.u8Status = stored.u8Status;
    w.record.bHide = stored.bHide;
    w.record.bWpNotShared = stored.bWpNotShared;
    // The window's form needs the stored point, since an untouched position is not parsed again;
    // the chart's form takes its point from the two texts when the rows are taken.
    if (bKeepPosition) w.record.pt = stored.pt;
    // Both sizes come to 12 bytes: 2 * 5 + 2 for wide names, 11 + 1 for narrow ones.
    T_NAV_vCopyWaypointName(u16Index, w.acName, s_bWide() ? 2 * NAME_CELLS_WIDE + 2 : NAME_CELLS + 1);
    w.cIcon = static_cast<char>(u8DefaultIconIndex(stored.u8Icon));
    w.cVisibility = stored.bHide ? 0 : 1;
    s_vFormatPosition(stored.pt, eFormat, w.acLat, w.acLon);
  }
  s_vWaypointTable(w, eFormat);
  EDIT_FIELD* p = w.fields;
  // Has to follow s_vWaypointTable, which sets the default icon list. With one entry in the list,
  // index 0 is the valid value, and s_u8IconAt reads the MOB icon back from it.
  if (bStored && stored.u8Icon == MOB_ICON) {
    p[2].pDisplayList = ICONCATEGORY_MOB_ARRAY;
    p[2].nDisplayList = 1;
    w.cIcon = 0;
    p[1].bDisabled = p[2].bDisabled = TRUE;
  }
  if (bStored && stored.u8Status == WPT_STATUS_MOB) {
    // For this status rows 1 to 5 are locked, which leaves the name and the save row.
    for (int i = 1; i <= 5; ++i) p[i].bDisabled = TRUE;
  }
  if (bStored) vMakeCreateFooter(stored.u32DateTime);
  return true;
}

// Adds a waypoint made from the record, with the store's marker update around it.
U16 s_u16AddWaypoint(const WAYPOINT& w) {
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(TRUE);
  const U16 u16Slot = T_NAV_nAddWaypoint(&w, FALSE);
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(FALSE);
  return u16Slot;
}

// A record's name field from a form's name buffer, zero-filled.
void s_vCopyName(char* pcDest, const char* pcBuffer) {
  std::memset(pcDest, 0, sizeof(WAYPOINT::sName));
  if (s_bWide()) {
    // Copied at full length because wide text contains zero bytes: 'A' is 00 41, and a string
    // length would stop at its first byte.
    std::memcpy(pcDest, pcBuffer, sizeof(WAYPOINT::sName));
  } else {
    std::memcpy(pcDest, pcBuffer, strnlen(pcBuffer, sizeof(WAYPOINT::sName)));
  }
}

bool s_bSingleBlank(const char* pcName) {
  if (s_bWide()) {
    // High byte first: a lone blank is 00 20, followed by the terminator 00 00.
    const U8* pb = reinterpret_cast<const U8*>(pcName);
    return pb[0] == 0 && pb[1] == ' ' && pb[2] == 0 && pb[3] == 0;
  }
  return pcName[0] == ' ' && pcName[1] == '\0';
}

// The default icon: 'SWDI' when stored, valid and an icon; else nothing.
bool s_bStoredDefaultIcon(U8* pu8Icon) {
  U32 u32Icon = 0;
  BOOLEAN bValid = FALSE;
  // Numbers 0 to 82 pass, 83 and above do not. After a refusal the caller's variable is untouched,
  // and the caller supplies its own default.
  if (!H_DATABASE_bFetchU32(FCID_SWDI, &u32Icon, &bValid, nullptr) || !bValid || u32Icon >= 83) return false;
  *pu8Icon = static_cast<U8>(u32Icon);
  return true;
}

// Icon-category and icon rows of the settings form and the icon chooser.
void s_vIconRows(EDIT_FIELD* p, char* pcCategory, char* pcIcon, LANGUAGE_MESSAGE iconName, S16 nPercent) {
  p[0] = s_Row(Icon_Category, EDIT_TYPE_STRING_LIST, "L", pcCategory);
  p[0].pDisplayList = s_StringListIconCategory;
  p[0].nDisplayList = ICONCATEGORY_COUNT;
  p[0].pHookDataFunc = T_NAV_GROUP_vEditIconCategoryChange;
  p[0].left_part_percent = nPercent;
  p[1] = s_Row(iconName, EDIT_TYPE_ICON_ARRAY, "A", pcIcon);
  p[1].pDisplayList = s_apIconCategoryLists[ICONCATEGORY_DEFAULT];
  p[1].nDisplayList = s_au16IconCategoryCounts[ICONCATEGORY_DEFAULT];
  p[1].left_part_percent = nPercent;
}

// Translates the row's index into an icon number through the list the row holds at the moment. A
// missing list or an index beyond its end gives icon 0: with a list of one entry, index 0 is
// looked up and index 1 is not.
U8 s_u8IconAt(const EDIT_FIELD& f) {
  const U8 u8 = static_cast<U8>(f.value_string[0]);
  if (f.pDisplayList == nullptr || u8 >= f.nDisplayList) return 0;
  return static_cast<U8>(u16IconOf(f.pDisplayList[u8]));
}

void s_vOpenIconChooser(BOOLEAN bVessel, const char* pcFunction, int nLine) {
  log_me("[%d]%s: in here\n", nLine, pcFunction);
  // The position is fixed before the form opens, so the mark belongs to the moment it was asked
  // for and not to the moment the icon is confirmed. Without a position the chooser stays shut.
  if (!T_NAV_vGetPosBeforeMark(&s_ptMarkPosition, bVessel)) {
    s_vClick(FALSE);
    return;
  }
  vOutsideWindowSteps();
  U8 u8Icon = 0;
  if (!s_bStoredDefaultIcon(&u8Icon)) {
    u8Icon = 0;
    vWriteCounter(FCID_SWDI, 0);
  }
  ICON_FORM& w = s_IconForm;
  w.cCategory = 0;
  w.cIcon = static_cast<char>(u8DefaultIconIndex(u8Icon));
  w.u8Icon = u8Icon;
  vIconChooserRows(w.fields, &w.cCategory, &w.cIcon);
  w.fields[2] = s_SaveRow(Save);
  w.fields[3] = {};
  POPUP_EDIT_WINDOW& f = w.form;
  f = {};
  vResetFormCursors(w.fields);
  f.pEditFields = w.fields;
  f.parent.strTitle = New_Waypoint_Icon;
  vCentreWindow(&f.parent, 410, 202);
  f.parent.pKeyHandleFunc = T_NAV_GROUP_bEditWindowHandleKeys;
  f.parent.pDestoryFunc = T_NAV_GROUP_vExitDialog;
  f.pUpdateDataFunc = T_NAV_GROUP_vUpdateEditWaypointIcon;
  f.pSaveFunc = T_NAV_GROUP_vSaveWaypointIcon;
  // The record is a single byte here; the update writes the chosen icon into it and the save reads
  // it.
  f.pData = &w.u8Icon;
  f.u32Index = NAV_ID_NONE;
  f.bOutside = TRUE;
  vOpenForm(&f);
  vSetMarkFlag(TRUE);
}

}  // namespace

void nav_group::vIconChooserRows(EDIT_FIELD* pFields, char* pcCategory, char* pcIcon) {
  s_vIconRows(pFields, pcCategory, pcIcon, Icon_Label, 60);
}

// ---- Create New Waypoint ------------------------------------------------------------------

void T_NAV_GROUP_vNewWaypoint(U32) {
  // Order matters in this function: both refusals, no position fix and no room, come before the
  // default name is requested, because that request uses up a waypoint number.
  WPT_FORM& w = s_NewWpt;
  s_vClearOrigin();
  std::memset(&w.record, 0, sizeof w.record);
  std::memset(w.acName, 0, sizeof w.acName);
  S32 x = 0, y = 0;
  BOOLEAN bValidX = FALSE, bValidY = FALSE;
  // The longitude value becomes x and the latitude value y, both in metres as the point needs
  // them; a value that is present but not valid is refused too.
  if (!H_DATABASE_bFetchS32(FCID_ILAT, &y, &bValidY, nullptr) || !bValidY ||
      !H_DATABASE_bFetchS32(FCID_ILON, &x, &bValidX, nullptr) || !bValidX) {
    T_NAV_vSetNavUIError(Fix_Required);
    s_vClick(FALSE);
    return;
  }
  if (!T_NAV_vRoomForWptOrGroup(FALSE)) {
    T_NAV_vSetNavUIError(Nav_Out_Of_Waypoint_Memory);
    s_vClick(FALSE);
    return;
  }
  NAV_FORMAT_ENUM eFormat = F_DD_MM_MMM;
  s_vChooseMasks(&eFormat);
  w.record.pt = {x, y};
  s_vFormatPosition(w.record.pt, eFormat, w.acLat, w.acLon);
  // The default name takes the next waypoint number ('SWID' advances; EXIT gives it back).
  if (s_bWide()) {
    const char* pcNumber = T_NAV_GROUP_pGetDefaultWaypointNameForUNICODE();
    if (s_bTypeCodeLanguage()) {
      // The type unit goes in high byte first, then ten bytes of text: 12 of the 16 bytes are
      // used, and the cleared rest ends the name.
      w.acName[0] = static_cast<char>(NAV_WPT_TYPE_NONE >> 8);
      w.acName[1] = static_cast<char>(NAV_WPT_TYPE_NONE & 0xFF);
      std::memcpy(w.acName + 2, pcNumber, 2 * NAME_CELLS_WIDE);
    } else {
      std::memcpy(w.acName, pcNumber, 2 * NAME_CELLS_WIDE);
    }
  } else {
    std::snprintf(w.acName, sizeof w.acName, "%s", T_NAV_GROUP_pGetDefaultWaypointName());
  }
  w.record.u8Status = WPT_STATUS_WAYPOINT;
  w.record.u32DateTime = u32CreationTime();
  vMakeCreateFooter(w.record.u32DateTime);
  U8 u8Icon = 0;
  if (!s_bStoredDefaultIcon(&u8Icon)) u8Icon = 0;
  w.cCategory = 0;
  w.cIcon = static_cast<char>(u8DefaultIconIndex(u8Icon));
  w.cVisibility = 1;
  s_vWaypointTable(w, eFormat);
  vSetNewWaypointCreated(TRUE);
  s_vWaypointWindow(w, Create_New_Waypoint, NAV_ID_NONE, TRUE);
  vOpenForm(&w.form);
}

// ---- Edit Waypoint ---------------------------------------------------------------------------

void T_NAV_GROUP_vEditWaypoint(U32) {
  WPT_FORM& w = s_EditWpt;
  const U16 u16Id = u16HighlightedId();
  if (!s_bFillEditForm(w, u16Id, true)) return;
  // The texts shown at opening: an untouched position is kept to the metre.
  s_vClearOrigin();
  // Taken from the form's own buffers after they were formatted, so that a byte comparison at
  // saving shows whether the user changed them. The last two bytes stay zero as terminator.
  std::memcpy(s_strOriginWpLat, w.acLat, sizeof s_strOriginWpLat - 2);
  std::memcpy(s_strOriginWpLon, w.acLon, sizeof s_strOriginWpLon - 2);
  s_vWaypointWindow(w, Edit_Waypoint_Title, u16Id, w.record.u8Status != 0 ? TRUE : FALSE);
  vOpenForm(&w.form);
}

// Opens the edit form from outside the group window. No group is current then, and the record's
// point is left at zero because this form's position is parsed from its rows.
BOOLEAN T_NAV_GROUP_bVerifyAndEditSpecifiedWaypoint_Setup(U16 u16Index) {
  WPT_FORM& w = s_ChartWpt;
  if (!s_bFillEditForm(w, u16Index, false)) return FALSE;
  s_vClearOrigin();
  vSetCurrentGroupID(NAV_ID_NONE);
  s_vWaypointWindow(w, Edit_Waypoint_Title, u16Index, w.record.u8Status != 0 ? TRUE : FALSE);
  w.form.parent.pDestoryFunc = T_NAV_GROUP_vExitDialog;
  w.form.bOutside = TRUE;
  vOutsideWindowSteps();
  vOpenForm(&w.form);
  return TRUE;
}

// Collects the rows into the record and then checks them. A refusal comes after the name, icon and
// visibility were taken, which changes the form's record but not the store.
BOOLEAN T_NAV_GROUP_vUpdateEditDataWaypoint(POPUP_EDIT_WINDOW* pForm) {
  if (pForm == nullptr || pForm->pData == nullptr) return FALSE;
  WAYPOINT* r = static_cast<WAYPOINT*>(pForm->pData);
  EDIT_FIELD* p = pForm->pEditFields;
  s_vCopyName(r->sName, p[0].value_string);
  vTrimName(r->sName, sizeof r->sName);
  r->u8Icon = s_u8IconAt(p[2]);
  // The row holds 1 for visible while the record keeps the opposite, a hide flag: value 0 becomes
  // bHide 1.
  r->bHide = p[3].value_string[0] == 0 ? 1 : 0;
  if (s_bSingleBlank(r->sName)) return FALSE;
  const bool bWide = s_bWide();
  const U32 u32LatBytes = U_WSTRING_u32w_strlen(p[4].value_string, bWide ? TRUE : FALSE);
  const U32 u32LonBytes = U_WSTRING_u32w_strlen(p[5].value_string, bWide ? TRUE : FALSE);
  // An untouched position skips the parser because the text is coarser than the stored point: a
  // thousandth of a minute of latitude is about 1.85 m, so a round trip could shift the waypoint.
  // The shortcut holds for this form alone, whose record got the stored point at opening.
  if (pForm == &s_EditWpt.form) {
    // Lengths are compared first, since a memcmp over a shorter text would accept a mere beginning
    // of the old one.
    if (u32LatBytes == U_WSTRING_u32w_strlen(s_strOriginWpLat, bWide ? TRUE : FALSE) &&
        u32LonBytes == U_WSTRING_u32w_strlen(s_strOriginWpLon, bWide ? TRUE : FALSE) &&
        std::memcmp(p[4].value_string, s_strOriginWpLat, u32LatBytes) == 0 &&
        std::memcmp(p[5].value_string, s_strOriginWpLon, u32LonBytes) == 0) {
      return TRUE;
    }
  }
  // The parser reads the language's form: widen a narrow text first in a wide language.
  POSITION pos{0.0, 0.0};
  // Latitude has to lie from -80 to 80 degrees, both ends included: 80.0 passes and 80.1 does not.
  if (!U_NAV_bParsePosition(D_POSITION_LAT, p[4].value_string, &pos.lat, F_DD_MM_MMM) || pos.lat < -80.0 ||
      pos.lat > 80.0) {
    return FALSE;
  }
  if (!U_NAV_bParsePosition(D_POSITION_LON, p[5].value_string, &pos.lon, F_DD_MM_MMM) || pos.lon < -180.0 ||
      pos.lon > 180.0) {
    T_NAV_vSetNavUIError(Invalid_Longitude);
    return FALSE;
  }
  nv_DegrToMeter(&pos, &r->pt);
  return TRUE;
}

// NAV_ID_NONE adds a new waypoint and links it into the current group; another index rewrites the
// stored one, or replaces it by a new one when the sharing flag differs.
void T_NAV_GROUP_vSaveWaypoint(void* pData, U16 u16Index) {
  s_vClearOrigin();
  if (pData == nullptr) return;
  WAYPOINT* r = static_cast<WAYPOINT*>(pData);
  if (u16Index == NAV_ID_NONE) {
    vSetNewWaypointCreated(FALSE);
    WAYPOINT w = *r;
    w.u8Status = r->u8Status == WPT_STATUS_MOB ? WPT_STATUS_MOB : WPT_STATUS_WAYPOINT;
    const U16 u16Slot = s_u16AddWaypoint(w);
    if (u16Slot == NAV_ID_NONE) return;
    T_NAV_GROUP_DATA_bAddLink(sWindow().u16CurrentGroupID, u16Slot);
    T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, u16Slot);
  } else {
    WAYPOINT stored = {};
    T_NAV_vCopyWaypoint(u16Index, &stored);
    // Only a stored waypoint is rewritten (never a slot that became something else).
    if (!T_NAV_GROUP_bIsWaypointId(u16Index) ||
        (stored.u8Status != WPT_STATUS_WAYPOINT && stored.u8Status != WPT_STATUS_MOB)) {
      vSetInputState(STATE_ITEM_LIST);
      return;
    }
    // Depth and creation time have no row in the form, so they are brought over from the store
    // before the record may serve as a new waypoint.
    r->u16Depth = stored.u16Depth;
    r->u32DateTime = stored.u32DateTime;
    U16 u16Shown = u16Index;
    // No row of the form edits this flag, which the record got from the store at opening. While
    // the two agree, the waypoint is rewritten under its own index, so links to that index still
    // lead to it.
    if (r->bWpNotShared == stored.bWpNotShared) {
      // Four edited values go into the copy of the stored waypoint, so that its remaining fields
      // survive.
      stored.pt = r->pt;
      stored.u8Icon = r->u8Icon;
      std::memcpy(stored.sName, r->sName, sizeof stored.sName);
      stored.bHide = r->bHide;
      T_NAV_vSaveWaypoint(u16Index, &stored, FALSE, FALSE);
    } else {
      WAYPOINT w = *r;
      w.u8Status = r->u8Status == WPT_STATUS_MOB ? WPT_STATUS_MOB : WPT_STATUS_WAYPOINT;
      const U16 u16Slot = s_u16AddWaypoint(w);
      // The old link goes after the new one is in place; if adding or linking fails, the group
      // keeps the old waypoint.
      if (u16Slot != NAV_ID_NONE && T_NAV_GROUP_DATA_bAddLink(sWindow().u16CurrentGroupID, u16Slot)) {
        T_NAV_GROUP_DATA_bRemoveLink(sWindow().u16CurrentGroupID, u16Index);
      }
      T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
      u16Shown = u16Slot;
    }
    T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, u16Shown);
  }
  vSetInputState(STATE_ITEM_LIST);
  T_NAV_vActivateUpdateHideStatus();
}

// ---- Save as Waypoint ----------------------------------------------------------------------

void T_NAV_GROUP_vSaveAsWaypoint(U32) {
  // Offers the name alone. The rest is taken from the source waypoint, whose id travels in the
  // form's index to both callbacks.
  SAVEAS_FORM& w = s_SaveAs;
  const U16 u16Id = u16HighlightedId();
  std::memset(w.acName, 0, sizeof w.acName);
  std::memset(&w.record, 0, sizeof w.record);
  if (T_NAV_GROUP_bIsWaypointId(u16Id)) {
    T_NAV_vCopyWaypointName(u16Id, w.acName, s_bWide() ? 2 * NAME_CELLS_WIDE + 2 : NAME_CELLS + 1);
  }
  s_vNameRow(w.fields[0], w.acName);
  w.fields[1] = s_SaveRow(Save);
  w.fields[2] = {};
  POPUP_EDIT_WINDOW& f = w.form;
  f = {};
  vResetFormCursors(w.fields);
  f.pEditFields = w.fields;
  f.parent.strTitle = Save_As_Waypoint;
  vCentreWindow(&f.parent, 410, 148);
  f.parent.pKeyHandleFunc = T_NAV_GROUP_bEditWindowHandleKeys;
  f.pUpdateDataFunc = T_NAV_GROUP_vUpdateSaveAsDataWaypoint;
  f.pSaveFunc = T_NAV_GROUP_vWaypointSaveAs;
  f.pData = &w.record;
  f.u32Index = u16Id;
  vOpenForm(&f);
}

// Reads the source anew, so a waypoint that has gone since the form opened is refused. The name is
// compared with the source's name alone.
BOOLEAN T_NAV_GROUP_vUpdateSaveAsDataWaypoint(POPUP_EDIT_WINDOW* pForm) {
  if (pForm == nullptr || pForm->pData == nullptr) return FALSE;
  WAYPOINT* r = static_cast<WAYPOINT*>(pForm->pData);
  WAYPOINT stored = {};
  T_NAV_vCopyWaypoint(pForm->u32Index, &stored);
  if (stored.u8Status != WPT_STATUS_WAYPOINT && stored.u8Status != WPT_STATUS_MOB) return FALSE;
  // Zeroed, like the name field filled by s_vCopyName, so that bytes behind the terminator cannot
  // make equal names differ.
  char acStoredName[NAME_BUFFER] = {};
  T_NAV_vCopyWaypointName(pForm->u32Index, acStoredName, sizeof WAYPOINT::sName);
  s_vCopyName(r->sName, pForm->pEditFields[0].value_string);
  vTrimName(r->sName, sizeof r->sName);
  if (std::memcmp(r->sName, acStoredName, sizeof r->sName) == 0) {
    T_NAV_vSetNavUIError(Must_specify_new_name);
    return FALSE;
  }
  r->u8Status = stored.u8Status == WPT_STATUS_MOB ? WPT_STATUS_MOB : WPT_STATUS_WAYPOINT;
  r->bHide = stored.bHide;
  r->bWpNotShared = stored.bWpNotShared;
  r->u8Icon = stored.u8Icon;
  r->u16Depth = stored.u16Depth;
  r->u32DateTime = stored.u32DateTime;
  r->pt = stored.pt;
  return TRUE;
}

// Starts from a fresh copy of the source and replaces its name, so position, icon and creation
// time are handed on as the source has them.
void T_NAV_GROUP_vWaypointSaveAs(void* pData, U16 u16Index) {
  if (pData == nullptr) return;
  const WAYPOINT* r = static_cast<const WAYPOINT*>(pData);
  WAYPOINT w = {};
  T_NAV_vCopyWaypoint(u16Index, &w);
  std::memcpy(w.sName, r->sName, sizeof w.sName);
  const U16 u16Slot = T_NAV_nAddWaypoint(&w, FALSE);
  if (u16Slot != NAV_ID_NONE) {
    T_NAV_GROUP_DATA_bAddLink(sWindow().u16CurrentGroupID, u16Slot);
    T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, u16Slot);
  }
  vSetInputState(STATE_ITEM_LIST);
}

// ---- Waypoint Settings ----------------------------------------------------------------------

void T_NAV_GROUP_vWaypointSettings_Setup(void) {
  vOutsideWindowSteps();
  T_NAV_GROUP_vEditWaypointSettingsDiag();
}

// Loads both settings, stores defaults for missing ones, and opens the form on them. The record is
// not filled here; T_NAV_GROUP_vUpdateEditWaypointSettings writes the icon and the selection into
// it when the rows are taken.
void T_NAV_GROUP_vEditWaypointSettingsDiag(void) {
  SETTINGS_FORM& w = s_Settings;
  U8 u8Icon = 0;
  const bool bStoredIcon = s_bStoredDefaultIcon(&u8Icon);
  if (!bStoredIcon) {
    // Without a usable stored icon the 'SICE' flag decides between icon 82 and icon 0, and the
    // choice is stored so that the next opening finds it.
    u8Icon = H_DATABASE_bFetchBooleanOr(FCID_SICE, FALSE) ? WAYPOINT_ICE_ICON : 0;
    H_DATABASE_bUpdateEverythingU32(FCID_SWDI, u8Icon, 2, D_UNKNOWN, nullptr, 0xFFFFFFFFu);
  }
  s_u8DefaultWaypointIcon = u8Icon;
  BOOLEAN bSelect = FALSE;
  // Selection also falls back to off when the icon had to be replaced, even if it was stored as
  // on; that is why the result for the icon was kept.
  if (!H_DATABASE_bFetchBoolean(FCID_STOS, &bSelect, nullptr, nullptr) || !bStoredIcon) {
    bSelect = FALSE;
    H_DATABASE_bUpdateEverythingBoolean(FCID_STOS, FALSE, 2, D_UNKNOWN, nullptr, 0xFFFFFFFFu);
  }
  s_bTurnOnSelectionForMark = bSelect ? TRUE : FALSE;
  w.cCategory = 0;
  w.cIcon = static_cast<char>(u8DefaultIconIndex(u8Icon));
  w.cSelect = s_bTurnOnSelectionForMark ? 1 : 0;
  s_vIconRows(w.fields, &w.cCategory, &w.cIcon, Default_waypoint_icon, 0);
  w.fields[2] = s_Row(New_Waypoint_Icon, EDIT_TYPE_STRING_LIST, "L", &w.cSelect);
  w.fields[2].pDisplayList = s_apDefaultSelect;
  w.fields[2].nDisplayList = 2;
  w.fields[3] = s_SaveRow(Save);
  w.fields[4] = {};
  POPUP_EDIT_WINDOW& f = w.form;
  f = {};
  vResetFormCursors(w.fields);
  f.pEditFields = w.fields;
  f.parent.strTitle = Waypoint_Settings;
  vCentreWindow(&f.parent, 410, 256);
  f.parent.pKeyHandleFunc = T_NAV_GROUP_bEditWaypointSettingsWindowHandleKeys;
  f.parent.pDestoryFunc = T_NAV_GROUP_vExitDialog;
  f.pUpdateDataFunc = T_NAV_GROUP_vUpdateEditWaypointSettings;
  f.pSaveFunc = T_NAV_GROUP_vSaveWaypointSettings;
  f.pData = &w.record;
  f.u32Index = NAV_ID_NONE;
  f.bOutside = TRUE;
  vOpenForm(&f);
}

// The category in row 0 is not taken; the icon index in row 1 is resolved through the list that
// row holds at this moment.
BOOLEAN T_NAV_GROUP_vUpdateEditWaypointSettings(POPUP_EDIT_WINDOW* pForm) {
  if (pForm == nullptr || pForm->pData == nullptr) return FALSE;
  WAYPOINT_SETTINGS* r = static_cast<WAYPOINT_SETTINGS*>(pForm->pData);
  r->u8DefaultWaypointIcon = s_u8IconAt(pForm->pEditFields[1]);
  r->s_bTurnOnSelection = pForm->pEditFields[2].value_string[0] != 0 ? TRUE : FALSE;
  return TRUE;
}

// Updates the file's own copies first and then writes them to the database, so a value has to pass
// through both.
void T_NAV_GROUP_vSaveWaypointSettings(void* pData, U16) {
  if (pData == nullptr) return;
  const WAYPOINT_SETTINGS* r = static_cast<const WAYPOINT_SETTINGS*>(pData);
  s_u8DefaultWaypointIcon = r->u8DefaultWaypointIcon;
  s_bTurnOnSelectionForMark = r->s_bTurnOnSelection;
  H_DATABASE_bUpdateEverythingU32(FCID_SWDI, s_u8DefaultWaypointIcon, 2, D_UNKNOWN, nullptr, 0xFFFFFFFFu);
  H_DATABASE_bUpdateEverythingBoolean(FCID_STOS, s_bTurnOnSelectionForMark, 2, D_UNKNOWN, nullptr, 0xFFFFFFFFu);
  T_NAV_vActivateUpdateHideStatus();
  s_vClick(TRUE);
}

// ---- Icon chooser of a mark --------------------------------------------------------------

void T_NAV_GROUP_vSelectWaypointIconForMark(void) { s_vOpenIconChooser(FALSE, __func__, __LINE__); }

// Both entries share one function; the flag chooses the kind of position, and __func__ and
// __LINE__ are passed in so that the log shows which entry was used.
void T_NAV_GROUP_vSelectWaypointIconForVesselMark(void) { s_vOpenIconChooser(TRUE, __func__, __LINE__); }

BOOLEAN T_NAV_GROUP_vUpdateEditWaypointIcon(POPUP_EDIT_WINDOW* pForm) {
  if (pForm == nullptr || pForm->pData == nullptr) return FALSE;
  *static_cast<U8*>(pForm->pData) = s_u8IconAt(pForm->pEditFields[1]);
  return TRUE;
}

// Places the mark at the position saved when the chooser opened, between the same pair of calls
// that s_u16AddWaypoint uses.
void T_NAV_GROUP_vSaveWaypointIcon(void* pData, U16) {
  if (pData == nullptr) return;
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(TRUE);
  T_NAV_vHandleNamedMarkWithoutUpdatingPos(nullptr, *static_cast<const U8*>(pData), &s_ptMarkPosition, nullptr);
  T_NAV_TWR_vTemporarilyEnableCLWCUpdateForAllModels(FALSE);
  // Cleared after the call that still needed it, so an old position is not left for a later mark.
  s_ptMarkPosition = {0, 0};
  s_vClick(TRUE);
}
