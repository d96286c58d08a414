// Menu keys and value editing of the menu task (task 15): the MENU, EXIT, cursor and extra
// keys, the clicks, the sliders, selectors, numeric entries and action rows, and the
// confirmation row. Runs on the menu task with RES_MENU held; item callbacks run here too
// and may call the menu module directly (RES_MENU is recursive for its owner).
#include "ui/t_menukeys.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "screen/u_keyboard.h"
#include "system/h_database.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_menu.h"
#include "ui/t_menurows.h"
#include "ui/u_dialog.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"

namespace {

constexpr U32 kKeyGoTo = 0x80;       // floating menu: its go-to handler
constexpr U32 kKeyGoToNav = 0x100;   // go-to handler, or navigation to the cursor waypoint
constexpr U32 kKeyCloseInfo = 0x200; // closes an info menu
constexpr U32 kFirstRepeatStep = 20; // repeats before the step count grows
constexpr TICKS kEditHoldOff = 501;  // ms after an opening or up/down before left/right edit
constexpr U32 kBitFieldKeep = 0x1C;  // bits of the SO01..SO14 items a selector keeps

}  // namespace

// The reference is to the one shared menu state, so every caller must already hold RES_MENU. The
// key handlers get that from the menu task, and the confirmation drawer takes the lock itself.
static MENU_STATE& S() { return *T_MENU_pState(); }

static TICKS s_ticksNow() { return static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks()); }

// Gives null when no row is selected, such as while the main menu's cursor is on the tab bar, and
// when the index lies outside the current list. Callers must test for null before touching the
// row.
static MENU_ITEM* s_pRow() {
  MENU_STATE& s = S();
  if (!s.bMenuItemActive || s.activeMenuItemIndex < 0 || s.activeMenuItemIndex >= s.numActiveMenuItems) {
    return nullptr;
  }
  return s.activeMenuList[s.activeMenuItemIndex];
}

static BOOLEAN s_bIsSubMenuKind(ACTIVE_MENU e) {
  return e == EXPRESS_SUB_MENU || e == MAIN_SUB_MENU || e == MAIN_SUB_MENU_1 || e == MAIN_SUB_MENU_2 ||
         e == MAIN_SUB_MENU_3 || e == INFO_SUB_MENU;
}

// Narrower than s_bIsSubMenuKind: the express and info sub-menus are left out. s_vExit relies on
// the difference to tell a step back within the main sub-menus from a step back out of them.
static BOOLEAN s_bIsMainSubKind(ACTIVE_MENU e) {
  return e == MAIN_SUB_MENU || e == MAIN_SUB_MENU_1 || e == MAIN_SUB_MENU_2 || e == MAIN_SUB_MENU_3;
}

static BOOLEAN s_bIsSlider(MENU_CONTROL c) {
  return c == M_SLIDER || c == M_SLIDER_VARIABLE_STEP || c == M_SLIDER_IMMEDIATE;
}

// The choice list of a sub-menu or action-list row.
static BOOLEAN* s_pbListOpen(MENU_ITEM* p) {
  if (p == nullptr) return nullptr;
  if (p->control == M_SUB_MENU || p->control == M_SUB_MENU_HOT) return &p->parameters.subMenu.bIsActive;
  if (p->control == M_ACTION_LIST || p->control == M_ACTION_LIST_SHRUNKEN) return &p->parameters.actionList.bIsActive;
  return nullptr;
}

static BOOLEAN s_bListOpen(MENU_ITEM* p) {
  const BOOLEAN* pb = s_pbListOpen(p);
  return pb != nullptr && *pb;
}

// While a list is open the row's value is the index of the highlighted choice, so it is cleared
// with the flag and the next opening starts at choice 0. On a row without a list nothing changes,
// which keeps a slider's value intact.
static void s_vCloseList(MENU_ITEM* p) {
  if (BOOLEAN* pb = s_pbListOpen(p)) {
    *pb = FALSE;
    p->value = {};
  }
}

// Expects a list row: any control that is not a sub-menu is read as an action list. Callers check
// s_bListOpen first.
static U32 s_u32ListCount(const MENU_ITEM* p) {
  return p->control == M_SUB_MENU || p->control == M_SUB_MENU_HOT ? p->parameters.subMenu.numberChoices
                                                                   : p->parameters.actionList.numberChoices;
}

// A held key arrives with a growing repeat count. Clicking just for counts 0 and 1 gives one click
// for the press and silence for the repeats.
static void s_vClickFirst(U32 u32Count) {
  if (u32Count <= 1) T_MENU_vGoodClick();
}

// The flag and the layer are set and cleared as a pair. The flag is what the key code tests,
// making up and down refuse to move and EXIT dismiss the question first; the layer is what the
// user sees.
static void s_vShowConfirm() {
  S().bConfirmActive = TRUE;
  U_VIEW_bRegisterLayer(T_MENU_vDrawConfirmMenuLayer, CONFIRM_MENU_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr,
                        nullptr);
}

static void s_vRemoveConfirm() {
  S().bConfirmActive = FALSE;
  U_VIEW_bUnRegisterLayer(CONFIRM_MENU_LAYER);
}

// ---- Values.

// A display-unit number converted to the item's internal unit, truncated toward zero for
// the integer formats.
static DB_DATA_TYPE s_Internal(double dDisplay, DATA_TYPE dataType, DATA_FORMAT f, UNIT_TYPE units) {
  const double d = dConvertToInternal(dDisplay, dataType, units);
  DB_DATA_TYPE v{};
  if (f == DF_FLOAT) {
    v.fVal = static_cast<float>(d);
  } else if (f == DF_UNSIGNED32) {
    // Converting a negative floating-point number to an unsigned type is undefined in C++, so zero
    // and below are mapped to 0 first. A converted 12.9 is stored as 12.
    v.u32Val = d <= 0 ? 0 : static_cast<U32>(std::trunc(d));
  } else {
    v.s32Val = static_cast<S32>(std::trunc(d));
  }
  return v;
}

