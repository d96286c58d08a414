// Chart task (task 13) and the chart view. The task owns the chart palettes and the data box
// option; the draw callback runs on the view task, reads the data store on each call, and
// repaints the pane background (fill, grid, scale bar) only when the pane geometry changed,
// otherwise copying it back from the saved buffer, before the navigation overlay.
#include "chart/t_chart.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "chart/t_nav.h"
#include "chart/t_nav_alarm.h"
#include "chart/t_nav_overlay.h"
#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "lang_messages.h"
#include "nav/t_nav_twr.h"
#include "nav/u_nav.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_timer.h"
#include "ui/t_info.h"
#include "ui/u_menudraw.h"
#include "util/u_wstring.h"

namespace {

// ---- Palettes (RGB565).

constexpr COLOR acNavPaletteBlackBackground[16] = {
    0x0000, 0x4C95, 0xFFFF, 0xDED5, 0x0000, 0xFFFF, 0xDED5, 0xFFFF,
    0xFFFF, 0x9495, 0x26C0, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
// Lists 33 values for 48 entries; the language sets the remaining 15 to zero. Drawing code
// addresses colours by table index, so an entry must keep its position here and in the
// white-background table.
constexpr COLOR acCartographyPaletteBlackBackground[48] = {
    0xDED5, 0x6800, 0x2240, 0x9360, 0x212A, 0x900A, 0x2495, 0x4A4A, 0x6DB5, 0xB000, 0x05A0,
    0xDEC0, 0x0015, 0x492A, 0x024A, 0x0000, 0x224A, 0x224A, 0x224A, 0xB480, 0x9120, 0xB5A0,
    0x4C95, 0x9495, 0xFFFF, 0x0000, 0x0000, 0x0000, 0x0000, 0xFDC4, 0xFDC4, 0x0000, 0xE400};
constexpr COLOR acNavPaletteWhiteBackground[16] = {
    0xFFFF, 0x4C95, 0x0000, 0x4A4A, 0xFFFF, 0x0000, 0x4A4A, 0x0000,
    0x0000, 0x4A4A, 0x26C0, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
constexpr COLOR acCartographyPaletteWhiteBackground[48] = {
    0x0000, 0x9000, 0xB7F5, 0xFFF5, 0x000A, 0x900A, 0x6FFF, 0x9495, 0x4A4A, 0xF800, 0x07E0,
    0xFFE0, 0x001F, 0xB255, 0xB7FF, 0xFFFF, 0x4C95, 0x4C95, 0x4C95, 0xDC80, 0x9120, 0xB5A0,
    0x9000, 0x9495, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0xFDC4, 0xFDC4, 0x0000, 0xE400};

constexpr U32 kBlackPalette = 3;
constexpr U32 kChartBackground = 100;

// Palette value 3 selects the black-background pair and any other value the white one, so an
// unknown setting still gives a complete palette. Both sections are replaced together, which keeps
// the navigation and cartography colours on the same background.
void s_vInstallPalettes(U32 u32Palette) {
  const bool bBlack = u32Palette == kBlackPalette;
  COLOR_vSetColorTableSection(COLOR_INDEX_CHART, 16,
                              bBlack ? acNavPaletteBlackBackground : acNavPaletteWhiteBackground);
  COLOR_vSetColorTableSection(COLOR_INDEX_CHART_KIT, 48,
                              bBlack ? acCartographyPaletteBlackBackground
                                     : acCartographyPaletteWhiteBackground);
}

// ---- Task state.

std::atomic<U32> s_eDataBoxOption{CHART_DATA_BOX_OFF};
TIMER_INFO* s_autozoomblk = nullptr;

// ---- View state (view task only).

enum RENDERING_STATE { SBS_NONE = 0, SBS_COMPLETE = 1 };
// Guards s_SavedBuffer. eSavedBitmapState is SBS_COMPLETE only after a chart or popup background
// has been copied into the buffer, and s_bNeedsRedraw repaints while it is SBS_NONE.
// bInvalidateSavedBitmap is a one-shot request that the next redraw test consumes.
struct {
  BOOLEAN bInvalidateSavedBitmap;
  RENDERING_STATE eSavedBitmapState;
} s_stateMain = {FALSE, SBS_NONE};
// Atomic, unlike the state above, so that a repaint can be requested from outside the view task.
// The redraw tests take it with exchange(), so a request raised during a draw is kept for the next
// one.
std::atomic<bool> s_bReRenderAll{false};

// One screen of pixels shared by the chart, highway and popup views. Each overwrites what another
// saved there, so a change of layer has to force a repaint before anything is restored.
COLOR s_SavedBuffer[G_SCREEN_WIDTH * G_SCREEN_HEIGHT];
LAYER_ID s_eView = NO_VIEW_PRIORITY;
S32 s_nWindowWidth = 0;
// Geometry of the last chart background drawn. Later draws are compared with it, and take their
// centre and rotation from it when the background is reused.
NAV_VIEW_INFO s_NVI = {};
BOOLEAN s_bHasChartInPopupWindow = FALSE;

// GPS state: 0 unknown, 1 no receiver, 2 no fix, 3 fix.
U8 s_GPSState = 0;
// Counts calls in a bad GPS state. Eight are tolerated (0 to 7 on entry) and the ninth raises the
// message, so a short gap at start-up shows nothing.
U8 s_u8ErrorCnt = 0;

// Auto zoom by speed.
BOOLEAN s_bUpdateAutoZoomScale = FALSE;
// Speed ranges of the last readings, newest first. T_CHART_bCrossSpeedRange uses them to ignore a
// reading that strays into a neighbouring range for a moment.
S32 s32LastSpeedRange[3] = {0, 0, 0};

constexpr float kMpsToMph = 2.2369362920544025f;

S32 s_nFetchS32(FOURCHARID id, S32 nDefault, bool* pbExists = nullptr) {
  S32 v = nDefault;
  const bool b = H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
  if (pbExists) *pbExists = b;
  return b ? v : nDefault;
}

void s_vWriteFloat(FOURCHARID id, float f) { H_DATABASE_bUpdateValueFloat(id, f, P_NORMAL); }

// The frame as a pane sees it: its clip, also for full-screen drawing, is the pane's window.
BITMAP s_bmClippedTo(const BITMAP* pBitmap, const WINDOW_LOCATION& w) {
  BITMAP bm = *pBitmap;
  bm.s32ClipLeft = bm.s32ClipLeft_full_screen = w.s32ClipLeft;
  bm.s32ClipRight = bm.s32ClipRight_full_screen = w.s32ClipRight;
  bm.s32ClipBottom = bm.s32ClipBottom_full_screen = w.s32ClipBottom;
  bm.s32ClipTop = bm.s32ClipTop_full_screen = w.s32ClipTop;
  return bm;
}

// Fill of the pane rectangle in colour-table entry nIndex.
void s_vFillPane(BITMAP* pBitmap, const WINDOW_LOCATION& w, U32 nIndex) {
  BITMAP bm = *pBitmap;
  bm.s32ClipLeft = w.s32ClipLeft;
  bm.s32ClipRight = w.s32ClipRight;
  bm.s32ClipBottom = w.s32ClipBottom;
  bm.s32ClipTop = w.s32ClipTop;
  const POINT a{w.s32ClipLeft, w.s32ClipBottom};
  const S32 nW = w.s32ClipRight - w.s32ClipLeft + 1, nH = w.s32ClipTop - w.s32ClipBottom + 1;
  if (nW <= 0 || nH <= 0) return;
  G_BOX_vDrawFilled(&bm, gCOLOR_pcolColorTable[nIndex], &a, static_cast<U32>(nW),
                    static_cast<U32>(nH));
}

// The saved buffer keeps the frame's layout: 800 pixels a row, rows from the top. A pane
// saves and restores only its own columns and rows.
bool s_bSaveFits(const BITMAP* pBm) {
  return pBm->pixels_high_full_screen <= G_SCREEN_HEIGHT && pBm->s32ClipLeft >= 0 &&
         pBm->s32ClipRight < G_SCREEN_WIDTH && pBm->s32ClipBottom >= 0 &&
         pBm->s32ClipTop < pBm->pixels_high_full_screen;
}

// Fresh draws of a saved background (chart or highway), numbered for the overlay: a pane whose
// background comes back from the saved buffer still carries the number of its draw.
U32 s_u32BackgroundDraws = 0;
U32 s_u32ChartBackground = 0;    // of the chart pane's saved background; 0 when not saved
U32 s_u32HighwayBackground = 0;  // of the highway pane's

// Zero is reserved for "not saved", so the counter steps over it when it wraps. A new number tells
// the overlay that the pixels below it differ from those of an earlier draw, even if the geometry
// is equal.
U32 s_u32NewBackground(bool bSaved) {
  if (!bSaved) return 0;
  if (++s_u32BackgroundDraws == 0) ++s_u32BackgroundDraws;
  return s_u32BackgroundDraws;
}

// Copies the clip rectangle of pBm to the saved buffer (bSave) or back. The clip has y pointing up
// while rows in memory run from the top, so rows are mirrored: with 480 rows, clip top 479 is row
// 0 and clip bottom 0 is row 479. Callers must pass a bitmap clipped to the pane for which
// s_bSaveFits was true.
void s_vCopyBand(BITMAP* pBm, bool bSave) {
  const S32 nCols = pBm->s32ClipRight - pBm->s32ClipLeft + 1;
  const S32 rowTop = pBm->pixels_high_full_screen - 1 - pBm->s32ClipTop;
  const S32 rowBottom = pBm->pixels_high_full_screen - 1 - pBm->s32ClipBottom;
  COLOR* pFrame = reinterpret_cast<COLOR*>(pBm->pBuffer);
  const U32 pitch = pBm->__u32PixelWidthOfBuffer;
  // A pane as wide as the screen, in a frame with the same pitch, is one unbroken run of memory
  // and goes in a single memcpy. With any other pitch or width the row loop is needed, or
  // neighbouring columns would be overwritten.
  if (pBm->s32ClipLeft == 0 && nCols == G_SCREEN_WIDTH && pitch == G_SCREEN_WIDTH) {
    COLOR* f = pFrame + static_cast<size_t>(rowTop) * pitch;
    COLOR* s = s_SavedBuffer + static_cast<size_t>(rowTop) * G_SCREEN_WIDTH;
    const size_t n = static_cast<size_t>(rowBottom - rowTop + 1) * G_SCREEN_WIDTH * sizeof(COLOR);
    bSave ? std::memcpy(s, f, n) : std::memcpy(f, s, n);
    return;
  }
  for (S32 r = rowTop; r <= rowBottom; ++r) {
    COLOR* f = pFrame + static_cast<size_t>(r) * pitch + pBm->s32ClipLeft;
    COLOR* s = s_SavedBuffer + static_cast<size_t>(r) * G_SCREEN_WIDTH + pBm->s32ClipLeft;
    bSave ? std::memcpy(s, f, nCols * sizeof(COLOR)) : std::memcpy(f, s, nCols * sizeof(COLOR));
  }
}

// Gives the restore direction a one-argument signature, so that it can be handed to the overlay as
// pfnPendingBackground.
void s_vRestoreBand(BITMAP* pBm) { s_vCopyBand(pBm, false); }

// Whole degrees a - b folded to 0..180.
S32 s_nAngleDiff(S32 a, S32 b) {
  S32 d = std::abs(a - b) % 360;
  return d > 180 ? 360 - d : d;
}

// Moves pNVI->ptCenterMM ahead of the boat along its course on the screen.
void s_vVesselOffset(NAV_VIEW_INFO* pNVI, S32 nWidth) {
  const S32 W = nWidth, H = pNVI->nWindowHeight, R = pNVI->nChartRotation;
  const float h = pNVI->fBoatHeading;
  float hUse = h;
  // With SCUV off, the course used for the offset is held at its last value, so that small heading
  // changes do not move the centre and force a background repaint. With SCUV on, the current
  // heading is used directly.
  if (!H_DATABASE_bFetchBooleanOr(FCID_SCUV, FALSE)) {
    const float fLast = H_DATABASE_fFetchOr(FCID_OMLC, -380.0f);
    // -380 is no possible heading and marks "no course held"; it is written below whenever the
    // offset cannot be computed. The current heading is then taken at once instead of being
    // compared with an old one.
    if (fLast <= -360.0f) {
      H_DATABASE_bUpdateValueS32(FCID_OMCC, 0, P_NORMAL);
    } else {
      const float fPrev = H_DATABASE_fFetchOr(FCID_OMPC, h);
      const S32 nH = static_cast<S32>(h);
      // A turn of 15 whole degrees or more, against either the previous heading or the held one,
      // is followed at once. Testing the held one also catches a slow turn: 3 degrees a call never
      // trips the first test but trips the second on the fifth call.
      if (s_nAngleDiff(static_cast<S32>(fPrev), nH) >= 15 ||
          s_nAngleDiff(static_cast<S32>(fLast), nH) >= 15) {
        H_DATABASE_bUpdateValueS32(FCID_OMCC, 0, P_NORMAL);
      } else {
        const S32 nCount = s_nFetchS32(FCID_OMCC, 0) + 1;
        H_DATABASE_bUpdateValueS32(FCID_OMCC, nCount, P_NORMAL);
        // A smaller difference keeps the held course for up to 9999 calls; on the next one the
        // current heading is adopted if its whole degrees differ, and the count starts again.
        if (nCount <= 9999 || static_cast<S32>(fLast) == nH) {
          hUse = fLast;
        } else {
          H_DATABASE_bUpdateValueS32(FCID_OMCC, 0, P_NORMAL);
        }
      }
    }
  }

  U32 u32Vos = 0;
  BOOLEAN bVosValid = FALSE, bNosValid = FALSE, bSogValid = FALSE;
  float fNos = 0.0f, fSog = 0.0f;
  const bool bVos = H_DATABASE_bFetchU32(FCID_SVOS, &u32Vos, &bVosValid, nullptr) && bVosValid &&
                    u32Vos == 1;
  const bool bNos = H_DATABASE_bFetchFloat(FCID_SNOS, &fNos, &bNosValid, nullptr) && bNosValid;
  const bool bSog = H_DATABASE_bFetchFloat(FCID_ISOG, &fSog, &bSogValid, nullptr) && bSogValid;
  // The offset needs SVOS equal to 1 and valid threshold and speed values. Otherwise it is written
  // as zero, so that the hysteresis below does not see an old shift, and the held course is
  // dropped. The size test also protects the division by W.
  if (W <= 0 || H <= 0 || !bVos || !bNos || !bSog) {
    s_vWriteFloat(FCID_OSXS, 0.0f);
    s_vWriteFloat(FCID_OSYS, 0.0f);
    s_vWriteFloat(FCID_OMLC, -380.0f);
    s_vWriteFloat(FCID_OMPC, h);
    return;
  }
  const bool bApplied = H_DATABASE_fFetchOr(FCID_OSXS, 0.0f) != 0.0f ||
                        H_DATABASE_fFetchOr(FCID_OSYS, 0.0f) != 0.0f;
  // Hysteresis on speed. The offset starts once the speed reaches SNOS, and an offset already
  // applied stays until the speed is a full mile per hour below it. With SNOS at 5 m/s it starts
  // at 5 and ends at about 4.55, so a speed hovering at the threshold does not make the chart
  // jump.
  const bool bOn = fSog >= fNos || (bApplied && (fNos - fSog) * kMpsToMph < 1.0f);
  const double X = bOn ? W / 3 : 0, Y = bOn ? H / 3 : 0;

  // Turns the compass course into a screen angle, counted anticlockwise from the right edge: on a
  // north-up chart a course of 90 gives 0 (right) and a course of 0 gives 90 (up).
  double theta = R - hUse + 90.0;
  while (theta < 0.0) theta += 360.0;
  while (theta >= 360.0) theta -= 360.0;
  // v is the angle of the pane's diagonal and decides whether the ray along the course leaves the
  // box through a side or through the top or bottom. For 800 x 480, X is 266, Y is 160 and v about
  // 31 degrees; a north-up course of 45 passes the top edge, giving J = 160 and K = 160.
  const double v = std::atan(static_cast<double>(H) / W) * 180.0 / M_PI;
  auto tanDeg = [](double d) { return std::tan(d * M_PI / 180.0); };
  double J = 0, K = 0;
  if (theta < v) { J = X; K = X * tanDeg(theta); }
  else if (theta <= 90) { J = Y * tanDeg(90 - theta); K = Y; }
  else if (theta < 180 - v) { J = -Y * tanDeg(theta - 90); K = Y; }
  else if (theta <= 180) { J = -X; K = X * tanDeg(180 - theta); }
  else if (theta < 180 + v) { J = -X; K = -X * tanDeg(theta - 180); }
  else if (theta <= 270) { J = -Y * tanDeg(270 - theta); K = -Y; }
  else if (theta < 360 - v) { J = Y * tanDeg(theta - 270); K = -Y; }
  else if (theta <= 360) { J = X; K = -X * tanDeg(360 - theta); }

  // Rotating by -R takes the screen offset back to chart axes, and q converts pixels to Mercator
  // metres. At scale step 13 there are 524288 pixels per 1048576 m, so q is 2 and the offset of
  // 160 pixels moves the centre by 320 m.
  const float s = std::sin(static_cast<float>(-R * M_PI / 180.0));
  const float c = std::cos(static_cast<float>(-R * M_PI / 180.0));
  const float q = 1048576.0f / static_cast<float>(pNVI->nPixelsPerMMM);
  const float fx = (c * static_cast<float>(J) - s * static_cast<float>(K)) * q;
  const float fy = (s * static_cast<float>(J) + c * static_cast<float>(K)) * q;
  pNVI->ptCenterMM.x = static_cast<S32>(pNVI->ptCenterMM.x + fx);
  pNVI->ptCenterMM.y = static_cast<S32>(pNVI->ptCenterMM.y + fy);
  s_vWriteFloat(FCID_OSXS, fx);
  s_vWriteFloat(FCID_OSYS, fy);
  s_vWriteFloat(FCID_OMLC, hUse);
  s_vWriteFloat(FCID_OMPC, h);
}

// True when a column of data boxes covers the left of this pane: the boxes are on, the view can
// show them, and at least one of the five slots is filled. In the split views only the left pane
// qualifies.
bool s_bOffsetWidthReduced(const WINDOW_SPECIFICATION* pSpec) {
  if (s_eDataBoxOption.load() != CHART_DATA_BOX_BOXES) return false;
  const LAYER_ID view = U_VIEW_eCurrentView();
  const bool bView = view == CHART_VIEW_PRIORITY || view == CHART_INSTRUMENT_VIEW_PRIORITY ||
                     view == CHART_ICE_VIEW_PRIORITY ||
                     ((view == CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_VIEW_PRIORITY ||
                       view == CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY) &&
                      pSpec->drawWindowType == SPLIT_LEFT_WINDOW);
  if (!bView) return false;
  for (FOURCHARID id : {FCID_SC50, FCID_SC51, FCID_SC52, FCID_SC53, FCID_SC54})
    if (T_INFO_bFCIDNonZero(id)) return true;
  return false;
}

// Half a pixel of the saved pane in Mercator metres, at least 1: at the close steps (12 and
// below) half a pixel is under a metre, so any movement redraws but an unmoved centre
// keeps the saved background.
S32 s_nHalfPixelMM(S32 nPixelsPerMMM) {
  if (nPixelsPerMMM <= 0) return 1;
  return std::max((1048576 / nPixelsPerMMM) / 2, 1);
}

// Against the last complete draw of the chart view, or of the popup chart.
bool s_bNeedsRedraw(const NAV_VIEW_INFO& nvi, LAYER_ID layer, const NAV_VIEW_INFO& last = s_NVI) {
  // Has side effects: it consumes the pending requests and, when it returns true, marks the saved
  // buffer as unusable. The caller must therefore repaint after a true result and set SBS_COMPLETE
  // again only once the new background is saved.
  bool bRedraw = false;
  if (layer != s_eView) {
    s_eView = layer;
    s_stateMain.bInvalidateSavedBitmap = FALSE;
    bRedraw = true;
  }
  if (s_bReRenderAll.exchange(false)) s_stateMain.bInvalidateSavedBitmap = TRUE;
  if (s_stateMain.bInvalidateSavedBitmap) {
    s_stateMain.bInvalidateSavedBitmap = FALSE;
    bRedraw = true;
  }
  if (s_stateMain.eSavedBitmapState == SBS_NONE) bRedraw = true;
  if (!bRedraw) {
    // The tolerance comes from the last draw's scale: at step 20 there are 4096 pixels per 1048576
    // m, a pixel is 256 m and the centre may drift by less than 128 m. The drift is measured from
    // the saved draw, not the previous call, so slow movement adds up until it repaints. The
    // 64-bit subtraction avoids overflow between far-apart coordinates.
    const S32 half = s_nHalfPixelMM(last.nPixelsPerMMM);
    if (s_nAngleDiff(last.nChartRotation, nvi.nChartRotation) != 0 ||
        last.nChartScale != nvi.nChartScale ||
        !(std::abs(static_cast<S64>(nvi.ptCenterMM.x) - last.ptCenterMM.x) < half) ||
        !(std::abs(static_cast<S64>(nvi.ptCenterMM.y) - last.ptCenterMM.y) < half))
      bRedraw = true;
  }
  if (bRedraw) s_stateMain.eSavedBitmapState = SBS_NONE;
  return bRedraw;
}

}  // namespace

// ---- Scale.

S32 T_CHART_nClampScale(S32 nScale) { return std::clamp(nScale, CHART_SCALE_MIN, CHART_SCALE_MAX); }

U32 T_CHART_u32DataBoxOption(void) { return s_eDataBoxOption.load(); }

// ---- Chart task.

// The task's state as at program load: a task started again (each test of a test program
// starts its own) begins as the first start does.
namespace {
void s_vResetTaskState(void) {
  s_eDataBoxOption = CHART_DATA_BOX_OFF;
  s_autozoomblk = nullptr;
  s_stateMain = {FALSE, SBS_NONE};
  s_bReRenderAll = false;
  // With no current view, the next draw of a real layer counts as a view change and repaints. That
  // is why the saved pixels and the copies kept for the highway and popup views need no reset
  // here.
  s_eView = NO_VIEW_PRIORITY;
  s_nWindowWidth = 0;
  s_NVI = {};
  s_bHasChartInPopupWindow = FALSE;
  s_GPSState = 0;
  s_u8ErrorCnt = 0;
  s_bUpdateAutoZoomScale = FALSE;
  std::fill(std::begin(s32LastSpeedRange), std::end(s32LastSpeedRange), 0);
}
}  // namespace

void T_CHART_vMain(void) {
  s_vResetTaskState();
  // A true result means failure here: the mailbox entry could not be claimed, and the system is
  // reset rather than running two chart tasks.
  if (H_DATABASE_bUpdateEverythingU32(FCID_TCRT, M_CHART, P_NORMAL, D_MAILBOX, nullptr,
                                      DB_NEVER_STALE)) {
    ERROR_error(__FILE_NAME__, __LINE__, "Somebody else registered the Chart Task Mailbox");
    U_RESET_vReset(FALSE, FALSE);
  }
  // Registered before the first fetch, so that a palette change between the two steps is still
  // delivered as a message.
  H_DATABASE_bRegisterForDataWithConditions(FCID_SPAL, M_CHART, TRUE, FALSE, FALSE);
  U32 u32Palette = 0;
  if (H_DATABASE_bFetchU32(FCID_SPAL, &u32Palette, nullptr, nullptr)) s_vInstallPalettes(u32Palette);

  s_autozoomblk = L_TIMER_Allocate();
  if (s_autozoomblk != nullptr && H_DATABASE_bFetchBooleanOr(FCID_SAZM, FALSE))
    L_TIMER_Start(s_autozoomblk, 1000, 1000, SEMA_CHART_AUTOZOOM_CHECK);

  s_eDataBoxOption.store(H_DATABASE_u32FetchOr(FCID_SDBO, CHART_DATA_BOX_OFF));
  H_DATABASE_bRegisterForDataWithConditions(FCID_SDBO, M_CHART, TRUE, FALSE, FALSE);

  for (;;) {
    L_SEMA_Wait(SEMA_MBOX_CHART);
    // One wake-up drains the whole mailbox, so several messages behind a single signal are all
    // handled. Each message is released at the end of the loop body, whether or not its command is
    // known, so nothing may keep a pointer into it.
    while (void* pv = L_MBOX_Receive(M_CHART)) {
      const auto* pHeader = static_cast<GENERIC_MESSAGE*>(pv);
      if (pHeader->Cmd == CMD_ID_NEW_DATA) {
        const auto* pMsg = static_cast<MESSAGE_NEW_DATA*>(pv);
        if (pMsg->FourCharId == FCID_SPAL) {
          s_vInstallPalettes(pMsg->dbValue.u32Val);
          L_SEMA_Signal(SEMA_VIEW_UPDATE);
        } else if (pMsg->FourCharId == FCID_SDBO) {
          s_eDataBoxOption.store(pMsg->dbValue.u32Val);
        }
      }
      H_MEMORY_vDumpMail(pv);
    }
  }
}

// ---- GPS state.

BOOLEAN T_CHART_bCheckErrorConditions(S32* pnBoatLat, S32* pnBoatLon, float* pfBoatHeading) {
  U32 u32Fix = 0;
  BOOLEAN bFixValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_IPFI, &u32Fix, &bFixValid, nullptr)) {
    if (s_GPSState == 1) return FALSE;
    if (s_u8ErrorCnt <= 7) {
      ++s_u8ErrorCnt;
      return FALSE;
    }
    T_NAV_vSetNavUIError(No_GPS_Receiver_Connected);
    s_GPSState = 1;
    return FALSE;
  }
  BOOLEAN bLatValid = FALSE, bLonValid = FALSE, bHdgValid = FALSE;
  bool bAll = false;
  if (H_DATABASE_bFetchS32(FCID_ILAT, pnBoatLat, &bLatValid, nullptr) &&
      H_DATABASE_bFetchS32(FCID_ILON, pnBoatLon, &bLonValid, nullptr) &&
      H_DATABASE_bFetchFloat(FCID_IHDG, pfBoatHeading, &bHdgValid, nullptr))
    bAll = true;
  if (!bFixValid) {
    if (s_GPSState == 1) return TRUE;
    if (s_u8ErrorCnt > 7) {
      T_NAV_vSetNavUIError(No_GPS_Receiver_Connected);
      s_GPSState = 1;
      return TRUE;
    }
    ++s_u8ErrorCnt;
    if (s_GPSState == 3) s_u8ErrorCnt = 0;
    return TRUE;
  }
  // A full fix needs the fix value non-zero and latitude, longitude and heading each present and
  // valid. The error is cleared only on entering state 3, so a later draw does not touch the
  // message again.
  if (u32Fix != 0 && bAll && bLatValid && bLonValid && bHdgValid) {
    if (s_GPSState != 3) {
      T_NAV_vClearNavUIError();
      s_GPSState = 3;
    }
    s_u8ErrorCnt = 0;
    return TRUE;
  }
  if (s_GPSState == 2) return TRUE;
  if (s_u8ErrorCnt <= 7) {
    ++s_u8ErrorCnt;
    if (s_GPSState == 3) s_u8ErrorCnt = 0;
    return TRUE;
  }
  T_NAV_vSetNavUIError(No_GPS_Position_Fix);
  s_GPSState = 2;
  return TRUE;
}

