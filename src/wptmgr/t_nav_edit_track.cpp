// Track appearance pages of the navigation edit pages: the current track's visibility, style
// and colour, the defaults that saved tracks get, and the edit page of one saved track (name
// too). One page record serves the three; changes stay in it until saved, and EXIT with
// changes asks "Save Changes?" first. Keys and setups on the navigation task, drawing on the
// view task, both under RES_NAV_EDIT; the answers of the question on the message-box task.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lang_messages.h"
#include "nav/t_nav_name.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_track.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"
#include "ui/t_info_format.h"
#include "ui/t_messagebox.h"
#include "ui/u_menucontrol.h"
#include "ui/u_menudraw.h"
#include "ui/u_menuicons.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_conf.h"
#include "wptmgr/t_nav_edit_internal.h"
#include "wptmgr/t_nav_edit_sample.h"

using namespace menudraw;

namespace {

// A value state is its field's state plus one, which s_vEditExit uses to step back, and
// s_vEditClicks compares the numbers as a range. Renumbering has to keep both. The current-track
// and defaults pages use just the field states 3, 5, 7 and 9.
typedef enum tag_TRK_EDIT_STATE : S32 {
  TRK_EDIT_NONE = 0,
  TRK_EDIT_NAME = 1,
  TRK_EDIT_NAME_VALUE = 2,
  TRK_EDIT_VISIBILITY = 3,
  TRK_EDIT_VISIBILITY_VALUE = 4,
  TRK_EDIT_STYLE = 5,
  TRK_EDIT_STYLE_VALUE = 6,
  TRK_EDIT_COLOR = 7,
  TRK_EDIT_COLOR_VALUE = 8,
  TRK_EDIT_SAVE = 9,
} TRK_EDIT_STATE;

constexpr U32 MAX_TRACK_COLOR_OPTIONS = 15;   // colours 0..15
constexpr U32 MAX_DEFAULT_TRACK_COLORS = 16;  // choices 0..16, 16 = Random
// Highest style the steps reach. The setups bring stored styles into 0..kMaxStyle before a page
// opens.
constexpr U32 kMaxStyle = TRACK_STYLE_WIDE_LINE;
// The edited name: nine 16-bit units at the byte offsets 0, 2 .. 16, then the zero unit.
constexpr S32 kLastUnitOffset = 16;
// Nine units of two bytes make 18, and the closing zero unit makes 20.
constexpr size_t kNameBytes = 20;
constexpr U16 kBlank = 0x0020;
constexpr U16 kIdeographicBlank = 0x3000;

// The setups fill this record, the key functions change it and the drawing reads it. The save
// functions write from it after the page closes or just before, so closing must not clear it.
struct TRK_EDIT {
  TRK_EDIT_STATE eState;
  // Byte offset of the edited unit in sName, not a character number: even, 0 to 16 while the name
  // is edited, and 0 elsewhere.
  S32 nPosition;
  // Set by the edit-track setup and left alone by s_vClear. It is the argument of both callbacks.
  U32 nIndex;
  // Units are stored high byte first whatever the machine's byte order, so they go through
  // s_u16Unit and s_vSetUnit.
  char sName[kNameBytes];
  U16 u16Count;
  U32 u32DateTime;
  U32 nLang;
  NAV_EDIT_TRACK_FUNCTION* pSave;
  NAV_EDIT_TRACK_FUNCTION* pCancel;
  // Decides whether EXIT asks. A change of the name sets this alone, as the name has no flag of
  // its own.
  BOOLEAN bDirty;
  BOOLEAN bVisible;
  U32 u32Style;
  // The colour that is drawn, 0..15. On the defaults page u32ColorSetting beside it holds the
  // choice, 0..16, and the two differ when the choice is Random.
  U32 u32ActualColor;
  U32 u32ColorSetting;
  // One flag for each stored value, so that a save leaves values the user did not touch unwritten.
  BOOLEAN bVisibleDirty, bColorDirty, bStyleDirty;
  // Goes with u32ColorSetting being 16; the colour keys have to change both together.
  BOOLEAN bUseRandomColor;
  // In an 8-bit language the stored name is narrow: the page edits its first nine characters
  // as units and keeps the characters after them, which it puts back when none of the nine
  // was cleared.
  BOOLEAN bNarrowName;
  // Characters from the tenth on, ended by a zero.
  char acNarrowTail[kNameBytes];
};

TRK_EDIT s_TrkEdit = {};

// ---- Name units ----------------------------------------------------------------------------------

U16 s_u16Unit(S32 nOffset) {
  // The casts to U8 stop a signed char from spreading its sign into the high byte. Bytes 0x30 and
  // 0x42 give 0x3042.
  return static_cast<U16>((static_cast<U8>(s_TrkEdit.sName[nOffset]) << 8) | static_cast<U8>(s_TrkEdit.sName[nOffset + 1]));
}

void s_vSetUnit(S32 nOffset, U16 u16) {
  s_TrkEdit.sName[nOffset] = static_cast<char>(u16 >> 8);
  s_TrkEdit.sName[nOffset + 1] = static_cast<char>(u16 & 0xFF);
}

// The name's units step through the page language's name-entry alphabet.
U16 s_u16NextUnit(U16 u16This) { return T_NAV_u16NextWCharInAlphabet(s_TrkEdit.nLang, u16This); }
U16 s_u16PrevUnit(U16 u16This) { return T_NAV_u16PrevWCharInAlphabet(s_TrkEdit.nLang, u16This); }

// The stored name into the record's units.
void s_vLoadName(U32 u32Index) {
  // Two bytes longer than the copy limit and cleared, so the text below ends in a zero even if the
  // stored name fills all 20 bytes.
  char acStored[kNameBytes + 2] = {};
  T_NAV_vCopyTrackInfo(static_cast<U16>(u32Index), acStored, kNameBytes, &s_TrkEdit.u16Count, &s_TrkEdit.u32DateTime);
  std::memset(s_TrkEdit.sName, 0, sizeof s_TrkEdit.sName);
  std::memset(s_TrkEdit.acNarrowTail, 0, sizeof s_TrkEdit.acNarrowTail);
  // Remembered with the name, so that s_vStoredName turns the units back by the same form they
  // were loaded in.
  s_TrkEdit.bNarrowName = U_WSTRING_bIsUnicodeLanguage() ? FALSE : TRUE;
  if (!s_TrkEdit.bNarrowName) {
    std::memcpy(s_TrkEdit.sName, acStored, kNameBytes);
    // Offset 18 is the closing unit. It is forced to zero because the copy may have brought 20
    // bytes of name.
    s_vSetUnit(kLastUnitOffset + 2, 0);
    return;
  }
  const size_t nUnits = (kLastUnitOffset / 2) + 1;
  // Widens one character to one unit: 0x41 at index 3 becomes 0x0041 at offset 6. The cast keeps
  // characters from 0x80 up from turning into 0xFF80 and the like.
  for (size_t i = 0; i < nUnits && acStored[i] != 0; ++i) s_vSetUnit(static_cast<S32>(2 * i), static_cast<U8>(acStored[i]));
  // "Morning Walk" gives the units "Morning W" and the tail "alk". Copying at most 19 bytes into
  // the cleared array keeps its last byte zero.
  if (std::strlen(acStored) > nUnits) std::strncpy(s_TrkEdit.acNarrowTail, acStored + nUnits, kNameBytes - 1);
}

// The name as the store keeps it in the current language.
void s_vStoredName(char (&acOut)[kNameBytes]) {
  std::memset(acOut, 0, sizeof acOut);
  if (!s_TrkEdit.bNarrowName) {
    // In a 16-bit language the units already have the stored form, closing zero unit included.
    std::memcpy(acOut, s_TrkEdit.sName, kNameBytes);
    return;
  }
  size_t n = 0;
  bool bFull = true;
  for (S32 o = 0; o <= kLastUnitOffset; o += 2) {
    const U16 u = s_u16Unit(o);
    // The first zero unit ends the name. It also means that one of the nine is empty, so the tail
    // no longer joins on and is dropped.
    if (u == 0) {
      bFull = false;
      break;
    }
    // A unit above 0xFF has no narrow form, so an underscore takes its place.
    acOut[n++] = u <= 0xFF ? static_cast<char>(u) : '_';
  }
  if (bFull) {
    // With nine characters placed, at most ten of the tail follow. That makes 19 and leaves the
    // last byte zero.
    for (size_t i = 0; s_TrkEdit.acNarrowTail[i] != 0 && n < kNameBytes - 1; ++i) acOut[n++] = s_TrkEdit.acNarrowTail[i];
  }
}

// One unit as a text of the current language.
void s_vUnitText(U16 u16, char (&ac)[4]) {
  // Four cleared bytes hold one 16-bit unit and a zero unit, or one narrow character and its zero.
  std::memset(ac, 0, sizeof ac);
  if (U_WSTRING_bIsUnicodeLanguage()) {
    ac[0] = static_cast<char>(u16 >> 8);
    ac[1] = static_cast<char>(u16 & 0xFF);
  } else {
    ac[0] = u16 <= 0xFF ? static_cast<char>(u16) : '_';
  }
}

// ---- Clicks and moves ------------------------------------------------------------------------------

void s_vMove(TRK_EDIT_STATE e) {
  // State and position change together. Leaving the name to the right would otherwise keep offset
  // 18, and the next visit would start past the last unit.
  s_TrkEdit.eState = e;
  s_TrkEdit.nPosition = 0;
}

// The value's own flag selects what is written, while bDirty makes EXIT ask. Both are needed for a
// change to be saved and not lost without a question.
void s_vMarkVisible(BOOLEAN bVisible) {
  s_TrkEdit.bVisible = bVisible;
  s_TrkEdit.bVisibleDirty = TRUE;
  s_TrkEdit.bDirty = TRUE;
}

void s_vMarkStyle(U32 u32Style) {
  s_TrkEdit.u32Style = u32Style;
  s_TrkEdit.bStyleDirty = TRUE;
  s_TrkEdit.bDirty = TRUE;
}

// Sets the drawn colour alone. On the defaults page the caller has to keep u32ColorSetting and
// bUseRandomColor in step.
void s_vMarkColor(U32 u32Color) {
  s_TrkEdit.u32ActualColor = u32Color;
  s_TrkEdit.bColorDirty = TRUE;
  s_TrkEdit.bDirty = TRUE;
}

// Style 0 has no colour row. Keys and drawing both ask here, so that the selection cannot move to
// a row that is not drawn.
bool s_bStyleHasColor(void) { return s_TrkEdit.u32Style >= 1 && s_TrkEdit.u32Style <= kMaxStyle; }

// First step of the three setups. It drops the callbacks and change flags of the page before, so
// that a page without callbacks does not call an earlier opener. State, index, name and values are
// left for the setup to fill.
void s_vClear(void) {
  s_TrkEdit.pSave = nullptr;
  s_TrkEdit.pCancel = nullptr;
  s_TrkEdit.bDirty = FALSE;
  s_TrkEdit.bVisibleDirty = FALSE;
  s_TrkEdit.bColorDirty = FALSE;
  s_TrkEdit.bStyleDirty = FALSE;
  s_TrkEdit.nPosition = 0;
  s_TrkEdit.nLang = nCurrentLanguage();
}

void s_vCancel(void) {
  // The page closes first, so a callback that opens the next page is not undone by the reset.
  T_NAV_EDIT_vResetState();
  if (s_TrkEdit.pCancel != nullptr) s_TrkEdit.pCancel(s_TrkEdit.nIndex);
  NAV_EDIT_vClick(true);
}

// Writes the current track's changed values, closes the page and calls the opener back.
void s_vSaveCurrentTrack(void) {
  // The writes come before the reset and the callback, so the opener finds the new values in the
  // database.
  if (s_TrkEdit.bStyleDirty) H_DATABASE_bUpdateValueU32(FCID_SNCP, s_TrkEdit.u32Style, P_NORMAL);
  if (s_TrkEdit.bColorDirty) H_DATABASE_bUpdateValueU32(FCID_SNCC, s_TrkEdit.u32ActualColor, P_NORMAL);
  if (s_TrkEdit.bVisibleDirty) H_DATABASE_bUpdateValueBoolean(FCID_SCTV, s_TrkEdit.bVisible, P_NORMAL);
  T_NAV_EDIT_vResetState();
  if (s_TrkEdit.pSave != nullptr) s_TrkEdit.pSave(s_TrkEdit.nIndex);
}

// EXIT on a field: ask when something changed, else close at once.
void s_vAskOrClose(bool bDefaults) {
  if (s_TrkEdit.bDirty) {
    // The two pages differ in where they save but share one cancel.
    T_NAV_CONF_vSetup(Save_Changes[nCurrentLanguage()], bDefaults ? T_NAV_vEDTSave : T_NAV_vECTSave, T_NAV_vETCancel);
    NAV_EDIT_vClick(true);
  } else {
    s_vCancel();
  }
}

// ---- Keys of the current-track and defaults pages ----------------------------------------------------

// Left and right on a value: the step's click, then the accepted click.
void s_vStepClicks(bool bDone) {
  NAV_EDIT_vClick(bDone);
  NAV_EDIT_vClick(true);
}

void s_vAppearanceVisibility(CURSOR_POSITION c, bool bDefaults) {
  switch (c) {
    case CURSOR_NORTH:
      NAV_EDIT_vClick(true);
      break;
    case CURSOR_SOUTH:
      // While the current track is hidden its page shows just Visibility and Save, so down skips
      // the style and colour rows. The defaults page keeps its rows.
      s_vMove(bDefaults || s_TrkEdit.bVisible ? TRK_EDIT_STYLE : TRK_EDIT_SAVE);
      NAV_EDIT_vClick(true);
      break;
    case CURSOR_WEST:
    case CURSOR_EAST: {
      // Left hides, right shows; the other way round is refused.
      const BOOLEAN bShow = c == CURSOR_EAST ? TRUE : FALSE;
      const bool bDone = s_TrkEdit.bVisible != bShow;
      // The refused direction changes nothing and leaves the flags alone, so pressing it does not
      // make EXIT ask.
      if (bDone) s_vMarkVisible(bShow);
      s_vStepClicks(bDone);
      break;
    }
    default:
      break;
  }
}

void s_vAppearanceStyle(CURSOR_POSITION c) {
  switch (c) {
    case CURSOR_NORTH:
      s_vMove(TRK_EDIT_VISIBILITY);
      NAV_EDIT_vClick(true);
      break;
    case CURSOR_SOUTH:
      s_vMove(s_bStyleHasColor() ? TRK_EDIT_COLOR : TRK_EDIT_SAVE);
      NAV_EDIT_vClick(true);
      break;
    case CURSOR_EAST: {
      const bool bDone = s_TrkEdit.u32Style < kMaxStyle;
      // Stepping from style 0 to 1 also brings in the colour row, as it follows from the new
      // style.
      if (bDone) s_vMarkStyle(s_TrkEdit.u32Style + 1);
      s_vStepClicks(bDone);
      break;
    }
    case CURSOR_WEST: {
      const bool bDone = s_TrkEdit.u32Style > 0;
      if (bDone) s_vMarkStyle(s_TrkEdit.u32Style - 1);
      s_vStepClicks(bDone);
      break;
    }
    default:
      break;
  }
}

// On the colour row right lowers the colour (or choice) and left raises it.
void s_vAppearanceColor(CURSOR_POSITION c, bool bDefaults) {
  TRK_EDIT& t = s_TrkEdit;
  switch (c) {
    case CURSOR_NORTH:
      s_vMove(TRK_EDIT_STYLE);
      NAV_EDIT_vClick(true);
      break;
    case CURSOR_SOUTH:
      s_vMove(TRK_EDIT_SAVE);
      NAV_EDIT_vClick(true);
      break;
    case CURSOR_EAST: {
      // The limit test works on the value that the keys step: the choice on the defaults page, the
      // colour on the current-track page.
      const U32 u32Now = bDefaults ? t.u32ColorSetting : t.u32ActualColor;
      const bool bDone = u32Now > 0;
      if (bDone) {
        // Leaving Random goes from 16 to 15, the last plain colour. The choice is lowered before
        // s_vMarkColor, which then copies it as the drawn colour.
        if (bDefaults) t.u32ColorSetting = std::min<U32>(u32Now - 1, MAX_TRACK_COLOR_OPTIONS);
        s_vMarkColor(bDefaults ? t.u32ColorSetting : u32Now - 1);
        t.bUseRandomColor = FALSE;
      }
      s_vStepClicks(bDone);
      break;
    }
    case CURSOR_WEST: {
      bool bDone = false;
      if (!bDefaults) {
        bDone = t.u32ActualColor < MAX_TRACK_COLOR_OPTIONS;
        if (bDone) s_vMarkColor(t.u32ActualColor + 1);
      } else {
        // From Random there is nothing higher, so left is refused there.
        bDone = !t.bUseRandomColor && t.u32ColorSetting < MAX_DEFAULT_TRACK_COLORS;
        if (bDone) {
          ++t.u32ColorSetting;
          // Stepping from 15 to 16 turns Random on and picks a colour at that moment, so
          // u32ActualColor still holds a plain colour for FCID_SNDC. Other steps, such as 7 to 8,
          // use the choice itself as the colour.
          if (t.u32ColorSetting == MAX_DEFAULT_TRACK_COLORS) {
            t.bUseRandomColor = TRUE;
            s_vMarkColor(static_cast<U32>(std::rand()) % MAX_TRACK_COLOR_OPTIONS);
          } else {
            s_vMarkColor(t.u32ColorSetting);
          }
        }
      }
      s_vStepClicks(bDone);
      break;
    }
    default:
      break;
  }
}

void s_vAppearanceSave(CURSOR_POSITION c, bool bDefaults) {
  switch (c) {
    case CURSOR_NORTH:
      // Mirrors the way down: with the track hidden, the row above Save is Visibility.
      if (!bDefaults && !s_TrkEdit.bVisible) {
        s_vMove(TRK_EDIT_VISIBILITY);
      } else {
        s_vMove(s_bStyleHasColor() ? TRK_EDIT_COLOR : TRK_EDIT_STYLE);
      }
      break;
    case CURSOR_EAST:
      if (bDefaults) {
        // This save makes its own click, whereas s_vSaveCurrentTrack leaves the click to its
        // callers.
        T_NAV_vEDTSave();
      } else {
        s_vSaveCurrentTrack();
        NAV_EDIT_vClick(true);
      }
      break;
    case CURSOR_SOUTH:
    case CURSOR_WEST:
      NAV_EDIT_vClick(bDefaults);
      break;
    default:
      break;
  }
}

// ---- Keys of the edit-track page -------------------------------------------------------------------

// The click of a step on the edit-track page's rows 3 to 8: up and left, and down on the value
// rows, add an accepted click after the step's own.
void s_vEditClicks(TRK_EDIT_STATE e, CURSOR_POSITION c, bool bDone) {
  // e is the row on which the key was pressed, not the one it moved to. A refused step on a value
  // row thus gives a refused click, followed on up, down and left by an accepted one.
  NAV_EDIT_vClick(bDone);
  if (e < TRK_EDIT_VISIBILITY || e > TRK_EDIT_COLOR_VALUE) return;
  const bool bValueRow = e == TRK_EDIT_VISIBILITY_VALUE || e == TRK_EDIT_STYLE_VALUE || e == TRK_EDIT_COLOR_VALUE;
  if (c == CURSOR_NORTH || c == CURSOR_WEST || (c == CURSOR_SOUTH && bValueRow)) NAV_EDIT_vClick(true);
}

void s_vEditNameValue(const MSG_KEY_CHANGE* pKey) {
  TRK_EDIT& t = s_TrkEdit;
  // A held key keeps stepping, but the click is made for the first event alone.
  const bool bFirst = pKey->count <= 1;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
    case CURSOR_SOUTH: {
      const U16 u = s_u16Unit(t.nPosition);
      // Up takes the next character of the alphabet and down the previous one, at the boxed unit.
      s_vSetUnit(t.nPosition, pKey->cursor == CURSOR_NORTH ? s_u16NextUnit(u) : s_u16PrevUnit(u));
      t.bDirty = TRUE;
      break;
    }
    case CURSOR_EAST:
      // A unit is two bytes. From offset 16 the step gives 18, past the last unit, and the
      // selection goes on to Visibility.
      t.nPosition += 2;
      if (t.nPosition > kLastUnitOffset) {
        s_vMove(TRK_EDIT_VISIBILITY);
      } else if (s_u16Unit(t.nPosition) == 0) {
        // Moving right past the end of the name adds a blank, because a zero unit would end the
        // name there and hide what is entered after it.
        s_vSetUnit(t.nPosition, kBlank);
      }
      break;
    case CURSOR_WEST: {
      const U16 u = s_u16Unit(t.nPosition);
      // The last unit has no follower in the editable range, so it counts as being at the end.
      const U16 uNext = t.nPosition + 2 <= kLastUnitOffset ? s_u16Unit(t.nPosition + 2) : 0;
      // Takes back a blank at the end when moving left. After "Trip", right puts a blank at offset
      // 8 and left clears it again. A blank with text after it stays, since a zero there would cut
      // the name off.
      if ((u == kBlank || u == kIdeographicBlank) && uNext == 0) s_vSetUnit(t.nPosition, 0);
      t.nPosition -= 2;
      // Left of the first unit the selection returns to the Name label.
      if (t.nPosition < 0) s_vMove(TRK_EDIT_NAME);
      break;
    }
    default:
      return;
  }
  if (bFirst) NAV_EDIT_vClick(true);
}

