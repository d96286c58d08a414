// Readout column and information layers: the callbacks that draw the readouts over the
// sonar, track/chart and chart-instrument views (a boxed column of up to five slots, or the
// overlays), the large-digit view, the band test of the scales, and the waypoint and
// man-overboard bars along the bottom. Runs on the view task's thread inside layer
// callbacks; reads the data store and the information task's state, keeps none of its own
// beyond the alpha byte it sets for the box styles.
#include "ui/t_info_layer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "nav/nav_icons.h"
#include "nav/t_nav_twr.h"
#include "screen/u_viewowner.h"
#include "system/h_database.h"
#include "ui/t_info.h"
#include "ui/t_info_compass.h"
#include "ui/t_info_format.h"
#include "util/u_wstring.h"

namespace {

// Filled at start-up by the information module above the features.
INFO_LAYER_HOOKS s_sHooks{};

// The 2-pixel edge line drawn at x = 158 brings the column to 160 pixels in all.
constexpr S32 SLOT_WIDTH = 158;
constexpr S32 SLOT_HEIGHT = 94;
constexpr S32 LARGE_DIGIT_WIDTH = 300;
// Three rows of this height make up the 480 pixels of the large-digit view.
constexpr S32 LARGE_DIGIT_ROW = 160;

// The kind decides which field of SlotContent may be used: measured only for DIGITS, pfnRender
// only for RENDERER. EMPTY leaves both at zero.
enum class SlotKind { EMPTY, DIGITS, RENDERER };
struct SlotContent {
  SlotKind kind = SlotKind::EMPTY;
  FOURCHARID measured = 0;
  INFO_BOX_RENDERING_FUNCTION pfnRender = nullptr;
};

void s_vActiveCursor(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  // A hook that was not registered is skipped, so the layers also draw before start-up has filled
  // the table.
  if (s_sHooks.pfnDrawActiveCursor != nullptr) s_sHooks.pfnDrawActiveCursor(pBitmap, psWindowSpec, -2, 0);
}

void s_vOverlay(void (*pfnDraw)(BITMAP*, LAYER_ID), BITMAP* pBitmap, LAYER_ID eView) {
  if (pfnDraw != nullptr) pfnDraw(pBitmap, eView);
}

// An unregistered question counts as answered with no, which keeps the ordinary drawing path.
bool s_bAsk(BOOLEAN (*pfnAsk)(void)) { return pfnAsk != nullptr && pfnAsk() != FALSE; }

bool bInList(S32 v, std::initializer_list<S32> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

LAYER_ID eCurrentView() {
  S32 s32 = 0;
  BOOLEAN bValid = FALSE;
  // The fetch result is not tested. The start value 0 appears in none of the view lists of this
  // file, so it selects no special case.
  H_DATABASE_bFetchS32(FCID_CVEW, &s32, &bValid, nullptr);
  return s32;
}

// The language of SLNG, in the text mode's encoding.
U32 u32Language() { return static_cast<U32>(nCurrentLanguage()); }

// With no output pointers this asks only whether the item is in the store. An item that exists but
// is marked invalid still counts.
bool bExists(FOURCHARID id) { return H_DATABASE_bFetch(id, nullptr, nullptr, nullptr) != FALSE; }

// What a readout slot shows: a digit box of a measured item that exists, a renderer, or
// nothing.
SlotContent sSlot(FOURCHARID slot) {
  // The lookup takes two steps: the slot item holds the id of a box item, and the box item holds
  // either a drawing function or the id of the measured value. The value itself is not read here.
  SlotContent s;
  U32 u32Box = 0;
  BOOLEAN bValid = FALSE;
  DB_ATTRIBUTES attributes{};
  // The type is checked before the number is used as an id, so a slot item of another kind, or one
  // set to 0, gives an empty slot.
  if (!H_DATABASE_bFetchU32(slot, &u32Box, &bValid, &attributes) || attributes.DataType != D_FCID || u32Box == 0)
    return s;
  DB_DATA_TYPE box{};
  if (!H_DATABASE_bFetch(u32Box, &box, &bValid, &attributes)) return s;
  // The type tag is what allows the cast to a function pointer below. Whoever stores a pointer
  // item for a box must store a function with the signature of INFO_BOX_RENDERING_FUNCTION.
  if (attributes.DataType == D_POINTER && box.vpPointer != nullptr) {
    s.kind = SlotKind::RENDERER;
    s.pfnRender = reinterpret_cast<INFO_BOX_RENDERING_FUNCTION>(box.vpPointer);
  } else if (attributes.DataType == D_FCID && box.u32Val != 0 && bExists(box.u32Val)) {
    // This is reached only if the measured item exists, so a box whose sensor has no item leaves
    // its slot empty.
    s.kind = SlotKind::DIGITS;
    s.measured = box.u32Val;
  }
  return s;
}

S32 nBandTest(const FOURCHARID* pSlots, S32 nMinY, S32 nMaxY) {
  // Entry k is the height band of slot k, with y growing upwards, so entry 0 is the top slot. For
  // the range 100 to 200, entry 2 (190 to 290) and entry 3 (94 to 194) overlap and the others do
  // not. These bands must be changed together with the slot positions.
  const bool abOverlap[5] = {
      nMaxY > 381 && nMinY <= 482, nMaxY > 285 && nMinY <= 386, nMaxY >= 190 && nMinY <= 290,
      nMaxY > 93 && nMinY <= 194,  nMaxY >= -2 && nMinY <= 98,
  };
  for (int k = 0; k < 5; ++k)
    if (abOverlap[k] && sSlot(pSlots[k]).kind != SlotKind::EMPTY) return 162;
  return 0;
}

// Items whose tenths are drawn small in the column (the others as large as the digits).
bool bSmallTenthsItem(FOURCHARID id) {
  // Both sides get the same cast, so ids compare correctly even if their top bit makes them
  // negative as S32.
  return bInList(static_cast<S32>(id), {static_cast<S32>(FCID_ISPD), static_cast<S32>(FCID_ISOG),
                                         static_cast<S32>(FCID_ISTW), static_cast<S32>(FCID_ITMP),
                                         static_cast<S32>(FCID_ITMS), static_cast<S32>(FCID_ITMT),
                                         static_cast<S32>(FCID_IVLT), static_cast<S32>(FCID_IVMG),
                                         static_cast<S32>(FCID_IDEP), static_cast<S32>(FCID_IRTP),
                                         static_cast<S32>(FCID_IRTS)});
}

void vFill(BITMAP* pBitmap, U32 u32Color, S32 x, S32 y, S32 w, S32 h) {
  // Sizes are cast to unsigned below, where a width of -4 would become 4294967292. Callers may
  // therefore pass computed sizes that turn out zero or negative, and nothing is drawn.
  if (w <= 0 || h <= 0) return;
  const POINT p = {x, y};
  G_BOX_vDrawFilled(pBitmap, T_INFO_colColor(u32Color), &p, static_cast<U32>(w), static_cast<U32>(h));
}

bool bSolidBackgroundView(LAYER_ID v) {
  // These views always get the solid background. Those in the second list get it only while the
  // waypoint manager hook answers yes, and the hook is not asked for other views.
  if (bInList(v, {24, 36, 39, 40, 49})) return true;
  return bInList(v, {53, 54, 55, 56, 58, 67}) && s_bAsk(s_sHooks.pfnWaypointManagerUp);
}

// The five slots top to bottom with their separators and edge lines.
void vDrawColumn(BITMAP* pBitmap, const FOURCHARID* pSlots, LAYER_ID eView, U32 nLang) {
  // Drawing takes two passes because the line below slot k depends on whether slot k + 1 was
  // drawn, which is known only after all boxes are done.
  bool abDrawn[5] = {};
  const INFO_BOX_STYLE eStyle = eView == 25 ? IBS_TARNO_DARK_GRAY_BAR : IBS_SEMITRANSPARENT_TARNO_DARK_GRAY_BAR;
  for (int k = 0; k < 5; ++k) {
    const SlotContent s = sSlot(pSlots[k]);
    const S32 y = INFO_SLOT_Y[k];
    if (s.kind == SlotKind::DIGITS) {
      // The digits use font 62, so passing font 62 for the tenths too keeps them at full size,
      // while font 32 makes them smaller.
      const FONT_DEF* pTenths = bSmallTenthsItem(s.measured) ? T_INFO_pFont(32) : T_INFO_pFont(62);
      abDrawn[k] = T_INFO_nDrawDigitsInfoBox(pBitmap, SLOT_WIDTH, SLOT_HEIGHT, 0, y, s.measured, T_INFO_pFont(62),
                                             T_INFO_pFont(17), pTenths, DONT_FORCE, eStyle,
                                             INSTRUMENTATION_JUSTIFY_RIGHT, nLang) != 0;
    } else if (s.kind == SlotKind::RENDERER) {
      // The renderer gets a pointer to a local point, so a change to it cannot move the next slot.
      // It reports no result, so its slot counts as drawn.
      POINT p = {0, y};
      s.pfnRender(pBitmap, &p, VIBD_DOWN, nLang);
      abDrawn[k] = true;
    }
  }
  for (int k = 0; k < 5; ++k) {
    if (!abDrawn[k]) continue;
    const S32 y = INFO_SLOT_Y[k];
    // the edge below the box: a separator to a drawn neighbour, else a closing line
    if (k < 4 && abDrawn[k + 1]) {
      vFill(pBitmap, INFO_COLOR_LIGHT_GRAY, 4, y - 2, 152, 2);
    } else {
      vFill(pBitmap, INFO_COLOR_LINE_GRAY, 0, y - 2, 158, 2);
    }
    // The top line is drawn only where no drawn slot lies above, since that neighbour's lower line
    // already marks the shared edge.
    if (k == 0 || !abDrawn[k - 1]) vFill(pBitmap, INFO_COLOR_LINE_GRAY, 0, y + SLOT_HEIGHT, 158, 2);
    // The right edge starts 2 pixels below the box and is 4 longer than it, so it meets the lines
    // above and below without a notch.
    vFill(pBitmap, INFO_COLOR_LINE_GRAY, 158, y - 2, 2, SLOT_HEIGHT + 4);
  }
}

void vDrawMobBar(BITMAP* pBitmap, S32 x, U32 nLang) {
  // The bar reaches from x to the right screen edge, so it gets narrower when the caller moves it
  // past the readout column.
  const S32 w = G_SCREEN_WIDTH - x;
  vFill(pBitmap, INFO_COLOR_DARK_GRAY, x, 0, w, 48);
  vFill(pBitmap, INFO_COLOR_LINE_GRAY, x, 0, 1, 48);
  vFill(pBitmap, INFO_COLOR_LINE_GRAY, x, 47, w, 1);
  vFill(pBitmap, 36, x + 46, 2, 2, 43);
  vFill(pBitmap, 36, x + 356, 2, 2, 43);
  U32 u32Waypoint = 0;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchU32(FCID_IDWP, &u32Waypoint, &bValid, nullptr);
  const U8 u8Icon = T_NAV_u8GetWaypointIcon(u32Waypoint);
  // The icon number comes from waypoint data, so it is checked against the table size before
  // indexing. A null entry is handled like a number out of range: no icon is drawn.
  const ICON* pIcon = u8Icon < NAV_ICON_COUNT ? g_NAV_Icons_Large[u8Icon] : nullptr;
  if (pIcon != nullptr) {
    // The icon is centred in the height of 48: one 40 pixels high starts at y = 4.
    const POINT p = {x + 4, (48 - static_cast<S32>(G_ICON_u32GetHeight(pIcon))) / 2};
    G_ICON_vPut(pBitmap, pIcon, &p);
  }
  const FONT_DEF* f14 = T_INFO_pFont(14);
  const FONT_DEF* f17 = T_INFO_pFont(17);
  T_INFO_vDrawText(pBitmap, x + 50, 28, MOB_at, f14, nLang);
  const S32 nText = static_cast<S32>(G_STRING_u32GetWidth(f14, T_INFO_pcMessage(MOB_at, nLang)));
  // The position boxes take the room the label leaves. Start and width add up to x + 352 whatever
  // the label's length: a label of 100 gives a box at x + 148, 204 wide. A label longer than 304
  // gives a width of 0, not a negative one.
  const S32 nMin = std::max<S32>(0, 304 - nText);
  T_INFO_nDrawDigitsInfoBox(pBitmap, nMin, 24, x + nText + 48, 24, FCID_MOBX, f17, f17, f17, DONT_FORCE, IBS_NONE,
                            JUSTIFY_RIGHT, nLang);
  T_INFO_nDrawDigitsInfoBox(pBitmap, nMin, 24, x + nText + 48, 0, FCID_MOBY, f17, f17, f17, DONT_FORCE, IBS_NONE,
                            JUSTIFY_RIGHT, nLang);
  T_INFO_vDrawText(pBitmap, x + 360, 28, Elapsed_Time, f14, nLang);
  // The width is computed back from the screen edge, so the elapsed time ends 6 pixels before it
  // wherever the bar starts.
  T_INFO_nDrawDigitsInfoBox(pBitmap, G_SCREEN_WIDTH - 6 - (x + 360), 48, x + 360, 2, FCID_MOBT, T_INFO_pFont(32),
                            T_INFO_pFont(21), T_INFO_pFont(32), DONT_FORCE, IBS_NONE, JUSTIFY_RIGHT, nLang);
}

// The common body of the callbacks for one slot list.
void vCommonBody(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec, const FOURCHARID* pSlots) {
  const LAYER_ID eView = eCurrentView();
  const U32 nLang = u32Language();
  bool bColumnShown = false;
  // The diagnostic views draw the column whatever the data box option says.
  const bool bDiagnostic = bInList(eView, {151, 152, 153});
  const DATA_BOXES_OPTION eOption = T_INFO_eDataBoxOption();
  // With the option neither on nor overlay, no readouts are drawn, but the cursor and the
  // navigation bars below still are.
  if (!bDiagnostic && eOption != DATA_BOXES_ON) {
    if (eOption == DATA_BOXES_OVERLAY) {
      // In ice mode one overlay serves both groups of views and takes the place of the sonar or
      // chart overlay.
      const bool bIce = T_INFO_bFCIDNonZero(FCID_SICE) != FALSE;
      if (T_INFO_bIsOverlaySonarView(eView)) {
        s_vOverlay(bIce ? s_sHooks.pfnDrawIceOverlay : s_sHooks.pfnDrawSonarOverlay, pBitmap, eView);
      } else if (T_INFO_bIsOverlayChartView(eView)) {
        s_vOverlay(bIce ? s_sHooks.pfnDrawIceOverlay : s_sHooks.pfnDrawChartOverlay, pBitmap, eView);
      }
    }
  } else if (!bInList(eView, {60, 61, 68})) {
    // The fill must come before the column, because the boxes are mostly semitransparent and let
    // what lies beneath show through. It is skipped when the x-origin is 0.
    if (bSolidBackgroundView(eView) && T_INFO_u32XOrigin() != 0)
      vFill(pBitmap, INFO_COLOR_DARK_GRAY, 0, 0, INFO_COLUMN_WIDTH, G_SCREEN_HEIGHT);
    vDrawColumn(pBitmap, pSlots, eView, nLang);
    bColumnShown = true;
  }
  // The cursor is drawn after the column and overlay, so it lies over them, and before the bars,
  // which may cover it.
  s_vActiveCursor(pBitmap, psWindowSpec);
  if (!T_INFO_bNavigating()) return;
  const bool bBottomSlot = T_INFO_bFCIDIsValidSelection(FCID_SC54) != FALSE;
  // The bar begins at x = 0 unless the bottom slot is in use, when it moves right by the column
  // width so as not to cover that readout. Views 60, 61 and 68 follow the same rule although no
  // column is drawn for them here.
  POINT p = {(bColumnShown || bInList(eView, {60, 61, 68})) && bBottomSlot ? INFO_COLUMN_WIDTH : 0, 0};
  // The two bars share the same place, so only one is drawn and man-overboard takes precedence.
  if (s_bAsk(s_sHooks.pfnManOverboard)) {
    vDrawMobBar(pBitmap, p.x, nLang);
  } else {
    T_INFO_vDrawInfoLayer_WaypointIndicatorBar(pBitmap, &p);
  }
}

// One row of the large-digit view.
void vLargeDigitRow(BITMAP* pBitmap, FOURCHARID id, S32 y, U32 nLang) {
  const FONT_DEF* f100 = T_INFO_pFont(100);
  const FONT_DEF* f62 = T_INFO_pFont(62);
  const FONT_DEF* f14 = T_INFO_pFont(14);
  char acValue[INFO_VALUE_BUFFER_BYTES] = {};
  const char* pcUnits = U_WSTRING_acEmpty;
  BOOLEAN bValid = FALSE;
  // SMALL_TENTHS keeps the decimal in the text. How the decimal is finally drawn is settled
  // further down, from the SFMT setting and the size of the number.
  T_INFO_nInfoStrings(acValue, &pcUnits, &bValid, 0, id, f100, f14, f62, SMALL_TENTHS, nLang, INFO_VALUE_CHARACTERS,
                      nullptr, nullptr);
  const POINT title = {5, y + 134};
  T_INFO_vDrawInfoBoxTitle(pBitmap, &title, id, T_INFO_pFont(17), nLang);
  const COLOR text = T_INFO_colColor(INFO_COLOR_TEXT);
  if (!U_WSTRING_bIsStringNull(pcUnits)) {
    // The units are measured first so that they end 3 pixels before the right edge. The divider is
    // placed from their left end and moves with their width.
    const S32 nUnits = static_cast<S32>(G_STRING_u32GetWidth(f14, pcUnits));
    POINT u = {LARGE_DIGIT_WIDTH - 3 - nUnits, y + 141};
    vFill(pBitmap, INFO_COLOR_LIGHT_GRAY, u.x - 6, y + 141, 2, LARGE_DIGIT_ROW - 141);
    G_STRING_vPut(pBitmap, text, &u, f14, pcUnits);
  }
  // For an invalid value only the digits blink. The title and units are already drawn and stay
  // visible in both phases.
  if (!bValid && !T_INFO_bBlinkState()) return;
  char acInteger[INFO_VALUE_BUFFER_BYTES + 2];
  const char* pcTenths = nullptr;
  const bool bPoint = T_INFO_pSplitTenths(acValue, acInteger, &pcTenths, FALSE) != FALSE;
  DIGITS_FORMAT eFormat = SMALL_TENTHS;
  U32 u32 = SMALL_TENTHS;
  BOOLEAN b = FALSE;
  // A stored value outside the enumeration is ignored and small tenths remain.
  if (H_DATABASE_bFetchU32(FCID_SFMT, &u32, &b, nullptr) && u32 >= SMALL_TENTHS && u32 <= NO_TENTHS)
    eFormat = static_cast<DIGITS_FORMAT>(u32);
  char acNarrow[INFO_VALUE_BUFFER_BYTES];
  U_WSTRING_vUnicode2Ascii(acNarrow, acInteger, sizeof acNarrow, FALSE);
  // The digits were narrowed first because strtol reads single bytes. The absolute value gives
  // negative numbers the same limits, and a text without digits such as "---" counts as 0.
  const long lInteger = std::labs(std::strtol(acNarrow, nullptr, 10));
  // Size overrides the setting so the number fits its row: 12.3 follows SFMT, 123.4 gets small
  // tenths, and from 1000 on the tenths are left out. The test for a point also catches texts that
  // have no tenths to split.
  if (id == FCID_IBAT || !bPoint || lInteger >= 1000) {
    eFormat = NO_TENTHS;
  } else if (lInteger >= 100) {
    eFormat = SMALL_TENTHS;
  }
  // The wide form has the high byte first, two bytes per character. The literal is split because
  // "\04" would be read as one octal escape instead of a zero byte and the digit 4. The last
  // written zero and the implied one form the end unit.
  const char* pcPoint4 = U_WSTRING_bIsUnicodeLanguage() ? "\0.\0" "4\0" : ".4";
  S32 nRoom = 0;
  if (eFormat == SMALL_TENTHS) nRoom = static_cast<S32>(G_STRING_u32GetWidth(f62, pcPoint4));
  if (eFormat == LARGE_TENTHS) nRoom = static_cast<S32>(G_STRING_u32GetWidth(f100, pcPoint4));
  const char* pcWhole = bPoint ? acInteger : acValue;
  // The text ends 5 pixels before the right edge. With 150 pixels of digits and 40 of tenths it
  // starts at 295 - 40 - 150 = 105. The room is measured with a fixed ".4", so the digits do not
  // shift as the tenth changes.
  POINT a = {LARGE_DIGIT_WIDTH - 5 - nRoom - static_cast<S32>(G_STRING_u32GetWidth(f100, pcWhole)), y + 20};
  // The tenths are drawn next from the same point, which relies on this call moving it to the end
  // of the digits.
  G_STRING_vPut(pBitmap, text, &a, f100, pcWhole);
  if (eFormat != NO_TENTHS && pcTenths != nullptr)
    G_STRING_vPut(pBitmap, text, &a, eFormat == SMALL_TENTHS ? f62 : f100, pcTenths);
}

void vLargeDigitLayout(BITMAP* pBitmap, U32 nLang) {
  const bool bIce = T_INFO_bFCIDNonZero(FCID_SICE) != FALSE;
  // Row 0 is at the bottom of the screen, so depth, the last entry, appears on top. Ice mode
  // replaces speed and temperature with battery and time.
  const FOURCHARID aRows[3] = {bIce ? FCID_IBAT : FCID_ISPD, bIce ? FCID_IDTM : FCID_ITMP, FCID_IDEP};
  for (int r = 0; r < 3; ++r) {
    const S32 y = r * LARGE_DIGIT_ROW;
    const POINT p = {0, y};
    G_BOX_vDrawFilledAlpha(pBitmap, T_INFO_colColor(INFO_COLOR_DARK_GRAY), &p, LARGE_DIGIT_WIDTH, LARGE_DIGIT_ROW,
                           T_INFO_u8GetAlpha());
    // An item missing from the store is replaced by the time box, so no row stays blank for lack
    // of a sensor.
    const FOURCHARID id = bExists(aRows[r]) ? aRows[r] : FCID_IDTM;
    if (id == FCID_IDTM) {
      // The hook may modify the point it is given, so it gets a copy.
      POINT q = p;
      if (s_sHooks.pfnDrawTimeOnlyMegaBox != nullptr)
        s_sHooks.pfnDrawTimeOnlyMegaBox(pBitmap, &q, nLang, LARGE_DIGIT_WIDTH, LARGE_DIGIT_ROW);
    } else {
      vLargeDigitRow(pBitmap, id, y, nLang);
    }
  }
  // The lines come after the rows because each row's background fill would cover them. Those
  // between rows are 2 pixels high and start one below the boundary, so y = 159 covers 159 and
  // 160.
  vFill(pBitmap, INFO_COLOR_LINE_GRAY, LARGE_DIGIT_WIDTH - 2, 0, 2, G_SCREEN_HEIGHT);
  // between the rows and at both ends
  for (S32 y : {0, LARGE_DIGIT_ROW - 1, 2 * LARGE_DIGIT_ROW - 1, G_SCREEN_HEIGHT - 2})
    vFill(pBitmap, INFO_COLOR_LIGHT_GRAY, 4, y, 292, 2);
}

const FOURCHARID* pListInForce(const FOURCHARID* pNormal) {
  // While navigating, one list replaces both the sonar and the chart selection. The drawing
  // callbacks and the width queries both choose through here, which keeps the reserved space in
  // step with the column.
  return T_INFO_bNavigating() ? fcidSelectionNavigation : pNormal;
}

}  // namespace

BOOLEAN T_INFO_bIsOverlaySonarView(LAYER_ID eView) {
  // No view is in both this list and the chart list. A view in neither, such as 25, gets no
  // overlay from the common body.
  return bInList(eView, {21, 22, 23, 24, 26, 28, 29, 30, 32, 33, 36, 39, 40, 41, 49, 50, 51, 53, 59, 63, 64, 65, 66,
                         69})
             ? TRUE
             : FALSE;
}

BOOLEAN T_INFO_bIsOverlayChartView(LAYER_ID eView) {
  return bInList(eView, {48, 52, 54, 55, 56, 57, 58, 67, 160}) ? TRUE : FALSE;
}

S32 T_INFO_nBoxWidth_SonarView(S32 nMinY, S32 nMaxY) {
  // The result is 162 when a filled slot meets the height range and 0 otherwise, so a scale can
  // use the full width beside empty slots.
  return nBandTest(pListInForce(fcidSelectionSonar), nMinY, nMaxY);
}

S32 T_INFO_nBoxWidth_TrackChartView(S32 nMinY, S32 nMaxY) {
  return nBandTest(pListInForce(fcidSelectionTrackChart), nMinY, nMaxY);
}

void T_INFO_vDrawInfoLayer_Instrumentation_SonarView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  // The alpha must be set before any drawing, since the large-digit rows below read it back for
  // their backgrounds.
  T_INFO_vSetAlpha(psWindowSpec->u32User);
  const LAYER_ID eView = eCurrentView();
  // The large-digit views return early and so get neither the active cursor nor the waypoint or
  // man-overboard bar.
  if (eView == 22 || eView == 65) {
    vLargeDigitLayout(pBitmap, u32Language());
    return;
  }
  BOOLEAN bReadouts = TRUE, bValid = FALSE;
  // Without a stored setting the readouts count as switched on.
  if (!H_DATABASE_bFetchBoolean(FCID_SIRO, &bReadouts, &bValid, nullptr)) bReadouts = TRUE;
  // Switching the readouts off matters only in these four views, where the overlay replaces the
  // column whatever the data box option is. Here the cursor lies beneath the overlay, and no
  // navigation bar follows.
  if (!bReadouts && bInList(eView, {24, 36, 39, 40})) {
    s_vActiveCursor(pBitmap, psWindowSpec);
    if (T_INFO_bFCIDNonZero(FCID_SICE)) {
      s_vOverlay(s_sHooks.pfnDrawIceOverlay, pBitmap, eView);
    } else {
      s_vOverlay(s_sHooks.pfnDrawSonarOverlay, pBitmap, eView);
    }
    return;
  }
  vCommonBody(pBitmap, psWindowSpec, pListInForce(fcidSelectionSonar));
}

