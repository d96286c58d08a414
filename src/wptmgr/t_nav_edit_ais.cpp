// AIS collision limits page of the navigation edit pages: the closest point of approach
// 'SCPA' (nautical miles) and the time to it 'STCP' (minutes), each edited digit by digit in
// a small editor window over the page. The check key saves the value being edited; EXIT with
// changes asks "Save Changes?". Keys and the setup on the navigation task, drawing on the
// view task, both under RES_NAV_EDIT; the answers of the question on the message-box task.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"
#include "ui/t_messagebox.h"
#include "ui/u_dialog.h"
#include "ui/u_menudraw.h"
#include "ui/u_menuicons.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_edit_internal.h"

using namespace menudraw;

namespace {

// Each value state is its row's state plus one (CPA 1 and 2, TCPA 3 and 4). s_vExit subtracts one
// to get from an open editor back to its row, so the numbers must keep this pairing.
typedef enum tag_AIS_EDIT_STATE : S32 {
  AIS_EDIT_NONE = 0,
  AIS_EDIT_CPA = 1,
  AIS_EDIT_CPA_VALUE = 2,
  AIS_EDIT_TCPA = 3,
  AIS_EDIT_TCPA_VALUE = 4,
  AIS_EDIT_SAVE = 5,
} AIS_EDIT_STATE;

// The editor keeps both values to fixed widths: at most 99.99 NM and 99:59 (5999 minutes).
constexpr float kMaxCPA = 99.99f;
constexpr U32 kMaxTCPA = 99 * 60 + 59;
constexpr U32 kKeyCheck = 0x200;

// The page's single record, filled by the setup, changed by the keys and read by the drawing.
// While a value is edited its text is the working copy; fCPA and nTCPA follow only when that value
// is saved.
struct AIS_EDIT {
  AIS_EDIT_STATE eState;
  S32 nPosition;
  U32 nLang;
  // Sized for the wide form: "00.50NM" is 7 characters, so 14 bytes plus a 2-byte terminator. In
  // the same way "01:15" needs 10 plus 2 bytes in sTCPA.
  char sCPA[16];
  char sTCPA[12];
  float fCPA;
  U32 nTCPA;
  // The setup clears both flags and a digit step sets the one of its value. A save writes only a
  // value whose flag is set.
  BOOLEAN bCPADirty;
  BOOLEAN bTCPADirty;
};

AIS_EDIT s_AisEdit = {};

// ---- Value texts ---------------------------------------------------------------------------------
// The texts are kept in the current language's form: one byte per character, or a 16-bit
// unit (high byte first) per character in the wide languages. nPosition counts bytes.

S32 s_nUnit(void) { return U_WSTRING_bIsUnicodeLanguage() ? 2 : 1; }

// nPos must be the first byte of a character. The casts to U8 keep a byte such as 0xFF, the high
// half of a full-width digit, from being sign-extended.
U16 s_u16At(const char* pc, S32 nPos) {
  if (s_nUnit() == 1) return static_cast<U8>(pc[nPos]);
  return static_cast<U16>((static_cast<U8>(pc[nPos]) << 8) | static_cast<U8>(pc[nPos + 1]));
}

void s_vSetAt(char* pc, S32 nPos, U16 u16) {
  if (s_nUnit() == 1) {
    pc[nPos] = static_cast<char>(u16);
    return;
  }
  pc[nPos] = static_cast<char>(u16 >> 8);
  pc[nPos + 1] = static_cast<char>(u16 & 0xFF);
}

// The digit's base ('0' or the full-width zero), or 0 when the character is no digit.
U16 s_u16DigitBase(U16 u16) {
  if (u16 >= '0' && u16 <= '9') return '0';
  if (u16 >= 0xFF10 && u16 <= 0xFF19) return 0xFF10;
  return 0;
}

// Bytes of the text before its terminator.
S32 s_nLength(const char* pc, S32 nSize) {
  // Counts whole characters only and stops at the array's end even without a terminator: "00.50NM"
  // gives 7, or 14 in a wide language.
  S32 n = 0;
  while (n + s_nUnit() <= nSize && s_u16At(pc, n) != 0) n += s_nUnit();
  return n;
}

// The text as plain ASCII (full-width digits narrowed), for reading the value back.
void s_vToAscii(const char* pc, S32 nSize, char* pcOut, size_t nOut) {
  size_t n = 0;
  // One byte of pcOut is held back for the terminator, so a longer text is cut.
  for (S32 o = 0; o < s_nLength(pc, nSize) && n + 1 < nOut; o += s_nUnit()) {
    const U16 u = s_u16At(pc, o);
    const U16 uBase = s_u16DigitBase(u);
    // The full-width five 0xFF15 becomes '5'. A character outside ASCII becomes a blank, so
    // positions in the output still match character positions in the text.
    pcOut[n++] = uBase != 0 ? static_cast<char>('0' + (u - uBase)) : (u < 0x80 ? static_cast<char>(u) : ' ');
  }
  pcOut[n] = 0;
}

// An ASCII text into the record's text in the current language's form.
void s_vFromAscii(char* pcDest, size_t nSize, const char* pcAscii) {
  // Clearing the whole array first leaves no bytes of a longer earlier text behind the new one.
  std::memset(pcDest, 0, nSize);
  if (s_nUnit() == 1) {
    std::snprintf(pcDest, nSize, "%s", pcAscii);
    return;
  }
  U_WSTRING_vAscii2Unicode(pcDest, pcAscii, static_cast<U32>(nSize - 2), FALSE);
}

void s_vFormatCPA(void) {
  char ac[16];
  // The finite test comes first because clamp would hand a NaN through. The upper limit keeps the
  // number at five characters, on which the loop below and the editor's digit positions rely.
  const float f = std::clamp(std::isfinite(s_AisEdit.fCPA) ? s_AisEdit.fCPA : 0.0f, 0.0f, kMaxCPA);
  std::snprintf(ac, sizeof ac, "%5.2fNM", static_cast<double>(f));
  // " 0.50NM" shows as "00.50NM": every blank of the number is a zero digit.
  for (int i = 0; i < 5; ++i) {
    if (ac[i] == ' ') ac[i] = '0';
  }
  s_vFromAscii(s_AisEdit.sCPA, sizeof s_AisEdit.sCPA, ac);
}

void s_vFormatTCPA(void) {
  char ac[12];
  // 75 minutes give " 1:15" and then "01:15"; 65 give " 1: 5" and then "01:05". Only the text is
  // limited here, nTCPA keeps the fetched number.
  const U32 n = std::min(s_AisEdit.nTCPA, kMaxTCPA);
  std::snprintf(ac, sizeof ac, "%2u:%2u", static_cast<unsigned>(n / 60), static_cast<unsigned>(n % 60));
  for (int i = 0; i < 5; ++i) {
    if (ac[i] == ' ') ac[i] = '0';
  }
  s_vFromAscii(s_AisEdit.sTCPA, sizeof s_AisEdit.sTCPA, ac);
}

// The returned pointer leads into the record itself, so a step through it changes the shown text
// directly. Any state but AIS_EDIT_CPA_VALUE yields the time's text.
char* s_pcValue(AIS_EDIT_STATE e, S32* pnSize) {
  if (e == AIS_EDIT_CPA_VALUE) {
    *pnSize = static_cast<S32>(sizeof s_AisEdit.sCPA);
    return s_AisEdit.sCPA;
  }
  *pnSize = static_cast<S32>(sizeof s_AisEdit.sTCPA);
  return s_AisEdit.sTCPA;
}

// The next (nDir 1) or previous (nDir -1) digit position from nFrom, or -1.
S32 s_nDigitFrom(const char* pc, S32 nSize, S32 nFrom, S32 nDir) {
  const S32 nLen = s_nLength(pc, nSize);
  // Separators and the unit are stepped over. In "00.50NM" with one byte per character, going
  // right from 1 skips the point at 2 and returns 3; from 4 only N and M follow, so the result is
  // -1.
  for (S32 o = nFrom + nDir * s_nUnit(); o >= 0 && o < nLen; o += nDir * s_nUnit()) {
    if (s_u16DigitBase(s_u16At(pc, o)) != 0) return o;
  }
  return -1;
}

void s_vSaveCPA(void) {
  char ac[16];
  s_vToAscii(s_AisEdit.sCPA, sizeof s_AisEdit.sCPA, ac, sizeof ac);
  float f = 0.0f;
  // The scan ends at the unit: "00.50NM" reads as 0.5. A text without a number counts as 0.
  if (std::sscanf(ac, "%f", &f) != 1 || !std::isfinite(f)) f = 0.0f;
  s_AisEdit.fCPA = std::clamp(f, 0.0f, kMaxCPA);
  H_DATABASE_bUpdateValueFloat(FCID_SCPA, s_AisEdit.fCPA, P_NORMAL);
}

void s_vSaveTCPA(void) {
  char ac[12];
  s_vToAscii(s_AisEdit.sTCPA, sizeof s_AisEdit.sTCPA, ac, sizeof ac);
  int nHours = 0, nMinutes = 0;
  // The parts are taken by fixed position, hours at 0 and 1, the colon at 2, minutes at 3 and 4,
  // so s_vFormatTCPA must keep its two-digit fields. "01:15" becomes 1 * 60 + 15 = 75.
  char acPart[3] = {ac[0], ac[1], 0};
  if (std::sscanf(acPart, "%d", &nHours) != 1) nHours = 0;
  acPart[0] = ac[3];
  acPart[1] = ac[4];
  if (std::sscanf(acPart, "%d", &nMinutes) != 1) nMinutes = 0;
  s_AisEdit.nTCPA = static_cast<U32>(std::max(nHours, 0) * 60 + std::max(nMinutes, 0));
  H_DATABASE_bUpdateValueU32(FCID_STCP, s_AisEdit.nTCPA, P_NORMAL);
}

void s_vMove(AIS_EDIT_STATE e) {
  s_AisEdit.eState = e;
  // Both texts start with a digit, so position 0 is a valid cursor place whichever editor opens.
  s_AisEdit.nPosition = 0;
}

// Only raises the question. The page stays open with its texts and flags as they are until one of
// the two answers runs.
void s_vAsk(void) {
  T_MESSAGEBOX_vSetupConfMessageWithTitle(Save_Changes[nCurrentLanguage()], T_NAV_vAisLimitsCancel,
                                          T_NAV_vAisLimitsSave, TRUE, 0);
}

// ---- Keys ------------------------------------------------------------------------------------

void s_vExit(void) {
  AIS_EDIT& a = s_AisEdit;
  switch (a.eState) {
    case AIS_EDIT_CPA_VALUE:
    case AIS_EDIT_TCPA_VALUE:
      // Leaving the editor neither writes nor undoes anything: the changed digits and the flag
      // stay, and a further EXIT on the row asks about them.
      s_vMove(static_cast<AIS_EDIT_STATE>(a.eState - 1));
      NAV_EDIT_vClick(true);
      break;
    case AIS_EDIT_CPA:
    case AIS_EDIT_TCPA:
    case AIS_EDIT_SAVE:
      // With changes the answer callback closes the page later; without any it closes at once.
      if (a.bCPADirty || a.bTCPADirty) {
        s_vAsk();
      } else {
        T_NAV_EDIT_vResetState();
      }
      NAV_EDIT_vClick(true);
      break;
    default:
      T_NAV_EDIT_vResetState();
      break;
  }
}

// Expects one of the four main directions; the key handler has dropped all others. Up and left
// share a branch on the lower two rows.
void s_vRowKeys(CURSOR_POSITION c) {
  AIS_EDIT& a = s_AisEdit;
  switch (a.eState) {
    case AIS_EDIT_CPA:
      // Up and left have nowhere to go from the first row: the state stays, yet the good click
      // sounds.
      if (c == CURSOR_EAST) s_vMove(AIS_EDIT_CPA_VALUE);
      if (c == CURSOR_SOUTH) s_vMove(AIS_EDIT_TCPA);
      NAV_EDIT_vClick(true);
      break;
    case AIS_EDIT_TCPA:
      s_vMove(c == CURSOR_EAST ? AIS_EDIT_TCPA_VALUE : c == CURSOR_SOUTH ? AIS_EDIT_SAVE : AIS_EDIT_CPA);
      NAV_EDIT_vClick(true);
      break;
    case AIS_EDIT_SAVE:
      if (c == CURSOR_SOUTH) {
        NAV_EDIT_vClick(false);
        break;
      }
      // The question comes up even when nothing was changed; a Yes then writes nothing and just
      // closes the page.
      if (c == CURSOR_EAST) {
        s_vAsk();
      } else {
        s_vMove(AIS_EDIT_TCPA);
      }
      NAV_EDIT_vClick(true);
      break;
    default:
      break;
  }
}

}  // namespace

