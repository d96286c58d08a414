// Menu rows: turns the menu model into what the menu layers draw. It formats each row's
// value text in the display unit with the control's limits, measures the rows to size the
// menu box, keeps copies of the routes and waypoints that rows name, and draws the row that
// has the focus with its control. Runs on the menu task and in the menu layers on the view
// task, always with RES_MENU held; data-store fetches and navigation-store copies take
// their own locks after it.
#include "ui/t_menurows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lang_messages.h"
#include "nav/nav_icons.h"
#include "nav/t_nav_twr.h"
#include "system/error.h"
#include "system/u_reset.h"
#include "ui/t_info.h"
#include "ui/t_menulist.h"
#include "ui/u_menu_control.h"
#include "ui/u_menucontrol.h"
#include "ui/u_menudraw.h"
#include "ui/u_menuicons.h"
#include "util/u_convert.h"

using namespace menudraw;

namespace {

constexpr size_t kValueSize = sizeof(MENU_ITEM::value_string);
// s_vFormat clears and fills this many bytes for the minimum text as well as the maximum, so
// minString must not be smaller than maxString.
constexpr size_t kLimitSize = sizeof(M_SLIDER_PARAMETERS::maxString);
constexpr S32 kRowPitch = 54;
constexpr S32 kSelectorMinWidth = 148;
constexpr S32 kSelectorRightLimit = 750;
// Must equal the number of keys listed in s_nRouteKey, whose result indexes the array of this size
// directly.
constexpr int kRoutesNamed = 5;  // IRT0..IRT4

// Copies of the navigation items that rows name, refreshed by every width finding.
ROUTE s_CursoredRouteList[kRoutesNamed];
WAYPOINT s_LastCreatedWaypoint;
WAYPOINT s_CursorWaypoint;
ROUTE s_LastSavedRoute;
ROUTE s_CurrentTravelingRoute;
// FALSE until the first successful copy of the traveling route; T_MENU_pcNamedItem checks it so
// that it never returns the name of a route that was not copied yet.
BOOLEAN s_bTravelingRouteCopied = FALSE;

MENU_STATE& S() { return *T_MENU_pState(); }

// The result may be NULL, either because the text itself is missing or because its entry for the
// current language is. s_vCopy and s_vAppend accept that.
const char* s_text(MENU_TEXT p) { return p == nullptr ? nullptr : p[nCurrentLanguage()]; }

// ---- Text building in the current text form, bounded to the destination.

void s_vCopy(char* pDest, size_t size, const char* pSource) {
  // Clearing everything and copying at most size - 2 bytes keeps two zero bytes at the end, which
  // terminate the text in the 8-bit form and in the two-byte form. The size must be at least 2,
  // because the subtraction is unsigned.
  std::memset(pDest, 0, size);
  if (pSource != nullptr) U_WSTRING_vw_strncpy(pDest, pSource, static_cast<U32>(size - 2), FALSE);
}

// Appends as much of the source as fits and drops the rest; a NULL source or a full destination
// leaves the text as it was. The destination must already hold a terminated text, since the append
// point comes from its length.
void s_vAppend(char* pDest, size_t size, const char* pSource) {
  if (pSource == nullptr) return;
  const size_t used = U_WSTRING_u32w_strlen(pDest, FALSE);
  if (used + 2 >= size) return;
  U_WSTRING_vw_strncat(pDest, pSource, static_cast<U32>(size - used - 2), FALSE);
  // Two zero bytes again, so that a text cut at the end of the buffer is terminated in the
  // two-byte form too.
  pDest[size - 1] = '\0';
  pDest[size - 2] = '\0';
}

// An ASCII text (number, unit spacing) in the current text form.
void s_vAppendAscii(char* pDest, size_t size, const char* pcAscii) {
  // The limit of 38 leaves room for the conversion in place: 37 characters and the terminator take
  // at most 76 bytes when each becomes two bytes wide, and the buffer has 80.
  char ac[80] = {};
  std::snprintf(ac, 38, "%s", pcAscii);
  U_WSTRING_vReplaceNarrowWithWide(ac);
  s_vAppend(pDest, size, ac);
}

// ---- Numbers.

DB_DATA_TYPE s_Number(DATA_FORMAT format, double d) {
  // Zeroed first because only the member that belongs to the format is written below.
  DB_DATA_TYPE v{};
  if (format == DF_FLOAT) {
    v.fVal = static_cast<float>(d);
  } else if (format != DF_UNSIGNED32) {
    v.s32Val = static_cast<S32>(d);
  } else {
    // A negative number becomes 0, since converting a negative double to an unsigned type is
    // undefined.
    v.u32Val = static_cast<U32>(d < 0 ? 0 : d);
  }
  return v;
}

// The reverse of s_Number. A double holds every 32-bit integer exactly, so limits can be compared
// in one type whatever the row's format is.
double s_dValue(DATA_FORMAT format, DB_DATA_TYPE v) {
  if (format == DF_FLOAT) return v.fVal;
  if (format == DF_UNSIGNED32) return v.u32Val;
  return v.s32Val;
}

U8 s_u8Precision(float fIncrement) {
  // Works in thousandths of a unit and looks for the coarsest decimal place that still shows the
  // step: 5 gives 5000 and no decimals, 0.5 gives 500 and one, 0.25 gives 250 and two.
  const int n = static_cast<int>(fIncrement * 1000.0f);
  if (n % 1000 == 0) return 0;
  if (n % 100 == 0) return 1;
  if (n % 10 == 0) return 2;
  return 3;
}

// The value as text in the current form: float with the precision's decimals, else "%d".
void s_vFormat(char* pDest, DATA_FORMAT format, DB_DATA_TYPE v, U8 u8Precision) {
  char ac[80] = {};
  if (format == DF_FLOAT) {
    U_MENU_vPrecisionFormat(ac, v.fVal, u8Precision);
  } else {
    std::snprintf(ac, 38, "%d", static_cast<int>(format == DF_UNSIGNED32 ? static_cast<S32>(v.u32Val) : v.s32Val));
    U_WSTRING_vReplaceNarrowWithWide(ac);
  }
  // The destination must have kLimitSize bytes, as all of them are cleared, not just those the
  // number needs.
  s_vCopy(pDest, kLimitSize, ac);
}

// ---- Limits.

bool s_bUnitIndependent(const MENU_LIMITS* pLimits) { return pLimits[0].Units == U_NONE; }

// The entry for a unit: 0 for unit-independent limits, else the unit's own, else the closing
// U_NONE entry. *pbOwn tells whether the unit had an entry of its own.
int s_nLimitsIndex(const MENU_LIMITS* pLimits, UNIT_TYPE units, bool* pbOwn = nullptr) {
  // A table that depends on the unit must end with a U_NONE entry, which is what stops the scan.
  // With entries for U_KM, U_METRES and U_NONE, U_METRES gives index 1, while U_FEET gives index 2
  // and *pbOwn false.
  int n = 0;
  if (!s_bUnitIndependent(pLimits)) {
    while (pLimits[n].Units != U_NONE && pLimits[n].Units != units) ++n;
  }
  if (pbOwn != nullptr) *pbOwn = !s_bUnitIndependent(pLimits) && pLimits[n].Units == units;
  return n;
}

// The common fields of the slider, progress-bar and numeric-entry parameter records.
struct Range {
  // The pointers lead into the row's own parameter record, so what s_nApplyLimits writes through
  // them stays there for the width finding and the control drawers.
  DB_DATA_TYPE* pMin;
  DB_DATA_TYPE* pMax;
  DB_DATA_TYPE* pStep;
  char* pcMin;
  char* pcMax;
  U8* pu8Precision;
  const MENU_LIMITS* pLimits;
  MENU_TEXT pLeft;
  MENU_TEXT pRight;
  MENU_TEXT pSuffix;
};

// Chooses the unit and limits entry (the short distance unit for distances without limits
// of their own), converts the value and fills the range fields. Returns the entry index.
int s_nApplyLimits(MENU_ITEM* p, const Range& r, bool bShortDistance) {
  // The unit is chosen afresh on every call, so a change of the user's unit setting reaches the
  // row at its next update.
  p->units = H_DATABASE_CurrentUnits(p->DataType);
  int nIndex = 0;
  if (r.pLimits != nullptr) {
    bool bOwn = false;
    nIndex = s_nLimitsIndex(r.pLimits, p->units, &bOwn);
    // bOwn is also false for unit-independent limits, so a distance with such limits is shown in
    // the short unit too.
    if (bShortDistance && p->DataType == D_DISTANCE && !bOwn) {
      p->units = (p->units == U_KM || p->units == U_NAUT_MILES_M) ? U_METRES : U_FEET;
      // The index has to be looked up again for the new unit, which may have an entry although the
      // long unit had none.
      nIndex = s_nLimitsIndex(r.pLimits, p->units);
    }
  }
  // Must come after the unit is settled, as it converts into p->units. p->value keeps the internal
  // unit, and p->unitsValue is what is shown and drawn.
  p->unitsValue = s_Number(p->dataFormat, dConvertFromInternal(s_dValue(p->dataFormat, p->value), p->DataType, p->units));
  // Without limits the range fields are left untouched, so s_vValueText reads them only when
  // r.pLimits is set.
  if (r.pLimits == nullptr) return nIndex;
  // The table's numbers are already in the display unit, so they are taken without conversion.
  const MENU_LIMITS& e = r.pLimits[nIndex];
  *r.pMin = s_Number(p->dataFormat, e.fMinimum);
  *r.pMax = s_Number(p->dataFormat, e.fMaximum);
  *r.pStep = s_Number(p->dataFormat, e.fIncrement);
  *r.pu8Precision = s_u8Precision(e.fIncrement);
  // The precision has to be stored before this point, because both limit texts are written with
  // the same decimals as the value.
  s_vFormat(r.pcMax, p->dataFormat, *r.pMax, *r.pu8Precision);
  s_vFormat(r.pcMin, p->dataFormat, *r.pMin, *r.pu8Precision);
  return nIndex;
}

// The value text: clamped to the limits, the left/right text at the ends, else the number;
// then the suffix or the unit name.
void s_vValueText(MENU_ITEM* p, const Range& r, bool bSpecialCases) {
  // Expects s_nApplyLimits to have run on the row, as it uses the converted value, the range
  // fields and the unit which that sets.
  char* pOut = p->value_string;
  std::memset(pOut, 0, kValueSize);
  const DATA_FORMAT f = p->dataFormat;
  const double v = s_dValue(f, p->unitsValue);
  const bool bLimits = r.pLimits != nullptr;
  MENU_TEXT pEnd = nullptr;
  if (bLimits && v <= s_dValue(f, *r.pMin)) {
    // Only the displayed value is clamped; p->value keeps what was fetched. With a maximum of 100,
    // a value of 120 is shown as the right-hand text if there is one, else as 100 with its suffix
    // or unit.
    p->unitsValue = *r.pMin;
    pEnd = r.pLeft;
  } else if (bLimits && v >= s_dValue(f, *r.pMax)) {
    p->unitsValue = *r.pMax;
    pEnd = r.pRight;
  }
  // An end text replaces the whole value, so neither suffix nor unit name follows it.
  if (pEnd != nullptr) {
    s_vCopy(pOut, kValueSize, s_text(pEnd));
    return;
  }
  char ac[40];
  if (bSpecialCases && f == DF_UNSIGNED32 && p->DataType == D_FREQUENCY) {
    std::snprintf(ac, sizeof ac, "%d ", static_cast<int>(p->unitsValue.u32Val));
    s_vAppendAscii(pOut, kValueSize, ac);
    s_vAppend(pOut, kValueSize, s_text(Freq_kHz));
  } else if (bSpecialCases && f == DF_FLOAT && p->DataType == D_FREQUENCY_MHZ) {
    std::snprintf(ac, sizeof ac, "%.3f ", static_cast<double>(p->unitsValue.fVal));
    s_vAppendAscii(pOut, kValueSize, ac);
    s_vAppend(pOut, kValueSize, s_text(Freq_MHz));
  } else if (bSpecialCases && f == DF_UNSIGNED32 && p->DataType == D_TIME) {
    // Whole minutes and two-digit remainder: 125 gives "2:05".
    const U32 u = p->unitsValue.u32Val;
    std::snprintf(ac, sizeof ac, "%d:%02d", static_cast<int>(u / 60), static_cast<int>(u % 60));
    s_vAppendAscii(pOut, kValueSize, ac);
  } else {
    char acNumber[kLimitSize];
    s_vFormat(acNumber, f, p->unitsValue, bLimits ? *r.pu8Precision : 0);
    s_vAppend(pOut, kValueSize, acNumber);
  }
  const char* pcSuffix = s_text(r.pSuffix);
  // A suffix whose text is NULL or a null string counts as absent, and the unit name is used
  // instead.
  if (pcSuffix != nullptr && !U_WSTRING_bIsStringNull(pcSuffix)) {
    s_vAppend(pOut, kValueSize, pcSuffix);
  } else if (p->units != U_NONE) {
    s_vAppendAscii(pOut, kValueSize, " ");
    s_vAppend(pOut, kValueSize, H_DATABASE_pcUnitsString(p->units, nCurrentLanguage()));
  }
}

// Fetches the row's item; FALSE when it is missing or not valid (value left as it was).
BOOLEAN s_bFetch(MENU_ITEM* p, FOURCHARID fcid) {
  DB_DATA_TYPE value{};
  DB_ATTRIBUTES attributes{};
  BOOLEAN bValid = FALSE;
  // Nothing is written to the row until both the fetch and the validity flag have passed, so
  // value, type and format always change together.
  if (!H_DATABASE_bFetch(fcid, &value, &bValid, &attributes) || !bValid) return FALSE;
  p->value = value;
  p->DataType = attributes.DataType;
  p->dataFormat = T_MENU_eDataFormat(attributes.DataType);
  return TRUE;
}

// Unlike s_vBarOrEntry, this goes on after a failed fetch and rebuilds limits and text from the
// value the row already holds.
void s_vSlider(MENU_ITEM* p, BOOLEAN bForceUpdate) {
  M_SLIDER_PARAMETERS& s = p->parameters.slider;
  // Hidden is a marker recognised by its address and not a suffix to print. Limits and value are
  // still worked out for such a slider, because its control is drawn from them; only the value
  // text is cleared at the end.
  const bool bHidden = s.valueStrSuffix == Hidden;
  // While the cursor repeats, the row's own value is kept and not overwritten from the data store,
  // unless the caller forces it.
  if (!T_MENU_pState()->repeatActive || bForceUpdate) s_bFetch(p, s.FourCharId);
  const Range r{&s.minValue, &s.maxValue, &s.stepValue, s.minString, s.maxString, &s.u8precision,
                s.pLimits, s.pCtrlTextLeft, s.pCtrlTextRight, bHidden ? nullptr : s.valueStrSuffix};
  const int nIndex = s_nApplyLimits(p, r, true);
  if (p->control == M_SLIDER_VARIABLE_STEP && s.pLevels != nullptr && s.pLimits != nullptr) {
    // pLevels runs parallel to pLimits and shares its index, so it needs an entry for each limits
    // entry, the closing U_NONE one included. The steps are floats whatever the row's data format
    // is.
    s.accelStep1 = s_Number(DF_FLOAT, s.pLevels[nIndex].fStep1);
    s.accelStep2 = s_Number(DF_FLOAT, s.pLevels[nIndex].fStep2);
  }
  s_vValueText(p, r, true);
  if (bHidden) std::memset(p->value_string, 0, kValueSize);
}

template <class PARAMS>
void s_vBarOrEntry(MENU_ITEM* p, PARAMS& s) {
  // When the fetch fails, the limits and text of the last good update remain.
  if (!s_bFetch(p, s.FourCharId)) return;
  const Range r{&s.minValue, &s.maxValue, &s.stepValue, s.minString, s.maxString, &s.u8precision,
                s.pLimits, s.pCtrlTextLeft, s.pCtrlTextRight, s.valueStrSuffix};
  s_nApplyLimits(p, r, false);
  s_vValueText(p, r, false);
}

void s_vSelection(MENU_ITEM* p) {
  M_SELECTION_BOX_PARAMETERS& s = p->parameters.selectionBox;
  if (!s_bFetch(p, s.FourCharId)) return;
  U32 i = 0;
  // Finds the position of the stored value among the choices. With values 10, 20 and 30, a stored
  // 20 gives choice 1; a value not in the list, or a missing value array, gives choice 0.
  while (i < s.numberSelections && s.pSelectionValueArray != nullptr && s.pSelectionValueArray[i] != p->value.u32Val)
    ++i;
  s.CurSelection = static_cast<U8>(i < s.numberSelections ? i : 0);
  std::memset(p->value_string, 0, kValueSize);
  // A selector that has icons and no text list keeps an empty value text.
  if (s.pSelectionList != nullptr && s.numberSelections > 0) {
    s_vCopy(p->value_string, kValueSize, s_text(s.pSelectionList[s.CurSelection]));
  }
}

// ---- Named navigation items.

bool s_bNamesItem(const MENU_ITEM* p) {
  // An action list with key 0 names no item and shows its ordinary title and value text.
  return (p->control == M_ACTION_LIST || p->control == M_ACTION_LIST_SHRUNKEN) && p->parameters.actionList.FourCharId != 0;
}

int s_nRouteKey(FOURCHARID fcid) {
  const FOURCHARID a[kRoutesNamed] = {FCID_IRT0, FCID_IRT1, FCID_IRT2, FCID_IRT3, FCID_IRT4};
  for (int i = 0; i < kRoutesNamed; ++i)
    if (a[i] == fcid) return i;
  // Not a route key; the callers then try the waypoint keys and the last saved route.
  return -1;
}

const ICON* s_pWaypointIcon(const WAYPOINT& w) {
  // The icon number comes from the stored waypoint, so it is checked against the table; one out of
  // range gives no icon.
  return w.u8Icon < NAV_ICON_COUNT ? g_NAV_Icons_Large[w.u8Icon] : nullptr;
}

// Copies the item the row names; an unknown key is fatal.
void s_vResolveNamedItem(MENU_ITEM* p) {
  const FOURCHARID fcid = p->parameters.actionList.FourCharId;
  U32 u32Index = 0;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchU32(fcid, &u32Index, &bValid, nullptr);
  const U16 u16 = static_cast<U16>(u32Index);
  const int nRoute = s_nRouteKey(fcid);
  if (nRoute >= 0) {
    T_NAV_vCopyRoute(u16, &s_CursoredRouteList[nRoute]);
  } else if (fcid == FCID_CLWC || fcid == FCID_ICWP) {
    WAYPOINT& w = fcid == FCID_CLWC ? s_LastCreatedWaypoint : s_CursorWaypoint;
    // Cleared first so that nothing of the previous waypoint stays in a field the copy does not
    // write.
    w = WAYPOINT{};
    T_NAV_vCopyWaypoint(u16, &w);
    p->pMenuIcon = s_pWaypointIcon(w);
  } else if (fcid == FCID_CLRT) {
    T_NAV_vCopyRoute(u16, &s_LastSavedRoute);
  } else {
    // A key added to a menu row must be handled both here and in T_MENU_pcNamedItem; otherwise
    // measuring the menu ends in this reset.
    ERROR_error("t_menu", __LINE__, "FCID Not in menu list");
    U_RESET_vReset(FALSE, FALSE);
  }
}

void s_vCopyTravelingRoute() {
  S32 s32Route = -1;
  BOOLEAN bValid = FALSE;
  // A negative index means there is no route to copy; the previous copy and its flag then stay as
  // they are.
  if (H_DATABASE_bFetchS32(FCID_CCRT, &s32Route, &bValid, nullptr) && s32Route >= 0) {
    T_NAV_vCopyRoute(static_cast<U16>(s32Route), &s_CurrentTravelingRoute);
    s_bTravelingRouteCopied = TRUE;
  }
}

// A stored name (8-bit or UTF-16BE, not always terminated) as a terminated text.
const char* s_pcName(const char* pcName, size_t size) {
  static char s_ac[2][48];
  static int s_n = 0;
  // Two buffers take turns, so a returned name stays good through one further call and is
  // overwritten by the second.
  char* p = s_ac[s_n ^= 1];
  std::memset(p, 0, sizeof s_ac[0]);
  // The source may lack a terminator, so at most 24 bytes go into the cleared 48-byte buffer and
  // zeros follow the name when the conversion reads it.
  std::memcpy(p, pcName, std::min(size, sizeof s_ac[0] - 24));
  U_WSTRING_vReplaceNarrowWithWide(p);
  return p;
}

// ---- Widths.

S32 s_s32Bd(const char* pc) { return Width(Bold17(), pc); }
S32 s_s32R(const char* pc) { return Width(Regular17(), pc); }

const char* s_pcUnitName(const MENU_ITEM* p) {
  return p->units == U_NONE ? nullptr : H_DATABASE_pcUnitsString(p->units, nCurrentLanguage());
}

// The slider's value text with every 8-bit character shown as 4, so the width holds still
// while the value changes.
S32 s_s32SteadyWidth(const char* pc) {
  // Measured as it stands in a Unicode language, since overwriting single bytes would break its
  // two-byte characters.
  if (U_WSTRING_bIsUnicodeLanguage()) return s_s32Bd(pc);
  char ac[kValueSize];
  std::snprintf(ac, sizeof ac, "%s", pc);
  for (char* q = ac; *q != '\0'; ++q) *q = '4';
  return s_s32Bd(ac);
}

S32 s_s32SelectorRowWidth(const MENU_ITEM* p) {
  const M_SELECTION_BOX_PARAMETERS& s = p->parameters.selectionBox;
  MENU_STATE& st = S();
  S32 choice = 0, height = 0;
  if (s.pSelectionList != nullptr) {
    for (U32 i = 0; i < s.numberSelections; ++i) choice = std::max(choice, Width(Bold14(), s_text(s.pSelectionList[i])));
    choice += 4;
    // Rounded up to an even width: a widest choice of 101 becomes 105 with the margin and then
    // 106.
    choice += choice % 2;
    height = static_cast<S32>(G_STRING_u32GetHeight(Bold14()));
  } else if (s.pSelectionIcons != nullptr) {
    for (U32 i = 0; i < s.numberSelections; ++i) {
      choice = std::max(choice, IconWidth(s.pSelectionIcons[i]));
      height = IconHeight(s.pSelectionIcons[i]);
    }
    choice += 2;
  }
  // T_MENU_u32FindMinMenuWidths zeroes minSelectorWidth before its pass, so the selector is as
  // wide as its widest choice but at least kSelectorMinWidth.
  S32 sel = std::max({kSelectorMinWidth, static_cast<S32>(st.minSelectorWidth), choice});
  // minMenuWidth is stored only at the end of a width finding, so this is the left edge that
  // belongs to the previous one.
  const S32 left = T_MENU_s32CentredLeft(st.minMenuWidth);
  // Keeps the right edge at 750 or less: with the left edge at 300, a selector of 500 is cut to
  // 450.
  if (left + sel > kSelectorRightLimit) sel = kSelectorRightLimit - left;
  // Kept in the menu state because s_vDrawControl draws the selector with this same width.
  st.minSelectorWidth = static_cast<U32>(std::max(sel, 0));
  if (height % 2 == 0 && height > 0) --height;
  // Space for one end of the selector, taken from the content height: 20 is made odd as 19 and
  // gives 10. A selector of 148 then needs a row of 148 + 20 + 28 = 196.
  const S32 a = height / 2 + 1;
  return static_cast<S32>(st.minSelectorWidth) + 2 * a + 28;
}

const char* s_pcLeftText(MENU_TEXT pLeft, const char* pcMin) { return pLeft != nullptr ? s_text(pLeft) : pcMin; }

S32 s_s32RowWidth(MENU_ITEM* p, bool bActive) {
  const bool bIconOnly = p->control == M_ACTION_EXT && p->parameters.actionExt.bDispIconOnly;
  // T collects the width of the title line and B that of the control line below it; the row needs
  // the larger of the two.
  S32 T = bIconOnly ? 0 : s_s32R(T_MENU_pcTitle(p)) + 20;
  S32 B = 0;
  switch (p->control) {
    case M_SELECTION_BOX:
      // Only the highlighted selector is drawn with its control, so the others need no more than
      // their value text. Moving the highlight can therefore change the menu width.
      B = bActive ? s_s32SelectorRowWidth(p) : s_s32R(p->value_string) + 20;
      break;
    case M_SLIDER:
    case M_SLIDER_VARIABLE_STEP:
    case M_SLIDER_IMMEDIATE: {
      const M_SLIDER_PARAMETERS& s = p->parameters.slider;
      // The 162 holds the 132 pixels at which s_vDrawControl draws the slider and 30 of spacing;
      // the two have to change together.
      B = s_s32Bd(s_pcLeftText(s.pCtrlTextLeft, s.minString)) + (s.pCtrlTextLeft != nullptr ? 4 : 0) +
          s_s32Bd(s_pcLeftText(s.pCtrlTextRight, s.maxString)) + 162;
      T += s_s32SteadyWidth(p->value_string);
      // The text of Hidden is never shown, so it must not widen the row.
      if (s.valueStrSuffix != nullptr && s.valueStrSuffix != Hidden) T += s_s32Bd(s_text(s.valueStrSuffix));
      break;
    }
    case M_PROGRESS_BAR: {
      const M_PROGRESS_BAR_PARAMETERS& s = p->parameters.progressBar;
      const char* pcL = s_pcLeftText(s.pCtrlTextLeft, s.minString);
      const char* pcR = s_pcLeftText(s.pCtrlTextRight, s.maxString);
      // As for the slider, 132 of the 164 pixels are the bar itself.
      B = s_s32Bd(pcL) + s_s32Bd(pcR) + 164;
      T += s_s32R(s_pcUnitName(p)) + std::max(s_s32R(pcL), s_s32R(pcR)) + 30;
      if (s.valueStrSuffix != nullptr) T += s_s32R(s_text(s.valueStrSuffix));
      break;
    }
    case M_NUMERIC_ENTRY: {
      const M_NUMERIC_ENTRY_PARAMETERS& s = p->parameters.numericEntry;
      const S32 L = s_s32Bd(s_pcLeftText(s.pCtrlTextLeft, s.minString));
      const S32 Rt = s_s32Bd(s_pcLeftText(s.pCtrlTextRight, s.maxString)) + 4;
      // The drawing code calls the same function, so the space reserved here matches the box that
      // appears.
      const S32 box = static_cast<S32>(T_MENU_u32FindNumericEntryBoxWidth(&s, p->dataFormat));
      // Adds the wider of L + 4 and Rt, plus 32: with L = 40 and Rt = 30 that is 76, with Rt = 50
      // it is 82.
      T += s_s32Bd(s_pcUnitName(p)) + (Rt < L + 4 ? L + 36 : Rt + 32);
      if (s.valueStrSuffix != nullptr) T += s_s32Bd(s_text(s.valueStrSuffix));
      B = L + Rt + box + 60;
      break;
    }
    case M_ACTION_LIST:
    case M_ACTION_LIST_SHRUNKEN:
      if (s_bNamesItem(p)) {
        // Has to run before T_MENU_pcNamedItem, which only reads the copies. Drawing relies on the
        // copies made here as well.
        s_vResolveNamedItem(p);
        char acDash[4] = "-";  // in the language's form, as the row's blank is drawn
        U_WSTRING_vReplaceNarrowWithWide(acDash);
        T += s_s32R(acDash) + s_s32R(T_MENU_pcNamedItem(p, nullptr, nullptr));
      } else {
        T += s_s32Bd(p->value_string);
      }
      break;
    case M_LEFT_RIGHT_ACTION: {
      const M_LEFT_RIGHT_ACTION_PARAMETERS& s = p->parameters.leftRightAction;
      // The left text is optional: texts of 60 and 50 pixels give 60 + 30 + 70 + 30 = 190, and the
      // right one alone gives 140.
      B = s_s32R(s_text(s.right.pText)) + 30 + (s.left.pText != nullptr ? s_s32R(s_text(s.left.pText)) + 20 : 20) + 30;
      break;
    }
    case M_CHECK_LIST:
    case M_CHECK_BOX:
      // The title plus 76 pixels always wins here, as T is the title plus 20 and B is still 0.
      return std::max({T, B, s_s32R(T_MENU_pcTitle(p)) + 54 + 22});
    default:
      if (p->control == M_ACTION && p->priority == MENU_CURRENT_ACTIVE_ROUTE) s_vCopyTravelingRoute();
      T += s_s32Bd(p->value_string);
      break;
  }
  return std::max(T, B);
}

// ---- Active row.

void s_vDrawControl(BITMAP* pBitmap, MENU_ITEM* p, S32 ax, S32 ay, S32 W) {
  CONTROL_PARAMETERS c = p->parameters;  // the drawers get a copy
  const DB_DATA_TYPE v = p->unitsValue;
  const U32 w = static_cast<U32>(W);
  switch (p->control) {
    case M_SLIDER:
    case M_SLIDER_IMMEDIATE:
      U_MENU_vDrawControlSlider(pBitmap, ax + 4 + (W - 132) / 2, ay, v, &c.slider, p->dataFormat, 132);
      break;
    case M_SLIDER_VARIABLE_STEP:
      U_MENU_vDrawControlSlider(pBitmap, ax + (W - 132) / 2, ay, v, &c.slider, p->dataFormat, 132);
      break;
    case M_PROGRESS_BAR:
      U_MENU_vDrawControlProgressBar(pBitmap, ax + (W - 132) / 2, ay, v, &c.progressBar, p->dataFormat, 132);
      break;
    case M_NUMERIC_ENTRY: {
      const S32 box = static_cast<S32>(T_MENU_u32FindNumericEntryBoxWidth(&c.numericEntry, p->dataFormat));
      U_MENU_vDrawControlNumericEntry(pBitmap, ax + (W - box) / 2, ay, v, &c.numericEntry, p->dataFormat,
                                      static_cast<U32>(box), 54);
      break;
    }
    case M_SELECTION_BOX: {
      // Set by the last width finding, which must have run with this row highlighted for the value
      // to belong to it.
      const S32 sw = static_cast<S32>(S().minSelectorWidth);
      U_MENU_vDrawControlSelectionBox(pBitmap, ax + (W - sw) / 2, ay + 4, c.selectionBox.CurSelection, &c.selectionBox,
                                      static_cast<U32>(sw));
      break;
    }
    case M_ACTION:
    case M_ACTION_HOT:
    case M_ACTION_EXT: U_MENU_vDrawControlAction(pBitmap, POINT{ax, ay + 1}, 0, w, 0); break;
    case M_SUB_MENU: U_MENU_vDrawControlSubMenu(pBitmap, ax, ay + 1, p->value.u32Val, &c.subMenu, w, 27); break;
    case M_SUB_MENU_HOT:
      U_MENU_vDrawControlSubMenuWithNoArrow(pBitmap, ax, ay + 1, p->value.u32Val, &c.subMenu, w, 27);
      break;
    case M_ACTION_LIST:
    case M_ACTION_LIST_SHRUNKEN:
      U_MENU_vDrawControlActionList(pBitmap, ax, ay, p->value.u32Val, &c.actionList, w);
      break;
    case M_CHECK_LIST: U_MENU_vDrawControlCheckList(pBitmap, ax, ay, p->unitsValue.u32Val, w); break;
    case M_CHECK_BOX: U_MENU_vDrawControlCheckBox(pBitmap, ax, ay, p->unitsValue.u32Val, w); break;
    case M_LEFT_RIGHT_ACTION:
      U_MENU_vDrawLeftRightAction(pBitmap, ax + 11, ay + 4, &c.leftRightAction, w, G_STRING_u32GetHeight(Bold14()),
                                  S().bLeftRightActionStarted, S().u32LastCursorDown);
      break;
    default: break;  // selection buttons, alphanumeric entry and combo boxes have no row control
  }
}

void s_vHighlight(BITMAP* pBitmap, S32 ax, S32 ay, S32 W) {
  // Each outline starts one pixel further in and is two smaller than the one before, so the three
  // nest into a single thick frame.
  Outline(pBitmap, 241, ax + 1, ay, W, kRowPitch);
  Outline(pBitmap, 241, ax + 2, ay + 1, W - 2, kRowPitch - 2);
  Outline(pBitmap, 241, ax + 3, ay + 2, W - 4, kRowPitch - 4);
}

}  // namespace