// Steps the display-unit number and then derives the internal value from it, so rounding in the
// unit conversion does not build up from press to press. FALSE means the number was already at the
// maximum; both values are still rewritten to that limit.
BOOLEAN T_MENU_bIncrementValue(DATA_TYPE dataType, DB_DATA_TYPE* value, DB_DATA_TYPE* unitsValue,
                               DATA_FORMAT dataFormat, UNIT_TYPE currentUnits, DB_DATA_TYPE* maxValue,
                               DB_DATA_TYPE* stepValue, U32 u32Count) {
  const double n = u32Count;
  if (dataFormat == DF_FLOAT) {
    const float fMax = maxValue->fVal;
    // Written as a negated comparison so that a NaN, which compares false with everything, also
    // ends up at the maximum.
    if (!(unitsValue->fVal < fMax)) {
      unitsValue->fVal = fMax;
      *value = s_Internal(fMax, dataType, dataFormat, currentUnits);
      return FALSE;
    }
    const double dStep = stepValue->fVal;
    // Snaps to the step grid before moving. With a step of 0.5 and a value of 1.3, 1.3 / 0.5 = 2.6
    // rounds to 3, and one step up gives (3 + 1) * 0.5 = 2.0. Counting whole steps also keeps
    // float error from accumulating.
    const double q = dStep != 0 ? std::nearbyint(unitsValue->fVal / dStep) : 0;
    double v = (q + n) * dStep;
    if (v > fMax) v = fMax;
    unitsValue->fVal = static_cast<float>(v);
    *value = s_Internal(v, dataType, dataFormat, currentUnits);
    return TRUE;
  }
  if (dataFormat == DF_UNSIGNED32) {
    const U32 u32Max = maxValue->u32Val;
    if (unitsValue->u32Val < u32Max) {
      // The sum is formed in 64 bits so that it cannot wrap past the 32-bit range and slip under
      // the maximum. With a maximum of 255, 250 plus one step of 10 gives 260 and is stored as
      // 255.
      const U64 u64Next = static_cast<U64>(unitsValue->u32Val) + u32Count * static_cast<U64>(stepValue->u32Val);
      unitsValue->u32Val = u64Next > u32Max ? u32Max : static_cast<U32>(u64Next);
      *value = s_Internal(unitsValue->u32Val, dataType, dataFormat, currentUnits);
      return TRUE;
    }
    unitsValue->u32Val = u32Max;
    *value = s_Internal(u32Max, dataType, dataFormat, currentUnits);
    return FALSE;
  }
  const S32 s32Max = maxValue->s32Val;
  if (unitsValue->s32Val < s32Max) {
    const S64 s64Next = static_cast<S64>(unitsValue->s32Val) + static_cast<S64>(u32Count) * stepValue->s32Val;
    unitsValue->s32Val = s64Next > s32Max ? s32Max : static_cast<S32>(s64Next);
    *value = s_Internal(unitsValue->s32Val, dataType, dataFormat, currentUnits);
    return TRUE;
  }
  unitsValue->s32Val = s32Max;
  *value = s_Internal(s32Max, dataType, dataFormat, currentUnits);
  return FALSE;
}

// Mirror of T_MENU_bIncrementValue, with FALSE when the number was already at the minimum. The
// maximum is needed too, because the integer branches check the result against both ends of the
// range.
BOOLEAN T_MENU_bDecrementValue(DATA_TYPE dataType, DB_DATA_TYPE* value, DB_DATA_TYPE* unitsValue,
                               DATA_FORMAT dataFormat, UNIT_TYPE currentUnits, DB_DATA_TYPE* minValue,
                               DB_DATA_TYPE* maxValue, DB_DATA_TYPE* stepValue, U32 u32Count) {
  const double n = u32Count;
  if (dataFormat == DF_FLOAT) {
    const float fMin = minValue->fVal;
    if (!(unitsValue->fVal > fMin)) {
      unitsValue->fVal = fMin;
      *value = s_Internal(fMin, dataType, dataFormat, currentUnits);
      return FALSE;
    }
    const double dStep = stepValue->fVal;
    const double q = dStep != 0 ? std::nearbyint(unitsValue->fVal / dStep) : 0;
    double v = (q - n) * dStep;
    if (v < fMin) v = fMin;
    unitsValue->fVal = static_cast<float>(v);
    *value = s_Internal(v, dataType, dataFormat, currentUnits);
    return TRUE;
  }
  if (dataFormat == DF_UNSIGNED32) {
    const U32 u32Min = minValue->u32Val;
    if (unitsValue->u32Val <= u32Min) {
      unitsValue->u32Val = u32Min;
      *value = s_Internal(u32Min, dataType, dataFormat, currentUnits);
      return FALSE;
    }
    // Computed wide: a result below the minimum, or one that passed below zero, is the minimum.
    const S64 s64Next = static_cast<S64>(unitsValue->u32Val) - u32Count * static_cast<S64>(stepValue->u32Val);
    unitsValue->u32Val =
        (s64Next < static_cast<S64>(u32Min) || s64Next > static_cast<S64>(maxValue->u32Val)) ? u32Min
                                                                                            : static_cast<U32>(s64Next);
    *value = s_Internal(unitsValue->u32Val, dataType, dataFormat, currentUnits);
    return TRUE;
  }
  const S32 s32Min = minValue->s32Val;
  if (unitsValue->s32Val <= s32Min) {
    unitsValue->s32Val = s32Min;
    *value = s_Internal(s32Min, dataType, dataFormat, currentUnits);
    return FALSE;
  }
  // Widened to 64 bits so the subtraction cannot overflow. A result outside the range on either
  // side becomes the minimum: with a range of 0 to 100, 3 minus one step of 5 gives -2 and is
  // stored as 0.
  const S64 s64Next = static_cast<S64>(unitsValue->s32Val) - static_cast<S64>(u32Count) * stepValue->s32Val;
  unitsValue->s32Val = (s64Next < s32Min || s64Next > maxValue->s32Val) ? s32Min : static_cast<S32>(s64Next);
  *value = s_Internal(unitsValue->s32Val, dataType, dataFormat, currentUnits);
  return TRUE;
}

