// Popup form engine of the waypoint manager: walks the cursor through a form's rows, steps
// values cell by cell through the language's alphabet and the value tables, validates
// through the form's update callback and saves, cancels or asks "Save Changes?" on EXIT.
// Also the icon categories of the icon rows and the helpers the forms share to open.
// Keys run on the navigation task; update, save and destroy callbacks run under
// RES_NAV_DATA, cancel and field hooks without it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "chart/t_nav_alarm.h"
#include "lang_messages.h"
#include "nav/t_nav_defaultname.h"
#include "nav/t_nav_name.h"
#include "nav/t_nav_twr_route.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/lm_log.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"
#include "ui/t_info_format.h"
#include "ui/t_messagebox.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group_form.h"
#include "wptmgr/t_nav_group_handlers.h"
#include "wptmgr/t_nav_group_internal.h"

using namespace nav_group;

namespace {

// The one state record shared by all forms, so only one form can be in use at a time.
// bEditMenuChange is the main switch: while it is set and a cell is highlighted, Up and Down
// change that cell instead of moving between rows.
FORM_STATE s_sForm;
// Ends in a null pointer and points into s_sForm, so vMakeCreateFooter changes the footer text by
// rewriting the buffer, without touching this list.
char* s_apCreateFooter[2] = {s_sForm.strCreateTime, nullptr};

// Icon numbers held in the pointer slots of an icon list.
#define ICN(n) reinterpret_cast<const void*>(static_cast<uintptr_t>(n))

// 0..70, 0 again in place of the trolling-motor icon 71, then 72..82.
const void* const ICONCATEGORY_DEFAULT_ARRAY[83] = {
    ICN(0),  ICN(1),  ICN(2),  ICN(3),  ICN(4),  ICN(5),  ICN(6),  ICN(7),  ICN(8),  ICN(9),  ICN(10), ICN(11),
    ICN(12), ICN(13), ICN(14), ICN(15), ICN(16), ICN(17), ICN(18), ICN(19), ICN(20), ICN(21), ICN(22), ICN(23),
    ICN(24), ICN(25), ICN(26), ICN(27), ICN(28), ICN(29), ICN(30), ICN(31), ICN(32), ICN(33), ICN(34), ICN(35),
    ICN(36), ICN(37), ICN(38), ICN(39), ICN(40), ICN(41), ICN(42), ICN(43), ICN(44), ICN(45), ICN(46), ICN(47),
    ICN(48), ICN(49), ICN(50), ICN(51), ICN(52), ICN(53), ICN(54), ICN(55), ICN(56), ICN(57), ICN(58), ICN(59),
    ICN(60), ICN(61), ICN(62), ICN(63), ICN(64), ICN(65), ICN(66), ICN(67), ICN(68), ICN(69), ICN(70), ICN(0),
    ICN(72), ICN(73), ICN(74), ICN(75), ICN(76), ICN(77), ICN(78), ICN(79), ICN(80), ICN(81), ICN(82)};
// The order here is the order in which stepping visits the icons. A stepped value is a position in
// the list, not an icon number: value 2 in this list means icon 12.
const void* const ICONCATEGORY_ENVIRONMENT_ARRAY[16] = {ICN(4),  ICN(27), ICN(12), ICN(13), ICN(64), ICN(39),
                                                        ICN(57), ICN(41), ICN(62), ICN(11), ICN(44), ICN(61),
                                                        ICN(68), ICN(45), ICN(50), ICN(43)};
const void* const ICONCATEGORY_FISH_ARRAY[9] = {ICN(3),  ICN(32), ICN(53), ICN(67), ICN(63),
                                                ICN(56), ICN(60), ICN(49), ICN(48)};
const void* const ICONCATEGORY_RECREATION_ARRAY[7] = {ICN(8), ICN(15), ICN(55), ICN(33), ICN(69), ICN(65), ICN(54)};
const void* const ICONCATEGORY_NAVIGATION_ARRAY[17] = {ICN(6),  ICN(7),  ICN(20), ICN(70), ICN(5),  ICN(1),
                                                       ICN(17), ICN(18), ICN(19), ICN(36), ICN(35), ICN(38),
                                                       ICN(47), ICN(34), ICN(29), ICN(28), ICN(0)};
const void* const ICONCATEGORY_SUPPLIES_ARRAY[5] = {ICN(16), ICN(10), ICN(14), ICN(25), ICN(26)};
const void* const ICONCATEGORY_ALERTS_ARRAY[6] = {ICN(9), ICN(11), ICN(51), ICN(52), ICN(30), ICN(58)};
const void* const ICONCATEGORY_GEOMETRY_ARRAY[7] = {ICN(0), ICN(21), ICN(2), ICN(40), ICN(22), ICN(23), ICN(24)};
const void* const ICONCATEGORY_ICE_ARRAY[16] = {ICN(82), ICN(31), ICN(37), ICN(46), ICN(66), ICN(81),
                                                ICN(80), ICN(78), ICN(79), ICN(42), ICN(75), ICN(76),
                                                ICN(74), ICN(73), ICN(72), ICN(77)};

// Stepping through an icon list jumps over this icon, so the cursor keys cannot pick it from a
// list that holds others too.
constexpr U16 MOB_ICON = 30;
// This mask and KEYS_CURSOR share no bit and together fill the low 16 bits, so vOutsideWindowSteps
// can register the cursor key with other settings than the rest without claiming a key twice.
constexpr U32 KEYS_BUT_CURSOR = 0xFFEF;
constexpr U32 KEYS_CURSOR = 0x0010;
constexpr U32 KEYS_ALL_BUT_POWER = 0xFFFE;

void s_vClick(BOOLEAN bGood) { L_SEMA_Signal(bGood ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD); }

// Holds RES_NAV_DATA for the life of a scope, so early returns give it back too. Copying is
// deleted because a second destructor would unlock the mutex twice.
class NavDataLock {
 public:
  NavDataLock() { L_MUTEX_LockWait(RES_NAV_DATA); }
  ~NavDataLock() { L_MUTEX_Unlock(RES_NAV_DATA); }
  NavDataLock(const NavDataLock&) = delete;
  NavDataLock& operator=(const NavDataLock&) = delete;
};

// Asked afresh on each call, so the cell layout follows the language that is set at that moment
// and nothing here caches it.
bool s_bWide(void) { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

// The value of cell p of a row: a byte, or a UTF-16BE unit in wide languages.
U16 s_u16Cell(const EDIT_FIELD& f, U32 p) {
  if (s_bWide()) {
    // The unit is put together from single bytes, high byte first, so neither the alignment of the
    // row's buffer nor the byte order of the processor matters. Bytes 0x30 0x00 give 0x3000.
    const U8* pb = reinterpret_cast<const U8*>(f.value_string) + 2 * p;
    return static_cast<U16>((pb[0] << 8) | pb[1]);
  }
  return static_cast<U8>(f.value_string[p]);
}

// Mirror of s_u16Cell. In narrow languages only the low byte of the value is kept, and no
// terminator is written in either layout; callers that lengthen a narrow text must add it
// themselves.
void s_vSetCell(EDIT_FIELD& f, U32 p, U16 u16Value) {
  if (s_bWide()) {
    U8* pb = reinterpret_cast<U8*>(f.value_string) + 2 * p;
    pb[0] = static_cast<U8>(u16Value >> 8);
    pb[1] = static_cast<U8>(u16Value);
  } else {
    f.value_string[p] = static_cast<char>(u16Value);
  }
}

// The mask letter of cell p (0-based); a blank past the mask's end.
char s_cMask(const EDIT_FIELD& f, U32 p) {
  // Answering blank past the end lets the cursor loops treat a missing mask and a short mask like
  // a separator: they skip the cell.
  if (f.candidate_mask == nullptr || p >= std::strlen(f.candidate_mask)) return ' ';
  return f.candidate_mask[p];
}

// The cursor stops only on rows that pass all three tests. bInactive can change while the form is
// open, since s_vTrackStyleRule switches the colour row with it.
bool s_bSelectable(const EDIT_FIELD& f) {
  return f.type != EDIT_TYPE_STATIC && !f.bDisabled && !f.bInactive;
}

// These rows keep their whole value in value_string[0], and Left and Right step it directly. A
// string list counts only while its highlight is 0; with a cell highlighted it is handled as text.
bool s_bListKind(const EDIT_FIELD& f) {
  return (f.type == EDIT_TYPE_STRING_LIST && f.highlight == 0) || f.type == EDIT_TYPE_ICON_ARRAY ||
         f.type == EDIT_TYPE_COLOR || f.type == EDIT_TYPE_TRACKSTYLE;
}

// The cast needs parent to be the first member of POPUP_EDIT_WINDOW, so that both types share one
// address. The result is null when no popup is set, and callers must check it.
POPUP_EDIT_WINDOW* s_pOpenForm(void) { return reinterpret_cast<POPUP_EDIT_WINDOW*>(sWindow().pPopupWindow); }

// The value tables of the digit letters; the alphabet of the current language for 'C'.
const char* s_pcTable(U8 u8Letter) {
  switch (u8Letter) {
    // Only this digit table starts with a blank, so such a cell can be left empty; stepping
    // forward from '9' gives the blank and then '0'.
    case '0': return " 0123456789";
    case '1': return "01";
    case '3': return "0123";
    case '5': return "012345";
    case '7': return "01234567";
    case '9': return "0123456789";
    default: return pcText(Alphabet);
  }
}

// Finds the old character in the letter's table and returns its neighbour, wrapping at both ends.
// With letter '5', stepping '5' forward gives '0' and stepping '0' back gives '5'. A character the
// table lacks yields the first character of the language's alphabet, also for digit letters.
U16 s_u16StepTable(U16 u16Old, U8 u8Letter, BOOLEAN bForward) {
  const char* pcTable = s_pcTable(u8Letter);
  const char* pcAlphabet = pcText(Alphabet);
  const U16 u16First = static_cast<U8>(pcAlphabet[0]);
  U8 u8Old = static_cast<U8>(u16Old);
  // A cell beyond the end of the text reads as 0, which no table search can find, so a text cell
  // starts from the blank instead.
  if (u8Letter == 'C' && u8Old == 0) u8Old = ' ';
  const size_t nLen = std::strlen(pcTable);
  for (size_t i = 0; i < nLen; ++i) {
    if (static_cast<U8>(pcTable[i]) != u8Old) continue;
    // nLen is added before the subtraction because size_t is unsigned: at i = 0 a plain i - 1
    // would wrap to a huge number and the remainder would pick the wrong entry.
    const size_t j = bForward ? (i + 1) % nLen : (i + nLen - 1) % nLen;
    return static_cast<U8>(pcTable[j]);
  }
  return u16First;
}

// The first character of a direction message: a byte, or the first UTF-16BE unit.
U16 s_u16DirectionLetter(LANGUAGE_MESSAGE pMessage) {
  const U8* pb = reinterpret_cast<const U8*>(pcText(pMessage));
  return s_bWide() ? static_cast<U16>((pb[0] << 8) | pb[1]) : pb[0];
}

// With only two values the direction of the step makes no difference. A cell holding neither
// letter becomes 0 in wide languages and stays as it is in narrow ones.
U16 s_u16StepHemisphere(U16 u16Old, LANGUAGE_MESSAGE pPositive, LANGUAGE_MESSAGE pNegative) {
  const U16 u16Pos = s_u16DirectionLetter(pPositive);
  const U16 u16Neg = s_u16DirectionLetter(pNegative);
  if (u16Old == u16Pos) return u16Neg;
  if (u16Old == u16Neg) return u16Pos;
  return s_bWide() ? 0 : u16Old;
}

// Waypoint-type codes: 0xFDD0, 0xFDD1, 0xFDD3 .. 0xFDED, 0xFDFF, round again.
U16 s_u16StepTypeCode(U16 u16Old, BOOLEAN bForward) {
  // A value outside the codes enters the ring at its start or end: 0x0020 goes forward to the
  // first code and back to the last. Values between the last code and 0xFDFE fall through and
  // count as just past the last one, so 0xFDF0 goes forward to 0xFDFF.
  if (u16Old < NAV_WPT_TYPE_FIRST || u16Old > 0xFDFE) {
    if (u16Old != NAV_WPT_TYPE_NONE) return bForward ? NAV_WPT_TYPE_FIRST : NAV_WPT_TYPE_LAST;
  }
  if (bForward) {
    if (u16Old == NAV_WPT_TYPE_NONE) return NAV_WPT_TYPE_FIRST;
    if (u16Old >= NAV_WPT_TYPE_LAST) return NAV_WPT_TYPE_NONE;
    const U16 u16Next = static_cast<U16>(u16Old + 1);
    // 0xFDD2 is not in the ring, so 0xFDD1 is followed by 0xFDD3; the backward branch leaves the
    // same gap.
    return u16Next == 0xFDD2 ? 0xFDD3 : u16Next;
  }
  if (u16Old == NAV_WPT_TYPE_FIRST) return NAV_WPT_TYPE_NONE;
  if (u16Old == NAV_WPT_TYPE_NONE || u16Old > NAV_WPT_TYPE_LAST) return NAV_WPT_TYPE_LAST;
  const U16 u16Prev = static_cast<U16>(u16Old - 1);
  return u16Prev == 0xFDD2 ? 0xFDD1 : u16Prev;
}

// The old value is reduced first, so a position left over from a longer list still lands inside:
// with 7 entries, 9 counts as 2 and steps to 3 or 1. Adding the count before taking 1 away keeps
// the backward step from going negative. A count of 0 returns early, as the remainder would divide
// by zero.
U16 s_u16StepModulo(U16 u16Old, U16 u16Count, BOOLEAN bForward) {
  if (u16Count == 0) return 0;
  const U16 u16Base = static_cast<U16>(u16Old % u16Count);
  return static_cast<U16>(bForward ? (u16Base + 1) % u16Count : (u16Base + u16Count - 1) % u16Count);
}

// Steps cell p of the row by its mask letter.
void s_vStepCell(EDIT_FIELD& f, U32 p, BOOLEAN bForward) {
  const U16 u16New = T_NAV_GROUP_cEditWindowStepValue(f.pDisplayList, f.nDisplayList, s_u16Cell(f, p),
                                                      static_cast<U8>(s_cMask(f, p)), bForward);
  s_vSetCell(f, p, u16New);
}

// The form is marked dirty before the hook runs, and the hook gets the whole form, so it may
// rewrite other rows as T_NAV_GROUP_vEditIconCategoryChange does.
void s_vChanged(POPUP_EDIT_WINDOW* pForm, EDIT_FIELD& f) {
  pForm->bDirty = TRUE;
  if (f.pHookDataFunc != nullptr) f.pHookDataFunc(pForm);
}

// The track forms keep Style at row 2 and Color at row 3: a solid style has no colour row.
void s_vTrackStyleRule(POPUP_EDIT_WINDOW* pForm) {
  EDIT_FIELD* p = pForm->pEditFields;
  // The row array ends at a null name, so all four rows are checked before rows 2 and 3 are
  // touched; a shorter form is left alone.
  for (int i = 0; i < 4; ++i) {
    if (p[i].name == nullptr) return;
  }
  const U8 u8Style = static_cast<U8>(p[2].value_string[0]);
  // Styles 1 to 3 open the colour row. Style 0 and anything above 3 close it, and the cursor then
  // passes over it.
  p[3].bInactive = (u8Style >= 1 && u8Style <= 3) ? FALSE : TRUE;
}

void s_vStepList(POPUP_EDIT_WINDOW* pForm, EDIT_FIELD& f, BOOLEAN bForward) {
  // The row's type itself serves as the step letter here, where text cells use their mask letter,
  // so the type values of list rows must be letters that T_NAV_GROUP_cEditWindowStepValue knows.
  f.value_string[0] = static_cast<char>(T_NAV_GROUP_cEditWindowStepValue(
      f.pDisplayList, f.nDisplayList, static_cast<U8>(f.value_string[0]), static_cast<U8>(f.type), bForward));
  // Runs before the hook, so the hook already sees whether the colour row is open.
  if (f.type == EDIT_TYPE_TRACKSTYLE) s_vTrackStyleRule(pForm);
  if (f.pHookDataFunc != nullptr) f.pHookDataFunc(pForm);
  pForm->bDirty = TRUE;
}

// The form's update callback under the lock; a refusal clicks 101.
bool s_bValidate(POPUP_EDIT_WINDOW* pForm) {
  // A form without an update callback counts as valid. With one, the lock lasts only until this
  // function returns, so a caller that goes on to save has to take it again.
  if (pForm->pUpdateDataFunc == nullptr) return true;
  NavDataLock lock;
  if (pForm->pUpdateDataFunc(pForm)) return true;
  s_vClick(FALSE);
  return false;
}

// The save button: validate, save and destroy under the lock, close.
void s_vSaveButton(POPUP_EDIT_WINDOW* pForm) {
  if (pForm->pSaveFunc != nullptr) {
    // A refusal leaves the form open and active with its rows as they are, so the user can correct
    // them.
    if (!s_bValidate(pForm)) return;
    // The lock ends with this block, before the next one takes it for the destroy callback, so the
    // two holds never nest.
    NavDataLock lock;
    pForm->pSaveFunc(pForm->pData, pForm->u32Index);
  }
  if (pForm->parent.pDestoryFunc != nullptr) {
    NavDataLock lock;
    pForm->parent.pDestoryFunc(&pForm->parent);
  }
  pForm->parent.bActive = FALSE;
  s_vClick(TRUE);
}

// The nearest selectable row from k in the direction, or -1.
int s_nNearestRow(EDIT_FIELD* p, int k, int nDirection) {
  // The search does not wrap: past the first or last selectable row it gives -1 and the caller
  // refuses the key. Rows that are static, disabled or inactive are passed over, however many
  // follow one another.
  if (nDirection < 0) {
    for (int i = k - 1; i >= 0; --i) {
      if (s_bSelectable(p[i])) return i;
    }
    return -1;
  }
  for (int i = k + 1; p[i].name != nullptr; ++i) {
    if (s_bSelectable(p[i])) return i;
  }
  return -1;
}

// Set by s_vExitKey when the form has changes and consumed by vQueueFormConfirmation, so the
// question is asked outside the key handling.
BOOLEAN s_bSaveChangesPending = FALSE;

// The message box takes handlers without arguments, so these two supply the 0. They reach the save
// or cancel function that s_vExitKey registered.
void s_vConfNo(void) { T_NAV_GROUP_vNavConfNo(0); }
void s_vConfYes(void) { T_NAV_GROUP_vNavConfYes(0); }

// EXIT works in stages. While cells are being edited it only ends the editing, if the values
// validate, and the form stays open. Otherwise it asks about a changed form, or closes an
// unchanged one at once.
void s_vExitKey(POPUP_EDIT_WINDOW* pForm, EDIT_FIELD* pRow) {
  if (s_sForm.bEditMenuChange) {
    if (!s_bValidate(pForm)) return;
    // Takes the cursor out of the cells but keeps it on the row, so Up and Down move between rows
    // again.
    if (pRow != nullptr) pRow->highlight = 0;
    s_vClick(TRUE);
    s_sForm.bEditMenuChange = FALSE;
    return;
  }
  if (pForm->bDirty) {
    // Both answers are registered before the question is queued. The form stays active meanwhile,
    // because either answer looks it up again through the window.
    vSetNavConfNo(T_NAV_GROUP_vEditWindowCancelAndExit);
    vSetNavConfYes(T_NAV_GROUP_vEditWindowSaveAndExit);
    // Queued once the store's lock is given back: the message-box task answers under its
    // queue's lock and the answer takes the store's.
    s_bSaveChangesPending = TRUE;
  } else {
    // Cancel is called before the lock is taken and destroy while it is held; each callback relies
    // on this.
    if (pForm->pCancelFunc != nullptr) pForm->pCancelFunc(pForm->u32Index);
    if (pForm->parent.pDestoryFunc != nullptr) {
      NavDataLock lock;
      pForm->parent.pDestoryFunc(&pForm->parent);
    }
    pForm->parent.bActive = FALSE;
  }
  // A New Group or New Waypoint form gives its number back.
  if (s_sForm.bNewGroupCreated) {
    s_sForm.bNewGroupCreated = FALSE;
    vWriteCounter(FCID_SGID, s_sForm.s32OldGroupCount2Name);
  } else if (s_sForm.bNewWaypointCreated) {
    s_sForm.bNewWaypointCreated = FALSE;
    vWriteCounter(FCID_SWID, T_NAV_GROUP_s32OldWaypointCount2Name());
  } else {
    s_sForm.bNewRouteCreated = FALSE;
  }
  s_vClick(TRUE);
}

// The search by icon category keeps its category as a counter that the text rows' wrapping
// keys also move, within the nine categories. Only that form moves it (the search flag alone
// outlives the form).
void s_vMoveSearchCategory(const POPUP_EDIT_WINDOW* pForm, int nStep) {
  if (sSearchState().eKind != SEARCHBY_ICON_CATEGORY || pForm->pSaveFunc != T_NAV_GROUP_vSearchData ||
      pForm->u32Index != SEARCHBY_ICON_CATEGORY) {
    return;
  }
  vStepSearchIconCategory(nStep);
}

// highlight counts cells from 1, and 0 means the row is selected with no cell active, so cell c
// has index c - 1 in the mask and the text. The next cell whose mask is not blank gets the cursor:
// with mask "99 99", highlight 2 moves to 4.
void s_vRightOnText(POPUP_EDIT_WINDOW* pForm, EDIT_FIELD& f, int k) {
  const int h = f.highlight;
  const int n = f.string_len;
  for (int c = h + 1; c <= n; ++c) {
    const char cLetter = s_cMask(f, static_cast<U32>(c - 1));
    if (cLetter == ' ') continue;
    f.highlight = static_cast<S16>(c);
    // An empty cell would end the text in front of the cursor, so it is filled with a blank. The
    // narrow branch also writes the terminator behind it, at index string_len for the last cell,
    // so the row's buffer needs string_len + 1 bytes.
    if (s_u16Cell(f, static_cast<U32>(c - 1)) == 0) {
      if (!s_bWide() && cLetter == 'C') {
        f.value_string[c - 1] = ' ';
        f.value_string[c] = '\0';
      } else if (s_bWide() && cLetter == 'U') {
        s_vSetCell(f, static_cast<U32>(c - 1), 0x0020);
      }
    }
    s_vClick(TRUE);
    return;
  }
  // No cell is left to the right. The row must validate before the cursor leaves its cells; with
  // highlight 0, Up and Down then move between rows although the edit flag is still set.
  if (s_sForm.bEditMenuChange) {
    if (!s_bValidate(pForm)) return;
    f.highlight = 0;
    s_vClick(FALSE);
    return;
  }
  f.highlight = 1;
  if (s_cMask(f, static_cast<U32>(k)) != 'C') {
    s_vStepCell(f, 0, FALSE);
    s_vChanged(pForm, f);
  }
  s_vMoveSearchCategory(pForm, +1);
  s_vClick(FALSE);
}

void s_vLeftOnText(POPUP_EDIT_WINDOW* pForm, EDIT_FIELD& f, int k) {
  const int h = f.highlight;
  const int n = f.string_len;
  if (s_sForm.bEditMenuChange) {
    // From the first cell the cursor steps out to the row itself, without validating.
    if (h == 1) {
      f.highlight = 0;
      s_vClick(TRUE);
    } else if (h > 1) {
      // Looks left for a cell with a mask letter: with mask "99 99", highlight 4 moves to 2. If
      // only blanks lie to the left, the cursor stays and the key is refused.
      for (int c = h - 1; c >= 1; --c) {
        if (s_cMask(f, static_cast<U32>(c - 1)) == ' ') continue;
        f.highlight = static_cast<S16>(c);
        s_vClick(TRUE);
        return;
      }
      s_vClick(FALSE);
    } else {
      s_vClick(FALSE);
    }
    return;
  }
  s_vMoveSearchCategory(pForm, -1);
  bool bLetterLeft = false;
  // Uses h, the highlight from before the next loop moves it, to see whether a usable cell lay to
  // the left. The result only decides about the click.
  for (int c = 1; c < h; ++c) {
    if (s_cMask(f, static_cast<U32>(c - 1)) != ' ') bLetterLeft = true;
  }
  // The cursor runs from cell 1 to the last cell, blanking empty letter cells on the way.
  for (int c = 1; c <= n; ++c) {
    f.highlight = static_cast<S16>(c);
    if (!s_bWide() && s_cMask(f, static_cast<U32>(c - 1)) == 'C' && f.value_string[c - 1] == '\0') {
      f.value_string[c - 1] = ' ';
      f.value_string[c] = '\0';
    }
  }
  if (s_cMask(f, static_cast<U32>(k)) != 'C') {
    if (n > 0) s_vStepCell(f, static_cast<U32>(n - 1), TRUE);
    s_vChanged(pForm, f);
    s_vClick(TRUE);
  } else if (h == 1 || bLetterLeft) {
    s_vClick(TRUE);
  }
}

}  // namespace

// ---- Icon categories ---------------------------------------------------------------------

namespace nav_group {

// This table, the counts and the names below are parallel, indexed by category number. An added or
// moved category must change in all three.
const void* const* const s_apIconCategoryLists[ICONCATEGORY_COUNT] = {
    ICONCATEGORY_DEFAULT_ARRAY,  ICONCATEGORY_ENVIRONMENT_ARRAY, ICONCATEGORY_FISH_ARRAY,
    ICONCATEGORY_RECREATION_ARRAY, ICONCATEGORY_NAVIGATION_ARRAY, ICONCATEGORY_SUPPLIES_ARRAY,
    ICONCATEGORY_ALERTS_ARRAY,   ICONCATEGORY_GEOMETRY_ARRAY,    ICONCATEGORY_ICE_ARRAY};
// Written by hand, so each number must follow the length of its array. Stepping wraps on this
// count: too large a number would read past the list and too small a one would hide its last
// icons.
const U16 s_au16IconCategoryCounts[ICONCATEGORY_COUNT] = {83, 16, 9, 7, 17, 5, 6, 7, 16};
const void* const s_StringListIconCategory[ICONCATEGORY_COUNT] = {
    Icon_Category_All,      Icon_Category_Environment, Icon_Category_Fish,
    Icon_Category_Recreation, Icon_Category_Navigation, Icon_Category_Supplies,
    Icon_Category_Alerts,   Icon_Category_Geometry,    Icon_Category_Ice_Fishing};
// With a single entry every step comes back to position 0, even after the jump over this icon, so
// a row with this list cannot leave it.
const void* const ICONCATEGORY_MOB_ARRAY[1] = {ICN(MOB_ICON)};

// Turns an icon number into its position in the full list. The first match wins, so icon 0 gives 0
// and not its repeat at 71. Icon 71 is not in the list and also gives 0.
U8 u8DefaultIconIndex(U8 u8Icon) {
  for (U8 i = 0; i < 83; ++i) {
    if (u16IconOf(ICONCATEGORY_DEFAULT_ARRAY[i]) == u8Icon) return i;
  }
  return 0;
}

// Sets up the rule the key handler relies on: one row has a highlight of 0 or more, all others
// have -1. Row 0 gets the cursor without a test, so forms should start with a selectable row.
void vResetFormCursors(EDIT_FIELD* pFields) {
  for (int i = 0; pFields[i].name != nullptr; ++i) pFields[i].highlight = i == 0 ? 0 : -1;
}

void vCentreWindow(POPUP_WINDOW* pWindow, S32 nWidth, S32 nHeight) {
  const S32 xo = static_cast<S32>(T_INFO_u32XOrigin());
  pWindow->nWidth = nWidth;
  pWindow->nHeight = nHeight;
  // Centres the window in the space right of the origin, not on the whole screen. With origin 100
  // and width 400, x is 100 + 300 / 2 = 250, which leaves 150 free on both sides.
  pWindow->ptAnchor.x = xo + (800 - nWidth - xo) / 2;
  pWindow->ptAnchor.y = (480 - nHeight) / 2;
}

U32 u32CreationTime(void) {
  U32 u32Time = 0;
  // A stored time of 0 is treated like a missing one, and the system clock is used instead.
  if (H_DATABASE_bFetchU32(FCID_IDTM, &u32Time, nullptr, nullptr) && u32Time != 0) return u32Time;
  return static_cast<U32>(std::time(nullptr));
}

void vMakeCreateFooter(U32 u32Time) {
  const bool bWide = s_bWide();
  char acTime[64] = {};
  char acDate[64] = {};
  // Time 0 gives empty texts.
  T_INFO_vFormatTime(static_cast<S32>(u32Time), TRUE, TRUE, acTime, acDate, nullptr);
  char acSep[8];
  char acBlank[4];
  U_WSTRING_vAscii2Unicode(acSep, ": ", 0, bWide);
  U_WSTRING_vAscii2Unicode(acBlank, " ", 0, bWide);
  // Each part is cut so that the line and its terminator stay inside the 64 bytes.
  char acLine[4 * sizeof s_sForm.strCreateTime] = {};
  // The line is built in a larger buffer and cut at the end. Three parts of 40 two-byte characters
  // and three characters of separators make 246 bytes, which fit in its 256 together with a
  // terminator.
  U_WSTRING_vw_strncpy(acLine, pcText(Created), 40, bWide);
  U_WSTRING_vw_strncat(acLine, acSep, 0, bWide);
  U_WSTRING_vw_strncat(acLine, acTime, 40, bWide);
  U_WSTRING_vw_strncat(acLine, acBlank, 0, bWide);
  U_WSTRING_vw_strncat(acLine, acDate, 40, bWide);
  std::memset(s_sForm.strCreateTime, 0, sizeof s_sForm.strCreateTime);
  // The last two bytes stay zero from the memset, which ends the text in both layouts. The cut
  // falls on an even offset, so it cannot split a two-byte unit.
  std::memcpy(s_sForm.strCreateTime, acLine, sizeof s_sForm.strCreateTime - 2);
}

void vOpenForm(POPUP_EDIT_WINDOW* pForm) {
  pForm->parent.pDrawFunc = T_NAV_GROUP_vEditWindowDraw;
  // A form that brings its own key handler keeps it; only an empty slot gets the common one.
  if (pForm->parent.pKeyHandleFunc == nullptr) pForm->parent.pKeyHandleFunc = T_NAV_GROUP_bEditWindowHandleKeys;
  pForm->parent.pData = nullptr;
  // Cleared before the window is set, so that EXIT on an untouched form closes it without a
  // question.
  pForm->bDirty = FALSE;
  pForm->parent.bActive = TRUE;
  vSetPopupWindow(&pForm->parent);
  // With the window's state lines, this tells the log (and a test) the form takes keys now.
  log_me("WPM: form open\n");
}

void vQueueFormConfirmation(void) {
  if (!s_bSaveChangesPending) return;
  // Cleared before asking, so one EXIT gives one question however often this is called. Callers
  // must have given back RES_NAV_DATA by then.
  s_bSaveChangesPending = FALSE;
  T_MESSAGEBOX_vSetupConfMessageWithTitle(pcText(Save_Changes), s_vConfNo, s_vConfYes, TRUE, 0);
}

// Brings up the keys, the layer and the input state of the waypoint settings;
// T_NAV_GROUP_vExitDialog takes them down again, so changes to one belong in the other.
void vOutsideWindowSteps(void) {
  U_KEYBOARD_bRegisterKeys(M_NAV, KEYS_BUT_CURSOR, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY, REGISTER_DIALOG_BOX);
  U_KEYBOARD_bRegisterKeys(M_NAV, KEYS_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
  U_VIEW_bRegisterLayer(T_NAV_GROUP_vWaypointSettingsRender, NAV_GROUP_MAIN_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                        nullptr, nullptr);
  vSetInputState(STATE_ITEM_LIST);
  vSetMode(MODE_WAYPOINTSETTINGS);
  s_vClick(TRUE);
}

// Cuts trailing blanks in place but leaves at least one character: "AB  " becomes "AB", while a
// name of blanks only becomes a single blank and not an empty text. The wide branch cuts only
// 0x0020; vTakeRowName also cuts 0x3000.
void vTrimName(char* pcName, U32 u32Bytes) {
  if (s_bWide()) {
    U32 u32Units = u32Bytes / 2;
    U8* pb = reinterpret_cast<U8*>(pcName);
    U32 n = 0;
    while (n < u32Units && (pb[2 * n] != 0 || pb[2 * n + 1] != 0)) ++n;
    while (n > 1 && pb[2 * (n - 1)] == 0 && (pb[2 * (n - 1) + 1] == ' ')) {
      --n;
      pb[2 * n] = pb[2 * n + 1] = 0;
    }
    return;
  }
  U32 n = static_cast<U32>(strnlen(pcName, u32Bytes));
  while (n > 1 && pcName[n - 1] == ' ') pcName[--n] = '\0';
}

bool bBlankNameUnit(const char* pc, size_t nUnit, bool bWide) {
  if (!bWide) return pc[nUnit] == ' ';
  const U16 u = static_cast<U16>((static_cast<U8>(pc[2 * nUnit]) << 8) | static_cast<U8>(pc[2 * nUnit + 1]));
  // 0x3000 is the ideographic space of the East Asian scripts, which looks like a blank but has
  // its own code.
  return u == 0x0020 || u == 0x3000;
}

// Counts characters up to the terminator or the end of the buffer, so the text need not be
// terminated. In the wide layout both bytes of a unit must lie inside nBytes, and an odd last byte
// is ignored.
size_t nNameUnits(const char* pc, size_t nBytes, bool bWide) {
  size_t n = 0;
  if (bWide) {
    while (2 * n + 1 < nBytes && (pc[2 * n] != 0 || pc[2 * n + 1] != 0)) ++n;
  } else {
    while (n < nBytes && pc[n] != 0) ++n;
  }
  return n;
}

// Copies a name from a form row to a fixed-size field and trims it there. The target is cleared
// first, so nothing of a longer old name stays behind; the row must therefore not overlap the
// target.
void vTakeRowName(char* pcDest, size_t nBytes, const char* pcRow, size_t nNarrowCells, size_t nWideCells) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  std::memset(pcDest, 0, nBytes);
  const size_t nCells = bWide ? nWideCells : nNarrowCells;
  const size_t nRowUnits = nNameUnits(pcRow, bWide ? 2 * nCells : nCells, bWide);
  // Limited both by the text in the row and by the target. A name that fills all nBytes has no
  // terminator, so readers of the field must go by its size.
  std::memcpy(pcDest, pcRow, std::min(nBytes, bWide ? 2 * nRowUnits : nRowUnits));
  size_t n = nNameUnits(pcDest, nBytes, bWide);
  // The trim comes after the copy because cutting a long name to nBytes can leave a blank at its
  // new end. One character always remains.
  while (n > 1 && bBlankNameUnit(pcDest, n - 1, bWide)) {
    --n;
    if (bWide) {
      pcDest[2 * n] = pcDest[2 * n + 1] = 0;
    } else {
      pcDest[n] = 0;
    }
  }
}

}  // namespace nav_group

// ---- Engine ------------------------------------------------------------------------------

U16 T_NAV_GROUP_cEditWindowStepValue(const void* const* pList, U16 nList, U16 u16Old, U8 u8Letter, BOOLEAN bForward) {
  // The central step function for text cells, which pass their mask letter, and list rows, which
  // pass their type. It only computes the new value; storing it and marking the form dirty is left
  // to the caller.
  switch (u8Letter) {
    case '0': case '1': case '3': case '5': case '7': case '9': case 'C':
      return s_u16StepTable(u16Old, u8Letter, bForward);
    case 'S': return s_u16StepHemisphere(u16Old, Direction_N, Direction_S);
    case 'W': return s_u16StepHemisphere(u16Old, Direction_E, Direction_W);
    case 'U': {
      // An empty wide cell is stepped as if it held a blank, as the 'C' tables do for narrow text.
      const U16 u16From = u16Old == 0 ? 0x0020 : u16Old;
      return bForward ? T_NAV_u16NextWCharInAlphabet(nCurrentLanguage(), u16From)
                      : T_NAV_u16PrevWCharInAlphabet(nCurrentLanguage(), u16From);
    }
    case 'M': return s_u16StepTypeCode(u16Old, bForward);
    case 'B': return u16Old == 0 ? 1 : 0;
    case 'A': {
      if (nList == 0) return 0;
      U16 u16New = s_u16StepModulo(u16Old, nList, bForward);
      // Steps once more in the same direction when the step lands on the MOB icon. In the alerts
      // list, forward from position 3 lands on 4, which is icon 30, and goes on to 5. Without a
      // list only the position is stepped.
      if (pList != nullptr && u16IconOf(pList[u16New]) == MOB_ICON) u16New = s_u16StepModulo(u16New, nList, bForward);
      return u16New;
    }
    case 'I': return s_u16StepModulo(u16Old, 72, bForward);
    case 'L': case 'V': return s_u16StepModulo(u16Old, nList, bForward);
    case 'O': return s_u16StepModulo(u16Old, 16, bForward);
    case 'T': return s_u16StepModulo(u16Old, 4, bForward);
    default: return 255;
  }
}

// Finds the cursor row, then handles the key by its code and the cursor key by direction and row
// type. It returns TRUE on every path, also for keys it ignores or refuses. Releases are dropped
// first, so a press does not act a second time when the key comes up.
BOOLEAN T_NAV_GROUP_bEditWindowHandleKeys(POPUP_WINDOW* pWindow, const MSG_KEY_CHANGE* pKey) {
  POPUP_EDIT_WINDOW* pForm = reinterpret_cast<POPUP_EDIT_WINDOW*>(pWindow);
  if (pForm == nullptr || pKey == nullptr || pForm->pEditFields == nullptr) return TRUE;
  if (pKey->state == KEY_UP) return TRUE;
  EDIT_FIELD* p = pForm->pEditFields;
  int k = -1;
  for (int i = 0; p[i].name != nullptr; ++i) {
    // The first row with a highlight of 0 or more is the cursor row. None may be found; EXIT still
    // works then, while cursor keys are refused below.
    if (p[i].highlight >= 0) {
      k = i;
      break;
    }
  }
  EDIT_FIELD* pRow = k >= 0 ? &p[k] : nullptr;
  switch (pKey->key) {
    case KEY_CODE_EXIT: s_vExitKey(pForm, pRow); return TRUE;
    case KEY_CODE_END_EDIT:
      // Passed on only during cell editing, where s_vExitKey merely ends the editing, so this key
      // can never close a form.
      if (s_sForm.bEditMenuChange) s_vExitKey(pForm, pRow);
      return TRUE;
    case KEY_CODE_MARK:
      // MARK acts as the save button only while this flag is set through vSetMarkFlag; otherwise
      // it is ignored without a click.
      if (s_sForm.bMarkFlag) {
        s_vSaveButton(pForm);
        s_sForm.bMarkFlag = FALSE;
        s_vClick(TRUE);
      }
      return TRUE;
    case KEY_CODE_CURSOR: break;
    default: s_vClick(FALSE); return TRUE;
  }
  if (pRow == nullptr) {
    s_vClick(FALSE);
    return TRUE;
  }
  EDIT_FIELD& f = *pRow;
  const bool bList = s_bListKind(f);
  switch (pKey->cursor) {
    case CURSOR_NORTH:
    case CURSOR_SOUTH: {
      const bool bUp = pKey->cursor == CURSOR_NORTH;
      // Inside a cell Up steps forward and Down back, so '3' becomes '4' or '2' in a digit cell.
      // With no cell active the same keys change rows.
      if (s_sForm.bEditMenuChange && f.highlight > 0) {
        s_vStepCell(f, static_cast<U32>(f.highlight - 1), bUp ? TRUE : FALSE);
        s_vChanged(pForm, f);
        return TRUE;
      }
      const int nTo = s_nNearestRow(p, k, bUp ? -1 : 1);
      if (nTo < 0) {
        s_vClick(FALSE);
        return TRUE;
      }
      // The old row must go to -1 as the new one goes to 0, or the search at the top of this
      // function would keep finding the upper of the two.
      f.highlight = -1;
      p[nTo].highlight = 0;
      s_vClick(TRUE);
      return TRUE;
    }
    case CURSOR_EAST:
      if (f.type == EDIT_TYPE_SAVE) {
        s_vSaveButton(pForm);
      } else if (bList) {
        // Right steps a list back and Left steps it forward: at position 0 of seven entries, Right
        // gives 6 and Left gives 1.
        s_vStepList(pForm, f, FALSE);
        s_vClick(TRUE);
      } else {
        s_vRightOnText(pForm, f, k);
      }
      return TRUE;
    case CURSOR_WEST:
      // A character row with no active cell has nothing to its left, and a save row reacts only to
      // Right, so both refuse the key.
      if ((f.highlight == 0 && f.type == EDIT_TYPE_CHAR) || f.type == EDIT_TYPE_SAVE) {
        s_vClick(FALSE);
      } else if (bList) {
        s_vStepList(pForm, f, TRUE);
        s_vClick(TRUE);
      } else {
        s_vLeftOnText(pForm, f, k);
      }
      return TRUE;
    default: return TRUE;
  }
}

BOOLEAN T_NAV_GROUP_bEditWaypointSettingsWindowHandleKeys(POPUP_WINDOW* pWindow, const MSG_KEY_CHANGE* pKey) {
  T_NAV_GROUP_bEditWindowHandleKeys(pWindow, pKey);
  return TRUE;
}

// Runs as the Yes answer. Unlike s_vSaveButton it takes no lock itself, so the caller must hold
// RES_NAV_DATA for the callbacks.
void T_NAV_GROUP_vEditWindowSaveAndExit(void) {
  POPUP_EDIT_WINDOW* pForm = s_pOpenForm();
  if (pForm == nullptr) return;
  // The rows are validated only now, since asking the question did not check them. A refusal
  // leaves the form open.
  if (pForm->pUpdateDataFunc != nullptr && !pForm->pUpdateDataFunc(pForm)) {
    s_vClick(FALSE);
    return;
  }
  if (pForm->pSaveFunc != nullptr) pForm->pSaveFunc(pForm->pData, pForm->u32Index);
  if (pForm->parent.pDestoryFunc != nullptr) pForm->parent.pDestoryFunc(&pForm->parent);
  pForm->parent.bActive = FALSE;
  s_vClick(TRUE);
}

// Runs as the No answer. It skips the update callback, so invalid values in the rows cannot keep
// the form from closing.
void T_NAV_GROUP_vEditWindowCancelAndExit(void) {
  POPUP_EDIT_WINDOW* pForm = s_pOpenForm();
  if (pForm == nullptr) return;
  if (pForm->pCancelFunc != nullptr) pForm->pCancelFunc(pForm->u32Index);
  if (pForm->parent.pDestoryFunc != nullptr) pForm->parent.pDestoryFunc(&pForm->parent);
  pForm->parent.bActive = FALSE;
  s_vClick(TRUE);
}

void T_NAV_GROUP_vExitDialog(POPUP_WINDOW*) {
  vSetInputState(STATE_SLEEP);
  U_KEYBOARD_bUnregisterKeys(M_NAV, KEYS_ALL_BUT_POWER);
  U_VIEW_bUnRegisterLayer(NAV_GROUP_MAIN_LAYER);
}

void T_NAV_GROUP_vEditTrackStyleChange(POPUP_EDIT_WINDOW* pForm) {
  if (pForm != nullptr && pForm->pEditFields != nullptr) s_vTrackStyleRule(pForm);
}

void T_NAV_GROUP_vEditIconCategoryChange(POPUP_EDIT_WINDOW* pForm) {
  if (pForm == nullptr || pForm->pEditFields == nullptr) return;
  EDIT_FIELD* p = pForm->pEditFields;
  // Looks for the first string list directly followed by an icon row. Testing the name of the next
  // row as well keeps p[i + 1] inside the array.
  for (int i = 0; p[i].name != nullptr && p[i + 1].name != nullptr; ++i) {
    if (p[i].type != EDIT_TYPE_STRING_LIST || p[i + 1].type != EDIT_TYPE_ICON_ARRAY) continue;
    const U8 u8Category = static_cast<U8>(p[i].value_string[0]);
    // An unknown category leaves the icon row with its old list, since the number indexes the
    // category tables below.
    if (u8Category >= ICONCATEGORY_COUNT) return;
    p[i + 1].pDisplayList = s_apIconCategoryLists[u8Category];
    p[i + 1].nDisplayList = s_au16IconCategoryCounts[u8Category];
    // The position goes back to 0 because the new list may be shorter: position 15 exists in the
    // environment list but not among the five supplies.
    p[i + 1].value_string[0] = 0;
    return;
  }
}

// ---- Discarding the edits of a mode ---------------------------------------------------------

void T_NAV_GROUP_vDiscardChangesConfirm(void) {
  NavDataLock lock;
  // Read before anything is undone, because re-entering a directory further down needs the item
  // that was highlighted when the discard began.
  const U16 u16Highlighted = u16HighlightedId();
  if (sWindow().eMode == MODE_EDIT_GROUP) {
    // Undo the group's edits, newest first.
    const U32 u32Count = std::min<U32>(sWindow().u32GroupEditUndoListCount, NAV_GROUP_UNDO_MAX);
    for (U32 i = u32Count; i > 0; --i) {
      const U32 u32Entry = sWindow().au32GroupEditUndoList[i - 1];
      const U16 u16Item = static_cast<U16>(u32Entry & 0xFFFF);
      // The top bit tells what the edit was and the low 16 bits hold the item. 0x80000005 stands
      // for a removal, so item 5 is linked again; 0x00000005 stands for an addition, so its link
      // is removed.
      if ((u32Entry & 0x80000000u) != 0) {
        T_NAV_GROUP_DATA_bAddLink(sWindow().u16CurrentEditGroupID, u16Item);
      } else {
        T_NAV_GROUP_DATA_bRemoveLink(sWindow().u16CurrentEditGroupID, u16Item);
      }
    }
    // Emptied once replayed, so a later discard cannot undo the same edits again.
    vSetGroupEditUndoCount(0);
    // A group made when the mode began goes again.
    const U16 u16New = sWindow().u16GroupIndexBackupForDelete;
    if (T_NAV_GROUP_bIsGroupId(u16New)) {
      const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
      // If the new group had become the default, the root group takes over, both in memory and in
      // the database, before the group is unlinked.
      if (T_NAV_GROUP_DATA_nGetDefaultGroup() == u16New) {
        T_NAV_vSetNavUINoteWithTimeout(Delete_Default_Group, nullptr, 2, FALSE);
        T_NAV_GROUP_DATA_bSetDefaultGroup(u16Root);
        H_DATABASE_bUpdateEverythingU32(FCID_SNDG, u16Root, 2, D_UNKNOWN, nullptr, 0xFFFFFFFFu);
      }
      const GROUP_SLOT* pSlot = T_NAV_pGetGroupSlot(u16New);
      // The parent is read before the link is removed, as it decides where the browser goes next.
      // A missing slot gives no parent, and the unlinking is then skipped.
      const U16 u16Parent = pSlot != nullptr ? pSlot->header.u16ParentIndex : NAV_ID_NONE;
      if (u16Parent != NAV_ID_NONE) T_NAV_GROUP_DATA_bRemoveLink(u16Parent, u16New);
      T_NAV_GROUP_vSwitchToBrowseMode();
      // If the browser stands inside the group that goes away, it moves up to the parent;
      // otherwise it enters its current group again.
      if (sWindow().u16CurrentGroupID == u16New && u16Parent != NAV_ID_NONE) {
        T_NAV_GROUP_bEnterDirectory(u16Parent, NAV_ID_NONE);
      } else {
        T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, NAV_ID_NONE);
      }
      T_NAV_vActivateUpdateHideStatus();
      vSetGroupIndexBackupForDelete(NAV_ID_NONE);
    }
    T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, u16Highlighted);
    T_NAV_GROUP_vSwitchToBrowseMode();
  } else if (sWindow().eMode == MODE_EDIT_ROUTE || sWindow().eMode == MODE_REORDER_WAYPOINT_IN_ROUTE) {
    if (sWindow().u16RouteIndexBackupForEdit != NAV_ID_NONE) {
      // The save function takes a route index, not an ID, so the mask strips the ID bits. A backup
      // whose ID is not a route's is passed on as NAV_ID_NONE.
      const U16 u16Index = T_NAV_GROUP_bIsRouteId(sWindow().u16RouteIndexBackupForEdit)
                               ? static_cast<U16>(sWindow().u16RouteIndexBackupForEdit & 0x37FF)
                               : NAV_ID_NONE;
      T_NAV_bSaveRoute(u16Index, &sWindow().sRouteBackupForEdit, FALSE);
    }
    const U16 u16Deleted = sWindow().u16RouteIndexBackupForDelete;
    // A route made during this mode is unlinked from its parent group first and deleted after
    // that, so the group never holds a link to a deleted route.
    if (T_NAV_GROUP_bIsRouteId(u16Deleted)) {
      if (sWindow().u16NewAddedItemParentGroupID != NAV_ID_NONE) {
        T_NAV_GROUP_DATA_bRemoveLink(sWindow().u16NewAddedItemParentGroupID, u16Deleted);
      }
      T_NAV_bDeleteRoute(static_cast<U16>(u16Deleted & 0x37FF), FALSE);
    }
    vSetInputState(STATE_ITEM_LIST);
    // When the browser was inside the deleted route, it goes to the group the route was added to.
    // Otherwise it stays where it is and returns to the item highlighted before.
    if (u16Deleted != NAV_ID_NONE && u16Deleted == sWindow().u16CurrentGroupID) {
      T_NAV_GROUP_bEnterDirectory(sWindow().u16NewAddedItemParentGroupID, NAV_ID_NONE);
    } else {
      T_NAV_GROUP_bEnterDirectory(sWindow().u16CurrentGroupID, u16Highlighted);
    }
    // Cleared only now, because the steps above still read all three; left set, they would make
    // the next discard restore or delete these routes again.
    vSetRouteIndexBackupForEdit(NAV_ID_NONE);
    vSetRouteIndexBackupForDelete(NAV_ID_NONE);
    vSetNewAddedItemParentGroupID(NAV_ID_NONE);
    T_NAV_GROUP_vSwitchToBrowseMode();
  }
}