// ---- Value steps (argument: the value state, 2 or 4) --------------------------------------------

void T_NAV_vAisLimitsUp(S32 nState) {
  S32 nSize = 0;
  char* pc = s_pcValue(static_cast<AIS_EDIT_STATE>(nState), &nSize);
  const S32 o = s_AisEdit.nPosition;
  // Guards the access against a cursor outside the present text.
  if (o < 0 || o >= s_nLength(pc, nSize)) return;
  const U16 u = s_u16At(pc, o);
  const U16 uBase = s_u16DigitBase(u);
  if (uBase == 0) return;
  // Each digit turns on its own, 9 going to 0 without a carry: "09.50" with the cursor on the 9
  // becomes "00.50". Stepping from the digit's own base keeps a full-width digit full-width.
  s_vSetAt(pc, o, u - uBase == 9 ? uBase : static_cast<U16>(u + 1));
  (nState == AIS_EDIT_CPA_VALUE ? s_AisEdit.bCPADirty : s_AisEdit.bTCPADirty) = TRUE;
}

void T_NAV_vAisLimitsDown(S32 nState) {
  S32 nSize = 0;
  char* pc = s_pcValue(static_cast<AIS_EDIT_STATE>(nState), &nSize);
  const S32 o = s_AisEdit.nPosition;
  if (o < 0 || o >= s_nLength(pc, nSize)) return;
  const U16 u = s_u16At(pc, o);
  const U16 uBase = s_u16DigitBase(u);
  if (uBase == 0) return;
  // The reverse of the step up: 0 goes to 9 and nothing is borrowed from the digit to the left.
  s_vSetAt(pc, o, u == uBase ? static_cast<U16>(uBase + 9) : static_cast<U16>(u - 1));
  (nState == AIS_EDIT_CPA_VALUE ? s_AisEdit.bCPADirty : s_AisEdit.bTCPADirty) = TRUE;
}

