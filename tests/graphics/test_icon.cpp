// Icons: every 4-bit encoding through its decoder, transparency rules, the quarter-turn
// placements and angle snapping, RGBA icons, and the generated icon set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "raster_fixture.h"
#include "util/u_rle.h"

namespace {

COLOR s_pal(int i) { return gCOLOR_pcolColorTable[80 + i]; }

// Indices of a w x h picture, top row first, as logical (x, y) -> index.
std::map<std::pair<int, int>, int> s_expected(const std::vector<int>& topDown, int w, int h) {
  std::map<std::pair<int, int>, int> m;
  for (int k = 0; k < h; ++k)
    for (int x = 0; x < w; ++x) m[{x, h - 1 - k}] = topDown[size_t(k * w + x)];
  return m;
}

// Draws the icon at (2, 3) over a background that no palette entry equals and returns the
// palette index found at every icon pixel (-1 where the background shows).
std::map<std::pair<int, int>, int> s_drawn(const ICON& icon) {
  TestBitmap bmp(16, 16, 0x1234);
  const POINT at{2, 3};
  G_ICON_vPut(bmp.p, &icon, &at);
  std::map<std::pair<int, int>, int> m;
  for (int y = 0; y < icon.nHeight; ++y)
    for (int x = 0; x < icon.nWidth; ++x) {
      const COLOR c = bmp.at(2 + x, 3 + y);
      int idx = -1;
      for (int i = 15; i >= 0; --i)
        if (c == s_pal(i)) idx = i;
      m[{x, y}] = idx;
    }
  return m;
}

std::vector<U8> s_pack(const std::vector<int>& nibbles) {
  std::vector<U8> v((nibbles.size() + 1) / 2, 0);
  for (size_t i = 0; i < nibbles.size(); ++i)
    v[i / 2] |= U8(i % 2 == 0 ? nibbles[i] << 4 : nibbles[i]);
  return v;
}

TEST(Icon, UnpaddedStreamRunsAcrossRowEnds) {
  const std::vector<U8> data{0x12, 0x34, 0x56};
  const U8 u8Transparent = 0xF;
  const ICON icon{data.data(), &u8Transparent, 3, 2, ICON_TRANSPARENT_COLOR};
  EXPECT_EQ(s_drawn(icon), s_expected({1, 2, 3, 4, 5, 6}, 3, 2));
  // Without its transparent index an encoding-2 icon draws nothing.
  const ICON noIndex{data.data(), nullptr, 3, 2, ICON_TRANSPARENT_COLOR};
  for (const auto& [p, idx] : s_drawn(noIndex)) EXPECT_EQ(idx, -1);
}

TEST(Icon, EveryEncodingDecodesTheSamePicture) {
  // 5 x 3 picture with a transparent pixel marked by the mask (encodings 0, 1, 3) or by
  // index 1 (encodings 2, 4).
  const int w = 5, h = 3;
  const std::vector<int> pic{4, 4, 4, 4, 5, 0, 1, 7, 7, 7, 9, 9, 9, 9, 9};
  std::vector<int> maskv(pic.size(), 0);
  maskv[6] = 0xF;
  auto expected = s_expected(pic, w, h);
  expected[{1, 1}] = -1;

  // Encoding 0: BITMAP records of nibbles, pitch 8, first pixel in the top nibble.
  U32 au32Data[3] = {}, au32Mask[3] = {};
  for (int k = 0; k < h; ++k)
    for (int x = 0; x < w; ++x) {
      const int shift = 4 * (7 - x);
      au32Data[k] |= U32(pic[size_t(k * w + x)]) << shift;
      au32Mask[k] |= U32(maskv[size_t(k * w + x)]) << shift;
    }
  BITMAP data0{}, mask0{};
  data0.pBuffer = au32Data;
  data0.__u32PixelWidthOfBuffer = 8;
  mask0 = data0;
  mask0.pBuffer = au32Mask;
  const ICON e0{&data0, &mask0, w, h, ICON_PADDED_BITMAPS};
  EXPECT_EQ(s_drawn(e0), expected);

  const std::vector<U8> packed = s_pack(pic), packedMask = s_pack(maskv);
  const ICON e1{packed.data(), packedMask.data(), w, h, ICON_UNPADDED_BUFFERS};
  EXPECT_EQ(s_drawn(e1), expected);
  const U8 u8One = 1;
  const ICON e2{packed.data(), &u8One, w, h, ICON_TRANSPARENT_COLOR};
  EXPECT_EQ(s_drawn(e2), expected);

  // Run-length coded by hand: marker 2 (unused), the data and the mask streams.
  // Data: 4 x4 (M,3,4) 5 0 1 7 7 7 9 x5 (M,4,9); mask: 0 x6, F, 0 x8.
  const std::vector<U8> rle = s_pack({2, 2, 3, 4, 5, 0, 1, 7, 7, 7, 2, 4, 9});
  const std::vector<U8> rleMask = s_pack({2, 2, 5, 0, 0xF, 2, 7, 0});
  const ICON e3{rle.data(), rleMask.data(), w, h, ICON_RLE_BUFFERS};
  EXPECT_EQ(s_drawn(e3), expected);
  const ICON e4{rle.data(), &u8One, w, h, ICON_RLE_TRANSPARENT_COLOR};
  EXPECT_EQ(s_drawn(e4), expected);

  // Without a mask, encodings 1 and 3 draw every pixel.
  const ICON e3NoMask{rle.data(), nullptr, w, h, ICON_RLE_BUFFERS};
  EXPECT_EQ(s_drawn(e3NoMask), s_expected(pic, w, h));
  // Unknown encodings and null icons draw nothing.
  const ICON bad{rle.data(), nullptr, w, h, ICON_COMPRESSION(9)};
  for (const auto& [p, idx] : s_drawn(bad)) EXPECT_EQ(idx, -1);
  TestBitmap bmp(4, 4);
  const POINT at{0, 0};
  G_ICON_vPut(bmp.p, nullptr, &at);
  EXPECT_EQ(G_ICON_u32GetWidth(nullptr), 0u);
  EXPECT_EQ(G_ICON_u32GetHeight(&e3), 3u);
}

TEST(Icon, PaletteComesFromTheIconPalettePointer) {
  const std::vector<U8> data{0x01, 0x23};
  const ICON icon{data.data(), nullptr, 4, 1, ICON_UNPADDED_BUFFERS};
  const COLOR aPalette[16] = {0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD};
  G_ICON_vSetIconPalette(aPalette);
  TestBitmap bmp(4, 1);
  const POINT at{0, 0};
  G_ICON_vPut(bmp.p, &icon, &at);
  EXPECT_EQ(bmp.at(0, 0), 0xAAAA);
  EXPECT_EQ(bmp.at(3, 0), 0xDDDD);
  G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
}

// A 3 x 2 icon with a distinct index per pixel; returns where each index landed.
std::map<int, std::pair<int, int>> s_placed(double dAngle, int nRotation = -1) {
  const std::vector<U8> data{0x45, 0x67, 0x89};  // top row 4 5 6, bottom row 7 8 9
  const ICON icon{data.data(), nullptr, 3, 2, ICON_UNPADDED_BUFFERS};
  TestBitmap bmp(20, 20, 0x1234);
  const POINT anchor{10, 10}, centre{0, 0};
  if (nRotation >= 0)
    G_ICON_vPutRotated(bmp.p, &icon, &anchor, G_ICON_ROTATION(nRotation));
  else
    G_ICON_vPutRotatedAngle(bmp.p, &icon, &anchor, &centre, dAngle);
  std::map<int, std::pair<int, int>> m;
  for (const auto& [x, y] : bmp.changed(0x1234))
    for (int i = 4; i <= 9; ++i)
      if (bmp.at(x, y) == s_pal(i)) m[i] = {x, y};
  return m;
}

TEST(Icon, QuarterTurnsAndAngleSnapping) {
  typedef std::map<int, std::pair<int, int>> Placement;
  const Placement rot0{{7, {10, 10}}, {8, {11, 10}}, {9, {12, 10}},
                       {4, {10, 11}}, {5, {11, 11}}, {6, {12, 11}}};
  // 90 clockwise: the bottom row runs down the anchor's column, the left column runs right
  // along the anchor's row.
  const Placement rot90{{7, {10, 10}}, {8, {10, 9}}, {9, {10, 8}},
                        {4, {11, 10}}, {5, {11, 9}}, {6, {11, 8}}};
  const Placement rot180{{7, {10, 10}}, {8, {9, 10}}, {9, {8, 10}},
                         {4, {10, 9}}, {5, {9, 9}}, {6, {8, 9}}};
  const Placement rot270{{7, {10, 10}}, {8, {10, 11}}, {9, {10, 12}},
                         {4, {9, 10}}, {5, {9, 11}}, {6, {9, 12}}};
  EXPECT_EQ(s_placed(0, 0), rot0);
  EXPECT_EQ(s_placed(0, 1), rot90);
  EXPECT_EQ(s_placed(0, 2), rot180);
  EXPECT_EQ(s_placed(0, 3), rot270);
  EXPECT_EQ(s_placed(0, 7), rot0);
  struct Case { double angle; const Placement* expected; };
  for (const Case& c : {Case{M_PI / 2, &rot90}, Case{0.7, &rot0}, Case{5.6, &rot0},
                        Case{M_PI, &rot180}, Case{3 * M_PI / 2, &rot270}, Case{-0.5, &rot0},
                        Case{-M_PI, &rot0}, Case{100.0, &rot0}, Case{NAN, &rot0}})
    EXPECT_EQ(s_placed(c.angle), *c.expected) << c.angle;
}

TEST(Icon, RgbaIconsBlendThroughTheImageBlitter) {
  const U8 data[] = {255, 0, 0, 255, 255, 255, 255, 128};
  const ICON icon{data, nullptr, 2, 1, ICON_PNG_IMAGE32};
  TestBitmap bmp(4, 2, 0x0000);
  const POINT at{1, 0};
  G_ICON_vPut(bmp.p, &icon, &at);
  EXPECT_EQ(bmp.at(1, 0), 0xF800);
  EXPECT_EQ(bmp.at(2, 0), 0x7BEF);
  // Quarter-turn puts refuse RGBA icons.
  TestBitmap none(4, 4);
  G_ICON_vPutRotated(none.p, &icon, &at, G_ICON_ROTATE_90);
  EXPECT_TRUE(none.changed().empty());
}

// ---- The generated icon set -------------------------------------------------------------

TEST(GeneratedIcons, SizesEncodingsAndStreams) {
  struct Case { const ICON* icon; S32 w, h; ICON_COMPRESSION e; };
  const Case aCases[] = {
      {&StartupSplash_icon, 800, 480, ICON_PNG_IMAGE32},
      {&active_pane_icon, 20, 34, ICON_PNG_IMAGE32},
      {&CursorKey, 36, 36, ICON_PNG_IMAGE32},
      {&XTE_boat_icon, 28, 56, ICON_PNG_IMAGE32},
      {&ViewTab_icon, 32, 32, ICON_RLE_BUFFERS},
      {&Navtab_icon, 32, 32, ICON_RLE_BUFFERS},
      {&select_active_side, 24, 24, ICON_RLE_TRANSPARENT_COLOR},
      {&Goto_icon, 24, 24, ICON_RLE_TRANSPARENT_COLOR},
      {&RemoveGrid_icon, 24, 24, ICON_RLE_TRANSPARENT_COLOR},
      {&MoonPhase5_icon, 24, 24, ICON_RLE_TRANSPARENT_COLOR},
      {&SunriseSunset_icon, 32, 20, ICON_RLE_TRANSPARENT_COLOR},
  };
  for (const Case& c : aCases) {
    EXPECT_EQ(c.icon->nWidth, c.w);
    EXPECT_EQ(c.icon->nHeight, c.h);
    EXPECT_EQ(c.icon->eCompression, c.e);
  }
  EXPECT_EQ(*static_cast<const U8*>(MoonPhase1_icon.pMask), 1);
  EXPECT_EQ(*static_cast<const U8*>(SunriseSunset_white_icon.pMask), 2);
  EXPECT_EQ(aMoonPhaseIcon[0], nullptr);
  EXPECT_EQ(aMoonPhaseIcon[5], &MoonPhase5_icon);
  // Icons that are turned hold no run elements and store transparency as zero bytes.
  for (const ICON* p : {&Bearing_needle_icon, &XTE_boat_icon, &XTE_boat_inverted_icon,
                        &XTE_boat_red_icon, &Cursor_icon, &active_pane_icon}) {
    const U8* d = static_cast<const U8*>(p->pBitmap);
    for (S32 i = 0; i < p->nWidth * p->nHeight; ++i, d += 4) {
      ASSERT_FALSE(d[0] == 0x5A && d[3] == 0);
      if (d[3] == 0) {
        ASSERT_EQ(d[0] | d[1] | d[2], 0);
      }
    }
  }
}

TEST(GeneratedIcons, EveryIconDrawsInsideItsBox) {
  const ICON* apIcons[] = {&ModelBadge_icon, &CursorKey, &ViewTab_icon, &Alarm_icon,
                           &Setup_icon, &acc_icon, &select_active_side, &adjust_screen_size,
                           &Navtab_icon, &Goto_icon, &Mark_icon, &Save_icon, &clear_icon, &route_icon,
                           &CursorTo_icon, &RemoveTarg_icon, &RemoveGrid_icon,
                           &active_pane_icon, &SunriseSunset_icon, &SunriseSunset_white_icon,
                           &Cursor_icon, &Cursor_white_icon, &Bearing_needle_icon,
                           &XTE_boat_icon, &XTE_boat_inverted_icon, &XTE_boat_red_icon,
                           aMoonPhaseIcon[1], aMoonPhaseIcon[2], aMoonPhaseIcon[3],
                           aMoonPhaseIcon[4], aMoonPhaseIcon[5], aMoonPhaseIcon[6],
                           aMoonPhaseIcon[7], aMoonPhaseIcon[8]};
  for (const ICON* p : apIcons) {
    TestBitmap bmp(240, 120, 0x1234);
    const POINT at{40, 30};
    G_ICON_vPut(bmp.p, p, &at);
    const PixelSet s = bmp.changed(0x1234);
    EXPECT_FALSE(s.empty());
    for (const auto& [x, y] : s) {
      ASSERT_TRUE(x >= 40 && x < 40 + p->nWidth && y >= 30 && y < 30 + p->nHeight);
    }
  }
  // The moon waxes to full at phase 5 and wanes after it.
  std::vector<size_t> lit;
  for (int phase = 1; phase <= 8; ++phase) {
    TestBitmap bmp(24, 24);
    const POINT at{0, 0};
    G_ICON_vPut(bmp.p, aMoonPhaseIcon[phase], &at);
    size_t n = 0;
    for (const auto& [x, y] : bmp.changed()) n += bmp.at(x, y) == s_pal(8);
    lit.push_back(n);
  }
  EXPECT_EQ(lit[0], 0u);
  for (int i = 1; i < 5; ++i) EXPECT_GT(lit[size_t(i)], lit[size_t(i - 1)]);
  for (int i = 5; i < 8; ++i) EXPECT_LT(lit[size_t(i)], lit[size_t(i - 1)]);
  // The start-up picture fills the screen opaquely.
  TestBitmap screen(800, 480, 0x1234);
  const POINT origin{0, 0};
  G_ICON_vPut(screen.p, &StartupSplash_icon, &origin);
  EXPECT_EQ(screen.changed(0x1234).size(), 800u * 480u);
}

}  // namespace