// TRUE means that a receiver reports but has no usable fix. FALSE covers both a full fix and a fix
// value that is missing or invalid, so it must not be read as "position available".
BOOLEAN T_CHART_bGPSNoFix(void) {
  U32 u32Fix = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_IPFI, &u32Fix, &bValid, nullptr) || !bValid) return FALSE;
  if (u32Fix == 0) return TRUE;
  for (FOURCHARID id : {FCID_ILAT, FCID_ILON, FCID_IHDG}) {
    BOOLEAN b = FALSE;
    if (!H_DATABASE_bFetch(id, nullptr, &b, nullptr) || !b) return TRUE;
  }
  return FALSE;
}

// ---- Auto range and auto zoom.

S32 T_CHART_sGetAutoRangeScale(POINT* pptBoatMM, POINT* pptWaypoint, U32 xSize, U32 ySize) {
  // 32 minus the base-2 logarithm, rounded down, inverts pixels = 1 << (32 - step). Ratios below 2
  // are answered directly because the leading-zero count is undefined for zero.
  auto fit = [](U64 r) { return r < 2 ? 32 : 32 - (63 - __builtin_clzll(r)); };
  U64 dx = static_cast<U64>(std::llabs(static_cast<S64>(pptWaypoint->x) - pptBoatMM->x));
  // A waypoint due north or south of the boat would otherwise divide by zero.
  if (dx == 0) dx = 1;
  const S32 sx = fit(static_cast<U32>((static_cast<U64>(xSize) << 20) / dx));
  const U64 dy = static_cast<U64>(std::llabs(static_cast<S64>(pptWaypoint->y) - pptBoatMM->y));
  S32 sy;
  if (dy > 0) {
    sy = fit(static_cast<U32>((static_cast<U64>(ySize) << 20) / dy));
  } else {
    const U32 p = static_cast<U32>(static_cast<U64>(ySize) << 20);
    sy = p == 0 ? 32 : 32 - (31 - __builtin_clz(p));
  }
  const S32 s = std::min(std::max(sx, sy), 23);
  if (s <= 10) return 11;
  // One step coarser halves the pixels, because only half the pane lies between the centred boat
  // and the edge. For 10000 m across 800 pixels the ratio is 83886, giving step 16, where the
  // distance takes 625 pixels; step 17 takes 312.5 and fits in 400.
  if (s <= 19) return s + 1;
  return s;
}