void T_NAV_vAisLimitsRight(S32 nState) {
  S32 nSize = 0;
  const char* pc = s_pcValue(static_cast<AIS_EDIT_STATE>(nState), &nSize);
  const S32 nNext = s_nDigitFrom(pc, nSize, s_AisEdit.nPosition, 1);
  if (nNext >= 0) {
    s_AisEdit.nPosition = nNext;
  } else {
    // Past the last digit the editor closes and the next row is selected, the time's row after the
    // distance, Save after the time. The typed value is not written by this.
    s_vMove(nState == AIS_EDIT_CPA_VALUE ? AIS_EDIT_TCPA : AIS_EDIT_SAVE);
  }
}

void T_NAV_vAisLimitsLeft(S32 nState) {
  S32 nSize = 0;
  const char* pc = s_pcValue(static_cast<AIS_EDIT_STATE>(nState), &nSize);
  const S32 nPrev = s_nDigitFrom(pc, nSize, s_AisEdit.nPosition, -1);
  if (nPrev >= 0) {
    s_AisEdit.nPosition = nPrev;
  } else {
    // Left of the first digit the editor closes onto the row it was opened from.
    s_vMove(nState == AIS_EDIT_CPA_VALUE ? AIS_EDIT_CPA : AIS_EDIT_TCPA);
  }
}

