// Date and time editor: its key handling runs on the task that serves mailbox 62 and its
// drawing on the view task. The state is a handful of words written by the key handler and
// read by the draw callback; a frame drawn during a key event shows either side of it.
#include "ui/u_datetime.h"

#include <cstdio>
#include <ctime>

#include "graphics/g_fonts.h"
#include "lang_messages.h"
#include "screen/u_keyboard.h"
#include "system/l_utils.h"
#include "tasklayer/l_sema.h"
#include "ui/u_menucontrol.h"
#include "ui/u_menudraw.h"

using namespace menudraw;

namespace {

// The mask has bit 4 clear and the other fifteen low bits set. The cursor key is registered on its
// own with other arguments, so it stays out of this mask.
constexpr U32 kAllButCursor = 0xFFEF;

// pu32Value points at the live value, so writing through a returned Field edits the date or time
// itself. Both limits are inclusive.
struct Field {
  U32* pu32Value;
  U32 u32Min, u32Max;
};

}  // namespace

static DATE_TIME_MENU_CTRL s_DateTimeMenuCtrl = {EDIT_TIME, FALSE, FALSE};
static U32 s_u32Hours = 0;
static U32 s_u32Minutes = 0;
static U32 s_u32Seconds = 0;
static U32 s_u32Month = 0;
static U32 s_u32Day = 0;
static U32 s_u32Year = 0;  // years after 2000