// Labels and values are separate stops here: on a label, up and down change rows and right enters
// the value; on a value, up and down change it and left and right leave it.
void s_vEditCursor(const MSG_KEY_CHANGE* pKey) {
  TRK_EDIT& t = s_TrkEdit;
  const CURSOR_POSITION c = pKey->cursor;
  // Kept from before the move, because the clicks at the end depend on the row where the key was
  // pressed.
  const TRK_EDIT_STATE e = t.eState;
  // Lets just the four plain directions through. The choices below rely on it, as their last
  // branch stands for the remaining directions without testing them.
  if (c != CURSOR_NORTH && c != CURSOR_EAST && c != CURSOR_SOUTH && c != CURSOR_WEST) return;
  if (e == TRK_EDIT_NAME_VALUE) {
    s_vEditNameValue(pKey);
    return;
  }
  // Taken before the key acts. That is sound because a key that changes the style does not also
  // move to the next row.
  const TRK_EDIT_STATE eAfterStyle = s_bStyleHasColor() ? TRK_EDIT_COLOR : TRK_EDIT_SAVE;
  bool bDone = true;
  switch (e) {
    case TRK_EDIT_NAME:
      if (c == CURSOR_EAST) s_vMove(TRK_EDIT_NAME_VALUE);
      if (c == CURSOR_SOUTH) s_vMove(TRK_EDIT_VISIBILITY);
      break;
    case TRK_EDIT_VISIBILITY:
      // Up and left both go back to the Name label.
      s_vMove(c == CURSOR_EAST    ? TRK_EDIT_VISIBILITY_VALUE
              : c == CURSOR_SOUTH ? TRK_EDIT_STYLE
                                  : TRK_EDIT_NAME);
      break;
    case TRK_EDIT_VISIBILITY_VALUE:
      if (c == CURSOR_NORTH || c == CURSOR_SOUTH) {
        // Down shows and up hides; asking for the state already set is refused.
        const BOOLEAN bShow = c == CURSOR_SOUTH ? TRUE : FALSE;
        bDone = t.bVisible != bShow;
        if (bDone) s_vMarkVisible(bShow);
      } else {
        s_vMove(c == CURSOR_EAST ? TRK_EDIT_STYLE : TRK_EDIT_VISIBILITY);
      }
      break;
    case TRK_EDIT_STYLE:
      s_vMove(c == CURSOR_EAST ? TRK_EDIT_STYLE_VALUE : c == CURSOR_SOUTH ? eAfterStyle : TRK_EDIT_VISIBILITY);
      break;
    case TRK_EDIT_STYLE_VALUE:
      // The value lists run downwards: up lowers the style number and down raises it, ending at 0
      // and kMaxStyle without wrapping.
      if (c == CURSOR_NORTH) {
        bDone = t.u32Style > 0;
        if (bDone) s_vMarkStyle(t.u32Style - 1);
      } else if (c == CURSOR_SOUTH) {
        bDone = t.u32Style < kMaxStyle;
        if (bDone) s_vMarkStyle(t.u32Style + 1);
      } else {
        s_vMove(c == CURSOR_EAST ? eAfterStyle : TRK_EDIT_STYLE);
      }
      break;
    case TRK_EDIT_COLOR:
      s_vMove(c == CURSOR_EAST ? TRK_EDIT_COLOR_VALUE : c == CURSOR_SOUTH ? TRK_EDIT_SAVE : TRK_EDIT_STYLE);
      break;
    case TRK_EDIT_COLOR_VALUE:
      if (c == CURSOR_NORTH) {
        // Colours step the same way between 0 and 15. This page has no Random choice, so the drawn
        // colour is stepped directly.
        bDone = t.u32ActualColor > 0;
        if (bDone) s_vMarkColor(t.u32ActualColor - 1);
      } else if (c == CURSOR_SOUTH) {
        bDone = t.u32ActualColor < MAX_TRACK_COLOR_OPTIONS;
        if (bDone) s_vMarkColor(t.u32ActualColor + 1);
      } else {
        s_vMove(c == CURSOR_EAST ? TRK_EDIT_SAVE : TRK_EDIT_COLOR);
      }
      break;
    case TRK_EDIT_SAVE:
      if (c == CURSOR_EAST) {
        // The save closes the page and makes its own click, so the common click below is skipped.
        T_NAV_vETSave();
        return;
      }
      // Up and left go back to the last drawn row, which is Style when the style has no colour.
      // Down has nowhere to go and stays, still with an accepted click.
      if (c != CURSOR_SOUTH) s_vMove(s_bStyleHasColor() ? TRK_EDIT_COLOR : TRK_EDIT_STYLE);
      break;
    default:
      return;
  }
  s_vEditClicks(e, c, bDone);
}