S32 T_MENU_s32CentredLeft(U32 u32Width) {
  const S32 X0 = static_cast<S32>(T_INFO_u32XOrigin());
  const S32 W = static_cast<S32>(u32Width);
  // Centres in the space right of the info origin if the box fits there, else across all 800
  // pixels. A box of 300 with origin 200 starts at 200 + 150 - 1 = 349; with origin 600 it starts
  // at 249.
  const S32 x = X0 < 800 - W ? X0 + (800 - X0 - W) / 2 - 1 : (800 - W) / 2 - 1;
  // A box of 800 or more would otherwise start left of the screen.
  return std::max(x, 0);
}

const char* T_MENU_pcTitle(const MENU_ITEM* p) {
  if (p == nullptr || p->pMenuTitle == nullptr) return nullptr;
  const char* pc = p->pMenuTitle[nCurrentLanguage()];
  // When the current language has no text, the title of language 0 is used instead, converted to
  // the current text form.
  if (pc != nullptr && !U_WSTRING_bIsStringNull(pc)) return pc;
  // Two buffers take turns, so a fallback title survives one more fallback call but not two. Do
  // not keep the pointer.
  static char s_ac[2][160];
  static int s_n = 0;
  char* pOut = s_ac[s_n ^= 1];
  // At most 78 characters, which with the terminator need 158 of the 160 bytes once widened.
  std::snprintf(pOut, 79, "%s", p->pMenuTitle[0] != nullptr ? p->pMenuTitle[0] : "");
  U_WSTRING_vReplaceNarrowWithWide(pOut);
  return pOut;
}