// A large icon (the backgrounds drawn on every frame) is drawn from its decoded copy: the
// same pixels as decoding it afresh, with transparent pixels left alone, clipped, and
// decoded again when the icon palette changes.
TEST(Icon, LargeIconsDrawFromTheirDecodedCopyExactlyAsDecoded) {
  constexpr S32 w = 300, h = 240;  // above the size that is cached
  std::vector<U8> data(static_cast<size_t>(w) * h / 2);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<U8>((i * 37 + i / 150) & 0xFF);
  const U8 u8Transparent = 0x3;
  const ICON icon{data.data(), &u8Transparent, w, h, ICON_TRANSPARENT_COLOR};
  const COLOR aOther[16] = {0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000, 0x8000,
                            0x9000, 0xA000, 0xB000, 0xC000, 0xD000, 0xE000, 0xF000, 0x0F00};
  const COLOR* const apPalettes[] = {gCOLOR_pcolColorTable + 80, aOther, gCOLOR_pcolColorTable + 80};
  for (const COLOR* pPalette : apPalettes) {
    G_ICON_vSetIconPalette(pPalette);
    TestBitmap cached(400, 300, 0x5555), decoded(400, 300, 0x5555);
    for (TestBitmap* b : {&cached, &decoded}) {
      b->p->s32ClipLeft = 30;  // clip part of the icon away on three sides
      b->p->s32ClipRight = 250;
      b->p->s32ClipTop = 200;
    }
    const POINT at{10, 20};
    G_ICON_vPut(cached.p, &icon, &at);
    G_ICON_vPutRotated(decoded.p, &icon, &at, G_ICON_ROTATE_0);
    ASSERT_EQ(cached.changed(0x5555), decoded.changed(0x5555));
    ASSERT_FALSE(cached.changed(0x5555).empty());
    for (const auto& [x, y] : decoded.changed(0x5555)) ASSERT_EQ(cached.at(x, y), decoded.at(x, y)) << x << "," << y;
    EXPECT_EQ(cached.at(5, 25), 0x5555);  // left of the clip
  }
  G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
}