// EXIT inside a value goes back to its label and keeps the change; on a label or Save it leaves
// the page. Leaving from a value therefore takes two presses.
void s_vEditExit(void) {
  TRK_EDIT& t = s_TrkEdit;
  switch (t.eState) {
    case TRK_EDIT_NAME_VALUE:
      s_vMove(TRK_EDIT_NAME);
      NAV_EDIT_vClick(true);
      break;
    case TRK_EDIT_VISIBILITY_VALUE:
    case TRK_EDIT_STYLE_VALUE:
    case TRK_EDIT_COLOR_VALUE:
      // Relies on the value states directly following their field states: 6 becomes 5.
      s_vMove(static_cast<TRK_EDIT_STATE>(t.eState - 1));
      NAV_EDIT_vClick(true);
      break;
    default:
      if (t.bDirty) {
        // The page stays as it is behind the question. The cancel answer closes it without
        // writing, the save answer writes first.
        T_MESSAGEBOX_vSetupConfMessageWithTitle(Save_Changes[nCurrentLanguage()], T_NAV_vETCancel, T_NAV_vETSave, TRUE,
                                                0);
        NAV_EDIT_vClick(true);
      } else {
        s_vCancel();
      }
      break;
  }
}

// ---- Drawing -----------------------------------------------------------------------------------