S32 T_CHART_s32GetSpeedRange(float fSpeedOverGroundMPH) {
  if (fSpeedOverGroundMPH < 6.0f) return 0;
  if (fSpeedOverGroundMPH <= 20.0f) return 1;
  if (fSpeedOverGroundMPH <= 49.0f) return 2;
  return 3;
}

namespace {
float s_fSpeedMph() { return H_DATABASE_fFetchOr(FCID_ISOG, 0.0f) * kMpsToMph; }
}  // namespace

// Zero means "leave the scale alone": below 6 mph the caller does not write SNCS.
S32 T_CHART_s32GetAutoZoomScale(void) {
  switch (T_CHART_s32GetSpeedRange(s_fSpeedMph())) {
    case 1: return 13;
    case 2: return 14;
    case 3: return 15;
    default: return 0;
  }
}

// Reports a change of speed range once three readings in a row agree. From 0, 0, 0 the readings 1,
// 1 return FALSE and the third 1 returns TRUE; storing r in the oldest slot then stops the fourth
// from reporting again. Only a step to a neighbouring range is reported. Each call shifts the
// history, so the result depends on how often it is called.
BOOLEAN T_CHART_bCrossSpeedRange(void) {
  if (!H_DATABASE_bFetchBooleanOr(FCID_SAZM, FALSE)) return FALSE;
  const S32 r = T_CHART_s32GetSpeedRange(s_fSpeedMph());
  if (r == s32LastSpeedRange[0] && r == s32LastSpeedRange[1] &&
      std::abs(s32LastSpeedRange[2] - r) == 1) {
    s32LastSpeedRange[2] = r;
    return TRUE;
  }
  s32LastSpeedRange[2] = s32LastSpeedRange[1];
  s32LastSpeedRange[1] = s32LastSpeedRange[0];
  s32LastSpeedRange[0] = r;
  return FALSE;
}

