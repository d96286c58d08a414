// Host framebuffer: the stand-in for the display controller behind "/dev/fb0".
//
// The device holds 800 x 1,920 RGB565 pixels (four 800 x 480 pages, line length 1,600
// bytes) in one shared memory area, answers the Linux screen-information requests, takes
// a pan request (the page to show) that takes effect at the next 60 Hz vertical sync,
// waits for that sync on request, and keeps the colour key. The page shown is put in an
// SDL2 window (UNIT_DISPLAY=window, the default when DISPLAY is set; UNIT_SCALE=2 doubles
// it) or, headless, into UNIT_ROOT/screen.png at most once a second when it changed.
// UNIT_SCREENSHOT=FILE.png writes the page shown at exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int PLAT_FB_WIDTH = 800;
constexpr int PLAT_FB_HEIGHT = 480;
constexpr int PLAT_FB_VIRTUAL_HEIGHT = 1920;
constexpr int PLAT_FB_LINE_LENGTH = 1600;  // bytes
constexpr int PLAT_FB_REFRESH_HZ = 60;

// Opener of "/dev/fb0" (see plat_dev.h); starts the display output on the first open.
int PLAT_FB_iOpen(const char* pcPath, int flags);

// A copy of the 800 x 480 pixels now shown (empty before the device is first opened).
std::vector<uint16_t> PLAT_FB_vecShownPage();

// The pan row now shown (0, 480, 960 or 1,440 for pages 0..3).
int PLAT_FB_iShownRow();

// Writes the page shown as an 8-bit RGB PNG file (written aside and renamed into place).
// FALSE when the device was never opened or the file cannot be written.
bool PLAT_FB_bScreenshot(const std::string& path);

// Number of vertical syncs that have passed since the device was first opened.
uint64_t PLAT_FB_u64VsyncCount();