// Returns NULL for a row that names nothing, which tells the caller to use the title. It fetches
// nothing itself: the names are those copied by the last width finding.
const char* T_MENU_pcNamedItem(const MENU_ITEM* p, const ICON** ppIcon, const ICON** ppMarker) {
  const ICON* pIcon = nullptr;
  const ICON* pMarker = nullptr;
  const char* pc = nullptr;
  if (p != nullptr && s_bNamesItem(p)) {
    const FOURCHARID fcid = p->parameters.actionList.FourCharId;
    const int nRoute = s_nRouteKey(fcid);
    if (nRoute >= 0) {
      pc = s_pcName(s_CursoredRouteList[nRoute].sName, sizeof(ROUTE::sName));
      pIcon = &route_icon_menu;
      pMarker = &CV_Tarno_Cursor_Wpt;
    } else if (fcid == FCID_CLWC || fcid == FCID_ICWP) {
      const WAYPOINT& w = fcid == FCID_CLWC ? s_LastCreatedWaypoint : s_CursorWaypoint;
      pc = s_pcName(w.sName, sizeof(WAYPOINT::sName));
      pIcon = s_pWaypointIcon(w);
      pMarker = fcid == FCID_CLWC ? &CV_Tarno_Last_Saved_Wpt : &CV_Tarno_Cursor_Wpt;
    } else if (fcid == FCID_CLRT) {
      pc = s_pcName(s_LastSavedRoute.sName, sizeof(ROUTE::sName));
      pIcon = &route_icon_menu;
      pMarker = &CV_Tarno_Last_Saved_Wpt;
    }
  } else if (p != nullptr && p->control == M_ACTION && p->priority == MENU_CURRENT_ACTIVE_ROUTE &&
             s_bTravelingRouteCopied) {
    pc = s_pcName(s_CurrentTravelingRoute.sName, sizeof(ROUTE::sName));
  }
  // Both outputs are written on every path, with NULL for no icon, so callers need not preset
  // them; either pointer may be NULL.
  if (ppIcon != nullptr) *ppIcon = pIcon;
  if (ppMarker != nullptr) *ppMarker = pMarker;
  return pc;
}