S32 T_CHART_s32GetChartOrientationAngle(BOOLEAN bCursorActive) {
  float f = 0.0f;
  if (bCursorActive && H_DATABASE_bFetchFloat(FCID_ICHD, &f, nullptr, nullptr))
    return static_cast<S32>(std::lround(f));
  return 0;
}

// Only raises a flag; the repaint happens in the next redraw test, of whichever view draws first.
void T_CHART_vReRenderAll(void) { s_bReRenderAll.store(true); }

void* T_CHART_vpAlloc(void) { return nullptr; }

namespace {

// Step 5: the pane centres on the cursor while it is active in this pane (the chart then
// turns to the cursor's chart heading), else on the boat, north up.
void s_vCentre(NAV_VIEW_INFO* pNVI, LAYER_ID layer, SPLIT_WINDOW_TYPE eActive) {
  S32 nCurLat = 0, nCurLon = 0;
  float fCurHeading = 0.0f;
  // The cursor values go into locals first, so if one of them is missing the pane falls back to
  // the boat without a half-filled centre.
  if (T_NAV_bIsMyChartCursorView(layer, eActive) && H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE) &&
      H_DATABASE_bFetchS32(FCID_ICLT, &nCurLat, nullptr, nullptr) &&
      H_DATABASE_bFetchS32(FCID_ICLN, &nCurLon, nullptr, nullptr) &&
      H_DATABASE_bFetchFloat(FCID_ICHH, &fCurHeading, nullptr, nullptr)) {
    pNVI->bCursorActive = TRUE;
    pNVI->ptCenterMM = POINT{nCurLon, nCurLat};
    pNVI->fHeading = fCurHeading;
    pNVI->nChartRotation = T_CHART_s32GetChartOrientationAngle(TRUE);
  } else {
    pNVI->bCursorActive = FALSE;
    pNVI->ptCenterMM = pNVI->ptBoatMM;
    pNVI->fHeading = pNVI->fBoatHeading;
    pNVI->nChartRotation = 0;
    H_DATABASE_bUpdateValueFloat(FCID_ICHH, 0.0f, P_NORMAL);
  }
  // One correction is enough for headings from -360 to below 720. It matters after rounding: a
  // heading of 359.7 becomes 360 and must be stored as 0.
  if (pNVI->nChartRotation >= 360) pNVI->nChartRotation -= 360;
  if (pNVI->nChartRotation < 0) pNVI->nChartRotation += 360;
}

