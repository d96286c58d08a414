#include <gtest/gtest.h>
#include <vector>

#include "graphics/3d/ts_texture.h"

namespace {

constexpr U16 RGB(U32 r, U32 g, U32 b) { return static_cast<U16>(r << 11 | g << 5 | b); }

}  // namespace

TEST(Texture3d, TiledLayout) {
  EXPECT_EQ(TS_u32TexelIndex(0, 0), 0u);
  EXPECT_EQ(TS_u32TexelIndex(0, 15), 15u);
  EXPECT_EQ(TS_u32TexelIndex(1, 0), 16u);
  EXPECT_EQ(TS_u32TexelIndex(0, 16), 256u);
  EXPECT_EQ(TS_u32TexelIndex(16, 0), 8192u);
  EXPECT_EQ(TS_u32TexelIndex(511, 511), 262143u);
}

TEST(Texture3d, TerrainFromHeightShadeAndPhoto) {
  std::vector<U8> height(TS_TEXTURE_TEXELS), shade(TS_TEXTURE_TEXELS);
  for (S32 r = 0; r < 512; ++r) {
    for (S32 c = 0; c < 512; ++c) {
      height[r * 512 + c] = static_cast<U8>(r < 256 ? 100 : 200);
      shade[r * 512 + c] = static_cast<U8>(c);
    }
  }
  std::vector<U16> colors(256 * 256);
  for (U32 k = 0; k < colors.size(); ++k) colors[k] = static_cast<U16>(k * 7 + 1);
  std::vector<U16> tex(TS_TEXTURE_TEXELS);
  tsDisplay_FuseShadeHeight(tex.data(), shade.data(), height.data(), colors.data());
  // Output row i reads map row 511 - i.
  EXPECT_EQ(tex[TS_u32TexelIndex(0, 3)], colors[200 * 256 + 3]);
  EXPECT_EQ(tex[TS_u32TexelIndex(511, 300)], colors[100 * 256 + 300 % 256]);

  // With a photo: above height 128 the photo pixel, scaled by min(shade + 16, 255) >> 3.
  std::vector<U16> photo(256 * 256);
  for (S32 r = 0; r < 256; ++r) {
    for (S32 c = 0; c < 256; ++c) photo[r * 256 + c] = r == 1 && c == 2 ? RGB(31, 63, 31) : RGB(16, 32, 16);
  }
  tsDisplay_FusePhotoShadeHeight(tex.data(), photo.data(), shade.data(), height.data(),
                                 colors.data(), TRUE);
  // Shade 255 gives f = 31: 31 x 31 / 32 = 30, 63 x 31 / 32 = 61. Enlarged: texel (3, 5) is
  // photo pixel (1, 2).
  shade[(511 - 3) * 512 + 5] = 255;
  tsDisplay_FusePhotoShadeHeight(tex.data(), photo.data(), shade.data(), height.data(),
                                 colors.data(), TRUE);
  EXPECT_EQ(tex[TS_u32TexelIndex(3, 5)], RGB(30, 61, 30));
  // Shade 0 gives f = 2: 16 x 2 / 32 = 1, 32 x 2 / 32 = 2.
  EXPECT_EQ(tex[TS_u32TexelIndex(3, 0)], RGB(1, 2, 1));
  EXPECT_EQ(tex[TS_u32TexelIndex(300, 4)], colors[100 * 256 + 4]);  // low ground: colour map
}

TEST(Texture3d, ShadeDarkensByTheHalfResolutionShadeMap) {
  std::vector<U16> land(256 * 256, RGB(31, 63, 31));
  std::vector<U8> shade(512 * 512, 255);
  shade[(2 * 4) * 512 + 2 * 6] = 0;    // f = 33 >> 3 = 4
  shade[(2 * 4) * 512 + 2 * 7 + 1] = 0;  // odd columns are not read
  tsDisplay_Shade(land.data(), shade.data());
  EXPECT_EQ(land[4 * 256 + 6], RGB(3, 7, 3));
  EXPECT_EQ(land[4 * 256 + 7], RGB(31, 63, 31));  // f = 32: unchanged
}