// Small icons drawn upright are decoded a row at a time: every encoding, clipped on each side
// or drawn whole, gives the pixels of the put-pixel decoder (the quarter-turn path at 0).
TEST(Icon, UprightRowsDrawAsThePixelDecoder) {
  constexpr int w = 37, h = 23;
  std::vector<int> pic(w * h), maskv(w * h);
  for (int i = 0; i < w * h; ++i) {
    pic[size_t(i)] = (i / 9 + i / 50) % 16;  // runs across row ends, every index
    maskv[size_t(i)] = ((i / 7) % 5 == 0 || i / w == 5) ? 0xF : (i / 13) % 3;
  }
  auto packed = [](const std::vector<int>& v) {
    std::vector<U8> out((v.size() + 1) / 2, 0);
    for (size_t i = 0; i < v.size(); ++i) out[i / 2] |= U8(i % 2 == 0 ? v[i] << 4 : v[i]);
    return out;
  };
  const std::vector<U8> data = packed(pic), mask = packed(maskv);
  std::vector<U8> rle(data.size()), rleMask(mask.size());
  ASSERT_GT(U_RLE_NIBBLE_nCompress(data.data(), rle.data(), int(data.size())), 0);
  ASSERT_GT(U_RLE_NIBBLE_nCompress(mask.data(), rleMask.data(), int(mask.size())), 0);
  const U8 u8Seven = 7;
  const ICON aIcons[] = {
      {data.data(), mask.data(), w, h, ICON_UNPADDED_BUFFERS},   {data.data(), nullptr, w, h, ICON_UNPADDED_BUFFERS},
      {data.data(), &u8Seven, w, h, ICON_TRANSPARENT_COLOR},     {rle.data(), rleMask.data(), w, h, ICON_RLE_BUFFERS},
      {rle.data(), nullptr, w, h, ICON_RLE_BUFFERS},             {rle.data(), &u8Seven, w, h, ICON_RLE_TRANSPARENT_COLOR},
      Ice_Flasher_Gain_7, Ice_Flasher_Palette_3, Ice_Flasher_Battery_60, Ice_Flasher_Cone_Angle_Wide,
      Ice_Flasher_CHIRP_Icon_Full_Off, Ice_Flasher_Range_Mode_Auto, ViewTab_icon, select_active_side,
  };
  // Anchors inside, and across the left, right, bottom and top edges of a clip of 10..69 x 8..47,
  // and wholly outside it.
  const POINT aAt[] = {{15, 12}, {-5, 12}, {50, 12}, {15, -9}, {15, 40}, {-30, -30}, {75, 12}};
  for (const ICON& icon : aIcons) {
    for (const POINT& at : aAt) {
      TestBitmap rows(80, 56, 0x1234), pixels(80, 56, 0x1234);
      for (TestBitmap* b : {&rows, &pixels}) {
        b->p->s32ClipLeft = 10;
        b->p->s32ClipRight = 69;
        b->p->s32ClipBottom = 8;
        b->p->s32ClipTop = 47;
      }
      G_ICON_vPut(rows.p, &icon, &at);
      G_ICON_vPutRotated(pixels.p, &icon, &at, G_ICON_ROTATE_0);
      if (at.x == 15 && at.y == 12) {
        ASSERT_FALSE(rows.changed(0x1234).empty());
      }
      ASSERT_EQ(std::memcmp(rows.p->pBuffer, pixels.p->pBuffer, 80 * 56 * sizeof(COLOR)), 0)
          << icon.nWidth << "x" << icon.nHeight << " e" << icon.eCompression << " at " << at.x << "," << at.y;
    }
  }
}