// Step 10: while a destination waypoint is navigated with auto range on, the scale that
// shows boat and waypoint in nWidth x nHeight pixels replaces SNCS when it differs.
void s_vAutoRange(NAV_VIEW_INFO* pNVI, S32 nScaleSetting, S32 nWidth, S32 nHeight) {
  // 0xFFFF marks "no destination". Auto range also stands back while the cursor is active or IARO
  // is set, so that it does not override the scale then in use.
  U32 u32Wp = 0xFFFF;
  if (H_DATABASE_u32FetchOr(FCID_INIP, 0) == 0 || !H_DATABASE_bFetchU32(FCID_IDWP, &u32Wp, nullptr, nullptr) ||
      u32Wp == 0xFFFF || !H_DATABASE_bFetchBooleanOr(FCID_SARS, FALSE) ||
      H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE) || H_DATABASE_bFetchBooleanOr(FCID_IARO, FALSE))
    return;
  const WAYPOINT* pWp = T_NAV_pGetWaypoint(static_cast<U16>(u32Wp));
  if (pWp == nullptr) return;
  POINT ptWp = pWp->pt;
  // With data boxes on, the caller subtracts their width, which can leave zero or less in a narrow
  // pane; a negative number cast to unsigned would look like a huge pane, so 1 is the minimum.
  const S32 nFit = T_CHART_sGetAutoRangeScale(&pNVI->ptBoatMM, &ptWp, static_cast<U32>(std::max(nWidth, 1)),
                                              static_cast<U32>(std::max(nHeight, 1)));
  if (nFit != nScaleSetting) {
    H_DATABASE_bUpdateValueS32(FCID_SNCS, nFit, P_NORMAL);
    pNVI->nChartScale = T_CHART_nClampScale(s_nFetchS32(FCID_SNCS, nFit));
  }
}

