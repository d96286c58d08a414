// Reference picture: a fixed scene of lines, boxes, circles, arcs, icons and images drawn
// into an 800 x 480 bitmap and compared pixel for pixel with the committed reference
// (tests/data/graphics/scene.rle: "RGB565 800 480\n", then the low bytes of all pixels
// followed by their high bytes, in the byte run-length code). On a difference the drawn scene is written as scene-actual.ppm
// in the working directory. Run with UNIT_REGENERATE_GOLDEN=1 to rewrite the reference on
// purpose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/g_arc.h"
#include "graphics/g_box.h"
#include "graphics/g_circle.h"
#include "graphics/g_color.h"
#include "graphics/g_icons.h"
#include "graphics/g_image.h"
#include "graphics/g_image32.h"
#include "graphics/g_line.h"
#include "util/u_rle.h"

namespace {

const std::string s_kHeader = "RGB565 800 480\n";
const std::string s_kReference = std::string(UNIT_TEST_DATA) + "/graphics/scene.rle";

std::vector<U8> s_rgbaDisc(int n) {
  std::vector<U8> v;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double d = std::hypot(x - n / 2.0 + 0.5, y - n / 2.0 + 0.5) / (n / 2.0);
      const U8 a = d >= 1 ? 0 : U8(255 * (1 - d * d));
      if (a == 0) {
        v.insert(v.end(), {0, 0, 0, 0});
      } else {
        v.insert(v.end(), {U8(40 + 200 * x / n), U8(200 - 150 * y / n), 230, a});
      }
    }
  return v;
}

void s_vDrawScene(BITMAP* p) {
  const COLOR* t = gCOLOR_pcolColorTable;
  G_BMP_vSet(p, t[43]);
  // Grid of plain and dashed lines.
  for (int x = 20; x < 800; x += 60) {
    POINT a{x, 0}, b{x, 479};
    G_LINE_vDrawPatterned(p, t[45], &a, &b, 0xCCCC);
  }
  for (int y = 20; y < 480; y += 60) {
    const POINT a{0, y}, b{799, y};
    G_LINE_vDraw(p, t[46], &a, &b);
  }
  // A fan of general lines, one thick.
  const POINT c{120, 360};
  for (int k = 0; k < 24; ++k) {
    const POINT e{120 + int(100 * std::cos(k * M_PI / 12)), 360 + int(100 * std::sin(k * M_PI / 12))};
    G_LINE_vDraw(p, t[36 + k % 6], &c, &e);
  }
  const POINT t0{240, 300}, t1{380, 440};
  G_LINE_vDrawThick(p, t[38], &t0, &t1, 5);
  // Boxes.
  const POINT b0{260, 40}, b1{300, 80}, b2{420, 40}, b3{440, 60};
  G_BOX_vDrawFilled(p, t[49], &b0, 120, 90);
  G_BOX_vDrawFilledAlpha(p, t[40], &b1, 120, 90, 100);
  G_BOX_vDrawRoundedFilled(p, t[64], &b2, 140, 100, 9);
  G_BOX_vDrawRoundedFilledAlpha(p, t[0], &b3, 100, 60, 6, 160);
  G_BOX_vDrawRounded(p, t[35], &b2, 140, 100, 9);
  const POINT b4{600, 30}, b5{610, 40};
  G_BOX_vDraw(p, t[35], &b4, 170, 120);
  G_BOX_vDrawAlpha(p, t[36], &b5, 150, 100, 64);
  // Circles and arcs; one circle leaves the bitmap on the left.
  const POINT cc{560, 330}, edge{10, 200};
  G_CIRCLE_vDrawFilled(p, t[53], &cc, 121);
  G_CIRCLE_vDraw(p, t[35], &cc, 140);
  G_CIRCLE_vDraw(p, t[37], &edge, 80);
  G_ARC_vDraw(p, t[36], &cc, 90, 30, 300);
  G_ARC_vDraw(p, t[38], &cc, 95, 300, 30);
  // Icons: 4-bit (plain, turned, transparent index) and RGBA (upright and turned).
  const POINT i0{660, 300}, i1{720, 300}, i2{660, 250}, i3{700, 250}, i4{740, 200};
  G_ICON_vPut(p, &Alarm_icon, &i0);
  G_ICON_vPutRotated(p, &ViewTab_icon, &i1, G_ICON_ROTATE_90);
  G_ICON_vPut(p, &MoonPhase3_icon, &i2);
  G_ICON_vPut(p, &SunriseSunset_icon, &i3);
  const POINT centre{14, 28};
  G_ICON_vPutRotatedAngle(p, &XTE_boat_icon, &i4, &centre, 0.6);
  // Images: a soft-edged disc with the exact and the fast blend, and turned.
  static const std::vector<U8> s_disc = s_rgbaDisc(48);
  const IMAGE32 disc{s_disc.data(), nullptr, 48, 48, 0};
  const ICON discIcon{s_disc.data(), nullptr, 48, 48, ICON_PNG_IMAGE32};
  const POINT d0{40, 40}, d1{100, 40}, d2{184, 64}, dc{24, 10};
  G_IMAGE32_vPutOld(p, &discIcon, &d0);
  G_IMAGE32_vPut(p, &disc, &d1);
  G_IMAGE32_vPutRotated(p, &disc, &d2, &dc, 2.2);
  POINT anchor{700, 420};
  const POINT s0{676, 396};
  G_IMAGE32_vPutCondition(p, &disc, &s0, 20, 45, 200, &anchor, 1);
}