// Pictures of the pages: the four style strips and the colour tray (244 x 29), drawn from
// simple shapes over the icon palette (colour-table entries 80..95, index 15 clear) once at
// start. The colour swatch inside the tray is a filled box of the track colour's entry.
constexpr U8 kIconWhite = 4;
// These are indexes into the icon palette and have to stay within 0..15, as a pixel has just four
// bits.
constexpr U8 kIconGray = 2;
constexpr U8 kIconBlack = 0;
constexpr U8 kIconClear = 15;
const U8 s_u8Clear = kIconClear;
constexpr int kStripW = 244, kStripH = 29;

// Packs a picture at two pixels a byte, the first in the high half. Pixels run on from row to row
// without padding, so 244 x 29 = 7076 pixels take 3538 bytes. The first stored row is asked for
// with y = h - 1, so the paint functions count y upwards like the screen. An unused last half byte
// stays 15, the clear index.
template <typename F>
std::vector<U8> s_nibbles(int w, int h, F paint) {
  std::vector<U8> v(static_cast<size_t>(w * h + 1) / 2, 0xFF);
  for (int i = 0; i < w * h; ++i) {
    const U8 u8 = paint(i % w, h - 1 - i / w) & 0xF;
    U8& b = v[static_cast<size_t>(i / 2)];
    b = i % 2 == 0 ? static_cast<U8>((u8 << 4) | (b & 0x0F)) : static_cast<U8>((b & 0xF0) | u8);
  }
  return v;
}