// Steps 14 to 16: fill, grid and scale bar (at the right edge in the instrument views), then
// the pane is kept as the saved background.
void s_vRedrawBackground(NAV_VIEW_INFO* pNVI, const WINDOW_LOCATION& w, bool bCanSave) {
  s_vFillPane(pNVI->pBitmap, w, kChartBackground);
  T_CHART_vRenderLatLonLines(pNVI);
  const LAYER_ID view = U_VIEW_eCurrentView();
  if (view == CHART_INSTRUMENT_VIEW_PRIORITY || view == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY)
    T_CHART_vRenderChartScaleOnRight(pNVI, w.s32ClipRight - 2, pNVI->CenterOffset.y, menudraw::Bold14());
  else
    T_CHART_vRenderChartScale(pNVI, w.s32ClipLeft + 2, pNVI->CenterOffset.y, menudraw::Bold14());
  H_DATABASE_bUpdateEverythingS32(FCID_ICPM, pNVI->nPixelsPerMMM, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  // Saved here, before the overlay draws into the same frame, so that the buffer holds background
  // only. Without a save the state stays SBS_NONE, and the next draw repaints.
  if (bCanSave) {
    s_stateMain.eSavedBitmapState = SBS_COMPLETE;
    s_vCopyBand(pNVI->pBitmap, true);
  }
  s_u32ChartBackground = s_u32NewBackground(bCanSave);
  pNVI->u32BackgroundDraw = s_u32ChartBackground;
  s_NVI = *pNVI;
  s_NVI.pBitmap = nullptr;  // the frame copy lives only for this draw
}

}  // namespace

// ---- Chart view.

void T_CHART_vDrawChartView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  const WINDOW_LOCATION& w = psWindowSpec->drawWindow;
  const LAYER_ID layer = psWindowSpec->currentLayer;

  // Auto zoom by speed: only a raised one-shot flag changes the scale.
  if (H_DATABASE_bFetchBooleanOr(FCID_SAZM, FALSE) &&
      (H_DATABASE_bFetchBooleanOr(FCID_IAZR, FALSE) || H_DATABASE_bFetchBooleanOr(FCID_IARO, FALSE)) &&
      s_bUpdateAutoZoomScale) {
    s_bUpdateAutoZoomScale = FALSE;
    const S32 nScale = T_CHART_s32GetAutoZoomScale();
    if (nScale != 0) H_DATABASE_bUpdateValueS32(FCID_SNCS, nScale, P_NORMAL);
  }

  // While a popup shows a chart, this pane is only filled, so it does not compete for the shared
  // saved buffer. Once the menu value is valid and no longer 13, the flag is dropped and normal
  // drawing resumes in the same call.
  if (s_bHasChartInPopupWindow) {
    U32 u32Menu = 0;
    BOOLEAN bValid = FALSE;
    H_DATABASE_bFetchU32(FCID_CMNU, &u32Menu, &bValid, nullptr);
    if (!bValid || u32Menu == 13) {
      s_vFillPane(pBitmap, w, kChartBackground);
      return;
    }
    s_bHasChartInPopupWindow = FALSE;
  }

  NAV_VIEW_INFO nvi{};
  BOOLEAN bCourseUp = FALSE;
  S32 nScale = 0;
  // Only the presence of SCUV matters here; its value is not used in this function. Until both
  // settings have been written the pane stays empty, and the GPS check, last in the condition, is
  // not run or counted.
  const bool bCuv = H_DATABASE_bFetchBoolean(FCID_SCUV, &bCourseUp, nullptr, nullptr);
  const bool bScale = H_DATABASE_bFetchS32(FCID_SNCS, &nScale, nullptr, nullptr);
  if (!bCuv || !bScale ||
      !T_CHART_bCheckErrorConditions(&nvi.ptBoatMM.y, &nvi.ptBoatMM.x, &nvi.fBoatHeading)) {
    s_vFillPane(pBitmap, w, kChartBackground);
    return;
  }
  nvi.nChartScale = T_CHART_nClampScale(nScale);

  BITMAP bm = s_bmClippedTo(pBitmap, w);
  nvi.pBitmap = &bm;

  s_vCentre(&nvi, layer, psWindowSpec->activeWindow);
  gr_ResetRotationContext(&nvi.RotContext);
  if (nvi.nChartRotation != 0) gr_SetRotationAngle(&nvi.RotContext, nvi.nChartRotation);

  gr_InitGC(&nvi.GrContext, bm.pixels_wide_full_screen, bm.pixels_high_full_screen,
            reinterpret_cast<U16*>(bm.pBuffer));
  gr_SetPatternStatus(&nvi.GrContext, 0);
  gr_SetBitmapZoom(&nvi.GrContext, 1, 1);
  gr_SetBitmapDirection(&nvi.GrContext, 0);
  gr_SetTranspAttr(&nvi.GrContext, 0, 15);

  const S32 nWidth = w.s32ClipRight - w.s32ClipLeft + 1;
  const S32 nPaneHeight = w.s32ClipTop - w.s32ClipBottom + 1;
  nvi.nWindowWidth = nWidth;
  nvi.nWindowHeight = bm.pixels_high_full_screen;
  // A pane of another width covers other columns of the saved buffer, so what is stored there
  // cannot be reused.
  if (nWidth != s_nWindowWidth) {
    s_nWindowWidth = nWidth;
    s_stateMain.eSavedBitmapState = SBS_NONE;
  }
  gr_SetClipArea(&nvi.GrContext, w.s32ClipLeft, w.s32ClipBottom, nWidth, nPaneHeight);

  const bool bBoxes = s_eDataBoxOption.load() == CHART_DATA_BOX_BOXES;
  // With the boxes on and the pane starting under them, the centre is that of the columns to the
  // right of the box column, so the boat is not hidden behind it.
  nvi.CenterOffset.x = (bBoxes && w.s32ClipLeft < CHART_DATA_BOX_WIDTH)
                           ? (nWidth - CHART_DATA_BOX_WIDTH) / 2 + CHART_DATA_BOX_WIDTH
                           : w.s32ClipLeft + nWidth / 2;
  nvi.CenterOffset.y = w.s32ClipBottom + nPaneHeight / 2;
  if (nvi.bCursorActive) {
    H_DATABASE_bUpdateValueS32(FCID_ICPX, nvi.CenterOffset.x, P_NORMAL);
    H_DATABASE_bUpdateValueS32(FCID_ICPY, nvi.CenterOffset.y, P_NORMAL);
  }

  // Auto range may replace nChartScale, so it has to run before the pixel ratio is derived, and
  // the ratio before the vessel offset that divides by it. At step 13 the ratio is 1 << 19 =
  // 524288.
  s_vAutoRange(&nvi, nScale, bBoxes ? nWidth - CHART_DATA_BOX_WIDTH : nWidth, nPaneHeight);
  nvi.nPixelsPerMMM = static_cast<S32>(1u << (32 - nvi.nChartScale));

  S32 nOffsetWidth = nWidth;
  if (s_bOffsetWidthReduced(psWindowSpec)) nOffsetWidth -= 158;
  if (!nvi.bCursorActive) {
    s_vVesselOffset(&nvi, nOffsetWidth);
  } else {
    // A cursor-centred pane has no vessel offset. Writing zeros keeps the stored values true to
    // the screen and makes the speed hysteresis start afresh.
    s_vWriteFloat(FCID_OSXS, 0.0f);
    s_vWriteFloat(FCID_OSYS, 0.0f);
  }

  const bool bCanSave = s_bSaveFits(&bm);
  if (!bCanSave) s_stateMain.eSavedBitmapState = SBS_NONE;
  if (s_bNeedsRedraw(nvi, layer)) {
    s_vRedrawBackground(&nvi, w, bCanSave);
  } else {
    // The reused background was drawn for a centre up to half a pixel away. Taking over its
    // geometry makes the overlay line up with the grid below it instead of with the newer
    // position.
    nvi.nChartRotation = s_NVI.nChartRotation;
    nvi.ptCenterMM = s_NVI.ptCenterMM;
    nvi.RotContext = s_NVI.RotContext;
    nvi.nPixelsPerMMM = s_NVI.nPixelsPerMMM;
    nvi.u32BackgroundDraw = s_u32ChartBackground;
    // The overlay restores the saved background only when it does not cover the pane with
    // its kept layer.
    if (nvi.u32BackgroundDraw != 0) {
      nvi.pfnPendingBackground = s_vRestoreBand;
    } else {
      s_vCopyBand(&bm, false);
    }
  }
  T_NAV_vDrawChartOverlay(&nvi, TRUE, FALSE);
  if (nvi.pfnPendingBackground != nullptr) s_vCopyBand(&bm, false);  // no overlay was drawn
}