// The pixels as two byte planes (low bytes, then high bytes), which run-length code well.
std::vector<U8> s_planes(const BITMAP* p) {
  const COLOR* c = reinterpret_cast<const COLOR*>(p->pBuffer);
  std::vector<U8> v(800 * 480 * 2);
  for (size_t i = 0; i < 800 * 480; ++i) {
    v[i] = U8(c[i] & 0xFF);
    v[800 * 480 + i] = U8(c[i] >> 8);
  }
  return v;
}

void s_vWritePpm(const std::vector<U8>& raw, const std::string& path) {
  std::ofstream f(path, std::ios::binary);
  f << "P6\n800 480\n255\n";
  const size_t n = raw.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const U16 c = U16(raw[i] | raw[n + i] << 8);
    const char rgb[3] = {char((c >> 11) << 3), char(((c >> 5) & 0x3F) << 2), char((c & 0x1F) << 3)};
    f.write(rgb, 3);
  }
}

TEST(Scene, MatchesTheReferencePicture) {
  BITMAP* p = G_BUFFERS_pCreateFullScreenBitmap();
  s_vDrawScene(p);
  const std::vector<U8> actual = s_planes(p);
  G_BUFFERS_vFreeFullScreenBitmap(p);

  if (std::getenv("UNIT_REGENERATE_GOLDEN") != nullptr) {
    std::vector<U8> enc(actual.size() * 2 + 2);
    enc.resize(U_RLE_Compress(actual.data(), enc.data(), U32(actual.size())));
    std::ofstream f(s_kReference, std::ios::binary);
    f << s_kHeader;
    f.write(reinterpret_cast<const char*>(enc.data()), std::streamsize(enc.size()));
    ASSERT_TRUE(f.good()) << s_kReference;
  }

  std::ifstream f(s_kReference, std::ios::binary);
  ASSERT_TRUE(f.good()) << "missing reference " << s_kReference;
  const std::string file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_EQ(file.compare(0, s_kHeader.size(), s_kHeader), 0);
  std::vector<U8> expected(actual.size() + 70000, 0);  // slack for a corrupt stream
  U_RLE_Uncompress(reinterpret_cast<const U8*>(file.data()) + s_kHeader.size(), expected.data(),
                   U32(file.size() - s_kHeader.size()));
  expected.resize(actual.size());

  const size_t nPixels = actual.size() / 2;
  size_t nDiff = 0, first = 0;
  for (size_t i = 0; i < nPixels; ++i)
    if (actual[i] != expected[i] || actual[nPixels + i] != expected[nPixels + i]) {
      if (nDiff++ == 0) first = i;
    }
  if (nDiff != 0) s_vWritePpm(actual, "scene-actual.ppm");
  EXPECT_EQ(nDiff, 0u) << "first difference at column " << first % 800 << ", buffer row "
                       << first / 800 << "; drawn scene written to scene-actual.ppm";
}

}  // namespace