// Paints one style across x 4 to 239, leaving four clear pixels at both ends, around the middle
// row cy = 14.
U8 s_u8Strip(U32 u32Style, int x, int y) {
  const int cy = kStripH / 2;
  if (x < 4 || x > kStripW - 5) return kIconClear;
  switch (u32Style) {
    case TRACK_STYLE_BREADCRUMBS: {  // large dots every 13 pixels
      // dx is the distance from the centre of the dot in its 13-pixel cell. Centres lie at x = 7,
      // 20, 33 and so on, and the limit 9 gives a radius of 3.
      const int dx = (x - 4) % 13 - 3;
      return dx * dx + (y - cy) * (y - cy) <= 9 ? kIconWhite : kIconClear;
    }
    case TRACK_STYLE_SHORT_DASHED_LINE:  // small dots
      // Two pixels on and three off, two pixels high.
      return (x - 4) % 5 < 2 && (y == cy || y == cy + 1) ? kIconWhite : kIconClear;
    case TRACK_STYLE_THIN_LINE:
      return y == cy ? kIconWhite : kIconClear;
    default:  // wide line
      return y >= cy - 1 && y <= cy + 1 ? kIconWhite : kIconClear;
  }
}

// Indexed by style number. The icons below keep pointers into these vectors, so the vectors have
// to be defined before them and must not be resized.
const std::vector<U8> s_aStripData[4] = {
    s_nibbles(kStripW, kStripH, [](int x, int y) { return s_u8Strip(0, x, y); }),
    s_nibbles(kStripW, kStripH, [](int x, int y) { return s_u8Strip(1, x, y); }),
    s_nibbles(kStripW, kStripH, [](int x, int y) { return s_u8Strip(2, x, y); }),
    s_nibbles(kStripW, kStripH, [](int x, int y) { return s_u8Strip(3, x, y); }),
};
const std::vector<U8> s_trayData = s_nibbles(kStripW, kStripH, [](int x, int y) -> U8 {
  // The frame is one pixel wide, on the first and last column and on rows 6 and 24. The side
  // columns stop at those rows, and what lies outside stays clear.
  if (x == 0 || x == kStripW - 1 || y == 6 || y == 24) return y >= 6 && y <= 24 ? kIconGray : kIconClear;
  return y > 6 && y < 24 ? kIconBlack : kIconClear;
});

const ICON s_aStripIcon[4] = {
    {s_aStripData[0].data(), &s_u8Clear, kStripW, kStripH, ICON_TRANSPARENT_COLOR},
    {s_aStripData[1].data(), &s_u8Clear, kStripW, kStripH, ICON_TRANSPARENT_COLOR},
    {s_aStripData[2].data(), &s_u8Clear, kStripW, kStripH, ICON_TRANSPARENT_COLOR},
    {s_aStripData[3].data(), &s_u8Clear, kStripW, kStripH, ICON_TRANSPARENT_COLOR},
};
const ICON s_trayIcon = {s_trayData.data(), &s_u8Clear, kStripW, kStripH, ICON_TRANSPARENT_COLOR};

// Colour-table entry of track colour i.
U32 s_u32TrackColorEntry(U32 u32Color) { return 148 + std::min(u32Color, MAX_TRACK_COLOR_OPTIONS); }

void s_vDrawTray(BITMAP* pBitmap, S32 x, S32 y, U32 u32Color) {
  Icon(pBitmap, &s_trayIcon, x, y);
  // The tray's black inside covers columns 1 to 242 and rows 7 to 23. This fill covers 2 to 241
  // and 8 to 22, which leaves a black rim of one pixel. Colour 9 uses entry 148 + 9 = 157.
  Fill(pBitmap, s_u32TrackColorEntry(u32Color), x + 2, y + 8, 240, 15);
}

// Row kinds of the appearance pages, top to bottom.
enum AppearanceRow { kRowVisibility, kRowStyle, kRowColor, kRowSave };