namespace {

// The field of an editing state, in state order EDIT_HOURS .. EDIT_YEAR.
Field s_field(DATE_TIME_MENU_STATE e) {
  // The default branch answers for EDIT_YEAR but also for the three row states, so a caller must
  // pass a field state; s_vNorthSouth checks with s_bIsField first. Day runs to 31 whatever the
  // month, and year 38 means 2038.
  switch (e) {
    case EDIT_HOURS: return {&s_u32Hours, 0, 23};
    case EDIT_MINUTES: return {&s_u32Minutes, 0, 59};
    case EDIT_SECONDS: return {&s_u32Seconds, 0, 59};
    case EDIT_MONTH: return {&s_u32Month, 1, 12};
    case EDIT_DAY: return {&s_u32Day, 1, 31};
    default: return {&s_u32Year, 0, 38};
  }
}

// Relies on the fixed enum values: the rows are 0 to 2 and the fields 3 to 8 without a gap.
bool s_bIsField(DATE_TIME_MENU_STATE e) { return e >= EDIT_HOURS && e <= EDIT_YEAR; }

void s_vAccept() { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }
void s_vRefuse() { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

// Undoes both key registrations of U_DATETIME_vDateTimeSetup, which were made with separate masks.
// The state and fields keep their values until the next setup.
void s_vClose() {
  U_VIEW_bUnRegisterLayer(DATETIME_MENU_LAYER);
  U_KEYBOARD_bUnregisterKeys(M_SYSTIME_EDIT, kAllButCursor);
  U_KEYBOARD_bUnregisterKeys(M_SYSTIME_EDIT, KEY_BIT_CURSOR);
}

// Steps a field with wrap; a field below its minimum (month and day open at 0) steps up to
// the minimum and down to the maximum.
void s_vStep(DATE_TIME_MENU_STATE e, bool bUp) {
  const Field f = s_field(e);
  U32& v = *f.pu32Value;
  if (bUp) {
    // Hours 23 goes to 0, day 31 to 1, and an unset month 0 to 1 because it lies below the
    // minimum.
    v = v >= f.u32Max || v < f.u32Min ? f.u32Min : v + 1;
  } else {
    // Testing with <= before subtracting keeps the unsigned value from running below zero: hours 0
    // becomes 23, and month 0 or 1 becomes 12.
    v = v <= f.u32Min ? f.u32Max : v - 1;
  }
  s_DateTimeMenuCtrl.bDateTimeChanged = TRUE;
}

// Sets the clock from the fields as a local time; the conversion decides daylight saving.
void s_vSave() {
  // The control record goes back to its opening state, but the six fields are left alone because
  // the conversion below still reads them.
  s_DateTimeMenuCtrl.bConfirm = FALSE;
  s_DateTimeMenuCtrl.bDateTimeChanged = FALSE;
  s_DateTimeMenuCtrl.eMenuState = EDIT_TIME;
  struct tm t = {};
  // struct tm counts years from 1900 and months from 0, so year 24 and month 3 are passed as 124
  // and 2.
  t.tm_year = static_cast<int>(s_u32Year) + 100;
  t.tm_mon = static_cast<int>(s_u32Month) - 1;
  t.tm_mday = static_cast<int>(s_u32Day);
  t.tm_hour = static_cast<int>(s_u32Hours);
  t.tm_min = static_cast<int>(s_u32Minutes);
  t.tm_sec = static_cast<int>(s_u32Seconds);
  t.tm_isdst = -1;
  // mktime brings out-of-range parts into range, so day 31 of month 2 lands in early March. A
  // result of -1 means no valid time; the clock is then left as it was and the editor still
  // closes.
  const time_t tSeconds = mktime(&t);
  if (tSeconds != static_cast<time_t>(-1)) L_UTILS_vSetSysDate(static_cast<U32>(tSeconds));
  s_vClose();
  s_vAccept();
}

// With unsaved changes EXIT opens the confirmation instead of closing; without changes it closes
// at once and signals no key click. This is the one place that sets bConfirm, and bDateTimeChanged
// is set whenever it does.
void s_vExit() {
  DATE_TIME_MENU_CTRL& c = s_DateTimeMenuCtrl;
  if (c.bConfirm && c.eMenuState == EDIT_SAVE) {
    s_vRefuse();
  } else if (c.eMenuState > EDIT_YEAR) {
    // no such state
  } else if (c.bDateTimeChanged) {
    c.bConfirm = TRUE;
    s_vAccept();
  } else {
    s_vClose();
  }
}

// East answers Yes while the confirmation is shown and saves on the Save row, where it is refused
// if nothing was changed. Elsewhere it moves on through Time, its three fields, Date, its three
// fields, and then Save.
void s_vEast() {
  DATE_TIME_MENU_CTRL& c = s_DateTimeMenuCtrl;
  if (c.bConfirm || c.eMenuState == EDIT_SAVE) {
    if (c.bDateTimeChanged) {
      s_vSave();
    } else {
      s_vRefuse();
    }
    return;
  }
  // The steps are spelled out because the enum order differs from the path: after EDIT_SECONDS (5)
  // comes EDIT_DATE (1), not EDIT_MONTH (6). The default is reached from EDIT_YEAR.
  switch (c.eMenuState) {
    case EDIT_TIME: c.eMenuState = EDIT_HOURS; break;
    case EDIT_HOURS: c.eMenuState = EDIT_MINUTES; break;
    case EDIT_MINUTES: c.eMenuState = EDIT_SECONDS; break;
    case EDIT_SECONDS: c.eMenuState = EDIT_DATE; break;
    case EDIT_DATE: c.eMenuState = EDIT_MONTH; break;
    case EDIT_MONTH: c.eMenuState = EDIT_DAY; break;
    case EDIT_DAY: c.eMenuState = EDIT_YEAR; break;
    default: c.eMenuState = EDIT_SAVE; break;
  }
  s_vAccept();
}

// West answers No in the confirmation: the changes are dropped and the editor closes without
// touching the clock. Otherwise it goes back one field, or from a row's first field to its button;
// on a button it is refused.
void s_vWest() {
  DATE_TIME_MENU_CTRL& c = s_DateTimeMenuCtrl;
  if (c.bConfirm) {
    c.bConfirm = FALSE;
    c.bDateTimeChanged = FALSE;
    s_vClose();
    s_vAccept();
    return;
  }
  // Month needs its own case, since 6 - 1 would give EDIT_SECONDS in the other row. The grouped
  // fields have their left neighbour one value lower.
  switch (c.eMenuState) {
    case EDIT_HOURS: c.eMenuState = EDIT_TIME; break;
    case EDIT_MONTH: c.eMenuState = EDIT_DATE; break;
    case EDIT_MINUTES:
    case EDIT_SECONDS:
    case EDIT_DAY:
    case EDIT_YEAR: c.eMenuState = static_cast<DATE_TIME_MENU_STATE>(c.eMenuState - 1); break;
    default: s_vRefuse(); return;
  }
  s_vAccept();
}

// On a field the key changes the value, on a button it changes the row. The rows are numbered from
// the bottom up (Save 0, Date 1, Time 2), so north adds one; north on Time and south on Save are
// refused.
void s_vNorthSouth(bool bNorth) {
  DATE_TIME_MENU_CTRL& c = s_DateTimeMenuCtrl;
  if (s_bIsField(c.eMenuState)) {
    s_vStep(c.eMenuState, bNorth);
  } else if (bNorth && (c.eMenuState == EDIT_SAVE || c.eMenuState == EDIT_DATE)) {
    c.eMenuState = static_cast<DATE_TIME_MENU_STATE>(c.eMenuState + 1);
  } else if (!bNorth && (c.eMenuState == EDIT_DATE || c.eMenuState == EDIT_TIME)) {
    c.eMenuState = static_cast<DATE_TIME_MENU_STATE>(c.eMenuState - 1);
  } else {
    s_vRefuse();
    return;
  }
  s_vAccept();
}

}  // namespace

void U_DATETIME_vDateTimeSetup(void) {
  // State and fields are reset before the layer is registered, so the first frame cannot show
  // values left from an earlier opening.
  s_DateTimeMenuCtrl = {EDIT_TIME, FALSE, FALSE};
  s_u32Hours = s_u32Minutes = s_u32Seconds = s_u32Month = s_u32Day = s_u32Year = 0;
  U_VIEW_bRegisterLayer(U_DATETIME_vDrawDateTimeMenu, DATETIME_MENU_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                        nullptr, nullptr);
  U_KEYBOARD_bRegisterKeys(M_SYSTIME_EDIT, kAllButCursor, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY,
                           REGISTER_DIALOG_BOX);
  U_KEYBOARD_bRegisterKeys(M_SYSTIME_EDIT, KEY_BIT_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
}

void U_DATETIME_bHandleKeys(const MSG_KEY_CHANGE* pMsg) {
  if (pMsg->key == KEY_BIT_EXIT) {
    s_vExit();
  } else if (pMsg->key == KEY_BIT_CURSOR) {
    // Cursor events other than a press are dropped without a click, so a release does not move or
    // step a second time.
    if (pMsg->state != KEY_DOWN) return;
    switch (pMsg->cursor) {
      case CURSOR_NORTH: s_vNorthSouth(true); break;
      case CURSOR_SOUTH: s_vNorthSouth(false); break;
      case CURSOR_EAST: s_vEast(); break;
      case CURSOR_WEST: s_vWest(); break;
      default: s_vRefuse(); break;
    }
  } else {
    s_vRefuse();
  }
}

DATE_TIME_MENU_CTRL U_DATETIME_sGetState(void) { return s_DateTimeMenuCtrl; }

// The array size in the parameter is not enforced by the language, so the caller must supply room
// for six values.
void U_DATETIME_vGetFields(U32 au32Fields[6]) {
  const U32 au32[6] = {s_u32Hours, s_u32Minutes, s_u32Seconds, s_u32Month, s_u32Day, s_u32Year};
  for (int i = 0; i < 6; ++i) au32Fields[i] = au32[i];
}

// ---- Drawing ---------------------------------------------------------------------------

namespace {

// Heights here grow upward from the lower edge: the Time row at 262 stands above Date at 177 and
// Save at 117, and the panel's top is 105 + 269 = 374.
constexpr S32 kPanelX = 288, kPanelY = 105, kPanelW = 384, kPanelH = 269;
constexpr S32 kButtonX = 300, kButtonW = 96, kButtonH = 40;
constexpr S32 kFieldX = 420;   // left edge of the first field box
constexpr S32 kFieldH = 65;
constexpr S32 kFieldGap = 24;  // room for the separator between two boxes
constexpr S32 kTimeRowY = 262, kDateRowY = 177, kSaveRowY = 117;  // button lower edges

const char* s_text(const char* const* pMessage) { return pMessage[nCurrentLanguage()]; }

// A row button: filled and marked with an arrow while it is the current row.
void s_vButton(BITMAP* pBitmap, S32 y, const char* const* pLabel, bool bCurrent) {
  if (bCurrent) RoundedFill(pBitmap, 64, kButtonX, y, kButtonW, kButtonH, 4);
  RoundedOutline(pBitmap, 67, kButtonX, y, kButtonW, kButtonH, 4);
  const FONT_DEF* f = Regular17();
  // The spare height is halved and the descender added, so the whole glyph height is centred: with
  // height 20 and descender 4 the text goes at y + 14.
  Text(pBitmap, 68, kButtonX + 10, y + (kButtonH - static_cast<S32>(G_FONTS_u32GetHeight(f))) / 2 +
                                        static_cast<S32>(G_FONTS_u32GetDescenderHeight(f)), f, s_text(pLabel));
  if (bCurrent) U_MENU_vDrawArrowRight(pBitmap, kButtonX + kButtonW - 16, y + 10, 21, 131);
}

// Three fields of one row with their labels above and separators between.
void s_vFields(BITMAP* pBitmap, S32 y, DATE_TIME_MENU_STATE eFirst, const char* pcSeparator,
               const char* const* const apLabels[3]) {
  const FONT_DEF* pDigits = Bold38();
  const FONT_DEF* pLabels = Regular14();
  char acDigits[8];
  char acText[8];
  // The width of "00" sets the size of each box, so the boxes stay put while the digits change.
  std::snprintf(acText, sizeof acText, "00");
  U_WSTRING_vReplaceNarrowWithWide(acText);
  const S32 w = Width(pDigits, acText) + 10;
  // The box is 65 high beside a button of 40, so starting 12 lower centres it on the button.
  const S32 yBox = y - 12;
  const S32 yText = yBox + (kFieldH - static_cast<S32>(G_FONTS_u32GetHeight(pDigits))) / 2 +
                    static_cast<S32>(G_FONTS_u32GetDescenderHeight(pDigits));
  for (S32 i = 0; i < 3; ++i) {
    // Counts on the three fields of a row having consecutive enum values from eFirst.
    const auto e = static_cast<DATE_TIME_MENU_STATE>(eFirst + i);
    const S32 x = kFieldX + i * (w + kFieldGap);
    if (s_DateTimeMenuCtrl.eMenuState == e) RoundedFill(pBitmap, 64, x, yBox, w, kFieldH, 6);
    RoundedOutline(pBitmap, 67, x, yBox, w, kFieldH, 6);
    std::snprintf(acDigits, sizeof acDigits, "%02u", static_cast<unsigned>(*s_field(e).pu32Value % 100));
    U_WSTRING_vReplaceNarrowWithWide(acDigits);
    Text(pBitmap, 68, x + (w - Width(pDigits, acDigits)) / 2, yText, pDigits, acDigits);
    const char* pLabel = s_text(apLabels[i]);
    Text(pBitmap, 68, x + (w - Width(pLabels, pLabel)) / 2, yBox + kFieldH + 4, pLabels, pLabel);
    if (i < 2) {
      std::snprintf(acText, sizeof acText, "%s", pcSeparator);
      U_WSTRING_vReplaceNarrowWithWide(acText);
      Text(pBitmap, 68, x + w + (kFieldGap - Width(pDigits, acText)) / 2, yText, pDigits, acText);
    }
  }
}

// No stands left and Yes right with matching arrows, because s_vWest discards and s_vEast saves
// while bConfirm is set.
void s_vConfirmation(BITMAP* pBitmap) {
  constexpr S32 x = 330, y = 150, w = 300, h = 150;
  RoundedFill(pBitmap, 71, x, y, w, h, 8);
  RoundedOutline(pBitmap, 67, x, y, w, h, 8);
  RoundedOutline(pBitmap, 67, x + 2, y + 2, w - 4, h - 4, 6);
  const FONT_DEF* pBold = Bold17();
  const FONT_DEF* pRegular = Regular17();
  Text(pBitmap, 68, x + (w - Width(pBold, s_text(Confirm))) / 2, y + h - 34, pBold, s_text(Confirm));
  Text(pBitmap, 68, x + (w - Width(pRegular, s_text(Save_Changes))) / 2, y + 72, pRegular, s_text(Save_Changes));
  U_MENU_vDrawArrowLeft(pBitmap, x + 26, y + 16, 21, 67);
  Text(pBitmap, 68, x + 32, y + 20, pBold, s_text(No));
  U_MENU_vDrawArrowRight(pBitmap, x + w - 26, y + 16, 21, 67);
  Text(pBitmap, 68, x + w - 32 - Width(pBold, s_text(Yes)), y + 20, pBold, s_text(Yes));
}

}  // namespace

void U_DATETIME_vDrawDateTimeMenu(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  RoundedFill(pBitmap, 129, kPanelX, kPanelY, kPanelW, kPanelH, 8);
  RoundedOutline(pBitmap, 67, kPanelX, kPanelY, kPanelW, kPanelH, 8);
  const FONT_DEF* pBold = Bold17();
  const char* pTitle = s_text(Enter_Time_and_Date);
  Text(pBitmap, 68, kPanelX + (kPanelW - Width(pBold, pTitle)) / 2, kPanelY + kPanelH - 28, pBold, pTitle);
  // Read once for the three buttons, so a key event during the frame cannot mark two rows as
  // current.
  const DATE_TIME_MENU_STATE e = s_DateTimeMenuCtrl.eMenuState;
  s_vButton(pBitmap, kTimeRowY, Time, e == EDIT_TIME);
  s_vButton(pBitmap, kDateRowY, Date, e == EDIT_DATE);
  s_vButton(pBitmap, kSaveRowY, Save, e == EDIT_SAVE);
  static const char* const* const kTimeLabels[3] = {Hours, Minutes, Seconds_};
  static const char* const* const kDateLabels[3] = {Month, Day, Year};
  s_vFields(pBitmap, kTimeRowY, EDIT_HOURS, ":", kTimeLabels);
  s_vFields(pBitmap, kDateRowY, EDIT_MONTH, "/", kDateLabels);
  // Drawn last so that it covers the rows beneath it.
  if (s_DateTimeMenuCtrl.bConfirm) s_vConfirmation(pBitmap);
}