// ---- Highway view.

namespace {

constexpr U32 kHighwayBackground = 96;
NAV_VIEW_INFO s_HighwayNVI = {};  // the last complete draw
S32 s_nHighwayLastCenterX = -1;

// Stricter than the chart's test: any change of centre repaints, and so does a heading change of
// 0.0001 degrees or more. The negated comparison also repaints for a heading that is not a number.
// A pane that cannot be saved repaints each time.
bool s_bHighwayNeedsRedraw(const NAV_VIEW_INFO& nvi, LAYER_ID layer, bool bCanSave) {
  bool bRedraw = !bCanSave;
  if (layer != s_eView) {
    s_eView = layer;
    bRedraw = true;
  }
  if (s_bReRenderAll.exchange(false)) s_stateMain.bInvalidateSavedBitmap = TRUE;
  if (s_stateMain.bInvalidateSavedBitmap) {
    s_stateMain.bInvalidateSavedBitmap = FALSE;
    s_stateMain.eSavedBitmapState = SBS_NONE;
    bRedraw = true;
  }
  if (nvi.CenterOffset.x != s_nHighwayLastCenterX) bRedraw = true;
  s_nHighwayLastCenterX = nvi.CenterOffset.x;
  if (nvi.nChartScale != s_HighwayNVI.nChartScale || nvi.ptCenterMM.x != s_HighwayNVI.ptCenterMM.x ||
      nvi.ptCenterMM.y != s_HighwayNVI.ptCenterMM.y || !(std::fabs(nvi.fHeading - s_HighwayNVI.fHeading) < 0.0001f))
    bRedraw = true;
  return bRedraw;
}

}  // namespace

void T_CHART_vDrawHighwayView(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  const WINDOW_LOCATION& w = psWindowSpec->drawWindow;
  const LAYER_ID layer = psWindowSpec->currentLayer;
  NAV_VIEW_INFO nvi{};
  S32 nScale = 0;
  if (!H_DATABASE_bFetchS32(FCID_SNBS, &nScale, nullptr, nullptr) ||
      !T_CHART_bCheckErrorConditions(&nvi.ptBoatMM.y, &nvi.ptBoatMM.x, &nvi.fBoatHeading)) {
    s_vFillPane(pBitmap, w, kChartBackground);
    return;
  }
  nvi.nChartScale = T_CHART_nClampScale(nScale);
  float fCompass = 0.0f;
  // The compass heading, when present, replaces the boat heading before the view is turned by it.
  if (H_DATABASE_bFetchFloat(FCID_IHDC, &fCompass, nullptr, nullptr)) nvi.fBoatHeading = fCompass;

  BITMAP bm = s_bmClippedTo(pBitmap, w);
  nvi.pBitmap = &bm;

  S32 nCurLat = 0, nCurLon = 0;
  float fCurHeading = 0.0f;
  if (T_NAV_bIsMyBirdsEyeCursorView(layer, psWindowSpec->activeWindow) &&
      H_DATABASE_bFetchBooleanOr(FCID_ICAC, FALSE) && H_DATABASE_bFetchS32(FCID_ICLT, &nCurLat, nullptr, nullptr) &&
      H_DATABASE_bFetchS32(FCID_ICLN, &nCurLon, nullptr, nullptr) &&
      H_DATABASE_bFetchFloat(FCID_ICHD, &fCurHeading, nullptr, nullptr)) {
    nvi.bCursorActive = TRUE;
    nvi.ptCenterMM = POINT{nCurLon, nCurLat};
    nvi.fHeading = fCurHeading;
  } else {
    nvi.bCursorActive = FALSE;
    nvi.ptCenterMM = nvi.ptBoatMM;
    nvi.fHeading = nvi.fBoatHeading;
  }
  gr_ResetRotationContext(&nvi.RotContext);
  gr_SetRotationAngle(&nvi.RotContext, nvi.fHeading);

  gr_InitGC(&nvi.GrContext, bm.pixels_wide_full_screen, bm.pixels_high_full_screen,
            reinterpret_cast<U16*>(bm.pBuffer));
  gr_SetPatternStatus(&nvi.GrContext, 0);
  gr_SetBitmapZoom(&nvi.GrContext, 1, 1);
  gr_SetBitmapDirection(&nvi.GrContext, 0);
  gr_SetTranspAttr(&nvi.GrContext, 0, 15);
  // The grid stays in the visible region; the clip keeps a split pane's lines off its
  // neighbour as well.
  gr_SetClipArea(&nvi.GrContext, w.s32ClipLeft, w.s32ClipBottom, w.s32ClipRight - w.s32ClipLeft + 1,
                 w.s32ClipTop - w.s32ClipBottom + 1);
  nvi.nWindowWidth = w.s32ClipRight - w.s32ClipLeft + 1;
  nvi.nWindowHeight = bm.pixels_high_full_screen;

  // This function does not set CenterOffset itself, yet the redraw test compares its x and the sky
  // is drawn around it, so this call must come before both.
  T_CHART_vCalculateHighwayParameters(&nvi, w.s32ClipLeft, w.s32ClipRight, layer);

  const bool bCanSave = s_bSaveFits(&bm);
  if (s_bHighwayNeedsRedraw(nvi, layer, bCanSave)) {
    s_vFillPane(&bm, w, kHighwayBackground);
    T_CHART_vRenderHighwayGrid(&nvi);
    // The grid is saved without overlay, sky or compass; those are drawn again on each call below.
    if (bCanSave) s_vCopyBand(&bm, true);
    s_u32HighwayBackground = s_u32NewBackground(bCanSave);
    nvi.u32BackgroundDraw = s_u32HighwayBackground;
    s_HighwayNVI = nvi;
  } else {
    nvi.u32BackgroundDraw = s_u32HighwayBackground;
    if (nvi.u32BackgroundDraw != 0) {
      nvi.pfnPendingBackground = s_vRestoreBand;
    } else {
      s_vCopyBand(&bm, false);
    }
  }
  T_NAV_vDrawHighwayOverlay(&nvi);
  if (nvi.pfnPendingBackground != nullptr) s_vCopyBand(&bm, false);  // no overlay was drawn
  // The sky comes after the overlay, so it covers whatever the overlay drew in that area.
  T_CHART_vRenderHighwaySky(&bm, nvi.CenterOffset.x);
  if (!T_NAV_bIsMyInstrumentView(layer)) T_NAV_vDrawHighwayCompass(&nvi);
}