// o is the panel's left edge and y the row's lower edge. A selected row moves its value towards
// the middle and shows arrows for the steps its keys accept; otherwise the value stands at the
// right.
void s_vDrawAppearanceRow(BITMAP* pBitmap, S32 o, S32 y, AppearanceRow eRow, bool bDefaults) {
  const TRK_EDIT& t = s_TrkEdit;
  // Both tables are indexed by eRow, so their order has to follow AppearanceRow.
  static constexpr TRK_EDIT_STATE kRowState[] = {TRK_EDIT_VISIBILITY, TRK_EDIT_STYLE, TRK_EDIT_COLOR, TRK_EDIT_SAVE};
  static const LANGUAGE_MESSAGE kLabel[] = {Visibility, Style, Color_, Save};
  const bool bSelected = t.eState == kRowState[eRow];
  Text(pBitmap, 35, o + 9, y + 32, Regular17(), NAV_EDIT_pcText(kLabel[eRow], t.nLang));
  if (eRow != kRowSave) Line(pBitmap, 236, o + 11, y, o + 398, y);
  switch (eRow) {
    case kRowVisibility: {
      const char* pc = NAV_EDIT_pcText(t.bVisible ? Visible : Hidden, t.nLang);
      const S32 w = Width(Bold17(), pc);
      if (bSelected) {
        // Centres the word in the 410-pixel panel: 60 pixels wide gives o + 175.
        const S32 x = o + (410 - w) / 2;
        // The fixed height 302 is this row's y of 294 plus 8, which holds because Visibility is
        // the first row on both pages.
        Text(pBitmap, 35, x, 302, Bold17(), pc);
        // One arrow points to the key that changes the value: left hides a visible track, right
        // shows a hidden one.
        if (t.bVisible) {
          Icon(pBitmap, &CV_Tarno_Selection_Arrow_Left, x - 29, 296);
        } else {
          Icon(pBitmap, &CV_Tarno_Selection_Arrow_Right, x + w + 10, 296);
        }
      } else {
        Text(pBitmap, 35, o + 400 - w, 302, Bold17(), pc);
      }
      break;
    }
    case kRowStyle: {
      // The clamp keeps the index inside the four icons.
      const ICON* pStrip = &s_aStripIcon[std::min(t.u32Style, kMaxStyle)];
      if (bSelected) {
        Icon(pBitmap, pStrip, o + 83, y - 1);
        if (t.u32Style > 0) Icon(pBitmap, &CV_Tarno_Selection_Arrow_Left, o + 51, y + 2);
        if (t.u32Style < kMaxStyle) Icon(pBitmap, &CV_Tarno_Selection_Arrow_Right, o + 330, y + 2);
      } else {
        Icon(pBitmap, pStrip, o + 155, y);
      }
      break;
    }
    case kRowColor: {
      if (bDefaults && t.bUseRandomColor) {
        const char* pc = NAV_EDIT_pcText(Random, t.nLang);
        const S32 w = Width(Bold17(), pc);
        if (bSelected) {
          const S32 x = o + (410 - w) / 2;
          Text(pBitmap, 35, x, y + 8, Bold17(), pc);
          // Random is the highest choice, so just the arrow for going back to the plain colours is
          // drawn.
          Icon(pBitmap, &CV_Tarno_Selection_Arrow_Right, x + w + 3, y + 2);
        } else {
          Text(pBitmap, 35, o + 399 - w, y + 8, Bold17(), pc);
        }
        break;
      }
      s_vDrawTray(pBitmap, bSelected ? o + 83 : o + 155, y + 1, t.u32ActualColor);
      if (!bSelected) break;
      // Arrow limits use the same value and top as the keys, 16 for the defaults and 15 for the
      // current track. The left arrow stands for raising, as on the keys.
      const U32 u32Value = bDefaults ? t.u32ColorSetting : t.u32ActualColor;
      const U32 u32Top = bDefaults ? MAX_DEFAULT_TRACK_COLORS : MAX_TRACK_COLOR_OPTIONS;
      if (u32Value < u32Top) Icon(pBitmap, &CV_Tarno_Selection_Arrow_Left, o + 51, y + 2);
      if (u32Value > 0) Icon(pBitmap, &CV_Tarno_Selection_Arrow_Right, bDefaults ? o + 330 : o + 332, y + 2);
      break;
    }
    case kRowSave:
      if (bSelected) Icon(pBitmap, &CV_Tarno_Action_Arrow, o + 376, y + 1);
      break;
  }
  // Drawn last, so that the row's content does not cover the frame.
  if (bSelected) {
    const POINT pt{o + 1, y};
    T_NAV_EDIT_vDrawBoldBox(pBitmap, Color(241), &pt, 408, 54, 3);
  }
}

// Edit-track page: a value field, filled when selected.
void s_vField(BITMAP* pBitmap, S32 x, S32 y, S32 w, bool bSelected) {
  if (bSelected) RoundedFill(pBitmap, 128, x, y, w, 33, 3);
  RoundedOutline(pBitmap, 130, x, y, w, 33, 3);
}

// Edit-track page: a row label, boxed when its field is selected.
void s_vLabel(BITMAP* pBitmap, S32 y, LANGUAGE_MESSAGE pLabel, bool bSelected) {
  const char* pc = NAV_EDIT_pcText(pLabel, s_TrkEdit.nLang);
  if (bSelected) {
    // The box is nine pixels wider than the text, which starts four pixels inside it.
    const S32 w = Width(Bold17(), pc) + 9;
    RoundedOutline(pBitmap, 130, 296, y - 9, w, 33, 3);
    Fill(pBitmap, 128, 297, y - 8, w - 2, 31);
  }
  Text(pBitmap, 131, 300, y, Bold17(), pc);
}

// The name in the current language's text form, or unit by unit with the edited unit boxed.
void s_vDrawName(BITMAP* pBitmap) {
  const TRK_EDIT& t = s_TrkEdit;
  // Outside editing the name is shown as it would be saved, kept tail included, so a long narrow
  // name appears with more than its nine editable characters.
  if (t.eState != TRK_EDIT_NAME_VALUE) {
    char acStored[kNameBytes];
    s_vStoredName(acStored);
    // Widening can double the 20 bytes, so there is room for 40 and a closing zero unit.
    char acName[2 * kNameBytes + 2] = {};
    std::memcpy(acName, acStored, sizeof acStored);
    // Shown as the name rendering would show it: widened in a wide language, else as stored.
    U_WSTRING_vReplaceNarrowWithWide(acName);
    Text(pBitmap, 131, 395, 357, Regular17(), acName);
    return;
  }
  S32 x = 395;
  for (S32 o = 0; o <= kLastUnitOffset; o += 2) {
    const U16 u = s_u16Unit(o);
    // The name ends at the first zero unit, except that the edited unit is still drawn, as a
    // blank, to keep its box visible.
    if (u == 0 && o != t.nPosition) break;
    char ac[4];
    s_vUnitText(u == 0 ? kBlank : u, ac);
    const S32 w = Width(Regular17(), ac);
    if (o == t.nPosition) {
      RoundedOutline(pBitmap, 130, x, 355, w + 5, 29, 3);
      Text(pBitmap, 131, x + 3, 362, Regular17(), ac);
      // Steps past the box, which is w + 5 wide, and one pixel of gap: a character 10 wide moves
      // the next one 16 to the right.
      x += w + 6;
    } else {
      Text(pBitmap, 131, x, 362, Regular17(), ac);
      x += w;
    }
  }
}

void s_vDrawFooter(BITMAP* pBitmap) {
  const TRK_EDIT& t = s_TrkEdit;
  RoundedFill(pBitmap, 131, 290, 18, 380, 76, 5);
  char acDate[20] = {};
  char acLine[96] = {};
  // Tries the time with seconds first and drops them when line and date need more than 348 pixels,
  // the room between 306 and 654. Line and date are cleared for each pass, as the second one
  // builds them anew.
  for (const BOOLEAN bSeconds : {TRUE, FALSE}) {
    char acTime[64] = {};
    std::memset(acDate, 0, sizeof acDate);
    T_INFO_vFormatTime(static_cast<S32>(t.u32DateTime), bSeconds, TRUE, acTime, acDate, nullptr);
    std::memset(acLine, 0, sizeof acLine);
    U_WSTRING_vw_strncpy(acLine, NAV_EDIT_pcText(Created, t.nLang), sizeof acLine - 2, FALSE);
    NAV_EDIT_vCatAscii(acLine, sizeof acLine, ": ");
    NAV_EDIT_vCat(acLine, sizeof acLine, acTime);
    NAV_EDIT_vCatAscii(acLine, sizeof acLine, " ");
    if (Width(Regular17(), acLine) + Width(Regular17(), acDate) <= 348) break;
  }
  Text(pBitmap, 35, 306, 32, Regular17(), acLine);
  // Placed by its width so that it ends at 654.
  Text(pBitmap, 35, 654 - Width(Regular17(), acDate), 32, Regular17(), acDate);
  char acCount[16];
  std::snprintf(acCount, sizeof acCount, "%u ", static_cast<unsigned>(t.u16Count));
  char acPoints[96] = {};
  NAV_EDIT_vCatAscii(acPoints, sizeof acPoints, acCount);
  NAV_EDIT_vCat(acPoints, sizeof acPoints, NAV_EDIT_pcText(Trackpoints, t.nLang));
  Text(pBitmap, 35, 306, 62, Regular17(), acPoints);
}

}  // namespace