void T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  T_INFO_vSetAlpha(psWindowSpec->u32User);
  vCommonBody(pBitmap, psWindowSpec, pListInForce(fcidSelectionTrackChart));
}

void T_INFO_vDrawInfoLayer_Instrumentation_ChartInstrumentView(BITMAP* pBitmap,
                                                              WINDOW_SPECIFICATION* psWindowSpec) {
  // The compass comes first so that the column and bars are drawn over it. It also sets the alpha
  // from the window and restores it at the end, so the common body needs no call of its own.
  T_INFO_vDrawCompassAndCrossTrack(pBitmap, psWindowSpec);
  vCommonBody(pBitmap, psWindowSpec, pListInForce(fcidSelectionTrackChart));
}

void T_INFO_vDrawInfoLayer_Instrumentation_Bare(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  s_vActiveCursor(pBitmap, psWindowSpec);
}

void T_INFO_vDrawInfoLayer_WaypointIndicatorBar(BITMAP* pBitmap, POINT* ppt) {
  // The conditions are tested here as well as in the common body, so a direct call is harmless
  // outside navigation. Unlike the man-overboard bar, this one also needs the data boxes switched
  // on.
  if (T_INFO_eDataBoxOption() != DATA_BOXES_ON || !T_INFO_bNavigating()) return;
  U32 u32Waypoint = 0;
  BOOLEAN bValid = FALSE;
  H_DATABASE_bFetchU32(FCID_IDWP, &u32Waypoint, &bValid, nullptr);
  char acName[32] = {};
  T_NAV_vCopyWaypointName(u32Waypoint, acName, 12);
  const U8 u8Icon = T_NAV_u8GetWaypointIcon(u32Waypoint);
  const ICON* pIcon = u8Icon < NAV_ICON_COUNT ? g_NAV_Icons_Large[u8Icon] : nullptr;
  const S32 nIconW = pIcon != nullptr ? static_cast<S32>(G_ICON_u32GetWidth(pIcon)) : 0;
  const S32 nIconH = pIcon != nullptr ? static_cast<S32>(G_ICON_u32GetHeight(pIcon)) : 0;
  const FONT_DEF* f17 = T_INFO_pFont(17);
  // The bar grows with a tall icon but is never lower than 47: an icon 50 pixels high gives 53.
  const S32 H = std::max<S32>(nIconH + 3, 47);
  // The 29 pixels are 5 before the icon, 10 between icon and name and 14 after the name. A change
  // to the text position below must be matched here.
  const S32 W = nIconW + 29 + static_cast<S32>(G_STRING_u32GetWidth(f17, acName));
  const S32 x = ppt->x;
  // In the instrument views the cross-track bar fills the lowest 81 pixels, so this bar sits
  // directly on top of it.
  const S32 y = T_NAV_bIsMyInstrumentView(UNKNOWN_VIEW) ? 81 : 0;
  // The frame is made by two fills: the contrast colour over the full size, then the dark one 2
  // pixels further in on each side.
  vFill(pBitmap, INFO_COLOR_CONTRAST, x, y, W, H);
  vFill(pBitmap, INFO_COLOR_DARK_GRAY, x + 2, y + 2, W - 4, H - 4);
  // relief: a light line inside the top edge, darker lines inside the bottom and right
  vFill(pBitmap, INFO_COLOR_LIGHT_GRAY, x + 2, y + H - 3, W - 4, 1);
  vFill(pBitmap, INFO_COLOR_LINE_GRAY, x + 2, y + 2, W - 4, 1);
  vFill(pBitmap, INFO_COLOR_LINE_GRAY, x + W - 3, y + 2, 1, H - 4);
  if (pIcon != nullptr) {
    const POINT p = {x + 5, y + (H - nIconH) / 2};
    G_ICON_vPut(pBitmap, pIcon, &p);
  }
  POINT a = {x + 5 + nIconW + 10, y + (H - static_cast<S32>(G_FONTS_u32GetCoreHeight(f17))) / 2};
  G_STRING_vPut(pBitmap, T_INFO_colColor(INFO_COLOR_TEXT), &a, f17, acName);
}

