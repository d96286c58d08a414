// Chart kit resources of the navigation task, registered once at its start.
#include "chart/t_nav_kit.h"

#include <array>
#include <cmath>

#include "platform/chartkit/chartkit.h"

namespace {

// Kit palette indices (colour-table entries 148 + k).
constexpr U8 kTransparent = 15;
constexpr U8 kTrackColor = 9;
constexpr U8 kSavedTrackColor = 20;
constexpr U8 kBoatColor = 24;
constexpr U8 kOutline = 0;

// Four pixels on, four off: a dash that repeats every eight pixels of the line.
constexpr U8 NavPatterns[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};

constexpr U8 bmTrackPoint[9] = {kTrackColor, kTrackColor, kTrackColor, kTrackColor, kTrackColor,
                                kTrackColor, kTrackColor, kTrackColor, kTrackColor};
constexpr U8 bmSavedTrackPoint[9] = {kSavedTrackColor, kSavedTrackColor, kSavedTrackColor,
                                     kSavedTrackColor, kSavedTrackColor, kSavedTrackColor,
                                     kSavedTrackColor, kSavedTrackColor, kSavedTrackColor};

// Boat: an arrowhead pointing up, outlined; stationary: a ring.
std::array<U8, 21 * 21> s_MakeBoat() {
  std::array<U8, 21 * 21> a;
  a.fill(kTransparent);
  for (int r = 0; r < 21; ++r) {
    const int half = r / 2;  // widens toward the bottom row
    for (int c = 10 - half; c <= 10 + half; ++c)
      a[r * 21 + c] = (c == 10 - half || c == 10 + half || r == 20) ? kOutline : kBoatColor;
  }
  return a;
}

std::array<U8, 16 * 16> s_MakeStationary() {
  std::array<U8, 16 * 16> a;
  a.fill(kTransparent);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      const double d = std::hypot(r - 7.5, c - 7.5);
      if (d <= 7.5) a[r * 16 + c] = d >= 6.0 ? kOutline : kBoatColor;
    }
  return a;
}

}  // namespace

BOOLEAN T_NAV_bPrepareChartKit(void) {
  gr_InitPattern(NAV_KIT_PATTERN, NavPatterns);
  static const auto boat = s_MakeBoat();
  static const auto stationary = s_MakeStationary();
  if (gr_InitBitmap(NAV_KIT_BMP_TRACK_POINT, 3, 3, bmTrackPoint) != GR_SUCCESS) return FALSE;
  if (gr_InitBitmap(NAV_KIT_BMP_SAVED_TRACK_POINT, 3, 3, bmSavedTrackPoint) != GR_SUCCESS)
    return FALSE;
  if (gr_InitBitmap(NAV_KIT_BMP_BOAT, 21, 21, boat.data()) != GR_SUCCESS) return FALSE;
  if (gr_InitBitmap(NAV_KIT_BMP_STATIONARY, 16, 16, stationary.data()) != GR_SUCCESS)
    return FALSE;
  return TRUE;
}
