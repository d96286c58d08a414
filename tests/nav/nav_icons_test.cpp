// Waypoint icons: the table holds a distinct picture for every icon number, at its size, and
// the sheet of all of them matches its reference picture.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "nav/nav_icons.h"
#include "ui/reference_picture.h"

namespace {

TEST(NavIcons, EveryNumberHasADistinctPicture) {
  ASSERT_EQ(NAV_ICON_COUNT, 83);
  EXPECT_EQ(g_NAV_Icons_Large[30], &MOB_icon);
  std::set<std::vector<COLOR>> pictures;
  for (int n = 0; n < NAV_ICON_COUNT; ++n) {
    const ICON* p = g_NAV_Icons_Large[n];
    ASSERT_NE(p, nullptr) << n;
    EXPECT_EQ(p->eCompression, ICON_PNG_IMAGE32) << n;
    const S32 size = n == 30 ? 42 : 44;
    EXPECT_EQ(p->nWidth, size) << n;
    EXPECT_EQ(p->nHeight, size) << n;
    TestBitmap t(44, 44);
    const POINT origin{0, 0};
    G_ICON_vPut(t.p, p, &origin);
    std::vector<COLOR> pixels;
    for (PIXEL y = 0; y < 44; ++y)
      for (PIXEL x = 0; x < 44; ++x) pixels.push_back(t.at(x, y));
    EXPECT_TRUE(pictures.insert(pixels).second) << "icon " << n << " repeats another";
  }
}

TEST(NavIcons, SheetOfAllIcons) {
  TestBitmap t(12 * 46, 7 * 46, 0x8410);
  for (int n = 0; n < NAV_ICON_COUNT; ++n) {
    const POINT at{1 + 46 * (n % 12), 1 + 46 * (6 - n / 12)};
    G_ICON_vPut(t.p, g_NAV_Icons_Large[n], &at);
  }
  CompareWithReference(t, "waypoint_icons", "nav");
}

}  // namespace
