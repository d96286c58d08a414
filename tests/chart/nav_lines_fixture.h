// A small chart pane for the line and symbol renderers of the navigation overlay: a test
// bitmap with the chart kit over its pixels, distinct colours for every colour-table and
// kit entry the renderers use, the kit resources registered and the store emptied.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "chart/t_nav_draw.h"
#include "chart/t_nav_internal.h"
#include "chart/t_nav_kit.h"
#include "graphics/g_color.h"
#include "graphics/g_truetype.h"
#include "nav/t_nav_twr.h"
#include "nav/u_nav.h"
#include "nav/u_nav_track.h"
#include "platform/chartkit/chartkit.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "ui/reference_picture.h"
#include "util/u_wstring.h"
#include "nav/nav_store_edit.h"

namespace navlines {

constexpr COLOR kGround = 0x0000;
// Colour-table entries.
constexpr COLOR kCol32 = 0xF81F, kCol35 = 0xFFFF, kCol36 = 0xFFE0, kCol37 = 0x07FF, kCol40 = 0xFBE0,
                kCol100 = 0x2104, kCol101 = 0xC618, kCol236 = 0x841F, kCol238 = 0x4208;
// Kit palette entries (148 + k).
constexpr COLOR kKit0 = 0x8410, kKit7 = 0xF800, kKit12 = 0x001F, kKit15 = 0x07E0, kKit20 = 0xFD20,
                kKit23 = 0x7BEF;

inline S32 PixelsPerMMM(S32 nScale) { return static_cast<S32>(1u << (32 - nScale)); }

class LinePane : public ::testing::Test {
 protected:
  LinePane(S32 w = 400, S32 h = 300) : kW(w), kH(h), bm(w, h, kGround) {}
  void SetUp() override {
    InitTaskLayerAndDatabase();
    ASSERT_TRUE(G_TRUETYPE_bInit());
    G_TRUETYPE_vSelectFontSet(0);
    H_DATABASE_bUpdateValueU32(FCID_SLNG, LANGUAGE_ENGLISH, P_NORMAL);
    U_WSTRING_vUpdateCurrentLanguage();
    COLOR_vRestoreInitialTable();  // whatever an earlier test of the process installed
    tnav::vResetTaskState();       // and whatever its navigation task left (ice mode...)
    COLOR_vSetStandardPalette();
    const COLOR table[][2] = {{32, kCol32},         {35, kCol35},         {36, kCol36},         {37, kCol37},
                              {40, kCol40},         {100, kCol100},       {101, kCol101},       {236, kCol236},
                              {238, kCol238},       {148 + 0, kKit0},     {148 + 7, kKit7},     {148 + 12, kKit12},
                              {148 + 15, kKit15},   {148 + 20, kKit20},   {148 + 23, kKit23}};
    for (const auto& e : table) COLOR_vSetColorTableSection(e[0], 1, &e[1]);
    gr_SetColorPalette(&gCOLOR_pcolColorTable[148]);
    ASSERT_TRUE(T_NAV_bPrepareChartKit());
    H_DATABASE_bUpdateValueU32(FCID_SPAL, 0, P_NORMAL);
    nvi = NAV_VIEW_INFO{};
    nvi.pBitmap = bm.p;
    gr_InitGC(&nvi.GrContext, kW, kH, reinterpret_cast<U16*>(bm.p->pBuffer));
    nvi.ptCenterMM = POINT{1000000, 5000000};
    nvi.ptBoatMM = nvi.ptCenterMM;
    nvi.CenterOffset = POINT{kW / 2, kH / 2};
    gr_ResetRotationContext(&nvi.RotContext);
    nvi.nWindowWidth = kW;
    nvi.nWindowHeight = kH;
    SetScale(15);
    for (U16 i = 0; i < 16; ++i) ClearWaypointEntry(i);
    const ROUTE none{};
    for (U16 i = 0; i < NAV_MAX_ROUTES; ++i) T_NAV_TWR_vSetRouteEntry(i, &none);
    std::memset(&tnav::rRouteStateForTests().route, 0, sizeof tnav::rRouteStateForTests().route);
    tnav::rRouteStateForTests().pCurrentRoute = nullptr;
    tnav::rRouteStateForTests().nRoutePointUsed = 0;
    tnav::rRouteStateForTests().nRoutePointTarget = 0;
    tnav::vSetStartedRouteInMiddle(FALSE);
    tnav::vSetMOBWaypoint(NAV_ID_NONE);
  }
  void SetScale(S32 nScale) {
    nvi.nChartScale = nScale;
    nvi.nPixelsPerMMM = PixelsPerMMM(nScale);
  }
  // Mercator metres for a pixel offset at the pane's scale.
  S32 MM(S32 pixels) const { return static_cast<S32>((static_cast<S64>(pixels) << 20) / nvi.nPixelsPerMMM); }
  POINT At(S32 px, S32 py) const { return POINT{nvi.ptCenterMM.x + MM(px), nvi.ptCenterMM.y + MM(py)}; }
  POINT Rel(S32 px, S32 py) const { return POINT{MM(px), MM(py)}; }
  // The pane pixel of a pixel offset from the centre.
  COLOR Px(S32 px, S32 py) const { return bm.at(kW / 2 + px, kH / 2 + py); }
  size_t Count(COLOR c) const {
    size_t n = 0;
    for (PIXEL y = 0; y < kH; ++y)
      for (PIXEL x = 0; x < kW; ++x) n += bm.at(x, y) == c;
    return n;
  }
  const WAYPOINT* Waypoint(U16 slot, S32 px, S32 py, U8 icon = 1, const char* name = "",
                           U8 status = WPT_STATUS_WAYPOINT) {
    WAYPOINT w{};
    w.u8Status = status;
    w.u8Icon = icon;
    w.u32DateTime = 1;
    w.pt = At(px, py);
    std::memcpy(w.sName, name, strnlen(name, sizeof w.sName));  // the field needs no terminator
    T_NAV_TWR_vSetWaypointEntry(slot, &w);
    return T_NAV_pGetWaypoint(slot);
  }
  void Clear() { G_BMP_vSet(bm.p, kGround); }

  const S32 kW, kH;
  TestBitmap bm;
  NAV_VIEW_INFO nvi;
};

// A track of absolute positions; the flag marks a point that follows a gap.
inline std::unique_ptr<TRACK> MakeTrack(std::initializer_list<std::pair<POINT, bool>> points) {
  auto t = std::make_unique<TRACK>();
  std::memset(t.get(), 0, sizeof(TRACK));
  for (const auto& [pt, gap] : points) U_NAV_vAddTrackPoint(t.get(), pt, 0, gap ? TRUE : FALSE);
  return t;
}

}  // namespace navlines