void T_MENU_vUpdateDisplayStrings(MENU_ITEM* p, BOOLEAN bForceUpdate) {
  if (p == nullptr) return;
  switch (p->control) {
    case M_SLIDER:
    case M_SLIDER_VARIABLE_STEP:
    case M_SLIDER_IMMEDIATE: s_vSlider(p, bForceUpdate); break;
    case M_PROGRESS_BAR: s_vBarOrEntry(p, p->parameters.progressBar); break;
    case M_NUMERIC_ENTRY: s_vBarOrEntry(p, p->parameters.numericEntry); break;
    case M_SELECTION_BOX: s_vSelection(p); break;
    case M_ACTION:
    case M_SUB_MENU:
    case M_ACTION_HOT:
    case M_SUB_MENU_HOT:
    // These controls have no value of their own, so an old text must not be measured or drawn
    // beside the title.
    case M_ACTION_EXT: std::memset(p->value_string, 0, kValueSize); break;
    case M_CHECK_LIST:
    case M_CHECK_BOX: {
      const M_CHECK_LIST_PARAMETERS& c = p->parameters.checkList;
      p->unitsValue = {};
      // The state is asked from the row's callback at each update; a row without one counts as 0.
      // The drawers read it from unitsValue.
      p->unitsValue.u32Val = c.getCheck != nullptr ? c.getCheck(c.context) : 0;
      break;
    }
    // Action lists and the remaining controls keep the value text they already have.
    default: break;
  }
}

