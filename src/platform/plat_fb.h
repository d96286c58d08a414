// Host framebuffer: the stand-in for the display controller behind "/dev/fb0".
//
// The device holds 800 x 1,920 RGB565 pixels (four 800 x 480 pages, line length 1,600
// bytes) in one shared memory area, answers the Linux screen-information requests, takes
// a pan request (the page to show) that takes effect at the next 60 Hz vertical sync,
// waits for that sync on request, and keeps the colour key. A pan (FBIOPAN_DISPLAY) hands
// the page over: it is copied then, and that copy is the page shown from the sync on, so
// what the program draws afterwards into the same memory never shows until it pans again.
// The page shown is put in an SDL2 window (UNIT_DISPLAY=window, the default when DISPLAY is
// set; UNIT_SCALE=N magnifies it N times, less when the screen is too small) or, headless,
// into UNIT_ROOT/screen.png when it changed, at most once a second after the first.
// UNIT_SCREENSHOT=FILE.png writes the page shown at exit. UNIT_PAGE_LOG=FILE appends the
// hash of each page handed over (PLAT_FB_u64PageHash, 16 hex digits a line), for tests that
// check every published picture is such a page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int PLAT_FB_WIDTH = 800;
constexpr int PLAT_FB_HEIGHT = 480;
constexpr int PLAT_FB_VIRTUAL_HEIGHT = 1920;
constexpr int PLAT_FB_LINE_LENGTH = 1600;  // bytes
constexpr int PLAT_FB_REFRESH_HZ = 60;

// Opener of "/dev/fb0" (see plat_dev.h); starts the display output on the first open.
int PLAT_FB_iOpen(const char* pcPath, int flags);

// A copy of the 800 x 480 pixels now shown: the last page handed over whose vertical sync
// has passed; black before the first; empty before the device is first opened.
std::vector<uint16_t> PLAT_FB_vecShownPage();

// The page now shown, shared and never changed (null before the first page is handed over),
// and the count of pages that have become shown, which tells a reader whether it changed.
std::shared_ptr<const std::vector<uint16_t>> PLAT_FB_pShownPage(uint64_t* pu64Serial);

// The hash written to UNIT_PAGE_LOG for a page of `count` pixels.
uint64_t PLAT_FB_u64PageHash(const uint16_t* pPixels, size_t count);

// The pan row now shown (0, 480, 960 or 1,440 for pages 0..3).
int PLAT_FB_iShownRow();

// Writes the page shown as an 8-bit RGB PNG file (written aside and renamed into place).
// FALSE when the device was never opened or the file cannot be written.
bool PLAT_FB_bScreenshot(const std::string& path);

// Number of vertical syncs that have passed since the device was first opened.
uint64_t PLAT_FB_u64VsyncCount();

// For tests that give each case a fresh UNIT_ROOT: the device as at its first open (black
// pages, nothing handed over or shown, mode and colour key as made), and the headless output
// writes the root then current's screen.png as for a first page.
void PLAT_FB_vResetForTests();