// Small icons are drawn from a decoded copy kept with the code it came from: the same ICON
// drawn again over changed code bytes, a changed mask or transparent index, or with another
// icon palette shows the new pixels, as the put-pixel decoder draws them.
TEST(Icon, SmallIconsDrawnAgainFollowTheirCodeMaskAndPalette) {
  constexpr int w = 30, h = 12;
  std::vector<U8> data(w * h / 2), mask(w * h / 2), rle(w * h), rleMask(w * h);
  auto fill = [&](int k) {
    for (size_t i = 0; i < data.size(); ++i) {
      data[i] = U8(((i / 6 + i / 40 + size_t(k)) % 16) * 0x11);  // runs, so that the code compresses
      mask[i] = U8(((i / 4 + size_t(k)) % 3 == 0) ? 0xFF : 0x11);
    }
    ASSERT_GT(U_RLE_NIBBLE_nCompress(data.data(), rle.data(), int(data.size())), 0);
    ASSERT_GT(U_RLE_NIBBLE_nCompress(mask.data(), rleMask.data(), int(mask.size())), 0);
  };
  U8 u8Transparent = 7;
  const ICON aIcons[] = {{data.data(), mask.data(), w, h, ICON_UNPADDED_BUFFERS},
                         {data.data(), &u8Transparent, w, h, ICON_TRANSPARENT_COLOR},
                         {rle.data(), rleMask.data(), w, h, ICON_RLE_BUFFERS},
                         {rle.data(), &u8Transparent, w, h, ICON_RLE_TRANSPARENT_COLOR}};
  const COLOR aOther[16] = {0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000, 0x8000,
                            0x9000, 0xA000, 0xB000, 0xC000, 0xD000, 0xE000, 0xF000, 0x0F00};
  struct Step {
    int k;
    U8 u8Transparent;
    const COLOR* pPalette;
  } steps[] = {{0, 7, gCOLOR_pcolColorTable + 80}, {0, 7, gCOLOR_pcolColorTable + 80},  // drawn again
               {3, 7, gCOLOR_pcolColorTable + 80},                                    // new code and mask
               {3, 2, gCOLOR_pcolColorTable + 80},                                    // new transparent index
               {3, 2, aOther}};                                                       // new palette
  for (const Step& step : steps) {
    fill(step.k);
    u8Transparent = step.u8Transparent;
    G_ICON_vSetIconPalette(step.pPalette);
    for (const ICON& icon : aIcons) {
      TestBitmap kept(40, 20, 0x1234), fresh(40, 20, 0x1234);
      const POINT at{4, 3};
      G_ICON_vPut(kept.p, &icon, &at);
      G_ICON_vPutRotated(fresh.p, &icon, &at, G_ICON_ROTATE_0);
      ASSERT_FALSE(fresh.changed(0x1234).empty());
      EXPECT_EQ(std::memcmp(kept.p->pBuffer, fresh.p->pBuffer, 40 * 20 * sizeof(COLOR)), 0)
          << "step k " << step.k << " transparent " << int(step.u8Transparent) << " e" << icon.eCompression;
    }
  }
  G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
}