U32 T_MENU_u32FindNumericEntryBoxWidth(const M_NUMERIC_ENTRY_PARAMETERS* p, DATA_FORMAT format) {
  // A missing record gives just the margin that is otherwise added to the digits.
  if (p == nullptr) return 6;
  const bool bSigned = format != DF_FLOAT && format != DF_UNSIGNED32;
  auto digits = [&](DB_DATA_TYPE v) -> int {
    double d = 0;
    if (format == DF_FLOAT) {
      // The fraction is dropped here, since the decimals are added from the precision below: 12.5
      // counts as 12.
      d = v.fVal <= 0 ? 0 : static_cast<double>(static_cast<U32>(v.fVal));
    } else if (format == DF_UNSIGNED32) {
      d = v.u32Val;
    } else {
      d = v.s32Val;
    }
    // Zero must be caught before the logarithm, which has no finite value for it.
    if (d <= 0) return bSigned ? 2 : 1;
    // Number of digits, with one more place for a sign in signed formats: 250 has a logarithm of
    // 2.39, which gives 3 unsigned and 4 signed.
    return static_cast<int>(std::floor(std::log10(d))) + (bSigned ? 2 : 1);
  };
  int n = std::max(digits(p->maxValue), digits(p->minValue));
  if (format == DF_FLOAT) n += p->u8precision;
  // The digits are measured in a 12-byte text: 11 narrow or 5 wide characters at most.
  n = std::clamp(n, 1, U_WSTRING_bIsUnicodeLanguage() ? 5 : 11);
  char ac[40] = {};
  std::memset(ac, '0', static_cast<size_t>(n));
  U_WSTRING_vReplaceNarrowWithWide(ac);
  return static_cast<U32>(Width(Bold14(), ac) + 6);
}