// ---- Engine state ------------------------------------------------------------------------

const FORM_STATE& nav_group::sFormState(void) { return s_sForm; }
// s_sForm is private to this file and sFormState gives only a const view, so other code changes
// the state through these setters.
void nav_group::vSetEditMenuChange(BOOLEAN bOn) { s_sForm.bEditMenuChange = bOn; }
void nav_group::vSetMarkFlag(BOOLEAN bOn) { s_sForm.bMarkFlag = bOn; }
void nav_group::vSetNewGroupCreated(BOOLEAN bOn) { s_sForm.bNewGroupCreated = bOn; }
void nav_group::vSetNewWaypointCreated(BOOLEAN bOn) { s_sForm.bNewWaypointCreated = bOn; }
void nav_group::vSetNewRouteCreated(BOOLEAN bOn) { s_sForm.bNewRouteCreated = bOn; }
// Keeps the group counter from before a new group took its number; s_vExitKey writes this value
// back when a New Group form is left with EXIT.
void nav_group::vRememberGroupCounter(S32 nCounter) { s_sForm.s32OldGroupCount2Name = nCounter; }
// Hands out static storage, so callers must not free it, and the text changes with the next
// vMakeCreateFooter.
char** nav_group::ppCreateFooter(void) { return s_apCreateFooter; }
