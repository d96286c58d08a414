// Host display window: shows the framebuffer's page on display in an SDL2 window and feeds
// the window's keys into the keypad device.
#pragma once

// Opens the window on its own thread, each page pixel shown as scale x scale window pixels,
// or the largest whole scale that fits the screen when that one does not (said on the error
// output). FALSE when no window can be opened (no display, or SDL2 not built in); the caller
// then runs headless.
bool PLAT_WINDOW_bStart(int scale);

// The largest whole scale, at most `asked` and at least 1, at which the 800 x 480 page fits a
// screen of the given size.
int PLAT_WINDOW_iFitScale(int asked, int screenWidth, int screenHeight);