U32 T_MENU_u32FindMinMenuWidths(S16 numMenuItems) {
  MENU_STATE& s = S();
  // The selector measurement takes this as a lower bound, so a value left from an earlier pass
  // would keep the selector from shrinking.
  s.minSelectorWidth = 0;
  S32 width = 0;
  const S32 n = std::clamp<S32>(numMenuItems, 0, MENU_MAX_ACTIVE_ITEMS);
  // An empty menu is still given a box, wide enough for the text saying so.
  if (n == 0) {
    width = s_s32R(s_text(No_Menus_Available)) + 12;
  }
  for (S32 i = 0; i < n; ++i) {
    MENU_ITEM* p = s.activeMenuList[i];
    if (p == nullptr) continue;
    // Must come before the row is measured, because the width depends on the value and limit texts
    // this rebuilds.
    T_MENU_vUpdateDisplayStrings(p, FALSE);
    width = std::max(width, s_s32RowWidth(p, i == s.activeMenuItemIndex));
  }
  const S32 left = T_MENU_s32CentredLeft(static_cast<U32>(width));
  // Cuts a box that would run past the right edge: a width of 900 has its left edge at 0 and
  // becomes 797.
  if (800 - left < width + 2) width = 797 - left;
  s.minMenuWidth = static_cast<U32>(std::max(width, 0));
  return s.minMenuWidth;
}