TEST(Texture3d, ResamplingAndExpansion) {
  const S32 w = 1024;
  const S32 h = 1024;
  std::vector<U8> pic(static_cast<size_t>(w) * h * 3);
  for (S32 r = 0; r < h; ++r) {
    for (S32 c = 0; c < w; ++c) {
      U8* p = &pic[(static_cast<size_t>(r) * w + c) * 3];
      p[0] = static_cast<U8>(r & 0xF8);
      p[1] = static_cast<U8>(c & 0xFC);
      p[2] = static_cast<U8>((r + c) & 1 ? 0xF8 : 0);
    }
  }
  std::vector<U16> out(TS_TEXTURE_TEXELS);
  tsDisplay_DownScale24(out.data(), w, h, pic.data());
  // Every second pixel of every second row: (row 2k, column 2j), whose blue is 0.
  EXPECT_EQ(out[5 * 512 + 7], RGB(10 >> 3, 14 >> 2, 0));
  EXPECT_EQ(out[100 * 512 + 300], RGB((200 & 0xF8) >> 3, (600 & 0xFC) >> 2, 0));
  tsDisplay_FlipDownScale24(out.data(), w, h, pic.data());
  EXPECT_EQ(out[(511 - 5) * 512 + 7], RGB(10 >> 3, 14 >> 2, 0));

  const U16 px[3] = {0xF800, 0x07E0, 0x001F};
  U8 rgb[9] = {};
  tsDisplay_UpScale24(rgb, 3, 1, px);
  EXPECT_EQ(std::vector<U8>(rgb, rgb + 9), (std::vector<U8>{0xF8, 0, 0, 0, 0xFC, 0, 0, 0, 0xF8}));
}

TEST(Texture3d, HalvingAndMipMaps) {
  // 6 x 4 input: output 3 x 2.
  std::vector<U16> in(6 * 4);
  for (S32 r = 0; r < 4; ++r) {
    for (S32 c = 0; c < 6; ++c) in[r * 6 + c] = RGB(r * 4 + c, 2 * c, r);
  }
  std::vector<U16> out(3 * 2);
  tsDisplay_DownScale(out.data(), 6, 4, in.data());
  // (0, 0): mean of red 0, 1, 4, 5 = 2; green 0, 2, 0, 2 = 1; blue 0, 0, 1, 1 = 0 (rounded down).
  EXPECT_EQ(out[0], RGB(2, 1, 0));
  EXPECT_EQ(out[1], RGB(4, 5, 0));
  EXPECT_EQ(out[2], in[0 * 6 + 4]);  // last of the row: the input pixel at its place
  // Last row: horizontal pairs of input row 2 only.
  EXPECT_EQ(out[3], RGB(8, 1, 2));
  EXPECT_EQ(out[5], in[2 * 6 + 4]);

  std::vector<U16> mip(8 * 8 + 4 * 4 + 2 * 2 + 1, 0x5555);
  std::vector<U16> img(8 * 8);
  for (S32 k = 0; k < 64; ++k) img[k] = static_cast<U16>(k * 997);
  tsDisplay_CreateMipMap(mip.data(), 8, 8, img.data(), 2);
  EXPECT_TRUE(std::equal(img.begin(), img.end(), mip.begin()));
  std::vector<U16> l1(16), l2(4);
  tsDisplay_DownScale(l1.data(), 8, 8, img.data());
  tsDisplay_DownScale(l2.data(), 4, 4, l1.data());
  EXPECT_TRUE(std::equal(l1.begin(), l1.end(), mip.begin() + 64));
  EXPECT_TRUE(std::equal(l2.begin(), l2.end(), mip.begin() + 80));
  EXPECT_EQ(mip.back(), 0x5555);  // nothing beyond the levels asked for
}
