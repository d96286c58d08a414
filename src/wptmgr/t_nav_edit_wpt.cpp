// Edit-waypoint page of the navigation edit pages: name, latitude, longitude and icon of one
// stored waypoint, worked on in a copy that goes back to the store only when saved. Field
// moves and value steps come from two tables indexed by field state and cursor direction.
// Keys and the setup on the navigation task, drawing on the view task, both under
// RES_NAV_EDIT; the answers of "Save Changes?" on the message-box task.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chart/t_nav_alarm.h"
#include "graphics/g_box.h"
#include "lang_messages.h"
#include "nav/nav_icons.h"
#include "nav/nav_records.h"
#include "nav/nv_math.h"
#include "nav/t_nav_name.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_waypoint.h"
#include "nav/u_datum.h"
#include "nav/u_nav_format.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info_format.h"
#include "ui/t_messagebox.h"
#include "ui/u_menucontrol.h"
#include "ui/u_menudraw.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_edit_internal.h"

using namespace menudraw;

namespace {

// Drives the page as a state machine: an odd state selects a field and the even state after it
// edits that field's value, while Save has no value state. Setup copies and formats the waypoint
// into s_WptEdit, key presses change the state, the cursor and the copied texts, and the renderer
// draws from the same struct. Saving parses the texts back into the record before handing it to
// the store. The numbering matters: both tables are indexed by it, leaving a value subtracts 1,
// and the renderer finds a value state as field plus 1.
typedef enum tag_WPT_EDIT_STATE : S32 {
  WPT_EDIT_NONE = 0,
  WPT_EDIT_NAME = 1,
  WPT_EDIT_NAME_VALUE = 2,
  WPT_EDIT_LAT = 3,
  WPT_EDIT_LAT_VALUE = 4,
  WPT_EDIT_LON = 5,
  WPT_EDIT_LON_VALUE = 6,
  WPT_EDIT_ICON = 7,
  WPT_EDIT_ICON_VALUE = 8,
  WPT_EDIT_SAVE = 9,
  WPT_EDIT_STATE_COUNT = 10,
} WPT_EDIT_STATE;

// The name: five 16-bit units at the offsets 0, 2 .. 8, then the zero unit.
constexpr S32 kLastNameOffset = 8;
// 8 / 2 + 1 gives 5 units; the zero unit after them is not counted.
constexpr S32 kNameUnits = kLastNameOffset / 2 + 1;
constexpr U16 kBlank = 0x0020;
constexpr U16 kIdeographicBlank = 0x3000;
constexpr U8 kLastIcon = 70;
// Both icon steps jump over this number, so it cannot be picked by hand.
constexpr U8 kMobIcon = 30;

// The whole page state, shared by setup, keys, saving and drawing. Nothing in it reaches the store
// until T_NAV_vEWSaveCommon runs.
struct WPT_EDIT {
  WPT_EDIT_STATE eState;
  // Byte offset of the cursor in the text being edited, not a character index. It moves by 2 in
  // the name and by s_nStep() in the position texts, and goes back to 0 whenever a field is
  // entered or left.
  S32 nPosition;
  // From 0xFFFF upwards there is no stored waypoint behind the page: nothing is loaded or saved,
  // but the callbacks still receive the number.
  U32 nIndex;
  WAYPOINT Waypoint;
  char sLat[NAV_POSITION_TEXT_BYTES];
  char sLon[NAV_POSITION_TEXT_BYTES];
  NAV_FORMAT_ENUM ePosFormat;
  U32 nLang;
  NAV_EDIT_SELECT_WAYPOINT_FUNCTION* pSave;
  NAV_EDIT_SELECT_WAYPOINT_FUNCTION* pCancel;
  // Kept per axis so that saving replaces only the coordinate that was edited. bDirty covers every
  // kind of change and decides whether leaving the page asks first.
  BOOLEAN bLatDirty;
  BOOLEAN bLonDirty;
  BOOLEAN bDirty;
  // The name as units; an 8-bit stored name keeps its characters after the fifth, which go
  // back when the five are all in use.
  char sName[2 * kNameUnits + 2];
  BOOLEAN bNarrowName;
  char acNarrowTail[sizeof(WAYPOINT::sName) + 1];
};

WPT_EDIT s_WptEdit = {};

typedef BOOLEAN WPT_ACTION(void);

BOOLEAN s_bNameUp(void);
BOOLEAN s_bNameRight(void);
BOOLEAN s_bNameDown(void);
BOOLEAN s_bNameLeft(void);
BOOLEAN s_bLatUp(void);
BOOLEAN s_bLatRight(void);
BOOLEAN s_bLatDown(void);
BOOLEAN s_bLatLeft(void);
BOOLEAN s_bLonUp(void);
BOOLEAN s_bLonRight(void);
BOOLEAN s_bLonDown(void);
BOOLEAN s_bLonLeft(void);
BOOLEAN s_bIconUp(void);
BOOLEAN s_bIconDown(void);
BOOLEAN s_bSave(void);

// Columns: north, east, south, west.
WPT_ACTION* const s_apAction[WPT_EDIT_STATE_COUNT][4] = {
    {nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
    {s_bNameUp, s_bNameRight, s_bNameDown, s_bNameLeft},
    {nullptr, nullptr, nullptr, nullptr},
    {s_bLatUp, s_bLatRight, s_bLatDown, s_bLatLeft},
    {nullptr, nullptr, nullptr, nullptr},
    {s_bLonUp, s_bLonRight, s_bLonDown, s_bLonLeft},
    {nullptr, nullptr, nullptr, nullptr},
    {s_bIconUp, nullptr, s_bIconDown, nullptr},
    {nullptr, s_bSave, nullptr, nullptr},
};

// Consulted only where s_apAction has no entry, and WPT_EDIT_NONE means the key does nothing. Not
// const, because the key handler rewrites the three entries next to the position and icon fields
// for each cursor key.
WPT_EDIT_STATE s_aeNextState[WPT_EDIT_STATE_COUNT][4] = {
    {WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE},
    {WPT_EDIT_NAME, WPT_EDIT_NAME_VALUE, WPT_EDIT_LAT, WPT_EDIT_NAME},
    {WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE},
    {WPT_EDIT_NAME, WPT_EDIT_LAT_VALUE, WPT_EDIT_LON, WPT_EDIT_NAME},
    {WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE},
    {WPT_EDIT_LAT, WPT_EDIT_LON_VALUE, WPT_EDIT_ICON, WPT_EDIT_LAT},
    {WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE},
    {WPT_EDIT_LON, WPT_EDIT_ICON_VALUE, WPT_EDIT_SAVE, WPT_EDIT_LON},
    {WPT_EDIT_NONE, WPT_EDIT_SAVE, WPT_EDIT_NONE, WPT_EDIT_ICON},
    {WPT_EDIT_ICON, WPT_EDIT_NONE, WPT_EDIT_SAVE, WPT_EDIT_ICON},
};

// For such a waypoint only the name can be edited; position and icon are skipped by the cursor and
// drawn without boxes.
bool s_bMob(void) { return s_WptEdit.Waypoint.u8Status == WPT_STATUS_MOB; }

// ---- Name units ------------------------------------------------------------------------------

U16 s_u16Unit(S32 o) {
  // High byte first. The casts to U8 keep a char of 0x80 or more from being sign-extended into the
  // other half.
  return static_cast<U16>((static_cast<U8>(s_WptEdit.sName[o]) << 8) | static_cast<U8>(s_WptEdit.sName[o + 1]));
}

void s_vSetUnit(S32 o, U16 u) {
  s_WptEdit.sName[o] = static_cast<char>(u >> 8);
  s_WptEdit.sName[o + 1] = static_cast<char>(u & 0xFF);
}

bool s_bBlank(U16 u) { return u == kBlank || u == kIdeographicBlank; }

// The record must already be in s_WptEdit.Waypoint. Clearing the buffer first also sets the zero
// unit after the fifth, which the loader is not given room for.
void s_vLoadName(void) {
  std::memset(s_WptEdit.sName, 0, sizeof s_WptEdit.sName);
  s_WptEdit.bNarrowName = NAV_EDIT_bLoadName(s_WptEdit.Waypoint.sName, sizeof s_WptEdit.Waypoint.sName, s_WptEdit.sName, kNameUnits,
                                         s_WptEdit.acNarrowTail);
}

// The edited units as the record's name (sizeof WAYPOINT::sName bytes at pc).
void s_vStoredName(char* pc) {
  NAV_EDIT_vStoreName(s_WptEdit.sName, kNameUnits, s_WptEdit.acNarrowTail, s_WptEdit.bNarrowName, pc, sizeof s_WptEdit.Waypoint.sName);
}

// Cuts blank units from the end of the name; the first unit always stays.
void s_vTrimName(void) {
  // Stays at -2 for an empty name, so the loop below does not run. With A, B, blank, blank the
  // last unit is at 6; offsets 6 and 4 are cleared and the loop stops at B, offset 2.
  S32 nLast = -2;
  for (S32 o = 0; o <= kLastNameOffset && s_u16Unit(o) != 0; o += 2) nLast = o;
  while (nLast > 0 && s_bBlank(s_u16Unit(nLast))) {
    s_vSetUnit(nLast, 0);
    nLast -= 2;
  }
}

// ---- Position texts --------------------------------------------------------------------------------

S32 s_nStep(void) { return U_WSTRING_bIsUnicodeLanguage() ? 2 : 1; }

// The offset must be a multiple of s_nStep(), or a wide read would mix halves of two characters.
U16 s_u16At(const char* pc, S32 o) {
  if (s_nStep() == 1) return static_cast<U8>(pc[o]);
  return static_cast<U16>((static_cast<U8>(pc[o]) << 8) | static_cast<U8>(pc[o + 1]));
}

void s_vSetAt(char* pc, S32 o, U16 u) {
  if (s_nStep() == 1) {
    pc[o] = static_cast<char>(u);
    return;
  }
  pc[o] = static_cast<char>(u >> 8);
  pc[o + 1] = static_cast<char>(u & 0xFF);
}

// Length in bytes, not characters. The bound keeps the scan inside the buffer even when no
// terminator is found.
S32 s_nTextLength(const char* pc) {
  S32 n = 0;
  while (n + s_nStep() <= NAV_POSITION_TEXT_BYTES && s_u16At(pc, n) != 0) n += s_nStep();
  return n;
}

// Accepts the ASCII digits and the full-width ones, U+FF10 to U+FF19, which wide text may hold.
bool s_bDigit(U16 u) { return (u >= '0' && u <= '9') || (u >= 0xFF10 && u <= 0xFF19); }
// Only meaningful after s_bDigit has accepted the unit; anything below '0' would wrap round to a
// large value.
U16 s_u16DigitValue(U16 u) { return u >= 0xFF10 ? static_cast<U16>(u - 0xFF10) : static_cast<U16>(u - '0'); }
bool s_bIsChar(U16 u, char c) { return U_WSTRING_bIsCharEqual(u, static_cast<U8>(c)) != FALSE; }

// The first character of a message in the page's language.
U16 s_u16FirstChar(LANGUAGE_MESSAGE p) { return s_u16At(NAV_EDIT_pcText(p, s_WptEdit.nLang), 0); }

// Parses a position text; a longitude must also lie within -180..180 degrees.
bool s_bParse(bool bLat, double* pd) {
  const char* pc = bLat ? s_WptEdit.sLat : s_WptEdit.sLon;
  double d = 0.0;
  if (!U_NAV_bParsePosition(bLat ? D_POSITION_LAT : D_POSITION_LON, pc, &d, s_WptEdit.ePosFormat)) return false;
  // Needed because the digits are stepped one by one: a first digit of 1 still allows a second
  // digit of 9, which makes 190 degrees or more.
  if (!bLat && (d < -180.0 || d > 180.0)) return false;
  *pd = d;
  return true;
}

// A changed longitude must be valid before it is left.
bool s_bLonLeavable(void) {
  double d = 0.0;
  // An untouched longitude passes without being parsed, so the user can always leave a text that
  // was not edited.
  if (!s_WptEdit.bLonDirty || s_bParse(false, &d)) return true;
  T_NAV_vSetNavUIError(Invalid_Longitude);
  return false;
}

// Changes the character under the cursor in place, without carrying into its neighbours. Offset 0
// holds the hemisphere letter, which up and down both toggle; digits wrap within a limit taken
// from the character before them.
BOOLEAN s_bPosStep(bool bLat, bool bUp) {
  WPT_EDIT& w = s_WptEdit;
  char* pc = bLat ? w.sLat : w.sLon;
  const S32 o = w.nPosition;
  const U16 u = s_u16At(pc, o);
  if (o == 0) {
    const U16 uPos = s_u16FirstChar(bLat ? Direction_N : Direction_E);
    const U16 uNeg = s_u16FirstChar(bLat ? Direction_S : Direction_W);
    // Anything other than the positive letter becomes the positive one, so an unexpected character
    // is replaced at the first step.
    s_vSetAt(pc, 0, u == uPos ? uNeg : uPos);
  } else if (s_bDigit(u)) {
    const U16 uPrev = s_u16At(pc, o - s_nStep());
    const bool bAfterBlank = uPrev == kBlank || uPrev == kIdeographicBlank;
    const bool bAfterMark = s_bIsChar(uPrev, NAV_DEGREE_SIGN) || s_bIsChar(uPrev, '\'');
    // The first degree digit runs to 7 for latitude and to 1 for longitude. The digit after a
    // degree or minute mark is a tens digit of minutes or seconds and runs to 5; other digits run
    // to 9. So up on a 5 right after the degree sign gives 0, and down on that 0 gives 5.
    const U16 uTop = bAfterBlank ? (bLat ? 7 : 1) : bAfterMark ? 5 : 9;
    const U16 d = s_u16DigitValue(u);
    if (bUp) {
      // The comparison also catches a digit already above its limit: an 8 in the first latitude
      // place goes to 0.
      s_vSetAt(pc, o, d >= uTop ? static_cast<U16>('0') : static_cast<U16>(u + 1));
    } else {
      s_vSetAt(pc, o, d == 0 ? static_cast<U16>('0' + uTop) : static_cast<U16>(u - 1));
    }
  } else {
    // Neither letter nor digit: the key counts as handled, but nothing is marked as changed.
    return TRUE;
  }
  (bLat ? w.bLatDirty : w.bLonDirty) = TRUE;
  w.bDirty = TRUE;
  return TRUE;
}

// Moves to the next digit, skipping marks, points and blanks. Past the last digit it leaves the
// value for the field below: latitude goes to longitude unchecked, longitude goes to the icon only
// when it is valid.
BOOLEAN s_bPosRight(bool bLat) {
  WPT_EDIT& w = s_WptEdit;
  const char* pc = bLat ? w.sLat : w.sLon;
  const S32 nLen = s_nTextLength(pc);
  for (S32 o = w.nPosition + s_nStep(); o < nLen; o += s_nStep()) {
    if (s_bDigit(s_u16At(pc, o))) {
      w.nPosition = o;
      return TRUE;
    }
  }
  if (bLat) {
    w.eState = WPT_EDIT_LON;
    w.nPosition = 0;
    return TRUE;
  }
  // State and cursor stay as they are, so the user remains on the last digit, and FALSE makes the
  // key handler give the failure click.
  if (!s_bLonLeavable()) return FALSE;
  w.eState = WPT_EDIT_ICON;
  w.nPosition = 0;
  return TRUE;
}

// Moves back to the previous digit, or to the hemisphere letter when no digit is left. From the
// letter it returns to the field itself, for longitude only when the text is valid.
BOOLEAN s_bPosLeft(bool bLat) {
  WPT_EDIT& w = s_WptEdit;
  const char* pc = bLat ? w.sLat : w.sLon;
  if (w.nPosition <= 0) {
    if (!bLat && !s_bLonLeavable()) return FALSE;
    w.eState = bLat ? WPT_EDIT_LAT : WPT_EDIT_LON;
    w.nPosition = 0;
    return TRUE;
  }
  S32 o = w.nPosition - s_nStep();
  while (o > 0 && !s_bDigit(s_u16At(pc, o))) o -= s_nStep();
  w.nPosition = o < 0 ? 0 : o;
  return TRUE;
}

// ---- Actions ---------------------------------------------------------------------------------

BOOLEAN s_bNameStep(bool bUp) {
  WPT_EDIT& w = s_WptEdit;
  const U16 u = s_u16Unit(w.nPosition);
  const LANGUAGE lang = nCurrentLanguage();
  // In these languages the first unit steps through a sequence of its own; the remaining units use
  // the alphabet of the page's language.
  const bool bTypeCode = w.nPosition == 0 && (lang == LANGUAGE_KOREAN || lang == LANGUAGE_CHINESE_SIMPLIFIED ||
                                              lang == LANGUAGE_CHINESE_TRADITIONAL);
  U16 uNew = 0;
  if (bTypeCode) {
    uNew = bUp ? T_NAV_EDIT_u16NextChineseWaypoint(u) : T_NAV_EDIT_u16PrevChineseWaypoint(u);
  } else {
    uNew = bUp ? T_NAV_u16NextWCharInAlphabet(w.nLang, u) : T_NAV_u16PrevWCharInAlphabet(w.nLang, u);
  }
  s_vSetUnit(w.nPosition, uNew);
  w.bDirty = TRUE;
  return TRUE;
}

BOOLEAN s_bNameUp(void) { return s_bNameStep(true); }
BOOLEAN s_bNameDown(void) { return s_bNameStep(false); }

// Moves one unit on and lengthens the name when the cursor stands on its last unit. From the fifth
// unit it trims the name and goes to the next field, which is Save for a waypoint with MOB status.
BOOLEAN s_bNameRight(void) {
  WPT_EDIT& w = s_WptEdit;
  if (w.nPosition < kLastNameOffset) {
    if (s_u16Unit(w.nPosition + 2) == 0) {
      // With AB and the cursor on B at 2, offset 4 becomes a blank and offset 6 is set to zero, so
      // the name still ends right after the new unit. The check on the next line keeps the write
      // within the five units.
      s_vSetUnit(w.nPosition + 2, kBlank);
      if (w.nPosition + 4 <= kLastNameOffset) s_vSetUnit(w.nPosition + 4, 0);
    }
    w.nPosition += 2;
    return TRUE;
  }
  s_vTrimName();
  w.nPosition = 0;
  w.eState = s_bMob() ? WPT_EDIT_SAVE : WPT_EDIT_LAT;
  return TRUE;
}

BOOLEAN s_bNameLeft(void) {
  WPT_EDIT& w = s_WptEdit;
  const U16 u = s_u16Unit(w.nPosition);
  // The fifth unit has no successor, so it counts as the end of the name.
  const U16 uNext = w.nPosition + 2 <= kLastNameOffset ? s_u16Unit(w.nPosition + 2) : 0;
  // The first unit always stays: a name never becomes empty here.
  if (w.nPosition > 0 && s_bBlank(u) && uNext == 0) s_vSetUnit(w.nPosition, 0);
  // Together with the clearing above, this undoes what moving right added: from A, blank, blank
  // with the cursor at 4, two steps left remove both blanks.
  w.nPosition -= 2;
  // In a name stored as 8-bit text, the step from the second unit leaves the value at once instead
  // of stopping on the first.
  if (w.nPosition == 0 && w.bNarrowName) w.nPosition = -2;
  if (w.nPosition < 0) {
    w.eState = WPT_EDIT_NAME;
    w.nPosition = 0;
  }
  return TRUE;
}

BOOLEAN s_bLatUp(void) { return s_bPosStep(true, true); }
BOOLEAN s_bLatDown(void) { return s_bPosStep(true, false); }
BOOLEAN s_bLatRight(void) { return s_bPosRight(true); }
BOOLEAN s_bLatLeft(void) { return s_bPosLeft(true); }
BOOLEAN s_bLonUp(void) { return s_bPosStep(false, true); }
BOOLEAN s_bLonDown(void) { return s_bPosStep(false, false); }
BOOLEAN s_bLonRight(void) { return s_bPosRight(false); }
BOOLEAN s_bLonLeft(void) { return s_bPosLeft(false); }

BOOLEAN s_bIconUp(void) {
  U8& i = s_WptEdit.Waypoint.u8Icon;
  // Steps down through the icons and wraps from 0 to 70. Numbers above 71 are also brought back to
  // 70.
  if (i == 0 || i > kLastIcon + 1) {
    i = kLastIcon;
  } else {
    --i;
    if (i == kLastIcon + 1) i = kLastIcon;
    // From 31 the decrement gives 30, which is passed over, so the result is 29.
    if (i == kMobIcon) i = kMobIcon - 1;
  }
  s_WptEdit.bDirty = TRUE;
  return TRUE;
}

BOOLEAN s_bIconDown(void) {
  U8& i = s_WptEdit.Waypoint.u8Icon;
  // 70 and anything above wrap to 0; 29 becomes 30 and is then moved on to 31 by the next line.
  i = static_cast<U8>(i >= kLastIcon ? 0 : i + 1);
  if (i == kMobIcon) i = kMobIcon + 1;
  s_WptEdit.bDirty = TRUE;
  return TRUE;
}

BOOLEAN s_bSave(void) {
  // Calls the common part and not T_NAV_vEWSave, because the key handler clicks for an action that
  // returns TRUE and there would be two clicks.
  T_NAV_vEWSaveCommon();
  return TRUE;
}

// Leaves without storing. The state is reset before the callback runs, so the reset cannot undo
// anything the callback sets up.
void s_vClose(void) {
  T_NAV_EDIT_vResetState();
  if (s_WptEdit.pCancel != nullptr) s_WptEdit.pCancel(s_WptEdit.nIndex);
}

// Steps out one level: from a value to its field, and from a field out of the page. Each value is
// tidied or checked as on leaving it with the cursor, so the fields hold a trimmed name and a
// longitude that passed its check.
void s_vExit(void) {
  WPT_EDIT& w = s_WptEdit;
  switch (w.eState) {
    case WPT_EDIT_NAME_VALUE:
      s_vTrimName();
      w.eState = WPT_EDIT_NAME;
      w.nPosition = 0;
      NAV_EDIT_vClick(true);
      break;
    case WPT_EDIT_LAT_VALUE:
    case WPT_EDIT_ICON_VALUE:
      // Relies on each value state following its field directly in the enum.
      w.eState = static_cast<WPT_EDIT_STATE>(w.eState - 1);
      w.nPosition = 0;
      NAV_EDIT_vClick(true);
      break;
    case WPT_EDIT_LON_VALUE:
      if (!s_bLonLeavable()) {
        NAV_EDIT_vClick(false);
        break;
      }
      w.eState = WPT_EDIT_LON;
      w.nPosition = 0;
      NAV_EDIT_vClick(true);
      break;
    case WPT_EDIT_NAME:
    case WPT_EDIT_LAT:
    case WPT_EDIT_LON:
    case WPT_EDIT_ICON:
    case WPT_EDIT_SAVE:
      // Set by any step, so changing a value and stepping it back still brings up the question.
      // The page state is left as it is until one of the two answers runs.
      if (w.bDirty) {
        T_MESSAGEBOX_vSetupConfMessageWithTitle(Save_Changes[nCurrentLanguage()], T_NAV_vEWCancel, T_NAV_vEWSave, TRUE,
                                                0);
      } else {
        s_vClose();
      }
      NAV_EDIT_vClick(true);
      break;
    default:
      T_NAV_EDIT_vResetState();
      break;
  }
}

}  // namespace

// ---- Setup, keys, saves -------------------------------------------------------------------------

void T_NAV_EDIT_vEditWaypointSetup(U32 nIndex, NAV_EDIT_SELECT_WAYPOINT_FUNCTION* pSave,
                                   NAV_EDIT_SELECT_WAYPOINT_FUNCTION* pCancel, LANGUAGE_MESSAGE pTitle) {
  // Held until the page is opened, so that neither drawing nor key handling under the same lock
  // sees a half-filled struct.
  L_MUTEX_LockWait(RES_NAV_EDIT);
  WPT_EDIT& w = s_WptEdit;
  w.eState = WPT_EDIT_NAME;
  w.nPosition = 0;
  U32 u32Format = F_DD_MM_MMM;
  BOOLEAN bValid = FALSE;
  // A failed read may leave the variable in any state, so the default is set again.
  if (!H_DATABASE_bFetchU32(FCID_SIPF, &u32Format, &bValid, nullptr)) u32Format = F_DD_MM_MMM;
  w.ePosFormat = static_cast<NAV_FORMAT_ENUM>(u32Format);
  w.nLang = nCurrentLanguage();
  w.nIndex = nIndex;
  std::memset(&w.Waypoint, 0, sizeof w.Waypoint);
  // The record was zeroed above, so an index without a stored waypoint starts from an all-zero
  // one.
  if (nIndex < 0xFFFF) T_NAV_vCopyWaypoint(static_cast<U16>(nIndex), &w.Waypoint);
  s_vLoadName();
  POSITION pos{0.0, 0.0};
  nv_MeterToDegr(&w.Waypoint.pt, &pos);
  U32 u32Datum = 0;
  // The stored point converts to WGS84 degrees, while the user reads and edits in the chosen
  // datum. Without that setting the WGS84 values are shown. Saving applies the reverse shift under
  // the same condition; the two must stay matched or each edit would move the point.
  if (H_DATABASE_bFetchU32(FCID_SDTM, &u32Datum, &bValid, nullptr)) {
    double dLat = pos.lat, dLon = pos.lon;
    WGS84_2_Datum(pos.lat, pos.lon, &dLat, &dLon, static_cast<DATUM_PLANE>(u32Datum));
    pos = {dLat, dLon};
  }
  std::memset(w.sLat, 0, sizeof w.sLat);
  std::memset(w.sLon, 0, sizeof w.sLon);
  // Uses the format and language set above, so those assignments must come first. The same format
  // is used later to parse the text.
  U_NAV_vFormatPosition(D_POSITION_LAT, pos.lat, w.sLat, w.ePosFormat, w.nLang, IPS_SPACE);
  U_NAV_vFormatPosition(D_POSITION_LON, pos.lon, w.sLon, w.ePosFormat, w.nLang, IPS_SPACE);
  w.bLatDirty = w.bLonDirty = w.bDirty = FALSE;
  w.pSave = pSave;
  w.pCancel = pCancel;
  NAV_EDIT_vOpen(NAV_EDIT_WAYPOINT, pTitle);
  L_MUTEX_Unlock(RES_NAV_EDIT);
}

// TRUE means the key was consumed, FALSE that it is not one for this page. An entry in the action
// table takes precedence over the state table, so a direction with an action never reaches the
// plain field move.
BOOLEAN T_NAV_vEditWaypointHandleKeys(const MSG_KEY_CHANGE* pKey) {
  WPT_EDIT& w = s_WptEdit;
  if (pKey->key == KEY_BIT_EXIT) {
    s_vExit();
    return TRUE;
  }
  if (pKey->key != KEY_BIT_CURSOR) return FALSE;
  const bool bMob = s_bMob();
  // With MOB status, south from the name goes straight to Save, and north or west from Save goes
  // back to the name. Written in both cases, because the table keeps its values from one waypoint
  // to the next.
  s_aeNextState[WPT_EDIT_NAME][2] = bMob ? WPT_EDIT_SAVE : WPT_EDIT_LAT;
  s_aeNextState[WPT_EDIT_SAVE][0] = bMob ? WPT_EDIT_NAME : WPT_EDIT_ICON;
  s_aeNextState[WPT_EDIT_SAVE][3] = bMob ? WPT_EDIT_NAME : WPT_EDIT_ICON;
  int nColumn = -1;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
      nColumn = 0;
      break;
    case CURSOR_EAST:
      nColumn = 1;
      break;
    case CURSOR_SOUTH:
      nColumn = 2;
      break;
    case CURSOR_WEST:
      nColumn = 3;
      break;
    default:
      return TRUE;
  }
  // Guards both table lookups below against an index outside their rows.
  if (w.eState < 0 || w.eState >= WPT_EDIT_STATE_COUNT) return TRUE;
  if (WPT_ACTION* pAction = s_apAction[w.eState][nColumn]) {
    if (pAction()) {
      // A held key repeats the action but clicks only for the first count; a refused action clicks
      // every time.
      if (pKey->count <= 1) NAV_EDIT_vClick(true);
    } else {
      NAV_EDIT_vClick(false);
    }
    return TRUE;
  }
  const WPT_EDIT_STATE eNext = s_aeNextState[w.eState][nColumn];
  if (eNext != WPT_EDIT_NONE) {
    w.eState = eNext;
    w.nPosition = 0;
    NAV_EDIT_vClick(true);
  }
  return TRUE;
}