// The band logic of T_MENU_eGetStepLevel; *pfSnap is set to the threshold the value moves
// onto when the step count drops to 1, else left alone.
static STEP_LEVEL s_eStepLevel(float val, float lower, float upper, U32* pN, BOOLEAN bUp, const float** ppfSnap,
                               const float* pfLower, const float* pfUpper) {
  // A value exactly on a threshold belongs to the band below it. With lower 10 and upper 50, 10 is
  // in the first band and 50 in the second.
  const STEP_LEVEL band = val <= lower ? VAR_STEP_1 : (val <= upper ? VAR_STEP_2 : VAR_STEP_3);
  const float n = static_cast<float>(*pN);
  if (bUp) {
    // Going up, the larger step is chosen slightly before the threshold. With lower 10, upper 50
    // and a count of 1, the second step level starts above 9 and the third at 45. The count drops
    // to 1 there, so a fast repeat does not leap far into the new band.
    if (band == VAR_STEP_1 && val > lower - n) {
      *pN = 1;
      *ppfSnap = pfLower;
      return VAR_STEP_2;
    }
    if (band == VAR_STEP_2 && val >= upper - 5 * n) {
      *pN = 1;
      *ppfSnap = pfUpper;
      return VAR_STEP_3;
    }
    return band;
  }
  if (band == VAR_STEP_2 && val < lower + 5 * n) {
    *pN = 1;
    *ppfSnap = pfLower;
    return VAR_STEP_2;
  }
  // Going down, the smaller step returns while still above the threshold. With upper 50 and a
  // count of 1, values above 50 and below 60 already use the second level; with a count of 3 that
  // reaches up to 80.
  if (band == VAR_STEP_3 && val < upper + 10 * n) {
    *pN = 1;
    *ppfSnap = pfUpper;
    return VAR_STEP_2;
  }
  return band;
}

// Reads the float members, so it suits float values. *increment is in and out: it is reset to 1
// when a threshold is near and otherwise left as passed. The threshold itself is not reported to
// the caller.
STEP_LEVEL T_MENU_eGetStepLevel(DB_DATA_TYPE val, DB_DATA_TYPE lowerStep, DB_DATA_TYPE upperStep, U32* increment,
                                BOOLEAN bUp) {
  const float* pfSnap = nullptr;
  return s_eStepLevel(val.fVal, lowerStep.fVal, upperStep.fVal, increment, bUp, &pfSnap, &lowerStep.fVal,
                      &upperStep.fVal);
}

// The numeric fields of a row's record.
struct NUMERIC_FIELDS {
  FOURCHARID fcid;
  DB_DATA_TYPE* pMin;
  DB_DATA_TYPE* pMax;
  DB_DATA_TYPE* pStep;
};

// The pointers lead into the row's own parameters, so a step stored there beforehand is seen by
// the next use. Any control other than a progress bar or numeric entry is read as a slider, so
// call it for numeric rows alone.
static NUMERIC_FIELDS s_Fields(MENU_ITEM* p) {
  CONTROL_PARAMETERS& c = p->parameters;
  switch (p->control) {
    case M_PROGRESS_BAR:
      return {c.progressBar.FourCharId, &c.progressBar.minValue, &c.progressBar.maxValue, &c.progressBar.stepValue};
    case M_NUMERIC_ENTRY:
      return {c.numericEntry.FourCharId, &c.numericEntry.minValue, &c.numericEntry.maxValue,
              &c.numericEntry.stepValue};
    default: return {c.slider.FourCharId, &c.slider.minValue, &c.slider.maxValue, &c.slider.stepValue};
  }
}

static BOOLEAN s_bStep(MENU_ITEM* p, BOOLEAN bUp, U32 n) {
  NUMERIC_FIELDS f = s_Fields(p);
  if (bUp) {
    return T_MENU_bIncrementValue(p->DataType, &p->value, &p->unitsValue, p->dataFormat, p->units, f.pMax, f.pStep, n);
  }
  return T_MENU_bDecrementValue(p->DataType, &p->value, &p->unitsValue, p->dataFormat, p->units, f.pMin, f.pMax,
                                f.pStep, n);
}

static void s_vWrite(FOURCHARID fcid, DB_DATA_TYPE value) { H_DATABASE_bUpdateValue(fcid, value, P_NORMAL); }

// Variable step: the step for this move, stored as the row's step, the value moved onto a
// threshold when the step changes there.
static void s_vVariableStep(MENU_ITEM* p, BOOLEAN bUp, U32* pN) {
  M_SLIDER_PARAMETERS& sp = p->parameters.slider;
  const float* pfSnap = nullptr;
  const STEP_LEVEL step = s_eStepLevel(p->unitsValue.fVal, sp.accelStep1.fVal, sp.accelStep2.fVal, pN, bUp, &pfSnap,
                                       &sp.accelStep1.fVal, &sp.accelStep2.fVal);
  // The step level's numeric value becomes the slider's step. s_bStep picks it up through
  // s_Fields, which is why this function has to run before the step is taken.
  sp.stepValue = {};
  sp.stepValue.fVal = static_cast<float>(step);
  if (pfSnap != nullptr) p->value = s_Internal(*pfSnap, p->DataType, p->dataFormat, p->units);
}

// ---- Editing by row kind (cursor east or west).

static void s_vEditNumeric(MENU_ITEM* p, BOOLEAN bUp, U32 n, U32 u32Count) {
  // Must come before s_bStep: it sets the step size for this move and may cut n to 1.
  if (p->control == M_SLIDER_VARIABLE_STEP) s_vVariableStep(p, bUp, &n);
  if (!s_bStep(p, bUp, n)) {
    T_MENU_vBadClick();
    return;
  }
  s_vClickFirst(u32Count);
  // Sliders reach the data store on release (the immediate one at every event, before the
  // handler); the others at once.
  if (p->control == M_PROGRESS_BAR || p->control == M_NUMERIC_ENTRY) s_vWrite(s_Fields(p).fcid, p->value);
}

