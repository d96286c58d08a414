// The track-style sample of the edit-track page, drawn through the chart kit as the chart
// draws tracks: the saved-track point bitmap for breadcrumbs, the dash pattern for short
// dashes, the pen for a thin line and the brush for a wide one. The navigation task
// registers the pattern and the bitmap at its start.
#include "wptmgr/t_nav_edit_sample.h"

#include "chart/t_nav_kit.h"
#include "platform/chartkit/chartkit.h"

namespace {

// Breadcrumbs repeat every 13 pixels along the sample.
constexpr S32 kDotPitch = 13;
// Kit palette colour 0 (colour-table entry 148).
constexpr S32 kSampleColor = 0;

void s_vDots(GR_CONTEXT* pGC, S32 x0, S32 x1, S32 y) {
  gr_SetPatternStatus(pGC, 0);
  gr_SetBitmapZoom(pGC, 1, 1);
  gr_SetBitmapDirection(pGC, 0);
  gr_SetTranspAttr(pGC, 0, 15);
  for (S32 x = x0; x <= x1; x += kDotPitch) {
    gr_SetAbsPenPos(pGC, x, y);
    gr_PrintBitmapWithType(pGC, NAV_KIT_BMP_TRACK_POINT, 0);
  }
}

void s_vDashes(GR_CONTEXT* pGC, S32 x0, S32 x1, S32 y) {
  gr_SetDrawingTool(pGC, STD_PEN);
  gr_SetPixelSize(pGC, 1);
  gr_SetPatternType(pGC, NAV_KIT_PATTERN);
  gr_SetPatternIndex(pGC, 0);
  gr_ResetPattern(pGC);
  gr_SetPatternStatus(pGC, 1);
  gr_SetAbsPenPos(pGC, x0, y);
  gr_DrawAbsLine(pGC, x1, y);
  gr_SetPatternStatus(pGC, 0);
}

void s_vLine(GR_CONTEXT* pGC, S32 x0, S32 x1, S32 y, S32 nTool, S32 nSize) {
  gr_SetDrawingTool(pGC, nTool);
  gr_SetPixelSize(pGC, nSize);
  gr_SetAbsPenPos(pGC, x0, y);
  gr_DrawAbsLine(pGC, x1, y);
  gr_SetDrawingTool(pGC, STD_PEN);
  gr_SetPixelSize(pGC, 1);
}

}  // namespace

void NAV_EDIT_vDrawStyleSample(BITMAP* pBitmap, U32 u32Style, S32 x0, S32 x1, S32 y) {
  // The kit's buffer pitch is its width: the context spans the whole buffer and is clipped
  // to the bitmap's drawing area.
  GR_CONTEXT gc;
  if (gr_InitGC(&gc, static_cast<S32>(pBitmap->__u32PixelWidthOfBuffer), pBitmap->pixels_high_full_screen,
                reinterpret_cast<U16*>(pBitmap->pBuffer)) != GR_SUCCESS) {
    return;
  }
  gr_SetClipArea(&gc, pBitmap->s32ClipLeft, pBitmap->s32ClipBottom, pBitmap->s32ClipRight - pBitmap->s32ClipLeft + 1,
                 pBitmap->s32ClipTop - pBitmap->s32ClipBottom + 1);
  gr_SetColor(&gc, kSampleColor);
  switch (u32Style) {
    case 0:
      s_vDots(&gc, x0, x1, y);
      break;
    case 1:
      s_vDashes(&gc, x0, x1, y);
      break;
    case 2:
      s_vLine(&gc, x0, x1, y, STD_PEN, 1);
      break;
    default:
      s_vLine(&gc, x0, x1, y, BRUSH, 2);
      break;
  }
}