// Writes the edited texts back into the copied record, stores it, closes the page and then reports
// to pSave. It makes no sound, so each caller sees to the click.
void T_NAV_vEWSaveCommon(void) {
  WPT_EDIT& w = s_WptEdit;
  s_vStoredName(w.Waypoint.sName);
  // An unedited position is not parsed again, since the text has fewer digits than the stored
  // point and saving a new name would shift it.
  if (w.bLatDirty || w.bLonDirty) {
    double dLat = 0.0, dLon = 0.0;
    // A text that does not read leaves the stored position as it was.
    const bool bLat = U_NAV_bParsePosition(D_POSITION_LAT, w.sLat, &dLat, w.ePosFormat) != FALSE;
    const bool bLon = U_NAV_bParsePosition(D_POSITION_LON, w.sLon, &dLon, w.ePosFormat) != FALSE;
    // Both axes are needed even if one was edited, because the datum shift takes latitude and
    // longitude together.
    if (bLat && bLon) {
      U32 u32Datum = 0;
      BOOLEAN bValid = FALSE;
      if (H_DATABASE_bFetchU32(FCID_SDTM, &u32Datum, &bValid, nullptr)) {
        double dWLat = dLat, dWLon = dLon;
        Datum_2_WGS84(static_cast<DATUM_PLANE>(u32Datum), dLat, dLon, &dWLat, &dWLon);
        dLat = dWLat;
        dLon = dWLon;
      }
      const POSITION pos{dLat, dLon};
      POINT pt{0, 0};
      nv_DegrToMeter(&pos, &pt);
      // Only the edited axis is replaced; the other keeps its stored value exactly instead of one
      // rounded through the text.
      if (w.bLatDirty) w.Waypoint.pt.y = pt.y;
      if (w.bLonDirty) w.Waypoint.pt.x = pt.x;
    }
  }
  if (w.nIndex < 0xFFFF) T_NAV_vSaveWaypoint(static_cast<U16>(w.nIndex), &w.Waypoint, FALSE, FALSE);
  T_NAV_EDIT_vResetState();
  if (w.pSave != nullptr) w.pSave(w.nIndex);
}

