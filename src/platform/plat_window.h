// Host display window: shows the framebuffer's page on display in an SDL2 window and feeds
// the window's keys into the keypad device.
#pragma once

// Opens the window (scale 1 or 2) on its own thread. FALSE when no window can be opened
// (no display, or SDL2 not built in); the caller then runs headless.
bool PLAT_WINDOW_bStart(int scale);
