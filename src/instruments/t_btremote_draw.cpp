// Bluetooth remote task, its drawings: the full-screen data bar (layer 271) with four large
// readouts and the remote's battery gauge, the confirmation box and the pairing-complete box
// (layer 272), and the pairing instructions (layer 272). Draw callbacks run on the view
// task's thread; the box record and its labels are read under RES_BT_REMOTE.
#include <cstring>

#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_icons.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "instruments/t_btremote_internal.h"
#include "lang_messages.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "ui/t_info.h"
#include "ui/t_info_format.h"
#include "ui/t_menunav.h"
#include "util/u_wstring.h"

namespace {

constexpr S32 kBoxHeight = 135;
constexpr S32 kBoxMessageHeight = 80;
// Added to the wider of title and statement, which leaves 33 pixels on each side of that text.
constexpr S32 kBoxMargin = 66;
// Room for 40 characters, or 40 wide ones (the unit text is written up to its 42nd byte).
constexpr size_t kDataText = 84;

// Runs parallel to fcidTitle, so both arrays must be reordered together. Entries 0 to 3 form page
// 1 and entries 4 to 7 the other page; the position within a page fixes the slot.
const FOURCHARID fcidSelection[8] = {FCID_BDEP, FCID_BSPD, FCID_BHDG, FCID_BVLT,
                                     FCID_BXTE, FCID_BSPD, FCID_BHDG, FCID_BBRG};
const MENU_TEXT fcidTitle[8] = {Depth, Speed, Course, Voltage, XTE, Speed, Course, Bearing};

struct SlotGeometry {
  POINT label, value, unit;
};
// Slots run clockwise from the upper left, with y growing upwards. A label point is where its text
// starts, while value and unit points are right ends, as s_nPutRight expects. Slot 1 ends its unit
// at 737 instead of 787 to keep clear of the battery gauge, which begins at x 747.
constexpr SlotGeometry s_aSlots[4] = {
    {{13, 430}, {388, 252}, {388, 430}},
    {{412, 430}, {787, 252}, {737, 430}},
    {{412, 191}, {787, 13}, {787, 191}},
    {{13, 191}, {388, 13}, {388, 191}},
};

// Indexed by the selector position that T_MENU_u32GetSelection returns, so the order must follow
// that menu's. s_vStatement repeats the length 19 as its bound.
const MENU_TEXT SonarColors[19] = {Palette_1,  Palette_2,  Palette_3,  Palette_4,  Palette_5,  Palette_6,  Palette_7,
                                   Palette_8,  Palette_9,  Palette_10, Palette_11, Palette_12, Palette_13, Palette_14,
                                   Palette_15, Palette_16, Palette_17, Palette_18, Palette_19};
const MENU_TEXT SIColors[12] = {Palette_1, Palette_2, Palette_3, Palette_4,  Palette_5,  Palette_6,
                                Palette_7, Palette_8, Palette_9, Palette_10, Palette_11, Palette_12};

bool s_bWide() { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }
const FONT_DEF* s_pFont(const FONT_DEF* pNarrow, const FONT_DEF* pWide) { return s_bWide() ? pWide : pNarrow; }
// The language is looked up on each call, so a change of language shows at the next draw.
const char* s_pcText(MENU_TEXT p) { return p[nCurrentLanguage()]; }

// A colour of the colour table; indices outside it give black.
COLOR s_color(U32 u32Index) { return u32Index < 256 ? gCOLOR_pcolColorTable[u32Index] : 0; }

void s_vFill(BITMAP* pBitmap, U32 u32Color, S32 x, S32 y, U32 w, U32 h) {
  const POINT pt = {x, y};
  G_BOX_vDrawFilled(pBitmap, s_color(u32Color), &pt, w, h);
}
void s_vFillRgb(BITMAP* pBitmap, COLOR color, S32 x, S32 y, U32 w, U32 h) {
  const POINT pt = {x, y};
  G_BOX_vDrawFilled(pBitmap, color, &pt, w, h);
}

// Draws a text so that it ends at x; returns where it starts.
S32 s_nPutRight(BITMAP* pBitmap, U32 u32Color, S32 xEnd, S32 y, const FONT_DEF* pFont, const char* pcText) {
  // The width must come from the same font that draws the text, or the right edge would not land
  // on xEnd.
  const S32 x = xEnd - static_cast<S32>(G_STRING_u32GetWidth(pFont, pcText));
  POINT pt = {x, y};
  G_STRING_vPut(pBitmap, s_color(u32Color), &pt, pFont, pcText);
  return x;
}

void s_vFrame(BITMAP* pBitmap) {
  s_vFill(pBitmap, 236, 1, 1, 2, 478);
  s_vFill(pBitmap, 236, 1, 477, 798, 2);
  s_vFill(pBitmap, 239, 2, 1, 797, 1);
  s_vFill(pBitmap, 239, 3, 2, 796, 1);
  s_vFill(pBitmap, 236, 797, 477, 1, 474);
  s_vFill(pBitmap, 236, 798, 477, 1, 475);
  s_vFill(pBitmap, 239, 797, 1, 1, 476);
  s_vFill(pBitmap, 239, 798, 1, 1, 477);
  const POINT origin = {0, 0};
  G_BOX_vDraw(pBitmap, s_color(32), &origin, 800, 480);
  // The dividers are centred on the 800 by 480 area: columns 398 to 401 and rows 238 to 241.
  s_vFill(pBitmap, 236, 398, 13, 4, 225);
  s_vFill(pBitmap, 236, 398, 252, 4, 225);
  s_vFill(pBitmap, 236, 13, 238, 774, 4);
}

void s_vSlot(BITMAP* pBitmap, U32 u32Slot, U32 u32Entry, bool bFlashOn) {
  const FOURCHARID box = fcidSelection[u32Entry];
  DB_DATA_TYPE value{};
  DB_ATTRIBUTES attributes{};
  // An item that cannot be fetched leaves this slot empty; the caller goes on with the next one.
  if (!H_DATABASE_bFetch(box, &value, nullptr, &attributes)) return;
  const SlotGeometry& g = s_aSlots[u32Slot];
  const U32 nLang = nCurrentLanguage();
  // The item's type decides how the slot is filled: an id refers to a second item whose value and
  // unit are formatted as text, a pointer is a function that does its own drawing.
  if (attributes.DataType == D_FCID) {
    if (value.u32Val == 0) return;
    char acValue[kDataText] = {}, acUnit[kDataText] = {};
    BOOLEAN bValid = FALSE;
    T_INFO_vGetData(value.u32Val, &bValid, acValue, acUnit,
                    s_pFont(myriad_pro_bold_size17_font_def_ptr, arialuni_size17_font_def_ptr),
                    s_pFont(myriad_pro_bold_size17_font_def_ptr, arialuni_size17_font_def_ptr), nLang);
    // A wide text needs a two-byte terminator, so bytes 82 and 83 are both cleared; a single zero
    // byte might not end it.
    acValue[kDataText - 2] = acValue[kDataText - 1] = '\0';
    acUnit[kDataText - 2] = acUnit[kDataText - 1] = '\0';
    // An invalid reading is drawn only on passes with bFlashOn set, so the whole slot blinks,
    // label included.
    if (U_WSTRING_u32w_strlen(acValue, FALSE) == 0 || (!bValid && !bFlashOn)) return;
    const FONT_DEF* pText = s_pFont(myriad_pro_bold_size38_font_def_ptr, arialuni_size38_font_def_ptr);
    POINT label = g.label;
    G_STRING_vPut(pBitmap, s_color(35), &label, pText, s_pcText(fcidTitle[u32Entry]));
    s_nPutRight(pBitmap, 35, g.value.x, g.value.y,
                s_pFont(myriad_pro_bold_size100_font_def_ptr, arialuni_size100_font_def_ptr), acValue);
    const S32 xUnit = s_nPutRight(pBitmap, 35, g.unit.x, g.unit.y, pText, acUnit);
    // The separator follows the start of the unit. In slot 0 a unit 60 pixels wide starts at 388 -
    // 60 = 328, which puts the bar at x 314, from y 410 to 476.
    s_vFill(pBitmap, 236, xUnit - 14, g.unit.y - 20, 4, 67);
  } else if (attributes.DataType == D_POINTER && value.vpPointer != nullptr) {
    POINT anchor = {13, 252};
    // The cast checks nothing: the item must hold the address of a function of exactly this type.
    reinterpret_cast<INFO_BOX_RENDERING_FUNCTION>(value.vpPointer)(pBitmap, &anchor, static_cast<VIB_DIRECTION>(0),
                                                                   nLang);
  }
}

void s_vBattery(BITMAP* pBitmap, U32 u32Battery) {
  // Rounds up to tenths, so 1 % still gives level 1, 20 % gives 2, 21 % gives 3 and 100 % gives
  // 10.
  const U32 u32Level = (u32Battery + 9) / 10;
  s_vFill(pBitmap, 236, 747, 410, 3, 70);
  s_vFill(pBitmap, 236, 747, 410, 53, 3);
  s_vFill(pBitmap, 236, 747, 477, 53, 3);
  s_vFill(pBitmap, 238, 750, 413, 1, 64);
  s_vFill(pBitmap, 243, 751, 413, 43, 1);
  s_vFill(pBitmap, 32, 747, 479, 53, 1);
  s_vFill(pBitmap, 243, 793, 413, 1, 64);
  s_vFill(pBitmap, 236, 794, 410, 3, 67);
  s_vFill(pBitmap, 239, 797, 410, 1, 67);
  s_vFill(pBitmap, 239, 798, 410, 1, 68);
  s_vFill(pBitmap, 32, 799, 410, 1, 70);
  s_vFill(pBitmap, 239, 751, 414, 42, 63);
  if (u32Level != 0) {
    // A charge above 100 % would draw beyond the gauge: the columns stop at its top.
    const U32 u32Height = 6 * (u32Level > 10 ? 10 : u32Level) - 1;
    // Levels 1 and 2, a charge of up to 20 %, switch all three columns to the low-charge colours.
    // The height runs from 5 pixels at level 1 to 59 at level 10.
    const bool bLow = u32Level <= 2;
    s_vFillRgb(pBitmap, bLow ? 0xFC10 : 0x9ED4, 752, 416, 3, u32Height);
    s_vFillRgb(pBitmap, bLow ? 0xF800 : 0x3DA9, 755, 416, 34, u32Height);
    s_vFillRgb(pBitmap, bLow ? 0x7800 : 0x1AC4, 789, 416, 3, u32Height);
  }
  // Drawn last so that the symbol lies over the charge columns.
  const POINT icon = {755, 421};
  G_ICON_vPut(pBitmap, &Remote_Battery_Symbol, &icon);
}

// Copies a text (8-bit or wide) into the statement, cut to fit with its terminator.
void s_vCopyStatement(CONF_MSG_BOX* pBox, const char* pcText) {
  // With the 48-byte statement this is 46; the two bytes left over hold a terminator that also
  // ends a wide text.
  constexpr U32 kRoom = sizeof pBox->cStatement - 2;
  U_WSTRING_vw_strncpy(pBox->cStatement, pcText, kRoom, FALSE);
  pBox->cStatement[kRoom] = pBox->cStatement[kRoom + 1] = '\0';
}

// The statement of the box: the shown menu's value text, or the palette name of an icon
// selector's index. The menu task writes at most 40 characters; the copy is bounded anyway.
void s_vStatement(CONF_MSG_BOX* pBox) {
  char acSelection[256] = {};
  // The result is either a selector index or 0xFFFFFFFF, in which case acSelection carries the
  // value as text. The early returns below keep the statement of the previous draw, which is empty
  // for a new box.
  const U32 u32Index = T_MENU_u32GetSelection(pBox->pTitle, acSelection);
  if (u32Index == 0xFFFFFFFFu) {
    if (U_WSTRING_u32w_strlen(acSelection, FALSE) == 0) return;  // that menu is not the shown one
    s_vCopyStatement(pBox, acSelection);
  } else {
    const MENU_TEXT* pNames = nullptr;
    U32 u32Count = 0;
    // Titles are compared by address, so this works only while the action tables use these same
    // label arrays.
    if (pBox->pTitle == Sonar_Colors) {
      pNames = SonarColors;
      u32Count = 19;
    } else if (pBox->pTitle == Imaging_Colors) {
      pNames = SIColors;
      u32Count = 12;
    }
    if (pNames == nullptr || u32Index >= u32Count) return;
    s_vCopyStatement(pBox, s_pcText(pNames[u32Index]));
  }
}

}  // namespace