// Runs as an answer of the message box, outside the key handler, and therefore clicks itself.
void T_NAV_vEWSave(void) {
  T_NAV_vEWSaveCommon();
  NAV_EDIT_vClick(true);
}

void T_NAV_vEWCancel(void) {
  s_vClose();
  NAV_EDIT_vClick(true);
}

// ---- Drawing ------------------------------------------------------------------------------------

namespace {

// The selection frame is sized from the text width, so it fits the label in any language. The fill
// sits one pixel inside the outline.
void s_vLabel(BITMAP* pBitmap, S32 y, LANGUAGE_MESSAGE pLabel, bool bSelected) {
  const char* pc = NAV_EDIT_pcText(pLabel, s_WptEdit.nLang);
  if (bSelected) {
    const S32 w = Width(Bold17(), pc);
    RoundedOutline(pBitmap, 130, 295, y - 5, w + 9, 33, 3);
    RoundedFill(pBitmap, 128, 296, y - 4, w + 7, 31, 3);
  }
  Text(pBitmap, 131, 300, y, Bold17(), pc);
}

// A text character by character (units in wide text) from x = 440, the one at the cursor
// boxed.
void s_vEditedText(BITMAP* pBitmap, S32 y, const char* pc, S32 nLen, S32 nStep, S32 nCursor) {
  S32 x = 440;
  for (S32 o = 0; o < nLen; o += nStep) {
    // One character of at most two bytes; the remaining zero bytes end the string in narrow and
    // wide text alike.
    char ac[4] = {};
    std::memcpy(ac, pc + o, static_cast<size_t>(nStep));
    const S32 cw = Width(Bold17(), ac);
    if (o == nCursor) {
      const POINT pt{x, y - 3};
      G_BOX_vDraw(pBitmap, Color(130), &pt, static_cast<U32>(cw + 5), 29);
      Text(pBitmap, 131, x + 3, y, Bold17(), ac);
      // The boxed character takes 6 more than its own width: one 10 wide gets a box of 15, and the
      // next starts at x + 16. The text after the cursor therefore shifts as the cursor moves.
      x += cw + 6;
    } else {
      Text(pBitmap, 131, x, y, Bold17(), ac);
      x += cw;
    }
  }
}

void s_vFooter(BITMAP* pBitmap) {
  const WPT_EDIT& w = s_WptEdit;
  RoundedOutline(pBitmap, 131, 290, 24, 380, 76, 5);
  RoundedOutline(pBitmap, 131, 291, 25, 378, 74, 3);
  char acLine[120] = {};
  char acDate[20] = {};
  // Tries the time with seconds first and drops them if time and date do not fit side by side. The
  // second result is used even if it is still too wide.
  for (const BOOLEAN bSeconds : {TRUE, FALSE}) {
    char acTime[64] = {};
    std::memset(acDate, 0, sizeof acDate);
    T_INFO_vFormatTime(static_cast<S32>(w.Waypoint.u32DateTime), bSeconds, TRUE, acTime, acDate, nullptr);
    std::memset(acLine, 0, sizeof acLine);
    U_WSTRING_vw_strncpy(acLine, NAV_EDIT_pcText(Created, w.nLang), sizeof acLine - 2, FALSE);
    NAV_EDIT_vCatAscii(acLine, sizeof acLine, ": ");
    NAV_EDIT_vCat(acLine, sizeof acLine, acTime);
    NAV_EDIT_vCatAscii(acLine, sizeof acLine, " ");
    // 348 is the space between the left text edge at 306 and the right edge at 654, against which
    // the date is aligned below.
    if (Width(Bold17(), acLine) + Width(Bold17(), acDate) <= 348) break;
  }
  Text(pBitmap, 131, 306, 38, Bold17(), acLine);
  Text(pBitmap, 131, 654 - Width(Bold17(), acDate), 38, Bold17(), acDate);
  // Zero means no depth was recorded with the waypoint, so the second line is left out.
  if (w.Waypoint.u16Depth == 0) return;
  const UNIT_TYPE eUnits = H_DATABASE_CurrentUnits(D_DEPTH);
  char acValue[32] = {};
  // The depth is stored in hundredths: 1250 is passed on as 12.5.
  T_INFO_vFormatDepth(w.Waypoint.u16Depth * 0.01, eUnits, acValue, FALSE);
  char acDepth[80] = {};
  U_WSTRING_vw_strncpy(acDepth, NAV_EDIT_pcText(Depth, w.nLang), sizeof acDepth - 2, FALSE);
  NAV_EDIT_vCatAscii(acDepth, sizeof acDepth, ": ");
  NAV_EDIT_vCat(acDepth, sizeof acDepth, acValue);
  NAV_EDIT_vCat(acDepth, sizeof acDepth, H_DATABASE_pcUnitsString(eUnits, w.nLang));
  Text(pBitmap, 131, 306, 68, Bold17(), acDepth);
}

}  // namespace

