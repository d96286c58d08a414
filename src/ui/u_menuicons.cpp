// Menu pictures: each icon is drawn once, during static initialisation, from a shape test
// into a nibble stream over the icon palette (colour-table entries 80..95) with index 15
// transparent. Nothing changes them afterwards, so drawing them needs no lock.
#include "ui/u_menuicons.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Icon palette indices (colour-table entry 80 + index).
constexpr U8 kBlack = 0;
constexpr U8 kDarkGray = 1;
constexpr U8 kGray = 2;
constexpr U8 kWhite = 4;
constexpr U8 kRed = 5;
constexpr U8 kOrange = 6;
constexpr U8 kDarkGreen = 9;
constexpr U8 kNavy = 12;
constexpr U8 kClear = 15;
const U8 s_u8Clear = kClear;

// Palette index of pixel (x, y), y growing upward from the bottom row.
typedef std::function<U8(int, int)> Painter;

// The nibble stream of a w x h picture: top row first, two pixels a byte, high nibble first.
std::vector<U8> s_nibbles(int w, int h, const Painter& paint) {
  std::vector<U8> v(static_cast<size_t>(w * h + 1) / 2, 0xFF);
  for (int i = 0; i < w * h; ++i) {
    const U8 u8 = paint(i % w, h - 1 - i / w) & 0xF;
    U8& b = v[static_cast<size_t>(i / 2)];
    b = i % 2 == 0 ? static_cast<U8>((u8 << 4) | (b & 0x0F)) : static_cast<U8>((b & 0xF0) | u8);
  }
  return v;
}

ICON s_icon(const std::vector<U8>& v, int w, int h) {
  return ICON{v.data(), &s_u8Clear, w, h, ICON_TRANSPARENT_COLOR};
}

// A solid triangle pointing right (dx = 1) or left (dx = -1) inside a w x h cell, 'size'
// pixels high, centred.
Painter s_triangle(int w, int h, int size, int dx, U8 u8Color) {
  return [=](int x, int y) -> U8 {
    const int half = size / 2;
    const int cy = h / 2;
    const int base = (w - half) / 2;
    const int k = dx > 0 ? x - base : (w - 1 - x) - base;  // columns from the base
    if (k < 0 || k > half) return kClear;
    return std::abs(y - cy) <= half - k ? u8Color : kClear;
  };
}

// A solid triangle pointing up (dy = 1) or down (dy = -1) of the given base width, centred at cx.
bool s_bVertical(int x, int y, int cx, int y0, int width, int dy) {
  const int k = dy > 0 ? y - y0 : y0 - y;
  return k >= 0 && k <= width / 2 && std::abs(x - cx) <= width / 2 - k;
}

const std::vector<U8> s_actionArrow = s_nibbles(30, 30, s_triangle(30, 30, 17, 1, kWhite));
const std::vector<U8> s_actionArrowLeft = s_nibbles(30, 30, s_triangle(30, 30, 17, -1, kWhite));
const std::vector<U8> s_leftHighlight = s_nibbles(29, 32, s_triangle(29, 32, 21, -1, kOrange));
const std::vector<U8> s_rightHighlight = s_nibbles(29, 32, s_triangle(29, 32, 21, 1, kOrange));
const std::vector<U8> s_selectionLeft = s_nibbles(29, 29, s_triangle(29, 29, 15, -1, kWhite));
const std::vector<U8> s_selectionRight = s_nibbles(29, 29, s_triangle(29, 29, 15, 1, kWhite));

// The tray: a gray frame around a black channel; the fill area (3..128, 8..17) lies inside.
const std::vector<U8> s_tray = s_nibbles(132, 20, [](int x, int y) -> U8 {
  if (x < 1 || x > 130 || y < 6 || y > 19) return kClear;
  if (x == 1 || x == 130 || y == 6 || y == 19) return kGray;
  return kBlack;
});
const std::vector<U8> s_fill = s_nibbles(1, 10, [](int, int) -> U8 { return kOrange; });

Painter s_radio(bool bOn) {
  return [bOn](int x, int y) -> U8 {
    const int d2 = (2 * x - 53) * (2 * x - 53) + (2 * y - 53) * (2 * y - 53);  // (2r)^2 from the centre
    if (d2 <= 30 * 30 && d2 >= 26 * 26) return kWhite;
    if (bOn && d2 <= 18 * 18) return kOrange;
    return kClear;
  };
}
const std::vector<U8> s_radioOn = s_nibbles(54, 54, s_radio(true));
const std::vector<U8> s_radioOff = s_nibbles(54, 54, s_radio(false));

