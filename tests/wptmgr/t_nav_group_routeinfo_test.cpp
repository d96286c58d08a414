// Route info popup of the waypoint manager: its legs, its size and scroll strip by the point
// count, its keys, and moving a point of the open route up and down.
#include <cmath>

#include "graphics/g_bitmap.h"
#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "system/data_types.h"
#include "system/key_types.h"
#include "ui/t_info.h"
#include "wptmgr_fixture.h"

using namespace nav_group;

namespace {

class RouteInfoPopup : public WptMgrTree {
 protected:
  void SetUp() override {
    WptMgrTree::SetUp();
    G_TRUETYPE_bInit();
    G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
    pBitmap = G_BUFFERS_pCreateBitmap(800, 480, nullptr, nullptr);
  }
  void TearDown() override {
    G_BUFFERS_vFreeBitmap(pBitmap);
    WptMgrTree::TearDown();
  }
  // A route of n points due north of the origin, one nautical mile apart, opened in the popup.
  U16 open(int n) {
    std::vector<U16> pts;
    for (int i = 0; i < n; ++i) pts.push_back(wp(("P" + std::to_string(i)).c_str(), NONE, 0, at(i / 60.0, 0)));
    const U16 r = route("Trip", pts, root);
    T_NAV_GROUP_bEnterGroup(root, r);
    T_NAV_GROUP_vRouteInfo(0);
    return r;
  }
  static void key(U32 u32Key, int nCursor = 0) {
    MSG_KEY_CHANGE k = {};
    k.key = u32Key;
    k.cursor = static_cast<decltype(k.cursor)>(nCursor);
    EXPECT_TRUE(T_NAV_GROUP_vRouteInfoHandleKeys(nullptr, &k));
  }
  // The popup's bottom edge: its fill (entry 237) starts one row above it.
  S32 bottom() {
    const POINT origin = {0, 0};
    G_BOX_vDrawFilled(pBitmap, gCOLOR_pcolColorTable[0], &origin, 800, 480);
    T_NAV_GROUP_vRouteInfoWindowDraw(nullptr, pBitmap);
    const S32 X = static_cast<S32>(T_INFO_u32XOrigin()) + (800 - static_cast<S32>(sRouteInfo().u32Width) -
                                                          static_cast<S32>(T_INFO_u32XOrigin())) / 2;
    for (S32 y = 0; y < 480; ++y) {
      if (G_PIXEL_colorGetLogicalPixelProtected(pBitmap, X + 5, y) != gCOLOR_pcolColorTable[237]) continue;
      // Row 0 draws a line along the inside's bottom row.
      return G_PIXEL_colorGetLogicalPixelProtected(pBitmap, X + 5, y - 1) == gCOLOR_pcolColorTable[239] ? y - 2 : y - 1;
    }
    return -1;
  }
  BITMAP* pBitmap = nullptr;
};

TEST_F(RouteInfoPopup, LegsInTrueAndMagneticBearings) {
  open(3);
  EXPECT_EQ(sRouteInfo().u16ListCount, 4);
  EXPECT_EQ(sRouteInfo().u16ShowItemsCount, 3);
  EXPECT_NEAR(sRouteInfo().afDistance[0], 1852.0, 5.0);
  EXPECT_NEAR(sRouteInfo().afDistance[1], 1852.0, 5.0);
  EXPECT_NEAR(sRouteInfo().afBearing[0], 0.0, 0.01);
  // Magnetic with 10 degrees east: 5 degrees true shows 355, 10.2 true shows 000.
  H_DATABASE_bUpdateValueU32(FCID_SUHD, U_DEG_MAGNETIC, 2);
  H_DATABASE_bUpdateValueFloat(FCID_IMGV, 10.0f, 2);
  const double aTrue[] = {5.0, 10.2};
  for (double dTrue : aTrue) {
    const double dRad = dTrue * M_PI / 180.0;
    const U16 a = wp("A", NONE, 0, at(0, 0));
    const U16 b = wp("B", NONE, 0, at(0.1 * std::cos(dRad), 0.1 * std::sin(dRad)));
    const U16 r = route("M", {a, b}, root);
    T_NAV_GROUP_bEnterGroup(root, r);
    T_NAV_GROUP_vRouteInfo(0);
    char ac[8];
    std::snprintf(ac, sizeof ac, "%03.0f", sRouteInfo().afBearing[0]);
    EXPECT_STREQ(ac, dTrue < 6 ? "355" : "000") << dTrue;
  }
}

TEST_F(RouteInfoPopup, SizeAndScrollingByPointCount) {
  // 3 points, no fix: 39 x 4 + 41 high; south stops on the last point.
  open(3);
  EXPECT_EQ(bottom(), 480 - 197);
  EXPECT_EQ(sRouteInfo().u32Width, 410u);
  for (int i = 0; i < 4; ++i) key(KEY_BIT_CURSOR, CURSOR_SOUTH);
  EXPECT_EQ(sRouteInfo().u16HighlightIndex, 2);
  EXPECT_EQ(sRouteInfo().u16FirstShowItemIndex, 0);
}

TEST_F(RouteInfoPopup, EightPointsScrollTwice) {
  open(8);
  ASSERT_NE(sWindow().pPopupWindow, nullptr);  // the window gives it every key
  EXPECT_EQ(sWindow().pPopupWindow->pKeyHandleFunc, T_NAV_GROUP_vRouteInfoHandleKeys);
  EXPECT_EQ(sRouteInfo().u16ShowItemsCount, 6);
  EXPECT_EQ(bottom(), 480 - (39 * 7 + 41 + 24));  // with the scroll strip
  for (int i = 0; i < 5; ++i) key(KEY_BIT_CURSOR, CURSOR_SOUTH);
  EXPECT_EQ(sRouteInfo().u16HighlightIndex, 5);
  key(KEY_BIT_CURSOR, CURSOR_SOUTH);
  EXPECT_EQ(sRouteInfo().u16FirstShowItemIndex, 1);
  EXPECT_EQ(sRouteInfo().u16ShowItemsCount, 6);
  key(KEY_BIT_CURSOR, CURSOR_SOUTH);
  key(KEY_BIT_CURSOR, CURSOR_SOUTH);  // the end: nothing moves
  EXPECT_EQ(sRouteInfo().u16FirstShowItemIndex, 2);
  EXPECT_EQ(sRouteInfo().u16HighlightIndex, 5);
  EXPECT_EQ(bottom(), 480 - (39 * 7 + 41 + 24));
  for (int i = 0; i < 6; ++i) key(KEY_BIT_CURSOR, CURSOR_NORTH);
  EXPECT_EQ(sRouteInfo().u16HighlightIndex, 0);
  EXPECT_EQ(sRouteInfo().u16FirstShowItemIndex, 1);
  vSetInputState(STATE_OPTIONS_MENU);
  key(KEY_BIT_EXIT);
  EXPECT_EQ(sWindow().eInputState, STATE_ITEM_LIST);
  EXPECT_EQ(sWindow().pPopupWindow, nullptr);
}

TEST_F(RouteInfoPopup, AnEmptyRouteShowsTitleAndFooterOnly) {
  open(0);
  EXPECT_EQ(bottom(), 480 - 80);
  // The record gone: nothing is drawn.
  vForgetRouteInfoRoute();
  EXPECT_EQ(bottom(), -1);
}

TEST_F(RouteInfoPopup, ReorderMovesTheHighlightedPoint) {
  const U16 a = wp("A", NONE), b = wp("B", NONE), c = wp("C", NONE);
  const U16 r = route("R", {a, b, c}, root);
  vSetGroupPathDepth(1);
  T_NAV_GROUP_bEnterGroup(root, r);
  vSetGroupPathDepth(2);
  T_NAV_GROUP_bEnterRoute(r, c);
  vSetMode(MODE_BROWSE);
  T_NAV_GROUP_vRouteEditReorder(0);
  EXPECT_EQ(sWindow().eMode, MODE_REORDER_WAYPOINT_IN_ROUTE);
  EXPECT_EQ(sWindow().u16RouteIndexBackupForEdit, r);  // a discard restores this route
  auto points = [&] {
    const ROUTE* p = T_NAV_pGetRoute(r & 0x37FF);
    return std::vector<U16>(p->anWaypoint, p->anWaypoint + p->nCount);
  };
  // As the keys do: swap with the highlighted list index, then move the highlight.
  for (int i = 0; i < 3; ++i) {
    const S32 index = sWindow().u16FirstShowItemIndexInList + sWindow().u16HighlightIndex;
    T_NAV_GROUP_vRouteEditChangeWaypointOrder(index, TRUE);
    if (sWindow().u16HighlightIndex > 0) vSetHighlightIndex(static_cast<U16>(sWindow().u16HighlightIndex - 1));
    if (i == 0) {
      EXPECT_EQ(points(), (std::vector<U16>{a, c, b}));
    }
  }
  EXPECT_EQ(points(), (std::vector<U16>{c, a, b}));
  EXPECT_EQ(list(), (std::vector<U16>{c, a, b}));
  T_NAV_GROUP_vRouteEditChangeWaypointOrder(2, FALSE);  // the last cannot go down
  EXPECT_EQ(points(), (std::vector<U16>{c, a, b}));
}

}  // namespace
