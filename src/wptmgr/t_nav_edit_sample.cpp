// The track-style sample of the edit-track page. Drawn here with the raster library until the
// chart kit's pattern and palette-bitmap operations are part of the program (then the sample
// is drawn through the kit, like the tracks on the chart).
#include "wptmgr/t_nav_edit_sample.h"

#include "graphics/g_box.h"
#include "graphics/g_circle.h"
#include "graphics/g_color.h"
#include "graphics/g_line.h"

namespace {

// Chart colour 0 is colour-table entry 148.
COLOR s_colSample(void) { return gCOLOR_pcolColorTable[148]; }

}  // namespace

void NAV_EDIT_vDrawStyleSample(BITMAP* pBitmap, U32 u32Style, S32 x0, S32 x1, S32 y) {
  const COLOR col = s_colSample();
  switch (u32Style) {
    case 0:  // large dots every 13 pixels
      for (S32 x = x0; x <= x1; x += 13) {
        const POINT pt{x, y - 2};
        G_BOX_vDrawFilled(pBitmap, col, &pt, 5, 5);
      }
      break;
    case 1:  // short dashes: 4 on, 4 off
      for (S32 x = x0; x <= x1; x += 8) {
        const POINT a{x, y}, b{x + 3 < x1 ? x + 3 : x1, y};
        G_LINE_vDraw(pBitmap, col, &a, &b);
      }
      break;
    case 2: {
      const POINT a{x0, y}, b{x1, y};
      G_LINE_vDraw(pBitmap, col, &a, &b);
      break;
    }
    default: {
      const POINT pt{x0, y};
      G_BOX_vDrawFilled(pBitmap, col, &pt, static_cast<U32>(x1 - x0 + 1), 2);
      break;
    }
  }
}