// Draws back to front: page and frames, then row boxes, then values and the icon on top. It only
// reads the page state, so it may run at any time between two keys.
void T_NAV_vEditWaypointRender(BITMAP* pBitmap) {
  const WPT_EDIT& w = s_WptEdit;
  const WPT_EDIT_STATE e = w.eState;
  const bool bMob = s_bMob();
  RoundedFill(pBitmap, 128, 289, 23, 382, 394, 6);
  T_NAV_vDrawTitleBoxString(pBitmap, NAV_EDIT_pcText(NAV_EDIT_pTitle(), w.nLang));
  RoundedOutline(pBitmap, 131, 290, 96, 380, 320, 5);
  RoundedOutline(pBitmap, 131, 291, 97, 378, 318, 3);
  RoundedFill(pBitmap, 129, 292, 98, 376, 316, 3);

  // y is measured from the bottom: the rows lie 53 apart, from 340 for the name down to 181 for
  // the icon, in the order in which south visits them.
  struct Row {
    LANGUAGE_MESSAGE pLabel;
    S32 y;
    WPT_EDIT_STATE eField;
  };
  const Row aRows[] = {{Name, 340, WPT_EDIT_NAME},
                       {Latitude_Label, 287, WPT_EDIT_LAT},
                       {Longitude_Label, 234, WPT_EDIT_LON},
                       {Icon_Label, 181, WPT_EDIT_ICON}};
  for (const Row& r : aRows) {
    s_vLabel(pBitmap, r.y, r.pLabel, e == r.eField);
    const bool bEditing = e == r.eField + 1;
    // Fields that cannot be entered with MOB status lose their box but still show their values.
    const bool bBoxed = r.eField == WPT_EDIT_NAME || !bMob;
    if (r.eField == WPT_EDIT_ICON) {
      if (bBoxed) RoundedOutline(pBitmap, 130, 432, 176, 36, 36, 3);
      continue;
    }
    if (bEditing) RoundedFill(pBitmap, 128, 432, r.y - 4, 232, 31, 3);
    if (bBoxed) RoundedOutline(pBitmap, 130, 432, r.y - 5, 232, 33, 3);
  }
  // Name.
  if (e == WPT_EDIT_NAME_VALUE) {
    S32 nLen = 0;
    while (nLen <= kLastNameOffset && s_u16Unit(nLen) != 0) nLen += 2;
    s_vEditedText(pBitmap, 340, w.sName, nLen, 2, w.nPosition);
  } else {
    // Two bytes longer than the record's field, so a name that fills the field is still
    // terminated, even as wide text.
    char acName[sizeof w.Waypoint.sName + 2] = {};
    // Outside editing, the name is shown as it would be stored, including any 8-bit characters
    // kept after the fifth.
    s_vStoredName(acName);
    POINT pt{440, 343};
    T_NAV_EDIT_vRenderWyptRteTrkName(pBitmap, Color(131), &pt, Bold17(), acName);
  }
  // Latitude and longitude.
  for (const bool bLat : {true, false}) {
    const char* pc = bLat ? w.sLat : w.sLon;
    const S32 y = bLat ? 287 : 234;
    const WPT_EDIT_STATE eValue = bLat ? WPT_EDIT_LAT_VALUE : WPT_EDIT_LON_VALUE;
    if (e == eValue) {
      s_vEditedText(pBitmap, y, pc, s_nTextLength(pc), s_nStep(), w.nPosition);
    } else {
      Text(pBitmap, 131, 440, y, Bold17(), pc);
    }
  }
  // Icon.
  if (e == WPT_EDIT_ICON_VALUE) RoundedFill(pBitmap, 100, 433, 177, 34, 34, 3);
  // A stored icon number may lie beyond the table or have no picture; the box then stays empty.
  if (w.Waypoint.u8Icon < NAV_ICON_COUNT && g_NAV_Icons_Large[w.Waypoint.u8Icon] != nullptr) {
    const ICON* pIcon = g_NAV_Icons_Large[w.Waypoint.u8Icon];
    // Centres the icon in the box, working in tenths to keep the half pixel until the division: a
    // width of 25 gives (175 - 125) / 10 = 5 on the left.
    Icon(pBitmap, pIcon, 433 + (175 - 5 * IconWidth(pIcon)) / 10, 177 + (175 - 5 * IconHeight(pIcon)) / 10);
  }
  // Save.
  const char* pcSave = NAV_EDIT_pcText(Save, w.nLang);
  // The button grows with the translated word, and the arrow is placed just after the text.
  const S32 wSave = Width(Bold17(), pcSave);
  if (e == WPT_EDIT_SAVE) {
    RoundedFill(pBitmap, 128, 295, 124, wSave + 21, 31, 3);
    U_MENU_vDrawArrowRight(pBitmap, wSave + 301, 128, 23, 131);
  }
  RoundedOutline(pBitmap, 130, 295, 123, wSave + 23, 33, 3);
  Text(pBitmap, 131, 300, 128, Bold17(), pcSave);
  s_vFooter(pBitmap);
}