// ---- Popup chart: the preview of the waypoint manager and the editors, north up, centred on
// the given position, with only the listed items and the boat. It shares the saved background
// with the chart view (its own pane geometry and last complete draw).

namespace {

S32 s_nPopupWindowWidth = 0;
NAV_VIEW_INFO s_PopupNVI = {};

}  // namespace

void T_CHART_vEnableChartInPopupWindow(BOOLEAN bEnable) {
  s_bHasChartInPopupWindow = bEnable;
  // The popup has left its own background in the shared buffer, so closing it must force the chart
  // to repaint. This writes the plain view state, not the atomic flag, and so belongs on the view
  // task.
  if (!bEnable) s_stateMain.bInvalidateSavedBitmap = TRUE;
}

void T_CHART_vDrawChartInPopupWindow(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec, POINT* pChartCenterPosition,
                                     U16* pTwrItemsToShow) {
  if (!s_bHasChartInPopupWindow || pBitmap == nullptr || psWindowSpec == nullptr || pChartCenterPosition == nullptr)
    return;
  const WINDOW_LOCATION& w = psWindowSpec->drawWindow;
  NAV_VIEW_INFO nvi{};
  S32 nScale = 0;
  // The popup has its own scale setting, INCN, so zooming the preview leaves the chart's SNCS
  // unchanged.
  if (!H_DATABASE_bFetchS32(FCID_INCN, &nScale, nullptr, nullptr) ||
      !T_CHART_bCheckErrorConditions(&nvi.ptBoatMM.y, &nvi.ptBoatMM.x, &nvi.fBoatHeading)) {
    s_vFillPane(pBitmap, w, kChartBackground);
    return;
  }
  nvi.nChartScale = T_CHART_nClampScale(nScale);

  BITMAP bm = s_bmClippedTo(pBitmap, w);
  nvi.pBitmap = &bm;
  nvi.ptCenterMM = *pChartCenterPosition;
  nvi.fHeading = nvi.fBoatHeading;
  nvi.bCursorActive = FALSE;
  nvi.nChartRotation = 0;
  gr_ResetRotationContext(&nvi.RotContext);

  gr_InitGC(&nvi.GrContext, bm.pixels_wide_full_screen, bm.pixels_high_full_screen,
            reinterpret_cast<U16*>(bm.pBuffer));
  gr_SetPatternStatus(&nvi.GrContext, 0);
  gr_SetBitmapZoom(&nvi.GrContext, 1, 1);
  gr_SetBitmapDirection(&nvi.GrContext, 0);
  gr_SetTranspAttr(&nvi.GrContext, 0, 15);

  const S32 nWidth = w.s32ClipRight - w.s32ClipLeft + 1;
  const S32 nHeight = w.s32ClipTop - w.s32ClipBottom + 1;
  if (nWidth <= 0 || nHeight <= 0) return;
  nvi.nWindowWidth = nWidth;
  // Here the window height is that of the pane, whereas the chart and highway views store the full
  // screen height.
  nvi.nWindowHeight = nHeight;
  if (nWidth != s_nPopupWindowWidth) {
    s_nPopupWindowWidth = nWidth;
    s_stateMain.eSavedBitmapState = SBS_NONE;
  }
  gr_SetClipArea(&nvi.GrContext, w.s32ClipLeft, w.s32ClipBottom, nWidth, nHeight);
  nvi.CenterOffset = POINT{w.s32ClipLeft + nWidth / 2, w.s32ClipBottom + nHeight / 2};

  const bool bCanSave = s_bSaveFits(&bm);
  if (!bCanSave) s_stateMain.eSavedBitmapState = SBS_NONE;
  // Compared with the popup's own last draw, not the chart's. nPixelsPerMMM may still be unset in
  // nvi at this point, because the test reads it only from the last draw; both branches below fill
  // it in before the overlay needs it.
  if (s_bNeedsRedraw(nvi, psWindowSpec->currentLayer, s_PopupNVI)) {
    nvi.nPixelsPerMMM = static_cast<S32>(1u << (32 - nvi.nChartScale));
    s_vFillPane(&bm, w, kChartBackground);
    T_CHART_vRenderLatLonLines(&nvi);
    const LAYER_ID view = U_VIEW_eCurrentView();
    const FONT_DEF* pFont =
        U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
    if (view == CHART_INSTRUMENT_VIEW_PRIORITY || view == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) {
      T_CHART_vRenderChartScaleOnRight(&nvi, w.s32ClipRight - 2, w.s32ClipBottom + nHeight / 2, pFont);
    } else {
      T_CHART_vRenderChartScale(&nvi, w.s32ClipLeft + 2, w.s32ClipBottom + nHeight / 2, pFont);
    }
    s_stateMain.eSavedBitmapState = bCanSave ? SBS_COMPLETE : SBS_NONE;
    H_DATABASE_bUpdateEverythingS32(FCID_ICPM, nvi.nPixelsPerMMM, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    if (bCanSave) s_vCopyBand(&bm, true);
    s_PopupNVI = nvi;
    // The bitmap copy is on this call's stack, so the kept geometry must not point to it.
    s_PopupNVI.pBitmap = nullptr;
  } else {
    nvi.nPixelsPerMMM = s_PopupNVI.nPixelsPerMMM;
    s_vCopyBand(&bm, false);
  }
  T_NAV_vDrawChartTwrSelected(&nvi, pTwrItemsToShow);
}