void T_NAV_EDIT_vAisLimitsSaveCPAUsingCheckKey(void) {
  // An untouched value is not written, or a stored 0.456 would be replaced by its rounded text,
  // 0.46.
  if (s_AisEdit.bCPADirty) s_vSaveCPA();
  NAV_EDIT_vClick(true);
  s_vMove(AIS_EDIT_TCPA);
}

void T_NAV_EDIT_vAisLimitsSaveTCPAUsingCheckKey(void) {
  if (s_AisEdit.bTCPADirty) s_vSaveTCPA();
  NAV_EDIT_vClick(true);
  s_vMove(AIS_EDIT_SAVE);
}

// ---- Setup, keys, answers ---------------------------------------------------------------------------

void T_NAV_EDIT_vAisLimitsSetUp(void) {
  // Held until the page is open, so the drawing, which takes the same lock, cannot meet a
  // half-filled record. NAV_EDIT_vOpen takes no lock itself.
  L_MUTEX_LockWait(RES_NAV_EDIT);
  AIS_EDIT& a = s_AisEdit;
  a.eState = AIS_EDIT_CPA;
  a.nPosition = 0;
  a.bCPADirty = FALSE;
  a.bTCPADirty = FALSE;
  a.nLang = nCurrentLanguage();
  // A missing item leaves the last value (0 before anything was saved).
  float f = 0.0f;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchFloat(FCID_SCPA, &f, &bValid, nullptr)) a.fCPA = f;
  U32 u32 = 0;
  if (H_DATABASE_bFetchU32(FCID_STCP, &u32, &bValid, nullptr)) a.nTCPA = u32;
  // The texts must be ready before the page opens, since the editor draws and steps them and not
  // the numbers.
  s_vFormatCPA();
  s_vFormatTCPA();
  NAV_EDIT_vOpen(NAV_EDIT_AIS_CPA_LIMIT, CPA_Limits_Title);
  L_MUTEX_Unlock(RES_NAV_EDIT);
}

