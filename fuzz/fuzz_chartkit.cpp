// Fuzz target: the chart kit's drawing operations on a small buffer. The input is a list of
// operations (tool, size, pattern, clip area, colour, pen position, line, bitmap print) with
// arbitrary 32-bit coordinates; nothing may be written outside the buffer, and a solid pen
// line must land on the raster library's pixels.
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/g_bitmap.h"
#include "graphics/g_line.h"
#include "platform/chartkit/chartkit.h"

namespace {

constexpr S32 W = 40, H = 24, kGuard = 64;

struct Reader {
  const uint8_t* p;
  size_t n;
  bool more() const { return n > 0; }
  uint8_t u8() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  S32 s32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | u8();
    return static_cast<S32>(v);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static COLOR palette[GR_PALETTE_SIZE];
  static bool bInit = [] {
    for (S32 i = 0; i < GR_PALETTE_SIZE; ++i) palette[i] = static_cast<COLOR>(0x1000 + i);
    gr_SetColorPalette(palette);
    const U8 rows[8] = {0xF0, 0xCC, 0xAA, 0x0F, 0xFF, 0x00, 0x81, 0x7E};
    gr_InitPattern(49, rows);
    U8 bm[5 * 3];
    for (U8 i = 0; i < sizeof bm; ++i) bm[i] = i;
    gr_InitBitmap(4, 5, 3, bm);
    return true;
  }();
  (void)bInit;

  // The buffer with guard areas before and after it that must stay untouched.
  std::vector<U16> mem(static_cast<size_t>(W * H + 2 * kGuard), 0xBEEF);
  U16* buf = mem.data() + kGuard;
  std::memset(buf, 0, W * H * sizeof(U16));
  GR_CONTEXT gc;
  gr_InitGC(&gc, W, H, buf);

  Reader r{data, size};
  while (r.more()) {
    switch (r.u8() % 9) {
      case 0: gr_SetDrawingTool(&gc, r.u8() % 3); break;
      case 1: gr_SetPixelSize(&gc, r.u8() % 5); break;
      case 2: gr_SetPatternStatus(&gc, r.u8() % 3); gr_SetPatternType(&gc, 49); break;
      case 3: gr_SetPatternIndex(&gc, r.u8() % 70); break;
      case 4: {
        const S32 l = r.s32(), b = r.s32(), w = r.s32(), h = r.s32();
        gr_SetClipArea(&gc, l, b, w, h);
        break;
      }
      case 5: gr_SetColor(&gc, r.s32()); break;
      case 6: {
        const S32 x = r.s32(), y = r.s32();
        gr_SetAbsPenPos(&gc, x, y);
        break;
      }
      case 7: {
        const S32 x0 = gc.nPenX, y0 = gc.nPenY, x = r.s32(), y = r.s32();
        const bool bPlain = !gc.bPattern && (gc.nTool == STD_PEN || gc.nPixelSize == 1);
        const bool bNear = x0 > -600 && x0 < 600 && y0 > -600 && y0 < 600 && x > -600 && x < 600 &&
                           y > -600 && y < 600;
        std::vector<U16> before(buf, buf + W * H);
        gr_DrawAbsLine(&gc, x, y);
        if (bPlain && bNear) {
          // The same line through the raster library, from the same starting picture.
          std::vector<U16> ref = before;
          BITMAP bm{};
          G_BUFFERS_pCreateBitmap(W, H, &bm, reinterpret_cast<const U32*>(ref.data()));
          bm.s32ClipLeft = gc.nClipLeft;
          bm.s32ClipRight = gc.nClipRight;
          bm.s32ClipBottom = gc.nClipBottom;
          bm.s32ClipTop = gc.nClipTop;
          const POINT a{x0, y0}, e{x, y};
          const COLOR c = gc.nColor < 0 ? static_cast<COLOR>(gc.nColor & 0xFFFF) : palette[gc.nColor];
          G_LINE_vDraw(&bm, c, &a, &e);
          if (std::memcmp(ref.data(), buf, W * H * sizeof(U16)) != 0) __builtin_trap();
        }
        break;
      }
      case 8: gr_SetBitmapZoom(&gc, 1 + r.u8() % 4, 1 + r.u8() % 4); gr_PrintBitmapWithType(&gc, 4, 0); break;
    }
  }
  for (S32 i = 0; i < kGuard; ++i)
    if (mem[i] != 0xBEEF || mem[kGuard + W * H + i] != 0xBEEF) __builtin_trap();
  return 0;
}