static void s_vWriteSelection(MENU_ITEM* p) {
  M_SELECTION_BOX_PARAMETERS& b = p->parameters.selectionBox;
  p->value = {};
  // With a value array the stored value is the array entry for the current choice; without one it
  // is the index itself.
  p->value.u32Val = b.pSelectionValueArray != nullptr ? b.pSelectionValueArray[b.CurSelection] : b.CurSelection;
  DB_DATA_TYPE out = p->value;
  const char c2 = FOURCHARID_CHAR(b.FourCharId, 2);
  const char c3 = FOURCHARID_CHAR(b.FourCharId, 3);
  // The third and fourth characters are read as a two-digit number, so SO07 gives 0 * 10 + 7 = 7.
  // The digit tests in the condition below keep other characters from passing as a number in the
  // range.
  const int nBit = (c2 - '0') * 10 + (c3 - '0');
  if (FOURCHARID_CHAR(b.FourCharId, 0) == 'S' && FOURCHARID_CHAR(b.FourCharId, 1) == 'O' && c2 >= '0' && c2 <= '9' &&
      c3 >= '0' && c3 <= '9' && nBit >= 1 && nBit <= 14) {
    // SO01..SO14 are bit fields: the choice sets bits 0 and 1, bits 2 to 4 stay.
    U32 u32Stored = 0;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchU32(b.FourCharId, &u32Stored, &bValid, nullptr);
    out = {};
    // The row keeps the plain choice while the store gets the merged word. With choice 2 and a
    // stored 0x15, (2 & 3) + (0x15 & 0x1C) = 2 + 0x14 = 0x16. Without the merge, each selection
    // would clear bits 2 to 4.
    out.u32Val = (p->value.u32Val & 3) + (u32Stored & kBitFieldKeep);
  }
  s_vWrite(b.FourCharId, out);
}

// Moves the selection by one place whatever the repeat count, and writes it at once. Wrapping
// exists in one direction: east from the last choice returns to the first if bLoopSelections is
// set, while west from the first is refused.
static void s_vEditSelection(MENU_ITEM* p, BOOLEAN bUp, U32 u32Count) {
  M_SELECTION_BOX_PARAMETERS& b = p->parameters.selectionBox;
  if (bUp) {
    if (b.numberSelections == 0) {
      T_MENU_vBadClick();
      return;
    }
    if (b.CurSelection + 1U >= b.numberSelections) {
      if (!S().bLoopSelections) {
        T_MENU_vBadClick();
        return;
      }
      b.CurSelection = 0;
    } else {
      ++b.CurSelection;
    }
  } else {
    if (b.CurSelection == 0) {
      T_MENU_vBadClick();
      return;
    }
    --b.CurSelection;
  }
  s_vClickFirst(u32Count);
  s_vWriteSelection(p);
  T_MENU_vUpdateDisplayStrings(p, TRUE);
}

static void s_vRunAction(MENU_ACTION* pfn) {
  // An info menu is taken down before the action runs. Doing it afterwards would also remove a
  // menu that the action had just opened.
  if (S().activeMenu == INFO_MENU) T_MENU_vRemoveMenus();
  if (pfn != nullptr) pfn();
}

// A press that runs an action row's action: without confirmation the action runs at once; with
// it the first press shows the confirmation (good click) and the next one removes it. TRUE
// when the press confirmed, so the caller runs the action itself.
static bool s_bConfirmedPress(BOOLEAN bConfirm, MENU_ACTION* pfn) {
  if (!bConfirm) {
    s_vRunAction(pfn);
    return false;
  }
  if (!S().bConfirmActive) {
    s_vShowConfirm();
    T_MENU_vGoodClick();
    return false;
  }
  s_vRemoveConfirm();
  return true;
}

// East runs the action or asks for confirmation through s_bConfirmedPress; west has a meaning only
// as the "no" to an open confirmation, and is otherwise refused.
static void s_vEditAction(MENU_ITEM* p, BOOLEAN bUp) {
  MENU_STATE& s = S();
  const BOOLEAN bConfirm = p->control == M_ACTION_EXT ? p->parameters.actionExt.confirm : p->parameters.action.confirm;
  MENU_ACTION* pfn = p->control == M_ACTION_EXT ? p->parameters.actionExt.pt2Function : p->parameters.action.pt2Function;
  if (!bUp) {
    if (!s.bConfirmActive) {
      T_MENU_vBadClick();
      return;
    }
    s_vRemoveConfirm();
    s.bShowMenuList = TRUE;
    T_MENU_vGoodClick();
    return;
  }
  s.bShowMenuList = TRUE;
  if (!s_bConfirmedPress(bConfirm, pfn)) return;
  // Cleared before the action, which may replace the menu. The key release that follows then finds
  // no held key, so s_vCursor does not run s_vRelease on whatever row is current by then.
  s.repeatActive = FALSE;
  if (pfn != nullptr) pfn();
}

static void s_vOpenSubMenuOf(MENU_ITEM* p, S32 s32Slot) {
  if (p->parameters.subMenu.pt2Function != nullptr && p->control == M_SUB_MENU) p->parameters.subMenu.pt2Function();
  T_MENU_vActivateSubMenu(s32Slot);
}

static void s_vEditSubMenu(MENU_ITEM* p, BOOLEAN bUp) {
  MENU_STATE& s = S();
  M_SUB_MENU_PARAMETERS& m = p->parameters.subMenu;
  s.bShowMenuList = TRUE;
  if (!bUp) {
    if (!m.bIsActive) {
      T_MENU_vBadClick();
      return;
    }
    s_vCloseList(p);
    T_MENU_vGoodClick();
    return;
  }
  // A sole choice needs no list, so the first east press enters it directly. The row index is
  // saved so that s_vExit can put the cursor back on this row.
  if (m.numberChoices == 1) {
    s.u32LastMainMenuIndex = static_cast<U32>(s.activeMenuItemIndex);
    T_MENU_vGoodClick();
    s_vOpenSubMenuOf(p, m.subMenuID);
  } else if (!m.bIsActive) {
    m.bIsActive = TRUE;
    p->value = {};
    T_MENU_vGoodClick();
  } else {
    // The choices occupy consecutive slots from subMenuID. With subMenuID 12 and the third choice
    // highlighted (value 2), slot 14 opens.
    s_vOpenSubMenuOf(p, m.subMenuID + static_cast<S32>(p->value.u32Val));
  }
}

