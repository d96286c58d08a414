// Circular flasher view: rasterises the dial's ring of 1024 coloured sectors by one octant
// mirrored eight ways, spreads the zoom band over half the dial, moves the cursor while a
// key is held and computes the depth values of the labels and readouts. Runs on the view
// task; the cursor values are shared with the history task's key handling.
#include "sonarview/s_flasherview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

std::atomic<U16> s_u16FlasherCursorPos{0};
std::atomic<U8> s_u8FlasherCursorPressed{0};
std::atomic<U8> s_u8cursor_counter{0};

namespace {

constexpr COLOR kMarkerColor = 0xA8EF;

// cot(i * 2 pi / 1024) in 16.16 fixed point; entry 0 is the largest S32.
const std::array<S32, 128> fpTangentTable1024 = [] {
  std::array<S32, 128> t{};
  t[0] = std::numeric_limits<S32>::max();
  for (int i = 1; i < 128; ++i)
    t[i] = static_cast<S32>(65536.0 / std::tan(i * 2.0 * M_PI / 1024.0));
  return t;
}();

// Bar length by gray level in 1/256 of the ring width.
constexpr std::array<S32, 32> s_s32ColorAScopeLength2D = [] {
  std::array<S32, 32> a{};
  for (int i = 1; i < 32; ++i) a[i] = 8 + 8 * i;
  return a;
}();

// Sector 0..127 of the first octant for an offset with 0 <= dx <= dy.
S32 s_OctantSector(S32 dx, S32 dy) {
  if (dx == 0) return 0;
  const S64 q = static_cast<S64>(dy) * 65536 / dx;
  // First entry below q; the sector is the one before it.
  const auto it = std::partition_point(fpTangentTable1024.begin(), fpTangentTable1024.end(),
                                       [q](S32 v) { return v >= q; });
  const S32 s = static_cast<S32>(it - fpTangentTable1024.begin()) - 1;
  return std::clamp<S32>(s, 0, 127);
}

}  // namespace

void S_FLASHER_vMoveCursor(void) {
  const U8 pressed = s_u8FlasherCursorPressed.load();
  if (pressed != 1 && pressed != 5) return;
  S32 counter = s_u8cursor_counter.load() + 1;
  S32 pos = s_u16FlasherCursorPos.load();
  if (pressed == 1 && pos > 0) {
    if (counter <= 10) {
      pos -= 1;
    } else {
      pos = pos <= 10 ? 1 : pos - 10;
      counter -= 3;
    }
  } else if (pressed == 5 && pos <= 1021) {
    if (counter <= 10) {
      pos += 1;
    } else {
      pos = pos > 1012 ? 1023 : pos + 10;
      counter -= 3;
    }
  }
  s_u16FlasherCursorPos.store(static_cast<U16>(pos));
  s_u8cursor_counter.store(static_cast<U8>(std::min<S32>(counter, 255)));
}

void S_FLASHER_vZoomSelect(const U8* pu8Values2048, U8* pu8Dial1024, U8 u8Pos) {
  const U32 z = (static_cast<U32>(std::min<U8>(u8Pos, 10)) * 768 / 5) & ~1u;
  U32 n = 0;
  for (U32 i = 0; i < z && n < FLASHER_SECTORS; i += 3) pu8Dial1024[n++] = pu8Values2048[i];
  for (U32 i = z; i < z + 512 && n < FLASHER_SECTORS; ++i) pu8Dial1024[n++] = pu8Values2048[i];
  for (U32 i = z + 512; i < 2048 && n < FLASHER_SECTORS; i += 3)
    pu8Dial1024[n++] = pu8Values2048[i];
  while (n < FLASHER_SECTORS) pu8Dial1024[n++] = 0;
}

void S_FLASHER_vAScopeExtents(const COLOR* pColors, const S32* pGray, U32 r0, U32 r1,
                              FLASHER_EXTENT* pExtents) {
  const S32 w = static_cast<S32>(r1) - static_cast<S32>(r0);
  for (U32 i = 0; i < FLASHER_SECTORS; ++i) {
    if (pColors[i] == kMarkerColor) {
      pExtents[i] = {static_cast<U16>(r0), static_cast<U16>(r1)};
      continue;
    }
    const S32 level = std::clamp<S32>(pGray[i], 0, 31);
    const S32 length = s_s32ColorAScopeLength2D[level] * w / 256;
    const S32 inner = static_cast<S32>(r0) + (w - length) / 2;
    pExtents[i] = {static_cast<U16>(inner), static_cast<U16>(inner + length)};
  }
}

