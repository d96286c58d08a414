// Texture preparation for the fixed-point 3-D renderer: builds tiled 512 x 512 RGB565
// terrain textures from height, shade and colour maps (optionally with a photo), shades and
// resamples pictures and makes mipmaps. Runs on the caller's thread.
#include "graphics/3d/ts_texture.h"

#include <algorithm>
#include <cstring>

namespace {

// At least five clear bits lie above each channel, so a channel can grow 32-fold without reaching
// its neighbour: green peaks at 63 x 32 = 2,016, which fits its 11 bits.
constexpr U32 SPREAD_MASK = 0x07E0F81F;

// RGB565 spread into one word (green in the upper half, red and blue in the lower) so the
// three channels are added or scaled at once, and folded back.
U32 s_u32Spread(U16 p) { return (static_cast<U32>(p) * 0x10001u) & SPREAD_MASK; }

// The mask drops the fraction bits that a right shift pushed into the gaps; left in, they would
// leak into the neighbouring channel.
U16 s_u16Fold(U32 s) {
  s &= SPREAD_MASK;
  return static_cast<U16>(s | (s >> 16));
}

// Each channel x f / 32, f at most 32.
U16 s_u16Scale(U16 p, U32 f) { return s_u16Fold((s_u32Spread(p) * f) >> 5); }

// Keeps the top 5, 6 and 5 bits: 255, 128, 7 becomes 31, 32, 0, packed as 0xFC00.
U16 s_u16From24(const U8* rgb) {
  return static_cast<U16>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
}

void s_vDownScale24(U16* dst, S32 width, S32 height, const U8* pixels, bool bFlip) {
  if (dst == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
  // Whole-number step: a width of 1,280 gives 2 and samples columns 0 to 1,022; a width below 512
  // gives 0 and repeats column 0.
  const size_t stepX = static_cast<size_t>(width / TS_TEXTURE_SIZE);
  const size_t stepY = static_cast<size_t>(height / TS_TEXTURE_SIZE);
  for (S32 k = 0; k < TS_TEXTURE_SIZE; ++k) {
    const U8* srcRow = pixels + k * stepY * static_cast<size_t>(width) * 3;
    U16* out = dst + static_cast<size_t>(bFlip ? TS_TEXTURE_SIZE - 1 - k : k) * TS_TEXTURE_SIZE;
    for (S32 j = 0; j < TS_TEXTURE_SIZE; ++j) out[j] = s_u16From24(srcRow + j * stepX * 3);
  }
}

}  // namespace

void tsDisplay_Shade(U16* land, const U8* shade) {
  if (land == nullptr || shade == nullptr) return;
  for (S32 r = 0; r < 256; ++r) {
    for (S32 c = 0; c < 256; ++c) {
      const U32 s = shade[(2 * r) * TS_TEXTURE_SIZE + 2 * c];
      // A shade of 100 gives 133 >> 3 = 16, half brightness; from 223 up the factor is 32 and the
      // pixel keeps its colour.
      const U32 f = std::min<U32>(s + 33, 256) >> 3;
      U16& p = land[r * 256 + c];
      p = s_u16Scale(p, f);
    }
  }
}

void tsDisplay_FuseShadeHeight(U16* dst, const U8* shadeMap, const U8* heightMap,
                               const U16* colorMap) {
  // Without a photo each texel comes from the colour table, so the enlarge argument has no effect
  // here.
  tsDisplay_FusePhotoShadeHeight(dst, nullptr, shadeMap, heightMap, colorMap, FALSE);
}

void tsDisplay_FusePhotoShadeHeight(U16* dst, const U16* photoMap, const U8* shadeMap,
                                    const U8* heightMap, const U16* colorMap, BOOLEAN enlarge) {
  if (dst == nullptr || shadeMap == nullptr || heightMap == nullptr || colorMap == nullptr) {
    return;
  }
  const S32 photoWidth = enlarge ? TS_TEXTURE_SIZE / 2 : TS_TEXTURE_SIZE;
  for (S32 i = 0; i < TS_TEXTURE_SIZE; ++i) {
    // Only the maps are read bottom row first; the photo and the texture both follow i.
    const size_t mapRow = static_cast<size_t>(TS_TEXTURE_SIZE - 1 - i) * TS_TEXTURE_SIZE;
    for (S32 j = 0; j < TS_TEXTURE_SIZE; ++j) {
      const U32 height = heightMap[mapRow + j];
      const U32 shade = shadeMap[mapRow + j];
      U16 texel;
      if (photoMap != nullptr && height > 128) {
        const S32 pr = enlarge ? i / 2 : i;
        const S32 pc = enlarge ? j / 2 : j;
        // The cap at 255 holds the factor to 31, so even the brightest shade leaves the photo
        // slightly darkened.
        texel = s_u16Scale(photoMap[pr * photoWidth + pc], std::min<U32>(shade + 16, 255) >> 3);
      } else {
        texel = colorMap[height * 256 + shade];
      }
      dst[TS_u32TexelIndex(i, j)] = texel;
    }
  }
}

void tsDisplay_DownScale24(U16* dst, S32 width, S32 height, const U8* pixels) {
  s_vDownScale24(dst, width, height, pixels, false);
}

void tsDisplay_FlipDownScale24(U16* final, S32 width, S32 height, const U8* pixels) {
  s_vDownScale24(final, width, height, pixels, true);
}

void tsDisplay_UpScale24(U8* dst, S32 width, S32 height, const U16* pixels) {
  if (dst == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
  const size_t n = static_cast<size_t>(width) * height;
  for (size_t k = 0; k < n; ++k) {
    const U16 p = pixels[k];
    // Channel bits move to the top of the byte and the low bits stay 0, so full red becomes 248
    // and full green 252.
    dst[3 * k] = static_cast<U8>((p & 0xF800) >> 8);
    dst[3 * k + 1] = static_cast<U8>((p & 0x07E0) >> 3);
    dst[3 * k + 2] = static_cast<U8>(p << 3);
  }
}

void tsDisplay_DownScale(U16* dst, S32 width, S32 height, const U16* pixels) {
  if (dst == nullptr || pixels == nullptr) return;
  const S32 outW = width / 2;
  const S32 outH = height / 2;
  for (S32 r = 0; r < outH; ++r) {
    // Rows advance by the full input width, so with an odd width the last column is skipped
    // without skewing later rows.
    const U16* in0 = pixels + static_cast<size_t>(2 * r) * width;
    const U16* in1 = in0 + width;
    U16* out = dst + static_cast<size_t>(r) * outW;
    const bool bLastRow = r == outH - 1;
    for (S32 c = 0; c < outW; ++c) {
      // Tested before the last row, so the bottom right pixel is copied too, not averaged.
      if (c == outW - 1) {
        out[c] = in0[2 * c];
      } else if (bLastRow) {
        out[c] = s_u16Fold((s_u32Spread(in0[2 * c]) + s_u32Spread(in0[2 * c + 1])) >> 1);
      } else {
        // Four green values sum to at most 252, well inside the headroom. Means round down: 1, 2,
        // 2, 2 gives 7 >> 2 = 1.
        out[c] = s_u16Fold((s_u32Spread(in0[2 * c]) + s_u32Spread(in0[2 * c + 1]) +
                            s_u32Spread(in1[2 * c]) + s_u32Spread(in1[2 * c + 1])) >> 2);
      }
    }
  }
}

void tsDisplay_CreateMipMap(U16* dst, S32 width, S32 height, const U16* pixels, S32 levels) {
  if (dst == nullptr || width <= 0 || height <= 0) return;
  // Null pixels means the image is already at dst; memmove allows the source to overlap it.
  if (pixels != nullptr && pixels != dst) {
    std::memmove(dst, pixels, sizeof(U16) * static_cast<size_t>(width) * height);
  }
  U16* level = dst;
  // Stops early once a side is below 2. A 512 x 512 image with 9 levels ends at 1 x 1 and needs
  // 349,525 pixels at dst.
  for (S32 k = 0; k < levels && width >= 2 && height >= 2; ++k) {
    U16* next = level + static_cast<size_t>(width) * height;
    tsDisplay_DownScale(next, width, height, level);
    level = next;
    width /= 2;
    height /= 2;
  }
}