void T_INFO_vDrawInfoLayer_Debug(BITMAP* pBitmap, INFO_JUSTIFICATION eJustify, U32 nLang) {
  const FOURCHARID aIds[6] = {FOURCHARID_MAKE("DDB1"), FOURCHARID_MAKE("DDB2"), FOURCHARID_MAKE("DDB3"),
                              FOURCHARID_MAKE("DDB4"), FOURCHARID_MAKE("DDB5"), FOURCHARID_MAKE("DDB6")};
  const FONT_DEF* f14 = T_INFO_pFont(14);
  // The boxes are 24 pixels high and stacked without a gap, from y = -24 for the first to y = -144
  // for the sixth.
  for (int i = 0; i < 6; ++i)
    T_INFO_nDrawDigitsInfoBox(pBitmap, 20, 24, 0, -24 * (i + 1), aIds[i], f14, f14, f14, DONT_FORCE, IBS_WHITE_BAR,
                              eJustify, nLang);
}

void T_INFO_vRegisterLayerHooks(const INFO_LAYER_HOOKS* pHooks) {
  // The table is copied, so the caller's structure need not outlive the call. A null pointer
  // clears all hooks, which is allowed because each use tests its hook for null.
  s_sHooks = pHooks != nullptr ? *pHooks : INFO_LAYER_HOOKS{};
}
