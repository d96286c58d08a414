// The power-key menu (sonar on/off, light, night mode, standby) that a short POWER press opens
// over every view once the quick set-up is done (or in the shop demo). Its keys arrive on the
// display task's thread, which hands them over through its hook table; its draw callback runs
// on the view task's thread and reads the menu state words the display task writes.
#include "ui/t_powermenu.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "drivers/h_backlight.h"
#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "screen/t_display.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "tasklayer/l_sema.h"
#include "ui/t_info.h"
#include "ui/t_menudraw.h"
#include "ui/u_dialog.h"
#include "ui/u_menu_control.h"
#include "ui/u_menucontrol.h"
#include "util/u_wstring.h"

namespace {
constexpr U32 kMaxVisibleRows = 6;
constexpr S32 kRowHeight = 54;
constexpr S32 kScreenWidth = 800;
constexpr S32 kScreenHeight = 480;
// Marks that no palette has been seen yet: the next drawing then records the current palette and
// leaves the light alone.
constexpr U32 kNoPalette = 100;

constexpr U32 s_aOnOffValues[2] = {0, 1};
// Palette numbers in the order of the Off and On choices: index 0 (Off) is palette 1, index 1 (On)
// is palette 3. The choice texts below must keep this order.
constexpr U32 s_aBackgroundColorValues[2] = {1, 3};
}  // namespace

// Menu state: written by the display task, read by the draw callback without a lock.
static std::atomic<BOOLEAN> s_bContrastMenuDisplayed = FALSE;
static U32 s_aMenuItemList[PwrMnu_Last_Item] = {0, 1, 2, 3};
static const U32 s_u32MenuItemCount = PwrMnu_Last_Item;
static std::atomic<U32> s_u32ActiveMenuIndex = 0;
static std::atomic<U32> s_u32TopMenuIndex = 0;
// Last row inside the visible window. Each drawing recomputes it on the view task, and s_vRowDown
// reads it to decide whether the window must slide.
static std::atomic<U32> s_u32BottomMenuIndex = PwrMnu_Last_Item - 1;
static POWER_KEY_MENU_ITEMS s_eActiveMenuItem = PwrMnu_Sonar_Control;
// Set when the light is stepped by key or moved with a palette change, so both threads write it.
// While it is FALSE, closing by POWER or EXIT puts the saved light back.
static std::atomic<BOOLEAN> s_bBacklightChanged = FALSE;
// Latched by a KEY_DOWN and cleared by KEY_UP, so that a second KEY_DOWN within one press does
// nothing.
static BOOLEAN s_bSinglePressActionStarted = FALSE;
static BOOLEAN s_bContinuousPressStarted = FALSE;
static U32 s_u32LastCursorKey = 10;
// Opening the menu does not reset it, so a palette changed elsewhere while the menu was closed is
// still noticed, and the light moved, at the first drawing after the next opening.
static U32 u32PaletteSaved = kNoPalette;  // the palette last seen by the menu's drawing

BOOLEAN T_DISPLAY_bMenuShown(void) { return s_bContrastMenuDisplayed; }
U32 T_DISPLAY_u32ActiveRow(void) { return s_u32ActiveMenuIndex; }

static BOOLEAN s_bFetchFlag(FOURCHARID id) {
  // A failed fetch counts as FALSE, so for FCID_SQCD it keeps the menu shut outside the shop demo.
  BOOLEAN b = FALSE;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchBoolean(id, &b, &bValid, nullptr) && b;
}