void S_FLASHER_vDrawSectors(BITMAP* pBitmap, PIXEL cx, PIXEL cy, U32 r0, U32 r1,
                            const COLOR* pColors, const FLASHER_EXTENT* pExtents) {
  const S32 R1 = static_cast<S32>(r1);
  if (cx - R1 < pBitmap->s32ClipLeft || cx + R1 > pBitmap->s32ClipRight ||
      cy - R1 < pBitmap->s32ClipBottom || cy + R1 > pBitmap->s32ClipTop)
    return;
  const S64 r0sq = static_cast<S64>(r0) * r0;
  const S64 r1sq = static_cast<S64>(r1) * r1;
  for (S32 dy = 0; dy < R1; ++dy) {
    for (S32 dx = 0; dx <= dy; ++dx) {
      const S64 d2 = static_cast<S64>(dx) * dx + static_cast<S64>(dy) * dy;
      if (d2 < r0sq || d2 > r1sq) continue;
      const S32 s = s_OctantSector(dx, dy);
      const struct {
        S32 sector;
        PIXEL x, y;
      } mirror[8] = {
          {s, cx + dx, cy + dy},         {255 - s, cx + dy, cy + dx},
          {256 + s, cx + dy, cy - dx},   {511 - s, cx + dx, cy - dy},
          {512 + s, cx - dx, cy - dy},   {767 - s, cx - dy, cy - dx},
          {768 + s, cx - dy, cy + dx},   {1023 - s, cx - dx, cy + dy},
      };
      const float d = pExtents ? std::sqrt(static_cast<float>(d2)) : 0.0f;
      for (const auto& m : mirror) {
        if (pExtents) {
          const FLASHER_EXTENT& e = pExtents[m.sector];
          if (e.outer <= e.inner || d < e.inner || d > e.outer) continue;
        }
        *G_PIXEL_pAddress(pBitmap, m.x, m.y) = pColors[m.sector];
      }
    }
  }
}

void S_FLASHER_vZoomDepthValues(float fUpper, float fLower, U8 u8Pos, float* pfValues20) {
  const float r = fLower - fUpper;
  const S32 p = std::min<U8>(u8Pos, 10);
  for (S32 j = 0; j < 20; ++j) {
    if (j < p)
      pfValues20[j] = fUpper + j * 0.075f * r;
    else if (j < p + 10)
      pfValues20[j] = fUpper + p * 0.075f * r + (j - p) * 0.025f * r;
    else
      pfValues20[j] = fUpper + 0.25f * r + (j - 10) * 0.075f * r;
  }
}

float S_FLASHER_fCursorDepth(float fUpper, float fLower, U16 u16Pos, BOOLEAN bZoom, U8 u8Pos) {
  const float r = fLower - fUpper;
  const float pos = u16Pos;
  if (!bZoom) return fUpper + r * (pos + 1) / 1024.0f;
  const S32 p = std::min<U8>(u8Pos, 10);
  const S32 b1 = p * 512 / 10;
  const S32 b2 = 512 - (10 - p) * 512 / 10;
  const float start = fUpper + p * 0.075f * r;
  if (u16Pos <= b1) return b2 == 0 ? fUpper : fUpper + (pos / b2) * p * 0.075f * r;
  if (u16Pos <= b1 + 511) return start + (pos - b2) * 0.25f * r / 512.0f;
  const float end = start + 0.25f * r;
  const S32 rest = 1024 - (b2 + 512);
  if (rest <= 0) return end;
  return end + (pos - (b2 + 512)) / rest * (fLower - end);
}

void S_FLASHER_vFormatTick(char* pszOut, size_t size, float fValue, BOOLEAN bZoom) {
  const bool bWhole = std::floor(fValue) == fValue;
  const float limit = bZoom ? 99.95f : 999.95f;
  std::snprintf(pszOut, size, (!bWhole && fValue < limit) ? "%1.1f" : "%1.0f", fValue);
}

BOOLEAN S_FLASHER_bCone(U32 u32Transducer, U32 u32Rejection, U32 u32ConeChoice, U32 u32Sssv,
                        S32* ps32Angle, FLASHER_CONE* peIcon) {
  S32 a = 0;
  FLASHER_CONE e = CONE_WIDE;
  if (u32Transducer == 27) {
    if (u32Rejection > 6) return FALSE;
    if (u32Rejection == 0) {
      a = u32ConeChoice == 2 ? 15 : 21;
      e = u32ConeChoice == 2 ? CONE_NARROW : CONE_WIDE;
    } else {
      a = (u32Rejection % 2) ? 21 : 17;
      e = (u32Rejection % 2) ? CONE_WIDE : CONE_NARROW;
    }
  } else if (u32Transducer == 1 || u32Transducer == 4) {
    if (u32Sssv == 0 || u32Sssv == 5) {
      a = u32Transducer == 1 ? 60 : 74;
      e = u32Sssv == 5 ? CONE_DUAL : CONE_WIDE;
    } else {
      a = 20;
      e = CONE_NARROW;
    }
  } else {
    return FALSE;
  }
  if (ps32Angle) *ps32Angle = a;
  if (peIcon) *peIcon = e;
  return TRUE;
}

U32 S_FLASHER_u32BatteryIcon(S32 s32Percent) {
  if (s32Percent <= 0) return 0;
  if (s32Percent <= 20) return static_cast<U32>((s32Percent + 4) / 5);
  if (s32Percent >= 91) return 12;
  return static_cast<U32>(4 + (s32Percent + 9) / 10 - 2);
}

S32 S_FLASHER_s32Hour12(S32 s32Hour) {
  if (s32Hour == 0) return 12;
  return s32Hour > 12 ? s32Hour - 12 : s32Hour;
}