// Called by T_NAV_EDIT_bHandleKeys, which has refused a null pointer and holds RES_NAV_EDIT. TRUE
// also brings a redraw.
BOOLEAN T_NAV_EDIT_bEditAisCPALimitsHandleKeys(const MSG_KEY_CHANGE* pKey) {
  AIS_EDIT& a = s_AisEdit;
  const bool bValue = a.eState == AIS_EDIT_CPA_VALUE || a.eState == AIS_EDIT_TCPA_VALUE;
  if (pKey->key == KEY_BIT_EXIT) {
    s_vExit();
    return TRUE;
  }
  if (pKey->key == kKeyCheck) {
    // The first call moves on to the TCPA row, not its editor, so the second test cannot fire on
    // the same key. On a row the check key is taken without effect or click.
    if (a.eState == AIS_EDIT_CPA_VALUE) T_NAV_EDIT_vAisLimitsSaveCPAUsingCheckKey();
    if (a.eState == AIS_EDIT_TCPA_VALUE) T_NAV_EDIT_vAisLimitsSaveTCPAUsingCheckKey();
    return TRUE;
  }
  if (pKey->key != KEY_BIT_CURSOR) return FALSE;
  const CURSOR_POSITION c = pKey->cursor;
  // Other cursor directions are swallowed, so they do not go on to another user of the keys.
  if (c != CURSOR_NORTH && c != CURSOR_EAST && c != CURSOR_SOUTH && c != CURSOR_WEST) return TRUE;
  if (!bValue) {
    s_vRowKeys(c);
    return TRUE;
  }
  const S32 nState = a.eState;
  switch (c) {
    case CURSOR_NORTH:
      T_NAV_vAisLimitsUp(nState);
      break;
    case CURSOR_SOUTH:
      T_NAV_vAisLimitsDown(nState);
      break;
    case CURSOR_EAST:
      T_NAV_vAisLimitsRight(nState);
      break;
    default:
      T_NAV_vAisLimitsLeft(nState);
      break;
  }
  // Further messages of a held key, with a count above 1, step on silently.
  if (pKey->count <= 1) NAV_EDIT_vClick(true);
  return TRUE;
}