// Works in stages: east opens the list, then runs the highlighted action, with a confirmation
// between if that entry asks for one. West undoes one stage at a time, the confirmation before the
// list.
static void s_vEditActionList(MENU_ITEM* p, BOOLEAN bUp) {
  MENU_STATE& s = S();
  M_ACTION_LIST_PARAMETERS& a = p->parameters.actionList;
  s.bShowMenuList = TRUE;
  if (!bUp) {
    if (s.bConfirmActive) {
      s_vRemoveConfirm();
      T_MENU_vGoodClick();
    } else if (a.bIsActive) {
      s_vCloseList(p);
      T_MENU_vGoodClick();
    } else {
      T_MENU_vBadClick();
    }
    return;
  }
  if (!a.bIsActive) {
    a.bIsActive = TRUE;
    p->value = {};
    s_vRemoveConfirm();
    T_MENU_vGoodClick();
    return;
  }
  const U32 k = p->value.u32Val;
  // The highlighted index is checked against the count before it is used on the function and
  // confirmation arrays.
  if (k >= a.numberChoices || a.pt2Function == nullptr) return;
  MENU_ACTION* pfn = a.pt2Function[k];
  const BOOLEAN bAsk = a.bConfirm != nullptr && a.bConfirm[k];
  if (!s_bConfirmedPress(bAsk, pfn)) return;
  // Decided before the action runs, since the action can change the active menu. After a confirmed
  // action in the express menu, the menus are removed and the hot menu is opened afresh.
  const BOOLEAN bReopen = p->control == M_ACTION_LIST && s.activeMenu == EXPRESS_MENU;
  if (pfn != nullptr) pfn();
  if (bReopen) {
    T_MENU_vRemoveMenus();
    T_MENU_vActivateHotMenu();
  }
}

static void s_vEditLeftRight(MENU_ITEM* p, BOOLEAN bUp) {
  const CONTINUOUS_ACTION& side = bUp ? p->parameters.leftRightAction.right : p->parameters.leftRightAction.left;
  if (side.fnSelected == nullptr) {
    T_MENU_vBadClick();
    return;
  }
  // Marks that a start action ran, which is the condition for s_vRelease to run the matching
  // release action. A side without a start action returns above and so gets no release from this
  // press.
  S().bLeftRightActionStarted = TRUE;
  side.fnSelected();
}

static void s_vEdit(MENU_ITEM* p, BOOLEAN bUp, U32 n, U32 u32Count) {
  switch (p->control) {
    case M_SLIDER:
    case M_SLIDER_IMMEDIATE:
    case M_SLIDER_VARIABLE_STEP:
    case M_PROGRESS_BAR:
    case M_NUMERIC_ENTRY:
      s_vEditNumeric(p, bUp, n, u32Count);
      break;
    case M_SELECTION_BOX:
    case M_SELECTION_BUTTONS:
      s_vEditSelection(p, bUp, u32Count);
      // s_vCursor hides the list while a value is edited in the express menu; this selector turns
      // it back on.
      if (p->parameters.selectionBox.FourCharId == FCID_CVAS) S().bShowMenuList = TRUE;
      break;
    case M_ACTION:
    case M_ACTION_EXT: s_vEditAction(p, bUp); break;
    case M_SUB_MENU: s_vEditSubMenu(p, bUp); break;
    case M_ACTION_LIST:
    case M_ACTION_LIST_SHRUNKEN: s_vEditActionList(p, bUp); break;
    case M_CHECK_BOX:
    case M_CHECK_LIST:
      // East alone acts on check rows; west is ignored without a click. The strings are refreshed
      // after setCheck so that they reflect the new state.
      if (!bUp) break;
      if (p->control == M_CHECK_BOX) T_MENU_vGoodClick();
      if (p->parameters.checkList.setCheck != nullptr) p->parameters.checkList.setCheck(p->parameters.checkList.context);
      T_MENU_vUpdateDisplayStrings(p, TRUE);
      break;
    case M_LEFT_RIGHT_ACTION: s_vEditLeftRight(p, bUp); break;
    default: break;
  }
}

// ---- Cursor key.

// Rows of a hot menu's sub-menu: east enters, west does nothing. TRUE when handled.
static BOOLEAN s_bHotSubMenuRow(MENU_ITEM* p, const MSG_KEY_CHANGE* pMsg) {
  if (p == nullptr || (p->control != M_SUB_MENU_HOT && p->control != M_ACTION_HOT)) return FALSE;
  if (pMsg->cursor != CURSOR_EAST && pMsg->cursor != CURSOR_WEST) return FALSE;
  // Releases and west presses are reported as handled without any effect. s_vCursor then returns
  // at once, so these rows never enter its repeat tracking or s_vRelease.
  if (pMsg->state != KEY_DOWN || pMsg->cursor == CURSOR_WEST) return TRUE;
  MENU_STATE& s = S();
  if (p->control == M_ACTION_HOT) {
    if (s.bShowMenuList && p->parameters.action.pt2Function != nullptr) p->parameters.action.pt2Function();
    return TRUE;
  }
  M_SUB_MENU_PARAMETERS& m = p->parameters.subMenu;
  if (m.pt2Function != nullptr) m.pt2Function();
  s.bShowMenuList = TRUE;
  T_MENU_vGoodClick();
  if (m.numberChoices == 1) {
    T_MENU_vActivateSubMenu(m.subMenuID);
  } else if (!m.bIsActive) {
    m.bIsActive = TRUE;
    p->value = {};
  } else {
    T_MENU_vActivateSubMenu(m.subMenuID + static_cast<S32>(p->value.u32Val));
  }
  return TRUE;
}