void T_MENU_vDrawMenuActiveItem(BITMAP* pBitmap) {
  MENU_STATE& s = S();
  // Without a valid highlighted row nothing is drawn.
  if (s.activeMenuItemIndex < 0 || s.activeMenuItemIndex >= s.numActiveMenuItems) return;
  MENU_ITEM* p = s.activeMenuList[s.activeMenuItemIndex];
  if (p == nullptr) return;
  const S32 ax = s.activeItemAnchor.x, ay = s.activeItemAnchor.y;
  const S32 W = static_cast<S32>(s.minMenuWidth);
  Fill(pBitmap, 237, ax + 2, ay + 2, W - 4, 49);

  const bool bIconOnly = p->control == M_ACTION_EXT && p->parameters.actionExt.bDispIconOnly;
  const ICON* pRowIcon = nullptr;
  const char* pcTitle = T_MENU_pcNamedItem(p, &pRowIcon, nullptr);
  // The name of a route or waypoint takes the place of the row's title, and an icon-only row has
  // no title at all.
  if (pcTitle == nullptr) pcTitle = bIconOnly ? nullptr : T_MENU_pcTitle(p);
  S32 shift = 0;
  if (pRowIcon != nullptr) {
    Icon(pBitmap, pRowIcon, ax + 3, ay + 55 - IconHeight(pRowIcon));
    shift += IconWidth(pRowIcon);
  }
  if (p->control == M_ACTION_EXT && p->parameters.actionExt.bDispIconAlways &&
      p->parameters.actionExt.pMenuActiveIcon != nullptr) {
    const ICON* pIcon = p->parameters.actionExt.pMenuActiveIcon;
    if (bIconOnly) {
      Icon(pBitmap, pIcon, ax + 18, ay + 13);
    } else {
      Icon(pBitmap, pIcon, ax + 10, ay + 24);
    }
    // Moves the title past the icon; the shift adds to that of a named item's icon.
    shift += IconWidth(pIcon) + 10;
  }
  Text(pBitmap, 35, ax + 11 + shift, ay + 32, Regular17(), pcTitle);

  // These two controls show their choices inside the control, so no value text goes at the right
  // of the title line.
  if (p->control != M_SELECTION_BOX && p->control != M_LEFT_RIGHT_ACTION) {
    Text(pBitmap, 241, ax + W - 10 - Width(Bold17(), p->value_string), ay + 8, Bold17(), p->value_string);
  }
  if (p->control == M_SLIDER && p->parameters.slider.pSelectorIcon != nullptr) {
    Icon(pBitmap, p->parameters.slider.pSelectorIcon, ax + 10, ay);
  } else if (p->control == M_ACTION && p->parameters.action.pSelectorIcon != nullptr) {
    const ICON* pIcon = p->parameters.action.pSelectorIcon;
    Icon(pBitmap, pIcon, ax + W / 2 - IconWidth(pIcon) / 2, ay + 1);
  } else if (p->control == M_ACTION_LIST && p->parameters.actionList.pSelectorIcon != nullptr) {
    const ICON* pIcon = p->parameters.actionList.pSelectorIcon;
    Icon(pBitmap, pIcon, ax + W / 2 - IconWidth(pIcon) / 2, ay);
  }
  // An action list's popup covers the frame; every other control lies inside it.
  const bool bList = p->control == M_ACTION_LIST;
  if (bList) s_vHighlight(pBitmap, ax, ay, W);
  s_vDrawControl(pBitmap, p, ax, ay, W);
  if (!bList) s_vHighlight(pBitmap, ax, ay, W);
}