// Must not take RES_NAV_EDIT: the key handler holds that lock while it asks for the message box's,
// so the opposite order here could deadlock.
void T_NAV_vAisLimitsSave(void) {
  if (s_AisEdit.bCPADirty) s_vSaveCPA();
  if (s_AisEdit.bTCPADirty) s_vSaveTCPA();
  T_NAV_EDIT_vResetState();
  NAV_EDIT_vClick(true);
}

// Drops the texts only; the next setup fetches the values anew. A limit already written with the
// check key stays written.
void T_NAV_vAisLimitsCancel(void) {
  T_NAV_EDIT_vResetState();
  NAV_EDIT_vClick(true);
}

// ---- Drawing -------------------------------------------------------------------------------------

namespace {

const FONT_DEF* s_pBold19(void) {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
}

// The check key as the remote shows it: a rounded key of 30 x 22 with a tick.
constexpr S32 kCheckKeyW = 30, kCheckKeyH = 22;

void s_vDrawCheckKey(BITMAP* pBitmap, S32 x, S32 y) {
  RoundedFill(pBitmap, 239, x, y, kCheckKeyW, kCheckKeyH, 4);
  RoundedOutline(pBitmap, 32, x, y, kCheckKeyW, kCheckKeyH, 4);
  // Two passes one pixel apart make the tick two pixels thick.
  for (S32 i = 0; i < 2; ++i) {
    Line(pBitmap, 35, x + 8, y + 11 + i, x + 13, y + 6 + i);
    Line(pBitmap, 35, x + 13, y + 6 + i, x + 22, y + 15 + i);
  }
}

void s_vDrawEditor(BITMAP* pBitmap, S32 W, S32 X) {
  const AIS_EDIT& a = s_AisEdit;
  const bool bCPA = a.eState == AIS_EDIT_CPA_VALUE;
  U_DIALOG_vDrawDialogWithConfirm(pBitmap, NAV_EDIT_pcText(bCPA ? CPA_Label : TCPA_Label, a.nLang), U_WSTRING_acEmpty,
                                  s_pBold19(), nullptr, nullptr, JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, FALSE, FALSE,
                                  TRUE, 350);
  // Left edge of the 350-pixel dialog, centred in the area right of X: with W 800 and X 160 it is
  // 305. It has to match where the dialog helper puts its box.
  const S32 dx = (W - X - 350) / 2 + X;
  S32 nSize = 0;
  const char* pc = s_pcValue(a.eState, &nSize);
  const S32 nUnit = s_nUnit();
  const S32 n = s_nLength(pc, nSize) / nUnit;
  for (S32 i = 0; i < n; ++i) {
    // Centres n cells of 32 pixels in the dialog. Seven characters start at dx + 63 and end at dx
    // + 287, leaving 63 on both sides.
    const S32 cell = dx + 175 - 16 * n + 32 * i;
    char ac[4] = {};
    // The zeroed four bytes leave a terminator behind a character of either width.
    std::memcpy(ac, pc + i * nUnit, static_cast<size_t>(nUnit));
    const bool bCursor = i * nUnit == a.nPosition;
    if (bCursor) RoundedFill(pBitmap, 241, cell, 200, 32, 50, 4);
    Text(pBitmap, bCursor ? 32 : 35, cell + 11, 233, Bold17(), ac);
  }
  const S32 xKey = dx + (350 - kCheckKeyW) / 2;
  s_vDrawCheckKey(pBitmap, xKey, 161);
  const char* pcPress = NAV_EDIT_pcText(Press_Key, a.nLang);
  Text(pBitmap, 35, xKey - 3 - Width(Bold17(), pcPress), 169, Bold17(), pcPress);
  Text(pBitmap, 35, xKey + kCheckKeyW + 3, 169, Bold17(), NAV_EDIT_pcText(To_Save, a.nLang));
}

}  // namespace

