// History bitmaps of the sonar windows and the colour blends of the blended windows. The
// bitmaps are created by the history task at start; columns are written on the processing
// task's thread and by the total redraw on the view task, each write under mutex 4.
#include "sonarview/s_sonarhistory.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>

#include "graphics/g_bitmap.h"
#include "graphics/g_color.h"
#include "sonar/s_water.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/t_n_history.h"
#include "system/h_database.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"

namespace {

constexpr U32 BYTES_PER_BITMAP = HISTORY_BITMAP_WIDTH * HISTORY_BITMAP_HEIGHT * sizeof(COLOR);  // 787,200

// The seven history bitmaps' pixels, window k at k x 787,200 bytes.
alignas(8) U32 au32HistoryBuffer[SONAR_WINDOWS * BYTES_PER_BITMAP / sizeof(U32)];
BITMAP s_aHistoryBitmap[SONAR_WINDOWS];

BEAM_BLEND s_sBeamBlend[SONAR_HISTORY_BEAMS] = {
    {BEAM_NONE, nullptr}, {BEAM_NONE, nullptr}, {BEAM_NONE, nullptr}, {BEAM_NONE, nullptr},
    {BEAM_NONE, nullptr}, {BEAM_NONE, nullptr}, {BEAM_NONE, nullptr},
};
std::atomic<bool> s_bIsTruePV{false};
std::atomic<U32> s_u32AmplitudeAdjust{0};
std::atomic<bool> s_bForceResample{false};

constexpr U32 TRANSDUCER_FLANKVIEW_WITH_2D_BLEND = 34;

bool s_bIn(U32 v, std::initializer_list<U32> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// Sample index of a depth in metres at the 26 us sample clock.
S64 s_s64DepthToSample(float fMetres) {
  const double dMicroseconds = static_cast<double>(fMetres) * 2000000.0 / g_u32SpeedOfSoundInWater;
  const U32 u32Time = dMicroseconds > 0 ? static_cast<U32>(dMicroseconds) : 0;
  return (static_cast<S64>(u32Time) + 13) / 26;
}

void s_vSetBlend(BEAM beam, BEAM target, BLENDING_FUNCTION pf) {
  s_sBeamBlend[beam].beamBlend = target;
  s_sBeamBlend[beam].pfBlend = pf;
}

// (beta x max + alpha x min) >> 8 of a set of samples; a down sample less the amplitude
// adjustment may be negative, so the result is clamped to a byte.
U8 s_u8Mix(S32 s32Max, S32 s32Min, S32 s32Alpha) {
  const S32 s32 = ((256 - s32Alpha) * s32Max + s32Alpha * s32Min) >> 8;
  return static_cast<U8>(std::clamp(s32, 0, 255));
}

}  // namespace

void S_SONARHISTORY_vCreateHistoryBitmaps(void) {
  const COLOR colorFill = gCOLOR_pcolColorTable[0];
  for (int k = 0; k < SONAR_WINDOWS; ++k) {
    const U32* pu32Pixels = au32HistoryBuffer + k * (BYTES_PER_BITMAP / sizeof(U32));
    BITMAP* p = G_BUFFERS_pCreateBitmap(HISTORY_BITMAP_WIDTH, HISTORY_BITMAP_HEIGHT, &s_aHistoryBitmap[k], pu32Pixels);
    G_BMP_vSet(p, colorFill);
    SONAR_HISTORY& h = SonarViewInfo.Window[k].ScreenHistory;
    h.pBmp = p;
    h.u16NextFreeColumn = 0;
    h.Resource = RES_HISTORY;
  }
  s_vSetBlend(BEAM_LOW_FREQUENCY, BEAM_BLENDED_DOWN, colorBlend83);
  s_vSetBlend(BEAM_HIGH_FREQUENCY, BEAM_BLENDED_DOWN, colorBlend200);
  T_N_HISTORY_vSetPVBeamBlend();
}

BEAM_BLEND* S_SONARHISTORY_pBeamBlend(BEAM beam) { return beam < SONAR_HISTORY_BEAMS ? &s_sBeamBlend[beam] : nullptr; }

void vDrawColumnInHistory(const U16* pNewColumn, SONAR_HISTORY* pHistory, U32 u32UpperPixel, U32 u32LowerPixel) {
  BITMAP* pBmp = pHistory->pBmp;
  if (pBmp == nullptr || pBmp->pBuffer == nullptr) return;
  L_MUTEX_LockWait(static_cast<MUTEX>(pHistory->Resource));
  const S64 H = pBmp->pixels_high_full_screen;
  const S64 W = pBmp->__u32PixelWidthOfBuffer;
  const S64 x = pHistory->u16NextFreeColumn;
  const S64 U = u32UpperPixel;
  const S64 L = u32LowerPixel;
  COLOR* pPixels = reinterpret_cast<COLOR*>(pBmp->pBuffer);
  const COLOR colorBackground = S_SONARPALETTE_colorBackGround();
  // Value i lands on logical row U - i, that is physical row H - U - 1 + i. Rows past the
  // bottom of the buffer (when U is below the top row) are not written.
  const S64 s64FirstRow = H - U - 1;
  const S64 s64Samples = (U < H && L <= U) ? U - L + 1 : 0;
  for (S64 i = 0; i < H; ++i) {
    const S64 row = s64FirstRow + i;
    if (row < 0) continue;
    if (row >= H) break;
    pPixels[x + W * row] = i < s64Samples ? pNewColumn[i] : colorBackground;
  }
  pHistory->u16NextFreeColumn = static_cast<U16>(x >= pBmp->pixels_wide - 1 ? 0 : x + 1);
  L_MUTEX_Unlock(static_cast<MUTEX>(pHistory->Resource));
}

void S_SONARHISTORY_vAdvance(SONAR_HISTORY* pHistory) {
  if (pHistory->pBmp == nullptr) return;
  L_MUTEX_LockWait(static_cast<MUTEX>(pHistory->Resource));
  const S32 x = pHistory->u16NextFreeColumn;
  pHistory->u16NextFreeColumn = static_cast<U16>(x >= pHistory->pBmp->pixels_wide - 1 ? 0 : x + 1);
  L_MUTEX_Unlock(static_cast<MUTEX>(pHistory->Resource));
}

COLOR colorBlend83(COLOR OriginalColor, U32, BOOLEAN bNoiseTooHigh) {
  return bNoiseTooHigh ? S_SONARPALETTE_colorBackGround() : OriginalColor;
}

COLOR colorBlend200(COLOR OriginalColor, U32 u32DepthInSamples, BOOLEAN) {
  // The sample 220 m deep: (two-way time of 220 m in us + 13) / 26, in integers.
  const U32 u32Limit = (440000000u / g_u32SpeedOfSoundInWater + 13) / 26;
  return u32DepthInSamples < u32Limit ? OriginalColor : S_SONARPALETTE_colorBackGround();
}

COLOR colorBlendPVLeft(COLOR OriginalColor, U32, BOOLEAN) { return OriginalColor; }
COLOR colorBlendPVRight(COLOR OriginalColor, U32, BOOLEAN) { return OriginalColor; }

void T_N_HISTORY_vSetPVBeamBlend(void) {
  const U32 T = H_DATABASE_u32FetchOr(FCID_SSTS, 0);
  if (s_bIn(T, {15, 17, 18, 26, 28, 30, 31, 33, 35})) {
    s_bIsTruePV = true;
    s_vSetBlend(BEAM_HIGH_FREQUENCY, BEAM_BLENDED_DOWN, colorBlend200);
    s_vSetBlend(BEAM_FLANKVIEW_LEFT, BEAM_NONE, nullptr);
    s_vSetBlend(BEAM_FLANKVIEW_RIGHT, BEAM_NONE, nullptr);
    s_vSetBlend(BEAM_PLUMBVIEW, BEAM_PLUMBVIEW_COMBINED, colorBlendPVRight);
    return;
  }
  s_bIsTruePV = false;
  // Beam 1 returns to the dual-beam picture unless the flankview ping mode below takes it.
  s_vSetBlend(BEAM_HIGH_FREQUENCY, BEAM_BLENDED_DOWN, colorBlend200);
  if (s_bIn(T, {5, 9, 10, 16, 25, 34})) {
    s_vSetBlend(BEAM_FLANKVIEW_LEFT, BEAM_PLUMBVIEW_COMBINED, colorBlendPVLeft);
    s_vSetBlend(BEAM_FLANKVIEW_RIGHT, BEAM_PLUMBVIEW_COMBINED, colorBlendPVRight);
    s_vSetBlend(BEAM_PLUMBVIEW, BEAM_NONE, nullptr);
    if (H_DATABASE_u32FetchOr(FCID_YST2, 0) == TRANSDUCER_FLANKVIEW_WITH_2D_BLEND)
      s_vSetBlend(BEAM_HIGH_FREQUENCY, BEAM_PLUMBVIEW_COMBINED, colorBlendPVLeft);
    return;
  }
  s_vSetBlend(BEAM_FLANKVIEW_LEFT, BEAM_NONE, nullptr);
  s_vSetBlend(BEAM_FLANKVIEW_RIGHT, BEAM_NONE, nullptr);
  s_vSetBlend(BEAM_PLUMBVIEW, BEAM_NONE, nullptr);
}

BOOLEAN T_N_HISTORY_bIsTruePV(void) { return s_bIsTruePV ? TRUE : FALSE; }

void S_SONARHISTORY_vSetAmplitudeAdjust(U32 u32Adjust) { s_u32AmplitudeAdjust = u32Adjust; }
U32 S_SONARHISTORY_u32AmplitudeAdjust(void) { return s_u32AmplitudeAdjust; }

void vCombinePlumbviewBeams(const U8* pu8LeftColumn, const U8* pu8RightColumn, const U8* pu8DownColumn,
                            U8* pu8OutputColumn, float fDepthInSample, BOOLEAN bForZoom) {
  const float fLower = T_N_HISTORY_fGetLowerRangeForDisplay();
  const float fUpper = H_DATABASE_fFetchOr(FCID_SSUD, 0.0f);

  U32 u32Blend = 0;
  BOOLEAN bValid = FALSE;
  const bool bKnown = H_DATABASE_bFetchU32(FCID_SDBW, &u32Blend, &bValid, nullptr) && bValid;
  const S32 P = bKnown && u32Blend == 0 ? 100 : bKnown && u32Blend == 1 ? 65 : 0;
  const S32 alpha = P * 256 / 100;

  const SONAR_WINDOW* pWindow = S_SONARWINDOW_pBeamLinks(BEAM_PLUMBVIEW_COMBINED)->pMain;
  if (pWindow == nullptr) return;
  const U32 h = pWindow->u32HistoryHeight;
  if (h == 0 || h > HISTORY_BITMAP_HEIGHT) return;

  // Row of the bottom in the window; rows below it mix in the down beam.
  const S64 s64FromTop = s_s64DepthToSample(fDepthInSample) - s_s64DepthToSample(fUpper);
  const S64 s64Span = s_s64DepthToSample(fLower) - s_s64DepthToSample(fUpper);
  U32 B = 0;
  if (s64FromTop >= 1 && s64Span > 0)
    B = static_cast<U32>(std::min(static_cast<double>(s64FromTop) / static_cast<double>(s64Span) * h,
                                  static_cast<double>(h)));

  const bool bWithDown = H_DATABASE_u32FetchOr(FCID_YST2, 0) == TRANSDUCER_FLANKVIEW_WITH_2D_BLEND;
  const S32 s32Adjust = static_cast<S32>(S_SONARHISTORY_u32AmplitudeAdjust());
  for (U32 i = 0; i < h; ++i) {
    const S32 l = pu8LeftColumn[i];
    const S32 r = pu8RightColumn[i];
    S32 s32Max = std::max(l, r);
    S32 s32Min = std::min(l, r);
    if (bWithDown && (bForZoom || (i >= 1 && i > B))) {
      const S32 d = bForZoom ? pu8DownColumn[i] : static_cast<S32>(pu8DownColumn[i]) - s32Adjust;
      s32Max = std::max(s32Max, d);
      s32Min = std::min(s32Min, d);
    }
    pu8OutputColumn[i] = s_u8Mix(s32Max, s32Min, alpha);
  }
}

void S_SONARHISTORY_vSetForceResample(void) { s_bForceResample = true; }
BOOLEAN S_SONARHISTORY_bForceResample(void) { return s_bForceResample ? TRUE : FALSE; }
void S_SONARHISTORY_vClearForceResample(void) { s_bForceResample = false; }