// Release of a held east or west key: sliders write their value, a started left-right
// action runs its release.
static void s_vRelease(MENU_ITEM* p) {
  MENU_STATE& s = S();
  if (p == nullptr) return;
  if (s_bIsSlider(p->control)) s_vWrite(p->parameters.slider.FourCharId, p->value);
  if (p->control == M_LEFT_RIGHT_ACTION && s.bLeftRightActionStarted) {
    const M_LEFT_RIGHT_ACTION_PARAMETERS& lr = p->parameters.leftRightAction;
    // The side comes from the last cursor direction, so s_vCursor has to call this before it
    // records the new one. Otherwise a change from east to west would run the wrong side's
    // release.
    MENU_ACTION* pfn = s.u32LastCursorDown == CURSOR_EAST ? lr.right.fnRelease : lr.left.fnRelease;
    s.bLeftRightActionStarted = FALSE;
    if (pfn != nullptr) pfn();
  }
}

static void s_vWindowLast() {
  MENU_STATE& s = S();
  s.activeMenuItemIndex = s.numActiveMenuItems > 0 ? s.numActiveMenuItems - 1 : 0;
  // Places the last row at the bottom of the window. With 12 rows and a window of 5, the top item
  // is 7 and rows 7 to 11 show; a list that fits starts at 0.
  T_MENU_rTopItem() = s.numActiveMenuItems > T_MENU_u8WindowRows() ? s.numActiveMenuItems - T_MENU_u8WindowRows() : 0;
  T_MENU_vUpdateWindow();
}

static void s_vWindowFirst() {
  MENU_STATE& s = S();
  s.activeMenuItemIndex = 0;
  T_MENU_rTopItem() = 0;
  T_MENU_vUpdateWindow();
}

static void s_vNorthSouth(MENU_ITEM* p, BOOLEAN bNorth, U32 u32Count) {
  MENU_STATE& s = S();
  // Restarts the hold-off that s_vCursor checks, so a sideways slip just after moving between rows
  // does not change a value.
  s.timer = s_ticksNow();
  if (s.bConfirmActive) {
    T_MENU_vBadClick();
    return;
  }
  s.bShowMenuList = TRUE;
  if (s.activeMenu == SINGLE_CENTERED_MENU) return;
  // No active row in the main menu means the cursor is on the tab bar. North enters the list at
  // its last row and south at its first.
  if (s.activeMenu == MAIN_MENU && !s.bMenuItemActive) {
    if (s.numActiveMenuItems == 0) {
      T_MENU_vBadClick();
      return;
    }
    s.bMenuItemActive = TRUE;
    bNorth ? s_vWindowLast() : s_vWindowFirst();
    s.pActiveItemTitle = s.activeMenuList[s.activeMenuItemIndex]->pMenuTitle;
    T_MENU_vGoodClick();
    return;
  }
  // An open choice list captures up and down: the keys move its highlight and stop at both ends,
  // without wrapping and without leaving the row.
  if (s_bListOpen(p)) {
    const U32 v = p->value.u32Val;
    if (bNorth ? v == 0 : v + 1 >= s_u32ListCount(p)) {
      T_MENU_vBadClick();
      return;
    }
    p->value.u32Val = bNorth ? v - 1 : v + 1;
    s_vClickFirst(u32Count);
    return;
  }
  const S32 n = s.numActiveMenuItems;
  const BOOLEAN bAtEnd = bNorth ? (s.activeMenuItemIndex == 0 && n > 0) : (n > 0 && s.activeMenuItemIndex == n - 1);
  // North from the main menu's top row is not treated as a wrap; it goes to T_MENU_bMoveUpMenuList
  // like an ordinary move. An empty list also takes this path, which keeps the wrap code below for
  // lists with rows.
  if (!bAtEnd || (s.activeMenu == MAIN_MENU && bNorth)) {
    const BOOLEAN bMoved = bNorth ? T_MENU_bMoveUpMenuList(T_MENU_u8WindowRows())
                                  : T_MENU_bMoveDownMenuList(T_MENU_u8WindowRows());
    if (!bMoved) {
      T_MENU_vBadClick();
    } else {
      s_vClickFirst(u32Count);
    }
    return;
  }
  if (s.activeMenu == MAIN_MENU) {  // south from the last row: the tab bar
    s.bMenuItemActive = FALSE;
    s.pActiveItemTitle = nullptr;
    s_vWindowFirst();
    T_MENU_vGoodClick();
    return;
  }
  bNorth ? s_vWindowLast() : s_vWindowFirst();  // wrap around
  T_MENU_vRegisterCursorKeyleftRightAction();
  T_MENU_vGoodClick();
}

static void s_vNextTab(BOOLEAN bEast) {
  MENU_STATE& s = S();
  const S32 n = s.lastTabIndex + 1;
  S32 i = s.activeTab;
  for (S32 k = 0; k < n; ++k) {
    // West adds n before the modulo because a negative remainder would be an invalid index: with 5
    // tabs, from tab 0, (0 + 5 - 1) % 5 = 4. The loop makes at most n steps, so with no other
    // active tab it comes back to the starting one.
    i = bEast ? (i + 1) % n : (i + n - 1) % n;
    if (s.mainMenuTabs[i].bTabActive) break;
  }
  s.activeTab = i;
  for (MENU_ITEM* p = s.mainMenuTabs[i].pFirstItem; p != nullptr; p = p->pNextMenu) T_MENU_vUpdateDisplayStrings(p, TRUE);
  T_MENU_vGoodClick();
  T_MENU_vUpdateActiveMenuList();
}