// ---- Setups ----------------------------------------------------------------------------------------

void T_NAV_EDIT_vCurrentTrackAppearanceSetup(void) {
  // Held from the clearing to the opening of the page, as the drawing must not see values of two
  // different pages mixed.
  L_MUTEX_LockWait(RES_NAV_EDIT);
  s_vClear();
  s_TrkEdit.eState = TRK_EDIT_VISIBILITY;
  s_TrkEdit.bVisible = H_DATABASE_bFetchBooleanOr(FCID_SCTV, TRUE) ? TRUE : FALSE;
  // Without a stored value the style is the wide line and the colour is 9. Stored numbers above
  // the range are brought down to its top, which keeps the picture index and colour entry valid.
  s_TrkEdit.u32Style = std::min(H_DATABASE_u32FetchOr(FCID_SNCP, TRACK_STYLE_WIDE_LINE), kMaxStyle);
  s_TrkEdit.u32ActualColor = std::min(H_DATABASE_u32FetchOr(FCID_SNCC, 9), MAX_TRACK_COLOR_OPTIONS);
  s_TrkEdit.bUseRandomColor = FALSE;
  NAV_EDIT_vOpen(NAV_EDIT_CURRENT_TRACK_APPEARANCE, Current_Track);
  L_MUTEX_Unlock(RES_NAV_EDIT);
}

void T_NAV_EDIT_vTrackDefaultsSetup(void) {
  L_MUTEX_LockWait(RES_NAV_EDIT);
  s_vClear();
  s_TrkEdit.eState = TRK_EDIT_VISIBILITY;
  // Visibility is stored here as a number: anything but 0 means visible, and so does a missing
  // value.
  s_TrkEdit.bVisible = H_DATABASE_u32FetchOr(FCID_SNDV, 0xFFFFFFFFu) != 0 ? TRUE : FALSE;
  s_TrkEdit.u32Style = std::min(H_DATABASE_u32FetchOr(FCID_SNDS, 0), kMaxStyle);
  // Choice and colour are stored apart. A choice of 16 with colour 7 opens as Random while keeping
  // 7 as the drawn colour.
  s_TrkEdit.u32ColorSetting = std::min(H_DATABASE_u32FetchOr(FCID_SNRC, 0), MAX_DEFAULT_TRACK_COLORS);
  s_TrkEdit.bUseRandomColor = s_TrkEdit.u32ColorSetting == MAX_DEFAULT_TRACK_COLORS ? TRUE : FALSE;
  s_TrkEdit.u32ActualColor = std::min(H_DATABASE_u32FetchOr(FCID_SNDC, 0), MAX_TRACK_COLOR_OPTIONS);
  NAV_EDIT_vOpen(NAV_EDIT_TRACK_DEFAULT, Default_Track);
  L_MUTEX_Unlock(RES_NAV_EDIT);
}

void T_NAV_EDIT_vEditTrackSetup(U32 u32TrackIndex, NAV_EDIT_TRACK_FUNCTION* pSave, NAV_EDIT_TRACK_FUNCTION* pCancel,
                                LANGUAGE_MESSAGE pTitle) {
  L_MUTEX_LockWait(RES_NAV_EDIT);
  // Has to come before s_vLoadName and the callbacks: it sets the page language for the alphabet
  // steps and would erase callbacks assigned earlier.
  s_vClear();
  s_TrkEdit.eState = TRK_EDIT_NAME;
  s_TrkEdit.nIndex = u32TrackIndex;
  s_vLoadName(u32TrackIndex);
  s_TrkEdit.pSave = pSave;
  s_TrkEdit.pCancel = pCancel;
  const U16 u16 = static_cast<U16>(u32TrackIndex);
  s_TrkEdit.bVisible = T_NAV_bGetTrackVisibility(u16);
  // A track without a style or colour key shows the first one.
  const U32 u32Style = T_NAV_nGetTrackStyle(u16);
  // A style or colour out of range falls back to 0 here, not to the highest value as on the other
  // two pages.
  s_TrkEdit.u32Style = u32Style <= kMaxStyle ? u32Style : 0;
  const U32 u32Color = T_NAV_nGetTrackColor(u16);
  s_TrkEdit.u32ActualColor = u32Color <= MAX_TRACK_COLOR_OPTIONS ? u32Color : 0;
  s_TrkEdit.bUseRandomColor = FALSE;
  NAV_EDIT_vOpen(NAV_EDIT_TRACK, pTitle);
  L_MUTEX_Unlock(RES_NAV_EDIT);
}

// ---- Keys ----------------------------------------------------------------------------------------

BOOLEAN NAV_EDIT_bTrackAppearanceKeys(const MSG_KEY_CHANGE* pKey, bool bDefaults) {
  if (pKey->key == KEY_BIT_EXIT) {
    s_vAskOrClose(bDefaults);
    return TRUE;
  }
  // Other keys are reported as not taken, whereas a cursor key counts as taken even when the row
  // ignores it.
  if (pKey->key != KEY_BIT_CURSOR) return FALSE;
  switch (s_TrkEdit.eState) {
    case TRK_EDIT_VISIBILITY:
      s_vAppearanceVisibility(pKey->cursor, bDefaults);
      break;
    case TRK_EDIT_STYLE:
      s_vAppearanceStyle(pKey->cursor);
      break;
    case TRK_EDIT_COLOR:
      s_vAppearanceColor(pKey->cursor, bDefaults);
      break;
    case TRK_EDIT_SAVE:
      s_vAppearanceSave(pKey->cursor, bDefaults);
      break;
    default:
      break;
  }
  return TRUE;
}

// Here EXIT first depends on whether a value is being edited, so it has its own handler and does
// not use s_vAskOrClose.
BOOLEAN NAV_EDIT_bEditTrackKeys(const MSG_KEY_CHANGE* pKey) {
  if (pKey->key == KEY_BIT_EXIT) {
    s_vEditExit();
    return TRUE;
  }
  if (pKey->key != KEY_BIT_CURSOR) return FALSE;
  s_vEditCursor(pKey);
  return TRUE;
}

// ---- Saves and cancel (also the answers of "Save Changes?", on the message-box task) --------------

void T_NAV_vECTSave(void) {
  s_vSaveCurrentTrack();
  NAV_EDIT_vClick(true);
}

