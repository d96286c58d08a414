// Host window helpers that need no display: the scale that fits a screen, and the widening of
// RGB565 to 8 bits a channel that the window and the screenshots share.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/plat_png.h"
#include "platform/plat_window.h"

namespace {

TEST(PlatWindow, TakesTheLargestWholeScaleThatFitsTheScreen) {
  struct Case {
    int asked, width, height, scale;
  };
  for (const Case& c : {Case{2, 1920, 1080, 2}, Case{2, 1600, 960, 2}, Case{2, 1599, 1200, 1}, Case{2, 1920, 959, 1},
                        Case{2, 1280, 1024, 1}, Case{3, 1920, 1080, 2}, Case{4, 3840, 2160, 4}, Case{1, 640, 400, 1},
                        Case{0, 1920, 1080, 1}}) {
    EXPECT_EQ(PLAT_WINDOW_iFitScale(c.asked, c.width, c.height), c.scale)
        << "scale " << c.asked << " on " << c.width << "x" << c.height;
  }
}

TEST(PlatWindow, WidensRgb565ByRepeatingTheHighBits) {
  const std::array<uint16_t, 6> px = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410};
  std::array<uint8_t, 18> rgb{};
  PLAT_PNG_vRgb565ToRgb888(px.data(), px.size(), rgb.data());
  // 0x8410: red 16 -> 132, green 32 -> 130, blue 16 -> 132.
  const std::array<uint8_t, 18> expected = {0,   0, 0, 255, 255, 255, 255, 0,   0,
                                            0, 255, 0, 0,   0,   255, 132, 130, 132};
  EXPECT_EQ(rgb, expected);
}

}  // namespace