static void s_vCursor(const MSG_KEY_CHANGE* pMsg) {
  MENU_STATE& s = S();
  MENU_ITEM* p = s_pRow();
  if (s_bHotSubMenuRow(p, pMsg)) return;
  const U32 dir = static_cast<U32>(pMsg->cursor);
  const BOOLEAN bHeldEW = s.u32LastCursorDown == CURSOR_EAST || s.u32LastCursorDown == CURSOR_WEST;
  const BOOLEAN bChanged = s.repeatActive && dir != s.u32LastCursorDown;
  const BOOLEAN bImmediate = p != nullptr && p->control == M_SLIDER_IMMEDIATE;
  // Closes the previous press before the new one is recorded: on key release, on a change of
  // direction, or at each event for the immediate slider. The immediate slider therefore stores
  // the value of the preceding step here, and its last step on release.
  if ((pMsg->state == KEY_UP || bChanged || bImmediate) && bHeldEW && s.repeatActive) s_vRelease(p);
  if (pMsg->state == KEY_UP) {
    s.repeatActive = FALSE;
    return;
  }
  s.repeatActive = TRUE;
  s.u32LastCursorDown = dir;
  const U32 u32Count = pMsg->count == 0 ? 1 : pMsg->count;
  // Speeds up long holds. Counts up to 20 move one step, 21 moves 2 and 25 moves 25 - 19 = 6. A
  // count of 0 was raised to 1 above, so a press moves at least one step.
  const U32 n = u32Count < kFirstRepeatStep ? 1 : u32Count - (kFirstRepeatStep - 1);
  switch (dir) {
    case CURSOR_NORTH: s_vNorthSouth(p, TRUE, u32Count); break;
    case CURSOR_SOUTH: s_vNorthSouth(p, FALSE, u32Count); break;
    case CURSOR_EAST:
    case CURSOR_WEST: {
      // A press within the hold-off is ignored but is already recorded as held, so its release
      // still passes through s_vRelease.
      if (s_ticksNow() - s.timer < kEditHoldOff) return;
      if (s.activeMenu == MAIN_MENU && !s.bMenuItemActive) {
        s_vNextTab(dir == CURSOR_EAST);
        return;
      }
      if (s.activeMenu == EXPRESS_MENU) s.bShowMenuList = FALSE;
      if (p != nullptr) s_vEdit(p, dir == CURSOR_EAST, n, u32Count);
      break;
    }
    default: break;
  }
}

// ---- EXIT.

static void s_vExit() {
  MENU_STATE& s = S();
  s.bMenuHidden = FALSE;
  // Kept because the quick-menu branch below sets the active menu to NO_MENU, while the later
  // branches must still judge by the menu that was open at the key press.
  const ACTIVE_MENU eOpen = s.activeMenu;
  MENU_ITEM* p = s_pRow();
  if (s.bQuickConfigMenuDisplayed) {
    T_MENU_vQuickMenuLeft();
    s.bQuickConfigMenuDisplayed = FALSE;
    s.numActiveMenuItems = 0;
    T_MENU_vSetActiveMenu(NO_MENU);
  }
  if (s_bIsSubMenuKind(eOpen)) {
    if (s.bConfirmActive) {
      s_vRemoveConfirm();
    } else if (s_bListOpen(p)) {
      s_vCloseList(p);
    } else if (s.menuLevel > 0) {
      // menuLevel counts the open levels, so the caller's entry is one below it: at level 2 the
      // menu to return to is callingMenu[1]. The entry is cleared once read.
      --s.menuLevel;
      const ACTIVE_MENU eBack = s.callingMenu[s.menuLevel];
      s.callingMenu[s.menuLevel] = NO_MENU;
      const BOOLEAN bCallingKnown = s.subMenuCallingItem[s.menuLevel] != nullptr;
      T_MENU_vSetActiveMenu(eBack);
      // Going back to anything but a main sub-menu means no sub-menu is left on screen, so its
      // layer goes and the cursor returns to the row saved on entry.
      if (!s_bIsMainSubKind(eBack)) {
        U_VIEW_bUnRegisterLayer(SUB_MENU_LAYER);
        s.activeMenuItemIndex = static_cast<S32>(s.u32LastMainMenuIndex);
      }
      s.bMenuItemActive = TRUE;
      s.numActiveMenuItems = 0;
      T_MENU_vUpdateActiveMenuList();
      // Without a known calling item, the cursor row is taken from the one saved for this level.
      // This comes after the list is rebuilt, so that the window is computed from the rebuilt
      // list.
      if (s.menuLevel > 0 && !bCallingKnown) {
        s.activeMenuItemIndex = s.MenuItemRange[s.menuLevel].active;
        T_MENU_vUpdateWindow();
      }
    }
  } else if (eOpen == EXPRESS_MENU || eOpen == INFO_MENU || eOpen == FLOATING_MENU || eOpen == SINGLE_CENTERED_MENU) {
    if (s.bConfirmActive) {
      s_vRemoveConfirm();
    } else if (s_bListOpen(p)) {
      s_vCloseList(p);
    } else {
      // The handler is looked up while activeFloatingMenu still refers to the menu being closed,
      // and called after the removal so that a menu it opens is not removed with the old one.
      MENU_ACTION* pfnExit = nullptr;
      if (eOpen == FLOATING_MENU && s.activeFloatingMenu >= 0 && s.activeFloatingMenu < MENU_NUM_FLOATING_MENUS) {
        pfnExit = s.floatingMenus[s.activeFloatingMenu].ExitKeyHandler;
      }
      T_MENU_vRemoveMenus();
      if (pfnExit != nullptr) pfnExit();
    }
  } else if (eOpen == MAIN_MENU) {
    if (s.bConfirmActive) {
      s_vRemoveConfirm();
    } else if (!s.bMenuItemActive) {
      T_MENU_vRemoveMenus();
    } else if (s_bListOpen(p)) {
      s_vCloseList(p);
    } else {
      // The first EXIT on a main menu row goes back to the tab bar; a second one, with no row
      // active, closes the menu.
      s.bMenuItemActive = FALSE;
      s.pActiveItemTitle = nullptr;
      s_vWindowFirst();
    }
  }
  T_MENU_vGoodClick();
}

// ---- The handler.

static void s_vMenuKey() {
  MENU_STATE& s = S();
  switch (s.activeMenu) {
    case NO_MENU:
      T_MENU_vActivateHotMenu();
      T_MENU_vGoodClick();
      break;
    case EXPRESS_MENU:
      if (!s.bConfirmActive) {
        T_MENU_vActivateMainMenu();
        T_MENU_vGoodClick();
        break;
      }
      [[fallthrough]];
    case MAIN_MENU:
    case MAIN_SUB_MENU:
    case MAIN_SUB_MENU_1:
    case MAIN_SUB_MENU_2:
    case MAIN_SUB_MENU_3:
    case EXPRESS_SUB_MENU:
      T_MENU_vRemoveMenus();
      T_MENU_vGoodClick();
      break;
    default: T_MENU_vBadClick(); break;
  }
}