static void s_vCloseMenu() {
  // Gives back the keys and the layer that s_vOpenMenu took. The light is not touched here:
  // s_vMenuKey restores it afterwards, while the close hook leaves it as it is.
  T_DISPLAY_vReleaseKeys();
  U_VIEW_bUnRegisterLayer(CONTRAST_LAYER);
  s_bContrastMenuDisplayed = FALSE;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

static void s_vCloseIfShown() {
  if (s_bContrastMenuDisplayed) s_vCloseMenu();
}

static void s_vOpenMenu() {
  T_DISPLAY_vCaptureKeys();
  U_VIEW_bRegisterLayer(T_DISPLAY_vDrawLayer, CONTRAST_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
  s_u32ActiveMenuIndex = 0;
  s_u32TopMenuIndex = 0;
  // Set last, after the rows are back at the start: the layer is already registered, and a drawing
  // that comes before this line returns at once instead of showing the old row.
  s_bContrastMenuDisplayed = TRUE;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// A POWER press with the menu closed (its click is sounded): the light is saved to come back
// to when the menu closes unchanged.
static void s_vPowerPress() {
  // The save comes before the test, so it happens even when the menu does not open.
  H_BACKLIGHT_vSave();
  if (T_DISPLAY_bShopDemo() || s_bFetchFlag(FCID_SQCD)) s_vOpenMenu();
  s_bBacklightChanged = FALSE;
}

// ---- Keys (display task's thread).

static BOOLEAN s_bStepChoice(FOURCHARID id, const U32 (&values)[2], S32 step) {
  const U32 u32Value = H_DATABASE_u32FetchOr(id, values[0]);
  // A value that is neither of the two counts as index 0. With {1, 3} and palette 1, a right step
  // writes 3; a further right step gives index 2 and is refused without a write.
  const S32 index = u32Value == values[1] ? 1 : 0;
  const S32 next = index + step;
  if (next < 0 || next > 1) return FALSE;
  H_DATABASE_bUpdateValueU32(id, values[next], P_NORMAL);
  return TRUE;
}

static void s_vRowUp() {
  if (s_u32ActiveMenuIndex == 0) {
    s_u32ActiveMenuIndex = s_u32MenuItemCount - 1;
    // The last row must be visible after the wrap. With four rows the window stays at 0; eight
    // rows would give 8 - 6 = 2, showing rows 2 to 7.
    s_u32TopMenuIndex = s_u32MenuItemCount < 7 ? 0 : s_u32MenuItemCount - kMaxVisibleRows;
    return;
  }
  --s_u32ActiveMenuIndex;
  // Moving above the window pulls its top along. The load() is needed because one atomic cannot be
  // assigned directly from another.
  if (s_u32ActiveMenuIndex < s_u32TopMenuIndex) s_u32TopMenuIndex = s_u32ActiveMenuIndex.load();
}

static void s_vRowDown() {
  // Tested before the window's bottom, because the last row is also the bottom row whenever the
  // end of the list is in view; there the step must wrap, not scroll.
  if (s_u32ActiveMenuIndex == s_u32MenuItemCount - 1) {
    s_u32ActiveMenuIndex = 0;
    s_u32TopMenuIndex = 0;
  } else if (s_u32ActiveMenuIndex == s_u32BottomMenuIndex) {
    // Top and highlight advance together, so the highlight stays on the bottom line. The bottom
    // index itself catches up only at the next drawing.
    ++s_u32TopMenuIndex;
    ++s_u32ActiveMenuIndex;
  } else {
    ++s_u32ActiveMenuIndex;
  }
}

// A right (+1) or left (-1) step on the highlighted item; FALSE when refused.
static BOOLEAN s_bSideStep(S32 step) {
  switch (s_aMenuItemList[s_u32ActiveMenuIndex]) {
    case PwrMnu_Sonar_Control: return s_bStepChoice(FCID_SSEN, s_aOnOffValues, step);
    case PwrMnu_Backlight_Adj:
      // A refused change leaves the flag alone, so pressing against the end of the range does not
      // stop the saved light from being restored.
      if (!H_BACKLIGHT_bChange(step)) return FALSE;
      s_bBacklightChanged = TRUE;
      return TRUE;
    case PwrMnu_Contrast_Adj: return s_bStepChoice(FCID_SPAL, s_aBackgroundColorValues, step);
    case PwrMnu_Standby:
      // Standby is an action, not a value: only the right key starts it, and left is refused.
      if (step < 0) return FALSE;
      T_DISPLAY_vStandbyMode(TRUE);
      return TRUE;
    default: return FALSE;
  }
}

static void s_vMenuCursor(const MSG_KEY_CHANGE* pKey) {
  if (pKey->state == KEY_UP) {
    s_bSinglePressActionStarted = FALSE;
    if (s_bContinuousPressStarted) {
      s_bContinuousPressStarted = FALSE;
      s_u32LastCursorKey = 10;
    }
    return;
  }
  // Only KEY_DOWN is held back by the latch. A state other than KEY_DOWN and KEY_UP passes through
  // and steps again.
  if (pKey->state == KEY_DOWN && (s_bSinglePressActionStarted || s_bContinuousPressStarted)) return;
  BOOLEAN bDone = TRUE;
  switch (pKey->cursor) {
    case CURSOR_NORTH: s_vRowUp(); break;
    case CURSOR_SOUTH: s_vRowDown(); break;
    case CURSOR_EAST: bDone = s_bSideStep(+1); break;
    case CURSOR_WEST: bDone = s_bSideStep(-1); break;
    default: bDone = FALSE; break;
  }
  // Latched even when the step was refused, so the press is used up until KEY_UP.
  if (pKey->state == KEY_DOWN) s_bSinglePressActionStarted = TRUE;
  s_u32LastCursorKey = static_cast<U32>(pKey->cursor);
  T_DISPLAY_vKeyClick(pKey->state, bDone);
  if (bDone) L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

static void s_vMenuKey(const MSG_KEY_CHANGE* pKey) {
  if (pKey->key == KEY_BIT_POWER || pKey->key == KEY_BIT_EXIT) {
    T_DISPLAY_vKeyClick(pKey->state, TRUE);
    // Leaving takes two stages: from a lower row the first POWER or EXIT only returns to the first
    // row, and the next one closes the menu.
    if (s_u32ActiveMenuIndex != 0) {
      s_u32ActiveMenuIndex = 0;
      s_u32TopMenuIndex = 0;
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
    } else {
      s_vCloseMenu();
      // Returns to the light saved by s_vPowerPress, unless it was changed while the menu was
      // open.
      if (!s_bBacklightChanged) H_BACKLIGHT_vRestore();
    }
  } else if (pKey->key == KEY_BIT_CURSOR) {
    s_vMenuCursor(pKey);
  } else {
    T_DISPLAY_vKeyClick(pKey->state, FALSE);
  }
}

// ---- Drawing the menu (view task's thread).

static const FONT_DEF* s_pFont() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}
static const FONT_DEF* s_pBoldFont() {
  // The wide languages use the same font for bold and regular text.
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}
static const char* s_pcText(const char* const* message) { return message[nCurrentLanguage()]; }

// An ASCII text in the language's form (UTF-16BE in the wide languages) into buf.
static const char* s_pcLocalText(const char* pAscii, char (&buf)[40]) {
  // Here the result is pAscii itself and buf stays unwritten, so callers must use the returned
  // pointer, not buf.
  if (!U_WSTRING_bIsUnicodeLanguage()) return pAscii;
  size_t n = 0;
  // The bound keeps room for one more character and the two-byte terminator; text beyond 18
  // characters is cut. "10" becomes the bytes 00 31 00 30 00 00.
  for (const char* p = pAscii; *p != '\0' && n + 4 < sizeof buf; ++p) {
    buf[n++] = 0;
    buf[n++] = *p;
  }
  buf[n++] = 0;
  buf[n] = 0;
  return buf;
}

static const char* s_pcLightLabel() {
  DB_ATTRIBUTES attr{};
  BOOLEAN bValid = FALSE;
  // The label comes from the item's own database attributes, with the Light text as fallback when
  // the fetch fails or has no text.
  if (H_DATABASE_bFetch(FCID_SBAK, nullptr, &bValid, &attr) && attr.ppcText != nullptr) return s_pcText(attr.ppcText);
  return s_pcText(Light);
}

static U32 s_u32Width(const char* pText) { return G_STRING_u32GetWidth(s_pFont(), pText); }

// The Night Mode value: a palette changed since the menu last looked moves the backlight
// (down 10, then up 10 for palette 1 or 6 for the others).
static U32 s_u32NightModeValue() {
  const U32 u32Palette = H_DATABASE_u32FetchOr(FCID_SPAL, 1);
  if (u32PaletteSaved == kNoPalette) u32PaletteSaved = u32Palette;
  if (u32Palette != u32PaletteSaved) {
    H_BACKLIGHT_bChange(-10);
    H_BACKLIGHT_bChange(u32Palette == 1 ? 10 : 6);
    // Counts as a change of light, so closing the menu keeps the new level instead of restoring
    // the saved one.
    s_bBacklightChanged = TRUE;
    u32PaletteSaved = u32Palette;
  }
  return u32Palette;
}

// The value text of a row (none for Standby). A palette other than 1 or 3 shows as "Off".
static const char* s_pcValueText(U32 item, char (&buf)[40], U32 u32Sonar, U32 u32Light, U32 u32Palette) {
  switch (item) {
    case PwrMnu_Sonar_Control: return s_pcText(u32Sonar != 0 ? On : Off);
    case PwrMnu_Backlight_Adj: {
      const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
      // Level 0 reads "Dim" in the 8-bit languages. The wide ones count from 1 instead, so the
      // same level shows as " 1" and level 10 as "11".
      if (!bWide && u32Light == 0) return s_pcText(Dim);
      char ac[8];
      std::snprintf(ac, sizeof ac, "%2d", static_cast<int>(bWide ? u32Light + 1 : u32Light));
      if (!bWide) {
        std::snprintf(buf, sizeof buf, "%s", ac);
        return buf;
      }
      return s_pcLocalText(ac, buf);
    }
    case PwrMnu_Contrast_Adj: return s_pcText(u32Palette == 3 ? On : Off);
    default: return nullptr;
  }
}

// The selector records of the Sonar and Night Mode rows, filled by each drawing.
static constexpr MENU_TEXT s_paOnOffChoices[2] = {Off, On};
static constexpr MENU_TEXT s_paBackgroundColorChoices[2] = {Off, On};
static M_SELECTION_BOX_PARAMETERS s_sSonarOnOffParams{};
static M_SELECTION_BOX_PARAMETERS s_sBoxParameters{};

// Falls back to index 0 just as s_bStepChoice does, so the choice shown is the one the next key
// step starts from.
static U8 s_u8IndexOf(const U32 (&values)[2], U32 u32Value) { return u32Value == values[1] ? 1 : 0; }

// The Light row's bar: range 0..10 (labels "Dim" and "10") in the 8-bit languages, 1..11
// (" 1" and "11") in the wide ones; the fill is the shown value's place in that range.
static void s_vDrawLightBar(BITMAP* pBitmap, S32 x, S32 y, U32 u32Light) {
  M_PROGRESS_BAR_PARAMETERS bar{};
  bar.FourCharId = FCID_SBAK;
  const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
  bar.minValue.u32Val = bWide ? 1 : 0;
  bar.maxValue.u32Val = bWide ? 11 : 10;
  bar.stepValue.u32Val = 1;
  char buf[40];
  std::snprintf(bar.minString, sizeof bar.minString, "%s", bWide ? "" : " 0");
  // Copied by length because UTF-16BE digits contain zero bytes, at which a string copy would
  // stop. Six bytes are two characters and their terminator; the 8-bit "10" below needs three.
  if (bWide) std::memcpy(bar.minString, s_pcLocalText(" 1", buf), 6);
  std::memcpy(bar.maxString, s_pcLocalText(bWide ? "11" : "10", buf), bWide ? 6 : 3);
  if (!bWide) bar.pCtrlTextLeft = Dim;
  DB_DATA_TYPE value{};
  value.u32Val = bWide ? u32Light + 1 : u32Light;
  U_MENU_vDrawControlProgressBar(pBitmap, x, y, value, &bar, DF_UNSIGNED32, 132);
}

void T_DISPLAY_vDrawLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  if (!s_bContrastMenuDisplayed) return;
  COLOR* const c = gCOLOR_pcolColorTable;
  // Values (the draw may correct SSEN and follow a palette change).
  U32 u32Sonar = H_DATABASE_u32FetchOr(FCID_SSEN, 0);
  // Any SSEN value above 1 is shown as On and written back as 1.
  if (u32Sonar > 1) {
    u32Sonar = 1;
    H_DATABASE_bUpdateValueU32(FCID_SSEN, 1, P_NORMAL);
  }
  const U32 u32Light = std::min<U32>(H_DATABASE_u32FetchOr(FCID_SBAK, DISPLAY_BACKLIGHT_DEFAULT), DISPLAY_BACKLIGHT_MAX);
  const U32 u32Palette = s_u32NightModeValue();
  s_sSonarOnOffParams = {FCID_SSEN, s_paOnOffChoices, nullptr, s_aOnOffValues, s_u8IndexOf(s_aOnOffValues, u32Sonar), 2};
  s_sBoxParameters = {FCID_SPAL, s_paBackgroundColorChoices, nullptr, s_aBackgroundColorValues,
                      s_u8IndexOf(s_aBackgroundColorValues, u32Palette), 2};
  T_MENU_vDrawMaskBackground(pBitmap);

  // Rows.
  const U32 u32Active = s_u32ActiveMenuIndex;
  s_eActiveMenuItem = static_cast<POWER_KEY_MENU_ITEMS>(s_aMenuItemList[u32Active]);
  for (U32 i = 0; i < PwrMnu_Last_Item; ++i) s_aMenuItemList[i] = i;
  const U32 u32Top = s_u32TopMenuIndex;
  // With four rows and top 0 this gives min(4, 6) = 4 visible rows and bottom index 3, so the
  // scroll tab is not drawn and adds no height.
  const U32 v = std::min<U32>(s_u32MenuItemCount - u32Top, kMaxVisibleRows);
  s_u32BottomMenuIndex = u32Top + v - 1;
  const BOOLEAN bTab = s_u32BottomMenuIndex < s_u32MenuItemCount - 1 || u32Top != 0;
  const S32 tab = bTab ? 24 : 0;

  // Widths.
  char buf[40];
  U32 wv = s_u32Width(s_pcLocalText("10", buf));
  wv = std::max({wv, s_u32Width(s_pcText(Off)) + 4, s_u32Width(s_pcText(On)) + 4});
  const U32 wt = std::max(s_u32Width(s_pcLightLabel()), s_u32Width(s_pcText(Background))) + 14;
  const S32 w = static_cast<S32>(std::max({266u, wt, wv + 12, wv + std::max(wt, s_u32Width(s_pcText(Standby)))}));

  // Frame, hanging from the top edge of the screen.
  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin()) / 2 + (kScreenWidth - 16 - w) / 2;
  const S32 rows = kRowHeight * static_cast<S32>(v);
  const S32 y0 = kScreenHeight - 10 - rows + 8 - tab;
  const POINT frame = {x0 + 7, y0};
  G_BOX_vDraw(pBitmap, c[32], &frame, static_cast<U32>(w + 2), static_cast<U32>(rows + 4 + tab));
  const POINT fill = {x0 + 8, y0 + 1};
  G_BOX_vDrawFilled(pBitmap, c[237], &fill, static_cast<U32>(w), static_cast<U32>(rows + 2 + tab));
  POINT a = {x0 + 8, kScreenHeight - 1}, b = {x0 + 7 + w, kScreenHeight - 1};
  G_LINE_vDraw(pBitmap, c[236], &a, &b);
  if (bTab) {
    const POINT tabAt = {x0 + 8, y0 + 1};
    T_MENU_vDrawMoreDownTab(pBitmap, &tabAt, static_cast<U32>(w), u32Top != 0,
                            s_u32BottomMenuIndex < s_u32MenuItemCount - 1);
  }

  const char* const aLabels[PwrMnu_Last_Item] = {s_pcText(Sonar), s_pcLightLabel(), s_pcText(Night_Mode),
                                                  s_pcText(Standby)};
  const S32 selector = static_cast<S32>(std::max<U32>(132, wv) + 4);
  for (U32 k = 0; k < v; ++k) {
    const U32 item = s_aMenuItemList[u32Top + k];
    // Row 0 starts at 425 and row 3 at 263, which is y0 + 1, the lower edge of the fill. A tab
    // lies in the extra space below the last row.
    const S32 base = kScreenHeight - 55 - kRowHeight * static_cast<S32>(k);
    const S32 x = x0 + 8;
    POINT label = {x + 10, base + (item == PwrMnu_Sonar_Control ? 32 : 33)};
    G_STRING_vPut(pBitmap, c[69], &label, s_pFont(), aLabels[item]);
    const BOOLEAN bHighlighted = u32Top + k == u32Active;
    char valueBuf[40];
    const char* pValue = s_pcValueText(item, valueBuf, u32Sonar, u32Light, u32Palette);
    // Inactive rows and the highlighted Light row show the value at the right.
    if (pValue != nullptr && (!bHighlighted || item == PwrMnu_Backlight_Adj)) {
      // Right-aligned by its own width, ending 10 pixels before the row's right edge.
      POINT at = {x + w - 10 - static_cast<S32>(G_STRING_u32GetWidth(s_pBoldFont(), pValue)), base + 8};
      G_STRING_vPut(pBitmap, c[241], &at, s_pBoldFont(), pValue);
    }
    if (bHighlighted) {
      const S32 cx = x + (w - 132) / 2;
      switch (item) {
        case PwrMnu_Sonar_Control:
          U_MENU_vDrawControlSelectionBox(pBitmap, cx, base + 4, s_sSonarOnOffParams.CurSelection, &s_sSonarOnOffParams,
                                          static_cast<U32>(selector));
          break;
        case PwrMnu_Backlight_Adj: s_vDrawLightBar(pBitmap, cx, base + 1, u32Light); break;
        case PwrMnu_Contrast_Adj:
          U_MENU_vDrawControlSelectionBox(pBitmap, cx, base + 5, s_sBoxParameters.CurSelection, &s_sBoxParameters,
                                          static_cast<U32>(selector));
          break;
        default: U_MENU_vDrawControlAction(pBitmap, {x, base + 1}, 0, static_cast<U32>(w - 1), 0); break;
      }
      // Three boxes, each one pixel further in, make a border three pixels thick. They come after
      // the control, so the border lies over it.
      for (S32 n = 0; n < 3; ++n) {
        const POINT outline = {x + n, base + n};
        G_BOX_vDraw(pBitmap, c[241], &outline, static_cast<U32>(w - 2 * n), static_cast<U32>(kRowHeight - 2 * n));
      }
    } else if (k + 1 < v) {
      a = {x + 10, base};
      b = {x + w - 11, base};
      G_LINE_vDraw(pBitmap, c[236], &a, &b);
    } else {
      a = {x, base};
      b = {x + w - 1, base};
      G_LINE_vDraw(pBitmap, c[238], &a, &b);
    }
  }
  U_DIALOG_vDrawDialogGenericNotification(pBitmap, s_pcText(Press_and_hold_POWER_to_turn_unit_Off));
}

// The display task starts with the menu closed at its first row.
static void s_vResetMenuState() {
  // Only the variables are reset: keys and layer are not released, so this suits a start with the
  // menu closed, not closing an open one.
  s_bContrastMenuDisplayed = FALSE;
  s_u32ActiveMenuIndex = 0;
  s_u32TopMenuIndex = 0;
  s_u32BottomMenuIndex = PwrMnu_Last_Item - 1;
  s_eActiveMenuItem = PwrMnu_Sonar_Control;
  s_bBacklightChanged = FALSE;
  s_bSinglePressActionStarted = FALSE;
  s_bContinuousPressStarted = FALSE;
  s_u32LastCursorKey = 10;
  u32PaletteSaved = kNoPalette;
}

static BOOLEAN s_bShown() { return s_bContrastMenuDisplayed; }

// Filled by position, so the order must follow the members of DISPLAY_MENU_HOOKS.
static constexpr DISPLAY_MENU_HOOKS kHooks = {s_bShown, s_vPowerPress, s_vMenuKey, s_vCloseIfShown,
                                              s_vResetMenuState};

// The table has static storage, so the pointer handed over stays valid for the life of the
// program.
void T_POWERMENU_vRegister(void) { T_DISPLAY_vRegisterMenuHooks(&kHooks); }