// Runs under RES_NAV_EDIT, taken by T_NAV_EDIT_vRender, and only reads the record.
void T_NAV_vAisLimitsRender(BITMAP* pBitmap) {
  const AIS_EDIT& a = s_AisEdit;
  const S32 W = pBitmap->pixels_wide;
  const S32 X = static_cast<S32>(T_INFO_u32XOrigin());
  const S32 x0 = (W - X - 410) / 2 + X;
  Outline(pBitmap, 32, x0, 239, 410, 40);
  Fill(pBitmap, 239, x0 + 1, 240, 408, 38);
  Line(pBitmap, 236, x0 + 1, 240, x0 + 1, 277);
  Line(pBitmap, 236, x0 + 1, 277, x0 + 408, 277);
  Line(pBitmap, 239, x0 + 408, 276, x0 + 408, 240);
  Line(pBitmap, 239, x0 + 408, 240, x0 + 2, 240);
  const char* pcTitle = NAV_EDIT_pcText(NAV_EDIT_pTitle(), a.nLang);
  Text(pBitmap, 35, x0 + (410 - Width(Bold17(), pcTitle)) / 2, 251, Bold17(), pcTitle);

  // The body's top edge, 75 + 164 = 239, meets the title box. Its three rows are 54 high with
  // their lower edges at 185, 131 and 77, the values used for the selection below.
  Outline(pBitmap, 32, x0, 75, 410, 164);
  Fill(pBitmap, 238, x0 + 1, 76, 408, 163);
  Text(pBitmap, 35, x0 + 11, 217, Regular17(), NAV_EDIT_pcText(CPA_Label, a.nLang));
  Text(pBitmap, 35, x0 + 11, 163, Regular17(), NAV_EDIT_pcText(TCPA_Label, a.nLang));
  Text(pBitmap, 35, x0 + 11, 109, Regular17(), NAV_EDIT_pcText(Save, a.nLang));
  Line(pBitmap, 236, x0 + 11, 185, x0 + 399, 185);
  Line(pBitmap, 236, x0 + 11, 131, x0 + 399, 131);

  // Stays -1 while an editor is open, so no row is framed then.
  S32 yRow = -1;
  if (a.eState == AIS_EDIT_CPA) yRow = 185;
  if (a.eState == AIS_EDIT_TCPA) yRow = 131;
  if (a.eState == AIS_EDIT_SAVE) yRow = 77;
  if (yRow >= 0) {
    const POINT pt{x0 + 1, yRow};
    T_NAV_EDIT_vDrawBoldBox(pBitmap, Color(241), &pt, 408, 54, 3);
    Icon(pBitmap, &CV_Tarno_Action_Arrow, x0 + 376, yRow + 1);
  } else if (a.eState == AIS_EDIT_CPA_VALUE || a.eState == AIS_EDIT_TCPA_VALUE) {
    // Drawn last because the editor window lies over the page.
    s_vDrawEditor(pBitmap, W, X);
  }
}