void T_MENU_vHandleKeys(const MSG_KEY_CHANGE* pMsg) {
  MENU_STATE& s = S();
  const BOOLEAN bDown = pMsg->state == KEY_DOWN;
  // A hidden menu reacts to nothing but an EXIT press, and s_vExit clears the hidden flag on its
  // way.
  if (s.bMenuHidden) {
    if (!(pMsg->key == KEY_BIT_EXIT && bDown && s.activeMenu != NO_MENU)) return;
  }
  // Handled ahead of the NO_MENU test because this key also has to work when no menu is open.
  if (pMsg->key == KEY_BIT_MENU) {
    if (bDown) s_vMenuKey();
    return;
  }
  if (s.activeMenu == NO_MENU) return;
  switch (pMsg->key) {
    case KEY_BIT_EXIT:
      if (bDown) s_vExit();
      return;
    case kKeyGoTo: {
      if (!bDown) return;
      MENU_ACTION* pfn = s.activeMenu == FLOATING_MENU ? T_MENU_pGetFloatingMenuGoToKeyHandler() : nullptr;
      pfn != nullptr ? pfn() : T_MENU_vBadClick();
      return;
    }
    case kKeyGoToNav: {
      if (!bDown) return;
      MENU_ACTION* pfn = s.activeMenu == FLOATING_MENU ? T_MENU_pGetFloatingMenuGoToKeyHandler() : nullptr;
      const MENU_ITEM* p = s_pRow();
      if (pfn != nullptr) {
        // A floating menu's own handler comes first. Otherwise the key works in an info menu whose
        // current row has a priority from MENU_GO_TO_WAYPOINT to MENU_GOTO_ROUTE4; the navigation
        // hook is called before the menus are cleared.
        pfn();
      } else if (s.activeMenu == INFO_MENU && p != nullptr && p->priority >= MENU_GO_TO_WAYPOINT &&
                 p->priority <= MENU_GOTO_ROUTE4) {
        T_MENU_vCallNavHook(MENU_NAV_GO_TO_WAYPOINT);
        U_MENU_vClearMenus();
      } else {
        T_MENU_vBadClick();
      }
      return;
    }
    case kKeyCloseInfo:
      if (!bDown) return;
      if (s.activeMenu == INFO_MENU) {
        T_MENU_vGoodClick();
        T_MENU_vRemoveMenus();
      } else {
        T_MENU_vBadClick();
      }
      return;
    case KEY_BIT_CURSOR: s_vCursor(pMsg); return;
    default:
      if (bDown) T_MENU_vBadClick();
      return;
  }
}

// The null pointer is the sign that no exit timer is running, and T_MENU_vKeyChange swallows EXIT
// until it is null again. The timer is stopped before it is released.
static void s_vCancelExitTimer() {
  MENU_STATE& s = S();
  if (s.pExitTimer == nullptr) return;
  U_KEYBOARD_bUnregisterKeys(M_MENU, KEY_BIT_EXIT);
  L_TIMER_Stop(s.pExitTimer);
  L_TIMER_Release(s.pExitTimer);
  s.pExitTimer = nullptr;
  L_SEMA_SetPending(SEMA_TIMER_EXIT_KEY);
}

void T_MENU_vKeyChange(const MSG_KEY_CHANGE* pMsg) {
  MENU_STATE& s = S();
  if (pMsg->key == KEY_BIT_EXIT && s.pExitTimer != nullptr) return;  // swallowed after a closing
  // Any other key ends the swallowing period early, so the next EXIT is handled normally.
  if (pMsg->key != KEY_BIT_EXIT) s_vCancelExitTimer();
  T_MENU_vHandleKeys(pMsg);
  if (pMsg->state != KEY_DOWN || s.activeMenu == NO_MENU) return;
  // Looked up after the key was handled, because handling can change the row or the whole menu;
  // the redraw request must suit the row that is now current.
  const MENU_ITEM* p = s_pRow();
  if (p == nullptr) return;
  const BOOLEAN bEW = pMsg->cursor == CURSOR_EAST || pMsg->cursor == CURSOR_WEST;
  // Slider edits signal the ordinary view update; other presses ask for an expedited one. The
  // variable-step slider counts as an edit just for east and west cursor presses.
  if (p->control == M_SLIDER || p->control == M_SLIDER_IMMEDIATE ||
      (p->control == M_SLIDER_VARIABLE_STEP && pMsg->key == KEY_BIT_CURSOR && bEW)) {
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
  } else {
    T_VIEW_vRequestExpeditedViewUpdate();
  }
}

// ---- Confirmation row.

void T_MENU_vDrawConfirmMenuLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  // Held through the whole drawing, so the menu task cannot change the current row or its choice
  // while the text is built from them. Without a current row nothing is drawn, but the lock is
  // still released.
  L_MUTEX_LockWait(RES_MENU);
  const MENU_ITEM* p = s_pRow();
  if (p != nullptr) {
    const LANGUAGE lang = nCurrentLanguage();
    const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
    char acText[256] = {};
    // For an action list the highlighted choice goes in front of the row title, so the question
    // names the action to be run. The index is checked against the count before the text is looked
    // up.
    if ((p->control == M_ACTION_LIST || p->control == M_ACTION_LIST_SHRUNKEN) &&
        p->parameters.actionList.pActionListChoices != nullptr &&
        p->value.u32Val < p->parameters.actionList.numberChoices) {
      U_WSTRING_vw_strncpy(acText, p->parameters.actionList.pActionListChoices[p->value.u32Val][lang], 120, FALSE);
      U_WSTRING_vw_strncat(acText, bWide ? "\0 \0" : " ", bWide ? 2 : 1, FALSE);
    }
    // Appending also works for rows without a choice text, because acText starts zeroed and so
    // counts as an empty string in either character width.
    U_WSTRING_vw_strncat(acText, p->pMenuTitle[lang], 120, FALSE);
    const FONT_DEF* pFont = bWide ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
    U_DIALOG_vDrawDialogWithConfirm(pBitmap, Confirm[lang], acText, pFont, No[lang], Yes[lang],
                                    JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE, TRUE, FALSE, 0);
  }
  L_MUTEX_Unlock(RES_MENU);
}
