// Menu rows, least body: keeps a row's value, display unit, limits and selection in step
// with the data store so that the menu keys can edit it; the value text is plain (no unit
// names, no left/right texts). The menu drawing replaces this module with the full rules.
#include "ui/t_menurows.h"

#include <cstdio>

#include "ui/t_menulist.h"
#include "util/u_convert.h"

// The limits entry for a unit: entry 0 when the array serves all units, else the unit's own
// entry, else the closing U_NONE entry. The index is returned for the step levels.
static const MENU_LIMITS* s_pLimits(const MENU_LIMITS* pLimits, UNIT_TYPE units, int* pnIndex) {
  int n = 0;
  if (pLimits[0].Units != U_NONE) {
    while (pLimits[n].Units != U_NONE && pLimits[n].Units != units) ++n;
  }
  *pnIndex = n;
  return &pLimits[n];
}

// A display-unit number in the row's format.
static DB_DATA_TYPE s_Number(DATA_FORMAT format, double d) {
  DB_DATA_TYPE v{};
  if (format == DF_FLOAT) {
    v.fVal = static_cast<float>(d);
  } else if (format == DF_SIGNED32) {
    v.s32Val = static_cast<S32>(d);
  } else {
    v.u32Val = static_cast<U32>(d < 0 ? 0 : d);
  }
  return v;
}

static double s_dValue(DATA_FORMAT format, DB_DATA_TYPE v) {
  if (format == DF_FLOAT) return v.fVal;
  if (format == DF_SIGNED32) return v.s32Val;
  return v.u32Val;
}

static U8 s_u8Precision(float fIncrement) {
  const int n = static_cast<int>(fIncrement * 1000.0f);
  if (n % 1000 == 0) return 0;
  if (n % 100 == 0) return 1;
  if (n % 10 == 0) return 2;
  return 3;
}

// Fills unitsValue and the limits of a numeric row; returns the precision.
static void s_vNumeric(MENU_ITEM* p, const MENU_LIMITS* pLimits, const MENU_STEP_LEVELS* pLevels, DB_DATA_TYPE* pMin,
                       DB_DATA_TYPE* pMax, DB_DATA_TYPE* pStep, U8* pu8Precision) {
  p->units = H_DATABASE_CurrentUnits(p->DataType);
  const double dValue = s_dValue(p->dataFormat, p->value);
  p->unitsValue = s_Number(p->dataFormat, dConvertFromInternal(dValue, p->DataType, p->units));
  if (pLimits == nullptr) return;
  int nIndex = 0;
  const MENU_LIMITS* pEntry = s_pLimits(pLimits, p->units, &nIndex);
  *pMin = s_Number(p->dataFormat, pEntry->fMinimum);
  *pMax = s_Number(p->dataFormat, pEntry->fMaximum);
  *pStep = s_Number(p->dataFormat, pEntry->fIncrement);
  *pu8Precision = s_u8Precision(pEntry->fIncrement);
  if (pLevels != nullptr) {
    p->parameters.slider.accelStep1 = s_Number(DF_FLOAT, pLevels[nIndex].fStep1);
    p->parameters.slider.accelStep2 = s_Number(DF_FLOAT, pLevels[nIndex].fStep2);
  }
  if (p->dataFormat == DF_FLOAT) {
    std::snprintf(p->value_string, sizeof(p->value_string), "%.*f", *pu8Precision, p->unitsValue.fVal);
  } else if (p->dataFormat == DF_SIGNED32) {
    std::snprintf(p->value_string, sizeof(p->value_string), "%d", static_cast<int>(p->unitsValue.s32Val));
  } else {
    std::snprintf(p->value_string, sizeof(p->value_string), "%u", static_cast<unsigned>(p->unitsValue.u32Val));
  }
}

// Fetches the row's item; FALSE when it is missing or not valid.
static BOOLEAN s_bFetch(MENU_ITEM* p, FOURCHARID fcid) {
  DB_DATA_TYPE value{};
  DB_ATTRIBUTES attributes{};
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetch(fcid, &value, &bValid, &attributes) || !bValid) return FALSE;
  p->value = value;
  p->DataType = attributes.DataType;
  p->dataFormat = T_MENU_eDataFormat(attributes.DataType);
  return TRUE;
}

void T_MENU_vUpdateDisplayStrings(MENU_ITEM* p, BOOLEAN bForceUpdate) {
  if (p == nullptr) return;
  CONTROL_PARAMETERS& c = p->parameters;
  switch (p->control) {
    case M_SLIDER:
    case M_SLIDER_VARIABLE_STEP:
    case M_SLIDER_IMMEDIATE: {
      M_SLIDER_PARAMETERS& s = c.slider;
      if (!T_MENU_pState()->repeatActive || bForceUpdate) s_bFetch(p, s.FourCharId);
      s_vNumeric(p, s.pLimits, p->control == M_SLIDER_VARIABLE_STEP ? s.pLevels : nullptr, &s.minValue, &s.maxValue,
                 &s.stepValue, &s.u8precision);
      break;
    }
    case M_PROGRESS_BAR: {
      M_PROGRESS_BAR_PARAMETERS& s = c.progressBar;
      if (!s_bFetch(p, s.FourCharId)) return;
      s_vNumeric(p, s.pLimits, nullptr, &s.minValue, &s.maxValue, &s.stepValue, &s.u8precision);
      break;
    }
    case M_NUMERIC_ENTRY: {
      M_NUMERIC_ENTRY_PARAMETERS& s = c.numericEntry;
      if (!s_bFetch(p, s.FourCharId)) return;
      s_vNumeric(p, s.pLimits, nullptr, &s.minValue, &s.maxValue, &s.stepValue, &s.u8precision);
      break;
    }
    case M_SELECTION_BOX: {
      M_SELECTION_BOX_PARAMETERS& s = c.selectionBox;
      if (!s_bFetch(p, s.FourCharId)) return;
      U32 i = 0;
      while (i < s.numberSelections && s.pSelectionValueArray != nullptr && s.pSelectionValueArray[i] != p->value.u32Val)
        ++i;
      s.CurSelection = static_cast<U8>(i < s.numberSelections ? i : 0);
      p->value_string[0] = '\0';
      if (s.pSelectionList != nullptr && s.numberSelections > 0) {
        std::snprintf(p->value_string, sizeof(p->value_string), "%s", s.pSelectionList[s.CurSelection][0]);
      }
      break;
    }
    case M_ACTION:
    case M_SUB_MENU:
    case M_ACTION_HOT:
    case M_SUB_MENU_HOT:
    case M_ACTION_EXT:
      p->value_string[0] = '\0';
      break;
    case M_CHECK_LIST:
    case M_CHECK_BOX:
      p->unitsValue = {};
      p->unitsValue.u32Val = c.checkList.getCheck != nullptr ? c.checkList.getCheck(c.checkList.context) : 0;
      break;
    default:
      break;
  }
}