// The mask: a dark navy field with a faint lighter band at the top, under the menus.
const std::vector<U8> s_mask = s_nibbles(800, 480, [](int, int y) -> U8 { return y >= 440 ? kDarkGray : kNavy; });

const std::vector<U8> s_footerUp =
    s_nibbles(56, 21, [](int x, int y) -> U8 { return s_bVertical(x, y, 27, 5, 19, 1) ? kWhite : kClear; });
const std::vector<U8> s_footerDown =
    s_nibbles(56, 21, [](int x, int y) -> U8 { return s_bVertical(x, y, 27, 15, 19, -1) ? kWhite : kClear; });
const std::vector<U8> s_footerBoth = s_nibbles(56, 21, [](int x, int y) -> U8 {
  return s_bVertical(x, y, 15, 5, 19, 1) || s_bVertical(x, y, 40, 15, 19, -1) ? kWhite : kClear;
});

// Four small panes: the view selection.
const std::vector<U8> s_viewTab = s_nibbles(34, 34, [](int x, int y) -> U8 {
  if (x < 3 || x > 30 || y < 3 || y > 30) return kClear;
  if (x == 16 || x == 17 || y == 16 || y == 17) return kClear;
  return x < 16 && y > 17 ? kOrange : kWhite;
});

// A route: three dots joined by a zig-zag.
const std::vector<U8> s_route = s_nibbles(44, 44, [](int x, int y) -> U8 {
  const int ax[] = {6, 22, 38}, ay[] = {8, 34, 12};
  for (int i = 0; i < 3; ++i) {
    if ((x - ax[i]) * (x - ax[i]) + (y - ay[i]) * (y - ay[i]) <= 16) return kOrange;
  }
  for (int i = 0; i < 2; ++i) {
    const int x0 = ax[i], y0 = ay[i], x1 = ax[i + 1], y1 = ay[i + 1];
    if (x < x0 || x > x1) continue;
    const int yl = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
    if (std::abs(y - yl) <= 1) return kWhite;
  }
  return kClear;
});

// Markers: a cross-hair for the cursor item, a flag for the last saved item.
const std::vector<U8> s_cursorWpt = s_nibbles(32, 30, [](int x, int y) -> U8 {
  const int d2 = (2 * x - 31) * (2 * x - 31) + (2 * y - 29) * (2 * y - 29);
  if (d2 <= 24 * 24 && d2 >= 20 * 20) return kRed;
  if ((x == 15 || x == 16) && y >= 3 && y <= 26) return kWhite;
  if ((y == 14 || y == 15) && x >= 3 && x <= 28) return kWhite;
  return kClear;
});
const std::vector<U8> s_lastSavedWpt = s_nibbles(32, 30, [](int x, int y) -> U8 {
  if (x >= 8 && x <= 9 && y >= 2 && y <= 27) return kWhite;
  if (x >= 10 && x <= 25 && y >= 16 && y <= 27 && x - 10 <= (27 - y) * 2 + 4) return kDarkGreen;
  return kClear;
});

}  // namespace

const ICON CV_Tarno_Action_Arrow = s_icon(s_actionArrow, 30, 30);
const ICON CV_Tarno_Action_Arrow_Left = s_icon(s_actionArrowLeft, 30, 30);
const ICON arrow_left_highlight_icon = s_icon(s_leftHighlight, 29, 32);
const ICON arrow_right_highlight_icon = s_icon(s_rightHighlight, 29, 32);
const ICON CV_Tarno_Slider_Tray = s_icon(s_tray, 132, 20);
const ICON CV_Tarno_Slider_Fill = s_icon(s_fill, 1, 10);
const ICON CV_Tarno_Selection_Arrow_Left = s_icon(s_selectionLeft, 29, 29);
const ICON CV_Tarno_Selection_Arrow_Right = s_icon(s_selectionRight, 29, 29);
const ICON CV_Tarno_Radio_On = s_icon(s_radioOn, 54, 54);
const ICON CV_Tarno_Radio_Off = s_icon(s_radioOff, 54, 54);
const ICON CV_Tarno_Mask = s_icon(s_mask, 800, 480);
const ICON CV_Tarno_Footer_Up = s_icon(s_footerUp, 56, 21);
const ICON CV_Tarno_Footer_Down = s_icon(s_footerDown, 56, 21);
const ICON CV_Tarno_Footer_Both = s_icon(s_footerBoth, 56, 21);
const ICON ViewTab_icon_over = s_icon(s_viewTab, 34, 34);
const ICON route_icon_menu = s_icon(s_route, 44, 44);
const ICON CV_Tarno_Cursor_Wpt = s_icon(s_cursorWpt, 32, 30);
const ICON CV_Tarno_Last_Saved_Wpt = s_icon(s_lastSavedWpt, 32, 30);