// An icon put at a list of corners draws what it does put at each corner in turn: overlapping
// (so the blends' order shows), across the clip rectangle's edges and wholly outside it.
TEST(Icon, PutAtEachCornerEqualsPuttingItAtEachInTurn) {
  const std::vector<POINT> corners = {{5, 5}, {6, 5}, {6, 6}, {-2, 10}, {38, 3}, {20, 18}, {100, 5}, {5, 5}};
  U8 data[4 * 4 / 2];
  for (size_t i = 0; i < sizeof data; ++i) data[i] = U8(0x12 * (i + 1));
  U8 u8Transparent = 1;
  const ICON nibbles{data, &u8Transparent, 4, 4, ICON_TRANSPARENT_COLOR};
  for (const ICON* pIcon : {&Wpt_Save1, &Wpt_Save6, &Wpt_Save11, &CursorKey, &nibbles}) {
    TestBitmap batch(40, 20, 0x1234), single(40, 20, 0x1234);
    for (TestBitmap* b : {&batch, &single}) b->p->s32ClipTop = 15;
    G_ICON_vPutAt(batch.p, pIcon, corners.data(), corners.size());
    for (const POINT& at : corners) G_ICON_vPut(single.p, pIcon, &at);
    ASSERT_FALSE(single.changed(0x1234).empty());
    EXPECT_EQ(std::memcmp(batch.p->pBuffer, single.p->pBuffer, 40 * 20 * sizeof(COLOR)), 0)
        << pIcon->nWidth << " x " << pIcon->nHeight;
  }
}