void T_BTREMOTE_vDrawRemoteInfoLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  BTREMOTE_STATE& s = g_sBtRemote;
  G_BMP_vSet(pBitmap, s_color(238));
  // Toggled once per draw, so the blink rate follows the redraw rate of this layer.
  const bool bFlashOn = !s.bDataFlashOn;
  s.bDataFlashOn = bFlashOn;
  s_vFrame(pBitmap);
  // Any page number other than 1 shows entries 4 to 7.
  const U32 u32First = s.u32DataBarPage == 1 ? 0 : 4;
  for (U32 slot = 0; slot < 4; ++slot) s_vSlot(pBitmap, slot, u32First + slot, bFlashOn);
  // Read once, so the test and the gauge use the same charge even if the remote task stores a new
  // one in between.
  const U32 u32Battery = s.u32BatteryStatus;
  if (u32Battery != 0) s_vBattery(pBitmap, u32Battery);
}

void T_BTREMOTE_vRenderMessageBox(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  BTREMOTE_STATE& s = g_sBtRemote;
  // The pairing-complete box takes precedence and needs no lock, as it uses no CONF_MSG_BOX.
  if (s.bSyncComplete) {
    U_DIALOG_vDrawDialog(pBitmap, s_pcText(Remote_Syncing_Complete),
                         s_pFont(myriad_pro_bold_size17_font_def_ptr, arialuni_size17_font_def_ptr), nullptr, nullptr,
                         JUSTIFICATION_CENTER, JUSTIFICATION_CENTER);
    return;
  }
  // T_BTREMOTE_vClearVisualConfirmation frees the box under this same mutex, so the box stays
  // valid until the unlock below.
  L_MUTEX_LockWait(RES_BT_REMOTE);
  CONF_MSG_BOX* pBox = s.pMessageBox.load();
  if (pBox != nullptr && pBox->pTitle != nullptr) {
    const S32 xOrigin = static_cast<S32>(T_INFO_u32XOrigin());
    // Refreshed on each draw so that the box follows the hidden menu as it is stepped. It must
    // precede the width measurement, which depends on the new text.
    s_vStatement(pBox);
    const FONT_DEF* pStatementFont = s_pFont(myriad_pro_bold_size44_font_def_ptr, arialuni_size44_font_def_ptr);
    const FONT_DEF* pTitleFont = s_pFont(myriad_pro_bold_size19_font_def_ptr, arialuni_size19_font_def_ptr);
    const char* pcTitle = s_pcText(pBox->pTitle);
    const S32 nStatement = static_cast<S32>(G_STRING_u32GetWidth(pStatementFont, pBox->cStatement));
    const S32 nTitle = static_cast<S32>(G_STRING_u32GetWidth(pTitleFont, pcTitle));
    const S32 nWidth = (nStatement > nTitle ? nStatement : nTitle) + kBoxMargin;
    // Centres the box in the area right of xOrigin. With 800 pixels, an origin of 0 and a box 266
    // wide, x is (800 - 266) / 2 = 267.
    const POINT anchor = {xOrigin + (pBitmap->pixels_wide - xOrigin - nWidth) / 2,
                          (pBitmap->pixels_high - kBoxHeight) / 2};
    U_DIALOG_vDrawBorderAndTitle(pBitmap, &anchor, pcTitle, JUSTIFICATION_CENTER, nWidth, kBoxHeight,
                                 kBoxMessageHeight, FALSE);
    POINT text = {anchor.x + (nWidth - nStatement) / 2, anchor.y + 28};
    G_STRING_vPut(pBitmap, s_color(35), &text, pStatementFont, pBox->cStatement);
  }
  L_MUTEX_Unlock(RES_BT_REMOTE);
}

void T_BTREMOTE_vRenderSyncMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  U_DIALOG_vDrawTwoInstructionDialogWithIconAndConfirm(
      pBitmap, s_pcText(Sync_New_Remote), &Remote_Sync_Graphic, s_pcText(Sync_Instruction_1),
      s_pcText(Sync_Instruction_2), s_pFont(myriad_pro_size17_font_def_ptr, arialuni_size17_font_def_ptr), nullptr,
      s_pcText(Cancel), JUSTIFICATION_LEFT, JUSTIFICATION_SCREEN_CENTER, FALSE, TRUE, 620, 400);
}