void T_NAV_vEDTSave(void) {
  const TRK_EDIT& t = s_TrkEdit;
  // Written in the form the setup reads back, with all bits set for visible and 0 for hidden.
  if (t.bVisibleDirty) H_DATABASE_bUpdateValueU32(FCID_SNDV, t.bVisible ? 0xFFFFFFFFu : 0, P_NORMAL);
  if (t.bStyleDirty) H_DATABASE_bUpdateValueU32(FCID_SNDS, t.u32Style, P_NORMAL);
  // Choice and drawn colour are written together, because the setup loads both and a lone update
  // would leave them out of step.
  if (t.bColorDirty) {
    H_DATABASE_bUpdateValueU32(FCID_SNRC, t.bUseRandomColor ? MAX_DEFAULT_TRACK_COLORS : t.u32ColorSetting, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SNDC, t.u32ActualColor, P_NORMAL);
  }
  T_NAV_EDIT_vResetState();
  NAV_EDIT_vClick(true);
}

// Writes the saved track from the record, closes the page, then tells the opener. Used both by the
// Save row and by the answer to the question.
void T_NAV_vETSave(void) {
  const TRK_EDIT& t = s_TrkEdit;
  const U16 u16 = static_cast<U16>(t.nIndex);
  char acName[kNameBytes];
  s_vStoredName(acName);
  // The name is handed over on every save, changed or not, because no flag records a change of the
  // name by itself.
  T_NAV_vRenameTrack(u16, acName);
  if (t.bVisibleDirty) T_NAV_vSetTrackVisibility(u16, t.bVisible);
  if (t.bStyleDirty) T_NAV_bSetTrackStyle(u16, t.u32Style);
  if (t.bColorDirty) T_NAV_bSetTrackColor(u16, t.u32ActualColor);
  T_NAV_EDIT_vResetState();
  // Runs after the page closed and the values were set, so the opener can read the new ones and
  // open its own page.
  if (t.pSave != nullptr) t.pSave(t.nIndex);
  NAV_EDIT_vClick(true);
}

void T_NAV_vETCancel(void) { s_vCancel(); }

// ---- Drawing ---------------------------------------------------------------------------------------

void NAV_EDIT_vTrackAppearanceRender(BITMAP* pBitmap, bool bDefaults) {
  const TRK_EDIT& t = s_TrkEdit;
  const S32 XO = static_cast<S32>(T_INFO_u32XOrigin());
  // Centres the 410-pixel panel between XO and 800, as 390 is 800 - 410. XO = 0 gives 195; XO =
  // 100 gives 245, with 145 free on both sides.
  const S32 o = XO + (390 - XO) / 2;

  Fill(pBitmap, 239, o, 349, 410, 39);
  Outline(pBitmap, 32, o, 349, 410, 39);
  Line(pBitmap, 236, o + 1, 386, o + 408, 386);
  Line(pBitmap, 236, o + 1, 386, o + 1, 349);
  Line(pBitmap, 239, o + 2, 349, o + 408, 349);
  Line(pBitmap, 239, o + 408, 350, o + 408, 385);
  Text(pBitmap, 35, o + 10, 360, Bold17(), NAV_EDIT_pcText(NAV_EDIT_pTitle(), t.nLang));

  AppearanceRow aRows[4];
  int nRows = 0;
  aRows[nRows++] = kRowVisibility;
  // The rows listed here have to match the moves in the key functions, or the selection could rest
  // on a row that is not drawn.
  if (bDefaults || t.bVisible) {
    aRows[nRows++] = kRowStyle;
    if (s_bStyleHasColor()) aRows[nRows++] = kRowColor;
  }
  aRows[nRows++] = kRowSave;
  // The panel hangs from y = 349 and grows downwards: two rows give height 111 and y0 = 238, four
  // give 219 and 130.
  const S32 height = 54 * nRows + 3;
  const S32 y0 = 349 - height;
  Outline(pBitmap, 32, o, y0, 410, height);
  Fill(pBitmap, 238, o + 1, y0 + 1, 408, height - 2);
  Line(pBitmap, 238, o + 1, y0 + 1, o + 408, y0 + 1);
  // Rows lie 54 apart from 294 down, so four rows start at 294, 240, 186 and 132.
  for (int i = 0; i < nRows; ++i) s_vDrawAppearanceRow(pBitmap, o, 294 - 54 * i, aRows[i], bDefaults);
}

// Rows have fixed places 60 apart, with a field 5 below its label's y. The label is boxed in the
// field state and the value field filled in the value state, so one of the two shows where the
// keys act.
void T_NAV_vEditTrackRender(BITMAP* pBitmap) {
  const TRK_EDIT& t = s_TrkEdit;
  const TRK_EDIT_STATE e = t.eState;
  RoundedFill(pBitmap, 128, 289, 17, 382, 396, 6);
  T_NAV_vDrawTitleBox(pBitmap, NAV_EDIT_pTitle(), t.nLang);
  RoundedOutline(pBitmap, 131, 290, 92, 380, 320, 5);
  RoundedOutline(pBitmap, 131, 291, 93, 378, 318, 3);
  RoundedFill(pBitmap, 129, 292, 94, 376, 316, 3);

  s_vLabel(pBitmap, 357, Name, e == TRK_EDIT_NAME);
  s_vField(pBitmap, 390, 352, 275, e == TRK_EDIT_NAME_VALUE);
  s_vDrawName(pBitmap);

  s_vLabel(pBitmap, 297, Visibility, e == TRK_EDIT_VISIBILITY);
  s_vField(pBitmap, 432, 292, 232, e == TRK_EDIT_VISIBILITY_VALUE);
  Text(pBitmap, 131, 440, 302, Bold17(), NAV_EDIT_pcText(t.bVisible ? Visible : Hidden, t.nLang));

  s_vLabel(pBitmap, 237, Style, e == TRK_EDIT_STYLE);
  s_vField(pBitmap, 432, 232, 232, e == TRK_EDIT_STYLE_VALUE);
  NAV_EDIT_vDrawStyleSample(pBitmap, t.u32Style, 432 + 4, 432 + 228, 232 + 15);

  // Without a colour the row is left empty and Save keeps its place. A hidden track still shows
  // its style and colour here, and the keys reach them too.
  if (s_bStyleHasColor()) {
    s_vLabel(pBitmap, 177, Color_, e == TRK_EDIT_COLOR);
    s_vField(pBitmap, 432, 172, 232, e == TRK_EDIT_COLOR_VALUE);
    Outline(pBitmap, 130, 436, 176, 224, 25);
    // The swatch lies one pixel inside its outline and uses the same colour entries as the tray of
    // the appearance pages.
    Fill(pBitmap, s_u32TrackColorEntry(t.u32ActualColor), 437, 177, 222, 23);
  }
  s_vLabel(pBitmap, 117, Save, e == TRK_EDIT_SAVE);
  if (e == TRK_EDIT_SAVE) U_MENU_vDrawArrowRight(pBitmap, 640, 112, 21, 131);
  s_vDrawFooter(pBitmap);
}
